#pragma once
// The panel's controls of discrete parameters that have an A and a B layer: a combo box that
// shows A and marks a different B, and a button that switches both layers.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{

/// The base of the morphed widgets: parameter 0 is A, parameter 1 is B (discrete, with the same
/// number of values). Its edit menu sets A and B together (first block), A alone ("Edit A") or B
/// alone ("Edit B"), in the order of "display-order" and without the 1-based positions of
/// "exclude-elements". The menu runs asynchronously; a widget gone meanwhile is not touched.
/// Message thread.
class MorphedWidget : public JuceKorvaneLib::DeclarativeUI::SmartComponent, public JuceKorvaneLib::DeclarativeUI::IViewControlled
{
public:
    using SShared = JuceKorvaneLib::DeclarativeUI::SShared;
    using Node = rapidxml::xml_node<char>;

    /// Throws CException when there are fewer than two parameters or A and B are not discrete
    /// lists of the same size.
    MorphedWidget(const std::string& title, SShared& shared, const std::vector<uint32_t>& paramIds, juce::Colour colourA,
                  juce::Colour colourB);

    void UpdateViewFromModel(uint32_t) override { UpdateView(); }
    /// Applies an item of the edit menu whose blocks are `blockSize` items long.
    virtual void ApplyMenuChoice(int itemId, int blockSize);
    virtual void UpdateView() {}
    /// Reads "exclude-elements" and "display-order" (the two exclude each other; orders must name
    /// values of A) and the parameter binding's attributes.
    virtual void SetAttributes(const Node& node, const std::string& title, SShared& shared);

    /// The edit menu; `blockSize` receives the length of the display order.
    juce::PopupMenu BuildEditMenu(int& blockSize);
    /// Shows the edit menu and applies the choice when it comes (see ShowPanelMenu).
    void ShowEditMenu();

    /// The item a discrete value shows: min(int(v × c), c − 1), 0 for none.
    static int ValueIndex(float value, int count);
    int ValueIndexOf(int entry);
    /// The menu title: the display name without a leading "Part A: ".
    static std::string MenuTitle(const std::string& displayName);

    const std::vector<int>& GetExcluded() const { return mExcluded; }
    const std::vector<int>& GetDisplayOrder() const { return mDisplayOrder; }
    juce::Colour GetColourA() const { return mColourA; }
    juce::Colour GetColourB() const { return mColourB; }
    /// A side's colour attribute ("a-color", "b-color") of the node or its predefined style; white
    /// when both lack it.
    static juce::Colour ColourAttribute(const Node& node, SShared& shared, const char* name);

protected:
    /// Writes a value index to an entry's parameter in a gesture of its own.
    void WriteIndex(int entry, int index);

    juce::Colour mColourA;
    juce::Colour mColourB;
    std::vector<int> mExcluded;
    std::vector<int> mDisplayOrder;
};

/// "morphedcombobox": A's value as text; while B holds another value, a disc split into the A
/// and B colours at the right of the text. A plain left click opens the edit menu.
class MorphedCombobox : public MorphedWidget
{
public:
    static constexpr const char* kElement = "morphedcombobox";
    using MorphedWidget::MorphedWidget;
    static std::unique_ptr<MorphedCombobox> Create(const Node& node, const std::string& title, SShared& shared);

    void UpdateView() override;
    void mouseDown(const juce::MouseEvent& e) override;
    /// The disc's box in the text area; empty when A and B agree or there is no room.
    juce::Rectangle<float> DiscBounds();
    /// How narrow a word wider than the room beside the disc may be squeezed before it is shortened.
    static constexpr float kDiscTextSqueeze = 0.6f;
    /// Whether each word of the text fits the width in the font (then the text is laid out on lines).
    static bool WordsFit(const juce::Font& font, const std::string& text, float width);
    /// The text laid out in the area on up to `maxLines` lines broken between words only (the
    /// last line takes what is left, shortened with an ellipsis when it is too wide), each line
    /// no higher than its share of the area (8 at least), justified as the toolkit's fitted text.
    static juce::GlyphArrangement LayoutWordLines(juce::Font font, const juce::String& text, juce::Rectangle<float> area,
                                                  juce::Justification justification, int maxLines);

protected:
    void PaintContent(juce::Graphics& g) override;
};

/// "morphedbutton": parameter 2 is the morph position, which selects the side shown (B above
/// 0.5); "img-on" or "img-off" shows that side's state. A left click switches A and B together;
/// a pop-up click opens the edit menu.
class MorphedButton : public MorphedWidget
{
public:
    static constexpr const char* kElement = "morphedbutton";
    using MorphedWidget::MorphedWidget;
    static std::unique_ptr<MorphedButton> Create(const Node& node, const std::string& title, SShared& shared);

    /// Requires three parameters and both images (CException otherwise).
    void SetAttributes(const Node& node, const std::string& title, SShared& shared) override;
    void UpdateView() override { repaint(); }
    virtual void Toggle();
    /// Whether the side the morph position selects is on.
    bool IsSelectedSideOn();
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

protected:
    void PaintContent(juce::Graphics& g) override;

private:
    juce::Image mImageOff;
    juce::Image mImageOn;
};

/// "mixerroutingcombo": a routing stored as two switch parameters per side, shown as one of four
/// states with an A and a B parameter. Parameters: A, B (four values each), the morph position,
/// switch 1 of A, switch 1 of B, switch 2 of A, switch 2 of B. A left click steps both sides to the
/// state after A's; the edit menu sets a state on both sides, on A or on B; A and B follow the
/// switches whenever these change. The images show the button pressed ("img-on", while held) or
/// released. Message thread.
class MixerRoutingMorphedCombo : public MorphedButton
{
public:
    static constexpr const char* kElement = "mixerroutingcombo";
    static constexpr float kSwitchLow = 0.25f;
    /// The high switch value the synthesizer stores (a little below 0.75).
    static const float kSwitchHigh;
    static constexpr int kStates = 4;

    using MorphedButton::MorphedButton;
    static std::unique_ptr<MixerRoutingMorphedCombo> Create(const Node& node, const std::string& title, SShared& shared);

    /// Also requires all seven parameters and A and B of four values (CException otherwise).
    void SetAttributes(const Node& node, const std::string& title, SShared& shared) override;
    void Toggle() override;
    void ApplyMenuChoice(int itemId, int blockSize) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    /// The switch values of a state.
    static float Switch1(int state) { return (state & 1) != 0 ? kSwitchHigh : kSwitchLow; }
    static float Switch2(int state) { return (state & 2) != 0 ? kSwitchHigh : kSwitchLow; }

protected:
    void PaintContent(juce::Graphics& g) override;

private:
    /// Writes an entry's parameter in a gesture of its own.
    void WriteEntry(int entry, float value);
};

} // namespace Korvane::QuartonyxEditor
