#pragma once
// The row of effect slots ("stomps"): each slot parameter chooses the effect module shown in
// its slot; an effect stands in one slot only, and a bulk load is bracketed by two parameters.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;

/// "stomps": the first "nb-effects" parameters are the slots; children named "Effect…d" are the
/// modules of slot d (1 … nb-effects) in effect order. Choosing in one slot the effect another
/// holds swaps the two; the parameters titled "Start Loading Stomps" and "Stop Loading Stomps"
/// bracket a bulk load, after which every empty slot gets a free effect and the controls of the
/// effects no slot holds are reset. No swap, fill or reset runs while a preset loads. Message
/// thread.
class Stomps : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// Throws CException for a missing "nb-effects" or fewer parameters than slots.
    static std::unique_ptr<Stomps> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                          DeclarativeUI::SShared& shared);
    Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<uint32_t>& paramIds, int slots, int emptyIndex, uint32_t start, uint32_t stop,
           IPresetManager* presets);
    ~Stomps() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    /// The modules of slot d (1 … slot count).
    const std::vector<DeclarativeUI::SmartComponent*>& GetSlotModules(int slot) const;
    bool IsLoading() const { return mLoading; }
    int GetEmptyIndex() const { return mEmptyIndex; }

private:
    void FillAfterLoad();
    void ResetModule(std::size_t index);
    void ShowModules();
    bool IsSlot(uint32_t id) const;

    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mSlotModules;
    int mSlotCount;
    std::vector<uint32_t> mSlotParams;
    std::map<uint32_t, float> mLastValues;
    bool mLoaded = false;
    bool mLoading = false;
    uint32_t mStart;
    uint32_t mStop;
    int mEmptyIndex;
    IPresetManager* mPresets;
    bool mUpdating = false;
};

/// "stomp-cable": a plain component recording the two slots it joins.
class StompCable : public DeclarativeUI::SmartComponent
{
public:
    /// Throws CException for a missing "from-slot" or "to-slot".
    static std::unique_ptr<StompCable> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                              DeclarativeUI::SShared& shared);
    StompCable(const std::string& name, int from, int to) : SmartComponent(name), mFromSlot(from), mToSlot(to) {}

    int mFromSlot;
    int mToSlot;
};

} // namespace Korvane::JuceKorvaneLib
