#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/ISliderAncestorWatch.h"
#include "widgets/sliders/ISliderTimers.h"
#include "widgets/sliders/SliderReader.h"

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include "widgets/WidgetGuard.h"

#include <CLog.h>
#include <StringFunctions.h>
#include <math/mapping/PotardMappingUtils.h>
#include <xml/xml_tools.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using MappingTools::PotardMappingHolder;

namespace
{
constexpr double kFloatMax = 3.4028235e38;

const SliderNode* SliderStyleOf(const SliderNode& node, const SShared& shared) { return UIBuilderUtils::GetPredefinedStyleOf(node, shared); }

double ParseDecimal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

/// The attribute maps of the compositions, one per (view map, type) pair, built on first use.
std::mutex gCompositionMapsMutex;
std::map<std::string, std::unique_ptr<AttributesMap>>& CompositionMaps()
{
    static std::map<std::string, std::unique_ptr<AttributesMap>> maps;
    return maps;
}
} // namespace

ISliderAttribute::DragReleasePos ISliderAttribute::ParseDragReleasePos(const std::string& text,
                                                                       const std::string& elementName)
{
    return static_cast<DragReleasePos>(SliderReader::Choice(text, {"click", "middle", "value", "clip-to-bounds"},
                                                            elementName + ": unknown drag-release-pos : '"));
}

const rapidxml::xml_attribute<char>* ISlider::FindAttribute(const SliderNode& node, const SliderNode* style, const char* name)
{
    if (const auto* own = node.first_attribute(name))
        return own;
    return style != nullptr ? style->first_attribute(name) : nullptr;
}

void ISlider::GetSliderAttribute(const SliderNode& node, SShared& shared, ISliderAttribute& s)
{
    const SliderNode* style = SliderStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const auto boolOf = [&](const char* name, bool current) {
        return XMLUtils::ReadBoolAttribute(name, &node, style, current, numbers);
    };
    const auto has = [&](const char* name) { return FindAttribute(node, style, name) != nullptr; };
    const std::string element(node.name(), node.name_size());

    s.mDragDirection = boolOf("horizontal", false) ? kHorizontal : kVertical;
    s.mReverse = boolOf("reverse", s.mReverse);
    s.mFineTune = boolOf("fine-tune", s.mFineTune);
    s.mFollowMouse = boolOf("follow-mouse", s.mFollowMouse);
    s.mSensitivity = static_cast<float>(XMLUtils::ReadDoubleAttribute("sensitivity", &node, style, numbers, 0.004, kFloatMax));
    s.mFineSensitivity = static_cast<float>(
        XMLUtils::ReadDoubleAttribute("fine-sensitivity", &node, style, numbers, s.mSensitivity * 0.0625, kFloatMax));
    s.mDiscreteAutoSensitivity = boolOf("discrete-auto-sensitivity", s.mDiscreteAutoSensitivity);
    s.mValueWrap = boolOf("value-wrap", s.mValueWrap);
    s.mUseWheel = boolOf("use-wheel", s.mUseWheel);
    s.mDiscreteWheel = boolOf("discrete-wheel", s.mDiscreteWheel);
    s.mTooltipText = XMLUtils::GetAttributeString("show-standard-tooltip", &node, style, shared.mStringConstants, s.mTooltipText);
    s.mUnboundedDrag = boolOf("unbounded-drag", s.mUnboundedDrag);
    s.mDragReleasePos = ParseDragReleasePos(
        XMLUtils::GetAttributeString("drag-release-pos", &node, style, shared.mStringConstants, "click"), element);
    s.mMoveInParent = boolOf("move-in-parent", s.mMoveInParent);
    s.mDiscreteWheelStep = static_cast<float>(XMLUtils::ReadDoubleAttribute(
        "discrete-wheel-step-mapped", &node, style, numbers, s.mDiscreteWheelStep, std::numeric_limits<double>::max()));

    if (has("mapping") || has("mapping-min") || has("mapping-max"))
    {
        const std::string context = element + " " + XMLUtils::AttributeText(node.first_attribute("title"));
        const std::string name = XMLUtils::GetAttributeString("mapping", &node, style, shared.mStringConstants, "linear");
        const double low = ParseDecimal(XMLUtils::GetRequiredAttributeString("mapping-min", &node, style, shared.mStringConstants, context));
        const double high = ParseDecimal(XMLUtils::GetRequiredAttributeString("mapping-max", &node, style, shared.mStringConstants, context));
        MappingTools::PotardMappingUtils::CreateMappingFromName(s.mMapping, name, -1, static_cast<float>(low), static_cast<float>(high));
        s.mOwnMapping = true;
    }
    const bool precision = has("mapping-precision");
    const bool fine = has("mapping-precision-finetune");
    s.mPrecision = precision ? std::atoi(XMLUtils::GetAttributeString("mapping-precision", &node, style, shared.mStringConstants).c_str()) : -1;
    s.mFinePrecision = fine ? std::atoi(XMLUtils::GetAttributeString("mapping-precision-finetune", &node, style, shared.mStringConstants).c_str()) : -1;
    s.mPrecisionGiven = precision || fine;
    s.mAutomaticResetMs = static_cast<int32_t>(
        XMLUtils::ReadDoubleAttribute("automatic-reset-ms", &node, style, numbers, s.mAutomaticResetMs, 2147483647.0));
    if (has("hover-animation"))
        s.mHoverAnimation = XMLUtils::ReadDoubleAttribute("hover-animation", &node, style, numbers, 0.0, kFloatMax) != 0.0;
    s.mDiscreteValueOffset = static_cast<int32_t>(
        XMLUtils::ReadDoubleAttribute("discrete-value-offset", &node, style, numbers, s.mDiscreteValueOffset, 2147483647.0));
    s.mSliderTooltip = boolOf("slider-tooltip", s.mSliderTooltip);
    if (has("custom-reset-value"))
    {
        s.mCustomResetValue = static_cast<float>(XMLUtils::ReadDoubleAttribute("custom-reset-value", &node, style, numbers, 0.0, kFloatMax));
        s.mHasCustomResetValue = true;
    }
}

ISlider::ISlider(const std::string& title, const ISliderAttribute& settings, IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds)
    : SmartComponent(title), IViewControlled(generator, paramIds, this), ISliderAttribute(settings)
{
    mClickOnMouseDown = true;
    if (!mOwnMapping)
        if (const auto* controller = FindController(kNoParam))
            if (const auto* holder = controller->GetMapping())
                mMapping = *holder;
    mGuiOldValueNormalized = GetVisualValue(GetCurrentParamId());
    mFineResidual = ComputeFineResidual(mMapping, mGuiOldValueNormalized);
    if (mPrecision != -1)
    {
        mMapping.mPrecision = mPrecision;
        mMapping.mFineTunePrecision = mFinePrecision != -1 ? mFinePrecision : mPrecision;
    }
    if (mDragDirection == kVertical)
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    else
        setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

ISlider::~ISlider()
{
    // No gesture stays open at the host, whatever ends the slider's life.
    mResetTimer.reset();
    mAncestorWatch.reset();
    CloseEdit();
    for (auto& feature : mFeatures)
        feature->EndDragGestures();
    mFeatures.clear();
}

void ISlider::Guarded(const char* what, const std::function<void()>& body)
{
    RunWidgetGuarded("slider", GetComponentName(), what, body);
}

// ---- Composition ------------------------------------------------------------------------------

void ISlider::AddFeature(std::unique_ptr<SliderFeature> feature)
{
    if (feature == nullptr)
        return;
    feature->mSlider = this;
    mFeatures.push_back(std::move(feature));
}

void ISlider::SetCompositionNames(std::string typeName, std::string viewName)
{
    mTypeName = std::move(typeName);
    mViewName = std::move(viewName);
}

const AttributesMap& ISlider::GetViewAttributesMap() const
{
    static const AttributesMap map = [this] {
        using S = ISlider;
        AttributesMap m("slider", this->SmartComponent::GetAttributesMap());
        m.Def<S>("horizontal", [](const S& s) { return s.mDragDirection == kHorizontal; },
                 [](S& s, bool v) { s.mDragDirection = v ? kHorizontal : kVertical; }, false)
            .Def<S>("reverse", [](const S& s) { return s.mReverse; }, [](S& s, bool v) { s.mReverse = v; }, false)
            .Def<S>("mapping-precision-finetune", [](const S& s) { return s.mFinePrecision; },
                    [](S& s, int v) { s.mFinePrecision = v; }, -1)
            .Def<S>("fine-tune", [](const S& s) { return s.mFineTune; }, [](S& s, bool v) { s.mFineTune = v; }, true)
            .Def<S>("show-standard-tooltip", [](const S& s) { return s.mTooltipText; },
                    [](S& s, const std::string& v) { s.mTooltipText = v; }, std::string())
            .Def<S>("follow-mouse", [](const S& s) { return s.mFollowMouse; }, [](S& s, bool v) { s.mFollowMouse = v; }, false)
            .Def<S>("unbounded-drag", [](const S& s) { return s.mUnboundedDrag; },
                    [](S& s, bool v) { s.mUnboundedDrag = v; }, true)
            .Def<S>("drag-release-pos", [](const S& s) { return static_cast<int>(s.mDragReleasePos); },
                    [](S& s, int v) {
                        if (v >= kReleaseAtClick && v <= kReleaseClipToBounds)
                            s.mDragReleasePos = static_cast<DragReleasePos>(v);
                    },
                    0)
            .Def<S>("value-wrap", [](const S& s) { return s.mValueWrap; }, [](S& s, bool v) { s.mValueWrap = v; }, false)
            .Def<S>("discrete-value-offset", [](const S& s) { return s.mDiscreteValueOffset; },
                    [](S& s, int v) { s.mDiscreteValueOffset = v; }, 0)
            .Def<S>("use-wheel", [](const S& s) { return s.mUseWheel; }, [](S& s, bool v) { s.mUseWheel = v; }, false)
            .Def<S>("discrete-wheel", [](const S& s) { return s.mDiscreteWheel; },
                    [](S& s, bool v) { s.mDiscreteWheel = v; }, false)
            .Def<S>("discrete-wheel-step-mapped", [](const S& s) { return s.mDiscreteWheelStep; },
                    [](S& s, float v) { s.mDiscreteWheelStep = v; }, 0.1)
            .Def<S>("slider-tooltip", [](const S& s) { return s.mSliderTooltip; },
                    [](S& s, bool v) { s.mSliderTooltip = v; }, true);
        return m;
    }();
    return map;
}

const AttributesMap& ISlider::GetAttributesMap() const
{
    const std::string key = GetViewMapName() + "|" + mTypeName;
    std::lock_guard<std::mutex> lock(gCompositionMapsMutex);
    auto& maps = CompositionMaps();
    auto found = maps.find(key);
    if (found == maps.end())
    {
        auto map = std::make_unique<AttributesMap>(GetViewMapName(), GetViewAttributesMap());
        map->DefConstant("type", AttributeValue(mTypeName));
        for (const auto& feature : mFeatures)
            feature->AddAttributesToMap(*map);
        found = maps.emplace(key, std::move(map)).first;
    }
    return *found->second;
}

juce::Point<int> ISlider::GetPopupPosition() const
{
    const juce::Point<int> none(SliderFeature::kNoPosition, SliderFeature::kNoPosition);
    juce::Point<int> answer = none;
    for (const auto& feature : mFeatures)
    {
        const auto position = feature->GetPopupPosition();
        if (position != none)
            answer = position;
    }
    return answer != none ? answer : SmartComponent::GetPopupPosition();
}

void ISlider::PaintContent(juce::Graphics& g)
{
    if (mDisplayState != 1)
        PaintView(g);
    for (const auto& feature : mFeatures)
        feature->PaintContent(g);
}

bool ISlider::hitTest(int x, int y)
{
    if (!mAlphaHitTest)
        return true;
    bool hit = ViewHitTest(x, y);
    for (const auto& feature : mFeatures)
        hit = feature->HitTest(x, y) && hit;
    return hit;
}

bool ISlider::HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId)
{
    if (IsValueShown())
        for (const auto& feature : mFeatures)
            if (feature->HandleMouseEvent(kind, e, paramId))
                return true;
    return ViewHandleMouseEvent(kind, e, paramId);
}

bool ISlider::HandleMouseWheel(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel, uint32_t& paramId)
{
    for (const auto& feature : mFeatures)
        if (feature->HandleMouseWheel(e, wheel, paramId))
            return true;
    return false;
}

float ISlider::GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId)
{
    for (const auto& feature : mFeatures)
    {
        const float answer = feature->GetDragSensitivity(e, paramId);
        if (answer != SliderFeature::kNoSensitivity)
            return answer;
    }
    return SliderFeature::kNoSensitivity;
}

SliderDragStep ISlider::ApplyDragDelta(uint32_t paramId, float value, float delta)
{
    for (const auto& feature : mFeatures)
    {
        const SliderDragStep answer = feature->ApplyDragDelta(paramId, value, delta);
        if (answer.value != SliderFeature::kNoDragValue)
            return answer;
    }
    return {value + delta, false};
}

// ---- Value model --------------------------------------------------------------------------------

uint32_t ISlider::GetCurrentParamId() const
{
    if (mEntries.empty())
        return kNoParam;
    const int index = mCurrentIndex >= 0 && mCurrentIndex < static_cast<int>(mEntries.size()) ? mCurrentIndex : 0;
    return mEntries[static_cast<std::size_t>(index)].paramId;
}

IParameterController* ISlider::FindController(uint32_t paramId)
{
    if (mEntries.empty())
        return nullptr;
    if (paramId == kNoParam || mCurrentIndex >= 0 || GetParamIdxFromId(paramId) >= 0)
        return GetParamController(paramId);
    return nullptr;
}

float ISlider::GetVisualValue(uint32_t paramId)
{
    const auto* controller = FindController(paramId);
    if (controller == nullptr)
        return 0.0f;
    const float p = controller->GetValue();
    return ToVisual(std::isfinite(p) ? p : 0.0f);
}

const PotardMappingHolder& ISlider::GetMappingFor(uint32_t paramId, bool useOwn)
{
    if (useOwn && mOwnMapping)
        return mMapping;
    if (const auto* controller = FindController(paramId))
        if (const auto* holder = controller->GetMapping())
            return *holder;
    return useOwn ? mMapping : mLinearMapping;
}

float ISlider::ComputeFineResidual(const PotardMappingHolder& holder, float m)
{
    if (!std::isfinite(m))
        return 0.0f;
    const double fine = ParseDecimal(MappingTools::FloatToString(holder.mFineTunePrecision, m));
    const double coarse = ParseDecimal(MappingTools::FloatToString(holder.mPrecision, m));
    return static_cast<float>(fine - coarse);
}

float ISlider::QuantizeValue(uint32_t paramId, const PotardMappingHolder& holder, bool fine, float visualValue)
{
    float p = mReverse ? 1.0f - visualValue : visualValue;
    const int n = GetParamNbDiscreteValues(paramId);
    if (n > 0)
    {
        int k = std::isfinite(p) ? static_cast<int>(std::trunc(std::clamp(p, 0.0f, 1.0f) * static_cast<float>(n))) : 0;
        k = std::clamp(k, 0, n - 1);
        p = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
        if (mDiscreteSignal != nullptr)
            (*mDiscreteSignal)(k);
    }
    else if (holder.mPrecision != -1)
    {
        const float m = holder.MapPosition(p);
        double r = ParseDecimal(MappingTools::FloatToString(fine ? holder.mFineTunePrecision : holder.mPrecision, m));
        if (!fine && mFineResidual != 0.0f)
            r += mFineResidual;
        p = holder.UnmapValue(static_cast<float>(r));
    }
    // The controller keeps written values within 0..1 and refuses NaN.
    SetParamValue(paramId, true, p);
    EmitValueSignals(paramId, p, holder);
    return ToVisual(p);
}

void ISlider::EmitValueSignals(uint32_t paramId, float p, const PotardMappingHolder& holder)
{
    if (mValueScaledSignal != nullptr)
        (*mValueScaledSignal)(static_cast<double>(paramId), static_cast<double>(holder.MapPosition(p)));
    if (mValueSignal != nullptr)
        (*mValueSignal)(static_cast<double>(p));
    if (mValueWithIdSignal != nullptr)
        (*mValueWithIdSignal)(static_cast<int>(paramId), p);
}

float ISlider::SetValue(float visualValue)
{
    const uint32_t id = GetCurrentParamId();
    return QuantizeValue(id, mMapping, false, visualValue);
}

float ISlider::SetValueForParam(uint32_t paramId, bool useOwnMapping, bool fine, float visualValue)
{
    return QuantizeValue(paramId, GetMappingFor(paramId, useOwnMapping), fine, visualValue);
}

std::string ISlider::FormatValue(const PotardMappingHolder& holder, int mode, float value)
{
    if (mode == 0)
        return MappingTools::FloatToString(holder.mPrecision, value);
    if (mode == 1)
        return MappingTools::FloatToString(holder.mFineTunePrecision, value);
    const auto magnitudeRule = [value](int precision) {
        if (precision >= 0)
            return precision;
        const float a = std::fabs(value);
        return a < 0.0005f ? 2 : a < 1.0f ? 3 : a < 10.0f ? 2 : a < 100.0f ? 1 : 0;
    };
    const int a = magnitudeRule(holder.mPrecision);
    const int b = magnitudeRule(holder.mFineTunePrecision);
    if (a >= b)
        return MappingTools::FloatToString(a, value);
    std::string text = MappingTools::FloatToString(b, value);
    const std::size_t extra = static_cast<std::size_t>(b - a);
    if (text.size() >= extra && text.find_first_not_of('0', text.size() - extra) == std::string::npos)
    {
        text.erase(text.size() - extra);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string ISlider::GetValueText(uint32_t paramId)
{
    const int n = GetParamNbDiscreteValues(paramId);
    if (n > 0)
    {
        const float v = GetVisualValue(paramId);
        const int k = std::clamp(static_cast<int>(std::trunc(v * static_cast<float>(n))), 0, n - 1);
        return std::to_string(k + mDiscreteValueOffset);
    }
    const float p = ToVisual(GetVisualValue(paramId));
    const float m = GetMappingFor(paramId, true).MapPosition(p);
    return FormatValue(mPrecisionGiven ? mMapping : GetMappingFor(paramId, false), 2, m);
}

float ISlider::GetDisplayedValue(uint32_t paramId)
{
    const int n = GetParamNbDiscreteValues(paramId);
    if (n > 0)
    {
        const float v = GetVisualValue(paramId);
        return static_cast<float>(std::clamp(static_cast<int>(std::trunc(v * static_cast<float>(n))), 0, n - 1)
                                  + mDiscreteValueOffset);
    }
    return GetMappingFor(paramId, true).MapPosition(ToVisual(GetVisualValue(paramId)));
}

std::string ISlider::GetValueString(uint32_t paramId, bool useParameterText, bool withUnit, int decimals)
{
    if (paramId != kNoParam && useParameterText)
    {
        auto* controller = FindController(paramId);
        if (controller != nullptr && controller->IsDiscrete() && controller->GetNbDiscreteValues() > 0)
        {
            const auto items = controller->GetItemList();
            const int index = controller->GetDiscreteIndex();
            return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : std::string();
        }
        std::string text = GetValueText(paramId);
        const std::string unit = controller != nullptr ? controller->GetUnit() : std::string();
        if (withUnit && !unit.empty())
            text += " " + unit;
        return text;
    }
    return juce::String(GetVisualValue(GetCurrentParamId()), std::max(0, decimals)).toStdString();
}

// ---- Model to view ------------------------------------------------------------------------------

void ISlider::UpdateViewFromModel(uint32_t paramId)
{
    // Listeners may hear changes on another thread: the view is refreshed on the message thread.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<ISlider> self(this);
        juce::MessageManager::callAsync([self, paramId] {
            if (self != nullptr)
                self->UpdateViewFromModel(paramId);
        });
        return;
    }
    ViewUpdateFromModel(paramId);
    for (const auto& feature : mFeatures)
        feature->UpdateViewFromModel(paramId);
}

void ISlider::ViewUpdateFromModel(uint32_t paramId)
{
    const int count = static_cast<int>(mEntries.size());
    if (mParamIdxToPaint < 0 || mParamIdxToPaint >= count)
    {
        // A painted index outside the list shows nothing (it would read a parameter that is not there).
        KLOG("gui", kLogError, "Cannot find index ", mParamIdxToPaint, " on the parameter controller list (size:", count, ")");
        return;
    }
    const uint32_t painted = mEntries[static_cast<std::size_t>(mParamIdxToPaint)].paramId;
    if (paramId != painted)
        return;
    auto* controller = GetParamControllerAt(mParamIdxToPaint);
    if (controller == nullptr)
        return;
    const float p = controller->GetValue();
    const float v = ToVisual(std::isfinite(p) ? p : 0.0f);
    if (v == mPaintedValue)
        return;
    if (mMoveInParent)
        MoveInParent(p);
    mPaintedValue = v;
    repaint();
    if (mValueSignal != nullptr)
        (*mValueSignal)(static_cast<double>(v));
}

void ISlider::MoveInParent(float p)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || !std::isfinite(p))
        return;
    auto bounds = getBounds();
    if (mDragDirection == kHorizontal)
    {
        const int x = static_cast<int>((parent->getWidth() - getWidth()) * p);
        if (x == bounds.getX())
            return;
        bounds.setX(x);
    }
    else
    {
        const int y = static_cast<int>((parent->getHeight() - getHeight()) * (1.0f - p));
        if (y == bounds.getY())
            return;
        bounds.setY(y);
    }
    setBounds(bounds);
}

void ISlider::ReceiveModelValue(uint32_t, float value)
{
    mModelValue = value;
    for (const auto& feature : mFeatures)
        feature->ReceiveModelValue(value);
}

void ISlider::ParamMappingChanged(int index, uint32_t)
{
    if (index != mParamIdxToPaint || index < 0 || index >= static_cast<int>(mEntries.size()))
        return;
    if (const auto* controller = GetParamControllerAt(index))
        if (const auto* holder = controller->GetMapping())
            mMapping = *holder;
}

void ISlider::UpdateAfterChildrenLoading()
{
    UpdateViewFromModel(GetCurrentParamId());
    mInitialHeight = getHeight();
}

float ISlider::GetDesignScale() const
{
    // A slider that had no height when its children loaded (hidden, flexible) takes the first
    // height it gets as its design height.
    auto* self = const_cast<ISlider*>(this);
    if (self->mInitialHeight <= 0)
        self->mInitialHeight = getHeight();
    if (mInitialHeight <= 0 || getHeight() <= 0)
        return 1.0f;
    return static_cast<float>(getHeight()) / static_cast<float>(mInitialHeight);
}

void ISlider::SetParamIdxToPaint(int index)
{
    const int count = static_cast<int>(mEntries.size());
    if (index < 0 || index >= count)
    {
        KLOG("gui", kLogError, "Cannot find index ", index, " on the parameter controller list (size:", count, ")");
        return;
    }
    mParamIdxToPaint = index;
    mPaintedValue = -1.0f;
    UpdateViewFromModel(mEntries[static_cast<std::size_t>(index)].paramId);
}

juce::Rectangle<float> ISlider::GetThumbBounds(float v, float t) const
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (mDragDirection == kVertical)
        return {0.0f, (h - t) * (1.0f - v), w, t};
    return {(w - t) * v, 0.0f, t, h};
}

// ---- Signals and slots ---------------------------------------------------------------------------

bool ISlider::RegisterSignalImpl(const std::string& name)
{
    if (name == "ValueScaledChanged")
    {
        if (mValueScaledSignal == nullptr)
            mValueScaledSignal = std::make_unique<SignalOf<e_void_double_double>>();
        RegisterSignal(name, e_void_double_double, mValueScaledSignal.get());
        return true;
    }
    if (name == "MouseWheelMove")
    {
        if (mWheelSignal == nullptr)
            mWheelSignal = std::make_unique<IntSignal>();
        RegisterSignal(name, e_void_int, mWheelSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool ISlider::RegisterSlotImpl(const std::string& name)
{
    const auto integer = [&](std::function<void(int)> body) {
        RegisterSlot<void(int)>(name, e_void_int, [this, body = std::move(body)](int v) { Guarded("slot", [&] { body(v); }); });
        return true;
    };
    if (name == "SetParamIdxToPaint")
        return integer([this](int index) { SetParamIdxToPaint(index); });
    if (name == "DisableWheel")
        return integer([this](int n) {
            mUseWheel = n <= 0;
            mWheelAccumulator = 0.0f;
            if (n <= 0)
                mDragParamId = kNoParam;
        });
    if (name == "Reverse")
        return integer([this](int n) {
            mReverse = n > 0;
            mPaintedValue = -1.0f;
            UpdateViewFromModel(GetParamIdFromIdx(mParamIdxToPaint));
        });
    if (name == "SetSliderTooltip")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) { mTooltipText = text; });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Korvane::JuceKorvaneLib
