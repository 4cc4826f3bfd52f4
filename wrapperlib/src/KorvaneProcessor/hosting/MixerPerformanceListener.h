#pragma once
// Hands the processor mixer's block statistics to the controller's performance manager.

#include "KorvaneProcessor/hosting/PlugInsMixer.h"
#include "Performance/IPerformanceManager.h"

namespace Korvane::WrapperLib
{
/// The mixer's statistics listener on top of a performance manager: listens while the manager
/// monitors audio, and queues each block's record as an audio data point. Audio thread: no lock,
/// no allocation.
class MixerPerformanceListener : public IMixerStatisticsListener
{
public:
    explicit MixerPerformanceListener(JuceKorvaneLib::Performance::IPerformanceManager& manager);

    bool IsListening() const override;
    /// The manager's monitoring flag, when it keeps one.
    const std::atomic<bool>* GetListeningFlag() const override;
    bool PushStatistics(const MixerStatistics& record) override;
    /// The manager's direct push behind a conversion, when the manager offers one.
    PushFunction GetPushFunction(void** context) const override;

private:
    static bool PushDirect(void* context, const MixerStatistics& record);
    JuceKorvaneLib::Performance::IPerformanceManager::AudioPushFunction mDirect = nullptr;
    void* mDirectContext = nullptr;
    JuceKorvaneLib::Performance::IPerformanceManager& mManager;
};

} // namespace Korvane::WrapperLib
