#pragma once
// Test helper shared by the tests of every library (header only): a named pipe where a file is
// expected, and a watch that tells whether a reader waited on it. A reader that opens the pipe for
// reading waits for a writer: once the watch's bound has passed, the watch opens the pipe for
// writing (which succeeds only while a reader has it open) and closes it, so the reader sees the
// end and the test goes on to report the wait instead of hanging.

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace QnxTest
{
/// Makes a named pipe at `path` (its folder made first); throws when it cannot.
inline void MakeNamedPipe(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path.string());
}

/// Watches the pipe at `path` until Done(): a reader that still waits on it after `bound` is let
/// go (as a writer that writes nothing would), and Waited() answers true.
class NamedPipeWatch
{
public:
    NamedPipeWatch(std::filesystem::path path, std::chrono::milliseconds bound = std::chrono::milliseconds(1000))
        : mPath(std::move(path)), mThread([this, bound] { Watch(bound); })
    {
    }
    ~NamedPipeWatch()
    {
        Done();
        mThread.join();
    }
    NamedPipeWatch(const NamedPipeWatch&) = delete;
    NamedPipeWatch& operator=(const NamedPipeWatch&) = delete;

    void Done()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDone = true;
        mChanged.notify_all();
    }
    /// Whether a reader waited on the pipe past the bound.
    bool Waited() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mWaited;
    }

private:
    void Watch(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mChanged.wait_for(lock, bound, [this] { return mDone; }))
            return;
        // A non-blocking open for writing succeeds only while a reader has the pipe open.
        while (!mDone)
        {
            lock.unlock();
            const int fd = ::open(mPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            lock.lock();
            if (fd >= 0)
                mWaited = true;
            mChanged.wait_for(lock, std::chrono::milliseconds(10), [this] { return mDone; });
        }
    }

    const std::filesystem::path mPath;
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    bool mDone = false;
    bool mWaited = false;
    std::thread mThread;
};
} // namespace QnxTest
