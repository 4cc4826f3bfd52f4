#pragma once
// Engine streams for the display tests: values pushed by the test, read through Pop like an
// engine ring, and the controller's registry of them by parameter id.

#include "DeclarativeUI/IValueStream.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace DisplayTest
{
class TestStream : public Korvane::JuceKorvaneLib::DeclarativeUI::IValueStream
{
public:
    explicit TestStream(float rate) : mRate(rate) {}
    float GetSampleRate() const override { return mRate; }
    std::size_t GetAvailable() override { return mValues.size(); }
    std::size_t Pop(float* values, std::size_t count) override
    {
        const std::size_t n = std::min(count, mValues.size());
        for (std::size_t i = 0; i < n; ++i)
        {
            if (values != nullptr)
                values[i] = mValues.front();
            mValues.pop_front();
        }
        return n;
    }
    /// `count` copies of a value.
    void Push(std::size_t count, float value) { mValues.insert(mValues.end(), count, value); }
    /// These values, in order.
    void Push(const std::vector<float>& values) { mValues.insert(mValues.end(), values.begin(), values.end()); }
    /// `seconds` of a full-scale sine of `hertz` (0 Hz: silence), continuing the phase.
    void PushSine(float hertz, float seconds)
    {
        const auto count = static_cast<std::size_t>(seconds * mRate);
        for (std::size_t i = 0; i < count; ++i, ++mPosition)
            mValues.push_back(hertz > 0.0f ? static_cast<float>(std::sin(2.0 * M_PI * hertz * mPosition / mRate)) : 0.0f);
    }

private:
    float mRate;
    std::deque<float> mValues;
    uint64_t mPosition = 0;
};

/// The controller's streams by parameter id.
struct TestRegistry : Korvane::JuceKorvaneLib::DeclarativeUI::IValueStreamSource
{
    std::shared_ptr<Korvane::JuceKorvaneLib::DeclarativeUI::IValueStream> GetValueStream(uint32_t id) override
    {
        const auto it = streams.find(id);
        return it == streams.end() ? nullptr : it->second;
    }
    std::map<uint32_t, std::shared_ptr<TestStream>> streams;
};
} // namespace DisplayTest
