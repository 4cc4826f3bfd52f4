#include "widgets/effectScreens/MultiBandEQ.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"
#include "widgets/ParamAccess.h"
#include "widgets/PointerModifiers.h"
#include "widgets/displays/DisplaySupport.h"
#include "widgets/effectScreens/EffectScreenNames.h"

#include <CException.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace MbNames = EffectScreenNames::MultiBand;

// ----- Band -----------------------------------------------------------------------------------

Band::Band(IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds, Owner* owner, int32_t type,
           std::size_t index, juce::Component& widget)
    : IViewControlled(generator, paramIds, nullptr), mOwner(owner), mType(type), mIndex(index), mGesture(widget, *this)
{
}

Band::~Band() { mGesture.End(); }

double Band::Magnitude(int32_t type, double hertz, double f0, double gainDb, double q)
{
    constexpr double kSmallest = 1.0e-6;
    const double w = hertz / std::max(f0, kSmallest);
    const double w2 = w * w;
    const double Q = std::max(q, kSmallest);
    const double A = std::exp(gainDb * 0.057564627);
    const double s = A * w2 / (Q * Q);
    switch (type)
    {
    case kLowShelf: return A * std::sqrt(((A - w2) * (A - w2) + s) / ((1.0 - A * w2) * (1.0 - A * w2) + s));
    case kHiShelf: return A * std::sqrt(((1.0 - A * w2) * (1.0 - A * w2) + s) / ((A - w2) * (A - w2) + s));
    case kPeak:
    {
        const double G = A * A;
        const double d = (1.0 - w2) * (1.0 - w2);
        return std::sqrt((d + G * w2 / (Q * Q)) / (d + w2 / (G * Q * Q)));
    }
    default: return 1.0;
    }
}

void Band::UpdateViewFromModel(uint32_t paramId)
{
    const IParameterController* controller = FindBoundController(*this, paramId);
    if (controller == nullptr)
        return;
    const float v = controller->GetValue();
    bool changed = false;
    const auto take = [&changed](float& field, float value) {
        if (value != field && !std::isnan(value))
        {
            field = value;
            changed = true;
        }
    };
    if (paramId == mIds[kFreq])
        take(mFrequency, mFrequencyMapping.MapPosition(v));
    else if (paramId == mIds[kGain])
        take(mGain, mGainMapping.MapPosition(v));
    else if (paramId == mIds[kQ])
        take(mQ, mQMapping.MapPosition(v));
    else if (paramId == mIds[kActive])
    {
        const bool active = v > 0.5f;
        changed = active != mActive;
        mActive = active;
    }
    if (changed)
        ComputeMagnitudes(true);
}

void Band::Write(uint32_t id, float value)
{
    IParameterController* controller = FindBoundController(*this, id);
    if (controller == nullptr || std::isnan(value))
        return;
    controller->SetValue(false, std::clamp(value, 0.0f, 1.0f));
}

void Band::SetFrequencyAndGain(float hertz, float gainDb)
{
    if (std::isnan(hertz) || std::isnan(gainDb))
        return;
    mFrequency = std::clamp(hertz, std::min(mFrequencyClamp[0], mFrequencyClamp[1]), std::max(mFrequencyClamp[0], mFrequencyClamp[1]));
    mGain = std::clamp(gainDb, std::min(mGainClamp[0], mGainClamp[1]), std::max(mGainClamp[0], mGainClamp[1]));
    const float frequency = mFrequency, gain = mGain;
    Write(mIds[kFreqControl], mFrequencyMapping.UnmapValue(frequency));
    Write(mIds[kGain], mGainMapping.UnmapValue(gain));
    // The echo of the writes may round the values: the drag's own values are what it shows.
    mFrequency = frequency;
    mGain = gain;
    ComputeMagnitudes(true);
}

float Band::QPosition() const { return mQMapping.UnmapValue(mQ); }

void Band::SetQPosition(float position)
{
    if (!HasQ() || std::isnan(position))
        return;
    const float n = std::clamp(position, 0.0f, 1.0f);
    Write(mIds[kQ], n);
    mQ = mQMapping.MapPosition(n);
    ComputeMagnitudes(true);
}

void Band::ComputeMagnitudes(bool notify)
{
    mMagnitudes.resize(mFrequencies.size());
    for (std::size_t i = 0; i < mFrequencies.size(); ++i)
        mMagnitudes[i] = static_cast<float>(Magnitude(mType, mFrequencies[i], mFrequency, mGain, mQ));
    if (notify && mOwner != nullptr)
        mOwner->OnBandChanged(mIndex);
}

void Band::BeginGesture(bool q)
{
    if (q)
        mGesture.Begin({mIds[kQ]});
    else
        mGesture.Begin({mIds[kFreqControl], mIds[kGain]});
}

// ----- MultiBandEQ ------------------------------------------------------------------------------

namespace
{
using Node = rapidxml::xml_node<char>;

MappingTools::PotardMappingHolder MbLinear(float minimum, float maximum)
{
    MappingTools::PotardMappingHolder holder;
    holder.mMin = minimum;
    holder.mMax = maximum;
    return holder;
}

/// The band node's mapping: the built-in one, else a copy of the parameter's own description.
MappingTools::PotardMappingHolder MbMapping(Band& band, uint32_t id, bool builtIn, MappingTools::PotardMappingHolder fallback)
{
    if (builtIn)
        return fallback;
    const IParameterController* controller = FindBoundController(band, id);
    const MappingTools::PotardMappingHolder* own = controller != nullptr ? controller->GetMapping() : nullptr;
    return own != nullptr ? *own : MbLinear(0.0f, 1.0f);
}

std::unique_ptr<Band> MbCreateBand(const Node& node, const std::string& name, SShared& shared, MultiBandEQ& owner,
                                   std::size_t index)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const auto* typeAttribute = node.first_attribute(MbNames::kType.data(), MbNames::kType.size());
    RequireAttribute(typeAttribute, KORVANE_FILE, __LINE__, MbNames::kType, "multibandeq " + name);
    const std::string type = XMLUtils::AttributeText(typeAttribute);
    int32_t kind = -1;
    if (type == MbNames::kLowShelf)
        kind = Band::kLowShelf;
    else if (type == MbNames::kHiShelf)
        kind = Band::kHiShelf;
    else if (type == MbNames::kPeak)
        kind = Band::kPeak;
    else
        KORVANE_THROW("[MultiBandEQ] Unknown band type : " + type + ".");
    const auto flag = [&](std::string_view attribute) {
        const auto* found = node.first_attribute(attribute.data(), attribute.size());
        return found != nullptr && XmlTools::GetBoolAttribute(found, name, shared.mNumericConstants);
    };
    const bool freqDefault = flag(MbNames::kDefaultFreqMapping);
    const bool gainDefault = flag(MbNames::kDefaultGainMapping);
    const bool qDefault = flag(MbNames::kDefaultQMapping);
    if (params.ids.size() > 5)
        KORVANE_THROW("[MultiBandEQ] Too many parameters for a band.");
    auto band = std::make_unique<Band>(shared.mGenerator, params.ids, &owner, kind, index, owner);
    const std::string_view roles[] {MbNames::kFreq, MbNames::kGain, MbNames::kQ, MbNames::kActive, MbNames::kFreqControl};
    for (std::size_t i = 0; i < params.names.size() && i < params.ids.size(); ++i)
        for (std::size_t r = 0; r < 5; ++r)
            if (params.names[i] == roles[r])
                band->mIds[r] = params.ids[i];
    if (band->mIds[Band::kFreqControl] == IViewControlled::kNoParam)
        band->mIds[Band::kFreqControl] = band->mIds[Band::kFreq];
    if (band->mIds[Band::kFreq] == IViewControlled::kNoParam)
        KORVANE_THROW("[MultiBandEQ] Unable to find mandatory parameter(s) : Freq.");
    if (band->mIds[Band::kGain] == IViewControlled::kNoParam)
        KORVANE_THROW("[MultiBandEQ] Unable to find mandatory parameter(s) : Gain.");

    MappingTools::PotardMappingHolder exponential = MbLinear(20.0f, 20000.0f);
    exponential.Emplace(MappingTools::ExponentialPotardMapping(6.0f, 1.0f / (std::exp(6.0f) - 1.0f)));
    band->mFrequencyMapping = MbMapping(*band, band->mIds[Band::kFreq], freqDefault, exponential);
    band->mFrequencyClamp = {band->mFrequencyMapping.mMin, band->mFrequencyMapping.mMax};
    band->mGainMapping = MbMapping(*band, band->mIds[Band::kGain], gainDefault, MbLinear(-15.0f, 15.0f));
    band->mGainClamp = {band->mGainMapping.mMin, band->mGainMapping.mMax};
    if (band->HasQ())
    {
        band->mQMapping = MbMapping(*band, band->mIds[Band::kQ], qDefault, MbLinear(0.1f, 2.0f));
        band->mQClamp = {band->mQMapping.mMin, band->mQMapping.mMax};
    }
    return band;
}
} // namespace

std::unique_ptr<MultiBandEQ> MultiBandEQ::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = {std::string(MbNames::kEditedBand), std::string(MbNames::kScale)};
    attributes.names = params.names;
    attributes.ids = params.ids;
    attributes.generator = shared.mGenerator;
    auto eq = std::make_unique<MultiBandEQ>(name, attributes);

    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (const auto* grid = node.first_attribute(MbNames::kGridColor.data(), MbNames::kGridColor.size()))
        eq->mGridColour = AColour::GetColourFromAttribute(grid, shared);
    eq->mLineThickness = XMLUtils::ReadFloatAttribute(MbNames::kLineThickness, &node, style, shared.mNumericConstants, 2.0f, 1000.0f);
    eq->mAlphaAmount = XMLUtils::ReadFloatAttribute(MbNames::kAlphaAmount, &node, style, shared.mNumericConstants, 0.4f, 1000.0f);
    if (const auto* alpha = XMLUtils::FindAttributeWithFallback(MbNames::kAlphaColor, &node, style))
        eq->mAlphaColour = AColour::GetColourFromAttribute(alpha, shared);
    DraggablePoint::GetPointAttributes(*eq, node, shared);

    std::size_t index = 0;
    for (const Node* child = node.first_node(MbNames::kBand.data(), MbNames::kBand.size()); child != nullptr;
         child = child->next_sibling(MbNames::kBand.data(), MbNames::kBand.size()))
        eq->AddBand(MbCreateBand(*child, name, shared, *eq, index++));

    const uint32_t edited = eq->mParamIds[0];
    if (edited != kNoParam)
    {
        const IParameterController* controller = FindBoundController(*eq, edited);
        const int values = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
        if (values != static_cast<int>(eq->mBands.size()))
            KORVANE_THROW("multibandeq " + name + ": the number of bands (" + std::to_string(eq->mBands.size()) +
                          ") must match the number of values in the EditedBand param (" + std::to_string(values) + ").");
    }
    eq->RefreshSelection();
    return eq;
}

MultiBandEQ::MultiBandEQ(const std::string& name, ParamAttributesWithExpectedNames attributes)
    : SmartComponent(name), IViewControlledWithParamList(this, std::move(attributes)), mGesture(*this, *this)
{
}

MultiBandEQ::~MultiBandEQ()
{
    mGesture.End();
    for (auto& band : mBands)
        band->EndGesture();
    ReleaseLifeToken();
    DisconnectAll();
}

void MultiBandEQ::AddBand(std::unique_ptr<Band> band)
{
    const std::size_t index = mBands.size();
    // The band starts from its parameters' current values.
    for (uint32_t id : {band->mIds[Band::kFreq], band->mIds[Band::kGain], band->mIds[Band::kQ], band->mIds[Band::kActive]})
        band->UpdateViewFromModel(id);
    mBands.push_back(std::move(band));
    auto point = std::make_unique<DraggablePoint>(GetComponentName() + std::to_string(index), this,
                                                  static_cast<int>(index), juce::Point<int>(0, 0), 26);
    addAndMakeVisible(*point);
    mPoints.push_back(std::move(point));
    mSelected.push_back(false);
}

bool MultiBandEQ::RegisterSlotImpl(const std::string& name)
{
    if (name == MbNames::kSetPointsColor)
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            mPointAttributes.colour = ParseColourText(text);
            for (auto& point : mPoints)
                if (point->GetLook().colour != mPointAttributes.colour)
                {
                    DraggablePointAttributes look = point->GetLook();
                    look.colour = mPointAttributes.colour;
                    point->ApplyPointAttributes(look);
                    point->repaint();
                }
        });
        return true;
    }
    if (name == MbNames::kSetAlphaColor)
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& text) {
            mAlphaColour = ParseColourText(text);
            repaint();
        });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

float MultiBandEQ::FrequencyOfColumn(int x, int width)
{
    // A one-column widget has one frequency: the axis' start.
    const float t = width > 1 ? std::clamp(static_cast<float>(x) / static_cast<float>(width - 1), 0.0f, 1.0f) : 0.0f;
    return std::clamp(std::pow(10.0f, kLogMin + kLogSpan * t), kMinHertz, kMaxHertz);
}

float MultiBandEQ::XOfFrequency(float hertz, int width)
{
    const float f = std::clamp(hertz, kMinHertz, kMaxHertz);
    return static_cast<float>(width - 1) * std::clamp((std::log10(f) - kLogMin) / kLogSpan, 0.0f, 1.0f);
}

float MultiBandEQ::YOfGain(float gainDb, int height)
{
    return static_cast<float>(height - 1) * ((kMinDb - gainDb) / (kMaxDb - kMinDb) + 1.0f);
}

void MultiBandEQ::UpdateLayout()
{
    const int W = std::max(getWidth(), 0);
    mCurve.assign(static_cast<std::size_t>(W), 0.0f);
    mFrequencies.assign(static_cast<std::size_t>(W), kMinHertz);
    mGridColumns.clear();
    mDecadeColumns.clear();
    const int side = static_cast<int>(64.0f * GetZoomFactor());
    for (auto& point : mPoints)
    {
        const juce::Point<int> centre = point->GetCentre();
        point->setSize(side, side);
        point->setCentrePosition(centre);
    }
    float step = 10.0f;
    float previous = 10.0f;
    for (int x = 0; x < W; ++x)
    {
        const float f = FrequencyOfColumn(x, W);
        mFrequencies[static_cast<std::size_t>(x)] = f;
        if (std::floor(f / step) != std::floor(previous / step))
        {
            mGridColumns.push_back(static_cast<std::size_t>(x));
            if (f / step >= 10.0f)
            {
                mDecadeColumns.push_back(static_cast<std::size_t>(x));
                step *= 10.0f;
            }
        }
        previous = f;
    }
    for (auto& band : mBands)
    {
        band->SetFrequencies(mFrequencies);
        band->ComputeMagnitudes(false);
    }
    UpdateCurve();
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        PlacePoint(i);
}

void MultiBandEQ::UpdateCurve()
{
    const float H1 = static_cast<float>(std::max(getHeight() - 1, 0));
    std::fill(mCurve.begin(), mCurve.end(), 1.0f);
    for (const auto& band : mBands)
        if (band->IsActive())
        {
            const auto& m = band->GetMagnitudes();
            for (std::size_t x = 0; x < mCurve.size() && x < m.size(); ++x)
                mCurve[x] *= m[x];
        }
    for (float& y : mCurve)
        y = H1 * ((-20.0f * std::log10(std::max(y, 1.0e-6f)) - kMaxDb) / (kMaxDb - kMinDb) + 1.0f);
}

void MultiBandEQ::PlacePoint(std::size_t index)
{
    if (index >= mPoints.size())
        return;
    DraggablePoint& point = *mPoints[index];
    const Band& band = *mBands[index];
    point.setVisible(band.IsActive());
    if (!band.IsActive())
        return;
    const int W = getWidth(), H = getHeight();
    point.setCentrePosition(juce::roundToInt(XOfFrequency(band.GetFrequency(), W)),
                            juce::roundToInt(YOfGain(band.GetGain(), H)));
    if (W > 0 && H > 0)
        point.SetRelativePosition({static_cast<float>(point.GetCentre().x) / static_cast<float>(W),
                                   static_cast<float>(point.GetCentre().y) / static_cast<float>(H)});
}

void MultiBandEQ::OnBandChanged(std::size_t index)
{
    UpdateCurve();
    PlacePoint(index);
    repaint();
}

void MultiBandEQ::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    if (paramId == mParamIds[0])
        RefreshSelection();
    else if (paramId == mParamIds[1])
        repaint();
}

void MultiBandEQ::RefreshSelection()
{
    const IParameterController* controller = FindBoundController(*this, mParamIds[0]);
    const int n = controller != nullptr ? controller->GetDiscreteIndex() : -1;
    for (std::size_t i = 0; i < mPoints.size(); ++i)
    {
        const bool selected = static_cast<int>(i) == n;
        if (selected == mSelected[i])
            continue;
        mSelected[i] = selected;
        mPoints[i]->SetFilled(selected);
        mPoints[i]->repaint();
    }
}

void MultiBandEQ::Select(std::size_t index)
{
    const uint32_t edited = mParamIds[0];
    IParameterController* controller = FindBoundController(*this, edited);
    if (controller == nullptr)
        return;
    const int count = controller->GetNbDiscreteValues();
    controller->SetValue(false, count > 1 ? std::clamp(static_cast<float>(index) / static_cast<float>(count - 1), 0.0f, 1.0f) : 0.0f);
    RefreshSelection();
}

void MultiBandEQ::OnPointMouseDown(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent& event)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mBands.size())
        return;
    const bool q = PointerModifiers::IsPopupClick(event.mods);
    if (q)
        mLastQDragY = event.position.y;
    mBands[static_cast<std::size_t>(index)]->BeginGesture(q);
    mGesture.Begin({mParamIds[0]});
    Select(static_cast<std::size_t>(index));
}

void MultiBandEQ::OnPointDragged(DraggablePoint*, int index, juce::Point<int> centre, const juce::MouseEvent& event)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mBands.size())
        return;
    Band& band = *mBands[static_cast<std::size_t>(index)];
    const int W = getWidth(), H = getHeight();
    if (PointerModifiers::IsPopupClick(event.mods))
    {
        if (!band.HasQ())
            return;
        float delta = (event.position.y - mLastQDragY) / 600.0f;
        mLastQDragY = event.position.y;
        if (band.GetGain() < 0.0f)
            delta = -delta;
        band.SetQPosition(band.QPosition() + delta);
    }
    else if (event.mods.isLeftButtonDown() && W > 0 && H > 0 && !mFrequencies.empty())
    {
        const int x = std::clamp(centre.x, 0, W - 1);
        const float y = static_cast<float>(std::clamp(centre.y, 0, H - 1));
        const float p = H > 1 ? 1.0f - y / static_cast<float>(H - 1) : 0.5f;
        band.SetFrequencyAndGain(mFrequencies[static_cast<std::size_t>(std::min<int>(x, static_cast<int>(mFrequencies.size()) - 1))],
                                 kMinDb + (kMaxDb - kMinDb) * p);
    }
}

void MultiBandEQ::OnPointMouseUp(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent&)
{
    if (index >= 0 && static_cast<std::size_t>(index) < mBands.size())
        mBands[static_cast<std::size_t>(index)]->EndGesture();
    mGesture.End();
}

void MultiBandEQ::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mBands.size())
        return;
    Band& band = *mBands[static_cast<std::size_t>(index)];
    // A double click after the release writes in a gesture of its own.
    const bool own = !band.IsGestureOpen();
    if (own)
        band.BeginGesture(false);
    band.SetFrequencyAndGain(band.GetFrequency(), 0.0f);
    if (own)
        band.EndGesture();
}

juce::Colour MultiBandEQ::GetFillColour() const
{
    const juce::Colour base = mAlphaColour.getARGB() == 0x00FFFFFFu ? mForegroundColour : mAlphaColour;
    const float amount = std::round(255.0f * mAlphaAmount);
    const int alpha = mAlphaAmount <= 0.0f || std::isnan(amount) ? 0 : mAlphaAmount >= 1.0f ? 255 : static_cast<int>(amount);
    return base.withAlpha(static_cast<juce::uint8>(alpha));
}

void MultiBandEQ::PaintContent(juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return;
    float scale = 1.0f;
    if (const IParameterController* s = FindBoundController(*this, mParamIds[1]))
        scale = s->GetValue();
    const float mid = static_cast<float>(H) / 2.0f;
    g.fillAll(mBackgroundColour);
    g.setColour(mGridColour);
    g.fillRect(0.0f, mid - 1.0f, static_cast<float>(W), 2.0f);
    const auto yOf = [&](std::size_t x) { return (mCurve[x] - mid) * scale + mid; };
    juce::Path curve;
    if (!mCurve.empty())
    {
        curve.startNewSubPath(0.0f, yOf(0));
        const juce::Colour half = mGridColour.withAlpha(static_cast<juce::uint8>(std::min(255, juce::roundToInt(mGridColour.getAlpha() / 2.0f))));
        std::size_t nextGrid = 0, nextDecade = 0;
        while (nextGrid < mGridColumns.size() && mGridColumns[nextGrid] == 0)
            ++nextGrid;
        while (nextDecade < mDecadeColumns.size() && mDecadeColumns[nextDecade] == 0)
            ++nextDecade;
        for (std::size_t x = 1; x < mCurve.size(); ++x)
        {
            const bool decade = nextDecade < mDecadeColumns.size() && mDecadeColumns[nextDecade] == x;
            const bool grid = nextGrid < mGridColumns.size() && mGridColumns[nextGrid] == x;
            if (decade || grid)
            {
                g.setColour(decade ? mGridColour : half);
                g.fillRect(static_cast<float>(x), 0.0f, 1.0f, static_cast<float>(H));
            }
            if (decade)
                ++nextDecade;
            if (grid)
                ++nextGrid;
            curve.lineTo(static_cast<float>(x), yOf(x));
        }
    }
    juce::Path fill(curve);
    fill.lineTo(static_cast<float>(W), mid);
    fill.lineTo(0.0f, mid);
    fill.closeSubPath();
    if (!fill.isEmpty() && !g.isClipEmpty())
    {
        const juce::Colour colour = GetFillColour();
        juce::ColourGradient gradient(colour, 0.0f, 0.0f, colour, 0.0f, static_cast<float>(H), false);
        gradient.addColour(0.5, colour.withAlpha(static_cast<juce::uint8>(0)));
        g.setGradientFill(gradient);
        g.fillPath(fill);
    }
    g.setColour(mForegroundColour);
    g.strokePath(curve, juce::PathStrokeType(mLineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Korvane::JuceKorvaneLib
