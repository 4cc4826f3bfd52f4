#pragma once
// The curve arithmetic of the envelope editors: how a drag bends a segment, and the shape of a
// bent segment. One arithmetic for the bend handles of the function editor and of the
// multi-point envelope editors.

namespace Korvane::JuceKorvaneLib::EnvelopeCurves
{
/// A bend of this magnitude or more draws a step (holding the start level when positive,
/// jumping to the end level at once when negative).
inline constexpr float kStepBend = 1000.0f;
/// A bend of smaller magnitude draws a straight line.
inline constexpr float kStraightBend = 0.0001f;

/// The bend after the mouse moved `deltaUp` pixels upwards (negative: downwards) on a handle:
/// ln(1 + |bend|) changes by deltaUp / 50 (by deltaUp / 500 when `fine`), in the direction that
/// makes the curve follow the mouse: the sign flips when the segment's start point is above its
/// end point on the screen. The result is kept within [-maxBend, maxBend] (NaN: 0).
float BendAfterDrag(float bend, float deltaUp, bool fine, bool startAboveEnd, float maxBend);

/// The y of a segment from y0 to y1 bent by `bend`, at t (0 to 1) of its width: straight for a
/// bend below kStraightBend, a step at kStepBend, otherwise y0 + (y1 - y0)(e^(bt) - 1)/(e^b - 1)
/// for a negative bend and the same curve of bend -b run from the other end for a positive one;
/// always between y0 and y1.
float CurveY(float y0, float y1, float t, float bend);

/// The values of CurveY(y0, y1, t, bend) at t = 0, dt, 2 dt, ... (one segment's pixels), with one
/// exponential per segment instead of two per sample.
class CurveSampler
{
public:
    CurveSampler(float y0, float y1, float bend, float dt);
    /// The value at the current t, which then moves on by dt.
    float Next();

private:
    enum class Shape { Straight, HoldStart, JumpToEnd, Bent };
    float mY0;
    float mY1;
    float mFrom;
    float mSpan;
    double mPower = 1.0;
    double mRatio = 1.0;
    double mDenominator = 1.0;
    double mT = 0.0;
    double mDt;
    Shape mShape = Shape::Straight;
};

/// The bend of a 0..1 curve value (0.5 straight): maxTension x (2c - 1), and back
/// ((maxTension + bend) / (2 maxTension), 0 for a tension of 0).
float BendOfCurve(float curve, float maxTension);
float CurveOfBend(float bend, float maxTension);
} // namespace Korvane::JuceKorvaneLib::EnvelopeCurves
