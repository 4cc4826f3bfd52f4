#include "widgets/functions/LfoShapeScreen.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "StringFunctions.h"
#include "Utils/XMLUtils.h"
#include "math/mapping/IPotardMapping.h"
#include "widgets/PointerControl.h"
#include "widgets/WidgetGuard.h"
#include "widgets/displays/DisplayGL.h"

#include <CException.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
constexpr std::array<const char*, LfoShapeScreen::kRoleCount> kLfoRoles = {
    "Shape", "Symmetry", "ShapeEdit", "SymmetryEdit", "Unipolar", "Phase", "Setting", "Smooth", "KeyTrack", "Fade",
    "PhaseFeedback", "ValueFeedback"};
constexpr float kLfoDragStep = 1.0f / 600.0f;

float WaveformAt(int kind, float d)
{
    switch (kind)
    {
    case 0: return std::sin(6.2831855f * d - 1.5707964f);
    case 1: return d <= 0.5f ? 4.0f * d - 1.0f : 3.0f - 4.0f * d;
    case 2:
    case 3: return d <= 0.5f ? 1.0f : -1.0f;
    case 4: return 1.0f - 2.0f * d;
    default: return 2.0f * d - 1.0f;
    }
}

bool IsSmoothWave(int kind) { return kind == 0 || kind == 1; }

} // namespace

void ComputeLfoCurve(const LfoScreenState& state, LfoTables& tables, LfoCurve& out)
{
    const int n = std::max(0, state.width);
    if (tables.width != n)
    {
        tables.width = n;
        for (int kind = 0; kind < 6; ++kind)
        {
            auto& table = tables.tables[static_cast<std::size_t>(kind)];
            table.resize(static_cast<std::size_t>(n));
            float d = 0.0f;
            for (int j = 0; j < n; ++j)
            {
                table[static_cast<std::size_t>(j)] = WaveformAt(kind, d);
                const float next = d + 1.0f / static_cast<float>(n);
                d = next < 1.0f ? next : 1.0f;
            }
        }
    }
    out.base = 0.1f * state.height;
    out.amplitude = 0.8f * state.height;
    out.values.assign(static_cast<std::size_t>(n), 0.0f);
    out.points.clear();
    out.fill.clear();
    out.snhWeight = 0.0f;
    if (n == 0 || state.waveforms.empty())
        return;
    const int last = static_cast<int>(state.waveforms.size()) - 1;
    const float position = std::clamp(std::isfinite(state.shapePosition) ? state.shapePosition : 0.0f, 0.0f,
                                      static_cast<float>(last));
    const int ia = std::min(static_cast<int>(position), last);
    const int ib = std::min(ia + 1, last);
    const int a = state.waveforms[static_cast<std::size_t>(ia)];
    const int b = state.waveforms[static_cast<std::size_t>(ib)];
    const float f = position - static_cast<float>(ia);
    const float nf = static_cast<float>(n);
    const float half = nf / 2.0f;
    const float quarter = nf / 4.0f;
    const float symmetry = std::clamp(state.symmetry, 0.0f, 1.0f);
    const float sym = symmetry * nf;
    float offset = 0.0f;
    if (IsSmoothWave(a) && IsSmoothWave(b))
        offset = quarter;
    else if (IsSmoothWave(a))
        offset = f < 0.5f ? quarter * (1.0f - 2.0f * f) / (1.0f - f) : 0.0f;
    else if (IsSmoothWave(b))
        offset = f < 0.5f ? half * f : quarter;
    const auto& ta = tables.tables[static_cast<std::size_t>(a)];
    const auto& tb = tables.tables[static_cast<std::size_t>(b)];
    // The cycle's start, then one column further each step, wrapped into the cycle.
    float start = std::fmod(offset * 2.0f * symmetry + state.phase * nf, nf);
    if (!std::isfinite(start))
        start = 0.0f;
    if (start < 0.0f)
        start += nf;
    const float rising = sym > 0.0f ? half / sym : 0.0f;
    const float falling = half / std::max(1e-6f, nf - sym);
    for (int j = 0; j < n; ++j)
    {
        float p = start + static_cast<float>(j);
        while (p >= nf)
            p -= nf;
        const float u = p < sym ? p * rising : (p - sym) * falling + half;
        const int k = static_cast<int>(u);
        const float t = u - static_cast<float>(k);
        const auto c0 = static_cast<std::size_t>(((k % n) + n) % n);
        const auto c1 = static_cast<std::size_t>((((k + 1) % n) + n) % n);
        const float va = ta[c0] * (1.0f - t) + ta[c1] * t;
        const float vb = tb[c0] * (1.0f - t) + tb[c1] * t;
        out.values[static_cast<std::size_t>(j)] = va + (vb - va) * f;
    }
    if (state.smoothAmount > 0.0f)
    {
        const float tau = std::max(0.5f * state.smoothAmount, 0.000001f);
        const float g = 1.0f - std::exp(-1.0f / (tau * nf));
        float s = 0.0f;
        for (float& v : out.values)
        {
            s += (v - s) * g;
            v = s;
        }
    }
    const float middle = state.unipolar ? 0.0f : out.base + out.amplitude / 2.0f;
    out.points.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        out.points.emplace_back(static_cast<float>(j),
                                (0.5f * out.values[static_cast<std::size_t>(j)] + 0.5f) * out.amplitude + out.base);
    if (state.drawAlpha)
    {
        for (const auto& point : out.points)
            OpenGLGraphicalUtility::AddVertex(out.fill, point);
        OpenGLGraphicalUtility::AddVertex(out.fill, {static_cast<float>(state.width), middle});
        OpenGLGraphicalUtility::AddVertex(out.fill, {0.0f, middle});
        OpenGLGraphicalUtility::AddVertex(out.fill, {0.0f, middle});
        OpenGLGraphicalUtility::AddVertex(out.fill, {0.0f, out.points.front().y});
    }
    out.snhWeight = a == LfoShapeScreen::kSampleAndHold ? 1.0f : (b == LfoShapeScreen::kSampleAndHold ? f : 0.0f);
}

void LfoShapeScreen::Register()
{
    ComponentFactory::AddComponent("lfoscreen", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<LfoShapeScreen> LfoShapeScreen::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    auto screen = std::make_unique<LfoShapeScreen>(name, shared.mGenerator, parameters.ids, parameters.names);
    screen->SetAttributes(shared, node);
    screen->NotifyAllParamIds();
    return screen;
}

LfoShapeScreen::LfoShapeScreen(const std::string& name, IParameterControllerGenerator* generator, std::vector<uint32_t> ids,
                               const std::vector<std::string>& roles)
    : SmartComponent(name), IViewControlled(generator, ids, this), mGesture(*this, *this)
{
    if (ids.size() > kRoleCount)
        throw CException("[LfoShapeScreen] Too many parameters.", "jucekorvanelib/src/widgets/LfoShapeScreen", __LINE__);
    mRoleIds.fill(kNoParam);
    for (std::size_t i = 0; i < roles.size() && i < ids.size(); ++i)
        for (std::size_t r = 0; r < kLfoRoles.size(); ++r)
            if (roles[i] == kLfoRoles[r])
                mRoleIds[r] = ids[i];
    mState.waveforms = {0, 1, 2, 3};
    RegisterSlot<void()>("DisplayFadeCurve", e_void_void, [this] {
        mState.fadeShown = true;
        Publish();
    });
    RegisterSlot<void()>("HideFadeCurve", e_void_void, [this] {
        mState.fadeShown = false;
        Publish();
    });
    mOpenGLRendered = true;
}

LfoShapeScreen::~LfoShapeScreen() { mGesture.End(); }

void LfoShapeScreen::SetAttributes(SShared& shared, const rapidxml::xml_node<char>& node)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    mState.unipolar = XMLUtils::ReadBoolAttribute("unipolar", &node, style, false, numbers);
    if (XMLUtils::FindAttributeWithFallback("waveforms", &node, style) != nullptr)
    {
        const std::string text =
            LookupOrSubstitute(XMLUtils::GetRawAttributeString("waveforms", &node, style), shared.mStringConstants);
        std::vector<int> list;
        for (const auto& name : juce::StringArray::fromTokens(juce::String(text), ",", ""))
        {
            const auto found = std::find(kWaveformNames.begin(), kWaveformNames.end(), name.toStdString());
            if (found == kWaveformNames.end())
                throw CException(GetComponentName() + ": waveforms: '" + name.toStdString() + "' not found.",
                                 "jucekorvanelib/src/widgets/LfoShapeScreen", __LINE__);
            list.push_back(static_cast<int>(found - kWaveformNames.begin()));
        }
        if (list.empty())
            throw CException(GetComponentName() + ": waveforms: the list is empty.", "jucekorvanelib/src/widgets/LfoShapeScreen",
                             __LINE__);
        mState.waveforms = std::move(list);
    }
    mState.drawAlpha = XMLUtils::ReadBoolAttribute("draw-alpha", &node, style, true, numbers);
    mState.fadeColour = AColour::GetOptionalColourAttribute("fade-color", &node, style, shared).value_or(juce::Colours::white);
    mState.drawSnh = XMLUtils::ReadBoolAttribute("draw-snh", &node, style, true, numbers);
    mState.lineThickness = XMLUtils::ReadFloatAttribute("line-thickness", &node, style, numbers, 1.0f, FLT_MAX);
    Publish();
}

float LfoShapeScreen::ValueOf(int role)
{
    const uint32_t id = RoleId(role);
    if (id == kNoParam)
        return 0.0f;
    const float v = GetParamController(id)->GetValue();
    return std::isfinite(v) ? v : 0.0f;
}

void LfoShapeScreen::ReadSettingValues()
{
    const auto settingValue = [&](int role, int setting) {
        if (RoleId(role) == kNoParam)
            return 0.0f;
        auto* controller = GetParamController(RoleId(role));
        return mSetting == setting ? controller->GetValue() : controller->GetDefaultValue();
    };
    const float smooth = settingValue(kSmooth, 0);
    mState.fade = settingValue(kFade, 2);
    // The smoothing amount as the knob shows it.
    mState.smoothAmount = 0.0f;
    if (smooth > 0.0f && RoleId(kSmooth) != kNoParam)
    {
        const SValueMapping mapping = GetParamController(RoleId(kSmooth))->GetValueMapping();
        const float x = std::clamp(mapping.inverted ? 1.0f - smooth : smooth, 0.0f, 1.0f);
        float y = mapping.curve != nullptr ? mapping.curve->Map(x) : x;
        if (!mapping.curveGivesDisplayValues)
            y = mapping.min + (mapping.max - mapping.min) * y;
        mState.smoothAmount = std::isfinite(y) ? std::max(y, 1e-6f) : 0.0f;
    }
}

void LfoShapeScreen::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    RunWidgetGuarded("LfoShapeScreen", GetComponentName(), "model update", [&] {
        int role = -1;
        for (int r = 0; r < kRoleCount; ++r)
            if (RoleId(r) == paramId)
            {
                role = r;
                break;
            }
        switch (role)
        {
        case kShape: mState.shapePosition = ValueOf(kShape) * static_cast<float>(mState.waveforms.size() - 1); break;
        case kSymmetry: mState.symmetry = ValueOf(kSymmetry); break;
        case kPhase: mState.phase = ValueOf(kPhase); break;
        case kUnipolar: mState.unipolar = ValueOf(kUnipolar) > 0.0f; break;
        case kSetting:
            mSetting = GetParamController(paramId)->GetDiscreteIndex();
            ReadSettingValues();
            break;
        case kSmooth:
        case kFade: ReadSettingValues(); break;
        case kPhaseFeedback: mState.phaseFeedback = ValueOf(kPhaseFeedback); break;
        case kValueFeedback: mState.valueFeedback = ValueOf(kValueFeedback); break;
        default: return;
        }
        Publish();
    });
}

void LfoShapeScreen::Publish()
{
    mState.colour = !IsEnabledWithAncestors() && mDisabledColour.getAlpha() != 0 ? mDisabledColour : mForegroundColour;
    mState.borderColour = mBorderColour;
    mState.zoom = GetZoomFactor();
    mFrames.Publish(mState);
    TriggerGLRepaint();
}

void LfoShapeScreen::UpdateAfterChildrenLoading()
{
    const float z = GetZoomFactor();
    if (z > 0.0f)
        mState.lineThickness /= z;
    Publish();
}

void LfoShapeScreen::UpdateLayout()
{
    // The tables follow the width on the render side, from the state handed over.
    mState.width = getWidth();
    mState.height = static_cast<float>(getHeight());
    Publish();
}

void DrawLfoScreen(ScreenPainter& painter, const LfoScreenState& state, const LfoCurve& curve)
{
    const float w = static_cast<float>(state.width);
    const float h = state.height;
    if (w <= 0.0f || h <= 0.0f)
        return;
    painter.SetProjection(w, 0.0f, h);
    const float z = state.zoom;
    const float axisAlpha = std::min(255.0f, std::nearbyint(static_cast<float>(state.borderColour.getAlpha()) * 0.8f));
    painter.SetColour(state.borderColour.withAlpha(static_cast<uint8_t>(axisAlpha)));
    const float axis = state.unipolar ? curve.base - 3.0f * z : h / 2.0f;
    const float thick = state.lineThickness * z;
    painter.FillRect(0.0f, axis - thick / 2.0f, w, axis + thick / 2.0f);
    if (!(curve.snhWeight == 1.0f && !state.drawSnh))
    {
        if (state.drawAlpha && !curve.fill.empty())
        {
            const juce::Colour c = state.colour;
            const float top = curve.base + curve.amplitude;
            const float middle = curve.base + curve.amplitude / 2.0f;
            // The fill fades from the curve's extremes towards its middle line.
            const auto band = [&](float y0, float y1) {
                painter.FillVerticalGradient(0.0f, y0, w, y1, c.withAlpha(0.29803923f), c.withAlpha(0.0f));
            };
            painter.FillWithStencil(curve.fill, [&] {
                if (state.unipolar)
                    band(top, curve.base);
                else
                {
                    band(curve.base, middle);
                    band(top, middle);
                }
            }, ScreenPrimitive::kTriangleFan);
        }
        painter.DrawPolyline(curve.points, 3.0f * z, state.colour);
    }
    if (state.phaseFeedback != 0.0f && !curve.values.empty())
    {
        float p = state.phaseFeedback - state.phase;
        if (p < 0.0f)
            p += 1.0f;
        const float x = p * w;
        float y = 0.0f;
        if (curve.snhWeight == 0.0f)
        {
            const int n = static_cast<int>(curve.values.size());
            const int i = ((static_cast<int>(x) % n) + n) % n;
            const int next = (i + 1) % n;
            const float t = x - std::floor(x);
            const float v = curve.values[static_cast<std::size_t>(i)] * (1.0f - t) + curve.values[static_cast<std::size_t>(next)] * t;
            y = (0.5f * v + 0.5f) * curve.amplitude + curve.base;
        }
        else
        {
            const float v = state.valueFeedback;
            y = state.unipolar ? (2.0f * v - 1.0f) * curve.amplitude + curve.base
                               : ((2.0f * v - 1.0f) * curve.amplitude + h) / 2.0f;
        }
        painter.FillEllipse(state.colour, {x, y}, 0.04f * h, 0.04f * h);
    }
    if (state.fadeShown)
    {
        painter.SetColour(state.fadeColour);
        painter.Begin(ScreenPrimitive::kQuads);
        painter.Vertex(0.0f, 0.0f);
        painter.Vertex(state.fade * w, h);
        painter.Vertex(w, h);
        painter.Vertex(w, 0.0f);
        painter.End();
    }
}

void LfoShapeScreen::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    if (GetContext() == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    uint64_t serial = 0;
    const LfoScreenState state = mFrames.Take(&serial);
    if (serial != mComputedSerial)
    {
        ComputeLfoCurve(state, mTables, mCurve);
        mComputedSerial = serial;
    }
    if (state.width <= 0 || state.height <= 0.0f)
        return;
    Displays::ScopedWidgetProjection projection(static_cast<float>(state.width), 0.0f, state.height, -10.0f, 10.0f);
    OpenGLGraphicalUtility::GLScreenPainter painter(-10.0f, 10.0f);
    DrawLfoScreen(painter, state, mCurve);
}

void LfoShapeScreen::PaintContent(juce::Graphics& g)
{
    if (HasAttachedOpenGLContext())
        return;
    uint64_t serial = 0;
    const LfoScreenState state = mFrames.Take(&serial);
    if (serial != mPaintedSerial)
    {
        ComputeLfoCurve(state, mPaintTables, mPaintCurve);
        mPaintedSerial = serial;
    }
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawLfoScreen(painter, state, mPaintCurve);
}

void LfoShapeScreen::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    RunWidgetGuarded("LfoShapeScreen", GetComponentName(), "press", [&] {
        mLastPosition = mPressPosition = e.getPosition();
        mHorizontal = mVertical = false;
        mGesture.Begin({RoleId(kShapeEdit), RoleId(kSymmetryEdit)});
        PointerControl::Current().SetUnboundedMovement(e, true);
    });
}

void LfoShapeScreen::mouseDrag(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    RunWidgetGuarded("LfoShapeScreen", GetComponentName(), "drag", [&] {
        const auto at = e.getPosition();
        if (!mHorizontal && !mVertical)
        {
            if (std::abs(at.x - mLastPosition.x) > 15)
                mHorizontal = true;
            else if (std::abs(at.y - mLastPosition.y) >= 16)
                mVertical = true;
            else
                return;
            mLastPosition = at;
            return;
        }
        const int dx = at.x - mLastPosition.x;
        const int dy = mLastPosition.y - at.y;
        const int bias = mHorizontal ? -1 : 2;
        mHorizontal = std::abs(dx) >= std::abs(dy) + bias;
        mVertical = !mHorizontal;
        const int role = mHorizontal ? kSymmetryEdit : kShapeEdit;
        const float delta = static_cast<float>(mHorizontal ? dx : dy) * kLfoDragStep;
        // An axis without its edit parameter is not dragged.
        if (RoleId(role) != kNoParam && delta != 0.0f)
            SetParamValue(RoleId(role), true, std::clamp(ValueOf(role) + delta, 0.0f, 1.0f));
        mLastPosition = at;
    });
}

void LfoShapeScreen::mouseUp(const juce::MouseEvent& e)
{
    mHorizontal = mVertical = false;
    mGesture.End();
    if (!IsEnabledWithAncestors())
        return;
    RunWidgetGuarded("LfoShapeScreen", GetComponentName(), "release", [&] {
        PointerControl::Current().SetUnboundedMovement(e, false);
        PointerControl::Current().SetScreenPosition(localPointToGlobal(mPressPosition));
    });
}

} // namespace Korvane::JuceKorvaneLib
