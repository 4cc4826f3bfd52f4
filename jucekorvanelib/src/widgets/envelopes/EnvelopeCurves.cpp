#include "widgets/envelopes/EnvelopeCurves.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib::EnvelopeCurves
{

float BendAfterDrag(float bend, float deltaUp, bool fine, bool startAboveEnd, float maxBend)
{
    const float limit = maxBend > 0.0f ? maxBend : 0.0f;
    if (!std::isfinite(bend))
        bend = 0.0f;
    float step = static_cast<float>(static_cast<double>(deltaUp) / (fine ? 500.0 : 50.0));
    if (!std::isfinite(step))
        step = 0.0f;
    if (startAboveEnd)
        step = -step;
    const float next = bend < 0.0f ? -std::expm1(std::log1p(-bend) + step) : std::expm1(std::log1p(bend) - step);
    if (std::isnan(next))
        return 0.0f;
    return std::clamp(next, -limit, limit);
}

float CurveY(float y0, float y1, float t, float bend)
{
    const float lo = std::min(y0, y1);
    const float hi = std::max(y0, y1);
    t = std::clamp(t, 0.0f, 1.0f);
    if (!std::isfinite(bend) || std::fabs(bend) < kStraightBend)
        return y0 + (y1 - y0) * t;
    if (bend >= kStepBend)
        return t < 1.0f ? y0 : y1;
    if (bend <= -kStepBend)
        return t > 0.0f ? y1 : y0;
    float y = 0.0f;
    if (bend < 0.0f)
        y = y0 + (y1 - y0) * std::expm1(bend * t) / std::expm1(bend);
    else
        y = y1 + (y0 - y1) * std::expm1(-bend * (1.0f - t)) / std::expm1(-bend);
    return std::isfinite(y) ? std::clamp(y, lo, hi) : y0 + (y1 - y0) * t;
}

CurveSampler::CurveSampler(float y0, float y1, float bend, float dt)
    : mY0(y0), mY1(y1), mFrom(y0), mSpan(y1 - y0), mDt(std::isfinite(dt) ? dt : 0.0f)
{
    if (!std::isfinite(bend) || std::fabs(bend) < kStraightBend)
        return;
    if (bend >= kStepBend)
    {
        mShape = Shape::HoldStart;
        return;
    }
    if (bend <= -kStepBend)
    {
        mShape = Shape::JumpToEnd;
        return;
    }
    mShape = Shape::Bent;
    // e^(bt) grows by e^(b dt) a sample; a positive bend is the curve of -b run from the end:
    // y1 + (y0 - y1)(e^(-b(1 - t)) - 1)/(e^-b - 1), with e^(-b(1 - t)) = e^-b e^(bt).
    const double b = bend;
    mRatio = std::exp(b * mDt);
    if (bend < 0.0f)
        mDenominator = std::expm1(b);
    else
    {
        mFrom = y1;
        mSpan = y0 - y1;
        mPower = std::exp(-b);
        mDenominator = std::expm1(-b);
    }
}

float CurveSampler::Next()
{
    const float t = static_cast<float>(std::min(mT, 1.0));
    mT += mDt;
    const float straight = mY0 + (mY1 - mY0) * t;
    switch (mShape)
    {
        case Shape::Straight:
            return straight;
        case Shape::HoldStart:
            return t < 1.0f ? mY0 : mY1;
        case Shape::JumpToEnd:
            return t > 0.0f ? mY1 : mY0;
        case Shape::Bent:
            break;
    }
    const double power = mPower;
    mPower *= mRatio;
    const float y = mFrom + mSpan * static_cast<float>((power - 1.0) / mDenominator);
    return std::isfinite(y) ? std::clamp(y, std::min(mY0, mY1), std::max(mY0, mY1)) : straight;
}

float BendOfCurve(float curve, float maxTension) { return maxTension * (2.0f * curve - 1.0f); }

float CurveOfBend(float bend, float maxTension)
{
    return maxTension != 0.0f ? (maxTension + bend) / (2.0f * maxTension) : 0.0f;
}

} // namespace Korvane::JuceKorvaneLib::EnvelopeCurves
