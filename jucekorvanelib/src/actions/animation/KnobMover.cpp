#include "actions/animation/KnobMover.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "images/KorvaneImageManager.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/views/ImageSlider.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
constexpr float kMiddle = 0.5f;

/// Opacity t as the toolkit's alpha, notified only when it changes.
void SetFakeOpacity(SmartComponent& component, float t)
{
    const int a = std::clamp(static_cast<int>(std::nearbyint(t * 255.0f)), 0, 255);
    const float alpha = static_cast<float>(a) / 255.0f;
    if (component.getAlpha() != alpha)
        component.setAlpha(alpha);
}
} // namespace

FakeSlider::FakeSlider(ISlider* real)
    : SmartComponent("Fake " + (real != nullptr ? real->GetComponentName() : std::string())), mReal(real)
{
    setInterceptsMouseClicks(false, false);
}

FakeSlider::~FakeSlider()
{
    mReal = nullptr;
}

ISlider* FakeSlider::GetReal() const
{
    return mReal.getComponent();
}

void FakeSlider::PaintContent(juce::Graphics& g)
{
    auto* strip = dynamic_cast<ImageSlider*>(mReal.getComponent());
    if (strip == nullptr)
        return;
    const int frames = strip->mNbImages;
    const int frame = frames <= 0 ? 1
                                  : std::max(0, std::min(frames - 1, static_cast<int>(static_cast<float>(frames) *
                                                                                       mCurrentValue))) + 1;
    const std::string path = strip->GetImagePathOf("image");
    const juce::Image image =
        path.empty() ? juce::Image()
                     : KorvaneImageManager::GetInstance()->GetImageFromStrip(path, static_cast<uint32_t>(frame));
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat());
}

FakeComponent::FakeComponent(SmartComponent* real)
    : SmartComponent("Fake " + (real != nullptr ? real->GetComponentName() : std::string())), mReal(real)
{
    setInterceptsMouseClicks(false, false);
}

FakeComponent::~FakeComponent()
{
    mReal = nullptr;
}

void FakeComponent::PaintContent(juce::Graphics& g)
{
    if (mReal != nullptr)
        mReal->PaintContent(g);
}

KnobMover::KnobMover(const std::string& name, SmartComponent* overlay, int timeMs, int nbStep, std::string type)
    : ISmartComponentListener(name), mComponent(overlay), mTimeMs(timeMs), mNbStep(nbStep), mType(std::move(type))
{
    RegisterSignal("AnimationEnded", DeclarativeUI::e_void_void, &mEndedSignal);
    RegisterSignal("AnimationLastStep", DeclarativeUI::e_void_void, &mLastStepSignal);
    RegisterSlot<void()>("StartAnimation", DeclarativeUI::e_void_void, [this] { StartAnimation(); });
    RegisterSlot<void()>("StopAnimation", DeclarativeUI::e_void_void, [this] { StopAnimation(); });
    if (mComponent != nullptr)
        mComponent->AddListener(this);
}

KnobMover::~KnobMover()
{
    ReleaseLifeToken();
    stopTimer();
    DeleteFakes();
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
}

std::unique_ptr<KnobMover> KnobMover::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                             SmartComponent* overlay, DeclarativeUI::SShared& shared)
{
    const auto* time = node.first_attribute("time-ms");
    RequireAttribute(time, KORVANE_FILE, __LINE__, "time-ms");
    const auto* steps = node.first_attribute("nb-step");
    RequireAttribute(steps, KORVANE_FILE, __LINE__, "nb-step");
    const auto* type = node.first_attribute("type");
    RequireAttribute(type, KORVANE_FILE, __LINE__, "type");
    const std::string typeText = type->value();
    if (typeText != "show" && typeText != "hide")
        KORVANE_THROW("Invalid type for knob mover: valid types are 'show' and 'hide'.");
    const int nbStep = std::atoi(steps->value());
    // The tick period and each step divide by the number of steps.
    if (nbStep < 1)
        KORVANE_THROW("Knob mover " + name + ": nb-step must be at least 1");
    auto mover = std::make_unique<KnobMover>(name, overlay, std::atoi(time->value()), nbStep, typeText);
    mover->GetComponents(node, shared);
    return mover;
}

void KnobMover::DeleteFakes()
{
    for (auto& fake : mFakeSliders)
        if (fake->getParentComponent() != nullptr)
            fake->getParentComponent()->removeChildComponent(fake.get());
    for (auto& fake : mFakeComponents)
        if (fake->getParentComponent() != nullptr)
            fake->getParentComponent()->removeChildComponent(fake.get());
    mFakeSliders.clear();
    mFakeComponents.clear();
}

void KnobMover::GetComponents(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared)
{
    DeleteFakes();
    for (const auto* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string element(child->name(), child->name_size());
        if (element != "knob" && element != "smartcomponent")
            KORVANE_THROW("[Fake Animator] Unknown node " + element);
        const auto* title = child->first_attribute("title");
        RequireAttribute(title, KORVANE_FILE, __LINE__, "title");
        const std::string name = LookupOrSubstitute(title->value(), shared.mStringConstants);
        SmartComponent* real = shared.FindComponent(name);
        if (real == nullptr)
            KORVANE_THROW("The child component " + name + " has not been found.");
        if (element == "knob")
        {
            auto* slider = dynamic_cast<ISlider*>(real);
            if (slider == nullptr)
                KORVANE_THROW("The child component " + name + " is not a slider.");
            mFakeSliders.push_back(std::make_unique<FakeSlider>(slider));
        }
        else
            mFakeComponents.push_back(std::make_unique<FakeComponent>(real));
    }
    const auto place = [this](SmartComponent& fake, const SmartComponent* real) {
        if (real != nullptr)
            fake.setBounds(real->getBounds());
        if (mComponent != nullptr)
            mComponent->addChildComponent(fake, -1);
        fake.setVisible(false);
    };
    for (auto& fake : mFakeSliders)
        place(*fake, fake->GetReal());
    for (auto& fake : mFakeComponents)
        place(*fake, fake->GetReal());
    if (mComponent != nullptr)
        mComponent->setVisible(false);
}

float KnobMover::ShownValue(ISlider& slider)
{
    DeclarativeUI::IParameterController* controller = slider.FindController(ISlider::kNoParam);
    float v = controller != nullptr ? controller->GetValue() : 0.0f;
    const int k = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    if (k > 0)
        v = k == 1 ? 0.0f
                   : static_cast<float>(std::clamp(static_cast<int>(v * static_cast<float>(k)), 0, k - 1)) /
                         static_cast<float>(k - 1);
    return slider.mReverse ? 1.0f - v : v;
}

void KnobMover::StartAnimation()
{
    if (mComponent == nullptr)
        return;
    stopTimer();
    const bool show = mType == "show";
    for (auto& fake : mFakeSliders)
    {
        if (ISlider* real = fake->GetReal())
        {
            const float v = ShownValue(*real);
            fake->mStartValue = fake->mCurrentValue = show ? kMiddle : v;
            fake->mTargetValue = show ? v : kMiddle;
            if (fake->getBounds() != real->getBounds())
                fake->setBounds(real->getBounds());
        }
        else
            fake->mStartValue = fake->mTargetValue = fake->mCurrentValue = kMiddle;
        fake->setVisible(true);
    }
    for (auto& fake : mFakeComponents)
    {
        if (SmartComponent* real = fake->GetReal(); real != nullptr && fake->getBounds() != real->getBounds())
            fake->setBounds(real->getBounds());
        fake->setVisible(true);
        SetFakeOpacity(*fake, show ? 0.0f : 1.0f);
    }
    mComponent->setVisible(true);
    startTimer(std::max(1, mTimeMs / mNbStep));
}

void KnobMover::StopAnimation()
{
    if (mComponent != nullptr)
        stopTimer();
}

void KnobMover::Tick()
{
    const int n = mNbStep;
    if (mStepCounter < n - 1)
    {
        if (mStepCounter == n - 2)
            mLastStepSignal();
        for (auto& fake : mFakeSliders)
            fake->mCurrentValue += (1.0f / static_cast<float>(n)) * (fake->mTargetValue - fake->mStartValue);
        const float share = static_cast<float>(mStepCounter) / static_cast<float>(n);
        const float t = mType == "hide" ? 1.0f - share : share;
        for (auto& fake : mFakeComponents)
            SetFakeOpacity(*fake, t);
        if (mComponent != nullptr)
            mComponent->repaint();
        ++mStepCounter;
        return;
    }
    stopTimer();
    for (auto& fake : mFakeSliders)
        fake->setVisible(false);
    mEndedSignal();
    mStepCounter = 0;
    if (mComponent != nullptr)
        mComponent->setVisible(false);
}

void KnobMover::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != mComponent)
        return;
    stopTimer();
    // The overlay's child table does not own the stand-ins: they go with the mover.
    DeleteFakes();
    mComponent = nullptr;
}

} // namespace Korvane::JuceKorvaneLib
