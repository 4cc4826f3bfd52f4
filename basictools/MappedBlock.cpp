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

void UnmapBlock(void* block, std::size_t bytes) noexcept
{
    if (block != nullptr)
        ::munmap(block, std::max<std::size_t>(bytes, 1));
}

} // namespace Korvane
