#include "math/mapping/PotardMappingHolder.h"

#include <algorithm>

namespace Korvane::MappingTools
{

PotardMappingHolder::PotardMappingHolder() { Activate(); }

PotardMappingHolder::PotardMappingHolder(const PotardMappingHolder& other)
    : mMin(other.mMin),
      mMax(other.mMax),
      mPrecision(other.mPrecision),
      mFineTunePrecision(other.mFineTunePrecision),
      mFlipped(other.mFlipped)
{
    CopyAlternative(*this, other);
}

PotardMappingHolder& PotardMappingHolder::operator=(const PotardMappingHolder& other)
{
    if (this == &other)
        return *this;
    CopyAlternative(*this, other);
    mMin = other.mMin;
    mMax = other.mMax;
    mPrecision = other.mPrecision;
    mFineTunePrecision = other.mFineTunePrecision;
    mFlipped = other.mFlipped;
    return *this;
}

PotardMappingHolder::PotardMappingHolder(PotardMappingHolder&& other) noexcept : PotardMappingHolder(other)
{
    other.mStorage = LinearPotardMapping();
    other.Activate();
}

PotardMappingHolder& PotardMappingHolder::operator=(PotardMappingHolder&& other) noexcept
{
    if (this == &other)
        return *this;
    *this = other;
    other.mStorage = LinearPotardMapping();
    other.Activate();
    return *this;
}

void PotardMappingHolder::CopyAlternative(PotardMappingHolder& target, const PotardMappingHolder& source)
{
    target.mStorage = source.mStorage;
    target.Activate();
}

void PotardMappingHolder::ReferToCustomMapping(const IPotardMappingCustom& curve)
{
    mStorage = &curve;
    Activate();
    mMin = curve.GetRangeMin();
    mMax = curve.GetRangeMax();
    mPrecision = -1;
    mFineTunePrecision = -1;
    mFlipped = false;
}

void PotardMappingHolder::Activate()
{
    mAlternative = static_cast<int32_t>(mStorage.index()) + 1;
    if (auto custom = std::get_if<const IPotardMappingCustom*>(&mStorage))
        mActive = *custom;
    else
        mActive = std::visit(
            [](const auto& curve) -> const IPotardMapping* {
                using T = std::decay_t<decltype(curve)>;
                if constexpr (std::is_pointer_v<T>)
                    return curve;
                else
                    return &curve;
            },
            mStorage);
    mHasOwnRange = mActive != nullptr && mActive->HasOwnRange();
}

float PotardMappingHolder::MapPosition(float position) const
{
    float x = mFlipped ? 1.0f - position : position;
    x = std::clamp(x, 0.0f, 1.0f);
    float v = mActive != nullptr ? mActive->Map(x) : x;
    if (!mHasOwnRange)
        v = mMin + (mMax - mMin) * v;
    return v;
}

float PotardMappingHolder::UnmapValue(float w) const
{
    if (!mHasOwnRange)
    {
        const float width = mMax - mMin;
        if (width != 0.0f)
            w = (std::clamp(w, std::min(mMin, mMax), std::max(mMin, mMax)) - mMin) / width;
        else
            w = 0.0f;
    }
    float q = mActive != nullptr ? mActive->Unmap(w) : w;
    if (mFlipped)
        q = 1.0f - q;
    return std::clamp(q, 0.0f, 1.0f);
}

} // namespace Korvane::MappingTools
