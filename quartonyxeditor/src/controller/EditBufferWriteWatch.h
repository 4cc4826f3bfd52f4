#pragma once
// The synthesizer's own moves (its panel, reported as control changes) that a write into its edit
// buffer overwrote there. The synthesizer takes a written preset whole at the write's last packet:
// a knob it turned after the plug-in read the values it writes, and before that last packet, is
// gone on the synthesizer while the plug-in's panel shows it; so is what the plug-in sent it
// meanwhile (a knob turned on the panel after the load whose write still runs).

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace Korvane::QuartonyxEditor
{
/// Orders the writes of the edit buffer with the messages of the synthesizer's input by their
/// arrival number. The MIDI input thread hands every message of the synthesizer on in the order
/// the synthesizer sent it, to the transfer (its acknowledgements) and to the panel's ring alike;
/// so a write covers the messages from the first one the panel had not taken when the write's
/// values were read to the last one that had arrived when the write ended (its last
/// acknowledgement included). The parameters those messages moved are given back, once the panel
/// has taken them all, to be sent to the synthesizer again with the values the panel holds. Which
/// of the write and a move came first does not matter: a move inside the window is sent again
/// (the same value twice at worst), one outside it was either written or came after the write.
class EditBufferWriteWatch : public std::enable_shared_from_this<EditBufferWriteWatch>
{
public:
    /// MIDI input thread: one more message has entered the panel's ring.
    void Arrived() { mArrived.fetch_add(1, std::memory_order_acq_rel); }
    /// Message thread: the panel takes the next message of the ring; it moved `id` (or nothing,
    /// kNothing). Call once for every message taken, in the ring's order.
    static constexpr int64_t kNothing = -1;
    void Taken(int64_t id);
    /// Message thread, as the values that a write sends are read: the write's window opens at the
    /// next message the panel takes. It closes when the answer goes (the write has ended,
    /// whichever way, or it was dropped before it ran), at the messages arrived by then; hold it
    /// for the write and let it go on any thread; it keeps the watch. The watch is owned by a
    /// shared_ptr.
    std::shared_ptr<void> Open();
    /// Message thread, as a read of the edit buffer is asked for: a window that counts only what
    /// the plug-in sends and the user's edits (the synthesizer's own moves meanwhile wait in the
    /// ring and come after the read's load). The synthesizer holds what was sent while the read
    /// ran, and the read may have missed it; the read's load gives the panel the program's values
    /// over the edits made meanwhile. Once that load is in (hold the token until then), the edits
    /// are made again on top of it with their own values, and the rest of what was sent goes again
    /// with the value the panel holds, so that both hold one sound with the later action in it,
    /// unless a newer read follows (TakeSettled): then its own window decides at its end.
    ///
    /// With `forReport` the read is asked for the synthesizer's report of a program change that
    /// the panel takes now: the user's edits made since that report arrived (while it waited in
    /// the ring) reached the synthesizer after the change too, and count as made inside the
    /// window.
    std::shared_ptr<void> OpenForRead(bool forReport = false);
    /// Message thread, as a load of a preset is asked for: a write's window (Open) that also keeps
    /// the user's edits made inside it, as a read's does. The load gives the panel the preset's
    /// values over the edits made while its file was read, and its write puts them on the
    /// synthesizer; as the load ends they are taken (TakeLoadEdits) and made again on top of it,
    /// and what is sent meanwhile goes again once that write has ended (hold the token until
    /// then). Edits a window still keeps when it settles come back from TakeSettled. A newer
    /// read that follows drops none of them.
    std::shared_ptr<void> OpenForLoad();
    /// Message thread: the load that `window` (OpenForLoad's) was opened for will not come. The
    /// edits it kept stand as they are: none is made again over a later load. Closes the window
    /// (`window` is let go).
    void Withdraw(std::shared_ptr<void>& window);
    /// Message thread: the load that `window` (OpenForLoad's) was opened for is in, its values on
    /// the panel. The edits the window kept (the last value of each), which that load gave the
    /// preset's values over: to be made again over it at once. From here on the window keeps
    /// none (what is edited later comes after the load and stands); it still counts what is sent
    /// and moved until it closes.
    std::map<uint32_t, float> TakeLoadEdits(const std::shared_ptr<void>& window);
    /// Message thread: the user (the panel, the host) set `id` to `value`. Every read or load
    /// window still open keeps the last value of each parameter edited inside it.
    void Edited(uint32_t id, float value);
    /// Message thread: while the object lives, edits made again over a load (with the values a
    /// window kept) are not the user's new edits: no window keeps them, as they were made before
    /// any window opened since.
    class MakingAgain
    {
    public:
        explicit MakingAgain(EditBufferWriteWatch& watch) : mWatch(watch), mWas(watch.mMakingAgain)
        {
            mWatch.mMakingAgain = true;
        }
        ~MakingAgain() { mWatch.mMakingAgain = mWas; }
        MakingAgain(const MakingAgain&) = delete;
        MakingAgain& operator=(const MakingAgain&) = delete;

    private:
        EditBufferWriteWatch& mWatch;
        const bool mWas;
    };
    /// Any thread: the plug-in sent `id` to the synthesizer (an edit of the panel, the host's,
    /// an undo step, a queued layer). Every window still open counts it: the write overwrites it
    /// on the synthesizer unless it left after the write's last packet, so it goes again after
    /// the write with the value the panel holds then.
    void Sent(uint32_t id);
    /// Message thread, after a drain of the ring: the parameters moved inside the windows that
    /// have closed and whose messages the panel has all taken; those windows end. With `sent`,
    /// what those windows counted as sent goes there.
    /// With `edits`, the edits that the read and load windows kept go there (the last value of
    /// each), to be made again over their load; the parameters they moved are not in `sent` then.
    /// With `readFollows` (a newer read of the edit buffer waits or runs), what the read windows
    /// counted as sent, and their edits, are dropped: made again, they would go into the newer
    /// program, whose read tells what the synthesizer holds. A load's window is no read: a
    /// newer read drops none of its edits.
    /// With `fromLoad`, the parameters of `edits` whose last value a load's window kept go there.
    std::set<uint32_t> TakeSettled(std::set<uint32_t>* sent = nullptr, bool readFollows = false,
                                   std::map<uint32_t, float>* edits = nullptr,
                                   std::set<uint32_t>* fromLoad = nullptr);
    /// The kept edits (TakeSettled's `edits`) once their load is in, against the values the panel
    /// holds then (`panel`): those the load holds already, and those to make again over it, with
    /// their values, in the edits' order.
    /// A read's load holds an edit at the synthesizer's 14-bit resolution (the synthesizer had
    /// the edit when it sent its values): `held`, and the loaded preset shows the user's edit.
    /// A load of a preset (the parameters in `fromLoad`) comes from its file, not from the
    /// synthesizer: it never holds an edit. Its edits go `again`, but for those whose very value
    /// the panel holds (made after the load was applied, while its write still ran): `resend`,
    /// they go again with what was sent, as the write overwrote them on the synthesizer.
    struct EditsAfterLoad
    {
        std::vector<uint32_t> held;
        std::vector<std::pair<uint32_t, float>> again;
        std::vector<uint32_t> resend;
    };
    static EditsAfterLoad SortEditsAfterLoad(const std::map<uint32_t, float>& edits,
                                             const std::function<float(uint32_t)>& panel,
                                             const std::set<uint32_t>& fromLoad = {});
    /// Windows not ended yet (for tests).
    size_t GetOpenCount() const;

private:
    struct Window
    {
        uint64_t from = 0;
        uint64_t to = 0;
        bool closed = false;
        bool read = false;
        bool keepsEdits = false; ///< a read's or a load's window
        std::set<uint32_t> moved;
        std::set<uint32_t> sent;
        std::map<uint32_t, float> edits; ///< the user's edits inside it, when it keeps them
    };
    /// An edit of the user's, with the number of messages that had arrived when it was made.
    struct RecentEdit
    {
        float value = 0.0f;
        uint64_t arrived = 0;
    };
    void Close(Window* window);
    std::shared_ptr<void> OpenWindow(bool read, bool keepsEdits, bool forReport);

    std::atomic<uint64_t> mArrived {0};
    std::atomic<uint64_t> mTaken {0}; ///< advanced by the message thread only
    mutable std::mutex mLock;
    std::list<Window> mWindows; ///< under mLock
    /// The last edit of each parameter made after messages that the panel has not taken yet
    /// had arrived: a report among those messages may still ask for a read (under mLock).
    std::map<uint32_t, RecentEdit> mRecentEdits;
    std::atomic<size_t> mWindowCount {0};
    bool mMakingAgain = false; ///< the message thread's (MakingAgain)
};
} // namespace Korvane::QuartonyxEditor
