#include "MappedBlock.h"

#include <sys/mman.h>

#include <algorithm>

namespace Korvane
{

void* MapBlock(std::size_t bytes)
{
    void* block = ::mmap(nullptr, std::max<std::size_t>(bytes, 1), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void* MapBlockWipedOnFork(std::size_t bytes)
{
    void* block = MapBlock(bytes);
#ifdef MADV_WIPEONFORK
    // Advice only: a system without it shares the block with a child as any other memory.
    ::madvise(block, std::max<std::size_t>(bytes, 1), MADV_WIPEONFORK);
#endif
    return block;
}

void UnmapBlock(void* block, std::size_t bytes) noexcept
{
    if (block != nullptr)
        ::munmap(block, std::max<std::size_t>(bytes, 1));
}

} // namespace Korvane
