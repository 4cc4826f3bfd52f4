#include "midi/MidiPorts.h"

#include "midi/JuceMidiBackend.h"
#include "midi/VirtualMidiBackend.h"

namespace Korvane
{
MidiPorts& MidiPorts::Get()
{
    static MidiPorts ports;
    return ports;
}

MidiPorts::MidiPorts() { ResetBackends(); }

void MidiPorts::SetBackends(std::vector<std::shared_ptr<IMidiBackend>> backends)
{
    std::lock_guard<std::mutex> lock(mLock);
    mBackends = std::move(backends);
}

void MidiPorts::ResetBackends()
{
    SetBackends({std::make_shared<JuceMidiBackend>(), std::make_shared<VirtualMidiBackend>()});
}

std::shared_ptr<IMidiBackend> MidiPorts::Backend(int index)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (index < 0 || index >= static_cast<int>(mBackends.size()))
        return nullptr;
    return mBackends[static_cast<size_t>(index)];
}

namespace
{
template <typename F>
std::vector<MidiPortInfo> ListAll(const std::vector<std::shared_ptr<IMidiBackend>>& backends, F list)
{
    std::vector<MidiPortInfo> all;
    for (size_t b = 0; b < backends.size(); ++b)
        for (auto info : list(*backends[b]))
        {
            info.backend = static_cast<int>(b);
            all.push_back(std::move(info));
        }
    return all;
}
} // namespace

std::vector<MidiPortInfo> MidiPorts::ListInputs()
{
    std::vector<std::shared_ptr<IMidiBackend>> backends;
    {
        std::lock_guard<std::mutex> lock(mLock);
        backends = mBackends;
    }
    return ListAll(backends, [](IMidiBackend& b) { return b.ListInputs(); });
}

std::vector<MidiPortInfo> MidiPorts::ListOutputs()
{
    std::vector<std::shared_ptr<IMidiBackend>> backends;
    {
        std::lock_guard<std::mutex> lock(mLock);
        backends = mBackends;
    }
    return ListAll(backends, [](IMidiBackend& b) { return b.ListOutputs(); });
}

std::unique_ptr<MidiInputPort> MidiPorts::OpenInput(const MidiPortInfo& info, MidiPortCallback* callback)
{
    auto backend = Backend(info.backend);
    return backend ? backend->OpenInput(info, callback) : nullptr;
}

std::unique_ptr<MidiOutputPort> MidiPorts::OpenOutput(const MidiPortInfo& info)
{
    auto backend = Backend(info.backend);
    return backend ? backend->OpenOutput(info) : nullptr;
}
} // namespace Korvane
