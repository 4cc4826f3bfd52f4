#include "widgets/buttons/CircularButton.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/ButtonNames.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace CbNames = Names::CircularButton;

void CircularButton::Register()
{
    ComponentFactory::AddComponent("circularbutton", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.builder.GetMidiAssignmentManager(), c.shared);
    });
}

CircularButton::CircularButton(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : Button(name, 0), IViewControlled(generator, {paramId}, this)
{
}

std::unique_ptr<CircularButton> CircularButton::Create(const Node* node, const std::string& name,
                                                       IMidiAssignmentManager*, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("circularbutton " + name + ": no layout node");
    const uint32_t id = ParametersAttributes::GetBoundParameterId(*node, "circularbutton", name, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(*node, name, shared, "param");
    const ToggleAttribute toggle = GetToggleAttribute(*node, shared);
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);

    const int step = XMLUtils::ReadIntAttribute(CbNames::kStep, node, style, 1, shared.mNumericConstants, INT_MAX);
    bool wrap = true;
    if (const auto* attribute = XMLUtils::FindAttributeWithFallback(CbNames::kWrap, node, style))
        wrap = XmlTools::GetBoolAttribute(attribute, XMLUtils::NodeName(*node), shared.mNumericConstants);
    std::unordered_set<int> skipped;
    if (const auto* attribute = XMLUtils::FindAttributeWithFallback(CbNames::kValuesSkipped, node, style))
    {
        const std::string list = LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants);
        std::vector<std::string> pieces;
        SplitString(list.c_str(), list.size(), pieces, ",", 1, false);
        for (const auto& piece : pieces)
        {
            try
            {
                skipped.insert(std::stoi(piece));
            }
            catch (const std::exception&)
            {
                KORVANE_THROW("circularbutton " + name + ": " + std::string(CbNames::kValuesSkipped) + ": '" + piece +
                              "' is not a number");
            }
        }
    }

    auto button = std::make_unique<CircularButton>(name, shared.mGenerator, id);
    button->mStep = step;
    button->mWrap = wrap;
    button->mValuesSkipped = std::move(skipped);
    const auto* controller = button->Controller();
    if (controller == nullptr ||
        static_cast<long long>(button->mValuesSkipped.size()) >= controller->GetNbDiscreteValues())
        KORVANE_THROW("[CircularButton] You should not skip as many values as the number of discrete values of the "
                      "parameter controlled");
    SetToggleAttributes(*button, toggle);
    button->InitFromNode(node, name, shared, parameters, false);
    return button;
}

IParameterController* CircularButton::Controller()
{
    return GetParamControllerAt(GetCurrentIndex() >= 0 ? GetCurrentIndex() : 0);
}

int CircularButton::NextItem(int current, long long step, int count, bool wrap, const std::unordered_set<int>& skipped)
{
    if (count < 1)
        return 0;
    const long long n = count;
    // Remainders kept non-negative and sums in 64 bits: any step lands within the items.
    auto move = [&](long long from, long long by) {
        return wrap ? static_cast<int>((((from + by) % n) + n) % n)
                    : static_cast<int>(std::clamp(from + by, 0LL, n - 1));
    };
    int target = move(current, step);
    if (skipped.empty())
        return target;
    const long long direction = step > 0 ? 1 : -1;
    int previous = -1;
    for (long long tries = 0; skipped.count(target) != 0; ++tries)
    {
        // Stopped at an end without wrapping: the end is taken even when it is skipped.
        if (target == previous)
            return target;
        // Every item skipped: the value stays where it is.
        if (tries > n)
            return current;
        previous = target;
        target = move(target, direction);
    }
    return target;
}

void CircularButton::Step()
{
    auto* controller = Controller();
    const int count = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    if (count < 1)
    {
        KLOG("param", kLogError, "Parameter is not discrete for circular button");
        return;
    }
    const float raw = controller->GetValue();
    const float value = std::isnan(raw) ? 0.0f : std::clamp(raw, 0.0f, 1.0f);
    const int current = std::clamp(static_cast<int>(static_cast<float>(count) * value), 0, count - 1);
    const int target = NextItem(current, mStep, count, mWrap, mValuesSkipped);
    const float written = DiscreteIndexToValue(target, count);
    controller->BeginEdit();
    SetAllParamsValue(true, written);
    controller->EndEdit();
    if (mValueWithIdSignal)
        (*mValueWithIdSignal)(static_cast<int>(controller->GetParamId()), written);
}

bool CircularButton::RegisterSlotImpl(const std::string& name)
{
    if (name != CbNames::kSetValueSkipped)
        return Button::RegisterSlotImpl(name);
    RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int value, int skipped) {
        if (skipped == 1)
            mValuesSkipped.insert(value);
        else
            mValuesSkipped.erase(value);
    });
    return true;
}

void CircularButton::mouseDown(const juce::MouseEvent& event)
{
    if (!IsEnabledWithAncestors())
        return;
    auto* controller = Controller();
    mMouseDownTaken = controller != nullptr && controller->InterceptMouseDown(event.mods.isPopupMenu(), false);
    if (mMouseDownTaken)
        return;
    Button::SetToggleState(true);
    if (mClickOnMouseDown)
        Step();
    SmartComponent::mouseDown(event);
}

void CircularButton::mouseUp(const juce::MouseEvent& event)
{
    if (!IsEnabledWithAncestors() || mMouseDownTaken)
        return;
    Button::SetToggleState(false);
    bool learnClick = false;
    if (event.mods.isAltDown())
        if (auto* controller = Controller(); controller != nullptr && controller->mMidiAssignable != nullptr)
            learnClick = controller->mMidiAssignable->IsLearnMode();
    if (!mClickOnMouseDown && !learnClick)
        Step();
    SmartComponent::mouseUp(event);
}

void CircularButton::PaintContent(juce::Graphics& g)
{
    const juce::Image image = GetStateImage(GetToggleState());
    DrawButton(g, image);
    auto* controller = Controller();
    if (controller != nullptr && controller->mMidiAssignable != nullptr && controller->mMidiAssignable->PaintOverlay(g))
        FillInImageShape(g, image);
}

} // namespace Korvane::JuceKorvaneLib
