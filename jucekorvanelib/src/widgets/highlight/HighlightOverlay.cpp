#include "widgets/highlight/HighlightOverlay.h"
#include "widgets/highlight/HighlightContainer.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;


HighlightOverlay::HighlightOverlay(const std::string& name, std::vector<std::string> ledNames)
    : OpenGLRenderedSmartComponent(name), ISmartComponentListener(name), mLedNames(std::move(ledNames))
{
    mContainers.reserve(300);
    setInterceptsMouseClicks(false, false);
}

HighlightOverlay::~HighlightOverlay()
{
    for (HighlightContainer* container : mContainers)
        container->RemoveListener(this);
    for (SmartComponent* led : mLeds)
        led->RemoveListener(this);
}

std::unique_ptr<HighlightOverlay> HighlightOverlay::Create(const rapidxml::xml_node<char>& node,
                                                           const std::string& name, DeclarativeUI::SShared& shared)
{
    if (name != kName)
        throw CException(std::string("highlight_overlay") + ": must be named " + kName,
                         "jucekorvanelib/src/widgets/HighlightOverlay", __LINE__);
    const std::string leds = XMLUtils::GetAttributeString("leds", &node, nullptr, shared.mStringConstants);
    return std::make_unique<HighlightOverlay>(name, SplitString(leds, ",", false));
}

void HighlightOverlay::AddHighlightContainer(HighlightContainer* container)
{
    if (container == nullptr || std::find(mContainers.begin(), mContainers.end(), container) != mContainers.end())
        return;
    mContainers.push_back(container);
    container->AddListener(this);
}

void HighlightOverlay::InitAfterAllGUILoaded()
{
    SmartComponent* root = dynamic_cast<SmartComponent*>(getTopLevelComponent());
    for (const std::string& ledName : mLedNames)
    {
        SmartComponent* led = root != nullptr ? root->GetChildComponent(ledName, true) : nullptr;
        if (led == nullptr)
            throw CException(std::string("highlight_overlay") + ": component " + ledName + " not found.",
                             "jucekorvanelib/src/widgets/HighlightOverlay", __LINE__);
        mLeds.push_back(led);
        led->AddListener(this);
    }
}

void HighlightOverlay::SubtractHighlightedAreas(juce::RectangleList<int>& area) const
{
    for (HighlightContainer* container : mContainers)
        if (container->HasRegion() && container->isShowing())
            area.subtract(getLocalArea(container, container->getLocalBounds()));
    for (SmartComponent* led : mLeds)
        if (led->isShowing())
            area.subtract(getLocalArea(led, led->getLocalBounds()));
}

void HighlightOverlay::PaintContent(juce::Graphics& g)
{
    juce::RectangleList<int> area;
    if (getWidth() > 0 && getHeight() > 0)
        area.add(getLocalBounds());
    SubtractHighlightedAreas(area);
    g.setColour(mBackgroundColour);
    for (const juce::Rectangle<int>& rectangle : area)
        g.fillRect(rectangle);
}

void HighlightOverlay::Open()
{
    setAlwaysOnTop(true);
    SmartComponent::Open();
}

void HighlightOverlay::Close()
{
    setAlwaysOnTop(false);
    SmartComponent::Close();
}

void HighlightOverlay::onSmartComponentDeleted(SmartComponent* component)
{
    // A component that goes is never painted around again.
    mContainers.erase(std::remove(mContainers.begin(), mContainers.end(), component), mContainers.end());
    mLeds.erase(std::remove(mLeds.begin(), mLeds.end(), component), mLeds.end());
}

} // namespace Korvane::JuceKorvaneLib
