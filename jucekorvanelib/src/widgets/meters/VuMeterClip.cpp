#include "widgets/meters/VuMeterClip.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using Node = rapidxml::xml_node<char>;

namespace
{
constexpr const char* kClPeakName = "Peak";
constexpr const char* kClResetModeName = "Reset Mode";

/// The parameter list of a node with its single "param" first when it is not in the list.
std::vector<uint32_t> ClAllIds(const SParameterAttribute& parameters)
{
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != SParameterAttribute::kNoParameter)
        ids.push_back(parameters.id);
    return ids;
}
} // namespace

// ---- Clip light ---------------------------------------------------------------------------------------------

std::unique_ptr<VuMeterClip> VuMeterClip::Create(const Node& node, const std::string& name, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const std::vector<uint32_t> ids = ClAllIds(parameters);
    int64_t peak = -1;
    int64_t resetMode = -1;
    for (std::size_t i = 0; i < parameters.names.size(); ++i)
    {
        const bool isPeak = parameters.names[i] == kClPeakName;
        const bool isResetMode = parameters.names[i] == kClResetModeName;
        if ((isPeak || isResetMode) && i >= ids.size())
            KORVANE_THROW("vumeterclip " + name + ": parameter " + parameters.names[i] + " beyond the parameter list");
        if (isPeak)
            peak = ids[i];
        if (isResetMode)
            resetMode = ids[i];
    }
    if (ids.empty())
        KORVANE_THROW("vumeterclip " + name + ": attribute param required");
    const ToggleAttribute toggle = GetToggleAttribute(node, shared);
    auto clip = std::make_unique<VuMeterClip>(name, shared.mGenerator, ids);
    SetToggleAttributes(*clip, toggle);
    clip->mPeakParam = peak;
    clip->mResetModeParam = resetMode;
    const auto& numbers = shared.mNumericConstants;
    const auto number = [&](const char* attribute) {
        const double value = XMLUtils::ReadDoubleAttribute(attribute, &node, style, numbers, 0.0, 3.4028235e38);
        return std::isfinite(value) ? value : 0.0;
    };
    clip->SetResetTime(static_cast<int32_t>(std::clamp(std::trunc(number("reset-time")), -2147483648.0, 2147483647.0)));
    clip->mVerticalGlowMargin = static_cast<float>(number("glow-margin-vertical"));
    clip->mHorizontalGlowMargin = static_cast<float>(number("glow-margin-horizontal"));
    if (clip->mResetModeParam >= 0)
        clip->UpdateViewFromModel(static_cast<uint32_t>(clip->mResetModeParam));
    return clip;
}

VuMeterClip::VuMeterClip(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : Button(name, 1), IViewControlled(generator, paramIds, this)
{
}

VuMeterClip::~VuMeterClip() { stopTimer(); }

void VuMeterClip::SetResetTime(int32_t ms)
{
    mResetTime = ms;
    mAutoReset = ms > 0;
    stopTimer();
    // A lit light goes out the new time from now; a dark one has nothing to wait for.
    if (mAutoReset && mLit)
        startTimer(ms);
}

void VuMeterClip::PutOut()
{
    mLit = false;
    SetToggleState(false);
}

void VuMeterClip::mouseDown(const juce::MouseEvent&) { PutOut(); }

void VuMeterClip::mouseUp(const juce::MouseEvent&) {}

void VuMeterClip::timerCallback()
{
    PutOut();
    stopTimer();
}

void VuMeterClip::UpdateViewFromModel(uint32_t paramId)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<Button> self(this);
        juce::MessageManager::callAsync([self, paramId] {
            if (auto* clip = dynamic_cast<VuMeterClip*>(self.getComponent()))
                clip->UpdateViewFromModel(paramId);
        });
        return;
    }
    try
    {
        if (mResetModeParam >= 0 && paramId == static_cast<uint32_t>(mResetModeParam))
        {
            switch (GetParamController(paramId)->GetDiscreteIndex())
            {
                case 0:
                    SetResetTime(200);
                    break;
                case 2:
                    SetResetTime(1500);
                    break;
                case 3:
                    SetResetTime(3000);
                    break;
                default:
                    SetResetTime(0);
                    break;
            }
            return;
        }
        const uint32_t peak = mPeakParam >= 0 ? static_cast<uint32_t>(mPeakParam) : kNoParam;
        const float value = GetParamController(peak)->GetValue();
        if (value >= kClip)
        {
            stopTimer();
            mLit = true;
            SetToggleState(true);
        }
        else if (mLit && mAutoReset && !isTimerRunning())
            startTimer(mResetTime);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "vumeterclip ", GetComponentName(), ": ", e.what());
    }
}

void VuMeterClip::PaintContent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    juce::Graphics::ScopedSaveState state(g);
    if (mVerticalGlowMargin > 0.0f && w > 0)
    {
        const int s = static_cast<int>((1.0f - 2.0f * mVerticalGlowMargin) * static_cast<float>(w));
        g.addTransform(juce::AffineTransform::scale(static_cast<float>(s) / static_cast<float>(w), 1.0f)
                           .translated(static_cast<float>((w - s) / 2), 0.0f));
    }
    else if (mHorizontalGlowMargin > 0.0f && h > 0)
    {
        const int s = static_cast<int>((1.0f - 2.0f * mHorizontalGlowMargin) * static_cast<float>(h));
        g.addTransform(juce::AffineTransform::scale(1.0f, static_cast<float>(s) / static_cast<float>(h))
                           .translated(0.0f, static_cast<float>((h - s) / 2)));
    }
    DrawButton(g, GetStateImage(GetToggleState()));
}

// ---- Peak readout ------------------------------------------------------------------------------------------

std::unique_ptr<VuMeterPeakDisplay> VuMeterPeakDisplay::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> levels = parameters.ids;
    int64_t resetMode = -1;
    if (levels.empty())
    {
        if (parameters.id != SParameterAttribute::kNoParameter)
            levels.push_back(parameters.id);
    }
    else if (parameters.id != SParameterAttribute::kNoParameter && parameters.id != levels.front())
        resetMode = parameters.id;
    if (levels.empty())
        KORVANE_THROW("vumeterpeak " + name + ": attribute param required");
    auto display = std::make_unique<VuMeterPeakDisplay>(name, shared.mGenerator, levels, resetMode);
    if (const auto* reset = node.first_attribute("reset-time"))
        display->mResetTime = std::atoi(XMLUtils::AttributeText(reset).c_str());
    if (const auto* db = XMLUtils::FindAttributeWithFallback("display-dB", &node, nullptr))
        display->mDisplayDb = XmlTools::GetBoolAttribute(db, XMLUtils::NodeName(node), shared.mNumericConstants);
    display->UpdateText();
    return display;
}

namespace
{
std::vector<uint32_t> ClWithResetMode(std::vector<uint32_t> ids, int64_t resetMode)
{
    if (resetMode >= 0)
        ids.push_back(static_cast<uint32_t>(resetMode));
    return ids;
}
} // namespace

VuMeterPeakDisplay::VuMeterPeakDisplay(const std::string& name, IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& levelParams, int64_t resetModeParam)
    : SmartComponent(name), IViewControlled(generator, ClWithResetMode(levelParams, resetModeParam), this),
      mLevelParams(levelParams), mResetModeParam(resetModeParam)
{
    UpdateText();
}

VuMeterPeakDisplay::~VuMeterPeakDisplay() { stopTimer(); }

std::string VuMeterPeakDisplay::TextOf(float v, bool displayDb)
{
    if (v == 0.0f || std::isnan(v))
        return "-inf";
    if (v == 1.0f)
        return "CLIP";
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(20.0f * std::log10(v)));
    return std::string(text) + (displayDb ? " dB" : "") + "\n";
}

void VuMeterPeakDisplay::UpdateText()
{
    SetText(TextOf(mShownValue, mDisplayDb));
    repaint();
}

float VuMeterPeakDisplay::HighestLevel()
{
    float highest = 0.0f;
    for (const uint32_t id : mLevelParams)
        highest = std::max(highest, GetParamController(id)->GetValue());
    return highest;
}

void VuMeterPeakDisplay::UpdateViewFromModel(uint32_t paramId)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Component::SafePointer<VuMeterPeakDisplay> self(this);
        juce::MessageManager::callAsync([self, paramId] {
            if (self != nullptr)
                self->UpdateViewFromModel(paramId);
        });
        return;
    }
    try
    {
        if (mResetModeParam >= 0 && paramId == static_cast<uint32_t>(mResetModeParam))
        {
            mAutoReset = true;
            switch (GetParamController(paramId)->GetDiscreteIndex())
            {
                case 3:
                    mResetTime = 3000;
                    break;
                case 2:
                    mResetTime = 1500;
                    break;
                case 0:
                    mAutoReset = false;
                    mResetTime = 0;
                    stopTimer();
                    break;
                default:
                    mAutoReset = false;
                    break;
            }
            return;
        }
        const bool known = std::find(mLevelParams.begin(), mLevelParams.end(), paramId) != mLevelParams.end();
        mShownValue = GetParamController(known ? paramId : mLevelParams.front())->GetValue();
        if (mShownValue >= VuMeterClip::kClip)
        {
            stopTimer();
            UpdateText();
        }
        else if (mAutoReset && !isTimerRunning())
            startTimer(std::max(1, mResetTime));
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "vumeterpeak ", GetComponentName(), ": ", e.what());
    }
}

void VuMeterPeakDisplay::timerCallback()
{
    mShownValue = HighestLevel();
    UpdateText();
    stopTimer();
}

void VuMeterPeakDisplay::mouseDoubleClick(const juce::MouseEvent&)
{
    mShownValue = HighestLevel();
    UpdateText();
}

} // namespace Korvane::JuceKorvaneLib
