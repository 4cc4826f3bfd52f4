#include "controller/EditBufferWriteWatch.h"

namespace Korvane::QuartonyxEditor
{
void EditBufferWriteWatch::Taken(int64_t id)
{
    const uint64_t index = mTaken.fetch_add(1, std::memory_order_acq_rel);
    if (id == kNothing || mWindowCount.load(std::memory_order_acquire) == 0)
        return;
    std::lock_guard<std::mutex> lock(mLock);
    for (Window& window : mWindows)
        if (!window.read && index >= window.from && (!window.closed || index < window.to))
            window.moved.insert(static_cast<uint32_t>(id));
}

std::shared_ptr<void> EditBufferWriteWatch::Open()
{
    return OpenWindow(false);
}

std::shared_ptr<void> EditBufferWriteWatch::OpenForRead()
{
    return OpenWindow(true);
}

std::shared_ptr<void> EditBufferWriteWatch::OpenWindow(bool read)
{
    Window* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mWindows.push_back(Window {mTaken.load(std::memory_order_acquire), 0, false, read, {}, {}});
        window = &mWindows.back();
        mWindowCount.store(mWindows.size(), std::memory_order_release);
    }
    // The token keeps the watch: it may go on the worker after the controller let the watch go.
    return std::shared_ptr<void>(window, [self = shared_from_this()](void* closing) {
        self->Close(static_cast<Window*>(closing));
    });
}

void EditBufferWriteWatch::Close(Window* window)
{
    // Read after the write's last acknowledgement arrived: every message the synthesizer sent
    // before it has entered the ring by now.
    const uint64_t arrived = mArrived.load(std::memory_order_acquire);
    std::lock_guard<std::mutex> lock(mLock);
    window->to = arrived;
    window->closed = true;
}

void EditBufferWriteWatch::Sent(uint32_t id)
{
    if (mWindowCount.load(std::memory_order_acquire) == 0)
        return;
    std::lock_guard<std::mutex> lock(mLock);
    for (Window& window : mWindows)
        if (!window.closed)
            window.sent.insert(id);
}

std::set<uint32_t> EditBufferWriteWatch::TakeSettled(std::set<uint32_t>* sent, bool readFollows)
{
    std::set<uint32_t> settled;
    if (mWindowCount.load(std::memory_order_acquire) == 0)
        return settled;
    const uint64_t taken = mTaken.load(std::memory_order_acquire);
    std::lock_guard<std::mutex> lock(mLock);
    for (auto it = mWindows.begin(); it != mWindows.end();)
    {
        if (it->closed && taken >= it->to)
        {
            settled.insert(it->moved.begin(), it->moved.end());
            if (sent != nullptr && !(it->read && readFollows))
                sent->insert(it->sent.begin(), it->sent.end());
            it = mWindows.erase(it);
        }
        else
            ++it;
    }
    mWindowCount.store(mWindows.size(), std::memory_order_release);
    return settled;
}

size_t EditBufferWriteWatch::GetOpenCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mWindows.size();
}
} // namespace Korvane::QuartonyxEditor
