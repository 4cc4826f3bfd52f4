#pragma once
// Resets declared parameters from a small local preset file after every preset load.

#include "actions/IParamAction.h"

#include "Preset/manager/IPresetManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "local_preset_reseter": after each load (and once at the end of initialisation) the n-th
/// "param" value of the file goes into the n-th declared parameter, while the enable parameter is
/// on (>= 0.5; always without one). A state restore applies the file only before the instance
/// finished initialising. A bad file is logged and changes nothing; nothing leaves the listener.
class LocalPresetReseter : public IParamAction, public JuceKorvaneLib::IPresetManager::IListener
{
public:
    LocalPresetReseter(IParamActionHost& host, std::vector<uint32_t> ids, std::string path, uint32_t enableId);
    ~LocalPresetReseter() override;
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t, const ParamValue&, int) override {}
    void OnPresetManagerStateChanged() override {}
    void OnCurrentPresetChanged() override;
    /// Reads the file and writes its values; false when it wrote nothing.
    bool LoadLocalPreset();

private:
    IParamActionHost& mHost;
    std::vector<uint32_t> mIds;
    std::string mPath;
    uint32_t mEnableId;
};

} // namespace Korvane::WrapperLib
