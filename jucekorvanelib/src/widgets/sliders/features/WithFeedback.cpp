#include "widgets/sliders/features/WithFeedback.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/sliders/SliderReader.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"

#include <CException.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace SliderFeatureSupport;

namespace
{
constexpr uint32_t kNoOverlay = 0x00FFFFFF;

std::size_t ReadSize(const SliderReader& r, const char* name, std::size_t current)
{
    return static_cast<std::size_t>(std::max(0, r.Int(name, static_cast<int>(current))));
}

bool SameStats(const FeedbackHistoryStats& a, const FeedbackHistoryStats& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

// ---- Feedback ------------------------------------------------------------------------------------

WithFeedback::FeedbackDataType WithFeedback::ParseDataType(const std::string& text, const std::string& context)
{
    if (text == "float")
        return kFloat;
    if (text == "byte")
        return kByte;
    KORVANE_THROW(context + ": feedback-data-type unknown: " + text);
}

void WithFeedback::AddAttributesToMap(AttributesMap& map) const
{
    using F = WithFeedback;
    DefFeatureMember(map, "feedback-hide-main-param", &F::mHideMainParam, AttributeValue(false));
    DefFeatureMember(map, "feedback-color", &F::mFeedbackColour, AttributeValue(juce::Colour(0xffff0000)));
    DefFeatureMember(map, "feedback-reverse", &F::mFeedbackReverse, AttributeValue(false));
    DefFeatureMember(map, "feedback-display-span", &F::mDisplaySpan, AttributeValue(false));
    DefFeatureMember(map, "feedback-history-size", &F::mHistorySize, AttributeValue(static_cast<uint64_t>(0)));
    DefFeatureMember(map, "feedback-smooth-window", &F::mSmoothWindow, AttributeValue(static_cast<uint64_t>(0)));
    DefFeatureMember(map, "feedback-data-type", &F::mDataType, AttributeValue(static_cast<int64_t>(0)));
    map.GetOrAddEntry("feedback-data-type").mParser = [](const std::string& text, const std::string& context) {
        return AttributeValue(static_cast<int64_t>(ParseDataType(text, context)));
    };
    DefFeatureMember(map, "feedback-data-offset", &F::mDataOffset, AttributeValue(static_cast<uint64_t>(0)));
    DefFeatureMember(map, "feedback-data-size", &F::mDataSize, AttributeValue(static_cast<uint64_t>(0)));
    DefFeatureMember(map, "feedback-over-modulation", &F::mOverModulation, AttributeValue(false));
    DefFeatureMember(map, "use-assign-param-as-data", &F::mUseAssignParamAsData, AttributeValue(false));
    DefFeatureMember(map, "hide-slider-if-not-assigned", &F::mHideSliderIfNotAssigned, AttributeValue(false));
}

void WithFeedback::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                 const SParameterAttribute& parameters)
{
    mName = name;
    auto& slider = GetSlider();
    const SliderReader r(node, shared);
    mFeedbackColour = r.Colour("feedback-color", mFeedbackColour);
    mOverModulation = r.Bool("feedback-over-modulation", mOverModulation);
    mFeedbackReverse = r.Bool("feedback-reverse", mFeedbackReverse);
    mHideMainParam = r.Bool("feedback-hide-main-param", mHideMainParam);
    mDisplaySpan = r.Bool("feedback-display-span", mDisplaySpan);
    mFeedbackIdx = TitleIndex(parameters, "feedback");
    mAssignedIdx = TitleIndex(parameters, "assigned");
    mSmoothWindow = static_cast<uint32_t>(ReadSize(r, "feedback-smooth-window", mSmoothWindow));
    mDataType = ParseDataType(r.Text("feedback-data-type", "float"), name);
    mDataOffset = mDataOffsetInUse = ReadSize(r, "feedback-data-offset", 0);
    mDataSize = ReadSize(r, "feedback-data-size", 0);
    mUseAssignParamAsData = r.Bool("use-assign-param-as-data", mUseAssignParamAsData);
    mHideSliderIfNotAssigned = r.Bool("hide-slider-if-not-assigned", mHideSliderIfNotAssigned);
    if (mDataType == kFloat && mDataSize % 4 != 0)
        KORVANE_THROW(name + ": feedback-data-size must be a multiple of 4 for float data-type. Got " + std::to_string(mDataSize)
                      + " bytes.");
    mHistorySize = ReadSize(r, "feedback-history-size", 0);
    if (mFeedbackIdx >= 0)
    {
        const auto* controller = slider.GetParamControllerAt(mFeedbackIdx);
        const std::size_t z = controller != nullptr ? controller->GetDataSize() : 0;
        if (z > 0)
        {
            if (z < mDataOffsetInUse + mDataSize)
                KORVANE_THROW(name + ": bad data size. Param has size " + std::to_string(z) + ", feedback-data-offset is "
                              + std::to_string(mDataOffsetInUse) + ", feedback-data-size is " + std::to_string(mDataSize)
                              + "(total: " + std::to_string(mDataOffsetInUse + mDataSize) + ").");
            if (mHistorySize == 0)
                mHistorySize = z - mDataOffsetInUse;
            if (mDataSize == 0)
                mDataSize = z - mDataOffsetInUse;
        }
    }
    mHistoryStats.low = mHistoryStats.high = mHistoryStats.value = -1.0f;
    IntSlot(slider, "ShowHideFeedback", [this](int n) {
        SwitchFeedback(n > 0);
        GetSlider().repaint();
    });
    IntSlot(slider, "HideShowFeedback", [this](int n) {
        SwitchFeedback(n < 1);
        GetSlider().repaint();
    });
    ColourSlot(slider, "SetFeedbackColor", [this](juce::Colour colour) {
        if (colour == mFeedbackColour)
            return;
        mFeedbackColour = colour;
        GetSlider().repaint();
    });
}

void WithFeedback::SwitchFeedback(bool on)
{
    if (on == mFeedbackOn)
        return;
    mFeedbackOn = on;
    if (!on && mHistorySize != 0)
    {
        mHistory.clear();
        mHistoryStats.low = mHistoryStats.high = mHistoryStats.value = -1.0f;
    }
    if (mHideMainParam)
        GetSlider().mDisplayState = on ? 2 : 0;
    GetSlider().repaint();
}

std::vector<float> WithFeedback::ReadWindow() const
{
    std::vector<float> values;
    auto [data, length] = DataOf(const_cast<ISlider&>(GetSlider()), IdAt(GetSlider(), mFeedbackIdx));
    if (data == nullptr || length == 0)
        return values;
    std::size_t offset = mDataOffsetInUse, size = mDataSize;
    if (offset + size > length || offset + size < offset)
    {
        offset = 0;
        size = length;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (mDataType == kByte)
        for (std::size_t i = 0; i < size; ++i)
            values.push_back(static_cast<float>(bytes[offset + i]) / 255.0f);
    else
        for (std::size_t i = 0; i + 4 <= size; i += 4)
            values.push_back(ReadFloat(data, offset + i));
    return values;
}

void WithFeedback::AppendToHistory(const std::vector<float>& values)
{
    if (mHistorySize == 0)
        return;
    if (values.size() >= mHistorySize)
    {
        // More new values than the history holds: the newest of them only.
        mHistory.assign(values.end() - static_cast<std::ptrdiff_t>(mHistorySize), values.end());
        return;
    }
    const std::size_t total = mHistory.size() + values.size();
    if (total > mHistorySize)
        mHistory.erase(mHistory.begin(), mHistory.begin() + static_cast<std::ptrdiff_t>(total - mHistorySize));
    mHistory.insert(mHistory.end(), values.begin(), values.end());
}

FeedbackHistoryStats WithFeedback::ComputeStats() const
{
    FeedbackHistoryStats stats {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const std::size_t n = mHistory.size();
    if (n == 0 || mHistorySize == 0)
        return stats;
    float lowest = 1.0f, highest = 0.0f;
    std::size_t lowAt = 0, highAt = 0;
    for (std::size_t i = n - 1; i >= 1; --i)
    {
        if (mHistory[i] < lowest)
        {
            lowest = mHistory[i];
            lowAt = i;
        }
        if (mHistory[i] > highest)
        {
            highest = mHistory[i];
            highAt = i;
        }
    }
    const float h = static_cast<float>(mHistorySize);
    const auto recency = [&](std::size_t index) { return (static_cast<float>(index) + h - static_cast<float>(n) + 1.0f) / h; };
    const std::size_t window = mSmoothWindow > 0 && n >= mSmoothWindow ? mSmoothWindow : n;
    double sum = 0.0;
    for (std::size_t i = n - window; i < n; ++i)
        sum += mHistory[i];
    float average = static_cast<float>(sum / static_cast<double>(window));
    if (mFeedbackReverse)
    {
        lowest = 1.0f - lowest;
        highest = 1.0f - highest;
        average = 1.0f - average;
    }
    return {lowest, highest, average, recency(lowAt), recency(highAt)};
}

void WithFeedback::UpdateViewFromModel(uint32_t paramId)
{
    auto& slider = GetSlider();
    if (mFeedbackIdx >= 0 && paramId == IdAt(slider, mFeedbackIdx))
    {
        if (mHistorySize == 0)
        {
            float x = slider.GetVisualValue(paramId);
            if (mFeedbackReverse)
                x = 1.0f - x;
            if (x != mHistoryStats.value)
            {
                slider.PaintOverlayA(mHistoryStats.value, x);
                mHistoryStats.value = x;
            }
        }
        else if (mFeedbackOn)
        {
            const auto* controller = slider.GetParamControllerAt(mFeedbackIdx);
            if (controller != nullptr && controller->GetDataSize() > 0)
                AppendToHistory(ReadWindow());
            else
                AppendToHistory({slider.GetVisualValue(paramId)});
            const auto stats = ComputeStats();
            if (!SameStats(stats, mHistoryStats))
            {
                slider.PaintOverlayB(mHistoryStats, stats);
                mHistoryStats = stats;
            }
        }
    }
    if (mAssignedIdx >= 0 && paramId == IdAt(slider, mAssignedIdx))
    {
        bool on;
        if (mUseAssignParamAsData)
        {
            const auto [data, length] = DataOf(slider, paramId);
            // A destination number beyond the block reads as "not assigned".
            on = data != nullptr && mDestIndex < length && static_cast<const unsigned char*>(data)[mDestIndex] != 0;
            if (data != nullptr && mDestIndex >= length)
                KLOG("gui", kLogError, mName, ": destination index ", mDestIndex, " outside the assigned data (", length, " bytes)");
        }
        else
            on = slider.GetVisualValue(paramId) > 0.5f;
        SwitchFeedback(on);
        if (mHideSliderIfNotAssigned)
        {
            if (on && !slider.isVisible())
                slider.Open();
            else if (!on && slider.isVisible())
                slider.Close();
        }
    }
}

void WithFeedback::PaintContent(juce::Graphics& g)
{
    auto& slider = GetSlider();
    if (mFeedbackIdx < 0 || !mFeedbackOn)
        return;
    const uint32_t feedbackId = IdAt(slider, mFeedbackIdx);
    float x;
    if (!slider.IsEnabledWithAncestors())
        x = slider.GetVisualValue(slider.GetParamIdFromIdx(slider.GetParamIdxToPaint()));
    else if (mHistorySize > 0)
    {
        if (mHistoryStats.value != -1.0f)
        {
            if (!mDisplaySpan)
            {
                slider.PaintValueOfParam(g, mHistoryStats, mFeedbackColour.getARGB(), kNoOverlay, feedbackId);
                return;
            }
            x = mHistoryStats.value;
        }
        else
        {
            const auto values = ReadWindow();
            if (values.empty())
                return;
            x = mFeedbackReverse ? 1.0f - values.back() : values.back();
        }
    }
    else
    {
        x = slider.GetVisualValue(feedbackId);
        if (mFeedbackReverse)
            x = 1.0f - x;
    }
    if (mDisplaySpan)
    {
        const float origin = slider.IsBipolar() ? 0.5f : 0.0f;
        slider.PaintValue(g, mFeedbackColour.getARGB(), kNoOverlay, false, origin, x - origin);
    }
    else
        slider.PaintSpan(g, mFeedbackColour.getARGB(), kNoOverlay, feedbackId, x);
}

// ---- Modulation display ------------------------------------------------------------------------------

void WithModulationDisplay::AddAttributesToMap(AttributesMap& map) const
{
    WithFeedback::AddAttributesToMap(map);
    using F = WithModulationDisplay;
    DefFeatureMember(map, "mod-color", &F::mModColor, AttributeValue(juce::Colour(0xFFE88723)));
    DefFeatureMember(map, "mod-inactive-color", &F::mModInactiveColor, AttributeValue(juce::Colour(0xFFA0A0A0)));
    DefFeatureMember(map, "mod-no-amount-color", &F::mModNoAmountColor, AttributeValue(juce::Colour(0xFFA0A0A0)));
    DefFeatureMember(map, "mod-hover-color", &F::mModHoverColor, AttributeValue(juce::Colour(0x00FFFFFF)));
    DefFeatureMember(map, "mod-amount-click", &F::mAmountClickMods, AttributeValue(static_cast<int64_t>(0)));
    DefFeatureMember(map, "mod-base-click", &F::mBaseClickMods, AttributeValue(static_cast<int64_t>(1)));
    for (const char* modifiers : {"mod-amount-click", "mod-base-click"})
        map.GetOrAddEntry(modifiers).mParser = [](const std::string& text, const std::string&) {
            return AttributeValue(static_cast<int64_t>(ISlider::ParseMouseModifiers(text)));
        };
    DefFeatureMember(map, "mod-reverse", &F::mModReverse, AttributeValue(false));
    DefFeatureMember(map, "mod-range-multiplier", &F::mRangeMultiplier, AttributeValue(1.0));
    DefFeatureMember(map, "mod-dead-zone", &F::mDeadZone, AttributeValue(0.075));
    DefFeatureMember(map, "show-empty-amount", &F::mShowEmptyAmount, AttributeValue(false));
    DefFeatureMember(map, "use-dest-index-as-feedback-offset", &F::mUseDestIndexAsFeedbackOffset, AttributeValue(false));
    DefFeatureMember(map, "mod-assign-always-on", &F::mAssignAlwaysOn, AttributeValue(false));
}

void WithModulationDisplay::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                          const SParameterAttribute& parameters)
{
    WithFeedback::SetAttributes(node, name, shared, parameters);
    auto& slider = GetSlider();
    const SliderReader r(node, shared);
    mModColor = r.Colour("mod-color", mModColor);
    mModInactiveColor = r.Colour("mod-inactive-color", mModInactiveColor);
    mModNoAmountColor = r.Colour("mod-no-amount-color", mModNoAmountColor);
    mModHoverColor = r.Colour("mod-hover-color", mModHoverColor);
    const std::string amountClick = r.Text("mod-amount-click", "");
    if (!amountClick.empty())
        mAmountClickMods = ISlider::ParseMouseModifiers(amountClick);
    const std::string baseClick = r.Text("mod-base-click", "");
    if (!baseClick.empty())
        mBaseClickMods = ISlider::ParseMouseModifiers(baseClick);
    mAmountParamIdx = TitleIndex(parameters, "mod-amount");
    if (mAmountParamIdx < 0)
        KORVANE_THROW("(" + name + ") : WithModulationDisplay requires a multiple-param with title \"mod-amount\" ");
    mActivatedParamIdx = TitleIndex(parameters, "mod-activated");
    mModReverse = r.Bool("mod-reverse", mModReverse);
    mRangeMultiplier = r.Float("mod-range-multiplier", mRangeMultiplier);
    mDeadZone = r.Float("mod-dead-zone", mDeadZone);
    mShowEmptyAmount = r.Bool("show-empty-amount", mShowEmptyAmount);
    mUseDestIndexAsFeedbackOffset = r.Bool("use-dest-index-as-feedback-offset", mUseDestIndexAsFeedbackOffset);
    mAssignAlwaysOn = r.Bool("mod-assign-always-on", mAssignAlwaysOn);

    slider.RegisterSignal("HasModulation", e_void_int, &mHasModulationSignal);
    const auto colourSlot = [this, &slider](const char* slotName, juce::Colour WithModulationDisplay::*member) {
        ColourSlot(slider, slotName, [this, member](juce::Colour colour) {
            if (colour == this->*member)
                return;
            this->*member = colour;
            RepaintIfShown();
        });
    };
    colourSlot("SetModColor", &WithModulationDisplay::mModColor);
    colourSlot("SetModHoverColor", &WithModulationDisplay::mModHoverColor);
    const auto polarity = [this](bool bipolar) {
        if (bipolar == mBipolarAmount)
            return;
        mBipolarAmount = bipolar;
        RepaintIfShown();
    };
    VoidSlot(slider, "SetAmountUnipolar", [polarity] { polarity(false); });
    VoidSlot(slider, "SetAmountBipolar", [polarity] { polarity(true); });
    IntSlot(slider, "SetAmountPolarity", [polarity](int n) { polarity(n != 0); });
    IntSlot(slider, "ShowHideModulation", [this](int n) { SetModulationAssigned(n != 0); });
    SetModulationAssigned(mAssignAlwaysOn);
}

void WithModulationDisplay::RepaintIfShown()
{
    if (mModAssigned && AmountValue() != 0.5f)
        GetSlider().repaint();
}

float WithModulationDisplay::GetMainValue()
{
    auto& slider = GetSlider();
    return slider.GetVisualValue(slider.GetCurrentParamId());
}

std::string WithModulationDisplay::ReverseAmountText(std::string text)
{
    if (text.empty())
        return text;
    if (text.front() == '-')
        text.erase(0, 1);
    else if (std::atof(text.c_str()) > 0.0)
        text.insert(0, "-");
    return text;
}

float WithModulationDisplay::AmountValue() { return VisualAt(GetSlider(), mAmountParamIdx); }

float WithModulationDisplay::SignedAmount()
{
    const float a = 2.0f * AmountValue() - 1.0f;
    return mModReverse ? -a : a;
}

bool WithModulationDisplay::IsActive()
{
    return mActivatedParamIdx < 0 || VisualAt(GetSlider(), mActivatedParamIdx) > 0.5f;
}

void WithModulationDisplay::ApplyDisplayState()
{
    GetSlider().mDisplayState = mModAssigned || (mFeedbackOn && mHideMainParam) ? 2 : 0;
}

void WithModulationDisplay::SetDestIndex(int index)
{
    if (index < 0)
    {
        KLOG("gui", kLogError, mName, ": destination index ", index, " refused");
        return;
    }
    if (mUseDestIndexAsFeedbackOffset)
    {
        mDataOffsetInUse = static_cast<std::size_t>(index) * mDataSize + mDataOffset;
        mHistory.clear();
        mHistoryStats.low = mHistoryStats.high = mHistoryStats.value = -1.0f;
        if (mFeedbackOn)
            GetSlider().repaint();
    }
    mDestIndex = static_cast<std::size_t>(index);
}

void WithModulationDisplay::SetModulationAssigned(bool on)
{
    if (on == mModAssigned)
        return;
    mModAssigned = on;
    auto& slider = GetSlider();
    const float a = AmountValue();
    const float m = slider.GetVisualValue(slider.GetParamIdFromIdx(slider.GetParamIdxToPaint()));
    mHasModulationSignal(on && a != 0.5f ? 1 : 0);
    ApplyDisplayState();
    const float centre = slider.IsBipolar() ? 0.5f : 0.0f;
    if (!(m == centre && a == 0.5f))
        slider.repaint();
}

void WithModulationDisplay::UpdateViewFromModel(uint32_t paramId)
{
    WithFeedback::UpdateViewFromModel(paramId);
    auto& slider = GetSlider();
    if (mAssignedIdx >= 0)
        ApplyDisplayState();
    if (!mModAssigned)
        return;
    const uint32_t amountId = IdAt(slider, mAmountParamIdx);
    const uint32_t activatedId = IdAt(slider, mActivatedParamIdx);
    if (paramId != amountId && !(activatedId != ISlider::kNoParam && paramId == activatedId))
        return;
    const float a = AmountValue();
    const bool active = IsActive();
    if (a != mLastAmount || (paramId == activatedId && active != mLastActive))
        slider.repaint();
    mLastAmount = a;
    mLastActive = active;
    mHasModulationSignal(active && a != 0.5f ? 1 : 0);
}

void WithModulationDisplay::PaintContent(juce::Graphics& g)
{
    if (!mModAssigned)
    {
        WithFeedback::PaintContent(g);
        return;
    }
    auto& slider = GetSlider();
    const float amount = SignedAmount();
    if (amount == 0.0f && !mShowEmptyAmount)
        return;
    juce::Colour colour;
    if (!IsActive())
        colour = mModInactiveColor;
    else if (mModHoverColor.getAlpha() != 0 && slider.IsHovered())
        colour = mModHoverColor;
    else
        colour = amount == 0.0f ? mModNoAmountColor : mModColor;
    const uint32_t amountId = IdAt(slider, mAmountParamIdx);
    const uint32_t overlay = amountId != ISlider::kNoParam ? slider.GetMidiAssignable(amountId).GetOverlayColour() : 0u;
    slider.PaintValue(g, colour.getARGB(), overlay, mBipolarAmount, GetMainValue(), TransformDisplayedAmount(amount * mRangeMultiplier));
    if (mOverModulation)
        WithFeedback::PaintContent(g);
}

bool WithModulationDisplay::HandleMouseEvent(int, const juce::MouseEvent& e, uint32_t& paramId)
{
    if (!mModAssigned)
        return false;
    const int held = e.mods.getRawFlags() & 0x7F;
    if ((mAmountClickMods & ~held) != 0)
        return false;
    const auto bits = [](int mask) {
        int count = 0;
        for (; mask != 0; mask &= mask - 1)
            ++count;
        return count;
    };
    if ((mBaseClickMods & ~held) == 0 && bits(mBaseClickMods) >= bits(mAmountClickMods))
        return false;
    const uint32_t amountId = IdAt(GetSlider(), mAmountParamIdx);
    if (amountId != ISlider::kNoParam)
        paramId = amountId;
    return false;
}

float WithModulationDisplay::GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId)
{
    if (!mModAssigned || paramId == ISlider::kNoParam || paramId != IdAt(GetSlider(), mAmountParamIdx))
        return kNoSensitivity;
    if (IsFineModifier(e))
        return mModReverse ? -kNoSensitivity : kNoSensitivity;
    return mModReverse ? -kAmountSensitivity : kAmountSensitivity;
}

SliderDragStep WithModulationDisplay::ApplyDragDelta(uint32_t paramId, float a, float d)
{
    if (paramId == ISlider::kNoParam || paramId != IdAt(GetSlider(), mAmountParamIdx) || mDeadZone == 0.0f)
        return {kNoDragValue, false};
    float n = a + d;
    bool r = false;
    float m;
    bool centreCase = true;
    if (a > 0.5f && n <= 0.5f)
    {
        n = std::min(n + mDeadZone, 0.5f);
        r = n < 0.49f;
    }
    else if (a < 0.5f && n >= 0.5f)
    {
        n = std::max(n - mDeadZone, 0.5f);
        r = n > 0.51f;
    }
    else if (a == 0.5f)
        r = std::fabs(d) > 0.01f;
    else
        centreCase = false;
    m = GetMainValue();
    if (centreCase && (m < 0.02f || m > 0.98f))
        return {n, r};
    const float t = m + 2.0f * n - 1.0f;
    const float t0 = m + 2.0f * a - 1.0f;
    bool below = t < 0.0f;
    bool above = t > 1.0f;
    if (t < 0.0f && t0 >= 0.0f)
    {
        n = std::min(n + mDeadZone, 0.5f - 0.5f * m);
        below = m + 2.0f * n - 1.0f < -0.02f;
    }
    else if (t >= 0.0f && t0 < 0.0f)
    {
        n = std::max(n - mDeadZone, 0.5f - 0.5f * m);
        below = m + 2.0f * n - 1.0f < 0.02f;
    }
    else if (t > 1.0f && t0 <= 1.0f)
    {
        n = std::max(n - mDeadZone, 1.0f - 0.5f * m);
        above = m + 2.0f * n - 1.0f > 1.02f;
    }
    else if (t <= 1.0f && t0 > 1.0f)
    {
        n = std::min(n + mDeadZone, 1.0f - 0.5f * m);
        above = m + 2.0f * n - 1.0f > 0.98f;
    }
    r = r || ((t0 < 0.0f) != below) || ((t0 > 1.0f) != above);
    return {n, r};
}

void WithModulationDisplay::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    if (!mModAssigned)
        return;
    auto& slider = GetSlider();
    const uint32_t id = IdAt(slider, mAmountParamIdx);
    if (id == ISlider::kNoParam)
        return;
    const std::string value = slider.GetParamValueText(id);
    SParamTooltipInfo info;
    info.paramId = id;
    info.name = slider.GetParamDisplayName(id);
    info.text = mModReverse ? ReverseAmountText(value) : value;
    info.colour = mModColor;
    infos.push_back(std::move(info));
}

} // namespace Korvane::JuceKorvaneLib
