#pragma once
// The texts of a filled list's items, by index.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The texts of a filled list's items, by index. Either the list's own copy of each text, or the
/// names of a snapshot its caller shares with it (`Share`: nothing copied per item; see
/// FilterItemNames), with the few texts that differ from them kept beside (an item's edited text,
/// the last element); the items beyond the snapshot's names have empty texts unless set. Message
/// thread.
class FilledItemTexts
{
public:
    using Names = std::vector<std::string>;

    std::size_t size() const { return mSize; }
    const std::string& operator[](std::size_t index) const
    {
        if (!mShared)
            return mOwn[index];
        if (!mChanged.empty())
            if (const auto found = mChanged.find(index); found != mChanged.end())
                return found->second;
        return index < mShared->size() ? (*mShared)[index] : Empty();
    }
    /// Sets the text of item `index` (below size()).
    void Set(std::size_t index, const std::string& text);
    /// n items: the new ones with empty texts, the texts beyond n dropped.
    void Resize(std::size_t n);
    void Reserve(std::size_t n)
    {
        if (!mShared)
            mOwn.reserve(n);
    }
    /// The texts of `size` items from now on: the first are `names` (shared), the rest empty.
    void Share(std::shared_ptr<const Names> names, std::size_t size);
    /// The snapshot shared; null while the texts are the list's own.
    const Names* SharedNames() const { return mShared.get(); }
    /// The items whose texts differ from the snapshot's (or lie beyond it), with their texts.
    const std::map<std::size_t, std::string>& Changed() const { return mChanged; }
    /// Gives the snapshot up: every text copied into the list's own.
    void Own();
    Names Copy(std::size_t count) const;
    /// Changes at every change of a text or of the count, never the same for two states of any
    /// list's texts (a process-wide sequence): what is worked out from the texts keeps it.
    uint64_t Generation() const { return mGeneration; }
    /// Whether the first names.size() texts are `names`, in order (false when there are fewer
    /// texts). Stops at the first that differs.
    bool StartsWith(const Names& names) const;

private:
    static const std::string& Empty();
    std::shared_ptr<const Names> mShared;
    Names mOwn;
    std::map<std::size_t, std::string> mChanged;
    std::size_t mSize = 0;
    uint64_t mGeneration = NextGeneration();
    static uint64_t NextGeneration();
};

} // namespace Korvane::JuceKorvaneLib
