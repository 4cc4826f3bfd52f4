#include "widgets/buttons/CopyIcon.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/ButtonNames.h"

#include <xml/xml_tools.h>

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
    icon->defaultColour = defaultColour;
    icon->selectedColour = selectedColour;
    icon->activeColour = activeColour;
    icon->defaultCircleColour = defaultCircle;
    const auto darker = [](juce::uint8 c) { return static_cast<juce::uint8>(static_cast<float>(c) * 0.7692308f); };
    icon->activeCircleColour = juce::Colour(darker(activeCircle.getRed()), darker(activeCircle.getGreen()),
                                             darker(activeCircle.getBlue()), activeCircle.getAlpha());
    if (const auto* sc = find(CopyNames::kScStyle))
        icon->smartComponentStyle = XmlTools::GetBoolAttribute(sc, XMLUtils::NodeName(node), shared.mNumericConstants);
    const std::string copy =
        XMLUtils::GetAttributeString(CopyNames::kTooltipCopy, &node, style, shared.mStringConstants);
    const std::string paste =
        XMLUtils::GetAttributeString(CopyNames::kTooltipPaste, &node, style, shared.mStringConstants);
    if (!copy.empty() && !paste.empty())
    {
        icon->tooltipCopy = copy;
        icon->tooltipPaste = paste;
        icon->mTooltip = copy;
    }
    return icon;
}

CopyIcon::CopyIcon(const std::string& name, uint64_t index, bool hoverEffect, bool showOnCopy)
    : SmartComponent(name), index(index), hoverEffect(hoverEffect), showOnCopy(showOnCopy)
{
    RegisterSlot<void(int, int)>(CopyNames::kUpdateStatus, e_void_int_int,
                                 [this](int element, int newStatus) { UpdateStatus(element, newStatus); });
}

CopyIcon::~CopyIcon() { stopTimer(); }

std::pair<juce::Colour, juce::Colour> CopyIcon::ColoursOf(int ofStatus) const
{
    switch (ofStatus)
    {
    case 0: return {defaultColour, defaultCircleColour};
    case 1: return {selectedColour, activeCircleColour};
    case 2: return {defaultColour, hoverEffect ? GetHoverColour() : defaultCircleColour};
    case 3: return {activeColour, activeCircleColour};
    default: return {juce::Colour(0), juce::Colour(0)};
    }
}

void CopyIcon::ApplyColours(int ofStatus)
{
    const auto [glyph, circle] = ColoursOf(ofStatus);
    SetTextColour(glyph);
    mBackgroundColour = circle;
    currentColour = glyph;
    currentCircleColour = circle;
    RepaintPaintBounds();
}

void CopyIcon::UpdateStatus(int elementIndex, int newStatus)
{
    if (elementIndex < 0 || static_cast<uint64_t>(elementIndex) + 1 != index)
        return;
    if (showOnCopy)
    {
        if (newStatus == 3 && status != 3)
            setVisible(true);
        else if (newStatus != 3 && status == 3 && copyPasteMode != 1)
            setVisible(false);
    }
    status = newStatus;
    ApplyColours(newStatus);
}

void CopyIcon::SetCopyPasteMode(int mode)
{
    if (mode == 0 && !tooltipCopy.empty())
    {
        if (showOnCopy && copyPasteMode != 1 && status == 3)
            setVisible(false);
        status = 0;
        ApplyColours(0);
        mTooltip = tooltipCopy;
    }
    else if (mode == 1 && !tooltipPaste.empty())
        mTooltip = status == 3 ? "Cancel Copy/Paste" : tooltipPaste;
    copyPasteMode = mode;
}

void CopyIcon::StartPulse()
{
    animating = true;
    pulseCount = 0;
    pulseTick = 0;
    startTimer(kPulseTickMs);
}

void CopyIcon::timerCallback()
{
    if (!animating)
    {
        stopTimer();
        return;
    }
    float t = static_cast<float>(pulseTick) * 0.04f;
    ++pulseTick;
    if (t >= 1.0f)
    {
        pulseTick = 0;
        ++pulseCount;
        t = 1.0f;
    }
    const juce::Colour startGlyph = status == 3 ? selectedColour : currentColour;
    const juce::Colour startCircle = status == 3 ? activeCircleColour : currentCircleColour;
    SetTextColour(startGlyph.interpolatedWith(activeColour, t));
    mBackgroundColour = startCircle.interpolatedWith(activeCircleColour, t);
    if (pulseCount >= kPulses)
    {
        stopTimer();
        pulseCount = 0;
        SetTextColour(currentColour);
        mBackgroundColour = currentCircleColour;
        if (showOnCopy && status != 3 && copyPasteMode != 1)
            setVisible(false);
    }
    RepaintPaintBounds();
}

void CopyIcon::ShowHover(bool over)
{
    const auto [glyph, circle] = ColoursOf(status);
    SetTextColour(glyph);
    currentColour = glyph;
    currentCircleColour = circle;
    mBackgroundColour = over ? GetHoverColour() : circle;
    RepaintPaintBounds();
}

void CopyIcon::mouseEnter(const juce::MouseEvent& event)
{
    if (hoverEffect)
        ShowHover(true);
    SmartComponent::mouseEnter(event);
}

void CopyIcon::mouseExit(const juce::MouseEvent& event)
{
    if (hoverEffect)
        ShowHover(false);
    SmartComponent::mouseExit(event);
}

void CopyIcon::PaintContent(juce::Graphics& g)
{
    if (smartComponentStyle)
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
