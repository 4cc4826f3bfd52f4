#pragma once
// Measures the frames of an OpenGL renderer for the performance manager.

#include "Performance/PerformanceStatistics.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace Korvane::JuceKorvaneLib::Performance
{
/// Times one renderer's frames on the OpenGL render thread (context current in every call).
/// What the renderer callback can see is measured: the interval between frame starts, the
/// repaint pass, its own drawing and, through GPU timer queries (when the context offers them),
/// the GPU time of its drawing, collected a few frames late. The toolkit takes the message-manager
/// lock before the callback and swaps the buffers after it: those two stay 0.
class RenderFrameProbe
{
public:
    /// The frame begins: starts a GPU timer query when one is free.
    void BeginFrame();
    /// The repaint pass of the frame ended.
    void EndRepaint();
    /// The frame's drawing ended: ends the query and answers the frame's record, whose GPU time is
    /// the result collected in this frame (0 when none was).
    RenderStatistics EndFrame();
    /// Deletes the GPU queries; the next frame starts afresh. Context current.
    void Release();

private:
    static constexpr std::size_t kQueryCount = 4;
    using Clock = std::chrono::steady_clock;

    void CollectGpuTime();

    Clock::time_point mPreviousStart {};
    Clock::time_point mStart {};
    Clock::time_point mRepaintEnd {};
    bool mRepainted = false;
    bool mQueriesChecked = false;
    bool mQueriesAvailable = false;
    std::array<uint32_t, kQueryCount> mQueries {};
    std::size_t mQueryRead = 0;
    std::size_t mQueryWrite = 0;
    std::size_t mQueriesPending = 0;
    bool mQueryActive = false;
    float mCollectedGpuTime = 0.0f;
};

} // namespace Korvane::JuceKorvaneLib::Performance
