#pragma once
// The objects an audio block reads, made together in one region of the process. Between two paced
// blocks the machine's other work takes the processor's caches and its table of pages, and each
// page a block meets then costs a walk of the page tables (two levels of them on a virtual
// machine). The heap put each of these objects on a page of its own, among the host's blocks; in
// the region they lie in the order they are made, two of 2 KiB to a page, and the pages that hold
// them lie beside each other in one 2 MiB span (which the system is asked to back with one large
// page): their walks share the upper levels of the tables, or, in one large page, are one walk.
// The classes draw from it through their own allocation functions (AudioBlockObject); the host's
// allocator is left as it is. Objects that only some blocks read (a switch of slots, a preview, a
// read-back) are made apart from the others, from the region's middle (AudioBlockSideObject), so
// that they take no half of a page an idle block meets. A full region (many instances in one process) hands the objects to
// the heap, as before. Right after the region lies room for one large block that starts with
// what a block reads (a slot store): mapped there, its first page neighbours the region's.

#include "AudioBlockCode.h"

#include <cstddef>
#include <new>

namespace Korvane
{

/// The process's one region for the objects an audio block reads. Any thread; its functions
/// lock (objects are made and dropped on the message thread, never in a block).
class AudioBlockRegion
{
public:
    /// The region's size: one large page of this machine.
    static constexpr std::size_t kBytes = std::size_t {2} << 20;
    /// Its unit: every object takes whole units and starts on one.
    static constexpr std::size_t kUnit = kAudioBlockObjectAlignment;
    static constexpr std::size_t kUnits = kBytes / kUnit;
    /// The first unit of the objects only some blocks read.
    static constexpr std::size_t kSideUnit = kUnits / 2;

    /// Which blocks read an object: every one (from the region's start), or only some (from
    /// kSideUnit, so that it shares no page with the others).
    enum class Readers
    {
        kEveryBlock,
        kSomeBlocks
    };

    /// `bytes` aligned to `alignment` (a power of two up to kBytes) in the region, or nullptr
    /// when no free stretch is left there (or the system gave no region).
    static void* Allocate(std::size_t bytes, std::size_t alignment, Readers readers = Readers::kEveryBlock) noexcept;
    /// Gives back a block of `bytes` that Allocate returned and returns true; false for a block
    /// that does not lie in the region (which the caller frees itself).
    static bool Release(void* block, std::size_t bytes) noexcept;
    /// Whether `address` lies in the region.
    static bool Holds(const void* address) noexcept;
    /// Units taken now (tests and figures).
    static std::size_t UnitsTaken() noexcept;

    /// The room after the region for one large block.
    static constexpr std::size_t kBesideBytes = std::size_t {8} << 20;
    /// `bytes` of zeroed memory mapped right after the region when its room there is free and
    /// large enough, else anywhere (MapBlock); std::bad_alloc when the system gives none.
    static void* MapBeside(std::size_t bytes);
    /// Gives back a block of MapBeside's of that size.
    static void UnmapBeside(void* block, std::size_t bytes) noexcept;
    /// Whether `address` lies in the room after the region.
    static bool HoldsBeside(const void* address) noexcept;
};

/// The allocation functions of a class whose objects a block reads (derive from it): each
/// object is drawn from the region, or from the global heap when the region is full.
struct AudioBlockObject
{
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t bytes, std::align_val_t alignment);
    static void operator delete(void* block, std::size_t bytes) noexcept;
    static void operator delete(void* block, std::size_t bytes, std::align_val_t alignment) noexcept;
};

/// The allocation functions of a class whose objects only some blocks read (derive from it): made
/// in the region apart from those every block reads, or on the global heap when it is full.
struct AudioBlockSideObject
{
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t bytes, std::align_val_t alignment);
    static void operator delete(void* block, std::size_t bytes) noexcept;
    static void operator delete(void* block, std::size_t bytes, std::align_val_t alignment) noexcept;
};

/// The allocation functions of a large class whose first page a block reads (derive from it):
/// the object is mapped right after the region when the room there is free (MapBeside), else
/// on pages of its own as MappedObject's are.
struct BesideRegionObject
{
    static void* operator new(std::size_t bytes) { return AudioBlockRegion::MapBeside(bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t) { return AudioBlockRegion::MapBeside(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { AudioBlockRegion::UnmapBeside(block, bytes); }
    static void operator delete(void* block, std::size_t bytes, std::align_val_t) noexcept
    {
        AudioBlockRegion::UnmapBeside(block, bytes);
    }
};

} // namespace Korvane
