#include "controller/EditBufferWriteWatch.h"

#include "Midi/MidiRpnOutput.h"

#include <CLog.h>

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
    return OpenWindow(false, false, false);
}

std::shared_ptr<void> EditBufferWriteWatch::OpenForRead(bool forReport)
{
    return OpenWindow(true, true, forReport);
}

std::shared_ptr<void> EditBufferWriteWatch::OpenForLoad()
{
    return OpenWindow(false, true, false);
}

std::shared_ptr<void> EditBufferWriteWatch::OpenWindow(bool read, bool keepsEdits, bool forReport)
{
    Window* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(mLock);
        const uint64_t from = mTaken.load(std::memory_order_acquire);
        mWindows.push_back(Window {from, 0, false, read, keepsEdits, {}, {}, {}});
        window = &mWindows.back();
        // The report being taken is message number `from`: an edit made once more than `from`
        // messages had arrived came after it, so after the change it reports.
        if (forReport)
            for (const auto& [id, edit] : mRecentEdits)
                if (edit.arrived > from)
                    window->edits[id] = edit.value;
        if (read)
            KLOG("midi", kLogDebug, "A read's window opens at message ", from, (forReport ? " (a report's)" : ""),
                 " with ", window->edits.size(), " edits made since it arrived (", mRecentEdits.size(), " recent, ",
                 mArrived.load(std::memory_order_acquire), " arrived)");
        mWindowCount.store(mWindows.size(), std::memory_order_release);
    }
    // The token keeps the watch: it may go on the worker after the controller let the watch go.
    return std::shared_ptr<void>(window, [self = shared_from_this()](void* closing) {
        self->Close(static_cast<Window*>(closing));
    });
}

void EditBufferWriteWatch::Withdraw(std::shared_ptr<void>& window)
{
    if (window == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (Window& open : mWindows)
            if (&open == window.get())
            {
                open.keepsEdits = false;
                open.edits.clear();
            }
    }
    window.reset();
}

std::map<uint32_t, float> EditBufferWriteWatch::TakeLoadEdits(const std::shared_ptr<void>& window)
{
    std::map<uint32_t, float> edits;
    if (window == nullptr)
        return edits;
    std::lock_guard<std::mutex> lock(mLock);
    for (Window& open : mWindows)
        if (&open == window.get() && !open.read)
        {
            edits.swap(open.edits);
            open.keepsEdits = false;
        }
    return edits;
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
    if (mMakingAgain)
        return;
    const uint64_t arrived = mArrived.load(std::memory_order_acquire);
    const uint64_t taken = mTaken.load(std::memory_order_acquire);
    std::lock_guard<std::mutex> lock(mLock);
    // Only a message not taken yet can still ask for a read that this edit comes after: what
    // the panel has taken no longer matters to the edits kept here.
    for (auto it = mRecentEdits.begin(); it != mRecentEdits.end();)
        it = it->second.arrived <= taken ? mRecentEdits.erase(it) : std::next(it);
    if (arrived > taken)
        mRecentEdits[id] = RecentEdit {value, arrived};
    else
        mRecentEdits.erase(id);
    for (Window& window : mWindows)
        if (window.keepsEdits && !window.closed)
            window.edits[id] = value;
}

std::set<uint32_t> EditBufferWriteWatch::TakeSettled(std::set<uint32_t>* sent, bool readFollows,
                                                     std::map<uint32_t, float>* edits, std::set<uint32_t>* fromLoad)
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
                {
                    (*edits)[id] = value;
                    if (fromLoad != nullptr && !it->read)
                        fromLoad->insert(id);
                    else if (fromLoad != nullptr)
                        fromLoad->erase(id);
                }
            it = mWindows.erase(it);
        }
        else
            ++it;
    }
    mWindowCount.store(mWindows.size(), std::memory_order_release);
    return settled;
}

EditBufferWriteWatch::EditsAfterLoad EditBufferWriteWatch::SortEditsAfterLoad(
    const std::map<uint32_t, float>& edits, const std::function<float(uint32_t)>& panel,
    const std::set<uint32_t>& fromLoad)
{
    EditsAfterLoad sorted;
    for (const auto& [id, value] : edits)
    {
        const float shown = panel(id);
        if (fromLoad.count(id) != 0)
        {
            if (shown == value)
                sorted.resend.push_back(id);
            else
                sorted.again.emplace_back(id, value);
        }
        else if (shown == value || WrapperLib::NormalisedTo14Bit(shown) == WrapperLib::NormalisedTo14Bit(value))
            sorted.held.push_back(id);
        else
            sorted.again.emplace_back(id, value);
    }
    return sorted;
}

size_t EditBufferWriteWatch::GetOpenCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mWindows.size();
}
} // namespace Korvane::QuartonyxEditor
