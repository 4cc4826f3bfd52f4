#include "widgets/sequencers/StepSequencer.h"

#include "lookandfeel/ALookAndFeel.h"
#include "lookandfeel/AColour.h"
#include "CLog.h"
#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/plain/Slider.h"

#include <CException.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr int kSequencerGradientSteps = 5;

juce::Colour StepColourAttribute(const SmartComponent& component, std::string_view name, juce::Colour fallback)
{
    if (const auto* entry = component.GetAttributesMap().Find(name); entry != nullptr && entry->mGetter)
        return entry->mGetter(component).AsColour();
    return fallback;
}

void SetStepColourAttribute(SmartComponent& component, std::string_view name, juce::Colour colour)
{
    if (const auto* entry = component.GetAttributesMap().Find(name); entry != nullptr && entry->mSetter)
        entry->mSetter(component, AttributeValue(colour));
}

juce::uint8 SequencerAlphaByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(std::lround(v * 255.0f));
}

uint64_t ReadStepCount(const char* attribute, const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style,
                   SShared& shared, uint64_t defaultValue)
{
    if (XMLUtils::FindAttributeWithFallback(attribute, &node, style) == nullptr)
        return defaultValue;
    const int value = XMLUtils::ReadIntAttribute(attribute, &node, style, 0, shared.mNumericConstants, 2147483647);
    if (value < 0)
        KORVANE_THROW(std::string("[StepSequencer] ") + attribute + " below 0");
    return static_cast<uint64_t>(value);
}
} // namespace

StepSequencer::SStepSequencerAttribute StepSequencer::GetStepSequencerAttribute(const rapidxml::xml_node<char>& node,
                                                                                SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    SStepSequencerAttribute a;
    a.stepCount = ReadStepCount("max-step", node, style, shared, 0);
    a.minLength = ReadStepCount("min-step", node, style, shared, 1);
    const auto colour = [&](const char* name, juce::Colour fallback) {
        return AColour::GetOptionalColourAttribute(name, &node, style, shared).value_or(fallback);
    };
    a.accentColour = colour("accent-color", a.accentColour);
    a.currentColour = colour("current-color", a.currentColour);
    a.axisColour = colour("axis-color", a.currentColour);
    const auto& constants = shared.mNumericConstants;
    const auto flag = [&](const char* name, bool value) {
        return XMLUtils::ReadBoolAttribute(name, &node, style, value, constants);
    };
    a.link = flag("link", a.link);
    a.accent = flag("accent", a.accent);
    a.glowOnAxis = flag("glow-on-axis", a.glowOnAxis);
    a.drawGradient = flag("draw-gradient", a.drawGradient);
    a.uniformStepsColour = flag("uniform-steps-color", a.uniformStepsColour);
    a.resetValue = XMLUtils::ReadFloatAttribute("reset-value", &node, style, constants, a.resetValue, 3.4028235e38f);
    if (a.drawGradient)
        a.gradientAlpha =
            XMLUtils::ReadFloatAttribute("gradient-alpha", &node, style, constants, a.gradientAlpha, 3.4028235e38f);
    return a;
}

std::unique_ptr<StepSequencer> StepSequencer::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const SStepSequencerAttribute attributes = GetStepSequencerAttribute(node, shared);
    auto sequencer = std::make_unique<StepSequencer>(name, attributes, shared.mGenerator, parameters.ids);
    sequencer->RegisterForMidiAssignment(*sequencer, shared);
    return sequencer;
}

StepSequencer::StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                             IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), ISmartComponentListener(name),
      mAttributes(attributes)
{
    const uint64_t n = mAttributes.stepCount;
    mLinkStart = mAttributes.link ? 2 : 1;
    mAccentStart = mLinkStart + static_cast<std::size_t>(n);
    if (n < 2)
        throw CException("Invalid number of steps, must be at least 2", "StepSequencer", __LINE__);
    // A sequence shorter than its shortest length would read the step past the last one.
    if (mAttributes.minLength > n)
        throw CException("[StepSequencer] min-step above max-step", "StepSequencer", __LINE__);
    if (mAttributes.link && paramIds.size() < n + 2)
        throw CException("[StepSequencer] Not enough link parameters given", "StepSequencer", __LINE__);
    if (mAttributes.accent && paramIds.size() < mAccentStart + n)
        throw CException("[StepSequencer] Not enough accent parameters given", "StepSequencer", __LINE__);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (mAttributes.link)
            mLinks.push_back(NormalisedValueAt(mLinkStart + i));
        if (mAttributes.accent)
            mAccents.push_back(NormalisedValueAt(mAccentStart + i));
    }
    // A list parameter gives its item; a continuous one is read as every later reading does.
    ReadModel();
    const auto item = [this](int at, int64_t& into, int64_t lo, int64_t hi) {
        const IParameterController* controller = GetParamControllerAt(at);
        const int items = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
        if (items <= 0)
            return;
        const int index = std::clamp(static_cast<int>(controller->GetValue() * static_cast<float>(items)), 0, items - 1);
        into = std::clamp<int64_t>(index, lo, hi);
    };
    item(1, mCurrentStep, 0, static_cast<int64_t>(n) - 1);
    item(0, mLength, static_cast<int64_t>(mAttributes.minLength), static_cast<int64_t>(n));
    mRandom = [] { return juce::Random::getSystemRandom().nextFloat(); };

    RegisterSlot<void(int)>("SelectCurrentTool", e_void_int, [this](int tool) { SelectCurrentTool(tool); });
    RegisterSlot<void()>("EraseAll", e_void_void, [this] { EraseAll(); });
    RegisterSlot<void()>("Randomize", e_void_void, [this] { Randomize(); });
    RegisterSlot<void()>("ShiftLeft", e_void_void, [this] { Shift(true); });
    RegisterSlot<void()>("ShiftRight", e_void_void, [this] { Shift(false); });
}

StepSequencer::~StepSequencer()
{
    // No step keeps a gesture open at the host past the sequencer.
    CloseStepGestures();
    for (auto& step : mSteps)
        if (step != nullptr)
            step->RemoveListener(this);
}

float StepSequencer::NormalisedValueAt(std::size_t index)
{
    const IParameterController* controller = GetParamControllerAt(static_cast<int>(index));
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void StepSequencer::UpdateAfterChildrenLoading()
{
    std::vector<SmartComponent*> children;
    CollectChildComponents(children, false);
    if (children.size() != GetStepCount())
        throw CException("Incompatible number of steps and sliders in sequencer", "StepSequencer", __LINE__);
    mBackgroundColour = StepColourAttribute(*children.front(), "bg-color", juce::Colour(0x00000000u));
    mNormalStepColour = StepColourAttribute(*children.front(), "fg-color", juce::Colour(0x00000000u));
    mInactiveColour = StepColourAttribute(*children.front(), "disable-color", juce::Colour(0x00000000u));
    mSteps.clear();
    mStepWidths.clear();
    for (SmartComponent* child : children)
    {
        child->AddListener(this);
        mSteps.emplace_back(child);
        if (mAttributes.link)
            mStepWidths.push_back(child->getWidth());
    }
    HandStepsTheirDrags(false);
    // The steps show the playing step, accents and ties from the start.
    RecolourSteps();
}

void StepSequencer::HandStepsTheirDrags(bool own)
{
    for (auto& step : mSteps)
    {
        if (auto* slider = dynamic_cast<Slider*>(step.getComponent()))
        {
            slider->SetOwnDrag(own);
            slider->SetUnboundedDrag(own);
        }
        else if (auto* islider = dynamic_cast<ISlider*>(step.getComponent()))
        {
            islider->SetOwnDrag(own);
            islider->SetUnboundedDrag(own);
        }
    }
}

void StepSequencer::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mAttributes.link)
    {
        mStepWidths.clear();
        for (auto& step : mSteps)
            mStepWidths.push_back(step != nullptr ? step->getWidth() : 0);
    }
    RecolourSteps();
}

void StepSequencer::ReadModel()
{
    const std::size_t n = GetStepCount();
    for (std::size_t i = 0; i < n; ++i)
    {
        if (mAttributes.link && i < mLinks.size())
            mLinks[i] = NormalisedValueAt(mLinkStart + i);
        if (mAttributes.accent && i < mAccents.size())
            mAccents[i] = NormalisedValueAt(mAccentStart + i);
    }
    const float step = NormalisedValueAt(1);
    mCurrentStep = std::clamp<int64_t>(static_cast<int64_t>(step * static_cast<float>(n)), 0, static_cast<int64_t>(n) - 1);
    const float minimum = static_cast<float>(mAttributes.minLength);
    const float length = minimum + (static_cast<float>(n) - minimum) * NormalisedValueAt(0);
    mLength = std::clamp<int64_t>(std::lround(length), static_cast<int64_t>(mAttributes.minLength), static_cast<int64_t>(n));
}

void StepSequencer::RecolourSteps()
{
    const std::size_t n = std::min(GetStepCount(), mSteps.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        SmartComponent* step = mSteps[i];
        if (step == nullptr)
            continue;
        juce::Colour colour = mNormalStepColour;
        if (static_cast<int64_t>(i) == mCurrentStep)
            colour = mAttributes.currentColour;
        else if (mAttributes.accent && i < mAccents.size() && mAccents[i] > 0.0f)
            colour = mAttributes.accentColour;
        if (StepColourAttribute(*step, "fg-color", colour) != colour)
        {
            SetStepColourAttribute(*step, "fg-color", colour);
            step->repaint();
        }
    }
    if (!mAttributes.link)
        return;
    for (std::size_t i = 0; i + 1 < n && i < mStepWidths.size(); ++i)
    {
        SmartComponent* step = mSteps[i];
        SmartComponent* next = mSteps[i + 1];
        if (step == nullptr || next == nullptr)
            continue;
        const int width = i < mLinks.size() && mLinks[i] > 0.0f ? next->getX() - step->getX() : mStepWidths[i];
        if (step->getWidth() != width)
            step->SetWidth(width);
    }
}

void StepSequencer::Refresh()
{
    ReadModel();
    RecolourSteps();
    repaint();
}

void StepSequencer::UpdateViewFromModel(uint32_t)
{
    Refresh();
}

std::size_t StepSequencer::StepAt(int x) const
{
    const std::size_t n = GetStepCount();
    if (mSteps.empty())
        return 0;
    std::size_t found = mSteps.size() - 1;
    for (std::size_t i = 0; i + 1 < mSteps.size(); ++i)
        if (mSteps[i + 1] != nullptr && mSteps[i + 1]->getX() > x)
        {
            found = i;
            break;
        }
    return std::min(found, n - 1);
}

void StepSequencer::PaintContent(juce::Graphics& g)
{
    juce::Colour c(0x00000000u);
    for (std::size_t i = 0; i < mSteps.size(); ++i)
    {
        if (i % 4 == 0)
        {
            if (c != mBackgroundColour)
                c = mBackgroundColour;
            else if (!mAttributes.uniformStepsColour)
                c = c.withAlpha(static_cast<juce::uint8>(std::min(255L, std::lround(c.getAlpha() * 0.6))));
        }
        if (mSteps[i] != nullptr)
        {
            g.setColour(c);
            g.fillRect(mSteps[i]->getBounds());
        }
    }
}

void StepSequencer::PaintDebugOutline(juce::Graphics& g)
{
    if (mSteps.empty() || mSteps.front() == nullptr || mSteps.back() == nullptr)
        return SmartComponent::PaintDebugOutline(g);
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    g.saveState();
    const int left = mSteps.front()->getX();
    g.reduceClipRegion(left, 0, mSteps.back()->getRight() - left, getHeight());
    const float axisY = H * 0.5f;
    if (mAttributes.glowOnAxis)
    {
        juce::Path axis;
        axis.startNewSubPath(0.0f, axisY);
        axis.lineTo(W, axisY);
        ALookAndFeel::GetInstance()->DrawGlowingStroke(g, axis, mAttributes.axisColour, 2.0f, 16.0f);
    }
    else
    {
        g.setColour(mAttributes.axisColour);
        g.drawLine(0.0f, axisY, W, axisY, 2.0f);
    }
    const std::size_t playing = static_cast<std::size_t>(std::max<int64_t>(0, mCurrentStep));
    if (mAttributes.drawGradient && playing < mSteps.size() && mSteps[playing] != nullptr)
    {
        const float r = static_cast<float>(mSteps[playing]->getRight());
        const float w = static_cast<float>(mSteps[playing]->getWidth());
        const float from = r - kSequencerGradientSteps * w;
        juce::ColourGradient gradient(juce::Colours::transparentWhite, from, 0.0f,
                                      mAttributes.axisColour.withAlpha(SequencerAlphaByte(mAttributes.gradientAlpha)), r, 0.0f,
                                      false);
        g.setGradientFill(gradient);
        const float x = playing < static_cast<std::size_t>(kSequencerGradientSteps) ? 0.0f : from;
        g.fillRect(juce::Rectangle<float>(x, 0.0f, r - x, H));
    }
    const std::size_t length = static_cast<std::size_t>(std::max<int64_t>(0, mLength));
    if (length < mSteps.size() && mSteps[length] != nullptr)
    {
        const auto from = mSteps[length]->getBounds().getTopLeft();
        const auto to = mSteps.back()->getBounds().getBottomRight();
        g.setColour(mInactiveColour);
        g.fillRect(juce::Rectangle<int>(from, to));
    }
    SmartComponent::PaintDebugOutline(g);
    if (!IsEnabledWithAncestors())
    {
        g.setColour(mDisabledColour);
        g.fillRect(0, 0, getWidth(), getHeight());
    }
    g.restoreState();
}

// ---- Mouse: the steps' presses, drags and releases, turned into edits by the active tool ------

void StepSequencer::onSmartComponentMouseDown(SmartComponent* step, const juce::MouseEvent& event)
{
    if (step == nullptr)
        return;
    const int x = juce::roundToInt(event.position.x) + step->getX();
    const int y = juce::roundToInt(event.position.y) + step->getY();
    if (x < 0 || y < 0)
        return;
    mPressed = true;
    if (event.mods.isPopupMenu() && mActiveTool == kDraw)
    {
        // This one gesture belongs to the sliders themselves.
        mActiveTool = kSlidersThemselves;
        HandStepsTheirDrags(true);
    }
    mPressStep = mMouseStep = StepAt(x);
    const float H = static_cast<float>(std::max(1, getHeight()));
    mPressValue = (H - static_cast<float>(y)) / H;
    ApplyTool(x, y);
    // The tools write only the steps' own values: length, playing step, ties and accents stay.
    repaint();
}

void StepSequencer::onSmartComponentMouseDrag(SmartComponent* step, const juce::MouseEvent& event)
{
    if (step == nullptr || mActiveTool == kSlidersThemselves || !mPressed)
        return;
    const int x = step->getX() + juce::roundToInt(event.mouseDownPosition.x) + event.getDistanceFromDragStartX();
    const int y = juce::roundToInt(event.position.y) + step->getY();
    mMouseStep = StepAt(x);
    if (mMouseStep != mPressStep && mPressStep < mSteps.size() && mSteps[mPressStep] != nullptr)
    {
        SmartComponent* pressed = mSteps[mPressStep];
        pressed->mouseExit(event);
        if (auto* view = dynamic_cast<IViewControlled*>(pressed))
            view->mTooltipEnabled = false;
    }
    ApplyTool(x, y);
    repaint();
}

void StepSequencer::onSmartComponentMouseUp(SmartComponent* step, const juce::MouseEvent& event)
{
    if (mActiveTool == kSlidersThemselves)
    {
        mActiveTool = mSelectedTool;
        HandStepsTheirDrags(false);
    }
    if (event.mods.isPopupMenu())
        mActiveTool = mSelectedTool;
    if (auto* view = dynamic_cast<IViewControlled*>(step))
        view->mTooltipEnabled = true;
    if (mPressStep < mSteps.size() && mSteps[mPressStep] != nullptr)
        if (auto* view = dynamic_cast<IViewControlled*>(mSteps[mPressStep].getComponent()))
            view->mTooltipEnabled = true;
    mPressed = false;
    // Every step the gesture touched, the released one included, ends its host gesture here.
    CloseStepGestures();
}

void StepSequencer::ApplyTool(int x, int y)
{
    if (x < 0)
        return;
    const float H = static_cast<float>(std::max(1, getHeight()));
    mMouseValue = std::clamp((H - static_cast<float>(y)) / H, 0.0f, 1.0f);
    switch (mActiveTool)
    {
        case kDraw:
            SetStepValue(mMouseStep, mMouseValue);
            break;
        case kLine:
        {
            std::size_t lo = mPressStep, hi = mMouseStep;
            float vlo = mPressValue, vhi = mMouseValue;
            if (hi < lo)
            {
                std::swap(lo, hi);
                std::swap(vlo, vhi);
            }
            const std::size_t n = hi - lo;
            if (n == 0)
            {
                SetStepValue(mMouseStep, mMouseValue);
                break;
            }
            for (std::size_t k = 0; k <= n; ++k)
                SetStepValue(lo + k, vlo + static_cast<float>(k) * (vhi - vlo) * (1.0f / static_cast<float>(n)));
            break;
        }
        case kErase:
            SetStepValue(mMouseStep, mAttributes.resetValue);
            break;
        default:
            break;
    }
}

// ---- Values and gestures ----------------------------------------------------------------------

void StepSequencer::OpenStepGesture(SmartComponent& step)
{
    const bool touched = std::any_of(mTouched.begin(), mTouched.end(), [&](const StepPointer& p) { return p == &step; });
    if (touched)
        return;
    mTouched.emplace_back(&step);
    if (auto* slider = dynamic_cast<Slider*>(&step))
        slider->OpenGesture();
    else if (auto* islider = dynamic_cast<ISlider*>(&step))
        islider->OpenEdit(islider->GetCurrentParamId());
}

void StepSequencer::CloseStepGestures()
{
    auto touched = std::move(mTouched);
    mTouched.clear();
    for (auto& step : touched)
    {
        if (step == nullptr)
            continue;
        if (auto* slider = dynamic_cast<Slider*>(step.getComponent()))
            slider->CloseGesture();
        else if (auto* islider = dynamic_cast<ISlider*>(step.getComponent()))
            islider->CloseEdit();
    }
}

void StepSequencer::SetStepValue(std::size_t index, float value)
{
    if (index >= GetStepCount() || index >= mSteps.size() || mSteps[index] == nullptr)
        return;
    // The one place a step is written: NaN changes nothing, the rest stays inside 0..1.
    if (std::isnan(value))
        return;
    const float position = std::clamp(value, 0.0f, 1.0f);
    SmartComponent& step = *mSteps[index];
    if (auto* slider = dynamic_cast<Slider*>(&step))
    {
        OpenStepGesture(step);
        slider->SetValueFromPosition(position);
    }
    else if (auto* islider = dynamic_cast<ISlider*>(&step))
    {
        const uint32_t id = islider->GetCurrentParamId();
        if (islider->FindController(id) == nullptr)
            return;
        OpenStepGesture(step);
        islider->QuantizeValue(id, islider->GetMappingFor(id, true), false, position);
    }
}

float StepSequencer::GetStepPosition(std::size_t index)
{
    if (index >= mSteps.size() || mSteps[index] == nullptr)
        return 0.0f;
    if (auto* slider = dynamic_cast<Slider*>(mSteps[index].getComponent()))
        return slider->GetShownPosition();
    if (auto* islider = dynamic_cast<ISlider*>(mSteps[index].getComponent()))
        return islider->GetVisualValue(islider->GetCurrentParamId());
    return 0.0f;
}

void StepSequencer::RunSlot(const std::function<void()>& body)
{
    body();
    // Outside a press the slot's edits are one gesture of their own; inside one, the release
    // ends them with the rest.
    if (!mPressed)
        CloseStepGestures();
    Refresh();
}

void StepSequencer::SelectCurrentTool(int tool)
{
    if (tool < kDraw || tool > kErase)
        return;
    mSelectedTool = mActiveTool = tool;
}

void StepSequencer::EraseAll()
{
    RunSlot([this] {
        for (std::size_t i = 0; i < GetStepCount(); ++i)
            SetStepValue(i, mAttributes.resetValue);
    });
}

void StepSequencer::Randomize()
{
    RunSlot([this] {
        for (std::size_t i = 0; i < GetStepCount(); ++i)
            SetStepValue(i, mRandom ? mRandom() : 0.0f);
    });
}

void StepSequencer::Shift(bool left)
{
    const int64_t length = std::min<int64_t>(mLength, static_cast<int64_t>(mSteps.size()));
    if (length < 2)
        return;
    std::vector<float> values;
    for (int64_t i = 0; i < length; ++i)
        values.push_back(GetStepPosition(static_cast<std::size_t>(i)));
    if (left)
        std::rotate(values.begin(), values.begin() + 1, values.end());
    else
        std::rotate(values.rbegin(), values.rbegin() + 1, values.rend());
    RunSlot([&] {
        for (std::size_t i = 0; i < values.size(); ++i)
            SetStepValue(i, values[i]);
    });
}

void StepSequencer::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!IsEnabledWithAncestors())
    {
        mPressed = false;
        CloseStepGestures();
    }
}

void StepSequencer::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (!isVisible())
    {
        mPressed = false;
        CloseStepGestures();
    }
}

} // namespace Korvane::JuceKorvaneLib
