#pragma once
// The view that shows a parameter's value as text and takes typed values.

#include "widgets/sliders/ISlider.h"

#include <map>

namespace Korvane::JuceKorvaneLib
{

/// The "textslider" view: the value as the component's text (item texts, mapped values with a
/// unit, or fixed texts for exact values), changed by dragging or by typing: a press arms
/// keyboard entry, the first numeric key opens an editor over the text, Return applies the typed
/// number to the painted parameter, Escape, focus loss or a press elsewhere cancels. The editor
/// exists only while an entry is under way.
class TextSlider : public ISlider, public juce::TextEditor::Listener
{
public:
    static constexpr const char* kNumericCharacters = "-0.123456789";
    static constexpr int kMaxTypedCharacters = 6;

    TextSlider(const std::string& title, const ISliderAttribute& settings,
               DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~TextSlider() override;

    std::string GetViewMapName() const override { return "textslider"; }
    /// Throws CException for a malformed "text-for-value" and a missing "arrows-color".
    void SetSpecificAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void SetParamIdxToPaint(int index) override;
    bool IsValueShown() const override { return !mPressOnText; }
    /// A span from the middle of the bottom edge over `amount` of the half width (and its mirror).
    void PaintValue(juce::Graphics& g, uint32_t a, uint32_t b, bool mirrored, float, float amount) override;
    /// With "value-marker": the parameter's value text in the lower half.
    void PaintSpan(juce::Graphics& g, uint32_t a, uint32_t b, uint32_t paramId, float) override;
    /// With "fuzzy-marker-span": the range as a bar fading between its two alphas, else PaintSpan.
    void PaintValueOfParam(juce::Graphics& g, const RangeRecord& range, uint32_t a, uint32_t b, uint32_t paramId) override;
    void enablementChanged() override;

    void mouseDown(const juce::MouseEvent& e) override;
    /// Pinches go to the parent (a zoomable container around the slider).
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override { HideTextEditor(); }
    void textEditorFocusLost(juce::TextEditor&) override { HideTextEditor(); }

    /// Writes a typed number to the painted parameter; false (nothing written) when a list of
    /// unordered numbers has no item of that number.
    bool ApplyTypedText(const std::string& text);
    void HideTextEditor();
    /// Whether the item texts of the painted parameter are numbers, and their order (0 none,
    /// 1 increasing, 2 decreasing).
    void AnalyseItemTexts();
    /// The text shown for the current value (see the class comment).
    std::string ComputeValueText();

    bool IsKeyboardEntryArmed() const { return mKeyboardEntryArmed; }
    bool IsEditorShown() const { return mEditorShown; }
    /// The entry's editor; nullptr while no entry is under way.
    juce::TextEditor* GetTextEditor() const { return mTextEditor.get(); }

    bool mDisplayTooltip = false;
    bool mDisplayMapping = true;
    bool mDisplayUnit = false;
    std::string mUnit;
    int mPrecisionDisplayed = 3;
    bool mKbdEditable = true;
    bool mItemTextsNumeric = false;
    int mItemTextsOrder = 0;
    std::map<float, std::string> mTextForValue;
    float mSpanHeight = 0.2f;
    bool mRoundedSpan = false;
    bool mValueMarker = false;
    bool mFuzzyMarkerSpan = false;
    bool mBipolarSpanEqualThickness = false;
    juce::Colour mTextColourHover {kUnsetColour};
    juce::Colour mSavedTextColour {kUnsetColour};
    bool mPressOnText = false;
    bool mAdaptPrecision = false;
    bool mDisplayArrows = false;
    juce::Colour mArrowsColour {0x00000000u};
    juce::Colour mArrowsHoverColour {0x00000000u};
    juce::Font mArrowsFont;
    std::string mArrowIcon;
    float mArrowsSize = -1.0f;

    /// The arrows' extent: "arrows-size" zoomed, or the slider's height when negative.
    float ArrowsExtent() const;
    /// Gives the drawable's text the upper half with "value-marker" and stops it half an arrow
    /// before the right edge with "display-arrows".
    void AdjustTextArea();

protected:
    void PaintView(juce::Graphics& g) override;
    void ViewUpdateFromModel(uint32_t paramId) override;
    bool ViewHandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    const AttributesMap& GetViewAttributesMap() const override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void ShowTextEditor();
    void PaintArrows(juce::Graphics& g);
    /// Makes the entry's editor (hidden, taking neither keys nor clicks until it shows).
    void SetUpTextEditor();

private:
    std::unique_ptr<juce::TextEditor> mTextEditor;
    bool mEditorShown = false;
    bool mKeyboardEntryArmed = false;
    bool mListeningToDesktop = false;
    std::vector<DeclarativeUI::SParamTooltipInfo> mTooltipInfos;
};

} // namespace Korvane::JuceKorvaneLib
