#include "widgets/buttons/CopyIcon.h"

#include "AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/ButtonNames.h"

#include <xml_tools.h>

#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace CopyNames = WidgetUnitNames::CopyIcon;

std::unique_ptr<CopyIcon> CopyIcon::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                           SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    auto find = [&](std::string_view attribute) { return XMLUtils::FindAttributeWithFallback(attribute, &node, style); };
    auto colour = [&](std::string_view attribute) {
        const auto* found = find(attribute);
        return found != nullptr ? AColour::GetColourFromAttribute(found, shared) : juce::Colour(0);
    };
    auto exactlyOne = [&](std::string_view attribute) {
        const auto* found = find(attribute);
        return found != nullptr && std::atoi(XMLUtils::AttributeText(found).c_str()) == 1;
    };
    const juce::Colour defaultColour = colour(CopyNames::kDefaultColor);
    const juce::Colour selectedColour = colour(CopyNames::kSelectedColor);
    const juce::Colour activeColour = colour(CopyNames::kActiveColor);
    const juce::Colour defaultCircle = colour(CopyNames::kDefaultCircleColor);
    const juce::Colour activeCircle = colour(CopyNames::kActiveCircleColor);
    const bool hover = exactlyOne(CopyNames::kHover);
    const bool showOnCopy = exactlyOne(CopyNames::kShowOnCopy);
    uint64_t index = 1;
    if (const auto* found = find(CopyNames::kIndex))
    {
        const double value = XMLUtils::Detail::EvaluateAttribute(*found, shared.mNumericConstants);
        index = std::isfinite(value) && value > 0.0 ? static_cast<uint64_t>(value) : 0;
    }
    auto icon = std::make_unique<CopyIcon>(name, index, hover, showOnCopy);
    icon->mDefaultColour = defaultColour;
    icon->mSelectedColour = selectedColour;
    icon->mActiveColour = activeColour;
    icon->mDefaultCircleColour = defaultCircle;
    const auto darker = [](juce::uint8 c) { return static_cast<juce::uint8>(static_cast<float>(c) * 0.7692308f); };
    icon->mActiveCircleColour = juce::Colour(darker(activeCircle.getRed()), darker(activeCircle.getGreen()),
                                             darker(activeCircle.getBlue()), activeCircle.getAlpha());
    if (const auto* sc = find(CopyNames::kScStyle))
        icon->mSmartComponentStyle = XmlTools::GetBoolAttribute(sc, XMLUtils::NodeName(node), shared.mNumericConstants);
    const std::string copy =
        XMLUtils::GetAttributeString(CopyNames::kTooltipCopy, &node, style, shared.mStringConstants);
    const std::string paste =
        XMLUtils::GetAttributeString(CopyNames::kTooltipPaste, &node, style, shared.mStringConstants);
    if (!copy.empty() && !paste.empty())
    {
        icon->mTooltipCopy = copy;
        icon->mTooltipPaste = paste;
        icon->mTooltip = copy;
    }
    return icon;
}

CopyIcon::CopyIcon(const std::string& name, uint64_t index, bool hoverEffect, bool showOnCopy)
    : SmartComponent(name), mIndex(index), mHoverEffect(hoverEffect), mShowOnCopy(showOnCopy)
{
    RegisterSlot<void(int, int)>(CopyNames::kUpdateStatus, e_void_int_int,
                                 [this](int element, int status) { UpdateStatus(element, status); });
}

CopyIcon::~CopyIcon() { stopTimer(); }

std::pair<juce::Colour, juce::Colour> CopyIcon::ColoursOf(int status) const
{
    switch (status)
    {
    case 0: return {mDefaultColour, mDefaultCircleColour};
    case 1: return {mSelectedColour, mActiveCircleColour};
    case 2: return {mDefaultColour, mHoverEffect ? GetHoverColour() : mDefaultCircleColour};
    case 3: return {mActiveColour, mActiveCircleColour};
    default: return {juce::Colour(0), juce::Colour(0)};
    }
}

void CopyIcon::ApplyColours(int status)
{
    const auto [glyph, circle] = ColoursOf(status);
    SetTextColour(glyph);
    mBackgroundColour = circle;
    mCurrentColour = glyph;
    mCurrentCircleColour = circle;
    RepaintPaintBounds();
}

void CopyIcon::UpdateStatus(int elementIndex, int status)
{
    if (elementIndex < 0 || static_cast<uint64_t>(elementIndex) + 1 != mIndex)
        return;
    if (mShowOnCopy)
    {
        if (status == 3 && mStatus != 3)
            setVisible(true);
        else if (status != 3 && mStatus == 3 && mCopyPasteMode != 1)
            setVisible(false);
    }
    mStatus = status;
    ApplyColours(status);
}

void CopyIcon::SetCopyPasteMode(int mode)
{
    if (mode == 0 && !mTooltipCopy.empty())
    {
        if (mShowOnCopy && mCopyPasteMode != 1 && mStatus == 3)
            setVisible(false);
        mStatus = 0;
        ApplyColours(0);
        mTooltip = mTooltipCopy;
    }
    else if (mode == 1 && !mTooltipPaste.empty())
        mTooltip = mStatus == 3 ? "Cancel Copy/Paste" : mTooltipPaste;
    mCopyPasteMode = mode;
}

void CopyIcon::StartPulse()
{
    mAnimating = true;
    mPulseCount = 0;
    mPulseTick = 0;
    startTimer(kPulseTickMs);
}

void CopyIcon::timerCallback()
{
    if (!mAnimating)
    {
        stopTimer();
        return;
    }
    float t = static_cast<float>(mPulseTick) * 0.04f;
    ++mPulseTick;
    if (t >= 1.0f)
    {
        mPulseTick = 0;
        ++mPulseCount;
        t = 1.0f;
    }
    const juce::Colour startGlyph = mStatus == 3 ? mSelectedColour : mCurrentColour;
    const juce::Colour startCircle = mStatus == 3 ? mActiveCircleColour : mCurrentCircleColour;
    SetTextColour(startGlyph.interpolatedWith(mActiveColour, t));
    mBackgroundColour = startCircle.interpolatedWith(mActiveCircleColour, t);
    if (mPulseCount >= kPulses)
    {
        stopTimer();
        mPulseCount = 0;
        SetTextColour(mCurrentColour);
        mBackgroundColour = mCurrentCircleColour;
        if (mShowOnCopy && mStatus != 3 && mCopyPasteMode != 1)
            setVisible(false);
    }
    RepaintPaintBounds();
}

void CopyIcon::ShowHover(bool over)
{
    const auto [glyph, circle] = ColoursOf(mStatus);
    SetTextColour(glyph);
    mCurrentColour = glyph;
    mCurrentCircleColour = circle;
    mBackgroundColour = over ? GetHoverColour() : circle;
    RepaintPaintBounds();
}

void CopyIcon::mouseEnter(const juce::MouseEvent& event)
{
    if (mHoverEffect)
        ShowHover(true);
    SmartComponent::mouseEnter(event);
}

void CopyIcon::mouseExit(const juce::MouseEvent& event)
{
    if (mHoverEffect)
        ShowHover(false);
    SmartComponent::mouseExit(event);
}

void CopyIcon::PaintContent(juce::Graphics& g)
{
    if (mSmartComponentStyle)
    {
        SmartComponent::PaintContent(g);
        return;
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(mBackgroundColour);
    g.fillEllipse(0.125f * w, 0.125f * h, 0.75f * w, 0.75f * h);
    DrawText(g, false);
}
} // namespace Korvane::JuceKorvaneLib
