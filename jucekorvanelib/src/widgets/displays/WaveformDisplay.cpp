#include "widgets/displays/WaveformDisplay.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"
#include "widgets/envelopes/EnvelopeDrawing.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

// ---- The waveform -----------------------------------------------------------------------------------

void WaveformDisplay::Register()
{
    ComponentFactory::AddComponent("waveformdisplay", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<WaveformDisplay> WaveformDisplay::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    auto display = std::make_unique<WaveformDisplay>(name, shared.mGenerator, parameters.ids);
    if (parameters.ids.size() != parameters.names.size())
        throw std::runtime_error("The lists of param id and param name must have the same size");
    for (std::size_t i = 0; i < parameters.ids.size(); ++i)
        display->mParamNames[parameters.ids[i]] = parameters.names[i];
    if (const auto* wave = node.first_attribute("wave-color"))
        display->mWaveColour = AColour::GetColourFromAttribute(wave, shared);
    if (const auto* centered = node.first_attribute("centered"))
        display->mCentered = XmlTools::ParseBool(XMLUtils::AttributeText(centered), "waveformdisplay", "centered");
    if (const auto* axis = node.first_attribute("axis-color"))
        display->mAxisColour = AColour::GetColourFromAttribute(axis, shared);
    return display;
}

WaveformDisplay::WaveformDisplay(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
}

void WaveformDisplay::UpdateAfterChildrenLoading()
{
    mHeightAtLoad = getHeight();
    SmartComponent::UpdateLayout();
}

void WaveformDisplay::UpdateViewFromModel(uint32_t paramId)
{
    // The refresh of every parameter (-1) and ids of no role only repaint.
    const auto found = mParamNames.find(paramId);
    if (found != mParamNames.end())
        if (auto* controller = GetParamController(paramId))
        {
            const float value = controller->GetValue();
            if (found->second == "WaveForm" && std::isfinite(value))
                mWaveform = static_cast<int>(std::clamp(value * 4.0f, -1.0f, 5.0f));
            else if (found->second == "Phase" && std::isfinite(value))
                mPhase = value;
        }
    repaint();
}

std::vector<float> WaveformDisplay::Samples(int waveform, float phase, bool centered, int width)
{
    std::vector<float> v;
    if (width <= 0 || waveform < 0 || waveform > 4)
        return v;
    v.resize(static_cast<std::size_t>(width));
    const float c = 1.0f / static_cast<float>(width);
    auto wrap = [](float t) {
        const float e = std::fmod(t, 1.0f);
        return e < 0.0f ? e + 1.0f : e;
    };
    for (int i = 0; i < width; ++i)
    {
        const float t = static_cast<float>(i) * c + phase;
        float value = 0.0f;
        switch (waveform)
        {
        case 0: value = centered ? std::sin(6.2831855f * t) : -std::sin(6.2831855f * t); break;
        case 1:
        {
            const float e = wrap(t + (centered ? 0.0f : 0.5f));
            value = e < 0.5f ? 4.0f * e - 1.0f : 3.0f - 4.0f * e;
            break;
        }
        case 2: value = 2.0f * wrap(t + (centered ? 0.5f : 0.0f)) - 1.0f; break;
        case 3: value = 1.0f - 2.0f * wrap(t + (centered ? 0.5f : 0.0f)); break;
        default: value = wrap(t + (centered ? 0.0f : 0.5f)) < 0.5f ? 1.0f : -1.0f; break;
        }
        v[static_cast<std::size_t>(i)] = value;
    }
    return v;
}

juce::Path WaveformDisplay::CurvePath() const
{
    juce::Path path;
    const std::vector<float> v = Samples(mWaveform, mPhase, mCentered, getWidth());
    if (v.empty())
        return path;
    float n = 1.0f;
    for (float value : v)
        n = std::max(n, std::fabs(value));
    const float h = static_cast<float>(getHeight());
    const float hh = (h - 10.0f) * 0.5f;
    auto y = [&](float value) { return std::trunc(value * hh / n + hh) + 5.0f; };
    path.startNewSubPath(-100.0f, h);
    path.lineTo(-50.0f, y(v.front()));
    for (std::size_t i = 0; i < v.size(); ++i)
        path.lineTo(static_cast<float>(i), y(v[i]));
    return path;
}

void WaveformDisplay::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    juce::Graphics::ScopedSaveState state(g);
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(mAxisColour);
    if (w > 0)
        g.fillRect(0, h / 2, w, 1);
    if (mCentered && h > 0)
        g.fillRect(w / 2, 0, 1, h);
    juce::Path path = CurvePath();
    if (path.isEmpty())
        return;
    // A display that was 0 high when loaded draws at its own scale.
    const float s = mHeightAtLoad > 0 ? static_cast<float>(h) / static_cast<float>(mHeightAtLoad) : 1.0f;
    EnvelopeDrawing::DrawGlowingPath(*this, g, path, mWaveColour, 6.0f * s, 32.0f * s);
    path.lineTo(static_cast<float>(w), static_cast<float>(h));
    g.setColour(mWaveColour.withAlpha(static_cast<uint8_t>(0x26)));
    g.fillPath(path);
}

// ---- The drawbars ------------------------------------------------------------------------------------

void OndarelWaveDrawer::Register()
{
    ComponentFactory::AddComponent("ondarel-wavedrawer", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<OndarelWaveDrawer> OndarelWaveDrawer::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                             SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const auto* image = node.first_attribute("image");
    RequireAttribute(image, KORVANE_FILE, __LINE__, "image");
    const auto* count = node.first_attribute("nb-sliders");
    RequireAttribute(count, KORVANE_FILE, __LINE__, "nb-sliders");
    const int sliders = std::atoi(count->value());
    if (sliders < 0)
        KORVANE_THROW("ondarel-wavedrawer " + name + ": nb-sliders must not be negative");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != SParameterAttribute::kNoParameter)
        ids.push_back(parameters.id);
    const std::string text = XMLUtils::AttributeText(image);
    const std::size_t slash = text.rfind('/');
    return std::make_unique<OndarelWaveDrawer>(name, shared.mGenerator, ids, sliders,
                                               slash == std::string::npos ? text : text.substr(0, slash));
}

OndarelWaveDrawer::OndarelWaveDrawer(const std::string& name, IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds, int sliders, std::string imageFolder)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mIds(paramIds), mSliderCount(sliders),
      mImageFolder(std::move(imageFolder)), mGesture(*this, *this)
{
    mStatic = static_cast<std::size_t>(mSliderCount) != mIds.size();
    if (mStatic)
    {
        mIds.resize(static_cast<std::size_t>(mSliderCount));
        for (int i = 0; i < mSliderCount; ++i)
            mIds[static_cast<std::size_t>(i)] = static_cast<uint32_t>(i);
    }
}

OndarelWaveDrawer::~OndarelWaveDrawer() { mGesture.End(); }

int OndarelWaveDrawer::BaseX(int i) const
{
    return mSliderCount > 0 ? static_cast<int>(std::lround(static_cast<double>(i) * 0.98 * mWidthAtLoad / mSliderCount)) : 0;
}

SmartComponent* OndarelWaveDrawer::GetSlider(int i) const
{
    return i >= 0 && i < static_cast<int>(mSliders.size()) ? mSliders[static_cast<std::size_t>(i)] : nullptr;
}

void OndarelWaveDrawer::UpdateAfterChildrenLoading()
{
    mWidthAtLoad = getWidth();
    for (int i = 0; i < mSliderCount; ++i)
    {
        const std::string n = std::to_string(i + 1);
        auto slider = std::make_unique<SmartComponent>(GetComponentName() + "Slider" + n);
        const std::string image = mImageFolder + "/" + n + ".png";
        if (!slider->SetImage("bg-image", image, true))
            throw CException("Can't find image " + image + " for ondarel-wavedrawer " + GetComponentName(),
                             "UpdateAfterChildrenLoading", 48);
        slider->FitSizeToImage("bg-image");
        slider->setInterceptsMouseClicks(false, false);
        SmartComponent* raw = slider.get();
        addAndMakeVisible(raw);
        AddChildComponent(std::move(slider));
        mSliders.push_back(raw);
    }
    mChildrenBuilt = true;
    UpdateLayout();
}

void OndarelWaveDrawer::UpdateLayout()
{
    if (!mChildrenBuilt || mSliderCount <= 0 || mWidthAtLoad <= 0)
        return;
    const float s = static_cast<float>(getWidth()) / static_cast<float>(mWidthAtLoad);
    for (int i = 0; i < mSliderCount; ++i)
    {
        mSliders[static_cast<std::size_t>(i)]->setTransform(juce::AffineTransform::scale(s));
        UpdateSliderPosition(mIds[static_cast<std::size_t>(i)]);
    }
}

void OndarelWaveDrawer::UpdateViewFromModel(uint32_t paramId)
{
    if (!mStatic)
        UpdateSliderPosition(paramId);
}

void OndarelWaveDrawer::UpdateSliderPosition(uint32_t paramId)
{
    const auto at = std::find(mIds.begin(), mIds.end(), paramId);
    if (at == mIds.end() || !mChildrenBuilt || getWidth() <= 0)
        return;
    const int i = static_cast<int>(at - mIds.begin());
    float v = 0.5f;
    if (!mStatic)
    {
        auto* controller = GetParamController(paramId);
        if (controller == nullptr)
            return;
        v = std::isfinite(controller->GetValue()) ? std::clamp(controller->GetValue(), 0.0f, 1.0f) : 0.0f;
    }
    auto* slider = mSliders[static_cast<std::size_t>(i)];
    const float c = 1.0f - v;
    const int x = static_cast<int>((1.0f + 0.015f * c) * static_cast<float>(BaseX(i)));
    const float loadHeight = static_cast<float>(getHeight()) * static_cast<float>(mWidthAtLoad) / static_cast<float>(getWidth());
    const int y = static_cast<int>((loadHeight - static_cast<float>(slider->getHeight())) * c);
    slider->setTopLeftPosition(x, y);
}

int OndarelWaveDrawer::FindNearestSlider(float x, float y) const
{
    if (mSliderCount <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return 0;
    const float u = static_cast<float>(mWidthAtLoad) * x / static_cast<float>(getWidth());
    int best = 0;
    float distance = 0.0f;
    for (int i = 0; i < mSliderCount; ++i)
    {
        const float xi = std::trunc(static_cast<float>(BaseX(i)) * (y * 0.015f / static_cast<float>(getHeight()) + 1.0f));
        const float d = std::fabs(u - xi);
        if (i == 0 || d < distance)
        {
            best = i;
            distance = d;
        }
    }
    return std::clamp(best, 0, mSliderCount - 1);
}

float OndarelWaveDrawer::ValueAt(float y) const
{
    const float h = static_cast<float>(getHeight());
    const float r = h > 0.0f ? std::min(y / h, 1.0f) : 1.0f;
    return r < 0.0f ? 1.0f : 1.0f - r;
}

int OndarelWaveDrawer::TargetSlider(const juce::MouseEvent& e)
{
    // The event's own modifiers: asking the window system afresh here (the real-time modifiers)
    // can overwrite the toolkit's button state mid-press, which then ends the drag at once.
    const bool command = e.mods.isCommandDown();
    if (mDragSlider < 0 || mDragSlider >= mSliderCount)
    {
        const int nearest = FindNearestSlider(e.position.x, e.position.y);
        if (command)
            mDragSlider = nearest;
        return nearest;
    }
    if (command)
        return mDragSlider;
    mDragSlider = -1;
    return FindNearestSlider(e.position.x, e.position.y);
}

void OndarelWaveDrawer::SetSliderValue(int slider, float value)
{
    if (slider >= 0 && slider < static_cast<int>(mIds.size()))
        SetParamValue(mIds[static_cast<std::size_t>(slider)], true, std::clamp(value, 0.0f, 1.0f));
}

void OndarelWaveDrawer::mouseDown(const juce::MouseEvent& e)
{
    if (mStatic || mSliderCount <= 0 || !isEnabled())
        return;
    mGesture.Begin(mIds);
    SetSliderValue(TargetSlider(e), ValueAt(e.position.y));
}

void OndarelWaveDrawer::mouseDrag(const juce::MouseEvent& e)
{
    if (mStatic || mSliderCount <= 0 || !mGesture.IsOpen())
        return;
    SetSliderValue(TargetSlider(e), ValueAt(e.position.y));
}

void OndarelWaveDrawer::mouseUp(const juce::MouseEvent&)
{
    if (!mStatic)
        mGesture.End();
}

void OndarelWaveDrawer::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (mStatic || mSliderCount <= 0)
        return;
    // The reset is one gesture of its own (the double click's press has ended its gesture).
    mGesture.Begin(mIds);
    if (e.mods.isShiftDown())
    {
        for (int i = 0; i < mSliderCount; ++i)
            if (auto* controller = GetParamController(mIds[static_cast<std::size_t>(i)]))
                SetSliderValue(i, controller->GetDefaultValue());
    }
    else
    {
        const int nearest = FindNearestSlider(e.position.x, e.position.y);
        if (auto* controller = GetParamController(mIds[static_cast<std::size_t>(nearest)]))
            SetSliderValue(nearest, controller->GetDefaultValue());
    }
    mGesture.End();
}

} // namespace Korvane::JuceKorvaneLib
