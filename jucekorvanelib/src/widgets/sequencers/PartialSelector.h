#pragma once
// The row of partial buttons: one partial active (the one being edited), several selected, some
// dimmed, each item showing one of five looks as an image or a colour, with blinking.

#include "DeclarativeUI/IViewControlled.h"
#include "widgets/lists/SCList.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class ComponentFlasher;

/// The looks of an item, as "PartialSelect_ItemStatus" reports them.
enum class PartialLook : int
{
    kNormal = 0, ///< also the disabled look
    kSelected = 1,
    kHover = 2,
    kActive = 3,
};

/// What a "partialselector" element reads.
struct PartialSelectorAttributes
{
    uint32_t partials = 12;
    bool hasImagePath = false;
    bool usesAlphas = false;
    bool flash = false;
    std::string imagePath;
    std::string defaultSuffix, selectedSuffix, disabledSuffix, activeSuffix;
    juce::Colour defaultColour {0}, hoverColour {0}, selectedColour {0}, activeColour {0};
};

/// The "partialselector" element: an `SCList` whose items ("<name>_Item_1", ...) are the partials.
/// Parameters, in order: the active partial (item k = partial k − 1, 0 = none), one selection flag
/// per partial, then optionally one dim flag and one exclusive flag per partial (read only). The
/// slot "PartialSelect_LastActive" (connected to the list's own "SCList_LastActive") writes the
/// active partial and the selection, each write one host edit. Slots "PartialSelect_UpdateItemStatus",
/// "PartialSelect_SendAllStatus", "PartialSelect_Blink", "PartialSelect_BlinkActive"; signals
/// "PartialSelect_ItemStatus" (item, look) and "PartialSelect_LastActiveSignal" (item). Message
/// thread only.
class PartialSelector : public SCList, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    static constexpr int kBlinkItems = 12;

    /// Throws CException "Partial Editor - Missing default image suffix" in image mode without
    /// "partial-default-img", and for a boolean that is not one.
    static std::unique_ptr<PartialSelector> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);
    PartialSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds, const PartialSelectorAttributes& attributes);
    ~PartialSelector() override;

    /// Makes partial `active` the edited one (−1: none) and writes the selection; nothing for a
    /// partial beyond the count.
    void SetLastActive(int active);
    /// Gives item `item` the look its flags call for and reports it; nothing outside the items.
    void UpdateItemStatus(int item);
    /// Starts a blink of item `item` for `ms` milliseconds (timer period `periodMs` unless one runs).
    void Blink(int item, int ms, int periodMs);
    /// The blink timer's work (the tests call it instead of waiting).
    void BlinkStep();

    PartialLook GetLook(int item) const;
    bool IsExclusivePresent() const { return mExclusivePresent; }
    const std::string& GetItemImage(int item) const;
    ComponentFlasher* GetFlasher() const { return mFlasher.get(); }
    int GetBlinkPeriod() const { return isTimerRunning() ? getTimerInterval() : 0; }

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    // ISmartComponentListener
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

private:
    void timerCallback() override { BlinkStep(); }
    /// The value of parameter entry `index` (0 when the list has no such entry).
    float EntryValue(std::size_t index);
    int ActiveItemIndex();
    int ItemOf(const DeclarativeUI::SmartComponent* component) const;
    DeclarativeUI::SmartComponent* ItemAt(int item) const;
    void WriteEntry(std::size_t index, float value);
    void ShowImage(int item, const std::string& suffix);

    PartialSelectorAttributes mAttributes;
    bool mExclusivePresent = false;
    std::vector<juce::Colour> mSavedForeground;
    std::vector<juce::Colour> mSavedBackground;
    std::array<int, kBlinkItems> mBlinkCountdowns {};
    std::unique_ptr<ComponentFlasher> mFlasher;
    std::size_t mSecondBlockStart;
    std::size_t mThirdBlockStart;
    std::vector<PartialLook> mLooks;
    std::vector<std::string> mImages;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mItemStatusSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mLastActiveSignalOut;
};
} // namespace Korvane::JuceKorvaneLib
