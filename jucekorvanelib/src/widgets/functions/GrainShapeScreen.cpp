#include "widgets/functions/GrainShapeScreen.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "StringFunctions.h"
#include "Utils/XMLUtils.h"
#include "widgets/PointerControl.h"
#include "widgets/WidgetGuard.h"
#include "widgets/displays/DisplayGL.h"

#include <CException.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
constexpr std::size_t kShapeKinds = 9;
constexpr float kGrainDragStep = 1.0f / 600.0f;

float RaisedCosineEdge(float d, float width) { return std::sin(6.2831855f * d / width + 4.712389f) * 0.5f + 0.5f; }
} // namespace

float GrainShapeValue(int kind, float d, float m)
{
    const float r = 1.0f - d;
    const float mm = 0.999f * m + 0.001f;
    const float k = 10.0f * mm;
    const float e = 1.0f / (std::exp(k) - 1.0f);
    switch (kind)
    {
    case 0:
    {
        const float b = 0.998f * m;
        return d <= b + 0.001f ? d / (b + 0.001f) : (d - 1.0f) / (b - 0.999f);
    }
    case 1:
    {
        const float c = 0.5f * m;
        return d < c ? d / c : (r >= c ? 1.0f : r / c);
    }
    case 2:
        return d < m / 2.0f ? RaisedCosineEdge(d, m) : (r >= m / 2.0f ? 1.0f : RaisedCosineEdge(r, m));
    case 3:
    {
        const float s = 0.25f * mm;
        return std::exp((d - 0.5f) * (d - 0.5f) * (-0.5f / (s * s)));
    }
    case 4:
    {
        if (d == 0.5f)
            return 1.0f;
        const float g = 28.274334f * m + 3.1415927f;
        const float f = d - 0.5f;
        const float w = d < 0.1f ? std::sin(31.415928f * d + 4.712389f) * 0.5f + 0.5f
                                 : (r >= 0.1f ? 1.0f : std::sin(31.415928f * r + 4.712389f) * 0.5f + 0.5f);
        return std::sin(g * f + 31.415928f) * w / (g * f);
    }
    case 5: return (std::exp(k * d) - 1.0f) * e;
    case 6: return (std::exp(k * r) - 1.0f) * e;
    case 7:
        if (d < 0.25f)
            return 4.0f * d;
        return d >= 1.0f ? 0.0f : (std::exp(k * 1.3333334f * (1.0f - d)) - 1.0f) * e;
    case 8:
        if (r < 0.25f)
            return 4.0f * r;
        return r >= 1.0f ? 0.0f : (std::exp(13.333334f * mm * d) - 1.0f) * e;
    default: return 0.0f;
    }
}

void ComputeGrainShape(const GrainShapeState& state, GrainShapeGeometry& out)
{
    const float h = state.height;
    out.base = state.kind == 4 ? 0.2f * h : 0.1f * h;
    out.amplitude = state.kind == 4 ? 0.7f * h : 0.8f * h;
    const float margin = std::max(3.0f * state.zoom, 1.0f);
    const float inner = static_cast<float>(state.width) - 2.0f * margin;
    out.points.clear();
    out.fill.clear();
    for (int i = 0; i <= state.width; ++i)
    {
        const float x = static_cast<float>(i);
        float v = 0.0f;
        if (inner > 0.0f && x >= margin && x <= margin + inner)
            v = GrainShapeValue(state.kind, (x - margin) / inner, std::clamp(state.m, 0.0f, 1.0f));
        if (!std::isfinite(v))
            v = 0.0f;
        out.points.emplace_back(x, v * out.amplitude + out.base);
    }
    for (const auto& point : out.points)
        OpenGLGraphicalUtility::AddVertex(out.fill, point);
    OpenGLGraphicalUtility::AddVertex(out.fill, {0.0f, out.base});
}

void GrainShapeScreen::Register()
{
    ComponentFactory::AddComponent("grainshapescreen", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<GrainShapeScreen> GrainShapeScreen::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    if (XMLUtils::FindAttributeWithFallback("shape-order", &node, style) != nullptr)
    {
        const std::string text =
            LookupOrSubstitute(XMLUtils::GetRawAttributeString("shape-order", &node, style), shared.mStringConstants);
        const auto items = juce::StringArray::fromTokens(juce::String(text), ",", "");
        if (items.isEmpty() || static_cast<std::size_t>(items.size()) > kShapeKinds)
            throw CException("[GrainShapeScreen] grainshapescreen should declare at most " + std::to_string(kShapeKinds) +
                                 " shape indexes separated by ',' in the shape-order attribute",
                             "Create", __LINE__);
        order.clear();
        for (const auto& item : items)
            order.push_back(std::atoi(item.toRawUTF8()));
    }
    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = {"env-type", "env-param", "env-param-cont"};
    attributes.names = parameters.names;
    attributes.ids = parameters.ids;
    attributes.generator = shared.mGenerator;
    auto screen = std::make_unique<GrainShapeScreen>(name, std::move(attributes), std::move(order));
    screen->NotifyAllParamIds();
    return screen;
}

GrainShapeScreen::GrainShapeScreen(const std::string& name, ParamAttributesWithExpectedNames attributes,
                                   std::vector<int> shapeOrder)
    : SmartComponent(name), IViewControlledWithParamList(this, std::move(attributes)), mShapeOrder(std::move(shapeOrder)),
      mGesture(*this, *this)
{
    mState.kind = mShapeOrder.empty() ? -1 : mShapeOrder.front();
    mOpenGLRendered = true;
}

GrainShapeScreen::~GrainShapeScreen() { mGesture.End(); }

void GrainShapeScreen::Publish()
{
    mState.width = getWidth();
    mState.height = static_cast<float>(getHeight());
    mState.zoom = GetZoomFactor();
    mState.colour = mBackgroundColour;
    mFrames.Publish(mState);
}

void GrainShapeScreen::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    RunWidgetGuarded("GrainShapeScreen", GetComponentName(), "model update", [&] {
        if (paramId == RoleId(kEnvParam))
        {
            const float m = GetParamController(paramId)->GetValue();
            mState.m = std::isfinite(m) ? std::clamp(m, 0.0f, 1.0f) : 0.0f;
            Publish();
        }
        else if (paramId == RoleId(kEnvType))
        {
            // An index beyond the order shows the flat line.
            const int index = GetParamController(paramId)->GetDiscreteIndex();
            const int kind = index >= 0 && index < static_cast<int>(mShapeOrder.size())
                ? mShapeOrder[static_cast<std::size_t>(index)]
                : -1;
            if (kind != mState.kind)
            {
                mState.kind = kind;
                Publish();
                TriggerGLRepaint();
            }
        }
    });
}

void GrainShapeScreen::UpdateAfterChildrenLoading() { Publish(); }

void GrainShapeScreen::UpdateLayout() { Publish(); }

void DrawGrainShape(ScreenPainter& painter, const GrainShapeState& state, const GrainShapeGeometry& geometry)
{
    const float w = static_cast<float>(state.width);
    const float h = state.height;
    if (w <= 0.0f || h <= 0.0f)
        return;
    painter.SetProjection(w, 0.0f, h);
    const juce::Colour c = state.colour;
    const float top = geometry.base + geometry.amplitude;
    painter.FillWithStencil(geometry.fill, [&] {
        painter.FillVerticalGradient(0.0f, top, w, geometry.base, c.withAlpha(0.29803923f), c.withAlpha(0.0f));
    }, ScreenPrimitive::kTriangleFan);
    painter.DrawPolyline(geometry.points, 3.0f * state.zoom, c);
}

void GrainShapeScreen::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (GetContext() == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    uint64_t serial = 0;
    const GrainShapeState state = mFrames.Take(&serial);
    if (serial != mComputedSerial)
    {
        ComputeGrainShape(state, mGeometry);
        mComputedSerial = serial;
    }
    if (state.width <= 0 || state.height <= 0.0f)
        return;
    Displays::ScopedWidgetProjection projection(static_cast<float>(state.width), 0.0f, state.height);
    OpenGLGraphicalUtility::GLScreenPainter painter;
    DrawGrainShape(painter, state, mGeometry);
}

void GrainShapeScreen::PaintContent(juce::Graphics& g)
{
    if (HasAttachedOpenGLContext())
        return;
    uint64_t serial = 0;
    const GrainShapeState state = mFrames.Take(&serial);
    if (serial != mPaintedSerial)
    {
        ComputeGrainShape(state, mPaintGeometry);
        mPaintedSerial = serial;
    }
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawGrainShape(painter, state, mPaintGeometry);
}

void GrainShapeScreen::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    RunWidgetGuarded("GrainShapeScreen", GetComponentName(), "press", [&] {
        mLastPosition = mPressPosition = e.getPosition();
        mGesture.Begin({RoleId(kEnvParamCont)});
        PointerControl::Current().SetUnboundedMovement(e, true);
    });
}

void GrainShapeScreen::mouseDrag(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors() || RoleId(kEnvParamCont) == kNoParam || !mGesture.IsOpen())
        return;
    RunWidgetGuarded("GrainShapeScreen", GetComponentName(), "drag", [&] {
        const auto at = e.getPosition();
        const float delta = static_cast<float>(mLastPosition.y - at.y) * kGrainDragStep;
        const float v = GetParamController(RoleId(kEnvParamCont))->GetValue();
        SetParamValue(RoleId(kEnvParamCont), false, std::clamp((std::isfinite(v) ? v : 0.0f) + delta, 0.0f, 1.0f));
        mLastPosition = at;
    });
}

void GrainShapeScreen::mouseUp(const juce::MouseEvent& e)
{
    const bool pressed = mGesture.IsOpen();
    mGesture.End();
    if (!pressed)
        return;
    RunWidgetGuarded("GrainShapeScreen", GetComponentName(), "release", [&] {
        PointerControl::Current().SetUnboundedMovement(e, false);
        PointerControl::Current().SetScreenPosition(localPointToGlobal(mPressPosition));
    });
}

} // namespace Korvane::JuceKorvaneLib
