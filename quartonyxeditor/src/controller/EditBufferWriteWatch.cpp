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

void EditBufferWriteWatch::Edited(uint32_t id, float value)
{
    if (mWindowCount.load(std::memory_order_acquire) == 0)
        return;
    std::lock_guard<std::mutex> lock(mLock);
    for (Window& window : mWindows)
        if (window.read && !window.closed)
            window.edits[id] = value;
}

std::set<uint32_t> EditBufferWriteWatch::TakeSettled(std::set<uint32_t>* sent, bool readFollows,
                                                     std::map<uint32_t, float>* edits)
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
            const bool dropped = it->read && readFollows;
            if (sent != nullptr && !dropped)
                for (const uint32_t id : it->sent)
                    if (edits == nullptr || it->edits.count(id) == 0)
                        sent->insert(id);
            // Windows settle in the order they opened: a later window's edit is the later one.
            if (edits != nullptr && !dropped)
                for (const auto& [id, value] : it->edits)
                    (*edits)[id] = value;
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
