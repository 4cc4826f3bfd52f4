#include "Params/HostOutputChanges.h"
#include "AudioBlockCode.h"

#include "Params/InternalParamIds.h"
#include "Params/LastPoints.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cstring>

namespace Korvane::WrapperLib
{
namespace
{
bool Followed(uint32_t id)
{
    return !InternalParamIds::IsInternalParam(id) && InternalParamIds::GetSlot(id) == 0
        && id < HostOutputChanges::kCapacity;
}

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

void HostOutputChanges::Note(uint32_t id, float value, uint32_t told)
{
    if (!Followed(id))
        return;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The plug-in's own value of the parameter, newer than a word of the host's handed before.
    DropHostWord(id);
    mNotedAt[id].store(mSequence.fetch_add(1, std::memory_order_acq_rel) + 1, std::memory_order_release);
    mValues[id].store((static_cast<uint64_t>(told & kToldMask) << kToldShift) | kWaiting | bits,
                      std::memory_order_release);
    mDirty[id / 64].fetch_or(uint64_t {1} << (id % 64), std::memory_order_release);
    mWaitingWords->mWords[id / 64 / 64].fetch_or(uint64_t {1} << (id / 64 % 64), std::memory_order_release);
}

void HostOutputChanges::NoteReplacing(uint32_t id, float value, uint32_t told, float replaced)
{
    if (!Followed(id))
        return;
    // The value the parameter held until now, which the host read or was handed last.
    if (Bits(replaced) != Bits(value))
        mReplaced[id].store(kWaiting | Bits(replaced), std::memory_order_release);
    Note(id, value, told);
}

void HostOutputChanges::NotePerformed(uint32_t id, float value, bool performed)
{
    if (!Followed(id))
        return;
    const uint64_t word = kWaiting | Bits(value);
    if (performed)
        mPerformed[id].store(word, std::memory_order_release);
    else
    {
        uint64_t expected = word;
        mPerformed[id].compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
    }
}

void HostOutputChanges::NoteRead(uint32_t id, double value)
{
    if (Followed(id))
        mRead[id].store(kWaiting | Bits(static_cast<float>(value)), std::memory_order_release);
}

bool HostOutputChanges::ReadAndReplaced(uint32_t id, uint64_t word) const
{
    return mRead[id].load(std::memory_order_acquire) == word && mReplaced[id].load(std::memory_order_acquire) != 0;
}

uint32_t HostOutputChanges::HostWordsTold(uint32_t id) const
{
    return Followed(id) ? mWordsTold[id].load(std::memory_order_seq_cst) & kToldMask : 0;
}

void HostOutputChanges::NoteHostWordWaits(uint32_t id)
{
    if (Followed(id))
        mWordsTold[id].fetch_add(1, std::memory_order_seq_cst);
}

void HostOutputChanges::NoteTellRuns(uint32_t id, bool later)
{
    if (!Followed(id))
        return;
    mLaterTellWaits[id] = later;
    mRunTook[id] = false;
}

void HostOutputChanges::EndTellRun(uint32_t id)
{
    if (Followed(id) && !mRunTook[id])
        (void)TakeHostWords(id);
}

uint32_t HostOutputChanges::TakeHostWords(uint32_t id)
{
    if (!Followed(id))
        return 1;
    mRunTook[id] = true;
    const uint32_t told = HostWordsTold(id);
    uint32_t words = (told - mWordsTaken[id]) & kToldMask;
    if (mLaterTellWaits[id])
        words = std::min<uint32_t>(words, 1);
    mLaterTellWaits[id] = false;
    mWordsTaken[id] = (mWordsTaken[id] + words) & kToldMask;
    return std::max<uint32_t>(words, 1);
}

bool HostOutputChanges::Forget(uint32_t id, double value, bool repeats)
{
    if (!Followed(id))
        return false;
    const float asFloat = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &asFloat, sizeof bits);
    // The host hands back what it was handed. That says nothing of what it holds: a JUCE host
    // relays a block's output changes to the controller and keeps its own value, which it hands
    // on at its next hand-over, so the value replaced stays its copy (below) until it says a word.
    if (WasHanded(id, kWaiting | bits))
        return true;
    if (mReplaced[id].load(std::memory_order_acquire) == (kWaiting | bits))
        return true; // the value the host held before the plug-in gave the parameter its own
    // The telling back of the edit the controller performed last: the host holds that value from
    // the perform on. The same value noted before and still waiting is handed to it no more:
    // handed, its relay could come after a later perform and be taken for an edit back to it.
    const bool performedEcho = mPerformed[id].load(std::memory_order_acquire) == (kWaiting | bits);
    if (performedEcho)
    {
        uint64_t waiting = mValues[id].load(std::memory_order_acquire);
        if ((waiting & (kWaiting | 0xFFFFFFFFu)) == (kWaiting | bits))
            mValues[id].compare_exchange_strong(waiting, 0, std::memory_order_acq_rel);
    }
    // The value noted that still waits for a block, which the host read when it was asked to read
    // the values again, told as it hands it on (a JUCE host tells every value it holds at its
    // first block): its copy, no word. Taken for one, it would drop what the plug-in knows of its
    // own values, and the host's next hand-over of the one this replaces would be an edit.
    if ((mValues[id].load(std::memory_order_acquire) & (kWaiting | 0xFFFFFFFFu)) == (kWaiting | bits))
        return true;
    // So is the value the host read last, when the plug-in has replaced values with its own since
    // (however many): a JUCE host reads only when asked to read the values again, and holds what
    // it read. A value changed by another road (a load, a state) is no such copy.
    if (ReadAndReplaced(id, kWaiting | bits))
        return true;
    const uint64_t handOver = mLastHandOver[id].load(std::memory_order_acquire);
    const uint32_t handedAt = static_cast<uint32_t>(handOver >> 32);
    if (handOver != 0 && static_cast<uint32_t>(handOver) == bits
        && static_cast<int32_t>(mNotedAt[id].load(std::memory_order_acquire) - handedAt) > 0)
        return true; // told after the processor had it and the plug-in noted a value since
    // The host tells again the value it told last, with nothing handed to it since and nothing
    // handed by it to the processor but that value (its copy of the word), and no value of the
    // plug-in's noted before that copy waiting: no newer word. Ardour tells its controller again
    // whenever something reads the parameter; taken as an edit, the repeat would set back what
    // the plug-in derived since (a Morph change's cutoff, which its message thread may derive
    // while the repeat waits) and send it to the processor over the Morph change.
    // A host that read another value since its last word (a load's or a restore's, which it is
    // asked to read) holds what it read: the value it told before is then its own edit again.
    const uint64_t read = mRead[id].load(std::memory_order_acquire);
    if (repeats && mTold[id].load(std::memory_order_acquire) == (kWaiting | bits)
        && (read == 0 || read == (kWaiting | bits)) && NothingHanded(id)
        && (handOver == 0
            || (static_cast<uint32_t>(handOver) == bits
                && (mValues[id].load(std::memory_order_acquire) & kWaiting) == 0)))
        return true;
    mTold[id].store(kWaiting | bits, std::memory_order_release);
    DropHostWord(id);
    mValues[id].store(0, std::memory_order_release);
    // The host's own edit: an echo of the value handed before, or a late telling of the value it
    // handed the processor, comes before it, never after; a host that hands nothing back (one with
    // no loop) may then edit the parameter back to either value. The telling back of a perform is
    // no such word: the relay of a value handed before may still follow it (a JUCE host relays
    // a block's output changes from its audio thread on a timer), and taken for an edit it would
    // set the parameter back to that value over the perform.
    if (!performedEcho)
    {
        ForgetHanded(id);
        mLastHandOver[id].store(0, std::memory_order_release);
    }
    mPerformed[id].store(0, std::memory_order_release);
    mReplaced[id].store(0, std::memory_order_release);
    mRead[id].store(0, std::memory_order_release);
    return false;
}

QNX_AUDIO_BLOCK_REST
void HostOutputChanges::NoteHandOvers(Steinberg::Vst::IParameterChanges* in)
{
    ForEachLastPoint(in, [this](uint32_t id, Steinberg::Vst::ParamValue value) {
        if (!Followed(id))
            return;
        const uint64_t word = kWaiting | Bits(static_cast<float>(value));
        const uint32_t at = mSequence.fetch_add(1, std::memory_order_acq_rel) + 1;
        mLastHandOver[id].store((uint64_t {at} << 32) | static_cast<uint32_t>(word), std::memory_order_release);
        // The copy of what the host told the controller, or the echo of what it was handed: the
        // controller has it. So is the copy of the edit it performed last (as often as the host
        // hands it on: each perform of the value brings one), and of a value the plug-in gave the
        // parameter on its own or the one that replaced, which the host read (IsPluginsOwnValue).
        if (word == mTold[id].load(std::memory_order_acquire) || word == mPerformed[id].load(std::memory_order_acquire)
            || IsPluginsOwnValue(id, static_cast<float>(value)))
            return;
        mHostWords[id].store(word, std::memory_order_release);
        mWordsPending[id / 64].fetch_or(uint64_t {1} << (id % 64), std::memory_order_acq_rel);
    });
}

uint64_t HostOutputChanges::FloatBits(float value)
{
    return Bits(value);
}

void HostOutputChanges::DropHostWord(uint32_t id)
{
    mHostWords[id].store(0, std::memory_order_release);
}

bool HostOutputChanges::WasHanded(uint32_t id, uint64_t word) const
{
    for (const auto& handed : mHanded[id])
        if (handed.load(std::memory_order_acquire) == word)
            return true;
    return false;
}

bool HostOutputChanges::NothingHanded(uint32_t id) const
{
    for (const auto& handed : mHanded[id])
        if (handed.load(std::memory_order_acquire) != 0)
            return false;
    return true;
}

void HostOutputChanges::ForgetHanded(uint32_t id)
{
    for (auto& handed : mHanded[id])
        handed.store(0, std::memory_order_release);
}

void HostOutputChanges::NoteHanded(uint32_t id, uint64_t word)
{
    // A value handed again keeps its place: the older ones stay kept as long as they can.
    if (WasHanded(id, word))
        return;
    const uint8_t next = mHandedNext[id];
    mHanded[id][next].store(word, std::memory_order_release);
    mHandedNext[id] = static_cast<uint8_t>((next + 1) % kHandedKept);
}

bool HostOutputChanges::HeldNow(uint32_t id, double answer)
{
    uint64_t word = mHostWords[id].load(std::memory_order_acquire);
    // The host's hand-over of the value the plug-in replaced with its own (a Morph move's current
    // value over the one before), which it held and handed on: its copy, no word the controller
    // lacks. Left waiting, it would hold every read-again back for a word that never comes.
    const bool copy = (word & kWaiting) != 0 && word == mReplaced[id].load(std::memory_order_acquire);
    if ((word & kWaiting) != 0 && !copy && word != (kWaiting | Bits(static_cast<float>(answer))))
        return false;
    return ClearHostWord(id, word);
}

bool HostOutputChanges::ClearHostWord(uint32_t id, uint64_t word)
{
    if ((word & kWaiting) != 0 && !mHostWords[id].compare_exchange_strong(word, 0, std::memory_order_acq_rel))
        return false; // a newer word came meanwhile: it is looked at the next time
    const uint64_t bit = uint64_t {1} << (id % 64);
    mWordsPending[id / 64].fetch_and(~bit, std::memory_order_acq_rel);
    // A word handed since is stored before its bit is set: set again, it is not lost.
    if ((mHostWords[id].load(std::memory_order_acquire) & kWaiting) != 0)
    {
        mWordsPending[id / 64].fetch_or(bit, std::memory_order_acq_rel);
        return false;
    }
    return true;
}

bool HostOutputChanges::WaitedOut(uint32_t id)
{
    const uint64_t told = mTold[id].load(std::memory_order_acquire);
    const uint32_t noted = mNotedAt[id].load(std::memory_order_acquire);
    if (mWaitedDeliveries[id] == 0 || told != mWaitTold[id] || noted != mWaitNoted[id])
    {
        mWaitedDeliveries[id] = 0;
        mWaitTold[id] = told;
        mWaitNoted[id] = noted;
    }
    if (++mWaitedDeliveries[id] < kHostWordDeliveries)
        return false;
    const uint64_t word = mHostWords[id].load(std::memory_order_acquire);
    if ((word & kWaiting) == 0 || !ClearHostWord(id, word))
        return false; // a word handed since counts on: the host has still told none
    mWaitedDeliveries[id] = 0;
    return true;
}

bool HostOutputChanges::IsPluginsOwnValue(uint32_t id, float value) const
{
    if (!Followed(id))
        return false;
    const uint64_t word = kWaiting | Bits(value);
    return mReplaced[id].load(std::memory_order_acquire) == word || WasHanded(id, word)
        || ReadAndReplaced(id, word)
        || (mValues[id].load(std::memory_order_acquire) & (kWaiting | 0xFFFFFFFFu)) == word;
}

bool HostOutputChanges::HasWaiting() const
{
    for (const auto& word : mDirty)
        if (word.load(std::memory_order_acquire) != 0)
            return true;
    return false;
}

void HostOutputChanges::PlaceWaitingWords(WaitingWords& words)
{
    if (&words == mWaitingWords)
        return;
    for (uint32_t s = 0; s < kSummaryWords; ++s)
        words.mWords[s].fetch_or(mWaitingWords->mWords[s].exchange(0, std::memory_order_acq_rel), std::memory_order_acq_rel);
    mWaitingWords = &words;
}

QNX_AUDIO_BLOCK_REST
int32_t HostOutputChanges::Write(Steinberg::Vst::IParameterChanges* out)
{
    if (out == nullptr)
        return 0;
    int32_t written = 0;
    // A word's bit is taken before the word: a note between the two leaves its word's bit set for
    // the next block, and a note the word shows by then is written now.
    for (uint32_t s = 0; s < kSummaryWords; ++s)
    {
        std::atomic<uint64_t>& summary = mWaitingWords->mWords[s];
        if (summary.load(std::memory_order_relaxed) == 0)
            continue;
        for (uint64_t words = summary.exchange(0, std::memory_order_acq_rel); words != 0; words &= words - 1)
            written += WriteWord(s * 64 + static_cast<uint32_t>(__builtin_ctzll(words)), *out);
    }
    return written;
}

int32_t HostOutputChanges::WriteWord(uint32_t w, Steinberg::Vst::IParameterChanges& out)
{
    int32_t written = 0;
    uint64_t dirty = mDirty[w].exchange(0, std::memory_order_acq_rel);
    while (dirty != 0)
    {
        const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(dirty));
        dirty &= dirty - 1;
        const uint32_t id = w * 64 + bit;
        const uint64_t entry = mValues[id].exchange(0, std::memory_order_acq_rel);
        if ((entry & kWaiting) == 0)
            continue;
        // Judged before the host told a word of its own, which waits or was applied since:
        // handed now, the host would take the older value over its edit.
        const uint32_t told = static_cast<uint32_t>(entry >> kToldShift);
        if (told != HostWordsTold(id))
            continue;
        const uint32_t bits = static_cast<uint32_t>(entry);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        Steinberg::int32 index = 0;
        Steinberg::Vst::IParamValueQueue* queue = out.addParameterData(id, index);
        Steinberg::int32 point = 0;
        if (queue == nullptr || queue->addPoint(0, static_cast<double>(value), point) != Steinberg::kResultOk)
        {
            // The host's list is full: the value waits for the next block.
            Note(id, value, told);
            continue;
        }
        NoteHanded(id, entry & (kWaiting | 0xFFFFFFFFu));
        ++written;
    }
    return written;
}
} // namespace Korvane::WrapperLib
