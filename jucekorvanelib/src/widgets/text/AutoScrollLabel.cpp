#include "widgets/text/AutoScrollLabel.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

void AutoScrollLabel::Register()
{
    ComponentFactory::AddComponent("autoscroll-label", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
}

AutoScrollLabel::AutoScrollLabel(const std::string& name) : SmartComponent(name) {}

AutoScrollLabel::~AutoScrollLabel() { stopTimer(); }

std::unique_ptr<AutoScrollLabel> AutoScrollLabel::Create(const rapidxml::xml_node<char>* node,
                                                         const std::string& name, SShared& shared)
{
    auto label = std::make_unique<AutoScrollLabel>(name);
    if (node == nullptr)
        return label;
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const double unbounded = std::numeric_limits<double>::max();
    const auto period = static_cast<float>(XMLUtils::ReadDoubleAttribute("scroll-period", node, style,
                                                                         shared.mNumericConstants, 60.0, unbounded));
    if (period >= 10.0f && period <= 1000.0f)
        label->mScrollPeriod = period;
    else
        KLOG("GUI", kLogWarning, "Scroll Period for component : ", name,
             " is out of range. Using default value of ", label->mScrollPeriod);
    const auto delay = static_cast<float>(XMLUtils::ReadDoubleAttribute(
        "scroll-Delay", node, style, shared.mNumericConstants, label->mScrollPeriod, unbounded));
    if (delay >= 0.0f && delay <= 2000.0f)
        label->mScrollDelay = delay;
    else
    {
        label->mScrollDelay = label->mScrollPeriod;
        KLOG("GUI", kLogWarning, "Scroll Delay for component : ", name, " is out of range. Using default value of ",
             label->mScrollPeriod);
    }
    return label;
}

float AutoScrollLabel::DrawableWidth() const { return std::max(1.0f, static_cast<float>(mWidth)); }

void AutoScrollLabel::UpdateTextWidth()
{
    const juce::String text = " " + juce::String::fromUTF8(mText.c_str()) + " ";
    mTextWidth = static_cast<int>(std::ceil(GetFont().getStringWidthFloat(text)));
    mScrollingNeeded = mTextWidth > getWidth();
}

void AutoScrollLabel::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    if (!mScrollingNeeded)
        return;
    mMaxOffset = std::min(getWidth() - mTextWidth, 0);
    mDirection = 1;
    if (mMaxOffset < 0)
    {
        mScrollClock = 0.0f;
        mTravelTime = static_cast<float>(-mMaxOffset) * mScrollPeriod;
        startTimer(static_cast<int>(mScrollPeriod));
    }
}

void AutoScrollLabel::Tick()
{
    if (!mScrollingNeeded || mTravelTime <= 0.0f)
        return;
    const float t = std::clamp((mScrollClock - mScrollDelay) / mTravelTime, 0.0f, 1.0f);
    mTextOffset = static_cast<int>(t * static_cast<float>(mMaxOffset));
    mTextX = static_cast<float>(mTextOffset) / DrawableWidth();
    mTextW = static_cast<float>(getWidth() - mTextOffset) / DrawableWidth();
    repaint();
    mScrollClock += static_cast<float>(mDirection) * mScrollPeriod;
    if (mScrollClock > mTravelTime + 5.0f * mScrollDelay || mScrollClock <= -5.0f * mScrollDelay)
        mDirection = -mDirection;
}

void AutoScrollLabel::mouseExit(const juce::MouseEvent& event)
{
    stopTimer();
    if (mScrollingNeeded)
    {
        mTextOffset = 0;
        mTextX = 0.0f;
        mTextW = static_cast<float>(getWidth()) / DrawableWidth();
        repaint();
    }
    mScrollClock = 0.0f;
    SmartComponent::mouseExit(event);
}

void AutoScrollLabel::UpdateAfterChildrenLoading() { UpdateTextWidth(); }

void AutoScrollLabel::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    UpdateTextWidth();
}

void AutoScrollLabel::SetText(std::string_view text)
{
    SmartComponent::SetText(text);
    UpdateTextWidth();
}

} // namespace Korvane::JuceKorvaneLib
