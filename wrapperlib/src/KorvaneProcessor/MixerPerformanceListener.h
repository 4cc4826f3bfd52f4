#pragma once
// Hands the processor mixer's block statistics to the controller's performance manager.

#include "KorvaneProcessor/PlugInsMixer.h"

namespace Korvane::JuceKorvaneLib::Performance
{
class IPerformanceManager;
}

namespace Korvane::WrapperLib
{
/// The mixer's statistics listener on top of a performance manager: listens while the manager
/// monitors audio, and queues each block's record as an audio data point. Audio thread: no lock,
/// no allocation.
class MixerPerformanceListener : public IMixerStatisticsListener
{
public:
    explicit MixerPerformanceListener(JuceKorvaneLib::Performance::IPerformanceManager& manager) : mManager(manager) {}

    bool IsListening() const override;
    /// The manager's monitoring flag, when it keeps one.
    const std::atomic<bool>* GetListeningFlag() const override;
    bool PushStatistics(const MixerStatistics& record) override;

private:
    JuceKorvaneLib::Performance::IPerformanceManager& mManager;
};

} // namespace Korvane::WrapperLib
