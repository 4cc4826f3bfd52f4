#pragma once
// The numbered search folders of a samples manager: a sample record keeps the number of the folder
// it is relative to, so a folder keeps its slot for the life of the table.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
/// A fixed number of folder slots, each empty or holding the lexical normal form of a folder
/// (NormalizePathString). The used count is the number of slots that hold a folder, whatever
/// order they were filled and cleared in. Message thread.
class FilePathIndexer
{
public:
    static constexpr int32_t kDefaultSlots = 16;
    /// Longest folder text AddPath takes, and SetPath.
    static constexpr std::size_t kMaxAddedLength = 258;
    static constexpr std::size_t kMaxSetLength = 260;
    /// GetPath's answer for a slot out of range or empty.
    static constexpr int32_t kNoPath = 3;

    explicit FilePathIndexer(int32_t slots = kDefaultSlots);
    virtual ~FilePathIndexer() = default;

    /// The slot of the folder: the one already holding its normal form, else the first free one,
    /// which takes it. False (slot -1) for a text over kMaxAddedLength or a full table, false with
    /// `slot` unchanged when no slot is free. An empty folder answers the first free slot and
    /// takes nothing.
    bool AddPath(const std::string& folder, int32_t& slot);
    /// Puts the folder's normal form into a slot (an empty folder clears it). False for a slot
    /// out of range or a text over kMaxSetLength.
    bool SetPath(int32_t slot, const std::string& folder);
    /// 0 and the slot's folder, or kNoPath.
    int32_t GetPath(int32_t slot, std::string& folder) const;

    int32_t GetUsedCount() const { return mUsedCount; }
    int32_t GetSlotCount() const { return static_cast<int32_t>(mSlots.size()); }

private:
    void Recount();

    int32_t mUsedCount = 0;
    std::vector<std::string> mSlots;
};
} // namespace Korvane::WrapperLib
