#pragma once
// Interchangeable modules in a row of positions: each position parameter chooses the module
// shown there; a module stands at one position only.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;

/// "modulemanager": its children are the modules (module i the i-th child), its parameters the
/// positions. The module a position chooses moves to x = position × width ÷ positions and shows;
/// choosing a module another position holds empties that position ("empty-index", default 0;
/// not while a preset loads); a module no position chooses is hidden. "ModuleChanged" (module,
/// 1 shown / 0 hidden) tells of every shown module on each refresh and of each one hidden.
/// Message thread.
class ModuleManager : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// Throws CException for fewer than two position parameters.
    static std::unique_ptr<ModuleManager> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);
    ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds, int emptyIndex, IPresetManager* presets);
    ~ModuleManager() override;

    /// Throws CException for fewer than two modules (an empty position's value divides by the
    /// module count − 1).
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSignalImpl(const std::string& name) override;

    const std::vector<DeclarativeUI::SmartComponent*>& GetModules() const { return mModules; }
    const std::vector<int>& GetPreviousModules() const { return mPrevious; }

private:
    void Announce(int module, bool shown);
    bool Selected(int module);

    int mEmptyIndex;
    float mFraction = 0.0f;
    std::vector<uint32_t> mPositions;
    std::vector<DeclarativeUI::SmartComponent*> mModules;
    std::vector<int> mPrevious;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int>> mModuleChanged;
    IPresetManager* mPresets;
    bool mUpdating = false;
};

} // namespace Korvane::JuceKorvaneLib
