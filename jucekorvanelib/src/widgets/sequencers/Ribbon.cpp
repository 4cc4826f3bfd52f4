#include "widgets/sequencers/Ribbon.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/DragGesture.h"
#include "widgets/indicators/IndicatorNames.h"
#include "widgets/sequencers/SequencerNames.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace RibbonNames = WidgetUnitNames::Ribbon;

namespace
{
bool AtCentre(float value)
{
    return std::abs(value - Ribbon::kCentre) < 0.0001f;
}
} // namespace

std::unique_ptr<Ribbon> Ribbon::Create(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared)
{
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, std::string(RibbonNames::kRibbon), name, shared);
    const auto* attribute = node.first_attribute(GeneralWidgetNames::kImage.data(), GeneralWidgetNames::kImage.size());
    RequireAttribute(attribute, __FILE__, __LINE__, GeneralWidgetNames::kImage, "ribbon " + name);
    const std::string image =
        LookupOrSubstitute(std::string(attribute->value(), attribute->value_size()), shared.mStringConstants);
    auto ribbon = std::make_unique<Ribbon>(name, shared.mGenerator, id);
    if (!image.empty() && !ribbon->SetImage(std::string(GeneralWidgetNames::kImage), image, true))
        throw CException("Can't find image " + image + " for ribbon " + name, "Create", __LINE__);
    return ribbon;
}

Ribbon::Ribbon(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
    mGesture = std::make_unique<DragGesture>(*this, *this);
    // A release that never comes (hidden, disabled, focus gone): the strip springs back all the
    // same, inside the gesture, before it closes.
    mGesture->onEndingByItself = [this] { ReturnToCentre(); };
}

Ribbon::~Ribbon()
{
    if (mGesture->IsOpen())
        ReturnToCentre();
    stopTimer();
    mGesture.reset();
}

float Ribbon::ValueAt(int x, int touchX, int width)
{
    const int w1 = width - 1;
    if (w1 <= 0)
        return kCentre;
    const int q = std::clamp(x, 0, w1);
    const double value = (static_cast<double>(q) + w1 - touchX) / (2.0 * w1);
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

int Ribbon::SnapTouch(int x, int width)
{
    if (x <= 0.02 * width)
        return 0;
    if (x >= 0.98 * width)
        return width;
    return x;
}

int Ribbon::MarkerLeft(int q, int width, int markerWidth)
{
    const int w1 = width - 1;
    if (w1 <= 0)
        return 0;
    q = std::clamp(q, 0, w1);
    return static_cast<int>(q - static_cast<double>(markerWidth) * q / w1);
}

float Ribbon::GetValue()
{
    auto* controller = GetParamControllerAt(0);
    const float value = controller != nullptr ? controller->GetValue() : kCentre;
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : kCentre;
}

int Ribbon::MarkerWidth() const
{
    return GetImage(std::string(GeneralWidgetNames::kImage)).getWidth();
}

void Ribbon::mouseDown(const juce::MouseEvent& event)
{
    stopTimer();
    mGesture->Begin({GetParamIdFromIdx(0)});
    mShown = true;
    mPressed = true;
    mDragging = false;
    mReturning = false;
    mTouchX = SnapTouch(juce::roundToInt(event.position.x), getWidth());
    repaint();
}

void Ribbon::mouseDrag(const juce::MouseEvent& event)
{
    if (!mPressed)
        return;
    mDragging = true;
    const int w1 = std::max(0, getWidth() - 1);
    const int q = std::clamp(static_cast<int>(event.position.x), 0, w1);
    mMarkerX = MarkerLeft(q, getWidth(), MarkerWidth());
    SetAllParamsValue(true, ValueAt(q, mTouchX, getWidth()));
    repaint();
}

void Ribbon::mouseUp(const juce::MouseEvent&)
{
    if (mPressed)
        ReturnToCentre();
}

void Ribbon::ReturnToCentre()
{
    if (!mPressed)
        return;
    mDragging = false;
    mPressed = false;
    mReturning = true;
    repaint();
    // Reported like every other write: the host and the synthesizer hear the strip spring back.
    SetAllParamsValue(true, kCentre);
    mGesture->End();
    startTimer(kHideDelayMs);
}

void Ribbon::UpdateViewFromModel(uint32_t)
{
    mReturning = false;
    if (!mDragging && !mPressed && AtCentre(GetValue()))
    {
        // A strip at rest has nothing to show: an update at the centre only takes a shown
        // marker away, a second later. Putting it up here would draw the centre mark after
        // the editor's first update and take it away a second later, with nothing touched.
        if (mShown)
            startTimer(kHideDelayMs);
        return;
    }
    mShown = true;
    repaint();
}

void Ribbon::timerCallback()
{
    CheckHide();
}

void Ribbon::CheckHide()
{
    stopTimer();
    if (mPressed || !AtCentre(GetValue()))
        return;
    mShown = false;
    mTouchX = -1;
    repaint();
}

int Ribbon::GetPaintedMarkerX()
{
    if (!mShown || !GetImage(std::string(GeneralWidgetNames::kImage)).isValid())
        return -1;
    const int width = getWidth();
    if (mDragging)
        return mMarkerX;
    if (mPressed || mReturning)
        return MarkerLeft(mTouchX, width, MarkerWidth());
    return static_cast<int>(static_cast<float>(width - 1 - MarkerWidth()) * GetValue());
}

void Ribbon::PaintContent(juce::Graphics& g)
{
    const juce::Image image = GetImage(std::string(GeneralWidgetNames::kImage));
    if (!mShown || !image.isValid())
        return;
    const int x = GetPaintedMarkerX();
    const int h = getHeight();
    g.drawImage(image, x, 0, h, h, 0, 0, image.getWidth(), image.getHeight());
}
} // namespace Korvane::JuceKorvaneLib
