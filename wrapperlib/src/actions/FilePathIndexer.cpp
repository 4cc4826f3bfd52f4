#include "actions/FilePathIndexer.h"

#include "actions/SamplePaths.h"

#include <algorithm>

namespace Korvane::WrapperLib
{
FilePathIndexer::FilePathIndexer(int32_t slots) : mSlots(static_cast<std::size_t>(std::max(slots, 0)))
{
}

void FilePathIndexer::Recount()
{
    mUsedCount = static_cast<int32_t>(
        std::count_if(mSlots.begin(), mSlots.end(), [](const std::string& s) { return !s.empty(); }));
}

bool FilePathIndexer::AddPath(const std::string& folder, int32_t& slot)
{
    if (folder.size() > kMaxAddedLength || mUsedCount >= GetSlotCount())
    {
        slot = -1;
        return false;
    }
    const std::string normal = NormalizePathString(folder);
    for (std::size_t i = 0; i < mSlots.size(); ++i)
        if (mSlots[i] == normal)
        {
            slot = static_cast<int32_t>(i);
            return true;
        }
    for (std::size_t i = 0; i < mSlots.size(); ++i)
        if (mSlots[i].empty())
        {
            mSlots[i] = normal;
            slot = static_cast<int32_t>(i);
            Recount();
            return true;
        }
    return false;
}

bool FilePathIndexer::SetPath(int32_t slot, const std::string& folder)
{
    if (slot < 0 || folder.size() > kMaxSetLength || slot >= GetSlotCount())
        return false;
    mSlots[static_cast<std::size_t>(slot)] = folder.empty() ? std::string() : NormalizePathString(folder);
    Recount();
    return true;
}

int32_t FilePathIndexer::GetPath(int32_t slot, std::string& folder) const
{
    if (slot < 0 || slot >= GetSlotCount() || mSlots[static_cast<std::size_t>(slot)].empty())
        return kNoPath;
    folder = mSlots[static_cast<std::size_t>(slot)];
    return 0;
}
} // namespace Korvane::WrapperLib
