#pragma once
// The values of the host's parameters that the plug-in changes on its own (the current values a
// Morph move derives, the processors' reports), handed to the host as output parameter changes
// of the next block: the host's own road, whether or not it runs a loop for the plug-in.

#include <array>
#include <atomic>
#include <cstdint>

namespace Steinberg::Vst
{
class IParameterChanges;
}

namespace Korvane::WrapperLib
{
/// One value a slot-0 host parameter waits with until the next block hands it to the host (the
/// latest noted, the earlier ones replaced). A host edit of the parameter told (setParamNormalized)
/// after the note is the newer word: the noted value is dropped. The host's hand-over of an edit
/// in a block is no newer word: the host told the edit before, and a VST2 host's comes in the
/// block after the one it was told for, behind what the plug-in derived from it.
/// The host's hand-overs of its parameters to the processor and the plug-in's notes are put in
/// one order, so that neither a late telling of an edit the processor derived from already, nor
/// a request to read the values again while the controller lacks a word the host handed on,
/// brings the host a value older than its edit.
/// Lock-free: Note and HoldsHostWords on the message thread, Forget on any thread, NoteHandOvers
/// and Write on the audio thread (no allocation, no lock).
class HostOutputChanges
{
public:
    /// Host parameters followed: slot 0's indexes below this.
    static constexpr uint32_t kCapacity = 8192;

    /// The plug-in gave host parameter `id` the normalised `value` on its own (message thread;
    /// the audio thread puts back a value the host had no room for), judged when the host had
    /// told `told` words of its own on it (HostWordsTold, read before the controller looked
    /// whether a word of the host's waits for it): a word told since is newer, and the value is
    /// not handed to the host over it. Ids beyond slot 0's host parameters are not followed.
    void Note(uint32_t id, float value, uint32_t told);
    /// The same, judged now.
    void Note(uint32_t id, float value) { Note(id, value, HostWordsTold(id)); }
    /// The same, the parameter having held `replaced` until the plug-in gave it `value` (a Morph
    /// move's current value over the one before): the host holds that older value until it is
    /// handed the new one, and may tell it meanwhile (a JUCE host tells every value it holds as
    /// it hands them to the processor at its first block). Such a telling is no newer word (see
    /// Forget), until the host says another word on the parameter (an echo of a value handed to it
    /// is none: a JUCE host relays it and holds its own value still).
    void NoteReplacing(uint32_t id, float value, uint32_t told, float replaced);
    /// The host read the normalised `value` of `id` (getParamNormalized): it holds that value
    /// until it says a word of its own, and its telling or hand-over of it is its copy, whatever
    /// the plug-in gave the parameter since (a JUCE host reads the values only when asked to read
    /// them again, and takes no output change). Any thread.
    void NoteRead(uint32_t id, double value);
    /// The controller performs `value` of host parameter `id` (performEdit; noted before the host
    /// has it): the host's hand-overs of that value to the processor are its copies of the
    /// controller's edit, not words of its own, whenever they come, until the host tells the
    /// parameter or the controller performs another value. Taken for the host's word
    /// after the plug-in handed the host a newer value of its own (a Morph move's just after a
    /// load performed the value before), it would hold every request to read the values again
    /// (HoldsHostWords) for a word the host never tells, and leave the host on the older value.
    /// `performed` false: the host refused the edit, and no copy comes. Any thread.
    void NotePerformed(uint32_t id, float value, bool performed = true);
    /// Any thread: how many words of its own the host has told on `id` that wait beside the
    /// parameter for the message thread (NoteHostWordWaits), counted modulo 2^31.
    uint32_t HostWordsTold(uint32_t id) const;
    /// The host's thread: its word on `id` now waits beside the parameter for the message thread
    /// (after the controller put it there): a value the plug-in judged before is older.
    void NoteHostWordWaits(uint32_t id);
    /// Message thread: a tell of `id` posted from the host's thread runs now; `later`: another
    /// tell of `id` still waits behind it as a call of its own, which has words of its own.
    void NoteTellRuns(uint32_t id, bool later);
    /// Message thread: how many of the host's words on `id` the edit the controller applies now
    /// stands for (the mailbox keeps one value of a parameter, merging the host's later tells
    /// into it): those counted (NoteHostWordWaits) since the last taken, or one when a later tell
    /// waits (NoteTellRuns); at least 1 (a word told on the message thread itself is not counted).
    uint32_t TakeHostWords(uint32_t id);
    /// Message thread: the tell announced by NoteTellRuns has run. One that applied no edit and
    /// no held value (refused, or its value taken by a state read that ran before it) takes its
    /// words with it: left counted, they would be taken for the next edit's, which would then
    /// wait for hand-overs that never come and hold its read-backs back.
    void EndTellRun(uint32_t id);
    /// The host's word on `id`, the normalised `value` (setParamNormalized): its own edit, after
    /// which a value noted before is not handed to the host; or no newer word, answered true
    /// (a value noted since still waits, and the controller changes nothing): the echo of the
    /// last value handed to it (a host hands each output change back to the controller, as VST3
    /// asks of hosts and the VST2 wrapper does), or the late telling of the value the host last
    /// handed the processor when the plug-in has noted a value of its own since (a host that
    /// tells its controller after the processor, as Ardour does: the processor derived the
    /// noted value from that edit), or the host's repeat of the value it told last while nothing
    /// was handed to it since, nor by it to the processor but its copy of that value (Ardour tells
    /// its controller again whenever something reads the parameter), or the host's telling of the
    /// value the plug-in replaced with its own since the host's last word (NoteReplacing), which
    /// the host held and tells as it hands it on. Any thread.
    [[nodiscard]] bool Forget(uint32_t id, double value, bool repeats = true);
    /// Audio thread, in a block: writes each waiting value into `out` as one point at offset 0.
    /// Nothing is lost when `out` is null or full: the values wait for a block that has room.
    /// Answers how many it wrote.
    int32_t Write(Steinberg::Vst::IParameterChanges* out);
    /// Whether a value waits for the host (any thread).
    bool HasWaiting() const;
    /// Whether the normalised `value` of `id` is one the plug-in gave the parameter on its own
    /// since the host's last word on it, which the host may hold and hand on: the value noted
    /// (waiting, or handed to the host and not echoed yet: the host may have read it meanwhile),
    /// the one it replaced (NoteReplacing), or the one the host read (NoteRead) when it has
    /// replaced values since. Any thread.
    bool IsPluginsOwnValue(uint32_t id, float value) const;

    /// The words of the marks a block reads when nothing waits: one bit per word of the waiting
    /// values' marks that may hold a bit, set after it (a bit may outlive its word's bits). An
    /// owner whose blocks read other lines anyway keeps them there (PlaceWaitingWords); by
    /// default they lie in this object, past most of its tables.
    struct WaitingWords
    {
        static constexpr uint32_t kCount = kCapacity / 64 / 64;
        std::array<std::atomic<uint64_t>, kCount> mWords {};
        /// Whether a value may wait: Write has nothing to write when this answers false. Any
        /// thread; in a block, the block's own lines (no call).
        __attribute__((always_inline)) bool Any() const
        {
            uint64_t any = 0;
            for (const auto& word : mWords)
                any |= word.load(std::memory_order_relaxed);
            return any != 0;
        }
    };
    /// Keeps the waiting words in `words` from now on (which outlives this object's use), the
    /// bits set so far carried over. Message thread, before any block.
    void PlaceWaitingWords(WaitingWords& words);
    /// Where the waiting words lie (PlaceWaitingWords).
    const WaitingWords& GetWaitingWords() const { return *mWaitingWords; }

    /// Audio thread, at a block's start: the host hands the processor its values in `in`. A value
    /// the host has not told the controller (nor was handed by it) is the host's own word, which
    /// the controller may not hold yet (a host that tells its controller late, as Ardour does).
    /// No allocation, no lock.
    void NoteHandOvers(Steinberg::Vst::IParameterChanges* in);
    /// Message thread: whether the controller holds every such word of the host's, `answer`
    /// giving what it answers the host for a parameter (normalised). A word is held once the
    /// controller answers its value, the host tells the parameter (setParamNormalized), or the
    /// plug-in gives the parameter a value of its own (Note). A host asked to read the values
    /// again (restartComponent) takes what the controller answers over its own values and hands
    /// it to the processor: asked before, it would undo the host's edit with the value before it.
    template <class Answer>
    bool HoldsHostWords(Answer&& answer)
    {
        bool held = true;
        ForEachPendingWord([&](uint32_t id) {
            if (!HeldNow(id, answer(id)))
                held = false;
        });
        return held;
    }

    /// Deliveries of the processors' reports (one per tick of the process data manager, 20 ms,
    /// while the processors run) through which a parameter may have a word of the host's the
    /// controller does not hold and still hold a request to read the values again back
    /// (HoldsHostWordsAtDelivery): 5 s, long past a host that tells its controller late (Ardour
    /// tells when something reads the parameter next). A host that never tells its controller
    /// what it hands the processor (some do not during automation playback), or a value the
    /// controller never answers exactly, would otherwise hold every later request back for good,
    /// and the host would never learn the values the processors changed. The ticks rest while no
    /// block runs: the count, and the request with it, wait for the next delivery.
    static constexpr uint32_t kHostWordDeliveries = 250;

    /// Message thread, at a delivery of the processors' reports: HoldsHostWords, counting the
    /// delivery for each parameter whose word the controller does not hold. A parameter that has
    /// had one through kHostWordDeliveries deliveries (the host has told it nothing nor the
    /// plug-in noted a value of its own meanwhile) has its word dropped, `dropped(id)` called
    /// once for it, and holds the request back no more.
    template <class Answer, class Dropped>
    bool HoldsHostWordsAtDelivery(Answer&& answer, Dropped&& dropped)
    {
        bool held = true;
        ForEachPendingWord([&](uint32_t id) {
            if (HeldNow(id, answer(id)))
                mWaitedDeliveries[id] = 0;
            else if (WaitedOut(id))
                dropped(id);
            else
                held = false;
        });
        return held;
    }

    /// Any thread, changing nothing: whether a word of the host's handed to the processor waits
    /// that the controller does not answer (`answer` as for HoldsHostWords). A host asked to read
    /// the values again from its own thread, where HoldsHostWords cannot look, is asked only
    /// when this answers false.
    template <class Answer>
    bool LacksHostWord(Answer&& answer) const
    {
        bool lacks = false;
        ForEachPendingWord([&](uint32_t id) {
            if (lacks)
                return;
            const uint64_t word = mHostWords[id].load(std::memory_order_acquire);
            // The host's copy of the value the plug-in replaced is no word it lacks (HeldNow).
            lacks = (word & kWaiting) != 0 && word != mReplaced[id].load(std::memory_order_acquire)
                    && word != (kWaiting | FloatBits(static_cast<float>(answer(id))));
        });
        return lacks;
    }

private:
    static uint64_t FloatBits(float value);
    static constexpr uint64_t kWaiting = uint64_t {1} << 32;
    static constexpr uint32_t kToldShift = 33;
    static constexpr uint32_t kToldMask = 0x7FFFFFFFu;
    static constexpr uint32_t kWords = kCapacity / 64;
    static constexpr uint32_t kSummaryWords = WaitingWords::kCount;
    static_assert(kWords % 64 == 0, "every word of mDirty has its bit");
    /// Message thread: clears the host's word on `id` when the controller answers its value;
    /// true when no word of `id` waits.
    bool HeldNow(uint32_t id, double answer);
    /// `visit(id)` for each parameter whose pending bit was set as its word of mWordsPending was
    /// read (a visit may clear or set bits: what it changes is seen at the next walk).
    template <class Visit>
    void ForEachPendingWord(Visit&& visit) const
    {
        for (uint32_t w = 0; w < kWords; ++w)
        {
            uint64_t pending = mWordsPending[w].load(std::memory_order_acquire);
            while (pending != 0)
            {
                const uint32_t id = w * 64 + static_cast<uint32_t>(__builtin_ctzll(pending));
                pending &= pending - 1;
                visit(id);
            }
        }
    }
    void DropHostWord(uint32_t id);
    /// Message thread: counts a delivery through which `id` has a word the controller does not
    /// hold; past the bound, drops it (true) unless a newer one came meanwhile.
    bool WaitedOut(uint32_t id);
    /// Message thread: clears `id`'s pending bit once its word is `word` no more (0 put in its
    /// place); false when a newer word came meanwhile.
    bool ClearHostWord(uint32_t id, uint64_t word);
    /// Whether `word` is one of the values handed to the host since its last word (mHanded).
    bool WasHanded(uint32_t id, uint64_t word) const;
    bool NothingHanded(uint32_t id) const;
    void ForgetHanded(uint32_t id);
    /// The block's thread: `word` was handed to the host.
    void NoteHanded(uint32_t id, uint64_t word);
    /// Whether `word` is the value the host read last and the plug-in has replaced values of `id`
    /// with its own since the host's last word (a Morph move's): the host may hold it still.
    bool ReadAndReplaced(uint32_t id, uint64_t word) const;
    /// Audio thread: Write's part for word `w` of mDirty.
    int32_t WriteWord(uint32_t w, Steinberg::Vst::IParameterChanges& out);
    /// Per parameter: the float bits of the host's word the controller may not hold, with
    /// kWaiting set (0: none), and the last value the host told the controller.
    std::array<std::atomic<uint64_t>, kCapacity> mHostWords {};
    std::array<std::atomic<uint64_t>, kCapacity> mTold {};
    std::array<std::atomic<uint64_t>, kWords> mWordsPending {};
    /// One order for the host's hand-overs (audio thread) and the plug-in's notes (message
    /// thread), compared modulo 2^32: per parameter, the last value the host handed the processor
    /// and when, in one word (its place in the order in the upper half, the float bits in the
    /// lower; 0: none), and when the plug-in last noted a value of its own.
    std::atomic<uint32_t> mSequence {0};
    std::array<std::atomic<uint64_t>, kCapacity> mLastHandOver {};
    std::array<std::atomic<uint32_t>, kCapacity> mNotedAt {};
    /// Per parameter: the value waiting for the host (the float bits, kWaiting, and from bit 33
    /// the host's words told when it was judged).
    std::array<std::atomic<uint64_t>, kCapacity> mValues {};
    std::array<std::atomic<uint32_t>, kCapacity> mWordsTold {};
    /// Message thread only: the words taken (TakeHostWords), whether a later tell waits, and
    /// whether the running tell took its words.
    std::array<uint32_t, kCapacity> mWordsTaken {};
    std::array<bool, kCapacity> mLaterTellWaits {};
    std::array<bool, kCapacity> mRunTook {};
    std::array<std::atomic<uint64_t>, kWords> mDirty {};
    /// One bit per word of mDirty that may hold a bit, set after it: a block reads these two
    /// words, not the 16 lines of mDirty, when nothing waits. Where its owner puts them
    /// (PlaceWaitingWords), by default here.
    WaitingWords mOwnWaitingWords;
    WaitingWords* mWaitingWords = &mOwnWaitingWords;
    /// Per parameter: the float bits of the last kHandedKept values handed to the host, each with
    /// kWaiting set (0: none, or the host said a word of its own since), and where the block
    /// puts the next (the block's thread only). A host may relay a block's output changes after
    /// later blocks handed newer values (JUCE's hosting relays those of a block on its audio
    /// thread from a timer, those of a block on its message thread at once): each is an echo.
    static constexpr uint32_t kHandedKept = 4;
    std::array<std::array<std::atomic<uint64_t>, kHandedKept>, kCapacity> mHanded {};
    std::array<uint8_t, kCapacity> mHandedNext {};
    /// Per parameter: the float bits of the controller's edit performed last, with kWaiting set
    /// (0: none, or the host told the parameter since).
    std::array<std::atomic<uint64_t>, kCapacity> mPerformed {};
    /// Per parameter: the float bits of the value the plug-in's own value replaced, with kWaiting
    /// set, which the host may hold still (0: none, or the host said a word of its own since).
    std::array<std::atomic<uint64_t>, kCapacity> mReplaced {};
    /// Per parameter: the float bits of the value the host read last, with kWaiting set (0: none,
    /// or the host said a word of its own since).
    std::array<std::atomic<uint64_t>, kCapacity> mRead {};
    /// Message thread only, last so that what blocks read keeps its place: per parameter, the
    /// deliveries through which a word of the host's the controller does not hold has waited, and
    /// the host's last told value and the plug-in's last note when the count began (either changed
    /// since: the host or the plug-in spoke, and a word that waits now is a new wait).
    std::array<uint32_t, kCapacity> mWaitedDeliveries {};
    std::array<uint64_t, kCapacity> mWaitTold {};
    std::array<uint32_t, kCapacity> mWaitNoted {};
};
} // namespace Korvane::WrapperLib
