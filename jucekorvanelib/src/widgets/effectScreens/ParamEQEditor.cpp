#include "widgets/effectScreens/ParamEQEditor.h"

#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/IParameterController.h"
#include "images/KorvaneImageManager.h"
#include "widgets/displays/DisplaySupport.h"
#include "widgets/effectScreens/EffectScreenNames.h"

#include <CException.h>
#include <math/mapping/PotardMappingHolder.h>

#include <algorithm>
#include <charconv>
#include <complex>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr std::array<float, 11> kFrequencyTable {20.0f,           130.10499572753906f, 319.80999755859375f, 661.677001953125f,
                                                 1204.197021484375f, 2018.0f,          3242.05810546875f,   5129.89599609375f,
                                                 8095.80078125f,  12761.0263671875f,   20000.0f};
constexpr std::array<float, 19> kGainTable {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                            2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr std::array<float, 6> kQTable {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};

/// A position in 0 … 1 read through a table: the ends outside, linear in between (not-a-number
/// reads as below 0).
template <std::size_t N>
float ReadTable(const std::array<float, N>& table, float position)
{
    if (position >= 1.0f)
        return table.back();
    if (!(position >= 0.0f))
        return table.front();
    const float s = static_cast<float>(N - 1) * position;
    const auto i = std::min(static_cast<std::size_t>(s), N - 2);
    return table[i] + (table[i + 1] - table[i]) * (s - static_cast<float>(i));
}

bool PopupModifiers(const juce::MouseEvent& event)
{
    return event.mods.isRightButtonDown() || event.mods.isCtrlDown();
}

double Log10Ratio()
{
    return std::log10(static_cast<double>(ParamEQModel::kRatio));
}
} // namespace

float ParamEQModel::FrequencyOf(float position, Range range)
{
    float f = ReadTable(kFrequencyTable, position);
    if (range.IsValid())
        f = range.min + (range.max - range.min) * std::clamp((f - 20.0f) / 19980.0f, 0.0f, 1.0f);
    return f;
}

float ParamEQModel::PositionOf(float hertz, Range range)
{
    if (std::isnan(hertz))
        return 0.0f;
    if (range.IsValid())
        hertz = 20.0f + 19980.0f * std::clamp((hertz - range.min) / (range.max - range.min), 0.0f, 1.0f);
    const int hi = static_cast<int>(kFrequencyTable.size()) - 1;
    for (int k = hi; k >= 0; --k)
    {
        const auto at = static_cast<std::size_t>(k);
        if (hertz >= kFrequencyTable[at])
        {
            if (k == hi)
                return 1.0f;
            const float v = (static_cast<float>(k) + (hertz - kFrequencyTable[at]) / (kFrequencyTable[at + 1] - kFrequencyTable[at])) /
                            static_cast<float>(hi);
            return std::clamp(v, 0.0f, 1.0f);
        }
    }
    return 0.0f;
}

float ParamEQModel::LinearGainOf(float position)
{
    return ReadTable(kGainTable, position);
}

float ParamEQModel::QOf(float position)
{
    return ReadTable(kQTable, position);
}

int ParamEQModel::XOf(float hertz, int plotWidth)
{
    return static_cast<int>(std::floor(kLeft + plotWidth * std::log(hertz / static_cast<float>(kMinFrequency)) /
                                                   std::log(static_cast<double>(kRatio))));
}

float ParamEQModel::FrequencyAtX(float x, int plotWidth)
{
    if (plotWidth <= 0)
        return static_cast<float>(kMinFrequency);
    return static_cast<float>(kMinFrequency * std::pow(static_cast<double>(kRatio), (x - kLeft) / plotWidth));
}

void ParamEQModel::ComputeCoefficients()
{
    const double qFactor = std::pow(2.0, 1.0 - Log10Ratio() / 3.0);
    const double r2 = std::sqrt(2.0);
    for (int s = 0; s < kSections; ++s)
    {
        const auto i = static_cast<std::size_t>(s);
        const double f = FrequencyOf(frequency[i], range[i]);
        const double gainDb = 20.0 * std::log10(static_cast<double>(LinearGainOf(gain[i])));
        const double v = std::pow(10.0, std::abs(gainDb) / 20.0);
        const double k = std::tan(juce::MathConstants<double>::pi * f / kSampleRate);
        const double kk = k * k;
        const double rv = std::sqrt(2.0 * v);
        auto& c = coefficients[i];
        const auto set = [&c](double b0, double b1, double b2, double a1, double a2, double d) {
            c = {b0 / d, b1 / d, b2 / d, a1 / d, a2 / d};
        };
        if (s == 0)
        {
            if (gainDb > 0.0)
                set(1 + r2 * k + kk, 2 * (kk - 1), 1 - r2 * k + kk, 2 * (v * kk - 1), 1 - rv * k + v * kk,
                    1 + rv * k + v * kk);
            else
                set(1 + rv * k + v * kk, 2 * (v * kk - 1), 1 - rv * k + v * kk, 2 * (kk - 1), 1 - r2 * k + kk,
                    1 + r2 * k + kk);
        }
        else if (s == kSections - 1)
        {
            if (gainDb < 0.0)
                set(v + rv * k + kk, 2 * (kk - v), v - rv * k + kk, 2 * (kk - 1), 1 - r2 * k + kk, 1 + r2 * k + kk);
            else
            {
                const double d = v + rv * k + kk;
                const double r2v = std::sqrt(2.0 / v);
                const double d2 = 1 + r2v * k + kk / v;
                c = {(1 + r2 * k + kk) / d, 2 * (kk - 1) / d, (1 - r2 * k + kk) / d, 2 * (kk / v - 1) / d2,
                     (1 - r2v * k + kk / v) / d2};
            }
        }
        else
        {
            const float qPosition = invertedQ ? 1.0f - q[i] : q[i];
            const double qq = QOf(qPosition) * qFactor;
            if (gainDb > 0.0)
                set(1 + k / qq + kk, 2 * (kk - 1), 1 - k / qq + kk, 2 * (kk - 1), 1 - v * k / qq + kk, 1 + v * k / qq + kk);
            else
                set(1 + v * k / qq + kk, 2 * (kk - 1), 1 - v * k / qq + kk, 2 * (kk - 1), 1 - k / qq + kk, 1 + k / qq + kk);
        }
    }
}

double ParamEQModel::Magnitude(double hertz) const
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hertz / kSampleRate;
    const std::complex<double> z = std::polar(1.0, w);
    const std::complex<double> z2 = z * z;
    double m = 1.0;
    for (std::size_t s = 0; s < kSections; ++s)
    {
        if (on[s] <= 0)
            continue;
        const auto& c = coefficients[s];
        m *= std::abs(c[0] * z2 + c[1] * z + c[2]) / std::abs(z2 + c[3] * z + c[4]);
    }
    return m;
}

bool ParamEQModel::IsFlat() const
{
    if (gain[0] != 0.5f || gain[kSections - 1] != 0.5f)
        return false;
    for (std::size_t s = 1; s + 1 < kSections; ++s)
        if (on[s] > 0 && gain[s] != 0.5f)
            return false;
    return true;
}

float ParamEQModel::YOfLevel(double level, int height)
{
    const double plotH = height - kBottom - kTop;
    const double y = (height - kBottom) - (kDbRange + level) * plotH / (2.0 * kDbRange);
    // A level of not-a-number (a section at 0 Hz) sits on the 0 dB row.
    const double at = std::isnan(y) ? (height - kBottom) - plotH / 2.0 : y;
    return static_cast<float>(std::clamp(at, static_cast<double>(kTop), kTop + std::max(0.0, plotH)));
}

std::vector<juce::Point<float>> ParamEQModel::BuildCurve(int width, int height) const
{
    std::vector<juce::Point<float>> points;
    const int plotW = width - kLeft - kRight;
    if (plotW <= 0)
        return points;
    const double xEnd = std::floor(kLeft + plotW * std::log(static_cast<double>(kMaxFrequency) / kMinFrequency) /
                                               std::log(static_cast<double>(kRatio)));
    const bool flat = IsFlat();
    float flatY = 0.0f;
    for (int x = kLeft + 1; x < xEnd - 0.5; ++x)
    {
        if (flat && !points.empty())
        {
            points.emplace_back(static_cast<float>(x), flatY);
            continue;
        }
        const double f = kMinFrequency * std::pow(10.0, Log10Ratio() * (x - kLeft) / plotW);
        flatY = YOfLevel(Level(f), height);
        points.emplace_back(static_cast<float>(x), flatY);
    }
    if (flat || points.size() < 3)
        return points;
    std::vector<float> ys(points.size());
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::size_t h = std::min({k, n - 1 - k, std::size_t {2}});
        float sum = 0.0f;
        for (std::size_t j = k - h; j <= k + h; ++j)
            sum += points[j].y;
        ys[k] = sum / static_cast<float>(2 * h + 1);
    }
    for (std::size_t k = 0; k < n; ++k)
        points[k].y = ys[k];
    return points;
}

void ParamEQModel::BuildPaths(int width, int height, juce::Path& stroke, juce::Path& fill) const
{
    stroke.clear();
    fill.clear();
    const float half = static_cast<float>(height - kBottom - kTop) / 2.0f;
    stroke.startNewSubPath(static_cast<float>(kLeft), YOfLevel(Level(kMinFrequency), height));
    fill.startNewSubPath(0.0f, half);
    const std::vector<juce::Point<float>> points = BuildCurve(width, height);
    if (!points.empty())
    {
        fill.lineTo(0.0f, points.front().y);
        for (const auto& p : points)
        {
            stroke.lineTo(p);
            fill.lineTo(p);
        }
        fill.lineTo(static_cast<float>(width), points.back().y);
    }
    fill.lineTo(static_cast<float>(width), half);
    fill.closeSubPath();
}

void RegisterParamEQWidget()
{
    ComponentFactory::AddComponent(EffectScreenNames::kParamEQElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return ParamEQ::Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<ParamEQ> ParamEQ::Create(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    // Every section reads its parameters by position: a shorter list would read past its end.
    if (params.ids.size() < kNeededParams)
        KORVANE_THROW("ParamEQ " + name + ": needs its 18 parameters, has " + std::to_string(params.ids.size()) + ".");
    const Displays::NodeReader reader(node, shared);
    Look look;
    look.colour = reader.Colour(EffectScreenNames::kColor, look.colour);
    look.pointSize = reader.Int("point-size", look.pointSize);
    look.dbLines = std::max(0, reader.Int("dB-lines", look.dbLines, 1000));
    look.freqLines = reader.Int("freq-lines", look.freqLines, 1000);
    look.drawGrid = reader.Bool("draw-grid", look.drawGrid);
    look.drawGlow = reader.Bool("draw-glow", look.drawGlow);
    look.invertedQ = reader.Bool("inverted-q", look.invertedQ);
    if (look.freqLines < 1)
        KORVANE_THROW("mNumGridLines must be greater than 0. ParamEQEditor");
    // The pin image is checked before the widget exists: a layout naming a missing file is refused.
    const std::string pin = reader.Text(EffectScreenNames::kPinImage);
    std::string resolved;
    if (!pin.empty() && !KorvaneImageManager::GetInstance()->ResolveImagePath(pin, resolved, false, true))
        throw CException("Can't find image " + pin + " for param-eq ", "GetParamEQAttribute", __LINE__);
    auto eq = std::make_unique<ParamEQ>(name, shared.mGenerator, params.ids, look);
    if (!pin.empty())
        eq->SetImage(std::string(EffectScreenNames::kPinImage), pin, true);
    eq->RegisterForMidiAssignment(*eq, shared);
    return eq;
}

ParamEQ::ParamEQ(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                 const Look& look)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mIds(paramIds), mLook(look),
      mGridColour(look.colour.withAlpha(static_cast<juce::uint8>(0x33))), mGesture(*this, *this)
{
    mModel.invertedQ = look.invertedQ;
    for (int s = 0; s < ParamEQModel::kSections; ++s)
    {
        const auto i = static_cast<std::size_t>(s);
        if (IParameterController* c = GetParamController(mIds[static_cast<std::size_t>(FrequencyPlace(s))]))
            if (const auto* mapping = c->GetMapping(); mapping != nullptr && (mapping->mMin != 0.0f || mapping->mMax != 1.0f))
                mModel.range[i] = {mapping->mMin, mapping->mMax};
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(s), this, s, juce::Point<int>(0, 0), 26);
        const int side = static_cast<int>(static_cast<float>(mLook.pointSize) * GetZoomFactor());
        point->setSize(side, side);
        mPointAttributes.colour = mLook.colour;
        point->ApplyPointAttributes(mPointAttributes);
        point->setCentrePosition(100, 100);
        addAndMakeVisible(*point);
        mPoints[i] = std::move(point);
    }
    if (mIds.size() > kNeededParams)
        mSelectionId = mIds[kNeededParams];
    UpdateViewFromModel(kNoParam);
}

ParamEQ::~ParamEQ()
{
    mGesture.End();
    ReleaseLifeToken();
    DisconnectAll();
}

int ParamEQ::FrequencyPlace(int index)
{
    return index == 0 ? 0 : index == 4 ? 15 : 4 * index - 1;
}

int ParamEQ::GainPlace(int index)
{
    return index == 0 ? 1 : index == 4 ? 16 : 4 * index;
}

int ParamEQ::QPlace(int index)
{
    return index == 0 || index == 4 ? -1 : 4 * index + 1;
}

int ParamEQ::OnPlace(int index)
{
    return index == 0 ? 2 : index == 4 ? 17 : 4 * index + 2;
}

float ParamEQ::ValueAt(int place)
{
    IParameterController* c = GetParamController(mIds[static_cast<std::size_t>(place)]);
    return c != nullptr ? c->GetValue() : 0.0f;
}

void ParamEQ::Write(int place, float value)
{
    if (place < 0 || std::isnan(value))
        return;
    SetParamValue(mIds[static_cast<std::size_t>(place)], true, std::clamp(value, 0.0f, 1.0f));
}

void ParamEQ::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == mSelectionId && mSelectionId != kNoParam)
    {
        if (IParameterController* c = GetParamController(mSelectionId))
            SelectPoint(c->GetDiscreteIndex());
        return;
    }
    for (int s = 0; s < ParamEQModel::kSections; ++s)
        UpdatePoint(s);
    mModel.BuildPaths(getWidth(), getHeight(), mStroke, mFill);
    repaint();
}

void ParamEQ::UpdatePoint(int index)
{
    const auto i = static_cast<std::size_t>(index);
    mModel.frequency[i] = ValueAt(FrequencyPlace(index));
    mModel.gain[i] = ValueAt(GainPlace(index));
    if (QPlace(index) >= 0)
        mModel.q[i] = ValueAt(QPlace(index));
    const float onValue = ValueAt(OnPlace(index));
    mModel.on[i] = std::isnan(onValue) ? 0 : static_cast<int>(std::ceil(onValue));
    const int plotW = getWidth() - ParamEQModel::kLeft - ParamEQModel::kRight;
    const int plotH = getHeight() - ParamEQModel::kBottom - ParamEQModel::kTop;
    DraggablePoint& point = *mPoints[i];
    const float hertz = ParamEQModel::FrequencyOf(mModel.frequency[i], mModel.range[i]);
    const float gain = std::isnan(mModel.gain[i]) ? 0.5f : mModel.gain[i];
    point.setCentrePosition(ParamEQModel::XOf(hertz, plotW),
                            static_cast<int>(ParamEQModel::kTop + (1.0f - gain) * static_cast<float>(plotH)));
    if (getWidth() > 0 && getHeight() > 0)
        point.SetRelativePosition({static_cast<float>(point.GetCentre().x) / static_cast<float>(getWidth()),
                                   static_cast<float>(point.GetCentre().y) / static_cast<float>(getHeight())});
    point.setVisible(mModel.on[i] > 0);
    mModel.ComputeCoefficients();
}

void ParamEQ::SelectPoint(int index)
{
    if (index < 0 || index >= ParamEQModel::kSections || mSelectionId == kNoParam)
        return;
    if (mShownSelected >= 0)
    {
        mPoints[static_cast<std::size_t>(mShownSelected)]->SetFilled(false);
        mPoints[static_cast<std::size_t>(mShownSelected)]->repaint();
    }
    mSelected = index;
    mShownSelected = index;
    mPoints[static_cast<std::size_t>(index)]->SetFilled(true);
    mPoints[static_cast<std::size_t>(index)]->repaint();
    const float value = static_cast<float>(index) * 0.25f;
    IParameterController* c = GetParamController(mSelectionId);
    if (c != nullptr && c->GetValue() == value)
        return;
    // A write outside a press is a gesture of its own.
    const bool own = !mGesture.IsOpen();
    if (own)
        mGesture.Begin({mSelectionId});
    SetParamValue(mSelectionId, false, value);
    if (own)
        mGesture.End();
}

void ParamEQ::OnPointMouseDown(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent& event)
{
    const bool band = index >= 1 && index <= 3;
    if (PopupModifiers(event))
        mGesture.Begin(band ? std::vector<uint32_t> {mIds[static_cast<std::size_t>(QPlace(index))]} : std::vector<uint32_t> {});
    else
        mGesture.Begin({mIds[static_cast<std::size_t>(FrequencyPlace(index))], mIds[static_cast<std::size_t>(GainPlace(index))]});
    mGesture.Add({mSelectionId});
    SelectPoint(index);
    if (band)
        mQAtMouseDown = mModel.q[static_cast<std::size_t>(index)];
}

void ParamEQ::OnPointDragged(DraggablePoint*, int index, juce::Point<int> centre, const juce::MouseEvent& event)
{
    if (index < 0 || index >= ParamEQModel::kSections)
        return;
    const int plotW = getWidth() - ParamEQModel::kLeft - ParamEQModel::kRight;
    const int plotH = getHeight() - ParamEQModel::kBottom - ParamEQModel::kTop;
    if (PopupModifiers(event))
    {
        if (QPlace(index) >= 0 && plotH > 0)
        {
            const float dy = static_cast<float>(juce::roundToInt(event.position.y - event.mouseDownPosition.y));
            Write(QPlace(index), mQAtMouseDown - std::clamp(dy / static_cast<float>(plotH), -1.0f, 1.0f));
        }
    }
    else if (plotW > 0 && plotH > 0)
    {
        float hertz = ParamEQModel::FrequencyAtX(static_cast<float>(centre.x), plotW);
        const ParamEQModel::Range range = mModel.range[static_cast<std::size_t>(index)];
        if (range.IsValid())
            hertz = 20.0f + 19980.0f * std::clamp((hertz - range.min) / (range.max - range.min), 0.0f, 1.0f);
        Write(FrequencyPlace(index), ParamEQModel::PositionOf(hertz));
        Write(GainPlace(index), 1.0f - static_cast<float>(centre.y - ParamEQModel::kTop) / static_cast<float>(plotH));
    }
    UpdateViewFromModel(kNoParam);
}

void ParamEQ::OnPointMouseUp(DraggablePoint*, int, juce::Point<int>, const juce::MouseEvent&)
{
    mGesture.End();
}

void ParamEQ::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent& event)
{
    if (PopupModifiers(event) || index < 0 || index >= ParamEQModel::kSections)
        return;
    const bool own = !mGesture.IsOpen();
    if (own)
        mGesture.Begin({mIds[static_cast<std::size_t>(GainPlace(index))]});
    Write(GainPlace(index), 0.5f);
    if (own)
        mGesture.End();
}

void ParamEQ::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mReferenceHeight = getHeight();
}

void ParamEQ::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const int side = static_cast<int>(static_cast<float>(mLook.pointSize) * GetZoomFactor());
    for (auto& point : mPoints)
    {
        const juce::Point<int> centre = point->GetCentre();
        point->setSize(side, side);
        point->setCentrePosition(centre);
    }
    UpdateViewFromModel(kNoParam);
}

std::string ParamEQ::FormatGridLabel(double value)
{
    const double v = value >= 1000.0 ? value / 1000.0 : value;
    const double a = std::floor(10.0 * v) / 10.0;
    // Written without the locale: a decimal point whatever the host's settings.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), a, std::chars_format::fixed, a != std::floor(a) ? 1 : 0);
    std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
    if (value >= 1000.0)
        text += "K";
    return text;
}

void ParamEQ::DrawDashed(juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float scale) const
{
    const float length = from.getDistanceFrom(to);
    if (length < 0.1f)
        return;
    const float dash = 5.0f * scale / length;
    const float gap = 2.0f * scale / length;
    for (float a = 0.0f; a < 1.0f; a += dash + gap)
    {
        const float b = std::min(1.0f, a + dash);
        const juce::Line<float> piece(from + (to - from) * a, from + (to - from) * b);
        if (scale == 1.0f)
            g.drawLine(piece);
        else
            g.drawLine(piece, scale);
    }
}

void ParamEQ::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const int w = getWidth();
    const int h = getHeight();
    const int plotW = w - ParamEQModel::kLeft - ParamEQModel::kRight;
    const int plotH = h - ParamEQModel::kBottom - ParamEQModel::kTop;
    const float scale = mReferenceHeight > 0 ? static_cast<float>(h) / static_cast<float>(mReferenceHeight) : 1.0f;
    const double xEnd = std::floor(ParamEQModel::kLeft + plotW * std::log(20000.0 / 12.0) / std::log(1666.0));
    if (mLook.drawGrid && plotW > 0 && plotH > 0)
    {
        const juce::Font font = GetFont();
        const float fh = font.getHeight();
        g.setFont(font);
        const int n = mLook.freqLines;
        const double logRatio = std::log(static_cast<double>(ParamEQModel::kRatio));
        for (int u = 0; u <= n; ++u)
        {
            const double r = std::pow(2.0, std::log10(static_cast<double>(ParamEQModel::kRatio)) * std::log2(10.0) * u / n);
            const double f = ParamEQModel::kMinFrequency * r;
            const auto x = static_cast<float>(std::floor(ParamEQModel::kLeft + plotW * std::log(r) / logRatio));
            g.setColour(mGridColour);
            if (u > 0 && u < n)
                DrawDashed(g, {x, static_cast<float>(ParamEQModel::kTop)},
                           {x, static_cast<float>(h - ParamEQModel::kBottom)}, scale);
            const std::string label = u == 0 ? FormatGridLabel(ParamEQModel::kMinFrequency) + "Hz"
                                             : FormatGridLabel(u == n ? ParamEQModel::kMaxFrequency : f);
            float width = static_cast<float>(font.getStringWidth(label));
            const float offset = u == 0 ? 0.0f : u == n ? -12.0f : -3.0f;
            const float left = x + offset - width / 2.0f;
            if (u == n)
                width += ParamEQModel::kRight;
            g.drawText(label, static_cast<int>(left), static_cast<int>(static_cast<float>(h) - fh), static_cast<int>(width),
                       static_cast<int>(fh), juce::Justification::centred, false);
        }
        g.setFont(juce::Font(8.0f));
        const int m = mLook.dbLines;
        for (int k = -m; k <= m && m > 0; ++k)
        {
            const double d = static_cast<double>(ParamEQModel::kDbRange) * k / m;
            const auto y = static_cast<float>(std::floor(ParamEQModel::YOfLevel(d, h)));
            if (k > -m && k < m)
            {
                g.setColour(mGridColour);
                const juce::Point<float> from {static_cast<float>(ParamEQModel::kLeft), y};
                const juce::Point<float> to {static_cast<float>(xEnd - 0.5), y};
                if (k == 0)
                    g.drawLine(juce::Line<float>(from, to), 1.0f);
                else
                    DrawDashed(g, from, to, scale);
            }
            // The left margin is 0: the dB labels' rectangle is empty, as the layout asks.
        }
    }
    g.setColour(mLook.colour);
    if (mLook.drawGlow)
    {
        ALookAndFeel::GetInstance()->DrawGlowingStroke(g, mStroke, mLook.colour, 3.0f * scale, 30.0f * scale);
    }
    else
        g.strokePath(mStroke, juce::PathStrokeType(3.0f * scale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    if (!mFill.isEmpty())
    {
        const int alpha = std::min(255, juce::roundToInt(mLook.colour.getAlpha() * 0.2f));
        g.setColour(mLook.colour.withAlpha(static_cast<juce::uint8>(alpha)));
        g.fillPath(mFill);
    }
}

} // namespace Korvane::JuceKorvaneLib
