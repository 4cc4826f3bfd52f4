#include "widgets/displays/CircularBandsViewer.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "widgets/displays/DisplayGL.h"
#include "widgets/displays/DisplayNames.h"

#include <CException.h>

#include <array>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace BandNames = WidgetUnitNames::CircularBandsViewer;

void CircularBandsViewer::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kCircularBandsElement,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared);
                                   });
}

std::unique_ptr<CircularBandsViewer> CircularBandsViewer::Create(const Node& node, const std::string& name,
                                                                 SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const Displays::NodeReader reader(node, shared);
    const float count = reader.Float(BandNames::kNbBands, 0.0f);
    if (!(count >= static_cast<float>(kMinBands)))
        KORVANE_THROW(name + ": You must have at least 4 bands");
    // One parameter per band: a count beyond what the layout binds names bands that cannot exist.
    const auto bands = static_cast<std::size_t>(count);
    if (bands > params.names.size())
        KORVANE_THROW(name + ": " + std::to_string(bands) + " bands need as many band parameters, not "
                      + std::to_string(params.names.size()));
    ParamAttributesWithExpectedNames attributes;
    for (std::size_t i = 0; i < bands; ++i)
        attributes.expectedNames.push_back(std::string(BandNames::kBandRolePrefix) + std::to_string(i));
    attributes.names = params.names;
    attributes.ids = params.ids;
    attributes.generator = shared.mGenerator;
    return std::make_unique<CircularBandsViewer>(name, std::move(attributes), bands,
                                                 reader.Colour(BandNames::kCurveColor, juce::Colour(0xFFFF0000)));
}

CircularBandsViewer::CircularBandsViewer(const std::string& name, ParamAttributesWithExpectedNames attributes,
                                         std::size_t bands, juce::Colour colour)
    : SmartComponent(name), IViewControlledWithParamList(this, attributes), mColour(colour)
{
    mOpenGLRendered = true;
    const double pi = 3.14159265358979323846;
    for (std::size_t i = 0; i < bands; ++i)
        mAngles.push_back(static_cast<float>(pi / static_cast<double>(bands)
                                             + static_cast<double>(i) * 2.0 * pi / static_cast<double>(bands)));
}

CircularBandsViewer::~CircularBandsViewer()
{
    ReleaseLifeToken();
    DisconnectAll();
}

float CircularBandsViewer::LevelOf(const std::vector<float>& values)
{
    if (values.empty())
        return 0.0f;
    float sum = 0.0f;
    for (const float v : values)
        sum += v;
    const float m = sum / static_cast<float>(values.size()) - 1.0f;
    return m * m * m + 1.0f;
}

std::vector<juce::Point<float>> CircularBandsViewer::BuildCurve(const std::vector<float>& values,
                                                                const std::vector<float>& angles, float width,
                                                                float height)
{
    const std::size_t n = std::min(values.size(), angles.size());
    std::vector<juce::Point<float>> curve;
    if (n == 0)
        return curve;
    const float cx = width / 2.0f;
    const float cy = height / 2.0f;
    const float m = std::min(width, height);
    const float k = (4.0f / 3.0f) * static_cast<float>(std::tan(3.14159265358979323846 / (2.0 * static_cast<double>(n))));
    constexpr float kQuarter = 1.5707964f;
    struct Band
    {
        juce::Point<float> point, out, in;
    };
    std::vector<Band> bands(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float a = angles[i];
        const float r = (values[i] * 0.425f + 0.035f) * m;
        const float c = k * r;
        const juce::Point<float> p {cx + r * std::sin(a), cy - r * std::cos(a)};
        bands[i] = {p, p + juce::Point<float>(std::sin(a + kQuarter), -std::cos(a + kQuarter)) * c,
                    p + juce::Point<float>(std::sin(a - kQuarter), -std::cos(a - kQuarter)) * c};
    }
    std::vector<std::array<juce::Point<float>, 4>> segments;
    for (std::size_t i = 0; i < n; ++i)
    {
        const Band& from = bands[i];
        const Band& to = bands[(i + 1) % n];
        segments.push_back({from.point, from.out, to.in, to.point});
    }
    OpenGLGraphicalUtility::FlattenCubics(segments, curve);
    return curve;
}

void CircularBandsViewer::Rebuild()
{
    CircularBandsFrame frame;
    frame.width = static_cast<float>(getWidth());
    frame.height = static_cast<float>(getHeight());
    frame.colour = mColour;
    std::vector<float> values;
    for (std::size_t i = 0; i < mAngles.size(); ++i)
    {
        IParameterController* controller = GetParamController(i < mParamIds.size() ? mParamIds[i] : kNoParam);
        const float v = controller != nullptr ? controller->GetValue() : 0.0f;
        values.push_back(std::isfinite(v) ? v : 0.0f);
    }
    frame.level = LevelOf(values);
    if (frame.width > 0.0f && frame.height > 0.0f)
    {
        frame.curve = BuildCurve(values, mAngles, frame.width, frame.height);
        frame.outlineThickness = 2.0f * GetZoomFactor();
    }
    mFrames.Publish(std::move(frame));
    TriggerGLRepaint();
}

void CircularBandsViewer::UpdateViewFromModel(uint32_t)
{
    Rebuild();
    repaint();
}

void CircularBandsViewer::UpdateLayout()
{
    Rebuild();
    repaint();
}

void DrawCircularBands(ScreenPainter& painter, const CircularBandsFrame& frame)
{
    if (frame.curve.empty() || frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    painter.SetProjection(frame.width, 0.0f, frame.height);
    const float level = frame.level;
    const float eased = level < 0.5f ? 4.0f * level * level * level
                                     : std::pow(2.0f * level - 2.0f, 3.0f) / 2.0f + 1.0f;
    const auto alphaByte = [](float a) {
        return a <= 0.0f ? 0 : (a >= 1.0f ? 255 : static_cast<int>(std::lround(a * 255.0f)));
    };
    const juce::Colour rim = Displays::WithAlphaByte(frame.colour, alphaByte(0.8f * eased));
    const juce::Colour centre = Displays::WithAlphaByte(frame.colour, alphaByte(0.1f * eased));
    const float radius = std::min(frame.width, frame.height) / 2.0f;
    OpenGLGraphicalUtility::VertexList inside;
    for (const auto& p : frame.curve)
        OpenGLGraphicalUtility::AddVertex(inside, p);
    painter.FillWithStencil(inside, [&] {
        painter.FillRadialGradient({frame.width / 2.0f, frame.height / 2.0f}, radius, centre, rim, 40);
    }, ScreenPrimitive::kTriangleFan);
    painter.DrawPolyline(frame.curve, frame.outlineThickness, Displays::WithAlphaByte(frame.colour, alphaByte(level)));
}

void CircularBandsViewer::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (GetContext() == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const CircularBandsFrame frame = mFrames.Take();
    if (frame.curve.empty() || frame.width <= 0.0f || frame.height <= 0.0f)
        return;
    Displays::ScopedWidgetProjection projection(frame.width, 0.0f, frame.height);
    OpenGLGraphicalUtility::GLScreenPainter painter;
    DrawCircularBands(painter, frame);
}

void CircularBandsViewer::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (HasAttachedOpenGLContext())
        return;
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawCircularBands(painter, mFrames.Take());
}

} // namespace Korvane::JuceKorvaneLib
