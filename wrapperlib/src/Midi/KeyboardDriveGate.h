#pragma once
// What lets the keyboard outputs of one program drive the controller keyboard while another
// program may be taking the synthesizer (and the keyboard with it).

#include <cstdint>
#include <mutex>

namespace Korvane::WrapperLib
{
/// Counts the hold-offs that came to this program: the notes of another program whose hold of the
/// synthesizer changed. A keyboard output sends only while it has looked again who holds the
/// synthesizer since the last hold-off; a send under way when one comes ends before HoldOff
/// returns. So the program that took the synthesizer hears back from this one only once nothing of
/// this one's can reach the keyboard after it, whatever the order the threads run in. Any thread.
class KeyboardDriveGate
{
public:
    /// Holds every keyboard output of this program off until it looked again; returns once no
    /// send is under way.
    void HoldOff()
    {
        const std::lock_guard<std::mutex> lock(mLock);
        ++mHoldOffs;
    }
    /// The hold-offs so far: a look at who holds the synthesizer made after reading them covers
    /// them.
    uint64_t GetHoldOffs() const
    {
        const std::lock_guard<std::mutex> lock(mLock);
        return mHoldOffs;
    }
    /// Begins a send of an output that looked after `looked` hold-offs: true when no hold-off
    /// came since, and the gate then stays held until EndSend; false (and nothing held) otherwise.
    bool BeginSend(uint64_t looked)
    {
        mLock.lock();
        if (looked == mHoldOffs)
            return true;
        mLock.unlock();
        return false;
    }
    void EndSend() { mLock.unlock(); }

private:
    mutable std::mutex mLock;
    uint64_t mHoldOffs = 0;
};
} // namespace Korvane::WrapperLib
