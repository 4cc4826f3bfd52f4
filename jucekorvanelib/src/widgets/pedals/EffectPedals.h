#pragma once
// The pedal board: a pedal and a row of effect slots chosen by discrete parameters, with the
// patch cables of the current chain drawn between them.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;

/// "effect-pedals": parameter 1 the output routing (0: the direct cables), 2 the pedal (its
/// "Pedal" child, 0: no pedal in the chain), 3 … P the effect slots (their "Effect" child, 0:
/// empty). Position 0 is the pedal, position k + 1 slot k. The board shows the chosen pedal and
/// effects and the cables of the chain: in to the first used position, a link between used
/// neighbours, out (or direct out) from the last; a "no stomp" cable when nothing is used. An
/// effect stands in one slot only: choosing it in a slot empties the slot that had it (not while
/// a preset loads). Message thread.
class EffectPedals : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// The cable image files read from the node.
    struct Images
    {
        std::string in;
        std::vector<std::string> out;
        std::vector<std::string> directOut;
        std::vector<std::string> link;
        std::string noStomp;
        std::string noStompDirect;
    };

    /// Throws CException for fewer than two parameters, a missing "nb-slots" or "slot-width",
    /// or a "nb-slots" below the number of positions while out images are given.
    static std::unique_ptr<EffectPedals> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, int slotWidth, Images images, IPresetManager* presets);
    ~EffectPedals() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    int GetPositionCount() const { return mPositions; }
    const std::vector<int>& GetChain() const { return mChain; }
    /// The cables by position (null where the image was missing).
    DeclarativeUI::SmartComponent* GetInCable(int position) const { return At(mInCables, position); }
    DeclarativeUI::SmartComponent* GetOutCable(int position) const { return At(mOutCables, position); }
    DeclarativeUI::SmartComponent* GetDirectOutCable(int position) const { return At(mDirectOutCables, position); }
    DeclarativeUI::SmartComponent* GetLinkCable(int from, int to) const;
    DeclarativeUI::SmartComponent* GetNoStompCable() const { return mNoStomp; }
    DeclarativeUI::SmartComponent* GetNoStompDirectCable() const { return mNoStompDirect; }
    const std::vector<juce::Component*>& GetPedals() const { return mPedals; }
    const std::vector<juce::Component*>& GetEffects() const { return mEffects; }

private:
    static DeclarativeUI::SmartComponent* At(const std::vector<DeclarativeUI::SmartComponent*>& list, int index)
    {
        return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : nullptr;
    }
    /// A cable showing `image`, added to the board at (x, y) with the image's size grown by
    /// (extraW, extraH); null (and the message logged) when the image cannot be loaded.
    DeclarativeUI::SmartComponent* MakeCable(const std::string& name, const std::string& image, const char* what,
                                             int x, int y, int extraW, int extraH, bool toBack);
    void CreateCables();
    void ShowChain();

    std::vector<juce::Component*> mPedals;
    std::vector<juce::Component*> mEffects;
    float mSlotWidth;
    int mPositions;
    std::vector<int> mChain;
    Images mImages;
    std::vector<DeclarativeUI::SmartComponent*> mInCables;
    std::vector<DeclarativeUI::SmartComponent*> mOutCables;
    std::vector<DeclarativeUI::SmartComponent*> mDirectOutCables;
    /// Row p holds the cables p → q at q − p − 1.
    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mLinkCables;
    DeclarativeUI::SmartComponent* mNoStomp = nullptr;
    DeclarativeUI::SmartComponent* mNoStompDirect = nullptr;
    uint32_t mRouting;
    uint32_t mPedal;
    std::vector<uint32_t> mSlots;
    IPresetManager* mPresets;
    bool mLoaded = false;
    bool mUpdating = false;
};

} // namespace Korvane::JuceKorvaneLib
