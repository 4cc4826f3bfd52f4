#include "VST3/controller/BaseControllerMessageListener.h"

#include "vst3/MessageThread.h"

#include <CLog.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace Korvane::WrapperLib
{
namespace
{
// A waiting host change in one word: pending and changed flags, the low 30 bits of its
// sequence number and the value's bits.
constexpr uint64_t kMailboxPending = 1ull << 63;
constexpr uint64_t kMailboxChanged = 1ull << 62;
constexpr uint32_t kMailboxSequenceBits = 30;
constexpr uint32_t kMailboxSequenceMask = (1u << kMailboxSequenceBits) - 1;

uint32_t ShortSequence(uint64_t sequence)
{
    return static_cast<uint32_t>(sequence) & kMailboxSequenceMask;
}

/// How far `sequence` lies before `bound` (both short); 0 when equal. Sequences that wait are
/// far less than 2^29 apart.
uint32_t SequenceAge(uint32_t sequence, uint32_t bound)
{
    return (bound - sequence) & kMailboxSequenceMask;
}

/// Whether short sequence `a` lies before `b`.
bool SequenceBefore(uint32_t a, uint32_t b)
{
    const uint32_t age = SequenceAge(a, b);
    return age != 0 && age < (1u << (kMailboxSequenceBits - 1));
}

/// The whole sequence number of a short one that lies near `near` (within 2^29 either way).
uint64_t WholeSequence(uint32_t sequence, uint64_t near)
{
    const uint32_t behind = SequenceAge(sequence, ShortSequence(near));
    if (behind < (1u << (kMailboxSequenceBits - 1)))
        return near - behind;
    return near + SequenceAge(ShortSequence(near), sequence);
}

uint64_t PackHostChange(uint32_t sequence, float value, bool changed)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return kMailboxPending | (changed ? kMailboxChanged : 0) | (static_cast<uint64_t>(sequence) << 32) | bits;
}

/// What the thread posted last: the mailbox's number and the post's sequence number.
struct LastPost
{
    uint64_t mailbox = 0;
    uint64_t sequence = 0;
};
thread_local LastPost tLastPost;
std::atomic<uint64_t> gMailboxNumbers {0};

void LogFailedCall(int32_t kind, const char* what)
{
    if (what != nullptr)
        KLOG("internal", Korvane::kLogError, "Message ", kind, " failed: ", what);
    else
        KLOG("internal", Korvane::kLogError, "Message ", kind, " failed");
}
} // namespace

/// What waits for the message thread: posted calls in a lock-free list (many producers, the
/// message thread the one consumer), the latest host change of each coalesced id in one word
/// (while its thread posted nothing after it), and a sequence number for each so that the
/// message thread runs them in their order. One message of the toolkit's queue empties it; it is
/// posted when none is pending.
class BaseControllerMessageListener::Mailbox
{
public:
    explicit Mailbox(std::weak_ptr<Platform::MessageThread> thread)
        : mThread(std::move(thread))
        , mHostChanges(std::make_unique<std::atomic<uint64_t>[]>(kCoalescedIdCount))
        , mDirty(std::make_unique<std::atomic<uint64_t>[]>(kDirtyWords))
        , mTells(std::make_unique<std::atomic<int32_t>[]>(kCoalescedIdCount))
    {
        mHead.store(mTail);
    }
    ~Mailbox()
    {
        for (Node* node = mTail; node != nullptr;)
        {
            Node* next = node->next.load();
            delete node;
            node = next;
        }
    }
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    std::atomic<bool> mAlive {true};
    std::function<void(uint32_t, float, bool, bool)> mHostChangeHandler;

    bool PostCall(const std::shared_ptr<Mailbox>& self, Kind kind, std::function<void()> call)
    {
        auto* node = new Node;
        node->kind = kind;
        node->call = std::move(call);
        return PostNode(self, node);
    }

    bool PostHostChange(const std::shared_ptr<Mailbox>& self, uint32_t id, float value, bool changed)
    {
        if (id >= kCoalescedIdCount)
            return PostTell(self, id, value, changed);
        const uint64_t sequence = mSequence.fetch_add(1) + 1;
        const LastPost before = tLastPost;
        tLastPost = {mNumber, sequence};
        std::atomic<uint64_t>& word = mHostChanges[id];
        uint64_t old = word.load();
        for (;;)
        {
            const bool waiting = (old & kMailboxPending) != 0;
            const uint32_t kept = static_cast<uint32_t>(old >> 32) & kMailboxSequenceMask;
            // A waiting change is merged over only when it is what this thread posted last and
            // no call came after it: else the new value would run before what was posted between
            // them (a Morph move and the move back merged over an edit told between them: the
            // edit never meets the first move). The new value then waits behind them, as a call.
            const bool lastOfThread = before.mailbox == mNumber && ShortSequence(before.sequence) == kept;
            if (waiting && (!lastOfThread || WholeSequence(kept, sequence) < mLastCall.load()))
            {
                ++mTells[id]; // before the call is seen: a change that runs meanwhile is older
                return PostTell(self, id, value, changed);
            }
            const bool merged = changed || (waiting && (old & kMailboxChanged) != 0);
            if (word.compare_exchange_weak(old, PackHostChange(ShortSequence(sequence), value, merged)))
                break;
        }
        if ((old & kMailboxPending) == 0)
        {
            // Counted once written: counted before, an older change running meanwhile could hear
            // of a later one that the merge then folds into the word it has taken. Counted late,
            // the word taken at once only sees the count short by itself for a moment.
            ++mTells[id];
            ++mWaiting;
            mDirty[id / 64].fetch_or(1ull << (id % 64));
        }
        return EnsureDrainPosted(self);
    }

    int32_t GetPendingCount() const { return mPendingMessages.load(); }
    int32_t GetWaitingCount() const { return mWaiting.load(); }

    /// Message thread: runs now, in sequence order, everything that waits up to and including the
    /// latest waiting change of `id` (wherever it waits: the rounds running, the calls held for a
    /// later round, the list, the words); each then runs no more where it waited, and what was
    /// posted after that change keeps its place. False when no change of `id` waited.
    bool RunUpTo(uint32_t id)
    {
        const uint64_t bound = mSequence.load();
        const uint32_t shortBound = ShortSequence(bound);
        const auto age = [shortBound](const Due& entry) { return SequenceAge(entry.shortSequence, shortBound); };
        // The list is emptied into the calls held: those this run leaves wait there for the round
        // that their posts asked for.
        for (Due call; PopCall(call);)
            mHeld.push_back(std::move(call));
        const auto isChangeOf = [id](const Due& entry) {
            return !entry.taken && (!entry.isCall || entry.isTell) && entry.id == id;
        };
        bool found = false;
        uint32_t latest = 0; // the age of the latest waiting change of id
        const auto consider = [&](const Due& entry) {
            if (isChangeOf(entry) && (!found || age(entry) < latest))
            {
                latest = age(entry);
                found = true;
            }
        };
        for (const Round& round : mRounds)
            for (std::size_t i = round.next; i < round.due->size(); ++i)
                consider((*round.due)[i]);
        for (const Due& entry : mHeld)
            if (entry.sequence <= bound)
                consider(entry);
        if (id < kCoalescedIdCount)
        {
            const uint64_t word = mHostChanges[id].load();
            const uint32_t sequence = static_cast<uint32_t>(word >> 32) & kMailboxSequenceMask;
            if ((word & kMailboxPending) != 0 && !SequenceBefore(shortBound, sequence))
            {
                const uint32_t wordAge = SequenceAge(sequence, shortBound);
                if (!found || wordAge < latest)
                    latest = wordAge;
                found = true;
            }
        }
        if (!found)
            return false;
        std::vector<Due> due;
        // Taken from a round that runs: that round counts it out when it comes to it.
        for (Round& round : mRounds)
            for (std::size_t i = round.next; i < round.due->size(); ++i)
                if (Due& entry = (*round.due)[i]; !entry.taken && age(entry) >= latest)
                {
                    entry.taken = true;
                    Due copy = std::move(entry);
                    copy.taken = false;
                    copy.counted = false;
                    due.push_back(std::move(copy));
                }
        std::vector<Due> held;
        for (Due& entry : mHeld)
            (entry.sequence <= bound && age(entry) >= latest ? due : held).push_back(std::move(entry));
        mHeld = std::move(held);
        for (uint32_t w = 0; w < kDirtyWords; ++w)
        {
            uint64_t bits = mDirty[w].load();
            while (bits != 0)
            {
                const auto bit = static_cast<uint32_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
                std::optional<Due> change = TakeWord(w * 64 + bit, shortBound, latest);
                if (change)
                    due.push_back(std::move(*change));
            }
        }
        std::stable_sort(due.begin(), due.end(), [&age](const Due& a, const Due& b) { return age(a) > age(b); });
        RunRound(due);
        return true;
    }

private:
    static constexpr uint32_t kDirtyWords = (kCoalescedIdCount + 63) / 64;

    struct Node
    {
        std::atomic<Node*> next {nullptr};
        uint64_t sequence = 0;
        Kind kind = kDeferredAction;
        std::function<void()> call;
        /// A host change waiting as a call of its own: its parameter.
        bool isTell = false;
        uint32_t tellId = 0;
    };
    /// A call or a host change taken out for this round.
    struct Due
    {
        uint64_t sequence = 0; // calls only
        uint32_t shortSequence = 0;
        bool isCall = false;
        Kind kind = kDeferredAction;
        std::function<void()> call;
        uint32_t id = 0; // of a host change, and of a call that is one (isTell)
        float value = 0.0f;
        bool changed = false;
        bool isTell = false; // a call that is a host change of `id`
        bool taken = false;  // run already, out of its turn (RunUpTo)
        bool counted = true; // its run counts it out of the waiting ones
    };
    /// A round being run and the index of its next entry (message thread).
    struct Round
    {
        std::vector<Due>* due = nullptr;
        std::size_t next = 0;
    };

    /// Puts a made node at the list's head, numbered; true when a drain is posted.
    bool PostNode(const std::shared_ptr<Mailbox>& self, Node* node)
    {
        const uint64_t sequence = mSequence.fetch_add(1) + 1;
        node->sequence = sequence;
        tLastPost = {mNumber, sequence};
        ++mWaiting;
        Node* previous = mHead.exchange(node);
        previous->next.store(node);
        // From here on a coalesced value kept before this call is not replaced: a later change of
        // its parameter waits behind the call.
        uint64_t last = mLastCall.load();
        while (last < sequence && !mLastCall.compare_exchange_weak(last, sequence))
        {
        }
        return EnsureDrainPosted(self);
    }

    bool EnsureDrainPosted(const std::shared_ptr<Mailbox>& self)
    {
        if (mDrainPosted.load() || mDrainPosted.exchange(true))
            return true;
        const std::shared_ptr<Platform::MessageThread> thread = mThread.lock();
        ++mPendingMessages;
        const bool posted = thread != nullptr && thread->Post([self] { self->Drain(self); });
        if (!posted)
        {
            --mPendingMessages;
            mDrainPosted = false;
        }
        return posted;
    }

    /// The oldest call in the list, moved out; false when the list is empty. A push that has
    /// taken its place but not linked it yet is waited for: it is one store away.
    bool PopCall(Due& due)
    {
        Node* next = mTail->next.load();
        if (next == nullptr)
        {
            if (mHead.load() == mTail)
                return false;
            while ((next = mTail->next.load()) == nullptr)
                std::this_thread::yield();
        }
        delete mTail;
        mTail = next; // the popped node stays as the list's head holder, its call moved out
        due.isCall = true;
        due.sequence = next->sequence;
        due.shortSequence = ShortSequence(next->sequence);
        due.kind = next->kind;
        due.call = std::move(next->call);
        due.isTell = next->isTell;
        due.id = next->tellId;
        return true;
    }

    /// A host change that waits as a call of its own, behind everything posted before it (a
    /// coalesced id's count includes it already).
    bool PostTell(const std::shared_ptr<Mailbox>& self, uint32_t id, float value, bool changed)
    {
        auto* node = new Node;
        node->kind = kParamChange;
        node->call = [mailbox = this, id, value, changed] { mailbox->RunHostChange(id, value, changed); };
        node->isTell = true;
        node->tellId = id;
        return PostNode(self, node);
    }

    /// Runs the handler for one waiting change of the parameter, telling it whether a later change
    /// of the same parameter still waits (ids above the coalesced ones: never said).
    void RunHostChange(uint32_t id, float value, bool changed)
    {
        const bool later = id < kCoalescedIdCount && mTells[id].fetch_sub(1) > 1;
        if (!mAlive || !mHostChangeHandler)
            return;
        try
        {
            mHostChangeHandler(id, value, changed, later);
        }
        catch (const std::exception& e)
        {
            LogFailedCall(kParamChange, e.what());
        }
        catch (...)
        {
            LogFailedCall(kParamChange, nullptr);
        }
    }

    /// The message thread's round: everything posted up to the sequence number read at its
    /// start runs in sequence order; what came later waits for the next round.
    void Drain(const std::shared_ptr<Mailbox>& self)
    {
        --mPendingMessages;
        mDrainPosted = false;
        const uint64_t bound = mSequence.load();
        const uint32_t shortBound = ShortSequence(bound);
        std::vector<Due> due = std::move(mHeld);
        mHeld.clear();
        for (Due call; PopCall(call);)
            (call.sequence > bound ? mHeld : due).push_back(std::move(call));
        bool later = !mHeld.empty();
        for (uint32_t w = 0; w < kDirtyWords; ++w)
        {
            uint64_t bits = mDirty[w].load() != 0 ? mDirty[w].exchange(0) : 0;
            while (bits != 0)
            {
                const auto bit = static_cast<uint32_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
                const uint32_t id = w * 64 + bit;
                std::atomic<uint64_t>& word = mHostChanges[id];
                uint64_t old = word.load();
                while ((old & kMailboxPending) != 0)
                {
                    const uint32_t sequence = static_cast<uint32_t>(old >> 32) & kMailboxSequenceMask;
                    if (SequenceBefore(shortBound, sequence))
                    {
                        // Changed after this round began: the next round takes it.
                        mDirty[w].fetch_or(1ull << bit);
                        later = true;
                        break;
                    }
                    if (word.compare_exchange_weak(old, 0))
                    {
                        due.push_back(DueOfWord(id, sequence, old));
                        break;
                    }
                }
            }
        }
        std::stable_sort(due.begin(), due.end(), [shortBound](const Due& a, const Due& b) {
            return SequenceAge(a.shortSequence, shortBound) > SequenceAge(b.shortSequence, shortBound);
        });
        RunRound(due);
        if (later && mAlive)
            EnsureDrainPosted(self);
    }

    /// Runs a round's entries in their order. A call among them may run later ones out of their
    /// turn (RunUpTo): those are skipped when the round comes to them.
    void RunRound(std::vector<Due>& due)
    {
        mRounds.push_back({&due, 0});
        const std::size_t round = mRounds.size() - 1;
        for (std::size_t index = 0; index < due.size(); ++index)
        {
            mRounds[round].next = index + 1;
            Due& entry = due[index];
            if (entry.counted)
                --mWaiting;
            if (!mAlive || entry.taken)
                continue;
            if (!entry.isCall)
            {
                RunHostChange(entry.id, entry.value, entry.changed);
                continue;
            }
            try
            {
                entry.call();
            }
            catch (const std::exception& e)
            {
                LogFailedCall(entry.kind, e.what());
            }
            catch (...)
            {
                LogFailedCall(entry.kind, nullptr);
            }
        }
        mRounds.pop_back();
    }

    /// The waiting change in the word of `id`, taken out, when it was posted up to the round's
    /// bound and is at least `age` old; empty otherwise (its dirty bit stays for the next round).
    std::optional<Due> TakeWord(uint32_t id, uint32_t shortBound, uint32_t age)
    {
        std::atomic<uint64_t>& word = mHostChanges[id];
        uint64_t old = word.load();
        while ((old & kMailboxPending) != 0)
        {
            const uint32_t sequence = static_cast<uint32_t>(old >> 32) & kMailboxSequenceMask;
            if (SequenceBefore(shortBound, sequence) || SequenceAge(sequence, shortBound) < age)
                return std::nullopt;
            if (word.compare_exchange_weak(old, 0))
                return DueOfWord(id, sequence, old);
        }
        return std::nullopt;
    }

    /// The change a word of `id` held (`old`, posted as `sequence`), as a round's entry.
    static Due DueOfWord(uint32_t id, uint32_t sequence, uint64_t old)
    {
        Due change;
        change.shortSequence = sequence;
        change.id = id;
        uint32_t valueBits = static_cast<uint32_t>(old);
        std::memcpy(&change.value, &valueBits, sizeof(change.value));
        change.changed = (old & kMailboxChanged) != 0;
        return change;
    }

    std::weak_ptr<Platform::MessageThread> mThread;
    /// This mailbox's own number among those of the process (a thread's last post names it).
    const uint64_t mNumber = ++gMailboxNumbers;
    std::atomic<uint64_t> mSequence {0};
    /// The highest sequence number of a call in the list.
    std::atomic<uint64_t> mLastCall {0};
    std::atomic<bool> mDrainPosted {false};
    std::atomic<int32_t> mPendingMessages {0};
    std::atomic<int32_t> mWaiting {0};
    // The list: producers exchange the head, the message thread advances the tail.
    Node* mTail = new Node;
    std::atomic<Node*> mHead {nullptr};
    std::unique_ptr<std::atomic<uint64_t>[]> mHostChanges;
    std::unique_ptr<std::atomic<uint64_t>[]> mDirty;
    /// For each coalesced id, how many of its changes wait: its word and its calls (never more
    /// than wait; for a moment one fewer, which the handler's look at the value makes up for).
    std::unique_ptr<std::atomic<int32_t>[]> mTells;
    /// Calls taken out of the list that belong to a later round (message thread).
    std::vector<Due> mHeld;
    /// The rounds being run, the innermost last (message thread).
    std::vector<Round> mRounds;
};

struct BaseControllerMessageListener::Timers : juce::MultiTimer
{
    explicit Timers(BaseControllerMessageListener& owner) : mOwner(owner) {}
    void timerCallback(int timerId) override { mOwner.TimerTick(timerId); }
    BaseControllerMessageListener& mOwner;
};

BaseControllerMessageListener::BaseControllerMessageListener(std::shared_ptr<Platform::MessageThread> messageThread)
    : mMessageThread(std::move(messageThread))
    , mMailbox(std::make_shared<Mailbox>(mMessageThread))
    , mTimers(std::make_unique<Timers>(*this))
{
}

BaseControllerMessageListener::~BaseControllerMessageListener()
{
    mMailbox->mAlive = false;
    StopAllTimers();
    mTimers.reset();
}

void BaseControllerMessageListener::StartTimer(int timerId, int periodMs)
{
    mTimers->startTimer(timerId, periodMs);
}

void BaseControllerMessageListener::StopTimer(int timerId)
{
    mTimers->stopTimer(timerId);
}

bool BaseControllerMessageListener::IsTimerRunning(int timerId) const
{
    return mTimers->isTimerRunning(timerId);
}

void BaseControllerMessageListener::StopAllTimers()
{
    for (int timerId = kTimerProcessorSwaps; timerId <= kTimerLast; ++timerId)
        mTimers->stopTimer(timerId);
}

void BaseControllerMessageListener::TimerTick(int timerId)
{
    if (!mMailbox->mAlive || !mTimerHandler)
        return;
    try
    {
        mTimerHandler(timerId);
    }
    catch (const std::exception& e)
    {
        KLOG("internal", Korvane::kLogError, "Timer ", timerId, " failed: ", e.what());
    }
    catch (...)
    {
        KLOG("internal", Korvane::kLogError, "Timer ", timerId, " failed");
    }
}

bool BaseControllerMessageListener::IsMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

bool BaseControllerMessageListener::PostMessageToMessageQueue(Kind kind, std::function<void()> call)
{
    if (mMessageThread == nullptr)
        return false;
    return mMailbox->PostCall(mMailbox, kind, std::move(call));
}

bool BaseControllerMessageListener::RunOrPost(Kind kind, std::function<void()> call)
{
    if (IsMessageThread())
    {
        try
        {
            call();
        }
        catch (const std::exception& e)
        {
            LogFailedCall(kind, e.what());
        }
        catch (...)
        {
            LogFailedCall(kind, nullptr);
        }
        return true;
    }
    return PostMessageToMessageQueue(kind, std::move(call));
}

bool BaseControllerMessageListener::PostHostChange(uint32_t id, float value, bool changed)
{
    if (mMessageThread == nullptr)
        return false;
    return mMailbox->PostHostChange(mMailbox, id, value, changed);
}

bool BaseControllerMessageListener::RunPostedUpTo(uint32_t id)
{
    return IsMessageThread() && mMailbox->RunUpTo(id);
}

void BaseControllerMessageListener::SetHostChangeHandler(std::function<void(uint32_t, float, bool, bool)> handler)
{
    mMailbox->mHostChangeHandler = std::move(handler);
}

int32_t BaseControllerMessageListener::GetPendingCount() const
{
    return mMailbox->GetPendingCount();
}

int32_t BaseControllerMessageListener::GetWaitingCount() const
{
    return mMailbox->GetWaitingCount();
}
} // namespace Korvane::WrapperLib
