#include "actions/PolyLimiter.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"
#include "actions/SlotParamActions.h"

#include "CException.h"
#include "CLog.h"
#include "xml/XMLUtils.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Params/InstrumentParamDescArray.h"
#include "Preset/vocabulary/InstrumentTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace
{
namespace H = ParamActionHelpers;
constexpr float kMaxFloat = std::numeric_limits<float>::max();

/// Reads a number that may be given once for both modes or as a "_single"/"_multi" pair.
template <typename T, typename Reader>
void ReadModePair(const H::Node& node, const std::string& instrument, const std::string& name, Reader read,
                  T& single, T& multi)
{
    const std::string singleName = name + "_single";
    const std::string multiName = name + "_multi";
    const bool hasSingle = node.first_attribute(singleName.c_str()) != nullptr;
    const bool hasMulti = node.first_attribute(multiName.c_str()) != nullptr;
    if (hasSingle != hasMulti)
        KORVANE_THROW("PolyLimiter: " + instrument + ": " + (hasSingle ? multiName : singleName) + " required if you have "
                      + (hasSingle ? singleName : multiName));
    if (hasSingle)
    {
        single = read(singleName, true);
        multi = read(multiName, true);
        return;
    }
    single = multi = read(name, false);
}
} // namespace

PolyLimiter::PolyLimiter(IParamActionHost& host, uint32_t slot) : mHost(host), mSlot(slot) {}

std::unique_ptr<IParamAction> PolyLimiter::Create(const ParamActionCreateArgs& args)
{
    const H::Node& node = args.node;
    const auto& constants = args.shared.mNumericConstants;
    const uint32_t slot = XMLUtils::ReadUIntAttribute("slot_id", &node, nullptr, args.slot.mSlot, constants,
                                                      std::numeric_limits<unsigned>::max());
    auto limiter = std::make_unique<PolyLimiter>(args.host, slot);
    for (const H::Node* entry = node.first_node("instrument"); entry != nullptr; entry = entry->next_sibling("instrument"))
    {
        const std::string name = H::RequiredText(*entry, "name", args.shared);
        const uint32_t instrument = JuceKorvaneLib::GetInstrumentIdByName(name);
        if (instrument == 0)
            KORVANE_THROW("poly_limiter: Unknown instrument \"" + name + "\".");
        InstrumentConfig& config = limiter->mConfigurations[instrument];
        ModeConfig& single = config.mSingle;
        single.mPolyName = H::OptionalText(*entry, "poly_param", args.shared);
        single.mPolyOnName = H::OptionalText(*entry, "poly_on_param", args.shared);
        single.mPolyOff = false;
        if (single.mPolyOnName.empty())
        {
            single.mPolyOnName = H::OptionalText(*entry, "poly_off_param", args.shared);
            single.mPolyOff = !single.mPolyOnName.empty();
        }
        single.mUnisonName = H::OptionalText(*entry, "unison_param", args.shared);
        single.mUnisonOnName = H::OptionalText(*entry, "unison_on_param", args.shared);
        single.mOutputPolyName = H::OptionalText(*entry, "output_poly_param", args.shared);
        auto readInt = [&](const std::string& attribute, bool) {
            return XMLUtils::ReadIntAttribute(attribute, entry, nullptr, 0, constants, std::numeric_limits<int>::max());
        };
        auto readFloat = [&](const std::string& attribute, bool) {
            return XMLUtils::ReadFloatAttribute(attribute, entry, nullptr, constants, 0.0f, kMaxFloat);
        };
        int32_t voicesMulti = 0, budgetMulti = 0;
        float cpuMulti = 0.0f;
        ReadModePair(*entry, name, "max_voices", readInt, single.mMaxVoices, voicesMulti);
        ReadModePair(*entry, name, "budget", readInt, single.mBudget, budgetMulti);
        ReadModePair(*entry, name, "max_allowed_cpu", readFloat, single.mMaxAllowedCpu, cpuMulti);
        std::vector<PresetValue> singleValues = std::move(single.mPresetValues);
        std::vector<PresetValue> multiValues = std::move(config.mMulti.mPresetValues);
        for (const H::Node* param = entry->first_node("param"); param != nullptr; param = param->next_sibling("param"))
        {
            const std::string paramName = H::RequiredText(*param, "name", args.shared);
            auto readRequired = [&](const std::string& attribute, bool) {
                return XMLUtils::ReadRequiredFloatAttribute(attribute, param, nullptr, constants, kMaxFloat, "poly_limiter");
            };
            float valueSingle = 0.0f, valueMulti = 0.0f;
            ReadModePair(*param, name, "scaled_value", readRequired, valueSingle, valueMulti);
            singleValues.push_back({paramName, valueSingle});
            multiValues.push_back({paramName, valueMulti});
        }
        config.mMulti = single;
        config.mMulti.mMaxVoices = voicesMulti;
        config.mMulti.mBudget = budgetMulti;
        config.mMulti.mMaxAllowedCpu = cpuMulti;
        single.mPresetValues = std::move(singleValues);
        config.mMulti.mPresetValues = std::move(multiValues);
    }
    limiter->mOrigin = args.host.TakeNextOriginId();
    limiter->ResolveParam(0, H::OptionalText(node, "poly_display_param", args.shared), limiter->mDisplay,
                          limiter->mDisplayVoices, false, false);
    return limiter;
}

void PolyLimiter::Register(ParamActionRegistry& registry)
{
    registry.Register("poly_limiter", ParamActionPlacement::VoiceLimiter, &PolyLimiter::Create);
}

std::vector<int32_t> PolyLimiter::VoicesTable(const std::vector<std::string>& items)
{
    std::vector<int32_t> voices;
    voices.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        std::string lower = items[i];
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("mono") != std::string::npos || lower.find("legato") != std::string::npos)
        {
            voices.push_back(1);
            continue;
        }
        const auto digit = std::find_if(lower.begin(), lower.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
        if (digit != lower.end())
            voices.push_back(static_cast<int32_t>(std::strtol(&*digit, nullptr, 10)));
        else
            voices.push_back(static_cast<int32_t>(i) + 1);
    }
    return voices;
}

std::optional<uint32_t> PolyLimiter::FindInSlot(uint32_t slot, const std::string& name) const
{
    if (name.empty())
        return std::nullopt;
    const auto index = InstrumentParamDescArray::FindParamIdByName(mHost.GetSlotInstrumentId(slot), name);
    if (!index)
        return std::nullopt;
    return MakeSlotId(*index, slot);
}

void PolyLimiter::ResolveParam(uint32_t slot, const std::string& name, ResolvedParam& out, std::vector<int32_t>& voices,
                               bool requireInternal, bool listen)
{
    out = {};
    voices.clear();
    const auto id = FindInSlot(slot, name);
    if (!id)
        return;
    if (slot == 0 && requireInternal && !IsInternalParam(*id))
        KORVANE_THROW("PolyLimiter must be used with internal parameters only param:" + name);
    if (listen)
        mHost.AddParamListener(*id, this);
    const ParamDescriptor& descriptor = mHost.GetParamDescriptor(*id);
    if (!descriptor.mIsDiscrete)
    {
        KLOG("parameters", kLogError, "PolyLimiter : parameter ", name, " in slot ", slot, " should be discrete");
        return;
    }
    out = {*id, true};
    voices = VoicesTable(descriptor.GetItems());
}

void PolyLimiter::StopListeningToInstrumentParams()
{
    for (ResolvedParam* param : {&mPoly, &mPolyOn, &mUnison, &mUnisonOn, &mOutputPoly})
    {
        if (param->mFound)
            StopListeningToParam(param->mId);
        *param = {};
    }
}

void PolyLimiter::WriteReserved(const char* name, float value)
{
    if (mSlot >= kSlotCount)
        return;
    if (const auto id = mHost.GetReservedParamId(mSlot, name))
    {
        ParamValue written(value);
        mHost.SetParamValue(mOrigin, *id, written);
    }
}

void PolyLimiter::SetInstrument(uint32_t instrumentId, bool multi)
{
    StopListeningToInstrumentParams();
    mInstrumentId = instrumentId;
    if (instrumentId == 0)
        return;
    if (const auto found = mConfigurations.find(instrumentId); found != mConfigurations.end())
    {
        const ModeConfig& c = multi ? found->second.mMulti : found->second.mSingle;
        ResolveParam(mSlot, c.mPolyName, mPoly, mPolyVoices, true, true);
        ResolveParam(mSlot, c.mUnisonName, mUnison, mUnisonVoices, false, true);
        auto bindSwitch = [this](const std::string& name, ResolvedParam& out) {
            if (const auto id = FindInSlot(mSlot, name))
            {
                mHost.AddParamListener(*id, this);
                out = {*id, true};
            }
        };
        bindSwitch(c.mPolyOnName, mPolyOn);
        mPolyOff = c.mPolyOff;
        bindSwitch(c.mUnisonOnName, mUnisonOn);
        ResolveParam(mSlot, c.mOutputPolyName, mOutputPoly, mOutputPolyVoices, false, true);
        mMaxVoices = c.mMaxVoices;
        for (const PresetValue& forced : c.mPresetValues)
        {
            const auto id = FindInSlot(mSlot, forced.mName);
            if (!id)
                continue;
            const ParamDescriptor& descriptor = mHost.GetParamDescriptor(*id);
            float value = 0.0f;
            if (descriptor.mIsDiscrete)
                value = H::ItemValue(static_cast<int>(std::trunc(forced.mScaledValue)), H::ItemCount(descriptor));
            else
                value = H::NormaliseShownValue(descriptor, forced.mScaledValue);
            ParamValue written(value);
            mHost.SetParamValue(mOrigin, *id, written);
        }
        if (c.mBudget > 0)
            WriteReserved("PolyBudget", static_cast<float>(c.mBudget) * 0.001f);
        if (c.mMaxAllowedCpu > 0.0f)
            WriteReserved("PolyMaxAllowedCPU", std::clamp(c.mMaxAllowedCpu, 0.0f, 100.0f) * 0.01f);
    }
    if (mPoly.mFound)
    {
        mLimitedPoly = -1.0f;
        ApplyLimits();
        return;
    }
    WriteReserved("PolyLimiter", static_cast<float>(mMaxVoices) * 0.001953125f);
    if (!mOutputPoly.mFound)
        UpdateDisplayParam(mMaxVoices);
}

std::optional<float> PolyLimiter::GetLimitedValue(uint32_t id) const
{
    if (mPoly.mFound && id == mPoly.mId)
        return mLimitedPoly;
    if (mUnison.mFound && id == mUnison.mId)
        return mLimitedUnison;
    if (mUnisonOn.mFound && id == mUnisonOn.mId)
        return mLimitedUnisonOn;
    return std::nullopt;
}

void PolyLimiter::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (static_cast<uint32_t>(origin) == mOrigin)
        return;
    if (mOutputPoly.mFound && id == mOutputPoly.mId)
    {
        const int count = static_cast<int>(mOutputPolyVoices.size());
        if (count > 0)
            UpdateDisplayParam(mOutputPolyVoices[static_cast<std::size_t>(H::ItemIndex(H::FloatOf(value), count))]);
        return;
    }
    ApplyLimits();
}

void PolyLimiter::Resubmit(uint32_t id)
{
    ParamValue current(mHost.GetParamFloatValue(id));
    mHost.SetParamValue(mOrigin, id, current);
}

bool PolyLimiter::IsOn(const ResolvedParam& param) const
{
    ParamValue value;
    return mHost.GetParamValue(param.mId, value) && value.IsFloat() && value.GetFloat() >= 0.5f;
}

int PolyLimiter::ItemOf(const ResolvedParam& param, float value) const
{
    return H::ItemIndex(value, H::ItemCount(mHost.GetParamDescriptor(param.mId)));
}

void PolyLimiter::ApplyLimits()
{
    if (!mPoly.mFound || mPolyVoices.empty())
        return;
    const float v = mHost.GetParamFloatValue(mPoly.mId);
    const int polyItems = H::ItemCount(mHost.GetParamDescriptor(mPoly.mId));
    auto entryAt = [](const std::vector<int32_t>& table, int index) {
        return table[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
    };
    // A table entry below 1 would divide by zero: it counts as one voice.
    auto atLeastOne = [](int32_t voices) { return std::max<int32_t>(voices, 1); };
    int32_t p = atLeastOne(entryAt(mPolyVoices, ItemOf(mPoly, v)));
    const bool on = !mUnisonOn.mFound || IsOn(mUnisonOn);
    int32_t u = 1;
    if (mUnison.mFound && !mUnisonVoices.empty())
    {
        const float oldUnisonOn = mLimitedUnisonOn;
        mLimitedUnisonOn = on ? 1.0f : 0.0f;
        const float oldUnison = mLimitedUnison;
        const float unison = mHost.GetParamFloatValue(mUnison.mId);
        mLimitedUnison = unison;
        if (on)
        {
            u = atLeastOne(entryAt(mUnisonVoices, ItemOf(mUnison, unison)));
            if (mMaxVoices > 0 && mMaxVoices < u)
            {
                if (mUnisonVoices.front() > mMaxVoices && mUnisonOn.mFound)
                {
                    mLimitedUnisonOn = 0.0f;
                    u = 1;
                }
                else
                {
                    int j = 0;
                    for (int k = static_cast<int>(mUnisonVoices.size()) - 1; k >= 0; --k)
                        if (mUnisonVoices[static_cast<std::size_t>(k)] <= mMaxVoices)
                        {
                            j = k;
                            break;
                        }
                    mLimitedUnison = H::ItemValue(j, H::ItemCount(mHost.GetParamDescriptor(mUnison.mId)));
                }
            }
        }
        if (mLimitedUnison != oldUnison)
            Resubmit(mUnison.mId);
        if (mUnisonOn.mFound && mLimitedUnisonOn != oldUnisonOn)
            Resubmit(mUnisonOn.mId);
    }
    const float old = mLimitedPoly;
    float limited = v;
    if (mMaxVoices > 0 && u < mMaxVoices)
    {
        const int32_t per = mMaxVoices / u;
        if (p > per)
        {
            int f = 0;
            if (per >= 2)
                for (int k = static_cast<int>(mPolyVoices.size()) - 1; k >= 0; --k)
                    if (mPolyVoices[static_cast<std::size_t>(k)] <= per)
                    {
                        f = k;
                        break;
                    }
            limited = H::ItemValue(f, polyItems);
            p = mPolyVoices[static_cast<std::size_t>(f)];
        }
    }
    else if (!(mMaxVoices <= 0 || p < 2))
    {
        limited = 0.0f;
        p = mPolyVoices.front();
    }
    mLimitedPoly = limited;
    if (mLimitedPoly != old)
        Resubmit(mPoly.mId);
    if (!mOutputPoly.mFound)
        UpdateDisplayParam(p);
}

void PolyLimiter::UpdateDisplayParam(int32_t voices)
{
    if (!mDisplay.mFound || mDisplayVoices.empty())
        return;
    if (mPolyOn.mFound && IsOn(mPolyOn) == mPolyOff)
        voices = 1;
    int k = 0;
    for (int i = static_cast<int>(mDisplayVoices.size()) - 1; i >= 0; --i)
        if (mDisplayVoices[static_cast<std::size_t>(i)] <= voices)
        {
            k = i;
            break;
        }
    const float e = H::ItemValue(k, static_cast<int>(mDisplayVoices.size()));
    if (e != mHost.GetParamFloatValue(mDisplay.mId))
    {
        ParamValue written(e);
        mHost.SetParamValue(mOrigin, mDisplay.mId, written);
    }
}

} // namespace Korvane::WrapperLib
