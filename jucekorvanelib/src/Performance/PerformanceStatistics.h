#pragma once
// The records that the performance manager collects and reports.

#include <array>
#include <cstdint>

namespace Korvane::JuceKorvaneLib::Performance
{
/// One processed audio block, as the processor mixer measures it (plain data, 28 bytes).
struct AudioStatistics
{
    float totalTime = 0.0f;              ///< time spent mixing the block, in milliseconds
    std::array<float, 4> slotTime {};    ///< cost of engine slots 0 to 3 in microseconds per sample; 0 when inactive
    uint16_t numSamples = 0;             ///< samples in the block (low 16 bits)
    uint16_t numInputs = 0;              ///< input buses of the block (low 16 bits); carried, never read
    float sampleRate = 0.0f;             ///< in Hz
};

/// One frame drawn by the editor's OpenGL context; every field in milliseconds.
struct RenderStatistics
{
    float frameInterval = 0.0f;          ///< since the previous frame began
    float frameTime = 0.0f;              ///< the whole frame
    float messageManagerLockTime = 0.0f; ///< waiting for the message-manager lock
    float repaintTime = 0.0f;            ///< repainting the component image
    float renderOpenGLTime = 0.0f;       ///< the renderer's own OpenGL drawing
    float swapBuffersTime = 0.0f;        ///< the buffer swap
    float gpuTime = 0.0f;                ///< GPU time of a frame a few frames back; 0 until the first result
};

/// Minimum, maximum and mean of a stream's history, field by field.
template <typename Point>
struct StatisticsSummary
{
    Point minimum {};
    Point maximum {};
    Point mean {};
};

using AudioStatisticsSummary = StatisticsSummary<AudioStatistics>;
using RenderStatisticsSummary = StatisticsSummary<RenderStatistics>;

/// One entry of the named-value table.
struct NamedValue
{
    std::array<char, 2> unit {};  ///< the unit cut to two characters, not terminated
    uint16_t count = 0;           ///< times the name was set; saturates at 65535
    float value = 0.0f;           ///< the value last set
};

/// What a report holds.
struct ReportOptions
{
    bool audio = true;            ///< the audio data points
    bool render = true;           ///< the render data points
    bool namedValues = true;      ///< the named values
    bool historyOnly = false;     ///< ignore the recordings and use the histories
    bool resetAfterWrite = false; ///< clear the recordings and the last recording name after writing
};

/// The record of `IPerformanceManager::ReservedQuery`; it measures nothing yet.
struct ReservedRecord
{
    std::array<float, 8> values {};
};

} // namespace Korvane::JuceKorvaneLib::Performance
