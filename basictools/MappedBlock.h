#pragma once
// Large blocks in memory mapped for each of them alone, given back to the system when freed.
// glibc maps a large block (over 128 KiB) for itself and unmaps it when it is freed, but then
// raises its threshold to that block's size (up to 32 MiB), and the trimming of its heap's top
// to twice that: every smaller block afterwards comes from the heap and, freed, stays there. A
// plug-in lives in its host's heap, and a host that scans it makes and drops an instance before
// it keeps one: a large block of an instance, freed, would move the host's thresholds for the
// rest of the process. A block mapped here moves nothing; the allocator is left as the host set
// it up.

#include <cstddef>
#include <new>

namespace Korvane
{

/// `bytes` (at least 1) of zeroed memory mapped for the caller alone, on a page of its own;
/// std::bad_alloc when the system gives none.
void* MapBlock(std::size_t bytes);
/// Gives back a block from MapBlock (or MapBlockWipedOnFork) of that size.
void UnmapBlock(void* block, std::size_t bytes) noexcept;
/// A block as MapBlock's that a child the process forks finds zeroed rather than shared. After a
/// fork every page the parent shares with the child is copied at the parent's first write to it
/// (a fault of some microseconds each); a block whose pages a thread meets one after the other
/// (a ring) would pay one such copy per page, long after the fork: this one pays none. The child
/// (a host's or a toolkit's helper about to run another program) gets zeros, so a block made
/// this way holds state whose zero is valid. Where the system cannot tell the block apart (no
/// such advice), it is shared as any other.
void* MapBlockWipedOnFork(std::size_t bytes);

/// An allocator whose every block is one of MapBlock's: for large blocks only (each takes whole
/// pages).
template <typename T>
struct MappedAllocator
{
    using value_type = T;
    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count) { return static_cast<T*>(MapBlock(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { UnmapBlock(block, count * sizeof(T)); }
    template <typename U>
    bool operator==(const MappedAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const MappedAllocator<U>&) const noexcept
    {
        return false;
    }
};

/// The allocation functions of a class whose objects are made with `new` (std::make_unique): each
/// object is a block of `Map`'s, aligned to a page, given back with UnmapBlock.
template <void* (*Map)(std::size_t)>
struct MappedObjectFrom
{
    static void* operator new(std::size_t bytes) { return Map(bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t) { return Map(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { UnmapBlock(block, bytes); }
    static void operator delete(void* block, std::size_t bytes, std::align_val_t) noexcept { UnmapBlock(block, bytes); }
};

/// A large class (derive from it) whose every object is a block of MapBlock's.
using MappedObject = MappedObjectFrom<MapBlock>;
/// A class whose objects made with `new` are blocks of MapBlockWipedOnFork's (a forked child finds
/// them zeroed: their zero must be a valid state). Objects made otherwise (on the stack, as
/// members) are ordinary memory.
using WipedOnForkObject = MappedObjectFrom<MapBlockWipedOnFork>;

} // namespace Korvane
