#include "actions/animation/ComponentFlasher.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <cfloat>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kByteToUnit = 0.003921569f;

juce::Colour ReadFlashColour(const AttributesMap::Entry& entry, const SmartComponent& component)
{
    return entry.mGetter(static_cast<const AttributesHolder&>(component)).AsColour();
}

const AttributesMap::Entry* FlashEntry(const SmartComponent& component, const std::string& name)
{
    return component.GetAttributesMap().Find(name);
}

juce::Colour ReadTargetColour(SmartComponent& component, const SFlashTarget& target)
{
    const AttributesMap::Entry* entry = FlashEntry(component, target.attributeName);
    return entry != nullptr ? ReadFlashColour(*entry, component) : target.currentColour;
}

void WriteTargetColour(SmartComponent& component, const SFlashTarget& target, juce::Colour colour)
{
    const AttributesMap::Entry* entry = FlashEntry(component, target.attributeName);
    if (entry == nullptr || !entry->mSetter)
        return;
    entry->mSetter(static_cast<AttributesHolder&>(component), AttributeValue(colour));
    component.repaint();
}

/// Milliseconds of an attribute (element, then style) truncated; refused when negative.
int FlasherMilliseconds(const char* name, const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style,
                        const SShared& shared, double defaultValue, const std::string& title)
{
    const double value = std::trunc(XMLUtils::ReadDoubleAttribute(name, &node, style, shared.mNumericConstants,
                                                                  defaultValue, DBL_MAX));
    if (!(value >= 0.0 && value <= 3600000.0))
        KORVANE_THROW("[ComponentFlasher] " + title + ": " + name + " must be between 0 and 3600000");
    return static_cast<int>(value);
}
} // namespace

std::unique_ptr<ComponentFlasher> ComponentFlasher::Create(const Node& node, const std::string& title, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    ComponentFlasherAttributes attributes;
    const double rate = std::trunc(XMLUtils::ReadDoubleAttribute("refresh-rate", &node, style, shared.mNumericConstants,
                                                                 20.0, DBL_MAX));
    // Steps per second: the timer's interval is 1000 / rate.
    if (!(rate >= 1.0 && rate <= 1000.0))
        KORVANE_THROW("[ComponentFlasher] " + title + ": refresh-rate must be between 1 and 1000");
    const auto r = static_cast<uint32_t>(rate);
    const auto fadeIn = static_cast<uint32_t>(FlasherMilliseconds("fade-in", node, style, shared, 0.0, title));
    const auto hold = static_cast<uint32_t>(FlasherMilliseconds("hold", node, style, shared, 0.0, title));
    const auto fadeOut = static_cast<uint32_t>(FlasherMilliseconds("fade-out", node, style, shared, 1000.0, title));
    attributes.refreshRate = r;
    attributes.fadeInSteps = fadeIn * r / 1000u;
    attributes.holdSteps = hold * r / 1000u;
    attributes.fadeOutSteps = fadeOut * r < 1000u ? 1u : fadeOut * r / 1000u;
    if (const auto* colour = node.first_attribute("flash-color"))
    {
        const juce::Colour read = AColour::GetColourFromAttribute(colour, shared);
        attributes.flashColour = read.withAlpha(static_cast<juce::uint8>(0xFF));
        attributes.flashAlpha = static_cast<float>(read.getAlpha()) * kByteToUnit;
    }
    if (const auto* refresh = XMLUtils::FindAttributeWithFallback("refresh-comp-color-on-flash", &node, style))
        attributes.refreshBaseColour = XmlTools::GetBoolAttribute(refresh, XMLUtils::NodeName(node), shared.mNumericConstants);

    auto flasher = std::make_unique<ComponentFlasher>(title, attributes);
    for (const Node* child = node.first_node("smartcomponent"); child != nullptr;
         child = child->next_sibling("smartcomponent"))
    {
        const auto* titleAttribute = child->first_attribute("title");
        RequireAttribute(titleAttribute, KORVANE_FILE, __LINE__, "title");
        const std::string name = LookupOrSubstitute(XMLUtils::AttributeText(titleAttribute), shared.mStringConstants);
        SmartComponent* component = shared.FindComponent(name);
        if (component == nullptr)
            throw CException("[ComponentFlasher] Unknown component " + name, "Create", __LINE__);
        const auto* type = child->first_attribute("flash-type");
        RequireAttribute(type, KORVANE_FILE, __LINE__, "flash-type");
        const std::string attributeName = XMLUtils::AttributeText(type);
        const AttributesMap::Entry* entry = component->GetAttributesMap().Find(attributeName);
        if (entry == nullptr)
            KORVANE_THROW(std::string("[ComponentFlasher] Unknown ") + "flash-type" + " in " + "component-flasher" + " " +
                          title + ": " + attributeName);
        if (entry->mType != AttributesMap::Colour || entry->IsReadOnly() || !entry->mGetter)
            KORVANE_THROW("[ComponentFlasher] Attribute " + attributeName + " for SmartComponent " +
                          component->getName().toStdString() + " is not a color or is read only");
        juce::Colour colour = juce::Colours::transparentWhite;
        if (const auto* own = child->first_attribute("flash-color"))
            colour = AColour::GetColourFromAttribute(own, shared);
        flasher->AddComponent(component, attributeName, colour);
    }
    return flasher;
}

void ComponentFlasher::Register()
{
    ComponentFactory::AddAction("component-flasher", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

ComponentFlasher::ComponentFlasher(const std::string& title, const ComponentFlasherAttributes& attributes)
    : ISmartComponentListener(title), ComponentFlasherAttributes(attributes)
{
    RegisterSlot<void()>("FinishFlash", e_void_void, [this] { FinishFlash(); });
    RegisterSlot<void()>("FlashComponents", e_void_void, [this] { StartFlash(); });
    RegisterSlot<void(int)>("FlashComponentsInt", e_void_int, [this](int) { StartFlash(); });
}

ComponentFlasher::~ComponentFlasher()
{
    ReleaseLifeToken();
    stopTimer();
    for (const auto& entry : mFlashTargets)
        entry.first->RemoveListener(this);
}

int ComponentFlasher::GetTimerIntervalMs() const
{
    // A rate of 0 would give an endless interval: one step per second at the slowest.
    const float rate = refreshRate == 0 ? 1.0f : static_cast<float>(refreshRate);
    return std::max(1, static_cast<int>(1000.0f / rate));
}

void ComponentFlasher::AddComponent(SmartComponent* component, const std::string& attributeName, juce::Colour colour)
{
    if (component == nullptr)
        return;
    SFlashTarget target;
    target.attributeName = attributeName;
    if (colour == juce::Colours::transparentWhite)
    {
        target.flashColour = flashColour;
        target.flashAlpha = flashAlpha;
    }
    else
    {
        target.flashColour = colour.withAlpha(static_cast<juce::uint8>(0xFF));
        target.flashAlpha = static_cast<float>(colour.getAlpha()) * kByteToUnit;
    }
    target.currentColour = ReadTargetColour(*component, target);
    target.baseColour = target.currentColour;
    mFlashTargets[component] = target;
    component->AddListener(this);
}

float ComponentFlasher::RatioFor(float alpha, float divisor) const
{
    if (phase == kHold || divisor <= 0.0f)
        return alpha;
    return (alpha * static_cast<float>(step)) * (1.0f / divisor);
}

void ComponentFlasher::Start(SmartComponent* only)
{
    stopTimer();
    step = 0;
    for (auto& [component, target] : mFlashTargets)
        if (target.flashing)
            WriteTargetColour(*component, target, target.baseColour);
    float divisor = 0.0f;
    if (fadeInSteps > 0)
    {
        phase = kFadeIn;
        divisor = static_cast<float>(fadeInSteps);
    }
    else if (holdSteps > 0)
        phase = kHold;
    else
    {
        phase = kFadeOut;
        step = fadeOutSteps;
        divisor = static_cast<float>(fadeOutSteps);
    }
    for (auto& [component, target] : mFlashTargets)
    {
        if (only != nullptr && component != only)
            continue;
        if (only != nullptr || refreshBaseColour)
            target.baseColour = ReadTargetColour(*component, target);
        target.currentColour = target.baseColour.interpolatedWith(target.flashColour, RatioFor(target.flashAlpha, divisor));
        target.flashing = true;
        WriteTargetColour(*component, target, target.currentColour);
    }
    startTimer(GetTimerIntervalMs());
}

void ComponentFlasher::StartFlash() { Start(nullptr); }

void ComponentFlasher::FlashComponent(SmartComponent* component)
{
    if (component == nullptr || mFlashTargets.count(component) == 0)
        return;
    Start(component);
}

void ComponentFlasher::FinishFlash()
{
    stopTimer();
    step = 0;
    for (auto& [component, target] : mFlashTargets)
        if (target.flashing)
            WriteTargetColour(*component, target, target.baseColour);
}

void ComponentFlasher::Step()
{
    float divisor = 0.0f;
    const auto toFadeOut = [&] {
        phase = kFadeOut;
        step = fadeOutSteps;
        if (step == 0)
            return false;
        --step;
        divisor = static_cast<float>(fadeOutSteps);
        return true;
    };
    switch (phase)
    {
    case kFadeIn:
        if (step < fadeInSteps)
        {
            ++step;
            divisor = static_cast<float>(fadeInSteps);
        }
        else if (holdSteps > 0)
        {
            phase = kHold;
            step = 1;
            divisor = static_cast<float>(holdSteps);
        }
        else if (!toFadeOut())
        {
            stopTimer();
            return;
        }
        break;
    case kHold:
        if (step < holdSteps)
            ++step;
        else if (!toFadeOut())
        {
            stopTimer();
            return;
        }
        break;
    default:
        if (step == 0)
        {
            stopTimer();
            return;
        }
        --step;
        divisor = static_cast<float>(fadeOutSteps);
        break;
    }
    for (auto& [component, target] : mFlashTargets)
    {
        if (!target.flashing)
            continue;
        if (ReadTargetColour(*component, target) != target.currentColour)
        {
            // Something else set the colour: it keeps it.
            target.flashing = false;
            continue;
        }
        target.currentColour = target.baseColour.interpolatedWith(target.flashColour, RatioFor(target.flashAlpha, divisor));
        WriteTargetColour(*component, target, target.currentColour);
        if (phase == kFadeOut && step == 0)
            target.flashing = false;
    }
}

void ComponentFlasher::onSmartComponentDeleted(SmartComponent* component) { mFlashTargets.erase(component); }

} // namespace Korvane::JuceKorvaneLib
