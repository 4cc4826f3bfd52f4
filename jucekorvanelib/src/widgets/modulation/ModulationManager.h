#pragma once
// The "modulationmanager" action: keeps a grid of modulation sources and destinations drawn with
// ordinary widgets in step with the current-source and current-destination parameters.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/connection.hpp>

#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class SignalDispatcher;
namespace DeclarativeUI
{
class SShared;
}
class ButtonControlled;
class ModulationManagerDest;

/// What the element and its children give the manager.
struct ModulationManagerAttributes
{
    using ComponentPtr = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;
    struct DestEntry
    {
        uint64_t destIndex = 0;
        ComponentPtr component;
        bool onlyOneSrc = false;
        std::array<int32_t, 3> groups {0, 0, 0};
    };
    struct DestSelectEntry
    {
        uint64_t destIndex = 0;
        ComponentPtr component;
    };
    struct SrcEntry
    {
        uint64_t srcIndex = 0;
        juce::Component::SafePointer<ButtonControlled> select;
        ComponentPtr amount;
        ComponentPtr sidechain;
        ComponentPtr sidechainAmount;
        ComponentPtr activated;
        int32_t group = 0;
        int32_t sidechainAmountEntry = 0;
    };
    struct SrcGroupList
    {
        uint64_t srcIndex = 0;
        std::vector<int32_t> allowed;
    };
    /// A component reached by transferred slots and signals only.
    struct MiscEntry
    {
        int32_t group = 0;
        ComponentPtr component;
    };

    bool mHoverOnSrc = false;
    bool mSignalAssignedToDst = false;
    /// In layout order (a destination may have several widgets).
    std::vector<DestEntry> mDestEntries;
    std::vector<DestSelectEntry> mDestSelectEntries;
    std::vector<SrcEntry> mSources;
    std::vector<SrcGroupList> mSourceGroupLists;
    std::vector<MiscEntry> mMiscEntries;
    uint64_t mNbDest = 0;
    uint64_t mNbSrc = 0;
    juce::Colour mSrcColourAssigned {0x00FFFFFFu};
    juce::Colour mSrcColourDefault {0x00FFFFFFu};
    bool mSrcColoursSet = false;
    bool mAllowRmPopup = false;
};

/// The manager. Pair (s, d) of a per-pair block is first + s + d × N. Its working entries
/// (amount, activated, sidechain, sidechain amount) are re-pointed at whichever pair it reads or
/// writes, so a grid costs seven controllers. Components are held by safe pointers; the removal
/// menu opens without a modal loop and reads its pairs again at the choice. Writes of clicks and
/// menus are host gestures. Message thread only.
class ModulationManager : public ModulationManagerAttributes,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::IViewControlledWithParamList,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public juce::MultiTimer
{
public:
    enum Entry
    {
        kFirstAmount,
        kCurrentModSrc,
        kCurrentModDest,
        kFirstActivated,
        kFirstDestAssigned,
        kFirstSidechain,
        kFirstSidechainAmount,
    };
    enum Timer
    {
        kSourceFocusTimer = 0,
        kDestinationTimer = 1,
        kSourceOnDestTimer = 2,
    };
    static constexpr int kHoverMs = 50;
    /// The argument of a slot passed on to groups of components.
    enum class SlotType
    {
        Void,
        Int,
        String,
    };

    ModulationManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      DeclarativeUI::ParamAttributesWithExpectedNames params, ModulationManagerAttributes attributes);
    ~ModulationManager() override;
    /// Builds the manager of a "modulationmanager" element; throws CException with the reason.
    static std::unique_ptr<ModulationManager> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    static const std::vector<std::string>& ExpectedNames();
    /// Fills the records of the "dest", "src" and "misc" children of the node.
    static void AddAllSrcAndDst(const rapidxml::xml_node<char>& node, ModulationManagerAttributes& attributes,
                                const std::string& name, DeclarativeUI::SShared& shared);

    /// Gives the manager a slot `title` that calls `slot` on every source select button,
    /// destination component and misc component of the groups. Throws CException when a
    /// component has no such slot.
    void AddSlotToTransfer(const std::string& title, const std::vector<int32_t>& groups, const std::string& slot,
                           SlotType type);
    /// Gives the manager a signal `title` (and a slot of that name that emits it) carrying the
    /// "Or" or "And" of the latest values of the int signal `signal` of the groups' components.
    void AddSignalToTransfer(const std::string& title, const std::vector<int32_t>& groups, const std::string& signal,
                             SlotType type, const std::string& combine);

    int32_t GetPairParamId(uint32_t first, int64_t source, int64_t dest) const;
    float GetAmountValue(int64_t source, int64_t dest);
    std::pair<bool, float> CanAssignSource(int64_t source, const DestEntry& entry);
    void ApplySourceToDestinations(int64_t source, int64_t filter);
    void ShowDestination(int64_t dest);
    void UpdateViewFromModel(uint32_t paramId) override;
    void SrcAmountChanged(int paramId, float value);
    void SidechainChanged(int paramId, uint32_t first);
    void LockSrc(int source, int locked);
    void SetCurrentSrcHovered(int source);
    void NotifyFocusedSrc();
    /// The sources of destination d whose amount is not neutral, each once, in source order.
    std::vector<int64_t> ListedSources(int64_t dest);
    /// The removal menu of destination d as it opens (items and ids).
    juce::PopupMenu BuildRemovalMenu(int64_t dest, const std::vector<int64_t>& listed);
    /// Applies a choice of the removal menu of d over the sources listed when it opened.
    void ApplyRemovalChoice(int64_t dest, const std::vector<int64_t>& listed, int chosen);
    void RemoveSource(int64_t source, int64_t dest);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback(int timerId) override;

    int64_t GetCurrentSrc() const { return mCurrentSrc; }
    int64_t GetCurrentDest() const { return mCurrentDest; }
    int64_t GetHoveredSrc() const { return mHoveredSrc; }
    int64_t GetHoveredDest() const { return mHoveredDest; }
    const std::string& GetName() const { return mName; }

private:
    int64_t Decode(int entry);
    float NeutralOf(int64_t dest);
    ModulationManagerDest* DestInterfaceAt(int64_t dest);
    /// Points working entry `entry` at the pair and writes the value, inside a host gesture.
    void WritePair(int entry, uint32_t first, int64_t source, int64_t dest, float value);
    void UpdateAssignmentSignals(int64_t dest, float neutral);
    void ColourSelect(ButtonControlled* button, bool assigned);
    const SrcEntry* SelectMatch(const DeclarativeUI::SmartComponent* component) const;
    const SrcEntry* AmountMatch(const DeclarativeUI::SmartComponent* component) const;
    const DestEntry* DestEntryOf(const DeclarativeUI::SmartComponent* component) const;
    const DestSelectEntry* DestSelectOf(const DeclarativeUI::SmartComponent* component) const;
    void Listen(DeclarativeUI::SmartComponent* component);
    /// A select button of position `index` writes (index + 1) / (values - 1) when switched on.
    static void SetSelectOnValue(ButtonControlled& button, uint64_t index);
    /// The select buttons, destination components and misc components of the groups, in that order.
    std::vector<DeclarativeUI::SmartComponent*> GroupComponents(const std::vector<int32_t>& groups) const;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>& TransferredSignal(const std::string& title);

    std::string mName;
    uint32_t mFirstAmount = kNoParam;
    uint32_t mFirstActivated = kNoParam;
    uint32_t mFirstSidechain = kNoParam;
    uint32_t mFirstSidechainAmount = kNoParam;
    int64_t mHoveredSrc = -1;
    int64_t mExternalHoveredSrc = -1;
    int64_t mHoveredDest = -1;
    int64_t mCurrentSrc = -1;
    int64_t mCurrentDest = -1;
    std::vector<int> mDestByIndex; // index into mDestEntries, -1 none
    std::vector<uint8_t> mLockedSources;
    bool mRestrictionsActive = false;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mListened;
    /// Cut when the manager goes (the amount components may outlive it).
    std::vector<boost::signals2::scoped_connection> mAmountConnections;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    /// Positions stay valid: the queue only grows at its end.
    std::deque<std::unique_ptr<SignalDispatcher>> mInternalDispatchers;
    std::unordered_map<std::string, std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>>> mTransferredSignals;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mFocusedSrc;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mHoveredDestSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mSrcAssignedToCurrentDst;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mAtLeastOneSrcAssigned;
};
} // namespace Korvane::JuceKorvaneLib
