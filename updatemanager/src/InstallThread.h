#pragma once
// The process-wide install thread: installers are queued to it, installed or uninstalled there,
// and handed back through a result queue.

#include "CSingleton.h"
#include "SpscRing.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Korvane::UpdateManager
{

class Installer;
struct InstallerComponent;

/// One worker that takes installers from its install queue one at a time, runs the install (state
/// 10) or the uninstall (state 14), sets the installer's state to the outcome (never leaving it in
/// a running state) and puts it on the result queue. Both queues hold 128 installers; the state
/// machine's thread is the only producer of the first and the only consumer of the second.
/// Created on first use; the update manager destroys it.
class InstallThread : public CSingleton<InstallThread>
{
public:
    InstallThread();
    /// Sets the stop flag and joins the worker (after the step it is running).
    ~InstallThread() override;

    /// Queues an installer; false for a null pointer or a full queue (logged).
    bool Push(Installer* installer);
    bool HasResult() const { return !results.IsEmpty(); }
    /// The next finished installer, or null.
    Installer* PopResult();

private:
    void Run();
    void RunUninstall(Installer& installer);
    void RunInstall(Installer& installer);
    void InstallSingleFile(Installer& installer);
    bool InstallComponent(const std::string& selected, Installer& installer, InstallerComponent& component);

    std::atomic<bool> stop {false};
    SpscRing<Installer, 129> commands;
    SpscRing<Installer, 129> results;
    std::mutex wakeMutex;
    std::condition_variable wake;
    std::thread worker;
};

/// What the state machine calls to queue an installer (after setting "install in progress" or
/// "uninstall in progress"): makes sure the software-center folder exists (through the helper),
/// marks the installer lent and pushes it. False when it could not be queued.
bool QueueInstallerCommand(Installer& installer);

} // namespace Korvane::UpdateManager
