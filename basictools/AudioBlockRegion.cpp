#include "AudioBlockRegion.h"

#include "MappedBlock.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <mutex>

namespace Korvane
{
namespace
{
constexpr std::size_t kSpan = AudioBlockRegion::kBytes + AudioBlockRegion::kBesideBytes;

/// The region, the map of its taken units and the room after it. Reserved at the first use;
/// unmapped with the module only when nothing is left in it (an object the host still held
/// would keep its memory).
class Region
{
public:
    ~Region()
    {
        if (mFirst != nullptr && mTaken.none() && !mBesideTaken)
            ::munmap(mFirst, kSpan);
    }

    void* MapBeside(std::size_t bytes)
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (bytes <= AudioBlockRegion::kBesideBytes && !mBesideTaken && (mFirst != nullptr || Map()))
            {
                void* block = ::mmap(Beside(), std::max<std::size_t>(bytes, 1), PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
                if (block != MAP_FAILED)
                {
                    mBesideTaken = true;
                    return block;
                }
            }
        }
        return MapBlock(bytes);
    }

    void UnmapBeside(void* block, std::size_t bytes) noexcept
    {
        if (block == nullptr)
            return;
        if (!HoldsBeside(block))
        {
            UnmapBlock(block, bytes);
            return;
        }
        // Its pages go back; the room stays reserved for the next one.
        const std::lock_guard<std::mutex> lock(mMutex);
        ::mmap(Beside(), AudioBlockRegion::kBesideBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
        mBesideTaken = false;
    }

    bool HoldsBeside(const void* address) const noexcept
    {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        const auto first = reinterpret_cast<std::uintptr_t>(mFirstSeen.load(std::memory_order_acquire));
        return first != 0 && at >= first + AudioBlockRegion::kBytes && at < first + kSpan;
    }

    void* Allocate(std::size_t bytes, std::size_t alignment, AudioBlockRegion::Readers readers) noexcept
    {
        constexpr std::size_t kUnit = AudioBlockRegion::kUnit;
        const std::size_t units = (bytes + kUnit - 1) / kUnit;
        const std::size_t step = alignment > kUnit ? alignment / kUnit : 1;
        if (units == 0 || units > AudioBlockRegion::kUnits || step > AudioBlockRegion::kUnits)
            return nullptr;
        const std::lock_guard<std::mutex> lock(mMutex);
        if (mFirst == nullptr && !Map())
            return nullptr;
        // Objects of a page or less fill the region from its start, side by side in the order
        // they are made; larger ones (whose block members lie in their first page) from its end,
        // so that they never part the small ones. Small ones that only some blocks read fill it
        // from its middle (and, when that half is full, from its start as the others).
        constexpr std::size_t kUnitsPerPage = 4096 / kUnit;
        const std::size_t last = (AudioBlockRegion::kUnits - units) / step * step;
        const std::size_t count = last / step + 1;
        const std::size_t shift = units <= kUnitsPerPage && readers == AudioBlockRegion::Readers::kSomeBlocks
                                      ? (AudioBlockRegion::kSideUnit + step - 1) / step
                                      : 0;
        for (std::size_t n = 0; n < count; ++n)
        {
            const std::size_t i = (n + shift) % count;
            const std::size_t first = units <= kUnitsPerPage ? i * step : last - i * step;
            std::size_t u = 0;
            while (u < units && !mTaken[first + u])
                ++u;
            if (u == units)
            {
                for (u = 0; u < units; ++u)
                    mTaken[first + u] = true;
                return mFirst + first * kUnit;
            }
        }
        return nullptr;
    }

    bool Release(void* block, std::size_t bytes) noexcept
    {
        if (!Holds(block))
            return false;
        constexpr std::size_t kUnit = AudioBlockRegion::kUnit;
        const std::size_t first = static_cast<std::size_t>(static_cast<char*>(block) - mFirst) / kUnit;
        const std::size_t units = (bytes + kUnit - 1) / kUnit;
        const std::lock_guard<std::mutex> lock(mMutex);
        for (std::size_t u = 0; u < units && first + u < AudioBlockRegion::kUnits; ++u)
            mTaken[first + u] = false;
        return true;
    }

    bool Holds(const void* address) const noexcept
    {
        // The region's start is stored once, under the lock, before any of its blocks is handed
        // out: an address that lies in it was returned after that.
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        const auto first = reinterpret_cast<std::uintptr_t>(mFirstSeen.load(std::memory_order_acquire));
        return first != 0 && at >= first && at < first + AudioBlockRegion::kBytes;
    }

    std::size_t UnitsTaken() noexcept
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mTaken.count();
    }

private:
    char* Beside() const noexcept { return mFirst + AudioBlockRegion::kBytes; }

    /// Reserves the region and the room after it, with a large page's size more, keeps the span
    /// that starts on a large page's boundary and opens the region, which the system is asked to
    /// back with one large page. Under the lock.
    bool Map() noexcept
    {
        constexpr std::size_t kBytes = AudioBlockRegion::kBytes;
        constexpr std::size_t kReserved = kSpan + kBytes;
        void* mapped = ::mmap(nullptr, kReserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        const auto at = reinterpret_cast<std::uintptr_t>(mapped);
        const auto first = (at + kBytes - 1) & ~(std::uintptr_t {kBytes} - 1);
        if (first > at)
            ::munmap(mapped, first - at);
        if (first + kSpan < at + kReserved)
            ::munmap(reinterpret_cast<void*>(first + kSpan), at + kReserved - (first + kSpan));
        if (::mprotect(reinterpret_cast<void*>(first), kBytes, PROT_READ | PROT_WRITE) != 0)
        {
            ::munmap(reinterpret_cast<void*>(first), kSpan);
            return false;
        }
        mFirst = reinterpret_cast<char*>(first);
#ifdef MADV_HUGEPAGE
        ::madvise(mFirst, kBytes, MADV_HUGEPAGE); // a hint: without it, 512 pages side by side
#endif
        mFirstSeen.store(mFirst, std::memory_order_release);
        return true;
    }

    std::mutex mMutex;
    char* mFirst = nullptr;
    std::atomic<char*> mFirstSeen {nullptr};
    std::bitset<AudioBlockRegion::kUnits> mTaken;
    bool mBesideTaken = false;
};

Region& TheRegion()
{
    static Region region;
    return region;
}
} // namespace

void* AudioBlockRegion::Allocate(std::size_t bytes, std::size_t alignment, Readers readers) noexcept
{
    return TheRegion().Allocate(bytes, alignment, readers);
}

bool AudioBlockRegion::Release(void* block, std::size_t bytes) noexcept
{
    return TheRegion().Release(block, bytes);
}

bool AudioBlockRegion::Holds(const void* address) noexcept
{
    return TheRegion().Holds(address);
}

std::size_t AudioBlockRegion::UnitsTaken() noexcept
{
    return TheRegion().UnitsTaken();
}

void* AudioBlockRegion::MapBeside(std::size_t bytes)
{
    return TheRegion().MapBeside(bytes);
}

void AudioBlockRegion::UnmapBeside(void* block, std::size_t bytes) noexcept
{
    TheRegion().UnmapBeside(block, bytes);
}

bool AudioBlockRegion::HoldsBeside(const void* address) noexcept
{
    return TheRegion().HoldsBeside(address);
}

namespace
{
// The allocation functions of both kinds of object: the region's units (from the start or the
// middle, as `readers` says), else the global heap; given back where they came from.
void* NewInRegion(std::size_t bytes, AudioBlockRegion::Readers readers)
{
    if (void* block = AudioBlockRegion::Allocate(bytes, alignof(std::max_align_t), readers))
        return block;
    return ::operator new(bytes);
}

void* NewInRegion(std::size_t bytes, std::align_val_t alignment, AudioBlockRegion::Readers readers)
{
    if (void* block = AudioBlockRegion::Allocate(bytes, static_cast<std::size_t>(alignment), readers))
        return block;
    return ::operator new(bytes, alignment);
}

void DeleteFromRegion(void* block, std::size_t bytes) noexcept
{
    if (!AudioBlockRegion::Release(block, bytes))
        ::operator delete(block, bytes);
}

void DeleteFromRegion(void* block, std::size_t bytes, std::align_val_t alignment) noexcept
{
    if (!AudioBlockRegion::Release(block, bytes))
        ::operator delete(block, bytes, alignment);
}
} // namespace

void* AudioBlockObject::operator new(std::size_t bytes)
{
    return NewInRegion(bytes, AudioBlockRegion::Readers::kEveryBlock);
}

void* AudioBlockObject::operator new(std::size_t bytes, std::align_val_t alignment)
{
    return NewInRegion(bytes, alignment, AudioBlockRegion::Readers::kEveryBlock);
}

void AudioBlockObject::operator delete(void* block, std::size_t bytes) noexcept
{
    DeleteFromRegion(block, bytes);
}

void AudioBlockObject::operator delete(void* block, std::size_t bytes, std::align_val_t alignment) noexcept
{
    DeleteFromRegion(block, bytes, alignment);
}

void* AudioBlockSideObject::operator new(std::size_t bytes)
{
    return NewInRegion(bytes, AudioBlockRegion::Readers::kSomeBlocks);
}

void* AudioBlockSideObject::operator new(std::size_t bytes, std::align_val_t alignment)
{
    return NewInRegion(bytes, alignment, AudioBlockRegion::Readers::kSomeBlocks);
}

void AudioBlockSideObject::operator delete(void* block, std::size_t bytes) noexcept
{
    DeleteFromRegion(block, bytes);
}

void AudioBlockSideObject::operator delete(void* block, std::size_t bytes, std::align_val_t alignment) noexcept
{
    DeleteFromRegion(block, bytes, alignment);
}

} // namespace Korvane
