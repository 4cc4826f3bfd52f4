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
    std::shared_ptr<TransferStop> stopRunning;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mStopping || mFinishing)
            return false;
        const bool replaceable = write.replaceable;
        if (write.replaceable && !mQueue.empty() && mQueue.back().replaceable)
        {
            // The waiting write would put an older preset on the synthesizer after this one
            // was asked for: this one goes in its place.
            replaced = std::move(mQueue.back());
            // What was to wait for the older preset's write waits for this one instead.
            for (std::shared_ptr<void>& hold : replaced.holds)
                write.holds.push_back(std::move(hold));
            replaced.holds.clear();
            mQueue.back() = std::move(write);
            superseded = true;
            ++mSuperseded;
        }
        else
            mQueue.push_back(std::move(write));
        // The running write would put an older preset on the synthesizer, whole, before this one
        // begins: it stops between two packets (the synthesizer takes a preset only at its last
        // packet, and this write sends the whole edit buffer). Not past a write that must run
        // between them (a save into a slot reads what the running one writes).
        if (replaceable && mTransferring && mRunningReplaceable && !mRunningReplaced && mQueue.size() == 1)
        {
            mRunningReplaced = true;
            ++mReplaced;
            stopRunning = mRunningStop;
        }
        if (!mThread.joinable())
            mThread = std::thread([this] { Run(); });
    }
    mWake.notify_one();
    if (stopRunning != nullptr)
        stopRunning->RequestBetweenPackets();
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
    std::shared_ptr<TransferStop> running;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
        dropped.swap(mQueue);
        thread = std::move(mThread);
        // A write taken from the queue from here on finds mStopping and never runs.
        running = mRunningStop;
    }
    mWake.notify_all();
    // The running transfer leaves its wait for the synthesizer's answer and sends nothing more.
    if (running != nullptr)
        running->Request();
    // Their windows close; their answers would reach an owner on its way out.
    dropped.clear();
    if (thread.joinable())
        thread.join();
    std::vector<std::shared_ptr<void>> holds;
    {
        std::lock_guard<std::mutex> lock(mLock);
        holds.swap(mRunningHolds);
    }
    holds.clear();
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

bool EditBufferWriter::HoldUntilLastWriteEnds(std::shared_ptr<void> token)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mQueue.empty())
        mQueue.back().holds.push_back(std::move(token));
    else if (mTransferring)
        mRunningHolds.push_back(std::move(token));
    else
        return false;
    return true;
}

bool EditBufferWriter::IsBusy() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return !mQueue.empty() || mRunning;
}

bool EditBufferWriter::IsTransferring() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mTransferring;
}

uint64_t EditBufferWriter::GetSupersededCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mSuperseded;
}

uint64_t EditBufferWriter::GetReplacedCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mReplaced;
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
        std::shared_ptr<TransferStop> stop = std::make_shared<TransferStop>();
        {
            std::unique_lock<std::mutex> lock(mLock);
            mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
            if (mStopping)
                return;
            write = std::move(mQueue.front());
            mQueue.pop_front();
            mRunning = true;
            mTransferring = true;
            mRunningStop = stop;
            mRunningReplaceable = write.replaceable;
            mRunningReplaced = false;
            // Held for the transfer, or by the write that takes its place.
            mRunningHolds = std::move(write.holds);
            write.holds.clear();
            mRunningHolds.push_back(std::move(write.window));
        }
        Result result = Result::Failed;
        try
        {
            result = write.transfer && write.transfer(*stop) ? Result::Written : Result::Failed;
            if (result == Result::Failed && stop->EndsWaits())
                KLOG("Preset Transfer", kLogWarning,
                     "[EditBufferWriter] the running write of the edit buffer was cut short: the writer stops");
            else if (result == Result::Failed && stop->IsRequested())
            {
                // Asked only by a newer write, which sends the whole edit buffer after it.
                result = Result::Replaced;
                KLOG("Preset Transfer", kLogInfo,
                     "[EditBufferWriter] the running write of the edit buffer stopped between two packets: "
                     "a newer one takes its place");
            }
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
        // moves it overwrote closes now, before its answer is even posted, and so does what
        // was handed to it meanwhile (nothing more is handed to it from here on); unless it
        // stopped for a newer write, which overwrites them in its stead.
        std::vector<std::shared_ptr<void>> holds;
        {
            std::lock_guard<std::mutex> lock(mLock);
            mTransferring = false;
            mRunningStop.reset();
            if (result == Result::Replaced && !mQueue.empty())
            {
                // The synthesizer holds what they wait for once the write that took its place
                // (the one waiting, alone: a newer one would have taken its place) has ended.
                for (std::shared_ptr<void>& hold : mRunningHolds)
                    mQueue.front().holds.push_back(std::move(hold));
                mRunningHolds.clear();
            }
            holds.swap(mRunningHolds);
        }
        holds.clear();
        Answer(std::move(write.done), result);
        {
            std::lock_guard<std::mutex> lock(mLock);
            mRunning = false;
        }
        mIdle.notify_all();
    }
}
} // namespace Korvane::QuartonyxEditor
