#pragma once
// The slider's two animation timers (private to the slider's sources).

#include "widgets/sliders/ISlider.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{

/// Moves the value back to the default in N equal steps about 10 ms apart.
class ISliderTimerReset : public juce::Timer
{
public:
    explicit ISliderTimerReset(ISlider& owner) : mOwner(owner) {}
    void timerCallback() override { mOwner.Guarded("reset", [this] { Tick(); }); }

    int mStepsLeft = 0;
    float mStartValue = 0.0f;

private:
    void Tick()
    {
        stopTimer();
        const uint32_t id = mOwner.GetCurrentParamId();
        const int duration = mOwner.mAutomaticResetMs;
        const int steps = std::max(1, static_cast<int>(std::ceil(static_cast<float>(duration) * 0.1f)));
        const float target = mOwner.ToVisual(mOwner.GetParamDefaultValue(id));
        const float v = target + static_cast<float>(mStepsLeft - 1) * (mStartValue - target) / static_cast<float>(steps);
        mOwner.OpenEdit(id);
        mOwner.QuantizeValue(id, mOwner.GetMappingFor(id, true), false, v);
        if (mStepsLeft >= 2)
        {
            const int interval = std::min(duration - 10 * mStepsLeft, 10);
            --mStepsLeft;
            startTimer(std::max(1, interval));
        }
        else
            mOwner.CloseEdit();
    }

    ISlider& mOwner;
};

/// Fades the hover amount in or out by 0.16 every 20 ms.
class ISliderTimerHover : public juce::Timer
{
public:
    explicit ISliderTimerHover(ISlider& owner) : mOwner(owner) {}
    void timerCallback() override
    {
        const float h = mOwner.mHoverAmount + (mFadingIn ? 0.16f : -0.16f);
        if (h < 0.0f || h > 1.0f)
            stopTimer();
        mOwner.mHoverAmount = std::clamp(h, 0.0f, 1.0f);
        mOwner.repaint();
    }

    bool mFadingIn = false;

private:
    ISlider& mOwner;
};

} // namespace Korvane::JuceKorvaneLib
