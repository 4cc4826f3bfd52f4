#pragma once
// The container of the sound-design tips that marks one control: its highlighted region, the
// look of the control and its label while lit, and the edit button.
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/buttons/Button.h"
#include "widgets/highlight/Highlightable.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "highlightcontainer": wraps a target control ("comp", by default its own name without " bg"),
/// a label ("label", by default the target's name + " Text") and an edit button. Its four
/// parameters are "highlight-on", "highlight-edit", "highlight-hover" (on above 0.5) and
/// "highlighted-region" (two floats, (-1, -1) for none). The method "knob" lets a Highlightable
/// target draw the region, "border" colours the target's border while lit, "none" leaves it.
/// Signal "HasHighlight" (int), slot "RemoveHighlight". Message thread only.
class HighlightContainer : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::IViewControlledWithParamList,
                           public DeclarativeUI::ISmartComponentListener
{
public:
    enum Method : int
    {
        kKnob = 0,
        kBorder,
        kNone
    };
    enum LabelMethod : int
    {
        kTextColour = 0,
        kToggle,
        kOpenClose
    };
    enum Role : int
    {
        kOn = 0,
        kEdit,
        kHover,
        kRegion
    };
    static constexpr const char* kEditGlyph = "\xEE\xA5\xBD";

    HighlightContainer(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames parameters,
                       std::string compName, std::string labelName);
    ~HighlightContainer() override;

    static std::unique_ptr<HighlightContainer> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared);
    /// Reads the look and the methods and registers with the overlay. Throws CException for an
    /// unknown method and a missing or wrong overlay.
    void SetSpecificAttributes(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style,
                               DeclarativeUI::SShared& shared);
    void SetEditArea(int x, int y, int w, int h);

    bool HasRegion() const;
    bool IsShown() const;
    bool IsLit() const { return IsShown() && HasRegion(); }
    bool IsEditable() const;
    bool HasHighlightState() const { return mHasHighlight; }
    Button& GetEditButton() { return *mEditButton; }
    DeclarativeUI::SmartComponent* GetTarget() const { return mTarget; }
    DeclarativeUI::SmartComponent* GetLabel() const { return mLabel; }
    Method GetMethod() const { return mHighlightMethod; }
    void SetHovered(bool hovered);
    /// Writes the region (start, end); (-1, -1) for none.
    void WriteRegion(float start, float end);

    // SmartComponent
    /// Finds the target and prepares the edit button. Throws CException for a missing target or
    /// a "knob" target that is not Highlightable.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    float Value(int role) const;
    void UpdateBackground();
    void UpdateEditButton();
    void UpdateHighlightLook();
    void UpdateHighlightState();
    void ListenToDescendants(DeclarativeUI::SmartComponent& component);
    void StopListeningToDescendants(DeclarativeUI::SmartComponent& component);

    juce::Colour mHighlightColour {0xffffff00};
    std::string mCompName;
    std::string mLabelName;
    /// Held here until the container's child table takes it (children loaded).
    std::unique_ptr<Button> mOwnedEditButton;
    Button* mEditButton;
    int mEditArea[4] {-1, -1, -1, -1};
    DeclarativeUI::SmartComponent* mTarget = nullptr;
    DeclarativeUI::SmartComponent* mLabel = nullptr;
    Highlightable* mHighlightable = nullptr;
    juce::Colour mSavedBorderColour {0x00ffffff};
    juce::Colour mSavedLabelColour {0x00ffffff};
    juce::Colour mHighlightedBgColour {0x90000000};
    bool mHovered = false;
    bool mHasHighlight = false;
    Method mHighlightMethod = kKnob;
    LabelMethod mLabelHighlightMethod = kTextColour;
    bool mHoverOnly = false;
    std::unique_ptr<DeclarativeUI::IntSignal> mHasHighlightSignal;
};

} // namespace Korvane::JuceKorvaneLib
