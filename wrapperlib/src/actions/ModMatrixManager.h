#pragma once
// Turns the panel's modulation matrix into the engine's modulation amounts.

#include "actions/IParamAction.h"

#include "Preset/manager/IPresetManager.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "modmatrixmanager": rows choose engine sources, columns engine destinations; the engine
/// amount of a pair is 0.5 + 0.5 x the sum of the shown amounts of the cells that select it
/// (0.5: no modulation). Rebuilt from the panel after every preset load; changes during loads,
/// restores and view builds are left to that rebuild.
class ModMatrixManager : public IParamAction, public JuceKorvaneLib::IPresetManager::IListener
{
public:
    struct Selection
    {
        uint32_t mIndex = 0;
        bool mValid = false;
    };

    ModMatrixManager(IParamActionHost& host, uint32_t rows, uint32_t columns, uint32_t sources, uint32_t destinations);
    ~ModMatrixManager() override;
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    /// The engine amount of source s and destination d; throws for indexes out of range.
    uint32_t GetEngineAmountParamId(uint32_t source, uint32_t destination) const;
    void Resynchronize();
    void UpdateEngineAmount(uint32_t row, uint32_t column);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;
    void OnPresetManagerStateChanged() override {}
    void OnCurrentPresetChanged() override { Resynchronize(); }

private:
    Selection Select(float value, uint32_t count) const;
    void OnRowSourceChanged(uint32_t row, float value);
    void OnColumnDestinationChanged(uint32_t column, float value);
    float ShownAmount(uint32_t id) const;
    void Write(uint32_t id, float value);

    IParamActionHost& mHost;
    uint32_t mRows, mColumns, mSources, mDestinations;
    uint32_t mFirstAmount = 0, mFirstSource = 0, mFirstDestination = 0;
    std::vector<Selection> mRowSelections, mColumnSelections;
    std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> mAmountCells;
    std::unordered_map<uint32_t, uint32_t> mCellAmounts;
    bool mReady = false;
    bool mListening = false;
};

} // namespace Korvane::WrapperLib
