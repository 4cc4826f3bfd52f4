#include "gui/MorphedWidgets.h"

#include "gui/PanelMenus.h"
#include "gui/PanelParamIds.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Midi/MidiAssignable.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <StringFunctions.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib::DeclarativeUI;

namespace
{
/// A decimal integer at the start of the text (leading blanks and a sign allowed); throws
/// CException when there is none or it does not fit in 32 bits.
int MorphedLeadingInt(const std::string& text, const std::string& context)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        KORVANE_THROW(context + ": '" + text + "' is not a number");
    return static_cast<int>(value);
}

std::string MorphedAttribute(const rapidxml::xml_node<char>& node, SShared& shared, const char* name)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    return XMLUtils::GetAttributeString(name, &node, style, shared.mStringConstants, std::string());
}
} // namespace

// ---- MorphedWidget ------------------------------------------------------------------------------

MorphedWidget::MorphedWidget(const std::string& title, SShared& shared, const std::vector<uint32_t>& paramIds,
                             juce::Colour colourA, juce::Colour colourB)
    : SmartComponent(title), IViewControlled(shared.mGenerator, paramIds, this), mColourA(colourA), mColourB(colourB)
{
    if (paramIds.size() < 2)
        KORVANE_THROW("morphedcombobox " + title + " must have 2 discrete parameter");
    const uint32_t a = GetParamIdFromIdx(0);
    const uint32_t b = GetParamIdFromIdx(1);
    if (!IsParamDiscrete(a) || !IsParamDiscrete(b) || GetParamNbDiscreteValues(a) != GetParamNbDiscreteValues(b))
        KORVANE_THROW("morphedcombobox " + title + " parameters must be discrete and have the same number of values");
}

juce::Colour MorphedWidget::ColourAttribute(const Node& node, SShared& shared, const char* name)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr && style != nullptr)
        attribute = style->first_attribute(name);
    return attribute != nullptr ? JuceKorvaneLib::AColour::GetColourFromAttribute(attribute, shared) : juce::Colour(0xFFFFFFFFu);
}

void MorphedWidget::SetAttributes(const Node& node, const std::string& title, SShared& shared)
{
    const std::string excluded = MorphedAttribute(node, shared, "exclude-elements");
    for (const auto& piece : SplitString(excluded, ",", false))
        if (!piece.empty())
            mExcluded.push_back(MorphedLeadingInt(piece, title + ": exclude-elements"));
    const std::string order = MorphedAttribute(node, shared, "display-order");
    const int count = GetParamNbDiscreteValues(GetParamIdFromIdx(0));
    mDisplayOrder.clear();
    if (order.empty())
    {
        for (int i = 0; i < count; ++i)
            mDisplayOrder.push_back(i);
    }
    else
    {
        if (!excluded.empty())
            KORVANE_THROW(title + ": display-order and exclude-elements are not compatible");
        const auto pieces = SplitString(LookupOrSubstitute(order, shared.mStringConstants), "_", false);
        const std::string malformed = "display-order " + order + " attribute on component " + title + " not well formed (idxVstX_idxVstY_...)";
        if (static_cast<int>(pieces.size()) > count)
            KORVANE_THROW(malformed);
        for (const auto& piece : pieces)
        {
            // Every entry must name a value of A: the menu shows that value's item.
            const int index = MorphedLeadingInt(piece, malformed);
            if (index < 0 || index >= count)
                KORVANE_THROW(malformed);
            mDisplayOrder.push_back(index);
        }
    }
    SParameterAttribute parameters;
    PanelParamIds(node, title, shared, parameters);
    InitFromNode(&node, title, shared, parameters, false);
}

int MorphedWidget::ValueIndex(float value, int count)
{
    if (count < 1)
        return 0;
    const float scaled = value * static_cast<float>(count);
    if (!(scaled >= 0.0f))
        return 0;
    return std::min(static_cast<int>(scaled), count - 1);
}

int MorphedWidget::ValueIndexOf(int entry)
{
    auto* controller = GetParamControllerAt(entry);
    return controller != nullptr ? ValueIndex(controller->GetValue(), controller->GetNbDiscreteValues()) : 0;
}

std::string MorphedWidget::MenuTitle(const std::string& displayName)
{
    static const std::string prefix = "Part A: ";
    if (displayName.size() >= prefix.size() && displayName.compare(0, prefix.size(), prefix) == 0)
        return displayName.substr(prefix.size());
    return displayName;
}

juce::PopupMenu MorphedWidget::BuildEditMenu(int& blockSize)
{
    const uint32_t a = GetParamIdFromIdx(0);
    const int m = static_cast<int>(mDisplayOrder.size());
    blockSize = m;
    const auto items = GetParamItemList(a);
    const int ia = ValueIndexOf(0);
    const int ib = ValueIndexOf(1);
    const auto positionOf = [this](int index) {
        const auto found = std::find(mDisplayOrder.begin(), mDisplayOrder.end(), index);
        return found == mDisplayOrder.end() ? -1 : static_cast<int>(found - mDisplayOrder.begin());
    };
    const int pa = positionOf(ia);
    const int pb = positionOf(ib);
    const auto text = [&](int p) {
        const int index = mDisplayOrder[static_cast<std::size_t>(p)];
        return index < static_cast<int>(items.size()) ? juce::String::fromUTF8(items[static_cast<std::size_t>(index)].c_str())
                                                       : juce::String(index);
    };
    const auto excluded = [this](int p) { return std::find(mExcluded.begin(), mExcluded.end(), p + 1) != mExcluded.end(); };

    juce::PopupMenu menu;
    menu.addSectionHeader(juce::String::fromUTF8(MenuTitle(GetParamDisplayName(a)).c_str()));
    menu.addSeparator();
    juce::PopupMenu editA, editB;
    for (int p = 0; p < m; ++p)
    {
        if (excluded(p))
            continue;
        AddLayerMenuItem(menu, editA, editB, p + 1, m + 1 + p, 2 * m + 1 + p, text(p), p == pa, p == pb, mColourA, mColourB);
    }
    AddLayerSubMenus(menu, editA, editB, mColourA, mColourB);
    return menu;
}

void MorphedWidget::ShowEditMenu()
{
    int m = 0;
    const juce::PopupMenu menu = BuildEditMenu(m);
    ShowPanelMenu(*this, menu, [this, m](int chosen) { ApplyMenuChoice(chosen, m); });
}

void MorphedWidget::WriteIndex(int entry, int index)
{
    const uint32_t id = GetParamIdFromIdx(entry);
    auto* controller = GetParamController(id);
    if (controller == nullptr)
        return;
    controller->BeginEdit();
    SetParamDiscreteIndex(id, index, false);
    controller->EndEdit();
}

void MorphedWidget::ApplyMenuChoice(int itemId, int m)
{
    if (itemId <= 0 || m <= 0 || itemId > 3 * m || m > static_cast<int>(mDisplayOrder.size()))
        return;
    const int block = (itemId - 1) / m;
    const int index = mDisplayOrder[static_cast<std::size_t>((itemId - 1) % m)];
    if (block == 0 || block == 1)
        WriteIndex(0, index);
    if (block == 0 || block == 2)
        WriteIndex(1, index);
    UpdateView();
}

// ---- MorphedCombobox ----------------------------------------------------------------------------

std::unique_ptr<MorphedCombobox> MorphedCombobox::Create(const Node& node, const std::string& title, SShared& shared)
{
    SParameterAttribute parameters;
    auto box = std::make_unique<MorphedCombobox>(title, shared, PanelParamIds(node, title, shared, parameters),
                                                 ColourAttribute(node, shared, "a-color"), ColourAttribute(node, shared, "b-color"));
    box->SetAttributes(node, title, shared);
    box->UpdateView();
    return box;
}

void MorphedCombobox::UpdateView()
{
    SetText(GetParamValueText(GetParamIdFromIdx(0)));
    repaint();
}

void MorphedCombobox::mouseDown(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseDown(e);
    const auto& mods = e.mods;
    const bool onlyLeft = mods.isLeftButtonDown() && !mods.isRightButtonDown() && !mods.isMiddleButtonDown() && !mods.isCtrlDown();
    if (!e.mouseWasDraggedSinceMouseDown() && onlyLeft && IsEnabledWithAncestors())
    {
        ShowEditMenu();
        return;
    }
    SmartComponent::mouseDown(e);
}

bool MorphedCombobox::WordsFit(const juce::Font& font, const std::string& text, float width)
{
    juce::StringArray words;
    words.addTokens(juce::String::fromUTF8(text.c_str()), " ", "");
    words.removeEmptyStrings();
    for (const auto& word : words)
        if (font.getStringWidthFloat(word) > width)
            return false;
    return !words.isEmpty();
}

juce::GlyphArrangement MorphedCombobox::LayoutWordLines(juce::Font font, const juce::String& text,
                                                        juce::Rectangle<float> area, juce::Justification justification,
                                                        int maxLines)
{
    juce::StringArray words;
    words.addTokens(text, " ", "");
    words.removeEmptyStrings();
    const auto breakLines = [&](const juce::Font& f) {
        juce::StringArray lines;
        juce::String line;
        for (const juce::String& word : words)
        {
            const juce::String longer = line.isEmpty() ? word : line + " " + word;
            if (line.isNotEmpty() && f.getStringWidthFloat(longer) > area.getWidth() && lines.size() < maxLines - 1)
            {
                lines.add(line);
                line = word;
            }
            else
                line = longer;
        }
        if (line.isNotEmpty())
            lines.add(line);
        return lines;
    };
    juce::StringArray lines = breakLines(font);
    if (lines.size() > 1 && area.getHeight() / static_cast<float>(lines.size()) < font.getHeight())
    {
        font.setHeight(std::max(8.0f, area.getHeight() / static_cast<float>(lines.size())));
        lines = breakLines(font);
    }
    juce::GlyphArrangement glyphs;
    float y = area.getY();
    for (const juce::String& line : lines)
    {
        juce::GlyphArrangement one;
        one.addCurtailedLineOfText(font, line, 0.0f, 0.0f, area.getWidth(), true);
        one.justifyGlyphs(0, one.getNumGlyphs(), area.getX(), y, area.getWidth(), font.getHeight(),
                          justification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred);
        glyphs.addGlyphArrangement(one);
        y += font.getHeight();
    }
    glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         justification.getFlags() & ~juce::Justification::horizontallyJustified);
    // Baselines on whole pixels: small lines centred by half a pixel read blurred.
    if (glyphs.getNumGlyphs() > 0)
    {
        const float baseline = glyphs.getGlyph(0).getBaselineY();
        glyphs.moveRangeOfGlyphs(0, -1, 0.0f, std::round(baseline) - baseline);
    }
    return glyphs;
}

juce::Rectangle<float> MorphedCombobox::DiscBounds()
{
    if (ValueIndexOf(0) == ValueIndexOf(1))
        return {};
    const auto area = GetTextArea();
    const float s = 12.0f * GetZoomFactor();
    const float d = static_cast<float>(getHeight()) - s;
    const float wa = std::max(static_cast<float>(static_cast<int>(area.getWidth())) - d, 0.0f);
    const float ha = std::max(static_cast<float>(static_cast<int>(area.getHeight())) - d, 0.0f);
    const float size = std::min(s, wa);
    const float right = static_cast<float>(area.getX()) + d / 2.0f + wa;
    return {right - size, static_cast<float>(area.getY()) + d / 2.0f, size, ha};
}

void MorphedCombobox::PaintContent(juce::Graphics& g)
{
    const auto disc = DiscBounds();
    if (disc.isEmpty())
        SmartComponent::PaintContent(g);
    else
    {
        // The text keeps to the left of the disc, as far from it as the disc is from the edges
        // (drawn over the whole text area, its end went under the disc: "Tempo S" for "Tempo
        // Sync"), and as far from the box's left edge: a word that filled the room from the
        // edge itself ("Parallel", "Bipolar") touched it. A text whose words each fit there is
        // laid out on up to two lines at its own size, never squeezed ("Tempo Sync" squeezed to
        // 60 % read small at 75 %); only a word wider than the room is squeezed on one line, to
        // 60 % at most, then shortened.
        const auto area = GetTextArea();
        const float unit = mRelW * static_cast<float>(GetWidth());
        const float gap = (static_cast<float>(getHeight()) - 12.0f * GetZoomFactor()) / 2.0f;
        const float width = std::max(disc.getX() - 2.0f * gap - static_cast<float>(area.getX()), 0.0f);
        const bool wordsFit = WordsFit(GetFont(), GetText(), width);
        const auto savedX = mTextX;
        const auto savedWidth = mTextW;
        const auto savedFitted = mFitted;
        const auto savedLines = mFittedMaxLines;
        const auto savedSqueeze = mFittedHorizontalSqueeze;
        if (unit > 0.0f)
            mTextW = width / unit;
        if (GetWidth() > 0)
            mTextX += gap / static_cast<float>(GetWidth());
        mFitted = true;
        mFittedMaxLines = wordsFit ? 2 : 1;
        mFittedHorizontalSqueeze = wordsFit ? 1.0f : kDiscTextSqueeze;
        // Lines are broken between words here: the toolkit's fitted text breaks a line after a
        // word only when the word and the space after it fit, else inside the word ("Temp" /
        // "o Sync" at 75 %, where "Tempo" fits and "Tempo " does not).
        const juce::String text = juce::String::fromUTF8(GetText().c_str());
        const bool ownLines = wordsFit && mTextCase == 0 && mTextDisplay && GetFont().getStringWidthFloat(text) > width;
        const bool savedDisplay = mTextDisplay;
        if (ownLines)
            mTextDisplay = false;
        SmartComponent::PaintContent(g);
        mTextDisplay = savedDisplay;
        if (ownLines)
        {
            juce::Graphics::ScopedSaveState textState(g);
            g.setColour(mTextColour);
            const auto room = GetTextArea().toFloat();
            LayoutWordLines(GetFont(), text, room.withWidth(std::max(width, room.getWidth())),
                            juce::Justification(mJustification), 2)
                .draw(g);
        }
        mTextX = savedX;
        mTextW = savedWidth;
        mFitted = savedFitted;
        mFittedMaxLines = savedLines;
        mFittedHorizontalSqueeze = savedSqueeze;
        // A in the upper-left half, B in the lower-right half.
        juce::Graphics::ScopedSaveState state(g);
        juce::Path round;
        round.addEllipse(disc);
        g.reduceClipRegion(round);
        g.setColour(mColourA);
        g.fillRect(disc);
        juce::Path lower;
        lower.addTriangle(disc.getBottomLeft(), disc.getBottomRight(), disc.getTopRight());
        g.setColour(mColourB);
        g.fillPath(lower);
    }
    if (!GetEntries().empty() && GetMidiAssignable(kNoParam).PaintOverlay(g))
    {
        const juce::Image background = GetImage("bg-image");
        if (background.isValid())
            g.drawImage(background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
        else
            g.fillRect(getLocalBounds());
    }
}

// ---- MorphedButton ------------------------------------------------------------------------------

std::unique_ptr<MorphedButton> MorphedButton::Create(const Node& node, const std::string& title, SShared& shared)
{
    SParameterAttribute parameters;
    auto button = std::make_unique<MorphedButton>(title, shared, PanelParamIds(node, title, shared, parameters),
                                                  ColourAttribute(node, shared, "a-color"), ColourAttribute(node, shared, "b-color"));
    button->SetAttributes(node, title, shared);
    return button;
}

void MorphedButton::SetAttributes(const Node& node, const std::string& title, SShared& shared)
{
    if (GetEntries().size() < 3)
        KORVANE_THROW("MorphedButton " + title + " must have 3 parameters : A, B, Morph");
    MorphedWidget::SetAttributes(node, title, shared);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string off = XMLUtils::GetRequiredAttributeString("img-off", &node, style, shared.mStringConstants, title);
    const std::string on = XMLUtils::GetRequiredAttributeString("img-on", &node, style, shared.mStringConstants, title);
    if (!SetImage("img-on", on, true) || !SetImage("img-off", off, true))
        KORVANE_THROW("MorphedButton " + title + " : Images not found");
    mImageOff = GetImage("img-off");
    mImageOn = GetImage("img-on");
}

bool MorphedButton::IsSelectedSideOn()
{
    auto* morph = GetParamControllerAt(2);
    const int side = morph != nullptr && morph->GetValue() > 0.5f ? 1 : 0;
    auto* controller = GetParamControllerAt(side);
    return controller != nullptr && controller->GetValue() > 0.5f;
}

void MorphedButton::Toggle()
{
    const float value = IsSelectedSideOn() ? 0.0f : 1.0f;
    for (const int entry : {0, 1})
    {
        const uint32_t id = GetParamIdFromIdx(entry);
        if (auto* controller = GetParamController(id))
        {
            controller->BeginEdit();
            controller->SetValue(false, value);
            controller->EndEdit();
        }
    }
    UpdateView();
}

void MorphedButton::mouseDown(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseDown(e);
    if (!IsEnabledWithAncestors())
        return;
    const bool popup = e.mods.isPopupMenu();
    if (auto* current = GetParamController(kNoParam))
        current->SetLastSelected(popup, false);
    if (!GetEntries().empty())
    {
        // While an assignment mode shows its overlay, a click is the assignment's.
        const auto& overlay = GetMidiAssignable(kNoParam);
        if (overlay.IsLearnMode() || overlay.IsMapAssignMode() || overlay.IsMacroAssignMode() || overlay.IsTransferAssignMode())
            return;
    }
    const int buttons = (e.mods.isLeftButtonDown() ? 1 : 0) + (e.mods.isRightButtonDown() ? 1 : 0) + (e.mods.isMiddleButtonDown() ? 1 : 0);
    if (!e.mouseWasDraggedSinceMouseDown() && buttons == 1)
    {
        if (popup)
            ShowEditMenu();
        else if (e.mods.isLeftButtonDown())
            Toggle();
    }
    SmartComponent::mouseDown(e);
    repaint();
}

void MorphedButton::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    repaint();
}

void MorphedButton::PaintContent(juce::Graphics& g)
{
    if (!mImageOff.isValid() || !mImageOn.isValid())
        return;
    const juce::Image& image = IsSelectedSideOn() ? mImageOn : mImageOff;
    const auto area = getLocalBounds().toFloat();
    g.drawImage(image, area);
    if (!GetEntries().empty() && GetMidiAssignable(kNoParam).PaintOverlay(g))
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
}

// ---- MixerRoutingMorphedCombo ------------------------------------------------------------------

namespace
{
float SwitchHighValue()
{
    constexpr uint32_t bits = 0x3F3FF801u;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

const float MixerRoutingMorphedCombo::kSwitchHigh = SwitchHighValue();

std::unique_ptr<MixerRoutingMorphedCombo> MixerRoutingMorphedCombo::Create(const Node& node, const std::string& title,
                                                                           SShared& shared)
{
    SParameterAttribute parameters;
    auto combo = std::make_unique<MixerRoutingMorphedCombo>(title, shared, PanelParamIds(node, title, shared, parameters),
                                                            ColourAttribute(node, shared, "a-color"),
                                                            ColourAttribute(node, shared, "b-color"));
    combo->SetAttributes(node, title, shared);
    return combo;
}

void MixerRoutingMorphedCombo::SetAttributes(const Node& node, const std::string& title, SShared& shared)
{
    // Every entry is read: a shorter list would write the switches into the current parameter.
    if (GetEntries().size() < 7)
        KORVANE_THROW("mixerroutingcombo " + title + " must have 7 parameters : A, B, Morph, switch 1 A, switch 1 B, switch 2 A, switch 2 B");
    if (GetParamNbDiscreteValues(GetParamIdFromIdx(0)) != kStates)
        KORVANE_THROW("mixerroutingcombo " + title + " : A and B must have 4 values");
    MorphedButton::SetAttributes(node, title, shared);
}

void MixerRoutingMorphedCombo::WriteEntry(int entry, float value)
{
    if (auto* controller = GetParamControllerAt(entry))
    {
        controller->BeginEdit();
        controller->SetValue(false, value);
        controller->EndEdit();
    }
}

void MixerRoutingMorphedCombo::Toggle()
{
    auto* switch1 = GetParamControllerAt(3);
    auto* switch2 = GetParamControllerAt(5);
    if (switch1 == nullptr || switch2 == nullptr)
        return;
    const int state = (switch1->GetValue() != kSwitchLow ? 1 : 0) + (switch2->GetValue() != kSwitchLow ? 2 : 0);
    const int next = (state + 1) % kStates;
    WriteEntry(3, Switch1(next));
    WriteEntry(4, Switch1(next));
    WriteEntry(5, Switch2(next));
    WriteEntry(6, Switch2(next));
    UpdateView();
}

void MixerRoutingMorphedCombo::ApplyMenuChoice(int itemId, int blockSize)
{
    if (itemId <= 0 || blockSize <= 0 || itemId > 3 * blockSize)
        return;
    const int block = (itemId - 1) / blockSize;
    const int state = (itemId - 1) % blockSize;
    if (state >= kStates)
        return;
    if (block != 2)
    {
        WriteIndex(0, state);
        WriteEntry(3, Switch1(state));
        WriteEntry(5, Switch2(state));
    }
    if (block != 1)
    {
        WriteIndex(1, state);
        WriteEntry(4, Switch1(state));
        WriteEntry(6, Switch2(state));
    }
    UpdateView();
}

void MixerRoutingMorphedCombo::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == GetParamIdFromIdx(0) || paramId == GetParamIdFromIdx(1) || paramId == GetParamIdFromIdx(2))
        return;
    const auto high = [this](int entry) {
        auto* controller = GetParamControllerAt(entry);
        return controller != nullptr && controller->GetValue() > 0.5f;
    };
    const int stateA = (high(3) ? 1 : 0) + (high(5) ? 2 : 0);
    const int stateB = (high(4) ? 1 : 0) + (high(6) ? 2 : 0);
    for (const auto& [entry, state] : {std::pair<int, int> {0, stateA}, std::pair<int, int> {1, stateB}})
    {
        auto* controller = GetParamControllerAt(entry);
        if (controller == nullptr)
            continue;
        const int count = controller->GetNbDiscreteValues();
        const float value = count > 1 ? static_cast<float>(state) / static_cast<float>(count - 1) : 0.0f;
        if (controller->GetValue() != value)
            WriteEntry(entry, value);
    }
}

void MixerRoutingMorphedCombo::PaintContent(juce::Graphics& g)
{
    const juce::Image& off = GetImage("img-off");
    const juce::Image& on = GetImage("img-on");
    if (!off.isValid() || !on.isValid())
        return;
    // Pressed while a button is held on it, released otherwise: not the routing state.
    const bool held = isMouseButtonDown() && isMouseOver();
    const juce::Image& image = held ? on : off;
    const auto area = getLocalBounds().toFloat();
    g.drawImage(image, area);
    if (!GetEntries().empty() && GetMidiAssignable(kNoParam).PaintOverlay(g))
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
}

} // namespace Korvane::QuartonyxEditor
