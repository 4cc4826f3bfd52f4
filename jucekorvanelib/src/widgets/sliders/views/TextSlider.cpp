#include "widgets/sliders/views/TextSlider.h"

#include "DeclarativeUI/AttributesMap.h"
#include "widgets/sliders/SliderReader.h"

#include <math/ArithmeticExpression.h>
#include <CException.h>
#include <CLog.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
std::string TextSliderFixed(float value, int decimals)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(std::max(0, decimals)) << value;
    return out.str();
}

bool IsNumericText(const std::string& text)
{
    return !text.empty() && text.find_first_not_of(TextSlider::kNumericCharacters) == std::string::npos;
}
} // namespace

TextSlider::TextSlider(const std::string& title, const ISliderAttribute& settings, IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds)
    : ISlider(title, settings, generator, paramIds)
{
    setWantsKeyboardFocus(false);
}

TextSlider::~TextSlider()
{
    if (mListeningToDesktop)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    if (mTextEditor != nullptr)
        mTextEditor->removeListener(this);
}

void TextSlider::SetSpecificAttributes(const rapidxml::xml_node<char>& node, SShared& shared)
{
    const SliderReader r(node, shared);
    mDisplayMapping = r.Bool("display-mapping", mDisplayMapping);
    if (mDisplayMapping)
    {
        mDisplayUnit = r.Bool("display-unit", mDisplayUnit);
        if (r.Has("display-unit"))
            mUnit = r.Text("unit", mUnit);
        mAdaptPrecision = r.Bool("adapt-precision", mAdaptPrecision);
    }
    mDisplayTooltip = r.Bool("display-tooltip", false);
    mPrecisionDisplayed = r.Int("precision-displayed", 3);
    for (const auto* owner : {&node, r.Style()})
    {
        if (owner == nullptr)
            continue;
        for (auto* a = owner->first_attribute("text-for-value"); a != nullptr; a = a->next_attribute("text-for-value"))
        {
            const std::string value(a->value(), a->value_size());
            const auto split = value.find(';');
            if (split == std::string::npos)
                KORVANE_THROW("text-for-value attribute malformed in " + GetComponentName() + ". Should be 'value_in_float;text'.");
            const float key = static_cast<float>(ArithmeticExpression::Evaluate(value.substr(0, split), shared.mNumericConstants));
            mTextForValue[key] = value.substr(split + 1);
        }
        if (owner == &node && node.first_attribute("text-for-value") != nullptr)
            break;
    }
    mSpanHeight = r.Float("span-height", mSpanHeight);
    mRoundedSpan = r.Bool("rounded-span", false);
    mBipolarSpanEqualThickness = r.Bool("bipolar-span-equal-thickness", false);
    mValueMarker = r.Bool("value-marker", false);
    mFuzzyMarkerSpan = r.Bool("fuzzy-marker-span", mFuzzyMarkerSpan);
    mTextColourHover = r.Colour("text-color-hover", mTextColourHover);
    mKbdEditable = r.Bool("kbd-editable", mKbdEditable);
    if (r.Bool("display-arrows", false))
    {
        const std::string required = r.RequiredText("arrows-color");
        mArrowsColour = r.Colour("arrows-color", mArrowsColour);
        const juce::Colour hover = r.Colour("arrows-hover-color", juce::Colour(kUnsetColour));
        if (hover != juce::Colour(kUnsetColour))
            setRepaintsOnMouseActivity(true);
        mDisplayArrows = true;
        mArrowsHoverColour = hover;
        mArrowsFont = r.FontNamed("arrows-font", "Korvane.ttf");
        mArrowIcon = r.Text("arrow-icon", "\xEE\xA9\x8A");
        mArrowsSize = r.Float("arrows-size", -1.0f);
        AdjustTextArea();
    }
}

float TextSlider::ArrowsExtent() const
{
    return mArrowsSize >= 0.0f ? mArrowsSize * GetZoomFactor() : static_cast<float>(getHeight());
}

void TextSlider::AdjustTextArea()
{
    const float dw = std::max(1.0f, static_cast<float>(mWidth));
    const float dh = std::max(1.0f, static_cast<float>(mHeight));
    if (mValueMarker)
        mTextH = std::trunc((static_cast<float>(getHeight()) + 1.0f) / 2.0f) / dh;
    if (mDisplayArrows)
        mTextW = (static_cast<float>(getWidth())
                  - (std::trunc(0.5f * ArrowsExtent()) + std::trunc(static_cast<float>(mWidth) * (mRelX + mTextX))))
                 / dw;
}

const AttributesMap& TextSlider::GetViewAttributesMap() const
{
    static const AttributesMap map = [this] {
        using T = TextSlider;
        AttributesMap m("textslider", ISlider::GetViewAttributesMap());
        m.DefReadWrite("display-mapping", &T::mDisplayMapping, true)
            .DefReadWrite("display-unit", &T::mDisplayUnit, false)
            .DefReadWrite("unit", &T::mUnit, std::string())
            .DefReadWrite("precision-displayed", &T::mPrecisionDisplayed, 3)
            .DefReadWrite("adapt-precision", &T::mAdaptPrecision, false)
            .DefReadWrite("span-height", &T::mSpanHeight, 0.2)
            .DefReadWrite("rounded-span", &T::mRoundedSpan, false)
            .DefReadWrite("value-marker", &T::mValueMarker, false)
            .DefReadWrite("text-color-hover", &T::mTextColourHover, juce::Colour(kUnsetColour));
        return m;
    }();
    return map;
}

void TextSlider::UpdateAfterChildrenLoading()
{
    mInitialHeight = getHeight();
    enablementChanged();
    AnalyseItemTexts();
    mSavedTextColour = GetTextColour();
    AdjustTextArea();
}

void TextSlider::SetUpTextEditor()
{
    // Made for one entry and dropped when it ends: every toolkit editor keeps a global mouse
    // listener for its life, and the toolkit polls the pointer for as long as one exists.
    mTextEditor = std::make_unique<juce::TextEditor>(juce::String());
    mTextEditor->addListener(this);
    mTextEditor->setWantsKeyboardFocus(false);
    mTextEditor->setInterceptsMouseClicks(false, false);
    mTextEditor->setCaretVisible(false);
    addChildComponent(*mTextEditor);
    mTextEditor->toFront(false);
    mTextEditor->setInputRestrictions(kMaxTypedCharacters, kNumericCharacters);
    // The colour of the text at rest, not the hover colour under the pointer that armed the entry.
    const juce::Colour text = mSavedTextColour != juce::Colour(kUnsetColour) ? mSavedTextColour : GetTextColour();
    mTextEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(kUnsetColour));
    mTextEditor->setColour(juce::TextEditor::textColourId, text);
    mTextEditor->setColour(juce::TextEditor::highlightedTextColourId, mBackgroundColour);
    mTextEditor->setColour(juce::TextEditor::highlightColourId, text);
    mTextEditor->setColour(juce::TextEditor::outlineColourId, text);
    mTextEditor->setColour(juce::CaretComponent::caretColourId, text);
    mTextEditor->setColour(juce::TextEditor::shadowColourId, juce::Colour(kUnsetColour));
    mTextEditor->setJustification(juce::Justification(mJustification));
    mTextEditor->applyFontToAllText(GetFont());
}

void TextSlider::enablementChanged()
{
    setMouseCursor(IsEnabledWithAncestors() ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    ISlider::enablementChanged();
}

// ---- Value text ----------------------------------------------------------------------------------

std::string TextSlider::ComputeValueText()
{
    const uint32_t id = GetParamIdFromIdx(mParamIdxToPaint);
    const float v = GetVisualValue(id);
    if (!mDisplayMapping)
        return TextSliderFixed(v, mPrecisionDisplayed);
    const auto fixed = mTextForValue.find(v);
    if (fixed != mTextForValue.end())
        return fixed->second;
    std::string text;
    auto* controller = FindController(id);
    if (controller != nullptr && controller->IsDiscrete() && controller->GetNbDiscreteValues() > 0)
    {
        const auto items = controller->GetItemList();
        const int index = controller->GetDiscreteIndex();
        text = index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : std::string();
    }
    else
        text = TextSliderFixed(GetDisplayedValue(id), mPrecisionDisplayed);
    if (mDisplayUnit)
    {
        const std::string unit = !mUnit.empty() ? mUnit : controller != nullptr ? controller->GetUnit() : std::string();
        if (!unit.empty())
            text += " " + unit;
    }
    return text;
}

void TextSlider::ViewUpdateFromModel(uint32_t paramId)
{
    const float remembered = mPaintedValue;
    ISlider::ViewUpdateFromModel(paramId);
    const int count = static_cast<int>(mEntries.size());
    if (mParamIdxToPaint < 0 || mParamIdxToPaint >= count || paramId != mEntries[static_cast<std::size_t>(mParamIdxToPaint)].paramId)
        return;
    const float v = GetVisualValue(paramId);
    if (v == remembered && !GetText().empty())
        return;
    if (mDisplayTooltip)
    {
        mTooltipInfos.clear();
        GetTooltipInfos(mTooltipInfos);
        for (const auto& info : mTooltipInfos)
            if (info.paramId == paramId)
            {
                SetText(info.text);
                break;
            }
    }
    else
        SetText(ComputeValueText());
    repaint();
}

void TextSlider::SetParamIdxToPaint(int index)
{
    ISlider::SetParamIdxToPaint(index);
    AnalyseItemTexts();
}

void TextSlider::PaintView(juce::Graphics& g)
{
    if (mEditorShown)
    {
        // The editor shows the typed text over the drawable's text area.
        const std::string shown = mText;
        mText.clear();
        SmartComponent::PaintContent(g);
        mText = shown;
    }
    else
        SmartComponent::PaintContent(g);
    if (mKeyboardEntryArmed && !mEditorShown && mRoundedCorners == 0)
    {
        const float w = static_cast<float>(getWidth());
        const float h = static_cast<float>(mValueMarker ? (getHeight() + 1) / 2 : getHeight());
        const float a = 0.15f * h;
        juce::Path brackets;
        brackets.startNewSubPath(0.0f, a);
        brackets.lineTo(0.0f, 0.0f);
        brackets.lineTo(a, 0.0f);
        brackets.startNewSubPath(w - a, 0.0f);
        brackets.lineTo(w, 0.0f);
        brackets.lineTo(w, a);
        brackets.startNewSubPath(w, 0.85f * h);
        brackets.lineTo(w, h);
        brackets.lineTo(w - a, h);
        brackets.startNewSubPath(a, h);
        brackets.lineTo(0.0f, h);
        brackets.lineTo(0.0f, 0.85f * h);
        g.setColour(GetTextColour());
        g.strokePath(brackets, juce::PathStrokeType(1.0f));
    }
    PaintArrows(g);
    if (IsEnabledWithAncestors() && !mEntries.empty() && GetMidiAssignable(GetParamIdFromIdx(mParamIdxToPaint)).PaintOverlay(g))
        g.fillRect(0, 0, getWidth(), mValueMarker ? (getHeight() + 1) / 2 : getHeight());
    PaintDisabledOverlay(g);
}

void TextSlider::mouseEnter(const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    ISlider::mouseEnter(e);
    if (mTextColourHover.getAlpha() != 0)
        SetTextColour(mTextColourHover);
}

void TextSlider::mouseExit(const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    ISlider::mouseExit(e);
    if (mTextColourHover.getAlpha() != 0 && mSavedTextColour != juce::Colour(kUnsetColour))
        SetTextColour(mSavedTextColour);
}

bool TextSlider::RegisterSlotImpl(const std::string& name)
{
    if (name == "DisplayMapping")
    {
        RegisterSlot<void(int)>(name, e_void_int, [this](int n) {
            mDisplayMapping = n > 0;
            mPaintedValue = -1.0f;
            UpdateViewFromModel(GetParamIdFromIdx(mParamIdxToPaint));
        });
        return true;
    }
    if (name == "SetArrowsColor")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            mArrowsColour = ParseColourText(text);
            repaint();
        });
        return true;
    }
    return ISlider::RegisterSlotImpl(name);
}

void TextSlider::mouseMagnify(const juce::MouseEvent& e, float scaleFactor)
{
    if (e.eventComponent != this)
        return;
    if (auto* parent = getParentComponent())
        parent->mouseMagnify(e.getEventRelativeTo(parent), scaleFactor);
}

void TextSlider::PaintArrows(juce::Graphics& g)
{
    const juce::Colour colour = SmartComponent::IsHovered() && mArrowsHoverColour != juce::Colour(kUnsetColour)
                                    ? mArrowsHoverColour
                                    : mArrowsColour;
    if (!mDisplayArrows || colour.getAlpha() == 0)
        return;
    const float extent = ArrowsExtent();
    const juce::Font font = mArrowsFont.withPointHeight(std::max(0.1f, extent));
    const juce::String icon = juce::String::fromUTF8(mArrowIcon.c_str());
    const int b = static_cast<int>(std::max(font.getStringWidthFloat(icon), extent));
    g.setColour(colour);
    g.setFont(font);
    g.drawText(icon, juce::Rectangle<int>(getWidth() - b, 0, b, getHeight()), juce::Justification::left, false);
}

// ---- Feature primitives -------------------------------------------------------------------------

namespace
{
/// b laid over a; b alone when a is transparent.
juce::Colour TextSpanColour(uint32_t a, uint32_t b)
{
    const juce::Colour under(a), over(b);
    return under.getAlpha() == 0 ? over : under.overlaidWith(over);
}

void FillSpan(juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    if (corner > 0.0f)
        g.fillRoundedRectangle(area, corner);
    else
        g.fillRect(area);
}
} // namespace

void TextSlider::PaintValue(juce::Graphics& g, uint32_t a, uint32_t b, bool mirrored, float, float amount)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float cx = w / 2.0f;
    g.setColour(TextSpanColour(a, b));
    const float s = mSpanHeight * h;
    const float r = mRoundedSpan ? s / 2.0f : 0.0f;
    const float length = (cx - 1.0f - 2.0f * r) * amount;
    FillSpan(g, {cx - r + std::min(length, 0.0f), h - s - 1.0f, std::fabs(length) + 2.0f * r, s}, r);
    if (!mirrored)
        return;
    const float s2 = mBipolarSpanEqualThickness ? s : s / 2.0f;
    const float r2 = mRoundedSpan ? s2 / 2.0f : 0.0f;
    const float length2 = (2.0f * r2 - (cx - 1.0f)) * amount;
    FillSpan(g, {cx - r2 + std::min(length2, 0.0f), h - s2 - 1.0f, std::fabs(length2) + 2.0f * r2, s2}, r2);
}

void TextSlider::PaintSpan(juce::Graphics& g, uint32_t a, uint32_t b, uint32_t paramId, float)
{
    if (!mValueMarker)
        return;
    g.setFont(GetFont());
    g.setColour(TextSpanColour(a, b));
    const int half = getHeight() / 2;
    g.drawText(juce::String(GetValueString(paramId, mDisplayMapping, mDisplayUnit, mPrecisionDisplayed)),
               juce::Rectangle<int>(0, half, getWidth(), half), juce::Justification(mJustification), true);
}

void TextSlider::PaintValueOfParam(juce::Graphics& g, const RangeRecord& range, uint32_t a, uint32_t, uint32_t paramId)
{
    if (!mFuzzyMarkerSpan)
    {
        PaintSpan(g, a, a, paramId, range.value);
        return;
    }
    if (range.low > range.high)
        return;
    const juce::Colour colour(a);
    const auto alphaOf = [&colour](float factor) {
        return static_cast<juce::uint8>(std::min(255, static_cast<int>(std::nearbyint(colour.getAlpha() * factor))));
    };
    const float h = static_cast<float>(getHeight());
    const float s = mSpanHeight * h;
    const float r = mRoundedSpan ? s / 2.0f : 0.0f;
    const float w = static_cast<float>(getWidth()) - 2.0f * r;
    const float x0 = std::min(range.low * w, w);
    const float x1 = std::min((1.0f - range.high) * w, w - x0);
    const juce::Rectangle<float> area(x0 + r, h - s - 1.0f, (w - x0) - x1, s);
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(alphaOf(range.alphaLow)), area.getX(), 0.0f,
                                           colour.withAlpha(alphaOf(range.alphaHigh)), area.getRight(), 0.0f, false));
    FillSpan(g, area, r);
}

// ---- Keyboard entry ----------------------------------------------------------------------------

void TextSlider::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
    {
        // A press anywhere else (heard through the desktop) cancels the entry.
        if (mKbdEditable && e.eventComponent != mTextEditor.get())
            HideTextEditor();
        return;
    }
    mPressOnText = GetTextBounds(GetText(), false).contains(e.position);
    ISlider::mouseDown(e);
    if (!mKeyboardEntryArmed || mListeningToDesktop)
        return;
    // Listening to the whole desktop starts after this press is dispatched; the slider may be
    // gone or disarmed by then.
    juce::Component::SafePointer<TextSlider> self(this);
    juce::MessageManager::callAsync([self] {
        if (self != nullptr && self->mKeyboardEntryArmed && !self->mListeningToDesktop)
        {
            juce::Desktop::getInstance().addGlobalMouseListener(self.getComponent());
            self->mListeningToDesktop = true;
        }
    });
}

bool TextSlider::ViewHandleMouseEvent(int kind, const juce::MouseEvent&, uint32_t&)
{
    if (kind != kPress || !mKbdEditable)
        return false;
    if (mKeyboardEntryArmed && (hasKeyboardFocus(true)))
        return false;
    if (mTextEditor != nullptr)
        mTextEditor->clear();
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
    mKeyboardEntryArmed = true;
    repaint();
    return false;
}

bool TextSlider::keyPressed(const juce::KeyPress& key)
{
    if (!mKbdEditable || !mKeyboardEntryArmed || mEditorShown)
        return false;
    std::string typed = juce::String::charToString(key.getTextCharacter()).toStdString();
    typed.erase(std::remove_if(typed.begin(), typed.end(),
                               [](char c) { return std::string(kNumericCharacters).find(c) == std::string::npos || c == 0; }),
                typed.end());
    const bool plain = !key.getModifiers().isAnyModifierKeyDown();
    const bool escapeOrReturn = plain && (key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey);
    if (typed.empty() && !escapeOrReturn)
    {
        HideTextEditor();
        return false;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        HideTextEditor();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
        return true;
    if (mTextEditor == nullptr)
        SetUpTextEditor();
    mTextEditor->insertTextAtCaret(juce::String(typed));
    return true;
}

void TextSlider::textEditorTextChanged(juce::TextEditor&)
{
    if (mKeyboardEntryArmed && !mEditorShown)
        ShowTextEditor();
}

void TextSlider::ShowTextEditor()
{
    const auto area = GetTextArea();
    mTextEditor->setBounds(area.isEmpty() ? getLocalBounds() : area);
    const juce::Font font = GetFont();
    mTextEditor->applyFontToAllText(font.withHeight(std::clamp(std::min(font.getHeight(), static_cast<float>(mTextEditor->getHeight() + 2)), 0.1f, 10000.0f)));
    mEditorShown = true;
    mTextEditor->setWantsKeyboardFocus(true);
    mTextEditor->setVisible(true);
    mTextEditor->setInterceptsMouseClicks(true, true);
    mTextEditor->setCaretVisible(true);
    setWantsKeyboardFocus(false);
    if (isShowing())
        mTextEditor->grabKeyboardFocus();
    repaint();
}

void TextSlider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (!mEditorShown)
        return;
    Guarded("typed value", [&] {
        if (ApplyTypedText(editor.getText().toStdString()))
            HideTextEditor();
    });
}

bool TextSlider::ApplyTypedText(const std::string& text)
{
    // The typed value goes to the parameter that is shown, whose range and items it was read in.
    const uint32_t id = GetParamIdFromIdx(mParamIdxToPaint);
    if (id == kNoParam)
        return true;
    auto* controller = FindController(id);
    if (controller == nullptr)
        return true;
    const float t = static_cast<float>(juce::String(text).getDoubleValue());
    const auto& holder = GetMappingFor(id, true);
    const bool ownGesture = GetOpenEditParam() == kNoParam;
    OpenEdit(id);
    if (controller->IsDiscrete() && controller->GetNbDiscreteValues() > 0)
    {
        const int n = controller->GetNbDiscreteValues();
        int k = 0;
        if (mItemTextsNumeric)
        {
            const auto items = controller->GetItemList();
            std::vector<double> numbers;
            for (const auto& item : items)
                numbers.push_back(juce::String(item).getDoubleValue());
            if (numbers.empty())
                return true;
            if (mItemTextsOrder == 1 || mItemTextsOrder == 2)
            {
                const auto found = mItemTextsOrder == 1
                    ? std::lower_bound(numbers.begin(), numbers.end(), static_cast<double>(t))
                    : std::lower_bound(numbers.begin(), numbers.end(), static_cast<double>(t), std::greater<double>());
                k = found == numbers.end() ? static_cast<int>(numbers.size()) - 1 : static_cast<int>(found - numbers.begin());
            }
            else
            {
                const auto found = std::find(numbers.begin(), numbers.end(), static_cast<double>(t));
                if (found == numbers.end())
                {
                    if (ownGesture)
                        CloseEdit();
                    return false;
                }
                k = static_cast<int>(found - numbers.begin());
            }
        }
        else
            k = std::max(0, static_cast<int>(std::trunc(t)));
        const float p = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
        QuantizeValue(id, holder, false, p);
    }
    else
        QuantizeValue(id, holder, false, holder.UnmapValue(t));
    if (ownGesture)
        CloseEdit();
    return true;
}

void TextSlider::HideTextEditor()
{
    mEditorShown = false;
    if (mTextEditor != nullptr)
    {
        mTextEditor->setWantsKeyboardFocus(false);
        mTextEditor->setVisible(false);
        mTextEditor->removeListener(this);
        removeChildComponent(mTextEditor.get());
        // The editor may be what calls (its Return, Escape or focus-loss message, which goes on
        // with it once its listeners return): it goes once that message is done.
        std::shared_ptr<juce::TextEditor> ended(std::move(mTextEditor));
        juce::MessageManager::callAsync([ended] {});
    }
    if (mListeningToDesktop)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        mListeningToDesktop = false;
    }
    mKeyboardEntryArmed = false;
    repaint();
}

void TextSlider::AnalyseItemTexts()
{
    mItemTextsOrder = 0;
    mItemTextsNumeric = false;
    const uint32_t id = GetParamIdFromIdx(mParamIdxToPaint);
    if (id == kNoParam)
        return;
    auto* controller = FindController(id);
    if (controller == nullptr || !controller->IsDiscrete())
        return;
    const auto items = controller->GetItemList();
    if (items.empty())
        return;
    bool numeric = IsNumericText(items.front());
    bool increasing = true;
    bool decreasing = true;
    double previous = juce::String(items.front()).getDoubleValue();
    for (std::size_t i = 1; i < items.size() && numeric; ++i)
    {
        numeric = IsNumericText(items[i]);
        if (!numeric)
            break;
        const double x = juce::String(items[i]).getDoubleValue();
        increasing = increasing && previous < x;
        decreasing = decreasing && previous > x;
        previous = x;
    }
    mItemTextsNumeric = numeric;
    if (numeric)
        mItemTextsOrder = increasing ? 1 : decreasing ? 2 : 0;
}

} // namespace Korvane::JuceKorvaneLib
