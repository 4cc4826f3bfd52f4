#pragma once
// A value that holds one mapping curve with its range, display precisions and flags.

#include "math/mapping/BipolarExpPotardMapping.h"
#include "math/mapping/BipolarPolynomialPotardMapping.h"
#include "math/mapping/BipolarVariableCenterInvPowPotardMapping.h"
#include "math/mapping/EnveloppeTimeMapping.h"
#include "math/mapping/ExponentialPotardMapping.h"
#include "math/mapping/HarmonicMapping.h"
#include "math/mapping/InvPolynomialPotardMapping.h"
#include "math/mapping/InversePotardMapping.h"
#include "math/mapping/LinearPotardMapping.h"
#include "math/mapping/MixerTimeMapping.h"
#include "math/mapping/PiecewiseLinearPotardMapping.h"
#include "math/mapping/PolynomialPotardMapping.h"
#include "math/mapping/ReversePotardMapping.h"
#include "math/mapping/SemiToneToFreqMapping.h"
#include "math/mapping/VuMeterMapping.h"

#include <cstdint>
#include <variant>

namespace Korvane::MappingTools
{

/// Storage of a holder's curve: one of the fifteen built-in curves kept in place (alternatives
/// 1 to 15, in this order), or a custom curve referred to, not owned (alternative 16).
using PotardMappingStorage =
    std::variant<LinearPotardMapping, ReversePotardMapping, PolynomialPotardMapping, InvPolynomialPotardMapping,
                 ExponentialPotardMapping, BipolarExpPotardMapping, BipolarPolynomialPotardMapping,
                 BipolarVariableCenterInvPowPotardMapping, EnveloppeTimeMapping, MixerTimeMapping, VuMeterMapping,
                 HarmonicMapping, PiecewiseLinearPotardMapping, InversePotardMapping, SemiToneToFreqMapping,
                 const IPotardMappingCustom*>;

/// One curve with the range a normalised curve is scaled into, the decimals of shown values
/// and two flags. A plain value: copies are independent except for a referred custom curve,
/// which must outlive every holder that refers to it.
class PotardMappingHolder
{
public:
    /// A linear curve over [0, 1], precisions -1, flags clear.
    PotardMappingHolder();
    PotardMappingHolder(const PotardMappingHolder& other);
    PotardMappingHolder& operator=(const PotardMappingHolder& other);
    /// Copies, then resets the source to a linear curve (its range, precisions and flip stay).
    PotardMappingHolder(PotardMappingHolder&& other) noexcept;
    PotardMappingHolder& operator=(PotardMappingHolder&& other) noexcept;
    ~PotardMappingHolder() = default;

    /// Copies the curve (class and stored values, or the custom pointer) of source into target.
    static void CopyAlternative(PotardMappingHolder& target, const PotardMappingHolder& source);

    /// The curve in use; never null.
    const IPotardMapping* GetMapping() const { return mActive; }
    /// 1 to 15 for the built-in curves (see PotardMappingStorage), 16 for a custom curve.
    int32_t GetAlternative() const { return mAlternative; }
    /// Cached HasOwnRange of the curve in use.
    bool HasOwnRange() const { return mHasOwnRange; }

    /// Refers to a custom curve (alternative 16): range from its end values, precisions -1,
    /// not flipped. The curve must outlive this holder and its copies.
    void ReferToCustomMapping(const IPotardMappingCustom& curve);

    /// Keeps `curve` in place (its alternative follows PotardMappingStorage's order) and points
    /// the holder at it; range, precisions and flags are left as they are. Used by the creators.
    template <typename Curve>
    void Emplace(Curve curve)
    {
        mStorage = std::move(curve);
        Activate();
    }

    /// Control position (0..1) -> shown value: flipped, clamped, mapped, then scaled into
    /// [mMin, mMax] unless the curve has its own range.
    float MapPosition(float position) const;
    /// Shown value -> control position in [0, 1], the inverse of MapPosition.
    float UnmapValue(float value) const;

    float mMin = 0.0f;
    float mMax = 1.0f;
    int32_t mPrecision = -1;
    int32_t mFineTunePrecision = -1;
    bool mFlipped = false;

private:
    void Activate();

    const IPotardMapping* mActive = nullptr;
    int32_t mAlternative = 1;
    PotardMappingStorage mStorage;
    bool mHasOwnRange = false;
};

} // namespace Korvane::MappingTools
