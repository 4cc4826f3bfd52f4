#include "actions/animation/MultipleStepComponentAnimator.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "actions/animation/AnimationClock.h"
#include "graphics/Easing.h"

#include <CException.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SParameterAttribute;

namespace
{
float StepExpression(const rapidxml::xml_node<char>& node, const char* name, DeclarativeUI::SShared& shared)
{
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr)
        return 0.0f;
    return static_cast<float>(ArithmeticExpression::Evaluate(attribute->value(), shared.mNumericConstants));
}

bool StepBool(const rapidxml::xml_node<char>& node, const char* name, bool fallback)
{
    const auto* attribute = node.first_attribute(name);
    return attribute != nullptr ? XmlTools::ParseBool(attribute->value(), "step", name) : fallback;
}

/// `value` moved from `from` towards `to`, never past `to`.
int NotPast(int value, int from, int to)
{
    return from <= to ? std::min(value, to) : std::max(value, to);
}
} // namespace

MultipleStepComponentAnimator::MultipleStepComponentAnimator(
    const std::string& name, SmartComponent* root, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<uint32_t>& paramIds, const std::vector<std::string>& paramNames, bool oneWay, Steps steps,
    std::map<SmartComponent*, int> initSteps)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mRoot(root), mIsOneWay(oneWay),
      mSteps(std::move(steps)), mInitSteps(std::move(initSteps))
{
    if (paramIds.size() == 1)
        mDisableParamId = paramIds.front();
    else
        for (std::size_t i = 0; i < paramIds.size(); ++i)
        {
            // The role the layout gave the parameter, else the parameter's own name.
            const std::string role = i < paramNames.size() ? paramNames[i] : GetParamName(paramIds[i]);
            if (role.find("Disable") != std::string::npos)
                mDisableParamId = paramIds[i];
            else if (role.find("Position") != std::string::npos)
                mPositionParamId = paramIds[i];
        }
    RegisterSignal("mscompanim_isrunning", DeclarativeUI::e_void_int, &mRunningSignal);
    RegisterSignal("mscompanim_ended", DeclarativeUI::e_void_void, &mEndedSignal);
    RegisterSignal("mscompanim_direction", DeclarativeUI::e_void_int, &mDirectionSignal);
    RegisterSlot<void(int)>("animate", DeclarativeUI::e_void_int, [this](int value) { Animate(value > 0 ? 1 : value); });
    RegisterSlot<void()>("animateVoid", DeclarativeUI::e_void_void, [this] { Animate(1); });
    RegisterSlot<void()>("interuptVoid", DeclarativeUI::e_void_void, [this] { Interrupt(); });
    if (mRoot != nullptr)
        mRoot->AddListener(this);
    for (const auto& entry : mSteps)
        entry.first->AddListener(this);
}

MultipleStepComponentAnimator::~MultipleStepComponentAnimator()
{
    ReleaseLifeToken();
    stopTimer();
}

std::unique_ptr<MultipleStepComponentAnimator> MultipleStepComponentAnimator::Create(const rapidxml::xml_node<char>& node,
                                                                                     const std::string& name,
                                                                                     DeclarativeUI::SShared& shared)
{
    SmartComponent* root = shared.mRootComponent;
    if (const auto* component = node.first_attribute("component"))
    {
        root = shared.FindComponent(component->value());
        if (root == nullptr)
            KORVANE_THROW(std::string("The Animator root component ") + component->value() + " has not been found.");
    }
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    std::vector<std::string> names = parameters.names;
    if (ids.empty() && parameters.id != SParameterAttribute::kNoParameter)
    {
        ids.push_back(parameters.id);
        names.push_back(parameters.name);
    }
    bool oneWay = false;
    if (const auto* attribute = node.first_attribute("is-one-way"))
        oneWay = XmlTools::GetBoolAttribute(attribute, "ms-component-animator", shared.mNumericConstants);

    Steps steps;
    std::map<SmartComponent*, int> initSteps;
    for (const auto* child = node.first_node("smartcomponent"); child != nullptr;
         child = child->next_sibling("smartcomponent"))
    {
        const auto* title = child->first_attribute("title");
        RequireAttribute(title, KORVANE_FILE, __LINE__, "title");
        SmartComponent* component = shared.FindComponent(title->value());
        if (component == nullptr)
            throw CException(std::string("[MultipleStepComponentAnimator] Unknown component ") + title->value(),
                             "Create", __LINE__);
        std::vector<AnimationStep>& list = steps[component];
        for (const auto* stepNode = child->first_node("step"); stepNode != nullptr;
             stepNode = stepNode->next_sibling("step"))
        {
            const auto* time = stepNode->first_attribute("time-ms");
            if (time == nullptr)
                continue;
            AnimationStep step;
            step.initialX = StepExpression(*stepNode, "initial-pos-x", shared);
            step.initialY = StepExpression(*stepNode, "initial-pos-y", shared);
            step.initialWidth = StepExpression(*stepNode, "initial-width", shared);
            step.initialHeight = StepExpression(*stepNode, "initial-height", shared);
            step.finalX = StepExpression(*stepNode, "final-pos-x", shared);
            step.finalY = StepExpression(*stepNode, "final-pos-y", shared);
            step.finalWidth = StepExpression(*stepNode, "final-width", shared);
            step.finalHeight = StepExpression(*stepNode, "final-height", shared);
            step.timeMs = static_cast<float>(std::atof(time->value()));
            if (const auto* easing = stepNode->first_attribute("easing"))
                step.easing = static_cast<int>(EasingTypeFromName(easing->value()));
            step.drawAsImage = StepBool(*stepNode, "draw-as-image", true);
            step.toFront = StepBool(*stepNode, "to-front", false);
            step.noStart = StepExpression(*stepNode, "no-start", shared) != 0.0f;
            list.push_back(step);
        }
        const int initStep =
            child->first_attribute("init-step") != nullptr ? static_cast<int>(StepExpression(*child, "init-step", shared)) : -1;
        if (initStep != -1)
            initSteps[component] = initStep;
    }
    return std::make_unique<MultipleStepComponentAnimator>(name, root, shared.mGenerator, ids, names, oneWay,
                                                           std::move(steps), std::move(initSteps));
}

void MultipleStepComponentAnimator::PlaceAt(SmartComponent* component, float x, float y, float w, float h)
{
    const float width = mRoot != nullptr ? static_cast<float>(mRoot->getWidth()) : 0.0f;
    const float height = mRoot != nullptr ? static_cast<float>(mRoot->getHeight()) : 0.0f;
    component->setBounds(static_cast<int>(x * width), static_cast<int>(y * height), static_cast<int>(w * width),
                         static_cast<int>(h * height));
    component->UpdateRelativeBounds();
}

void MultipleStepComponentAnimator::StartComponentAnimation(SmartComponent* component, int direction)
{
    if (direction == 0 && mIsOneWay)
        return;
    const std::vector<AnimationStep>& steps = mSteps[component];
    if (steps.empty())
        return;
    if (mDisabled)
    {
        const AnimationStep& step = direction != 0 ? steps.back() : steps.front();
        if (step.toFront)
            component->toFront(false);
        if (direction != 0)
            PlaceAt(component, step.finalX, step.finalY, step.finalWidth, step.finalHeight);
        else
            PlaceAt(component, step.initialX, step.initialY, step.initialWidth, step.initialHeight);
        return;
    }
    if (const auto found = mRunningSteps.find(component); found != mRunningSteps.end())
    {
        RunningStep& record = found->second;
        if (record.running)
        {
            record.direction = 1 - record.direction;
            std::swap(record.start, record.end);
            record.elapsedMs = record.durationMs - record.elapsedMs;
        }
        return;
    }
    if (steps.front().drawAsImage)
    {
        component->mFrozen = true;
        component->mRefreshRequested = true;
    }
    if (direction != 0)
        StartStep(component, direction, -1);
    else
        StartStep(component, 0, static_cast<int>(steps.size()));
}

void MultipleStepComponentAnimator::StartStep(SmartComponent* component, int direction, int currentIndex)
{
    const std::vector<AnimationStep>& steps = mSteps[component];
    const int next = direction == 1 ? currentIndex + 1 : currentIndex - 1;
    RunningStep& record = mRunningSteps[component];
    if (next >= 0 && next < static_cast<int>(steps.size()))
    {
        const AnimationStep& s = steps[static_cast<std::size_t>(next)];
        const float w = mRoot != nullptr ? static_cast<float>(mRoot->getWidth()) : 0.0f;
        const float h = mRoot != nullptr ? static_cast<float>(mRoot->getHeight()) : 0.0f;
        float from[4] {s.initialX * w, s.initialY * h, s.initialWidth * w, s.initialHeight * h};
        float to[4] {s.finalX * w, s.finalY * h, s.finalWidth * w, s.finalHeight * h};
        if (direction != 1)
            std::swap(from, to);
        if (s.noStart)
        {
            from[0] = static_cast<float>(component->getX());
            from[1] = static_cast<float>(component->getY());
            from[2] = static_cast<float>(component->getWidth());
            from[3] = static_cast<float>(component->getHeight());
        }
        if (s.toFront)
            component->toFront(false);
        record.stepIndex = next;
        record.direction = direction;
        std::copy(std::begin(from), std::end(from), record.start);
        std::copy(std::begin(to), std::end(to), record.end);
        record.durationMs = s.timeMs;
        record.easing = s.easing;
        record.lastTickTime = 0;
        record.elapsedMs = 0;
        record.running = true;
        return;
    }
    std::fill(std::begin(record.start), std::end(record.start), -1.0f);
    std::fill(std::begin(record.end), std::end(record.end), -1.0f);
    record.durationMs = 0;
    record.easing = 0;
    record.elapsedMs = 0;
    record.running = false;
    if (!steps.empty() && steps.front().drawAsImage)
    {
        component->mFrozen = false;
        component->repaint();
    }
}

void MultipleStepComponentAnimator::EmitRunning(int value)
{
    mRunningSignal(value);
}

void MultipleStepComponentAnimator::EmitEnded()
{
    mEndedSignal();
}

void MultipleStepComponentAnimator::Tick()
{
    if (mDisabled)
    {
        stopTimer();
        EmitRunning(0);
        EmitEnded();
        return;
    }
    if (mRunningSteps.empty())
        return;
    const int64_t now = AnimationClockNanoseconds();
    bool anyRunning = false;
    // A step may place other components: walk a copy of the keys.
    std::vector<SmartComponent*> components;
    for (const auto& entry : mRunningSteps)
        components.push_back(entry.first);
    for (SmartComponent* component : components)
    {
        RunningStep& record = mRunningSteps[component];
        if (record.lastTickTime != 0)
            record.elapsedMs += static_cast<double>((now - record.lastTickTime) / 1000000);
        record.lastTickTime = now;
        if (record.start[0] != record.end[0] || record.start[1] != record.end[1])
        {
            const int duration = static_cast<int>(record.durationMs);
            const float t = duration == 0 ? 1.0f
                                          : std::min(1.0f, static_cast<float>(record.elapsedMs) /
                                                               static_cast<float>(duration));
            const float e = ApplyEasing(record.easing, t);
            int values[4];
            for (int i = 0; i < 4; ++i)
            {
                const int a = static_cast<int>(record.start[i]);
                const int b = static_cast<int>(record.end[i]);
                values[i] = NotPast(static_cast<int>(static_cast<float>(a) + static_cast<float>(b - a) * e), a, b);
            }
            component->setBounds(values[0], values[1], values[2], values[3]);
            component->repaint();
            component->UpdateRelativeBounds();
        }
        if (record.elapsedMs > record.durationMs || record.durationMs == 0)
            StartStep(component, record.direction, record.stepIndex);
        if (mRunningSteps[component].running)
            anyRunning = true;
        startTimer(kTickMs);
        EmitRunning(1);
    }
    if (anyRunning)
        return;
    mRunningSteps.clear();
    stopTimer();
    EmitRunning(0);
    EmitEnded();
}

void MultipleStepComponentAnimator::Animate(int direction)
{
    stopTimer();
    for (const auto& entry : mSteps)
        StartComponentAnimation(entry.first, direction);
    mDirectionSignal(direction);
    Tick();
}

void MultipleStepComponentAnimator::Interrupt()
{
    mRunningSteps.clear();
    if (isTimerRunning())
    {
        stopTimer();
        EmitRunning(0);
    }
}

void MultipleStepComponentAnimator::UpdateViewFromModel(uint32_t paramId)
{
    DeclarativeUI::IParameterController* controller = GetParamController(paramId);
    const float v = std::clamp(controller != nullptr ? controller->GetValue() : 0.0f, 0.0f, 1.0f);
    if (paramId == mDisableParamId)
        mDisabled = v > 0.0f;
    if (paramId == mPositionParamId)
    {
        const bool forward = v >= 0.5f;
        if (forward != mDirection && mGuiLoaded)
        {
            mDirection = forward;
            stopTimer();
            for (const auto& entry : mSteps)
                StartComponentAnimation(entry.first, forward ? 1 : 0);
            mDirectionSignal(forward ? 1 : 0);
            Tick();
        }
    }
}

void MultipleStepComponentAnimator::onAllGUILoaded()
{
    for (const auto& [component, index] : mInitSteps)
    {
        const std::vector<AnimationStep>& steps = mSteps[component];
        if (index >= 0 && index < static_cast<int>(steps.size()))
        {
            const AnimationStep& s = steps[static_cast<std::size_t>(index)];
            PlaceAt(component, s.initialX, s.initialY, s.initialWidth, s.initialHeight);
        }
    }
    mGuiLoaded = true;
    if (mPositionParamId != kNoParam)
    {
        const bool disabled = mDisabled;
        mDisabled = true;
        UpdateViewFromModel(mPositionParamId);
        mDisabled = disabled;
    }
}

void MultipleStepComponentAnimator::onSmartComponentDeleted(SmartComponent* component)
{
    // A component that goes stops being animated; the root going ends everything.
    if (component == mRoot)
    {
        mRoot = nullptr;
        stopTimer();
        mRunningSteps.clear();
        mSteps.clear();
        mInitSteps.clear();
        return;
    }
    mRunningSteps.erase(component);
    mSteps.erase(component);
    mInitSteps.erase(component);
}

} // namespace Korvane::JuceKorvaneLib
