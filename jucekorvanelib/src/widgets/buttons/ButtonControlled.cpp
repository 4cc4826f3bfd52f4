#include "widgets/buttons/ButtonControlled.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/ButtonNames.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace BcNames = Names::ButtonControlled;

namespace
{
/// Fade ticks of a reset time: one per 10 ms started.
int ResetTicks(int resetMs) { return static_cast<int>(std::ceil(static_cast<float>(resetMs) * 0.1f)); }

/// A normalised value kept within 0 … 1 (NaN gives 0), logged when it had to be moved.
float KeptNormalised(float value, const std::string& button, std::string_view attribute)
{
    const float kept = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (kept != value)
        KLOG("gui", kLogWarning, "buttoncontrolled ", button, ": ", attribute, " ", value, " kept within 0 ... 1 as ",
             kept);
    return kept;
}

/// Reads one of the on/off values: the plain form or the discrete form (an item index).
float ReadStateValue(ButtonControlled& button, const Button::Node& node, const Button::Node* style, SShared& shared,
                     const std::string& name, std::string_view plain, std::string_view discrete, float fallback,
                     bool onValue)
{
    const bool hasPlain = XMLUtils::FindAttributeWithFallback(plain, &node, style) != nullptr;
    const bool hasDiscrete = XMLUtils::FindAttributeWithFallback(discrete, &node, style) != nullptr;
    if (hasPlain && hasDiscrete)
        KORVANE_THROW("buttoncontrolled " + name + ": " + std::string(plain) + " and " + std::string(discrete) +
                      " are exclusive.");
    if (hasPlain)
        return KeptNormalised(static_cast<float>(XMLUtils::ReadDoubleAttribute(plain, &node, style,
                                                                                shared.mNumericConstants, fallback,
                                                                                1.0e300)),
                              name, plain);
    if (!hasDiscrete)
        return fallback;
    if (!button.IsParamDiscrete(IViewControlled::kNoParam) ||
        button.GetParamNbDiscreteValues(IViewControlled::kNoParam) < 1)
        KORVANE_THROW("buttoncontrolled " + name + ": can't use " + std::string(discrete) +
                      (onValue ? " with non-discrete parameter." : " with non-discrete parameter ") +
                      button.GetParamName(IViewControlled::kNoParam));
    const int count = button.GetParamNbDiscreteValues(IViewControlled::kNoParam);
    const int index = XMLUtils::ReadIntAttribute(discrete, &node, style, 0, shared.mNumericConstants, INT_MAX);
    if (index >= count)
        KORVANE_THROW("buttoncontrolled " + name + ": using " + std::string(discrete) + "=\"" +
                      std::to_string(index) + "\" but param has " + std::to_string(count) + " discrete values.");
    // A negative item would be a negative value at the host.
    if (index < 0)
        KORVANE_THROW("buttoncontrolled " + name + ": using " + std::string(discrete) + "=\"" +
                      std::to_string(index) + "\": an item index cannot be negative.");
    return DiscreteIndexToValue(index, count);
}

bool OptionalStrictBool(std::string_view name, const Button::Node& node, const Button::Node* style, bool fallback,
                        const std::string& component)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    if (attribute == nullptr)
        return fallback;
    return XmlTools::ParseBool(XMLUtils::AttributeText(attribute), component, name);
}
} // namespace

// ---- Reset fade ---------------------------------------------------------------------------------

void ButtonTimerReset::timerCallback()
{
    if (mButton == nullptr)
        return;
    stopTimer();
    const int ticks = mTicksLeft;
    const int total = std::max(1, ResetTicks(mResetMs));
    const float alpha = static_cast<float>(ticks - 1) * mStartAlpha / static_cast<float>(total);
    mButton->setAlpha(alpha);
    if (ticks >= 2)
    {
        mTicksLeft = ticks - 1;
        startTimer(std::max(1, std::min(mResetMs - 10 * ticks, 10)));
    }
    if (alpha < 0.5f)
    {
        // The fade is over: the button shows off at full opacity.
        mButton->Button::SetToggleState(false);
        mButton->setAlpha(1.0f);
        stopTimer();
    }
}

// ---- Creation -----------------------------------------------------------------------------------

void ButtonControlled::Register()
{
    for (const char* element : {"buttoncontrolled", "icon-buttoncontrolled"})
        ComponentFactory::AddComponent(element, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
            return Create(&c.node, c.title, c.builder.GetMidiAssignmentManager(), c.shared);
        });
}

ButtonControlled::ButtonControlled(const std::string& name, bool toggle, IParameterControllerGenerator* generator,
                                   uint32_t paramId)
    : Button(name, toggle ? 1 : 0), IViewControlled(generator, {paramId}, this)
{
    mTimer.mButton = this;
}

ButtonControlled::~ButtonControlled()
{
    mTimer.stopTimer();
    mTimer.mButton = nullptr;
}

std::unique_ptr<ButtonControlled> ButtonControlled::Create(const Node* node, const std::string& name,
                                                           IMidiAssignmentManager* midiManager, SShared& shared)
{
    if (node == nullptr)
        KORVANE_THROW("buttoncontrolled " + name + ": no layout node");
    const std::string element(XMLUtils::NodeName(*node));
    const uint32_t id = ParametersAttributes::GetBoundParameterId(*node, element, name, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(*node, name, shared, "param");
    const ToggleAttribute toggle = GetToggleAttribute(*node, shared);
    auto button = std::make_unique<ButtonControlled>(name, toggle.toggle, shared.mGenerator, id);
    InitButtonControlled(*button, *node, name, midiManager, shared, toggle, parameters, false);
    return button;
}

void ButtonControlled::InitButtonControlled(ButtonControlled& button, const Node& node, const std::string& name,
                                            IMidiAssignmentManager*, SShared& shared, const ToggleAttribute& toggle,
                                            const SParameterAttribute& parameters, bool rebuildIds)
{
    SetToggleAttributes(button, toggle);
    ApplyIconAndSwitch(button, node, shared, XMLUtils::NodeName(node) == "icon-buttoncontrolled");
    SetButtonControlledAttributes(button, node, name, shared);
    // The assignment overlay of each entry is attached with its controller (IViewControlled).
    button.InitFromNode(&node, name, shared, parameters, rebuildIds);
}

void ButtonControlled::SetButtonControlledAttributes(ButtonControlled& button, const Node& node,
                                                     const std::string& name, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (XMLUtils::FindAttributeWithFallback(BcNames::kInvert, &node, style) != nullptr)
    {
        button.mInvert = OptionalStrictBool(BcNames::kInvert, node, style, false, name);
        button.UpdateViewFromModel(kNoParam);
    }
    if (XMLUtils::FindAttributeWithFallback(BcNames::kAutomaticResetMs, &node, style) != nullptr)
    {
        button.mTimer.mResetMs =
            std::max(0, XMLUtils::ReadIntAttribute(BcNames::kAutomaticResetMs, &node, style, 0, shared.mNumericConstants,
                                                   INT_MAX));
        if (shared.mRecordUsedComponents)
            shared.mUsedElementNames.insert(std::string(XMLUtils::NodeName(node)) + "_" +
                                            std::string(BcNames::kAutomaticResetMs));
    }
    button.mStateOnValue = ReadStateValue(button, node, style, shared, name, BcNames::kStateOnValue,
                                          BcNames::kStateOnDiscreteValue, button.mStateOnValue, true);
    button.mStateOffValue = ReadStateValue(button, node, style, shared, name, BcNames::kStateOffValue,
                                           BcNames::kStateOffDiscreteValue, button.mStateOffValue, false);
    button.mMidiOnly = OptionalStrictBool(BcNames::kMidiOnly, node, style, button.mMidiOnly, name);
}

// ---- Model and view -----------------------------------------------------------------------------

IParameterController* ButtonControlled::Controller()
{
    return GetParamControllerAt(GetCurrentIndex() >= 0 ? GetCurrentIndex() : 0);
}

void ButtonControlled::SetToggleState(bool state)
{
    Button::SetToggleState(state);
    mModelUpdated = true;
    UpdateModelFromView();
}

void ButtonControlled::UpdateViewFromModel(uint32_t)
{
    auto* controller = Controller();
    if (controller == nullptr)
        return;
    const float raw = controller->GetValue();
    const float value = std::isnan(raw) ? 0.0f : std::clamp(raw, 0.0f, 1.0f);
    bool on = value > 0.0f;
    if (controller->IsDiscrete())
    {
        const int count = controller->GetNbDiscreteValues();
        auto indexOf = [count](float v) {
            return count < 1 ? 0 : std::clamp(static_cast<int>(v * static_cast<float>(count)), 0, count - 1);
        };
        on = indexOf(mStateOnValue) == indexOf(value);
    }
    const bool shown = on != mInvert;
    if (shown != GetToggleState() && mValueSignal)
        (*mValueSignal)(static_cast<double>(value));
    if (shown)
    {
        Button::SetToggleState(true);
        mTimer.stopTimer();
        setAlpha(1.0f);
        return;
    }
    mTimer.stopTimer();
    mTimer.mTicksLeft = ResetTicks(mTimer.mResetMs);
    mTimer.mStartAlpha = GetToggleState() ? 1.0f : 0.0f;
    if (mTimer.mResetMs < 1)
    {
        Button::SetToggleState(false);
        return;
    }
    setAlpha(1.0f);
    mTimer.startTimer(std::min(mTimer.mResetMs, 10));
}

void ButtonControlled::UpdateModelFromView()
{
    auto* controller = Controller();
    if (controller == nullptr)
        return;
    const bool on = GetToggleState();
    const float target = (on != mInvert) ? mStateOnValue : mStateOffValue;
    const float raw = controller->GetValue();
    const float current = std::isnan(raw) ? 0.0f : std::clamp(raw, 0.0f, 1.0f);
    if (target == current)
        return;
    if (!mMidiOnly)
    {
        controller->BeginEdit();
        SetAllParamsValue(true, target);
        controller->EndEdit();
    }
    if (mValueWithIdSignal)
        (*mValueWithIdSignal)(static_cast<int>(controller->GetParamId()), on ? mStateOnValue : mStateOffValue);
}

void ButtonControlled::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    UpdateViewFromModel(kNoParam);
}

// ---- Mouse --------------------------------------------------------------------------------------

bool ButtonControlled::PressStopsHere(const juce::MouseEvent& event)
{
    if (!IsEnabledWithAncestors())
        return true;
    auto* controller = Controller();
    mMouseDownTaken = controller != nullptr && controller->InterceptMouseDown(event.mods.isPopupMenu(), false);
    return mMouseDownTaken;
}

void ButtonControlled::mouseDown(const juce::MouseEvent& event)
{
    if (PressStopsHere(event))
        return;
    // The base applies the press rules through the overriding SetToggleState, which writes; the
    // model is brought in step once more only when that did not run (one emission per click).
    mModelUpdated = false;
    Button::mouseDown(event);
    if (mClickOnMouseDown && !mModelUpdated)
        UpdateModelFromView();
}

void ButtonControlled::mouseUp(const juce::MouseEvent& event)
{
    if (!IsEnabledWithAncestors() || mMouseDownTaken)
        return;
    mModelUpdated = false;
    Button::mouseUp(event);
    const bool writtenAtPress = mClickOnMouseDown && IsToggle();
    bool learnClick = false;
    if (event.mods.isAltDown())
        if (auto* controller = Controller(); controller != nullptr && controller->mMidiAssignable != nullptr)
            learnClick = controller->mMidiAssignable->IsLearnMode();
    if (!writtenAtPress && !learnClick && !mModelUpdated)
        UpdateModelFromView();
}

// ---- Painting -----------------------------------------------------------------------------------

void ButtonControlled::PaintContent(juce::Graphics& g)
{
    DrawButton(g, GetStateImage(GetToggleState()));
    if (IsEnabledWithAncestors())
        PaintAssignmentOverlay(g);
}

void ButtonControlled::PaintAssignmentOverlay(juce::Graphics& g)
{
    auto* controller = Controller();
    if (controller == nullptr || controller->mMidiAssignable == nullptr || !controller->mMidiAssignable->PaintOverlay(g))
        return;
    FillInImageShape(g, GetStateImage(GetToggleState()));
}

const AttributesMap& ButtonControlled::GetAttributesMap() const
{
    static const AttributesMap map("buttoncontrolled", Button::GetAttributesMap());
    return map;
}

} // namespace Korvane::JuceKorvaneLib
