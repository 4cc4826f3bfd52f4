#include "widgets/filterScreen/FilterScreenModels.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/SignalTypes.h"
#include "widgets/filterScreen/FilterScreenNames.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <array>
#include <cmath>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace FilterNames = WidgetUnitNames::FilterScreen;

namespace
{
constexpr float kCombTwoPi = 6.2831855f;

/// A node's own boolean attribute (not its style's); false when absent.
bool OwnBoolAttribute(const rapidxml::xml_node<char>& node, std::string_view name, SShared& shared)
{
    const auto* attribute = node.first_attribute(name.data(), name.size());
    return attribute != nullptr && XmlTools::GetBoolAttribute(attribute, std::string_view(node.name(), node.name_size()),
                                                             shared.mNumericConstants);
}

/// Q = 0.1 + 14.9 (e^(5p) − 1) / (e^5 − 1).
MappingTools::PotardMappingHolder FilterQMapping()
{
    MappingTools::PotardMappingHolder holder;
    holder.mMin = 0.1f;
    holder.mMax = 15.0f;
    holder.Emplace(MappingTools::ExponentialPotardMapping(5.0f, 1.0f / (std::exp(5.0f) - 1.0f)));
    return holder;
}

MappingTools::PotardMappingHolder LinearWidthHolder(float lo, float hi)
{
    MappingTools::PotardMappingHolder holder;
    holder.mMin = lo;
    holder.mMax = hi;
    return holder;
}

/// The shared steps of every creator: the parameters of the node, the model, then the common
/// attributes.
template <typename Screen, typename... Extra>
std::unique_ptr<Screen> MakeFilterScreen(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                   Extra... extra)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = params.ids;
    std::vector<std::string> names = params.names;
    if (ids.empty() && params.id != SParameterAttribute::kNoParameter)
    {
        ids.push_back(params.id);
        names.push_back(params.name);
    }
    auto screen = std::make_unique<Screen>(name, shared.mGenerator, ids, names, extra...);
    return screen;
}

/// The whole creation of a screen without attributes of its own between the steps.
template <typename Screen, typename... Extra>
std::unique_ptr<Screen> CreateFilterScreen(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                                           Extra... extra)
{
    auto screen = MakeFilterScreen<Screen>(node, name, shared, extra...);
    screen->ReadFilterScreenAttributes(node, shared);
    return screen;
}

template <typename Screen>
void AddFilterScreen(std::string_view element)
{
    ComponentFactory::AddComponent(element, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Screen::Create(c.node, c.title, c.shared);
    });
}
} // namespace

void RegisterFilterScreenWidgets()
{
    AddFilterScreen<CombFilterScreen>(FilterScreenNames::kCombElement);
    AddFilterScreen<MultiModeBiquadScreen>(FilterScreenNames::kMultiModeElement);
    AddFilterScreen<PhaserFilterScreen>(FilterScreenNames::kPhaserElement);
    AddFilterScreen<SemFilterScreen>(FilterScreenNames::kSemElement);
    AddFilterScreen<SurgeonFilterScreen>(FilterScreenNames::kSurgeonElement);
    AddFilterScreen<MS20FilterScreen>(FilterScreenNames::kMS20Element);
}

// ----- Comb -----

std::unique_ptr<CombFilterScreen> CombFilterScreen::Create(const Node& node, const std::string& name, SShared& shared)
{
    return CreateFilterScreen<CombFilterScreen>(node, name, shared, OwnBoolAttribute(node, WidgetUnitNames::CombFilterScreen::kWithQ, shared));
}

CombFilterScreen::CombFilterScreen(const std::string& name, IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& names, bool withQ)
    : IFilterScreen(name, generator, ids, names), mFrequencyId(FindRole(FilterNames::kFreq)),
      mFrequencyControlId(FindRole(FilterNames::kFreqCont)), mGainId(FindRole(FilterNames::kGain)),
      mGainControlId(FindRole(FilterNames::kGainCont)), mWithQ(withQ), mFeedForwardId(FindRole(FilterNames::kFeedFwd))
{
    mFrequencyMapping = MappingOf(Either(mFrequencyControlId, mFrequencyId));
    mGainMapping = MappingOf(Either(mGainControlId, mGainId));
}

void CombFilterScreen::UpdateModelParameter(uint32_t paramId, bool& dirty)
{
    const auto take = [&dirty](auto& field, auto value) {
        if (field != value)
        {
            field = value;
            dirty = true;
        }
    };
    if (paramId == mFrequencyId)
        take(mFrequency, MapForward(mFrequencyMapping, ValueOf(paramId)));
    else if (paramId == mGainId)
        take(mGain, mWithQ ? 0.99f * ValueOf(paramId) : MapForward(mGainMapping, ValueOf(paramId)));
    else if (paramId == mFeedForwardId)
        take(mFeedForward, IndexOf(paramId) == 1);
}

void CombFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const
{
    const float g = mGain;
    const float c = 1.0f + g * g;
    const float twoG = 2.0f * g;
    // Before its frequency is reported the comb has no curve (not numbers, drawn off screen).
    const float step = kCombTwoPi / mFrequency;
    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        const float cosine = std::cos(step * frequencies[i]);
        magnitudes[i] = mFeedForward ? 10.0f * std::log10(c + twoG * cosine) : 10.0f * std::log10(1.0f / (c - twoG * cosine));
    }
}

// ----- Multimode -----

std::unique_ptr<MultiModeBiquadScreen> MultiModeBiquadScreen::Create(const Node& node, const std::string& name, SShared& shared)
{
    const bool withQ = OwnBoolAttribute(node, FilterNames::kWithQ, shared);
    const bool slotModeOnly = OwnBoolAttribute(node, FilterNames::kSlotModeOnly, shared);
    auto screen = MakeFilterScreen<MultiModeBiquadScreen>(node, name, shared, withQ, slotModeOnly);
    if (const auto* mode = node.first_attribute(FilterNames::kMode.data(), FilterNames::kMode.size()))
        screen->SetModeByName(std::string(mode->value(), mode->value_size()));
    screen->ReadFilterScreenAttributes(node, shared);
    return screen;
}

MultiModeBiquadScreen::MultiModeBiquadScreen(const std::string& name, IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                                             bool withQ, bool slotModeOnly)
    : IFilterScreen(name, generator, ids, names),
      mModes {{"eLP6", 0},   {"eLP12", 1},  {"eLP24", 2},  {"eLP36", 3},     {"eHP6", 4},
              {"eHP12", 5},  {"eHP24", 6},  {"eHP36", 7},  {"eBP12", 8},     {"eBP24", 9},
              {"eBP36", 10}, {"eNotch12", 11}, {"eNotch24", 12}, {"eNotch36", 13}},
      mTypeId(FindRole(FilterNames::kType)), mFamilyId(FindRole(FilterNames::kFamily)), mSlopeId(FindRole(FilterNames::kSlope)),
      mQMapping(FilterQMapping()), mWithQ(withQ), mSlotModeOnly(slotModeOnly)
{
    RegisterSlot<void(const std::string&)>(FilterNames::kSetMode, e_void_string, [this](const std::string& mode) {
        if (!mSlotModeOnly)
            return;
        // A slot runs inside another widget's notification: an unknown name is logged, not thrown.
        const auto it = mModes.find(mode);
        if (it == mModes.end())
        {
            KLOG("gui", kLogError, GetComponentName(), ": Unknown filter mode ", mode);
            return;
        }
        SetModeNumber(it->second);
        MarkDirty();
    });
}

bool MultiModeBiquadScreen::SetModeNumber(int mode)
{
    if (mode == mMode)
        return false;
    mMode = mode;
    static constexpr std::array<int, 10> kFamilies {0, 0, 0, 3, 1, 1, 1, 2, 2, 2};
    static constexpr std::array<int, 13> kSlopes {0, 1, 2, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    const int k = mode - 1;
    mFamily = k >= 0 && k <= 9 ? kFamilies[static_cast<std::size_t>(k)] : 3;
    if (k >= 0 && k <= 12 && k != 3)
        mSlope = kSlopes[static_cast<std::size_t>(k)];
    return true;
}

void MultiModeBiquadScreen::SetModeByName(const std::string& name)
{
    const auto it = mModes.find(name);
    if (it == mModes.end())
        KORVANE_THROW("Unknown filter mode " + name);
    SetModeNumber(it->second);
}

void MultiModeBiquadScreen::UpdateModelParameter(uint32_t paramId, bool& dirty)
{
    if (paramId == mTypeId)
    {
        if (!mSlotModeOnly && SetModeNumber(IndexOf(paramId)))
            dirty = true;
    }
    else if (paramId == mFamilyId || paramId == mSlopeId)
    {
        int& field = paramId == mFamilyId ? mFamily : mSlope;
        const int index = IndexOf(paramId);
        if (field != index)
        {
            field = index;
            dirty = true;
        }
    }
}

void MultiModeBiquadScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const
{
    const float inverseCutoff = 1.0f / mCutoff;
    if (mMode == 0 || mMode == 4)
    {
        const bool highPass = mMode == 4;
        for (std::size_t i = 0; i < frequencies.size(); ++i)
        {
            const float x = frequencies[i] * inverseCutoff;
            const float x2 = x * x;
            magnitudes[i] = 10.0f * std::log10((highPass ? x2 : 1.0f) / (1.0f + x2));
        }
        return;
    }
    const float q = mWithQ ? mResonance
                           : MapForward(mQMapping, std::clamp(MapInverse(mResonanceMapping, mResonance), 0.0f, 1.0f));
    const float m = mSlope == 1 ? 20.0f : (mSlope == 2 ? 30.0f : 10.0f);
    const float d = 1.0f / (q * q);
    const float k = mFamily == 2 ? q : 1.0f;
    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        const float x = frequencies[i] * inverseCutoff;
        const float x2 = x * x;
        float a = 1.0f;
        switch (mFamily)
        {
        case 3:
            a = std::fabs(x2 - 1.0f);
            break;
        case 2:
            a = x;
            break;
        case 1:
            a = x2;
            break;
        default:
            break;
        }
        const float oneMinus = 1.0f - x2;
        magnitudes[i] = m * std::log10(a * a / ((oneMinus * oneMinus + d * x2) * k));
    }
}

// ----- Phaser -----

std::unique_ptr<PhaserFilterScreen> PhaserFilterScreen::Create(const Node& node, const std::string& name, SShared& shared)
{
    return CreateFilterScreen<PhaserFilterScreen>(node, name, shared);
}

PhaserFilterScreen::PhaserFilterScreen(const std::string& name, IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names), mOrderId(FindRole(FilterNames::kOrder))
{
}

void PhaserFilterScreen::UpdateModelParameter(uint32_t paramId, bool& dirty)
{
    if (paramId != mOrderId)
        return;
    const int stages = 2 * IndexOf(paramId) + 2;
    if (stages != mStages)
    {
        mStages = stages;
        dirty = true;
    }
}

void PhaserFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const
{
    const float n = static_cast<float>(mStages);
    const float fc = mCutoff;
    // cos(N θ) with cos θ = (f² − fc²) / (f² + fc²) is the Chebyshev polynomial T_N of cos θ: for
    // the usual stage counts a short recurrence replaces the arc tangent and the cosine.
    constexpr int kRecurrenceStages = 32;
    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        const float f = frequencies[i];
        float turn = 0.0f;
        if (mStages >= 0 && mStages <= kRecurrenceStages)
        {
            const float sum = f * f + fc * fc;
            const float c = sum > 0.0f ? (f * f - fc * fc) / sum : 1.0f;
            float previous = 1.0f;
            float current = c;
            if (mStages == 0)
                current = 1.0f;
            for (int k = 1; k < mStages; ++k)
            {
                const float next = 2.0f * c * current - previous;
                previous = current;
                current = next;
            }
            turn = current;
        }
        else
            turn = std::cos(n * std::atan2(2.0f * fc * f, f * f - fc * fc));
        magnitudes[i] = 10.0f * std::log10(1.0f + turn) + FilterNames::kPhaserConstant;
    }
}

// ----- State-variable morph -----

std::unique_ptr<SemFilterScreen> SemFilterScreen::Create(const Node& node, const std::string& name, SShared& shared)
{
    return CreateFilterScreen<SemFilterScreen>(node, name, shared);
}

SemFilterScreen::SemFilterScreen(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names), mModeId(FindRole(FilterNames::kModeRole))
{
}

void SemFilterScreen::UpdateModelParameter(uint32_t paramId, bool& dirty)
{
    if (paramId != mModeId)
        return;
    const float v = ValueOf(paramId);
    const bool bandPass = v < 0.175f;
    const float morph = bandPass ? 0.0f : 1.2121212f * v - 0.21212122f;
    if (bandPass != mBandPass || morph != mMorph)
    {
        mBandPass = bandPass;
        mMorph = morph;
        dirty = true;
    }
}

void SemFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const
{
    const float damping = 2.0f - 1.9636412f * mResonance;
    const float d = damping * damping;
    const float inverseCutoff = 1.0f / mCutoff;
    const float m = mMorph;
    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        const float x = frequencies[i] * inverseCutoff;
        const float x2 = x * x;
        const float oneMinus = 1.0f - x2;
        const float e = d * x2 + oneMinus * oneMinus;
        const float numerator = mBandPass ? x2 : (m * x2 + m - 1.0f) * (m * x2 + m - 1.0f);
        magnitudes[i] = 10.0f * std::log10(numerator / e);
    }
}

// ----- Surgical -----

std::unique_ptr<SurgeonFilterScreen> SurgeonFilterScreen::Create(const Node& node, const std::string& name, SShared& shared)
{
    return CreateFilterScreen<SurgeonFilterScreen>(node, name, shared);
}

SurgeonFilterScreen::SurgeonFilterScreen(const std::string& name, IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names), mModeId(FindRole(FilterNames::kModeRole)), mWidthId(FindRole(FilterNames::kWidth)),
      mNarrowWidthMapping(LinearWidthHolder(5.0f, 50.0f)), mWideWidthMapping(LinearWidthHolder(70.0f, 200.0f)),
      mWidthControlId(FindRole(FilterNames::kWidthCont))
{
}

uint32_t SurgeonFilterScreen::GetVerticalDragParamId() const
{
    return mMode == 2 || mMode == 3 ? Either(mWidthControlId, mWidthId) : kNoParam;
}

void SurgeonFilterScreen::UpdateModelParameter(uint32_t paramId, bool& dirty)
{
    if (paramId != mModeId && paramId != mWidthId)
        return;
    if (paramId == mModeId)
    {
        const int mode = IndexOf(paramId);
        if (mode != mMode)
        {
            mMode = mode;
            dirty = true;
        }
    }
    const float width = MapForward(mMode == 2 ? mNarrowWidthMapping : mWideWidthMapping, ValueOf(mWidthId));
    if (width != mWidth && (mMode == 2 || mMode == 3))
        dirty = true;
    mWidth = width;
}

void SurgeonFilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const
{
    if (mMode < 0 || mMode > 3)
        return;
    const float k = mMode >= 2 ? std::exp2(0.02f * mWidth) : 1.0f;
    const float fc = mCutoff;
    const auto fourth = [](float a) { return a * a * a * a; };
    const float lo4 = fourth(fc / k);
    const float hi4 = fourth(fc * k);
    const float fc4 = fourth(fc);
    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        const float f4 = fourth(frequencies[i]);
        float value = 0.0f;
        switch (mMode)
        {
        case 0:
            value = fc4 / (f4 + fc4);
            break;
        case 1:
            value = f4 / (f4 + fc4);
            break;
        case 2:
            value = std::max(lo4 / (f4 + lo4), f4 / (f4 + hi4));
            break;
        default:
            value = hi4 / (f4 + hi4) * (f4 / (f4 + lo4));
            break;
        }
        magnitudes[i] = 100.0f * std::log10(value);
    }
}

// ----- Two-type resonant -----

std::unique_ptr<MS20FilterScreen> MS20FilterScreen::Create(const Node& node, const std::string& name, SShared& shared)
{
    return CreateFilterScreen<MS20FilterScreen>(node, name, shared);
}

MS20FilterScreen::MS20FilterScreen(const std::string& name, IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
    : IFilterScreen(name, generator, ids, names), mTypeId(FindRole(FilterNames::kType)), mQMapping(FilterQMapping())
{
}

void MS20FilterScreen::UpdateModelParameter(uint32_t paramId, bool& dirty)
{
    if (paramId != mTypeId)
        return;
    const int type = IndexOf(paramId);
    if (type != mType)
    {
        mType = type;
        dirty = true;
    }
}

void MS20FilterScreen::ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const
{
    const float q = MapForward(mQMapping, std::clamp(MapInverse(mResonanceMapping, mResonance), 0.0f, 1.0f));
    const float k = std::min(mType == 0 ? q * 0.75f : q * 0.5f, 2.0f);
    const float inverseCutoff = 1.0f / std::max(mCutoff, 20.001f);
    const float twoMinusK2 = (2.0f - k) * (2.0f - k);
    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        const float x = frequencies[i] * inverseCutoff;
        const float x2 = x * x;
        const float oneMinus = 1.0f - x2;
        const float e = oneMinus * oneMinus + twoMinusK2 * x2;
        if (mType == 1)
            magnitudes[i] = -5.0f * std::log10(e);
        else if (mType == 0)
        {
            const float a = 1.0f + (1.0f - k) * x2;
            const float b = x2 + 1.0f - k;
            magnitudes[i] = 10.0f * std::log10(x * std::sqrt(a * a + x2 * b * b) / e);
        }
        else
            magnitudes[i] = -std::numeric_limits<float>::infinity();
    }
}

} // namespace Korvane::JuceKorvaneLib
