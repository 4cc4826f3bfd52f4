#include "hardware/EditBufferWriter.h"

#include <CLog.h>

#include <exception>
#include <utility>

namespace Korvane::QuartonyxEditor
{
EditBufferWriter::EditBufferWriter(Poster post) : mPost(std::move(post)) {}

EditBufferWriter::~EditBufferWriter()
{
    Stop();
}

bool EditBufferWriter::Queue(Write write)
{
    Write replaced;
    bool superseded = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mStopping || mFinishing)
            return false;
        if (write.replaceable && !mQueue.empty() && mQueue.back().replaceable)
        {
            // The waiting write would put an older preset on the synthesizer after this one
            // was asked for: this one goes in its place.
            replaced = std::move(mQueue.back());
            mQueue.back() = std::move(write);
            superseded = true;
            ++mSuperseded;
        }
        else
            mQueue.push_back(std::move(write));
        if (!mThread.joinable())
            mThread = std::thread([this] { Run(); });
    }
    mWake.notify_one();
    if (superseded)
    {
        // Its window closes here: nothing of it reaches the synthesizer.
        replaced.window.reset();
        Answer(std::move(replaced.done), Result::Superseded);
    }
    return true;
}

void EditBufferWriter::Stop()
{
    std::deque<Write> dropped;
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
        dropped.swap(mQueue);
        thread = std::move(mThread);
    }
    mWake.notify_all();
    // Their windows close; their answers would reach an owner on its way out.
    dropped.clear();
    if (thread.joinable())
        thread.join();
    mIdle.notify_all();
}

bool EditBufferWriter::Finish(std::chrono::milliseconds bound)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mFinishing = true;
    }
    const bool ended = WaitUntilIdle(bound);
    Stop();
    return ended;
}

bool EditBufferWriter::WaitUntilIdle(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(mLock);
    if (mIdle.wait_for(lock, bound, [this] { return mQueue.empty() && !mRunning; }))
        return true;
    KLOG("Preset Transfer", kLogWarning, "[EditBufferWriter] the edit buffer's writes had not ended after ",
         bound.count(), " ms");
    return false;
}

bool EditBufferWriter::IsBusy() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return !mQueue.empty() || mRunning;
}

uint64_t EditBufferWriter::GetSupersededCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSuperseded;
}

void EditBufferWriter::Answer(std::function<void(Result)> done, Result result) const
{
    if (done && mPost)
        mPost([done = std::move(done), result] { done(result); });
}

void EditBufferWriter::Run()
{
    for (;;)
    {
        Write write;
        {
            std::unique_lock<std::mutex> lock(mLock);
            mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
            if (mStopping)
                return;
            write = std::move(mQueue.front());
            mQueue.pop_front();
            mRunning = true;
        }
        Result result = Result::Failed;
        try
        {
            result = write.transfer && write.transfer() ? Result::Written : Result::Failed;
        }
        catch (const std::exception& e)
        {
            KLOG("Preset Transfer", kLogError, "[EditBufferWriter] the write of the edit buffer stopped on an error: ",
                 e.what());
        }
        catch (...)
        {
            KLOG("Preset Transfer", kLogError, "[EditBufferWriter] the write of the edit buffer stopped on an error");
        }
        // The write has ended, its last acknowledgement in: the window of the synthesizer's
        // moves it overwrote closes now, before its answer is even posted.
        write.window.reset();
        Answer(std::move(write.done), result);
        {
            std::lock_guard<std::mutex> lock(mLock);
            mRunning = false;
        }
        mIdle.notify_all();
    }
}
} // namespace Korvane::QuartonyxEditor
