#pragma once
// What the transport's tests share: endpoints of their own and a bounded wait.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace IpcTest
{
/// A new endpoint name of this process for each call.
inline std::string UniqueEndpoint(const std::string& kind)
{
    static int counter = 0;
    return "qnx-ipc-" + kind + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

/// The threads of this process, by id, sorted.
inline std::vector<int> ProcessThreads()
{
    std::vector<int> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        threads.push_back(std::stoi(entry.path().filename().string()));
    std::sort(threads.begin(), threads.end());
    return threads;
}

/// Polls the condition for up to three seconds.
inline bool Eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 300; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

/// Holds open files until the next descriptor the process gets is numbered past `past`, as in a
/// host that has many plug-ins and files open; raises the soft limit of open files for that and
/// puts everything back when it goes.
class ManyOpenFiles
{
public:
    explicit ManyOpenFiles(int past)
    {
        if (::getrlimit(RLIMIT_NOFILE, &mSaved) != 0)
            return;
        rlimit raised = mSaved;
        const rlim_t wanted = static_cast<rlim_t>(past) + 1024;
        raised.rlim_cur = raised.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(raised.rlim_max, wanted);
        if (::setrlimit(RLIMIT_NOFILE, &raised) != 0)
            return;
        mRaised = true;
        for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC))
        {
            mFiles.push_back(fd);
            if (fd >= past)
                break;
        }
    }
    ~ManyOpenFiles()
    {
        for (const int fd : mFiles)
            ::close(fd);
        if (mRaised)
            ::setrlimit(RLIMIT_NOFILE, &mSaved);
    }
    ManyOpenFiles(const ManyOpenFiles&) = delete;
    ManyOpenFiles& operator=(const ManyOpenFiles&) = delete;

    /// False where the hard limit of open files does not allow that many.
    bool Reached(int past) const { return !mFiles.empty() && mFiles.back() >= past; }
    rlim_t HardLimit() const { return mSaved.rlim_max; }

private:
    rlimit mSaved {};
    bool mRaised = false;
    std::vector<int> mFiles;
};
} // namespace IpcTest
