// A module whose one firmware background thread ends as the module exits. Its factory starts the
// thread; the thread's last step, once the module's exit or unloading has begun, makes its first
// thread-local object, whose registration takes the system loader's lock (as an ending update
// manager's TLS client does). The module's exit joins it; a join under the loader's lock (a
// static object's destructor, run by dlclose) would wait for a thread that waits for that lock.
// Loaded by ModuleExitTests.cpp through qnx-module-exit-probe.

#include "firmware/BackgroundThreads.h"

#include "vst3/ModuleEntry.h"
#include "vst3/PluginFactory.h"

#include <ModuleExitSteps.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

using namespace Steinberg;

namespace
{
/// How long the thread waits for the module's exit to begin before it ends anyway (said).
constexpr std::chrono::milliseconds kExitBound {20000};

/// Opened when the module's exit (or, without one, its unloading) has begun.
struct ExitBegun
{
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;

    void Open()
    {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        opened.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        return opened.wait_for(guard, kExitBound, [this] { return open; });
    }
};

/// Opens the gate as the module's static objects go (dlclose, under the loader's lock). Made after
/// the background threads' registry, so it goes before it.
struct OpensAtUnload
{
    std::shared_ptr<ExitBegun> gate;
    ~OpensAtUnload() { gate->Open(); }
};

void StartEndingThread()
{
    auto gate = std::make_shared<ExitBegun>();
    Korvane::QuartonyxEditor::BackgroundThreads::Start("qnx-ending", [gate] {
        if (!gate->Wait())
            std::fprintf(stderr, "thread: the module's exit did not begin within %lld ms\n",
                         static_cast<long long>(kExitBound.count()));
        thread_local std::string last;
        last = "ended";
    });
    static OpensAtUnload unload {gate};
    // Added after the registry's own step, so run before it: the thread goes on once the exit has
    // begun, and the registry's step joins it.
    Korvane::ModuleExitSteps::Add([gate] {
        gate->Open();
        return true;
    });
}
} // namespace

namespace Korvane::Platform
{
IPluginFactory* CreateModuleFactory()
{
    StartEndingThread();
    PFactoryInfo info("Korvane", "https://www.korvane.example", "mailto:support@korvane.example", PFactoryInfo::kUnicode);
    return new CPluginFactory(info);
}
} // namespace Korvane::Platform
