#include "widgets/sliders/plain/Slider.h"

#include "lookandfeel/AColour.h"
#include "images/KorvaneImageManager.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/sliders/plain/PlainSliderNames.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/views/ImageSlider.h"

#include <CException.h>
#include "widgets/WidgetGuard.h"

#include <CLog.h>
#include <PathFunctions.h>
#include <StringFunctions.h>
#include <math/mapping/PotardMappingUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using MappingTools::PotardMappingHolder;
namespace KbNames = KeyboardWidgetNames;

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

namespace
{
constexpr double kSlFloatMax = 3.4028235e38;
constexpr double kSlIntMax = 2147483647.0;
constexpr float kSlDragPixels = 250.0f;
constexpr float kSlFineDragPixels = 4000.0f;
constexpr int kSlTypedCharacters = 6;

std::string SlText(const Attribute& attribute) { return {attribute.value(), attribute.value_size()}; }

double SlParseNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

/// A whole number written as such ("-3", "+12", "64"); nothing for any other text.
std::optional<long> SlWholeNumber(const std::string& text)
{
    if (text.empty() || !(text[0] == '-' || text[0] == '+' || std::isdigit(static_cast<unsigned char>(text[0]))))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || errno == ERANGE)
        return std::nullopt;
    return value;
}

bool SlIsHorizontal(Slider::Style s)
{
    return s == Slider::kHorizontalFader || s == Slider::kHorizontalBar || s == Slider::kHorizontalFaderAndBar;
}

float SlClamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

// ---- Timer ----------------------------------------------------------------------------------------

void TimerReset::timerCallback()
{
    if (mSlider == nullptr)
        return;
    stopTimer();
    mSlider->RunGuarded("reset", [&] {
        auto* controller = mSlider->Controller();
        if (controller == nullptr)
            return;
        if (!mSlider->mResetGestureOpen && !mSlider->mGestureInProgress)
            mSlider->mResetGestureOpen = controller->BeginEdit();
        const int steps = static_cast<int>(std::ceil(static_cast<double>(mResetMs) * 0.1));
        // The default in the slider's shown space, so that the line ends on it whatever the mirror.
        float target = SlClamp01(controller->GetDefaultValue());
        if (mSlider->mReverse)
            target = 1.0f - target;
        const float position =
            steps > 0 ? target + static_cast<float>(mStepsLeft - 1) * (mStartPosition - target) / static_cast<float>(steps)
                      : target;
        mSlider->SetValueFromPosition(position);
        if (mStepsLeft >= 2)
        {
            Start(std::min(10, mResetMs - 10 * mStepsLeft));
            --mStepsLeft;
        }
        else
            mSlider->EndResetGesture();
    });
}

// ---- Attributes -------------------------------------------------------------------------------------

int Slider::FrameCountFromName(const std::string& imageName) { return ImageSlider::FrameCountFromName(imageName); }

bool Slider::ParseStyle(const std::string& text, Style& style)
{
    for (int i = 0; i < static_cast<int>(std::size(KbNames::kStyleNames)); ++i)
        if (text == KbNames::kStyleNames[i])
        {
            style = static_cast<Style>(i);
            return true;
        }
    style = kRotaryKnob;
    return false;
}

float Slider::GetFineTuneOffset(const PotardMappingHolder& holder, float value)
{
    return ISlider::ComputeFineResidual(holder, value);
}

void Slider::GetSliderAttributes(SSliderAttribute& a, const Node& node, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string element(XMLUtils::NodeName(node));
    const std::string context = element + " " + XMLUtils::AttributeText(node.first_attribute("title"));
    const auto& numbers = shared.mNumericConstants;
    const auto find = [&](std::string_view name) { return XMLUtils::FindAttributeWithFallback(name, &node, style); };
    const auto strictBool = [&](std::string_view name, bool current) {
        const Attribute* attribute = find(name);
        return attribute != nullptr ? XmlTools::ParseBool(SlText(*attribute), element, name) : current;
    };
    const auto constantBool = [&](std::string_view name, bool current) {
        const Attribute* attribute = find(name);
        return attribute != nullptr ? XmlTools::GetBoolAttribute(attribute, element, numbers) : current;
    };
    const auto number = [&](std::string_view name, double current) {
        return XMLUtils::ReadDoubleAttribute(name, &node, style, numbers, current, kSlFloatMax);
    };
    const auto whole = [&](std::string_view name, int32_t current) {
        return static_cast<int32_t>(std::trunc(std::max(-kSlIntMax, number(name, current))));
    };

    // A fader element is a vertical fader unless it says otherwise.
    if (element == KbNames::kFader || element == KbNames::kDoubleFader)
        a.sliderStyle = kVerticalFader;
    if (const Attribute* s = find(KbNames::kStyle))
        if (!ParseStyle(SlText(*s), a.sliderStyle))
            KLOG("description", kLogWarning, "unknown style :", SlText(*s), ", set it to default value kRotaryKnob");
    a.innerWidth = static_cast<float>(number(KbNames::kInnerWidth, a.innerWidth));
    a.shiftPx = whole(KbNames::kShiftPx, a.shiftPx);
    a.styleReverse = strictBool(KbNames::kStyleReverse, a.styleReverse);
    a.isCircular = strictBool(KbNames::kCircular, a.isCircular);
    a.fineTune = strictBool(KbNames::kFineTune, a.fineTune);
    a.followMouse = strictBool(KbNames::kFollowMouse, a.followMouse);
    a.unboundedDrag = constantBool(KbNames::kUnboundedDrag, a.unboundedDrag);

    if (const Attribute* image = find(KbNames::kImage))
    {
        a.imagePath = LookupOrSubstitute(SlText(*image), shared.mStringConstants);
        if (const Attribute* count = find(KbNames::kImageNb))
        {
            std::optional<long> value = SlWholeNumber(SlText(*count));
            if (!value.has_value())
                value = SlWholeNumber(LookupOrSubstitute(SlText(*count), shared.mStringConstants));
            if (!value.has_value() || *value > kSlIntMax || *value < -kSlIntMax)
                KORVANE_THROW(context + ": attribute " + std::string(KbNames::kImageNb) + " is not a whole number: " +
                              SlText(*count));
            a.imageNb = static_cast<int32_t>(*value);
        }
        else if (const int counted = FrameCountFromName(a.imagePath); counted > 0)
            a.imageNb = counted;
        else if (a.sliderStyle == kRotaryKnob)
            RequireAttribute(nullptr, KORVANE_FILE, __LINE__, KbNames::kImageNb, context);
    }
    a.showGhost = constantBool(KbNames::kShowGhost, a.showGhost);

    if (find(KbNames::kMapping) != nullptr || find(KbNames::kMappingMin) != nullptr || find(KbNames::kMappingMax) != nullptr)
    {
        const std::string type =
            XMLUtils::GetAttributeString(KbNames::kMapping, &node, style, shared.mStringConstants, std::string(KbNames::kLinear));
        const std::string low = XMLUtils::GetRequiredAttributeString(KbNames::kMappingMin, &node, style, shared.mStringConstants, context);
        const std::string high = XMLUtils::GetRequiredAttributeString(KbNames::kMappingMax, &node, style, shared.mStringConstants, context);
        const auto checked = [&](std::string_view name, const std::string& text) {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value))
                KORVANE_THROW(context + ": attribute " + std::string(name) + " is not a number: " + text);
            return static_cast<float>(value);
        };
        MappingTools::PotardMappingUtils::CreateMappingFromName(a.mappingHolder, type, -1, checked(KbNames::kMappingMin, low),
                                                                checked(KbNames::kMappingMax, high));
        a.mappingGiven = true;
    }
    a.mappingPrecision = whole(KbNames::kMappingPrecision, a.mappingPrecision);
    a.mappingPrecisionFineTune = whole(KbNames::kMappingPrecisionFineTune, a.mappingPrecisionFineTune);
    a.automaticResetMs = whole(KbNames::kAutomaticResetMs, a.automaticResetMs);
    a.faderCursorSize = whole(KbNames::kFaderCursorSize, a.faderCursorSize);
    a.discreteValueOffset = whole(KbNames::kDiscreteValueOffset, a.discreteValueOffset);
    a.originValue = static_cast<float>(number(KbNames::kOrigin, a.originValue));
    a.croppingMin = whole(KbNames::kCroppingMin, a.croppingMin);
    a.croppingMax = whole(KbNames::kCroppingMax, a.croppingMax);
}

// ---- Creation -----------------------------------------------------------------------------------------

std::unique_ptr<Slider> Slider::Create(const Node& node, const std::string& name, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string element(XMLUtils::NodeName(node));
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, element, name, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    SSliderAttribute attributes;
    GetSliderAttributes(attributes, node, shared);
    auto slider = std::make_unique<Slider>(name, attributes, shared.mGenerator, id);
    if (!attributes.imagePath.empty())
    {
        if (attributes.imageNb > 1)
        {
            if (!slider->SetImageStrip(std::string(KbNames::kImage), attributes.imagePath))
                KORVANE_THROW("Can't find image strip " + attributes.imagePath + " for slider " + name);
        }
        else if (!slider->SetImage(std::string(KbNames::kImage), attributes.imagePath, true))
            KORVANE_THROW("Can't find image " + attributes.imagePath + " for slider " + name);
    }
    const Attribute* focusedBg = XMLUtils::FindAttributeWithFallback(KbNames::kFocusedBgColor, &node, style);
    const Attribute* focusedBorder = XMLUtils::FindAttributeWithFallback(KbNames::kFocusedBorderColor, &node, style);
    if (focusedBg != nullptr && focusedBorder != nullptr)
    {
        slider->mFocusedBgColour = AColour::GetColourFromAttribute(focusedBg, shared);
        slider->mFocusedBorderColour = AColour::GetColourFromAttribute(focusedBorder, shared);
    }
    slider->mTypeValue = XMLUtils::FindAttributeWithFallback(KbNames::kTypeValue, &node, style) != nullptr;
    slider->FitSizeToImage(std::string(KbNames::kImage));
    // The assignment overlay of the entry is attached with its controller (IViewControlled).
    slider->InitFromNode(&node, name, shared, parameters, false);
    return slider;
}

Slider::Slider(const std::string& name, const SSliderAttribute& a, IParameterControllerGenerator* generator,
               uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
    mImageNb = a.imageNb;
    mStyle = a.sliderStyle;
    mReverse = a.styleReverse;
    mCircular = a.isCircular;
    mFaderCursorSize = a.faderCursorSize;
    mFineTuneEnabled = a.fineTune;
    mFollowMouse = a.followMouse;
    mDiscreteValueOffset = a.discreteValueOffset;
    mOrigin = a.originValue;
    mCroppingMin = a.croppingMin;
    mCroppingMax = a.croppingMax;
    mShowGhost = a.showGhost;
    mInnerWidth = a.innerWidth;
    mShiftPx = a.shiftPx;
    Init(a);
}

Slider::~Slider()
{
    // No gesture stays open at the host, whatever ends the slider's life.
    mTimerReset.Stop();
    mTimerReset.mSlider = nullptr;
    EndResetGesture();
    EndGesture();
    if (isCurrentlyModal(false))
        exitModalState(0);
    if (mTextEditor != nullptr)
        mTextEditor->removeListener(this);
    mTextEditor.reset();
    mValueScaledChangedSignal.reset();
}

void Slider::Init(const SSliderAttribute& a)
{
    mTimerReset.mSlider = this;
    if (!(mInnerWidth >= 0.0f && mInnerWidth <= 1.0f))
        mInnerWidth = 1.0f;
    mClickOnMouseDown = true;
    if (mStyle == kDraggableText)
    {
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        mTextEditor = std::make_unique<juce::TextEditor>("");
        mTextEditor->setInputRestrictions(kSlTypedCharacters, "-0.123456789");
        mTextEditor->setSelectAllWhenFocused(true);
        mTextEditor->setColour(juce::TextEditor::textColourId, juce::Colour(0xFFFF0000u));
        mTextEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0x66FF9900u));
        mTextEditor->setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000u));
        addChildComponent(*mTextEditor);
    }
    auto* controller = Controller();
    if (controller->IsDiscrete())
        mNbDiscreteValues = controller->GetNbDiscreteValues();
    else if (mDiscreteValueOffset != 0)
        KORVANE_THROW("The slider attribute discrete-value-offset can be used only for discrete parameters.");
    if (const auto* holder = controller->GetMapping())
        mMapping = *holder;
    mGuiOldValueNormalized = GetShownPosition();
    mFineTuneOffset = GetFineTuneOffset(mMapping, mGuiOldValueNormalized);
    UpdateViewFromModel(kNoParam);
    if (a.mappingGiven)
        mMapping = a.mappingHolder;
    if (a.mappingPrecision != -1)
    {
        mMapping.mPrecision = a.mappingPrecision;
        mMapping.mFineTunePrecision = a.mappingPrecisionFineTune != -1 ? a.mappingPrecisionFineTune : a.mappingPrecision;
    }
    if (a.automaticResetMs != -1)
        mTimerReset.mResetMs = std::max(0, a.automaticResetMs);
}

void Slider::RunGuarded(const char* what, const std::function<void()>& body)
{
    RunWidgetGuarded("slider", GetComponentName(), what, body);
}

// ---- Value model --------------------------------------------------------------------------------------

IParameterController* Slider::Controller() { return GetParamController(kNoParam); }

float Slider::Stepped(float value)
{
    const int n = Controller()->GetNbDiscreteValues();
    const int index = DiscreteValueToIndex(value, n);
    return mNbDiscreteValues > 1 ? static_cast<float>(index) / static_cast<float>(mNbDiscreteValues - 1) : 0.0f;
}

float Slider::GetShownPosition()
{
    float value = SlClamp01(Controller()->GetValue());
    if (mNbDiscreteValues > 0)
        value = Stepped(value);
    return mReverse ? 1.0f - value : value;
}

float Slider::GetDisplayValue(float position) const { return mMapping.MapPosition(SlClamp01(position)); }

int Slider::FrameOf(float position) const
{
    if (mImageNb <= 0)
        return 1;
    const float scaled = SlClamp01(position) * static_cast<float>(mImageNb);
    return std::clamp(static_cast<int>(scaled), 0, mImageNb - 1) + 1;
}

void Slider::SetValueFromPosition(float position)
{
    auto* controller = Controller();
    const float q = mReverse ? 1.0f - SlClamp01(position) : SlClamp01(position);
    float t = q;
    if (mNbDiscreteValues >= 1)
    {
        const int n = mNbDiscreteValues;
        const int index = std::clamp(static_cast<int>(q * static_cast<float>(n)), 0, n - 1);
        t = n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
        if (mDiscreteSignal != nullptr)
            (*mDiscreteSignal)(index);
    }
    else if (mMapping.mPrecision != -1)
    {
        const float d = mMapping.MapPosition(q);
        double r = SlParseNumber(MappingTools::FloatToString(mIsFineTuning ? mMapping.mFineTunePrecision : mMapping.mPrecision, d));
        if (!mIsFineTuning && mFineTuneOffset != 0.0f)
            r += mFineTuneOffset;
        t = mMapping.UnmapValue(static_cast<float>(r));
    }
    // The parameter controller keeps the written value within 0..1.
    SetAllParamsValue(true, t);
    const uint32_t id = controller->GetParamId();
    if (mValueScaledChangedSignal != nullptr)
        (*mValueScaledChangedSignal)(static_cast<double>(id), static_cast<double>(mMapping.MapPosition(t)));
    if (mValueSignal != nullptr)
        (*mValueSignal)(static_cast<double>(t));
    if (mValueWithIdSignal != nullptr)
        (*mValueWithIdSignal)(static_cast<int>(id), t);
}

std::string Slider::GetValueText(uint32_t paramId)
{
    IParameterController* controller = nullptr;
    if (paramId != kNoParam && GetParamIdxFromId(paramId) >= 0)
        controller = GetParamController(paramId);
    else
        controller = Controller();
    if (controller->IsDiscrete() && mNbDiscreteValues > 0)
    {
        float shown = Stepped(SlClamp01(controller->GetValue()));
        if (mReverse)
            shown = 1.0f - shown;
        return std::to_string(DiscreteValueToIndex(shown, mNbDiscreteValues) + mDiscreteValueOffset);
    }
    const float d = mMapping.MapPosition(SlClamp01(controller->GetValue()));
    const bool fine = GetFineTuneOffset(mMapping, d) != 0.0f;
    return MappingTools::FloatToString(fine ? mMapping.mFineTunePrecision : mMapping.mPrecision, d);
}

void Slider::UpdateViewFromModel(uint32_t)
{
    // Listeners may be told from another thread: the view is always refreshed on the message thread.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<Slider> self(this);
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->UpdateViewFromModel(kNoParam);
        });
        return;
    }
    RunGuarded("update", [&] {
        if (mStyle == kDraggableText)
        {
            if (mNbDiscreteValues > 0)
            {
                const auto items = Controller()->GetItemList();
                const int index = DiscreteValueToIndex(GetShownPosition(), mNbDiscreteValues);
                if (index >= 0 && index < static_cast<int>(items.size()) && items[static_cast<std::size_t>(index)] != GetText())
                    SetText(items[static_cast<std::size_t>(index)]);
            }
            repaint();
            return;
        }
        if (mImageNb >= 1)
        {
            const int frame = FrameOf(GetShownPosition());
            if (frame == mFrameIndex)
                return;
            mFrameIndex = frame;
            repaint();
        }
        else if (mImageNb == 0)
        {
            mFrameIndex = 1;
            repaint();
        }
        else if (mFrameIndex != 1)
        {
            mFrameIndex = 1;
            repaint();
        }
    });
}

void Slider::ReceiveModelValue(uint32_t, float value)
{
    if (!mShowGhost)
        return;
    mGhostValue = value;
    if (!(value >= 0.0f) || mStyle == kDraggableText)
        return;
    if (mImageNb != 0)
    {
        const int frame = mImageNb < 0 ? 1 : FrameOf(value);
        if (frame == mGhostFrameIndex)
            return;
        mGhostFrameIndex = frame;
    }
    else
        mGhostFrameIndex = 1;
    repaint();
}

// ---- Gestures -----------------------------------------------------------------------------------------

void Slider::BeginGesture()
{
    if (mGestureInProgress)
        return;
    EndResetGesture();
    auto* controller = Controller();
    controller->BeginEdit();
    mGestureParamId = controller->GetParamId();
    mGestureInProgress = true;
}

void Slider::EndGesture()
{
    if (!mGestureInProgress)
        return;
    mGestureInProgress = false;
    const uint32_t id = mGestureParamId;
    mGestureParamId = kNoParam;
    RunWidgetGuarded("slider", GetComponentName(), "gesture end", [&] {
        if (GetParamIdxFromId(id) >= 0)
            GetParamController(id)->EndEdit();
        else
            Controller()->EndEdit();
    });
}

void Slider::EndResetGesture()
{
    if (!mResetGestureOpen)
        return;
    mResetGestureOpen = false;
    RunWidgetGuarded("slider", GetComponentName(), "reset end", [&] { Controller()->EndEdit(); });
}

void Slider::enablementChanged()
{
    SmartComponent::enablementChanged();
    // A drag cut short by disabling ends its gesture now.
    if (!IsEnabledWithAncestors())
        EndGesture();
}

void Slider::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (!isVisible())
        EndGesture();
}

bool Slider::IsInAssignMode()
{
    if (mEntries.empty())
        return false;
    const MidiAssignable& overlay = GetMidiAssignable(kNoParam);
    return (overlay.IsLearnMode() && overlay.IsMidiAssignable())
        || ((overlay.IsMapAssignMode() || overlay.IsMacroAssignMode()) && (overlay.IsMappable() || overlay.IsMacroAssignable()))
        || (overlay.IsTransferAssignMode() && overlay.IsTransferAssignable());
}

// ---- Mouse ----------------------------------------------------------------------------------------------

juce::Point<float> Slider::DesktopPosition(const juce::MouseEvent& e) { return e.getScreenPosition().toFloat(); }

float Slider::GetDragSensitivity(const juce::MouseEvent& e)
{
    if (mFollowMouse && mStyle != kDraggableText && mStyle != kDraggableIcon)
    {
        mIsFineTuning = false;
        return static_cast<float>(std::max(1, SlIsHorizontal(mStyle) ? getWidth() : getHeight()));
    }
    if (mFineTuneEnabled && (e.mods.isCtrlDown() || e.mods.isRightButtonDown()))
    {
        mIsFineTuning = true;
        return kSlFineDragPixels;
    }
    mIsFineTuning = false;
    if (mNbDiscreteValues > 0 && mStyle == kVerticalFader)
        return static_cast<float>(std::max(1, 2 * getHeight()));
    return kSlDragPixels;
}

void Slider::mouseDown(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e))
        return SmartComponent::mouseDown(e);
    if (!IsEnabledWithAncestors())
        return;
    bool captured = false;
    if (!mOwnDrag)
    {
        // The listeners take the press; one of them may hand the drags back to the slider.
        SmartComponent::mouseDown(e);
        if (mOwnDrag && IsEnabledWithAncestors())
            Press(e, captured);
        return;
    }
    Press(e, captured);
    if (!captured)
        SmartComponent::mouseDown(e);
}

void Slider::Press(const juce::MouseEvent& e, bool& captured)
{
    RunGuarded("press", [&] {
        // The user takes over from a running return to the default.
        mTimerReset.Stop();
        EndResetGesture();
        BeginGesture();
        auto* controller = Controller();
        mFineTuneOffset = GetFineTuneOffset(mMapping, mMapping.MapPosition(SlClamp01(controller->GetValue())));
        controller->SetLastSelected(e.mods.isPopupMenu(), false);
        if (IsInAssignMode())
        {
            captured = true;
            return;
        }
        const auto desktop = DesktopPosition(e);
        mLastMouseX = desktop.x;
        mLastMouseY = desktop.y;
        mIsDragging = false;
        const bool vertical = mStyle == kVerticalFader || mStyle == kVerticalBar || mStyle == kVerticalFaderAndBar ||
                              mStyle == kDraggableIcon;
        if (vertical || SlIsHorizontal(mStyle))
        {
            const float length = static_cast<float>(std::max(1, vertical ? getHeight() : getWidth()));
            const float click = vertical ? SlClamp01(1.0f - e.position.y / length) : SlClamp01(e.position.x / length);
            const float reference = mReferenceHeight > 0 ? static_cast<float>(mReferenceHeight) : static_cast<float>(getHeight());
            const float cursor = reference > 0.0f ? static_cast<float>(mFaderCursorSize) * static_cast<float>(getHeight()) / reference : 0.0f;
            if (cursor > 0.0f && 0.5f * cursor / length < std::abs(click - GetShownPosition()))
                SetValueFromPosition(click);
        }
        mGuiOldValueNormalized = GetShownPosition();
        if (mUnboundedDrag && e.source.isMouse())
            PointerControl::Current().SetUnboundedMovement(e, true);
    });
}

void Slider::mouseDrag(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    if (!mOwnDrag)
        return SmartComponent::mouseDrag(e);
    if (IsDebugGesture(e) || IsInAssignMode() || !mGestureInProgress)
    {
        SmartComponent::mouseDrag(e);
        return;
    }
    RunGuarded("drag", [&] {
        const float sensitivity = GetDragSensitivity(e);
        const auto desktop = DesktopPosition(e);
        const float offset = SlIsHorizontal(mStyle) ? desktop.x - mLastMouseX : mLastMouseY - desktop.y;
        if (offset != 0.0f)
            mIsDragging = true;
        const float delta = offset / sensitivity;
        float target = mGuiOldValueNormalized + delta;
        bool apply = true;
        if (mNbDragSteps != -1)
        {
            if (std::abs(delta) < 0.1f)
                apply = false;
            else
            {
                const int n = mNbDragSteps;
                const int k = std::clamp(static_cast<int>(mGuiOldValueNormalized * static_cast<float>(n)), 0, std::max(0, n - 1));
                const float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
                target = n > 1 ? SlClamp01(static_cast<float>(delta > 0.0f ? k + 1 : k - 1) * step) : 0.0f;
            }
        }
        if (apply)
        {
            if (mCircular)
            {
                if (target > 1.0f)
                    target = std::fmod(target, 1.0f);
                else if (target < 0.0f)
                    target = 1.0f - std::fmod(-target, 1.0f);
            }
            mGuiOldValueNormalized = SlClamp01(target);
            mLastMouseX = desktop.x;
            mLastMouseY = desktop.y;
            SetValueFromPosition(SlClamp01(target));
        }
        KLOG("gui_event", kLogNotice, "Slider::MouseDrag mGuiOldValueNormalized=", mGuiOldValueNormalized,
             " - mParamFloatValue=", GetShownPosition(), "\n[LOG] ## sensitivity = ", sensitivity,
             "\n[LOG] ## mouseDiff = ", delta, "\n[LOG] ## offset = ", offset);
    });
    SmartComponent::mouseDrag(e);
}

juce::Point<int> Slider::HandlePoint(float p)
{
    const int w = getWidth();
    const int h = getHeight();
    switch (mStyle)
    {
        case kVerticalFader:
        case kVerticalFaderAndBar:
        {
            if (mImageNb == 0)
            {
                const juce::Image image = GetImage(std::string(KbNames::kImage));
                if (image.isValid())
                    return GetCursorBounds(image, p).getCentre();
            }
            const int a = static_cast<int>(std::max(0.05f * static_cast<float>(h), 0.5f * static_cast<float>(mFaderCursorSize)));
            return {w / 2, h - a - static_cast<int>(p * static_cast<float>(h - 2 * a))};
        }
        case kVerticalBar:
        case kDraggableIcon:
        {
            const int b = static_cast<int>(0.05f * static_cast<float>(h));
            return {w / 2, h - b - static_cast<int>(p * static_cast<float>(h - 2 * b))};
        }
        case kHorizontalFader:
        case kHorizontalFaderAndBar:
        {
            if (mImageNb == 0)
            {
                const juce::Image image = GetImage(std::string(KbNames::kImage));
                if (image.isValid())
                    return GetCursorBounds(image, p).getCentre();
            }
            const int a = static_cast<int>(std::max(0.05f * static_cast<float>(w), 0.5f * static_cast<float>(mFaderCursorSize)));
            return {a + static_cast<int>(p * static_cast<float>(w - 2 * a)), h / 2};
        }
        case kHorizontalBar:
        {
            const int b = static_cast<int>(0.05f * static_cast<float>(w));
            return {b + static_cast<int>(p * static_cast<float>(w - 2 * b)), h / 2};
        }
        case kRotaryKnob:
        case kDraggableText:
        default:
            return {w / 2, h / 2};
    }
}

void Slider::mouseUp(const juce::MouseEvent& e)
{
    if (IsDebugGesture(e) && !mGestureInProgress)
        return SmartComponent::mouseUp(e);
    if (!mOwnDrag)
    {
        // The listener that took the drag ends the gesture it opened.
        if (IsEnabledWithAncestors())
            SmartComponent::mouseUp(e);
        return;
    }
    // The gesture opened at the press ends here, whether or not the slider is still enabled.
    const bool enabled = IsEnabledWithAncestors();
    if (!enabled)
    {
        EndGesture();
        if (e.source.isMouse())
            PointerControl::Current().SetUnboundedMovement(e, false);
        return;
    }
    RunGuarded("release", [&] {
        EndGesture();
        const float p = GetShownPosition();
        if (mNbDragSteps == 2 && !mIsDragging)
            SetValueFromPosition(p > 0.0f ? 0.0f : 1.0f);
        if (e.source.isMouse())
        {
            PointerControl::Current().SetUnboundedMovement(e, false);
            if (mIsDragging && mUnboundedDrag)
                PointerControl::Current().SetScreenPosition(localPointToGlobal(HandlePoint(p)));
        }
        mIsDragging = false;
    });
    SmartComponent::mouseUp(e);
    RunGuarded("reset start", [&] {
        if (mTimerReset.mSlider == nullptr)
            return;
        mTimerReset.Stop();
        mTimerReset.mStepsLeft = static_cast<int32_t>(std::ceil(static_cast<double>(mTimerReset.mResetMs) * 0.1));
        mTimerReset.mStartPosition = GetShownPosition();
        if (mTimerReset.mResetMs >= 1)
            mTimerReset.Start(std::min(mTimerReset.mResetMs, 10));
    });
}

void Slider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (IsInAssignMode())
        return;
    bool handledWithoutBase = false;
    RunGuarded("double click", [&] {
        auto* controller = Controller();
        const bool resettable = controller->IsResettable();
        if (mStyle != kDraggableText || (resettable && !mTypeValue))
        {
            if (!resettable)
                return;
            float value = controller->GetDefaultValue();
            if (e.mods.isCtrlDown())
            {
                mIsFineTuning = false;
                mFineTuneOffset = 0.0f;
                value = controller->GetValue();
            }
            float position = SlClamp01(value);
            if (mNbDiscreteValues > 0)
                position = Stepped(position);
            if (mReverse)
                position = 1.0f - position;
            // The reset is one gesture of its own (the press's gesture ended at its release).
            const bool open = mGestureInProgress;
            if (!open)
                controller->BeginEdit();
            SetValueFromPosition(position);
            if (!open)
                controller->EndEdit();
            return;
        }
        if (!IsEnabledWithAncestors())
        {
            handledWithoutBase = true;
            return;
        }
        if (mTextEditor == nullptr)
            return;
        if (mFocusedBgColour != juce::Colour(kUnsetColour))
            mTextEditor->setColour(juce::TextEditor::backgroundColourId, mFocusedBgColour);
        mTextEditor->setText(GetValueText(kNoParam), false);
        mTextEditor->setVisible(true);
        mTextEditor->addListener(this);
        if (!isCurrentlyModal(false))
            enterModalState(false);
        mTextEditor->grabKeyboardFocus();
    });
    if (!handledWithoutBase)
        SmartComponent::mouseDoubleClick(e);
}

// ---- Typed entry ------------------------------------------------------------------------------------------

void Slider::ApplyTypedValue(const std::string& text)
{
    auto* controller = Controller();
    float t = 0.0f;
    try
    {
        if (mNbDiscreteValues > 0 && controller->IsDiscrete())
        {
            const int typed = std::max(0, std::stoi(text) - mDiscreteValueOffset);
            t = mNbDiscreteValues > 1 ? static_cast<float>(typed) / static_cast<float>(mNbDiscreteValues - 1) : 0.0f;
        }
        else
        {
            const float typed = std::stof(text);
            if (!std::isfinite(typed))
                throw std::out_of_range("not finite");
            // The mapping clamps the shown value into its range and inverts the curve.
            t = mMapping.UnmapValue(typed);
        }
    }
    catch (const std::invalid_argument&)
    {
        KLOG("gui", kLogWarning, "slider ", GetComponentName(), ": typed value is not a number: '", text, "'");
        return;
    }
    catch (const std::out_of_range&)
    {
        KLOG("gui", kLogWarning, "slider ", GetComponentName(), ": typed value out of range: '", text, "'");
        return;
    }
    t = SlClamp01(t);
    const bool open = mGestureInProgress;
    if (!open)
        controller->BeginEdit();
    SetValueFromPosition(mReverse ? 1.0f - t : t);
    if (!open)
        controller->EndEdit();
}

void Slider::CloseTextEditor()
{
    if (mTextEditor == nullptr)
        return;
    if (mFocusedBgColour != juce::Colour(kUnsetColour))
        mTextEditor->setColour(juce::TextEditor::backgroundColourId, mBackgroundColour);
    if (isCurrentlyModal(false))
        exitModalState(0);
    mTextEditor->removeListener(this);
    mTextEditor->setVisible(false);
    mTextEditor->giveAwayKeyboardFocus();
}

void Slider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    const std::string text = editor.getText().toStdString();
    RunGuarded("typed value", [&] { ApplyTypedValue(text); });
    CloseTextEditor();
}

void Slider::textEditorEscapeKeyPressed(juce::TextEditor&) { CloseTextEditor(); }

void Slider::textEditorFocusLost(juce::TextEditor&) { CloseTextEditor(); }

void Slider::inputAttemptWhenModal()
{
    if (IsTyping())
        CloseTextEditor();
}

// ---- Signals, slots, layout ---------------------------------------------------------------------------------

bool Slider::RegisterSignalImpl(const std::string& name)
{
    if (name == KbNames::kValueScaledChanged)
    {
        if (mValueScaledChangedSignal == nullptr)
            mValueScaledChangedSignal = std::make_unique<SignalOf<e_void_double_double>>();
        RegisterSignal(name, e_void_double_double, mValueScaledChangedSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool Slider::RegisterSlotImpl(const std::string& name)
{
    const auto integer = [&](std::function<void(int)> body) {
        RegisterSlot<void(int)>(name, e_void_int, [this, body = std::move(body)](int v) { RunGuarded("slot", [&] { body(v); }); });
        return true;
    };
    if (name == KbNames::kReverseSlot)
        return integer([this](int v) {
            mReverse = v > 0;
            UpdateViewFromModel(kNoParam);
        });
    if (name == KbNames::kSetNbDiscretizationSteps)
        return integer([this](int v) { mNbDragSteps = v; });
    if (name == KbNames::kSetImage)
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& image) {
            RunGuarded("SetImage", [&] {
                if (!SetImageStrip(std::string(KbNames::kImage), image))
                    KLOG("gui", kLogError, "slider ", GetComponentName(), ": can't find image strip ", image);
                repaint();
            });
        });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

void Slider::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (mTextEditor != nullptr && (mFocusedBgColour != juce::Colour(kUnsetColour) || mFocusedBorderColour != juce::Colour(kUnsetColour)))
    {
        const juce::Colour highlighted = mFocusedBgColour != juce::Colour(kUnsetColour) ? mFocusedBgColour : mBackgroundColour;
        mTextEditor->setColour(juce::TextEditor::highlightedTextColourId, highlighted);
        mTextEditor->setColour(juce::TextEditor::outlineColourId, mFocusedBorderColour);
        mTextEditor->setColour(juce::TextEditor::focusedOutlineColourId, mFocusedBorderColour);
        mTextEditor->setColour(juce::CaretComponent::caretColourId, mFocusedBorderColour);
        mTextEditor->setColour(juce::TextEditor::highlightColourId, mFocusedBorderColour);
        mTextEditor->setColour(juce::TextEditor::textColourId, mTextColour);
    }
    if (mTextEditor != nullptr)
        mTextEditor->setFont(GetFont());
    mReferenceHeight = getHeight();
    const bool faderOrBar = mStyle >= kVerticalFader && mStyle <= kHorizontalFaderAndBar;
    if (faderOrBar && mImageNb <= 1 && mAlphaHitTest)
    {
        KLOG("gui", kLogError, "The Fader/Bar slider ", GetComponentName(),
             " with only one image should have the attribute alpha-hit-test to 0. The fader/bar is not supported in "
             "the hittest. (jucekorvanelib/src/widgets/Slider:", __LINE__, ")");
        mAlphaHitTest = false;
    }
}

void Slider::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mTextEditor == nullptr)
        return;
    mTextEditor->setBounds(0, 0, getWidth(), getHeight());
    auto font = GetFont();
    const float height = std::clamp(std::min(static_cast<float>(mTextEditor->getHeight() + 2), font.getHeight()), 0.1f, 10000.0f);
    mTextEditor->setFont(font.withHeight(height));
}

void Slider::FitSizeToImage(const std::string& name)
{
    if (mImageNb <= 1)
    {
        SmartComponent::FitSizeToImage(name);
        return;
    }
    const std::string path = GetImagePathOf(name);
    uint32_t width = 0;
    uint32_t height = 0;
    if (path.empty() ||
        !KorvaneImageManager::GetInstance()->GetImageSize(path, static_cast<uint32_t>(mFrameIndex), width, height))
        return;
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : static_cast<int>(width),
              getHeight() > 0 ? getHeight() : static_cast<int>(height));
}

} // namespace Korvane::JuceKorvaneLib
