#include "widgets/displays/EQSpectrum.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "Utils/XMLUtils.h"
#include "graphics/Easing.h"
#include "widgets/displays/DisplayNames.h"

#include <math/mapping/PotardMappingHolder.h>
#include <xml/xml_tools.h>

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace EQNames = WidgetUnitNames::EQSpectrum;

// ----- Colour fades -----

void SColourFade::FadeToward(juce::Colour colour)
{
    if (step != -1)
        start = current;
    if (target != colour.getARGB())
    {
        target = colour.getARGB();
        step = 0;
    }
}

void SColourFade::CutTo(juce::Colour colour)
{
    start = current = target = colour.getARGB();
    step = -1;
}

void SColourFade::Step()
{
    if (step == -1)
        return;
    const float t = static_cast<float>(step) / static_cast<float>(std::max(1, steps));
    const float e = ApplyEasing(easing, t);
    current = juce::Colour(start).interpolatedWith(juce::Colour(target), e).getARGB();
    const int32_t before = step++;
    if (before >= steps)
    {
        step = -1;
        start = target;
        current = target;
    }
}

namespace
{
/// 1 ÷ Q² of the companion bells (Q = 1/√2), the float just below 2.
constexpr float kCompanion = 1.9999999f;
/// The lowest frequency the responses divide by.
constexpr float kLowestFrequency = 0.01f;

/// The exponential mapping of the fixed ranges: minimum + (maximum − minimum) × Map(v).
float FixedMapping(float order, float minimum, float maximum, float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return minimum + (maximum - minimum) * (std::exp(order * v) - 1.0f) / (std::exp(order) - 1.0f);
}

/// The stream number of a role "Spectrum Stream N" (one separator character, then a decimal
/// number read as strtol does); 0 when the text is no stream role or carries no number.
long StreamNumberOf(const std::string& role)
{
    const std::size_t prefix = EQNames::kStreamRolePrefix.size();
    if (role.size() <= prefix + 1 || role.compare(0, prefix, EQNames::kStreamRolePrefix) != 0)
        return 0;
    const char* text = role.c_str() + prefix + 1;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    return end == text ? 0 : number;
}

/// "a,b": two numbers from 1; false when the text holds no such pair.
bool ParsePair(const std::string& text, long& a, long& b)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    const std::string first = text.substr(0, comma);
    const std::string second = text.substr(comma + 1);
    char* end = nullptr;
    a = std::strtol(first.c_str(), &end, 10);
    if (end == first.c_str())
        return false;
    b = std::strtol(second.c_str(), &end, 10);
    return end != second.c_str();
}
} // namespace

void EQSpectrum::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kEQSpectrumElement, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<EQSpectrum> EQSpectrum::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const Displays::NodeReader reader(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const std::size_t streamCount = XMLUtils::ReadRequiredUIntAttribute(EQNames::kNbSpectrumStreams, &node,
                                                                         reader.GetStyle(), numbers, 4096, {});
    const bool editedBand = reader.Bool(EQNames::kEditedBandParam, false);
    const std::size_t e = editedBand ? 1 : 0;
    const std::string typeText = XMLUtils::GetRequiredAttributeString(EQNames::kFilterCurveType, &node, reader.GetStyle(),
                                                                      shared.mStringConstants);
    const auto found = std::find(EQNames::kCurveTypes.begin(), EQNames::kCurveTypes.end(), typeText);
    if (found == EQNames::kCurveTypes.end())
    {
        KLOG("gui", kLogWarning, name, ": unknown filter-curve-type ", typeText, ": no widget");
        return nullptr;
    }
    const auto type = static_cast<EQCurveType>(found - EQNames::kCurveTypes.begin());
    const std::vector<uint32_t>& ids = params.ids.empty() && params.id != SParameterAttribute::kNoParameter
                                           ? std::vector<uint32_t> {params.id}
                                           : params.ids;
    const std::size_t p = ids.size();

    Ids roles;
    std::vector<uint32_t> streams(streamCount, kNoParam);
    if (type == EQCurveType::kFeedback)
    {
        const std::size_t feedbacks = XMLUtils::ReadRequiredUIntAttribute(EQNames::kNbFilterFeedbacks, &node,
                                                                           reader.GetStyle(), numbers, 4096, {});
        if (p < streamCount + feedbacks + 1)
            KORVANE_THROW(name + ": not enough stream/feedback parameters provided. "
                          + std::string(EQNames::kNbSpectrumStreams) + " = " + std::to_string(streamCount) + " . "
                          + std::string(EQNames::kNbFilterFeedbacks) + " = " + std::to_string(feedbacks));
        if (p > streamCount + feedbacks + 1)
            KLOG("gui", kLogWarning, name, ": ", p - (streamCount + feedbacks + 1), " parameters past the width parameter are not used");
        std::copy_n(ids.begin(), streamCount, streams.begin());
        roles.feedbacks.assign(ids.begin() + static_cast<std::ptrdiff_t>(streamCount),
                               ids.begin() + static_cast<std::ptrdiff_t>(streamCount + feedbacks));
        roles.width = ids[streamCount + feedbacks];
    }
    else
    {
        const bool hpLp = type == EQCurveType::kHpLp;
        const std::size_t needed = hpLp ? streamCount + 2 : e + streamCount + (type == EQCurveType::kEq ? 9 : 4);
        if (p < needed)
            KORVANE_THROW(name + (type == EQCurveType::kEq       ? ": not enough spectrum stream + force EQ parameters provided."
                                  : type == EQCurveType::kFilter ? ": not enough spectrum stream + force Filter parameters provided."
                                                                 : ": not enough spectrum stream + Hp Lp parameters provided."));
        if (params.names.size() != p)
            KORVANE_THROW(name + ": Each parameter must be named.");
        const std::string unknown = name + (hpLp ? ": unknown parameter for simple-hp-lp mode." : ": unknown parameter for force-eq mode.");
        for (std::size_t i = 0; i < p; ++i)
        {
            const std::string& role = params.names[i];
            bool taken = false;
            if (type == EQCurveType::kEq)
                for (std::size_t r = 0; r < EQNames::kEqRoles.size() && !taken; ++r)
                    if (role == EQNames::kEqRoles[r])
                    {
                        roles.bands[r] = ids[i];
                        taken = true;
                    }
            if (type == EQCurveType::kFilter)
                for (std::size_t r = 0; r < EQNames::kFilterRoles.size() && !taken; ++r)
                    if (role == EQNames::kFilterRoles[r])
                    {
                        roles.filters[r] = ids[i];
                        taken = true;
                    }
            if (hpLp && (role == EQNames::kFilterRoles[0] || role == EQNames::kFilterRoles[2]))
            {
                roles.filters[role == EQNames::kFilterRoles[2] ? 4 : 5] = ids[i];
                taken = true;
            }
            if (!taken && !hpLp && role == EQNames::kEditedBand)
            {
                roles.editedBand = ids[i];
                taken = true;
            }
            if (!taken)
            {
                const long number = StreamNumberOf(role);
                if (number == 0)
                    KORVANE_THROW(unknown);
                if (number < 1 || static_cast<std::size_t>(number) > streamCount)
                    KORVANE_THROW(name + ": " + role + " names stream " + std::to_string(number) + " of "
                                  + std::to_string(streamCount) + " spectrum streams.");
                streams[static_cast<std::size_t>(number - 1)] = ids[i];
            }
        }
        // Every role is written by the points: none may be left to another parameter.
        const auto require = [&name](uint32_t id, std::string_view role) {
            if (id == kNoParam)
                KORVANE_THROW(name + ": parameter " + std::string(role) + " missing.");
        };
        if (type == EQCurveType::kEq)
            for (std::size_t r = 0; r < EQNames::kEqRoles.size(); ++r)
                require(roles.bands[r], EQNames::kEqRoles[r]);
        if (type == EQCurveType::kFilter)
            for (std::size_t r = 0; r < EQNames::kFilterRoles.size(); ++r)
                require(roles.filters[r], EQNames::kFilterRoles[r]);
        if (hpLp)
        {
            require(roles.filters[4], EQNames::kFilterRoles[2]);
            require(roles.filters[5], EQNames::kFilterRoles[0]);
        }
        // Without the attribute the role is not the edited band's.
        if (!editedBand)
            roles.editedBand = kNoParam;
    }
    for (std::size_t s = 0; s < streamCount; ++s)
        if (streams[s] == kNoParam)
            KORVANE_THROW(name + ": no parameter for " + std::string(EQNames::kStreamRolePrefix) + " " + std::to_string(s + 1)
                          + ".");
    roles.editedBandSelection = editedBand;

    auto widget = std::make_unique<EQSpectrum>(name, shared.mGenerator, std::move(streams), type, roles);
    if (type == EQCurveType::kHpLp)
        widget->RegisterForParamTooltip(widget.get(), static_cast<ParamTooltipManager*>(shared.mParamTooltipManager),
                                        params);
    widget->SetAttributes(reader, name, type == EQCurveType::kFeedback ? p : streamCount);
    return widget;
}

EQSpectrum::EQSpectrum(const std::string& name, IParameterControllerGenerator* generator, std::vector<uint32_t> streamIds,
                       EQCurveType type, const Ids& ids)
    : Spectrum(name, generator, std::move(streamIds), 4.0f), mType(type), mIds(ids), mGesture(*this, *this)
{
    std::vector<uint32_t> own;
    switch (mType)
    {
    case EQCurveType::kFeedback:
        own = mIds.feedbacks;
        own.push_back(mIds.width);
        break;
    case EQCurveType::kEq:
        own.assign(mIds.bands.begin(), mIds.bands.end());
        break;
    case EQCurveType::kFilter:
        own.assign(mIds.filters.begin(), mIds.filters.begin() + 4);
        break;
    case EQCurveType::kHpLp:
        own = {mIds.filters[4], mIds.filters[5]};
        break;
    }
    for (const uint32_t id : own)
        if (id != kNoParam)
            Init({id});
    ResizeFilters(mType == EQCurveType::kFeedback ? mIds.feedbacks.size() : 1);
    RegisterEQSlots();
    // The edited band follows the selected point; an absent one is never written.
    if (mIds.editedBand != kNoParam)
        Init({mIds.editedBand});
    if (mIds.editedBandSelection)
        mSelectedPoint = 0;
}

EQSpectrum::~EQSpectrum() { stopTimer(); }

void EQSpectrum::ResizeFilters(std::size_t n)
{
    mCurves.resize(n);
    mFilterColours.resize(n, juce::Colour(0u));
    mDisplayed.resize(n, true);
    mPresent.resize(n, true);
    mThicknesses.resize(n, 0.0f);
    mFillingAlphas.resize(n, 0);
    mFilterFades.resize(n);
    mFillPairs.reserve(n);
}

const std::vector<float>& EQSpectrum::GetFilterCurve(std::size_t filter) const
{
    static const std::vector<float> none;
    return filter < mCurves.size() ? mCurves[filter] : none;
}

int EQSpectrum::FilterOfIndex(int index, std::string_view slot) const
{
    if (index < 1 || static_cast<std::size_t>(index) > mCurves.size())
    {
        KLOG("gui", kLogWarning, GetComponentName(), ": ", slot, " ignores filter ", index, " (filters 1 to ",
             mCurves.size(), ")");
        return -1;
    }
    return index - 1;
}

void EQSpectrum::RegisterEQSlots()
{
    const auto done = [this] {
        PublishEQFrame();
        RepaintPaintBounds();
    };
    RegisterSlot<void(int, int)>(EQNames::kDisplayFilter, e_void_int_int, [this, done](int index, int show) {
        const int f = FilterOfIndex(index, EQNames::kDisplayFilter);
        if (f < 0)
            return;
        const auto k = static_cast<std::size_t>(f);
        mDisplayed[k] = show > 0;
        if (show > 0)
            mFilterFades[k].FadeToward(mFilterColours[k]);
        else
            mFilterFades[k].CutTo(mFilterColours[k].withAlpha(static_cast<juce::uint8>(0)));
        done();
    });
    RegisterSlot<void(int)>(EQNames::kSetFilterMindB, e_void_int, [this, done](int db) {
        mFilterDbMinimum = static_cast<float>(db);
        done();
    });
    RegisterSlot<void(int)>(EQNames::kSetFilterMaxdB, e_void_int, [this, done](int db) {
        mFilterDbMaximum = static_cast<float>(db);
        done();
    });
    RegisterSlot<void(const std::string&, int)>(EQNames::kFillBetweenFiltersSlot, e_void_string_int,
                                         [this, done](const std::string& text, int on) {
                                             long a = 0, b = 0;
                                             const auto n = static_cast<long>(mCurves.size());
                                             if (!ParsePair(text, a, b) || a < 1 || b < 1 || a > n || b > n)
                                             {
                                                 KLOG("gui", kLogWarning, GetComponentName(), ": ",
                                                      EQNames::kFillBetweenFiltersSlot, " ignores \"", text,
                                                      "\" (filters 1 to ", n, ")");
                                                 return;
                                             }
                                             const std::pair<std::size_t, std::size_t> pair(a - 1, b - 1);
                                             const std::pair<std::size_t, std::size_t> swapped(b - 1, a - 1);
                                             auto it = std::find_if(mFillPairs.begin(), mFillPairs.end(), [&](const auto& q) {
                                                 return q == pair || q == swapped;
                                             });
                                             if (on != 0 && it == mFillPairs.end())
                                             {
                                                 mFillPairs.push_back(pair);
                                                 mFillFade.FadeToward(mFillColour);
                                             }
                                             else if (on == 0 && it != mFillPairs.end())
                                             {
                                                 mFillPairs.erase(it);
                                                 mFillFade.CutTo(mFillColour.withAlpha(static_cast<juce::uint8>(0)));
                                             }
                                             done();
                                         });
    RegisterSlot<void(const std::string&)>(EQNames::kSetFillBetweenFiltersColor, e_void_string, [this, done](const std::string& text) {
        mFillColour = ParseColourText(text);
        mFillFade.FadeToward(mFillColour);
        done();
    });
    RegisterSlot<void(const std::string&, int)>(EQNames::kSetFilterColor, e_void_string_int,
                                         [this, done](const std::string& text, int index) {
                                             const int f = FilterOfIndex(index, EQNames::kSetFilterColor);
                                             if (f < 0)
                                                 return;
                                             const auto k = static_cast<std::size_t>(f);
                                             mFilterColours[k] = ParseColourText(text);
                                             mFilterFades[k].FadeToward(mFilterColours[k]);
                                             done();
                                         });
    RegisterSlot<void(const std::string&)>(EQNames::kSetControlPointsColor, e_void_string, [this, done](const std::string& text) {
        mControlPointColour = ParseColourText(text);
        done();
    });
}

void EQSpectrum::SetAttributes(const Displays::NodeReader& reader, const std::string& name, std::size_t streamCount)
{
    Spectrum::SetAttributes(reader, name, streamCount);
    const std::size_t n = mType == EQCurveType::kFeedback ? mIds.feedbacks.size() : 1;
    ResizeFilters(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::string suffix = n >= 2 ? "-" + std::to_string(k + 1) : std::string();
        mFilterColours[k] = reader.Colour(std::string(EQNames::kFilterColor) + suffix, juce::Colour(Displays::kBisque));
        float thickness = reader.Float(EQNames::kFilterCurveThickness, 4.0f);
        if (n >= 2)
            if (const auto* own = reader.GetNode().first_attribute((std::string(EQNames::kFilterCurveThickness) + suffix).c_str()))
            {
                const std::string text = XMLUtils::AttributeText(own);
                char* end = nullptr;
                const float value = std::strtof(text.c_str(), &end);
                if (end == text.c_str() || !std::isfinite(value))
                    KORVANE_THROW(name + ": " + std::string(EQNames::kFilterCurveThickness) + suffix + " is not a number: " + text);
                thickness = value;
            }
        mThicknesses[k] = thickness;
        mFillingAlphas[k] = static_cast<juce::uint8>(XMLUtils::ReadUIntAttribute(
            std::string(EQNames::kFilterUseFillingAlpha) + suffix, &reader.GetNode(), reader.GetStyle(), 0,
            reader.GetShared().mNumericConstants, 255));
    }
    mRightClickControl = reader.Bool(EQNames::kEnableRightClickControl, false);
    mFilterDbMinimum = reader.Float(EQNames::kFilterMinDb, -30.0f);
    mFilterDbMaximum = reader.Float(EQNames::kFilterMaxDb, 20.0f);
    mLegendColour = reader.Colour(EQNames::kFilterLegendColor, juce::Colour(Displays::kBisque));
    mFillColour = reader.Colour(EQNames::kFillBetweenFiltersColor, juce::Colour(Displays::kBisque));
    mControlPointColour = reader.Colour(EQNames::kFilterControlPointsColor, juce::Colour(0xFFFFFFFF));
    const float fadeIn = reader.Float(EQNames::kFillBetweenFiltersFadein, 0.0f);
    const int steps = std::max(1, static_cast<int>(fadeIn / static_cast<float>(std::max(1, mPullPeriodMs))));
    for (SColourFade* fade : [this] {
             std::vector<SColourFade*> all {&mFillFade};
             for (auto& f : mFilterFades)
                 all.push_back(&f);
             return all;
         }())
    {
        fade->steps = steps;
        fade->easing = 1;
        fade->step = -1;
        fade->start = fade->current = fade->target;
    }
    if (const auto* pair = reader.GetNode().first_attribute(EQNames::kFillBetweenFilters.data(), EQNames::kFillBetweenFilters.size()))
    {
        const std::string text = XMLUtils::AttributeText(pair);
        long a = 0, b = 0;
        if (!ParsePair(text, a, b))
            KORVANE_THROW(name + ": " + std::string(EQNames::kFillBetweenFilters) + " must name two filters \"a,b\", not \"" + text + "\".");
        if (a < 1 || b < 1 || static_cast<std::size_t>(a) > n || static_cast<std::size_t>(b) > n)
            KORVANE_THROW(name + ": " + std::string(EQNames::kFillBetweenFilters) + " names filters " + text + " of "
                          + std::to_string(n) + ".");
        mFillPairs.emplace_back(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - 1));
    }
}

// ----- Parameters, timer and layout -----

float EQSpectrum::ShownValue(uint32_t paramId)
{
    IParameterController* controller = GetParamController(paramId);
    const float v = controller->GetValue();
    const MappingTools::PotardMappingHolder* mapping = controller->GetMapping();
    return mapping != nullptr ? mapping->MapPosition(v) : std::clamp(v, 0.0f, 1.0f);
}

void EQSpectrum::UpdateViewFromModel(uint32_t paramId)
{
    const auto feedback = std::find(mIds.feedbacks.begin(), mIds.feedbacks.end(), paramId);
    if (mType == EQCurveType::kFeedback && feedback != mIds.feedbacks.end())
    {
        const auto k = static_cast<std::size_t>(feedback - mIds.feedbacks.begin());
        const auto [data, size] = GetParamController(paramId)->GetData();
        const std::size_t count = data != nullptr ? size / sizeof(float) : 0;
        std::vector<float>& curve = mCurves[k];
        curve.resize(count);
        if (count > 0)
            std::memcpy(curve.data(), data, count * sizeof(float));
        const double sum = std::accumulate(curve.begin(), curve.end(), 0.0);
        mPresent[k] = count > 0 && sum < 60.0 * static_cast<double>(count);
        if (mDisplayed[k])
        {
            PublishEQFrame();
            RepaintPaintBounds();
        }
        return;
    }
    const bool own = (mType == EQCurveType::kEq && std::find(mIds.bands.begin(), mIds.bands.end(), paramId) != mIds.bands.end())
                     || (mType == EQCurveType::kFilter && std::find(mIds.filters.begin(), mIds.filters.begin() + 4, paramId) != mIds.filters.begin() + 4)
                     || (mType == EQCurveType::kHpLp && (paramId == mIds.filters[4] || paramId == mIds.filters[5]));
    if (own)
    {
        mCurveDirty = true;
        return;
    }
    Spectrum::UpdateViewFromModel(paramId);
}

void EQSpectrum::timerCallback()
{
    Spectrum::timerCallback();
    bool changed = AdvanceFades();
    if (mCurveDirty && isShowing())
    {
        if (mType == EQCurveType::kFilter)
            ComputeFilterCurve();
        else if (mType == EQCurveType::kEq)
            ComputeEQCurve();
        mCurveDirty = false;
        changed = true;
    }
    if (changed)
        PublishEQFrame();
}

bool EQSpectrum::AdvanceFades()
{
    bool running = false;
    for (auto& fade : mFilterFades)
        if (fade.IsRunning())
        {
            fade.Step();
            running = true;
        }
    if (mFillFade.IsRunning())
    {
        mFillFade.Step();
        running = true;
    }
    return running;
}

void EQSpectrum::UpdateLayout()
{
    Spectrum::UpdateLayout();
    if (mType == EQCurveType::kFeedback && mIds.width != kNoParam)
    {
        IParameterController* controller = GetParamController(mIds.width);
        const float w = static_cast<float>(getWidth());
        const MappingTools::PotardMappingHolder* mapping = controller->GetMapping();
        const float v = mapping != nullptr ? mapping->UnmapValue(w) : std::clamp(w, 0.0f, 1.0f);
        SetParamValue(mIds.width, false, std::clamp(v, 0.0f, 1.0f));
    }
    if (mType != EQCurveType::kFeedback)
        mCurveDirty = true;
    for (std::size_t k = 0; k < mFilterFades.size(); ++k)
        mFilterFades[k].CutTo(mFilterColours[k]);
    mFillFade.CutTo(mFillPairs.empty() ? mFillColour.withAlpha(static_cast<juce::uint8>(0)) : mFillColour);
    PublishEQFrame();
}

// ----- Curves -----

void EQSpectrum::ComputeEQCurve()
{
    const float fL = std::max(kLowestFrequency, ShownValue(mIds.bands[0]));
    const float gL = ShownValue(mIds.bands[1]);
    const float cL = GetParamController(mIds.bands[2])->GetValue();
    const float fB = std::max(kLowestFrequency, ShownValue(mIds.bands[3]));
    const float gB = ShownValue(mIds.bands[4]);
    const float q = FixedMapping(5.0f, 0.1f, 12.0f, GetParamController(mIds.bands[5])->GetValue());
    const float fH = std::max(kLowestFrequency, ShownValue(mIds.bands[6]));
    const float gH = ShownValue(mIds.bands[7]);
    const float cH = GetParamController(mIds.bands[8])->GetValue();

    constexpr float kGainToA = 0.0830482f;
    const float aL = std::exp2(kGainToA * gL);
    const float qL = 0.307f * cL + 0.4f;
    const float bL = std::exp2(-0.07474338f * cL * gL);
    const float aB = std::exp2(kGainToA * gB);
    const float aH = std::exp2(kGainToA * gH);
    const float qH = 0.307f * cH + 0.4f;
    const float bH = std::exp2(-0.07474338f * cH * gH);
    // Per-column constants of the five terms.
    const float aL2 = aL * aL, iqL2 = 1.0f / (qL * qL), bL2 = bL * bL, ibL2 = 1.0f / bL2;
    const float aB2 = aB * aB, iq2 = 1.0f / (q * q), iaB2q2 = 1.0f / (aB2 * q * q);
    const float aH2 = aH * aH, iqH2 = 1.0f / (qH * qH), bH2 = bH * bH, ibH2 = 1.0f / bH2;
    const float ifL = 1.0f / fL, ifB = 1.0f / fB, ifH = 1.0f / fH;

    const std::vector<float>& edges = mAnalysis.GetBandEdges();
    const std::size_t columns = static_cast<std::size_t>(std::max(1, getWidth()));
    std::vector<float>& curve = mCurves[0];
    curve.resize(columns);
    for (std::size_t i = 0; i < columns; ++i)
    {
        const float f = i < edges.size() ? edges[i] : 0.0f;
        const float wL = (f * ifL) * (f * ifL);
        const float wB = (f * ifB) * (f * ifB);
        const float wH = (f * ifH) * (f * ifH);
        const float l1 = 1.0f - wL, b1 = 1.0f - wB, h1 = 1.0f - wH;
        const float t1 = aL2 * ((aL - wL) * (aL - wL) + aL * wL * iqL2) / ((1.0f - aL * wL) * (1.0f - aL * wL) + aL * wL * iqL2);
        const float t2 = (l1 * l1 + kCompanion * bL2 * wL) / (l1 * l1 + kCompanion * wL * ibL2);
        const float t3 = (b1 * b1 + aB2 * wB * iq2) / (b1 * b1 + wB * iaB2q2);
        const float t4 = aH2 * ((1.0f - aH * wH) * (1.0f - aH * wH) + aH * wH * iqH2) / ((aH - wH) * (aH - wH) + aH * wH * iqH2);
        const float t5 = (h1 * h1 + kCompanion * bH2 * wH) / (h1 * h1 + kCompanion * wH * ibH2);
        // One logarithm per column: the terms' decibels summed as the log of their product.
        const float product = t1 * t2 * t3 * t4 * t5;
        curve[i] = product > 0.0f && std::isfinite(product) ? 10.0f * std::log10(product)
                                                            : 10.0f * (std::log10(t1) + std::log10(t2) + std::log10(t3)
                                                                       + std::log10(t4) + std::log10(t5));
    }
}

void EQSpectrum::ComputeFilterCurve()
{
    const uint32_t lpId = mIds.filters[0], lpRes = mIds.filters[1], hpId = mIds.filters[2], hpRes = mIds.filters[3];
    const float fLP = std::max(kLowestFrequency, ShownValue(lpId));
    const float fHP = std::max(kLowestFrequency, ShownValue(hpId));
    const float rLP = FixedMapping(-2.26f, 0.0f, 1.0f, GetParamController(lpRes)->GetValue());
    const float rHP = FixedMapping(-2.26f, 0.0f, 1.0f, GetParamController(hpRes)->GetValue());
    const MappingTools::PotardMappingHolder* lpMapping = GetParamController(lpId)->GetMapping();
    const MappingTools::PotardMappingHolder* hpMapping = GetParamController(hpId)->GetMapping();
    const bool lpOn = lpMapping == nullptr || fLP < std::max(lpMapping->mMin, lpMapping->mMax);
    const bool hpOn = hpMapping == nullptr || fHP > std::min(hpMapping->mMin, hpMapping->mMax);
    const float kLP = (2.0f - 1.9636412f * rLP) * (2.0f - 1.9636412f * rLP);
    const float kHP = (2.0f - 1.9636412f * rHP) * (2.0f - 1.9636412f * rHP);
    const std::vector<float>& edges = mAnalysis.GetBandEdges();
    const std::size_t columns = static_cast<std::size_t>(std::max(1, getWidth()));
    std::vector<float>& curve = mCurves[0];
    curve.assign(columns, 0.0f);
    if (!lpOn && !hpOn)
        return;
    for (std::size_t i = 0; i < columns; ++i)
    {
        const float f = i < edges.size() ? edges[i] : 0.0f;
        float value = 0.0f;
        if (lpOn)
        {
            const float w = (f / fLP) * (f / fLP);
            value += 10.0f * std::log10(1.0f / ((1.0f - w) * (1.0f - w) + kLP * w));
        }
        if (hpOn)
        {
            const float w = (f / fHP) * (f / fHP);
            value += 10.0f * std::log10(w * w / ((1.0f - w) * (1.0f - w) + kHP * w));
        }
        curve[i] = value;
    }
}

juce::Point<float> EQSpectrum::GetControlPointPosition(int point)
{
    if (point < 0 || point >= PointCount())
        return {};
    const float height = static_cast<float>(getHeight());
    const auto p = static_cast<std::size_t>(point);
    switch (mType)
    {
    case EQCurveType::kEq:
        return {mAnalysis.PointOfFrequency(ShownValue(mIds.bands[3 * p])),
                height * GetParamController(mIds.bands[3 * p + 1])->GetValue()};
    case EQCurveType::kFilter:
        return {mAnalysis.PointOfFrequency(ShownValue(mIds.filters[2 * p])),
                height * (0.5f + 0.5f * GetParamController(mIds.filters[2 * p + 1])->GetValue())};
    case EQCurveType::kHpLp:
        return {mAnalysis.PointOfFrequency(ShownValue(mIds.filters[4 + p])) + static_cast<float>(getWidth()) * mPaddingRatio,
                0.8f * height};
    case EQCurveType::kFeedback:
        break;
    }
    return {};
}

// ----- Frames -----

std::vector<int> EQSpectrum::FilterDbLabels() const
{
    std::vector<int> labels;
    const int top = static_cast<int>(mFilterDbMaximum);
    const int bottom = static_cast<int>(mFilterDbMinimum);
    const int interval = std::max(1, mDbLinesInterval);
    for (int t = top - top % interval; t > bottom; t -= interval)
        if (t != top)
            labels.push_back(t);
    return labels;
}

void EQSpectrum::PublishEQFrame()
{
    EQSpectrumFrame frame;
    frame.type = mType;
    frame.width = static_cast<float>(getWidth());
    frame.height = static_cast<float>(getHeight());
    frame.zoom = GetZoomFactor();
    frame.flip = mFlipCurve;
    frame.filterDbMinimum = mFilterDbMinimum;
    frame.filterDbMaximum = mFilterDbMaximum;
    for (std::size_t k = 0; k < mCurves.size(); ++k)
    {
        EQSpectrumFrame::Filter filter;
        filter.present = mPresent[k];
        filter.drawn = mType != EQCurveType::kHpLp && mPresent[k] && (mDisplayed[k] || mFilterFades[k].IsRunning())
                       && mCurves[k].size() == static_cast<std::size_t>(getWidth());
        if (filter.drawn || !mFillPairs.empty())
            filter.curve = mCurves[k];
        filter.colour = juce::Colour(mFilterFades[k].current);
        filter.thickness = mThicknesses[k];
        frame.filters.push_back(std::move(filter));
    }
    for (const auto& pair : mFillPairs)
    {
        const bool present = mPresent[pair.first] && mPresent[pair.second];
        const bool shown = (mDisplayed[pair.first] && mDisplayed[pair.second]) || mFillFade.IsRunning();
        if (present && shown)
            frame.fills.push_back(pair);
    }
    frame.fillColour = juce::Colour(mFillFade.current);
    frame.controlPointColour = mControlPointColour;
    const float z = frame.zoom;
    for (int p = 0; p < PointCount(); ++p)
    {
        const juce::Point<float> at = GetControlPointPosition(p);
        const float dx = static_cast<float>(mMouse.x) - at.x;
        const float dy = static_cast<float>(mMouse.y) - (frame.height - at.y);
        frame.controlPoints.push_back(at);
        frame.activePoints.push_back(dx * dx + dy * dy < (20.0f * z) * (20.0f * z) || p == mSelectedPoint);
    }
    if (mType == EQCurveType::kHpLp && !mCurves.empty())
    {
        const juce::Point<float> p0 = GetControlPointPosition(0);
        const juce::Point<float> p1 = GetControlPointPosition(1);
        const float o = frame.width * mPaddingRatio;
        const float fHP = ShownValue(mIds.filters[4]);
        const float fLP = ShownValue(mIds.filters[5]);
        frame.passBand.push_back({p0.x - o, 0.0f});
        if (fHP > fLP)
        {
            // The slopes cross above the axis only when they lean (a padding) and rise.
            if (o > 0.0f && p0.y + p1.y > 0.0f)
                frame.passBand.push_back({((p0.x - o) * p0.y + (p1.x + o) * p1.y) / (p0.y + p1.y),
                                          p0.y * p1.y * (2.0f * o + p1.x - p0.x) / (o * (p0.y + p1.y))});
        }
        else if (fHP < fLP)
        {
            frame.passBand.push_back(p0);
            frame.passBand.push_back(p1);
        }
        else
            frame.passBand.push_back(p0);
        frame.passBand.push_back({p1.x + o, 0.0f});
        frame.passBandColour = mFilterColours[0];
        frame.passBandThickness = mThicknesses[0];
    }
    mEQFrames.Publish(std::move(frame));
    TriggerGLRepaint();
}

void EQSpectrum::PaintContent(juce::Graphics& g)
{
    Spectrum::PaintContent(g);
    const juce::Font font = GetFont();
    const float fh = font.getHeight();
    g.setFont(font);
    g.setColour(mLegendColour);
    const float span = Displays::SafeSpan(mFilterDbMinimum, mFilterDbMaximum);
    const float width = static_cast<float>(getWidth());
    for (const int t : FilterDbLabels())
    {
        const float y = (mFilterDbMaximum - static_cast<float>(t)) * static_cast<float>(getHeight()) / span;
        if (y <= 1.1f * fh)
            continue;
        g.drawText(std::to_string(t) + "dB", juce::Rectangle<float>(width - 3.0f * fh, y - 0.5f * fh, 3.0f * fh, fh),
                   juce::Justification::centredRight, false);
    }
}

// ----- Control points -----

int EQSpectrum::PointCount() const
{
    switch (mType)
    {
    case EQCurveType::kEq:
        return 3;
    case EQCurveType::kFilter:
    case EQCurveType::kHpLp:
        return 2;
    case EQCurveType::kFeedback:
        break;
    }
    return 0;
}

std::vector<int> EQSpectrum::HitOrder() const
{
    switch (mType)
    {
    case EQCurveType::kEq:
        return {0, 1, 2};
    case EQCurveType::kFilter:
        return {0, 1};
    case EQCurveType::kHpLp:
        return {1, 0};
    case EQCurveType::kFeedback:
        break;
    }
    return {};
}

int EQSpectrum::HitTest(juce::Point<int> at)
{
    const float reach = 20.0f * GetZoomFactor();
    const float height = static_cast<float>(getHeight());
    for (const int p : HitOrder())
    {
        const juce::Point<float> position = GetControlPointPosition(p);
        const float dx = static_cast<float>(at.x) - position.x;
        const float dy = static_cast<float>(at.y) - (height - position.y);
        if (dx * dx + dy * dy < reach * reach)
            return p;
    }
    return -1;
}

std::vector<uint32_t> EQSpectrum::PointParams(int point) const
{
    const auto p = static_cast<std::size_t>(point);
    switch (mType)
    {
    case EQCurveType::kEq:
        return {mIds.bands[3 * p], mIds.bands[3 * p + 1], mIds.bands[3 * p + 2], mIds.editedBand};
    case EQCurveType::kFilter:
        return {mIds.filters[2 * p], mIds.filters[2 * p + 1], mIds.editedBand};
    case EQCurveType::kHpLp:
        return {mIds.filters[4 + p], mIds.editedBand};
    case EQCurveType::kFeedback:
        break;
    }
    return {};
}

float EQSpectrum::FrequencyUnderMouse(int x) const
{
    const float width = static_cast<float>(getWidth());
    long column = 0;
    if (mType == EQCurveType::kHpLp)
    {
        const float pad = width * mPaddingRatio;
        const float high = std::max(pad, (1.0f - mPaddingRatio) * width - 1.0f);
        column = static_cast<long>(std::clamp(static_cast<float>(x), pad, high) - pad);
    }
    else
        column = std::clamp<long>(x, 0, std::max<long>(0, getWidth() - 1));
    const std::vector<float>& edges = mAnalysis.GetBandEdges();
    return column >= 0 && static_cast<std::size_t>(column) < edges.size() ? edges[static_cast<std::size_t>(column)] : 0.0f;
}

void EQSpectrum::WriteValue(uint32_t paramId, float value)
{
    if (paramId == kNoParam || !std::isfinite(value))
        return;
    SetParamValue(paramId, true, std::clamp(value, 0.0f, 1.0f));
}

void EQSpectrum::WriteFrequency(uint32_t paramId, float frequency)
{
    if (paramId == kNoParam)
        return;
    const MappingTools::PotardMappingHolder* mapping = GetParamController(paramId)->GetMapping();
    WriteValue(paramId, mapping != nullptr ? mapping->UnmapValue(frequency) : frequency);
}

void EQSpectrum::mouseMove(const juce::MouseEvent& event)
{
    mMouse = event.getPosition();
    PublishEQFrame();
}

void EQSpectrum::mouseDown(const juce::MouseEvent& event)
{
    mMouse = event.position.roundToInt();
    if (mType == EQCurveType::kFeedback)
        return;
    const int hit = HitTest(mMouse);
    if (hit >= 0)
    {
        mDraggedPoint = mSelectedPoint = hit;
        mGesture.Begin(PointParams(hit));
    }
    else
        mDraggedPoint = -1;
    if (mSelectedPoint == -1)
        return;
    if (mIds.editedBand != kNoParam)
    {
        const float value = static_cast<float>(mSelectedPoint) / (mType == EQCurveType::kEq ? 2.0f : 1.0f);
        if (!mGesture.IsOpen())
        {
            Displays::EditGesture click(*this, *this);
            click.Begin({mIds.editedBand});
            SetParamValue(mIds.editedBand, false, std::clamp(value, 0.0f, 1.0f));
        }
        else
            SetParamValue(mIds.editedBand, false, std::clamp(value, 0.0f, 1.0f));
    }
    PublishEQFrame();
}

void EQSpectrum::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled() || mDraggedPoint < 0)
        return;
    const int previousY = mMouse.y;
    mMouse = event.getPosition();
    const auto p = static_cast<std::size_t>(mDraggedPoint);
    const float height = std::max(1.0f, static_cast<float>(getHeight()));
    const float y = static_cast<float>(mMouse.y);
    switch (mType)
    {
    case EQCurveType::kEq:
    {
        const bool secondary = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
        if (secondary && mRightClickControl)
        {
            const uint32_t third = mIds.bands[3 * p + 2];
            WriteValue(third, GetParamController(third)->GetValue() + (y - static_cast<float>(previousY)) / height);
        }
        else
        {
            WriteFrequency(mIds.bands[3 * p], FrequencyUnderMouse(mMouse.x));
            WriteValue(mIds.bands[3 * p + 1], 1.0f - y / height);
        }
        break;
    }
    case EQCurveType::kFilter:
    {
        WriteFrequency(mIds.filters[2 * p], FrequencyUnderMouse(mMouse.x));
        const float half = std::max(1.0f, std::trunc(height / 2.0f));
        WriteValue(mIds.filters[2 * p + 1], 1.0f - y / half);
        break;
    }
    case EQCurveType::kHpLp:
    {
        const float f = FrequencyUnderMouse(mMouse.x);
        if (p == 1)
            WriteFrequency(mIds.filters[5], std::max(f, ShownValue(mIds.filters[4])));
        else
            WriteFrequency(mIds.filters[4], std::min(f, ShownValue(mIds.filters[5])));
        break;
    }
    case EQCurveType::kFeedback:
        break;
    }
    PublishEQFrame();
}

void EQSpectrum::mouseUp(const juce::MouseEvent& event)
{
    mMouse = event.position.roundToInt();
    mDraggedPoint = -1;
    mGesture.End();
    PublishEQFrame();
}

void EQSpectrum::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mType == EQCurveType::kFeedback)
        return;
    const int hit = HitTest(mMouse);
    if (hit < 0)
        return;
    const auto p = static_cast<std::size_t>(hit);
    std::vector<uint32_t> reset;
    switch (mType)
    {
    case EQCurveType::kEq:
        if ((event.mods.isRightButtonDown() || event.mods.isCtrlDown()) && mRightClickControl)
            reset = {mIds.bands[3 * p + 2]};
        else
            reset = {mIds.bands[3 * p], mIds.bands[3 * p + 1]};
        break;
    case EQCurveType::kFilter:
        reset = {mIds.filters[2 * p], mIds.filters[2 * p + 1]};
        break;
    case EQCurveType::kHpLp:
        reset = {mIds.filters[4 + p]};
        break;
    case EQCurveType::kFeedback:
        break;
    }
    Displays::EditGesture gesture(*this, *this);
    gesture.Begin(reset);
    for (const uint32_t id : reset)
        if (IParameterController* controller = GetParamController(id); controller->IsResettable())
            WriteValue(id, controller->GetDefaultValue());
}

void EQSpectrum::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    infos.clear();
    if (mType != EQCurveType::kHpLp || mSelectedPoint == -1)
        return;
    const uint32_t q = mSelectedPoint == 0 ? mIds.filters[4] : mIds.filters[5];
    SParamTooltipInfo info;
    info.paramId = q;
    info.name = GetTooltipName(kNoParam);
    char text[30];
    std::snprintf(text, sizeof(text), "%.0f %s", static_cast<double>(ShownValue(q)), GetParamController(q)->GetUnit().c_str());
    info.text = text;
    infos.push_back(std::move(info));
}

void EQSpectrum::GetTooltipDescriptionInfos(std::vector<SParamTooltipInfo>& infos)
{
    GetTooltipInfos(infos);
    if (infos.empty())
        return;
    const uint32_t q = infos.front().paramId;
    infos.front().name = GetTooltipName(q);
    infos.front().text = GetParamDescription(q);
}

} // namespace Korvane::JuceKorvaneLib
