#pragma once
// The per-device locks of the USB layer.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Korvane
{
enum MutexType : int
{
    Std = 0,
    Null = 1,
    TimedUnlock = 2
};

class IMutex
{
public:
    explicit IMutex(MutexType type) : mType(type) {}
    virtual ~IMutex() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool TryLock() = 0;
    MutexType GetType() const { return static_cast<MutexType>(mType); }

private:
    int mType;
};

class StdMutex : public IMutex
{
public:
    StdMutex() : IMutex(Std) {}
    void Lock() override { mMutex.lock(); }
    void Unlock() override { mMutex.unlock(); }
    bool TryLock() override { return mMutex.try_lock(); }

private:
    std::mutex mMutex;
};

/// Excludes nothing.
class NullMutex : public IMutex
{
public:
    NullMutex() : IMutex(Null) {}
    void Lock() override {}
    void Unlock() override {}
    bool TryLock() override { return true; }
};

/// Keeps two successive holders at least `delay` apart.
class TimedUnlockMutex : public IMutex
{
public:
    explicit TimedUnlockMutex(int64_t delayMs = 5) : IMutex(TimedUnlock), mDelayMs(delayMs) {}
    void Lock() override { mMutex.lock(); }
    void Unlock() override;
    bool TryLock() override { return mMutex.try_lock(); }

private:
    std::mutex mMutex;
    int64_t mDelayMs;
};

/// A new lock of the kind; logs its creation in "usb" at warning level.
std::unique_ptr<IMutex> CreateMutex(MutexType type);
} // namespace Korvane
