#include "PresetBrowser/filters/FilledItemTexts.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Korvane::JuceKorvaneLib
{

const std::string& FilledItemTexts::Empty()
{
    static const std::string empty;
    return empty;
}

uint64_t FilledItemTexts::NextGeneration()
{
    static std::atomic<uint64_t> next {0};
    return ++next;
}

void FilledItemTexts::Set(std::size_t index, const std::string& text)
{
    mGeneration = NextGeneration();
    if (!mShared)
    {
        mOwn[index] = text;
        return;
    }
    const std::string& shared = index < mShared->size() ? (*mShared)[index] : Empty();
    if (shared == text)
        mChanged.erase(index);
    else
        mChanged[index] = text;
}

void FilledItemTexts::Resize(std::size_t n)
{
    mGeneration = NextGeneration();
    if (!mShared)
        mOwn.resize(n);
    else
        mChanged.erase(mChanged.lower_bound(n), mChanged.end());
    mSize = n;
}

void FilledItemTexts::Share(std::shared_ptr<const Names> names, std::size_t size)
{
    mGeneration = NextGeneration();
    mShared = names ? std::move(names) : std::make_shared<const Names>();
    Names().swap(mOwn);
    mChanged.clear();
    mSize = size;
}

void FilledItemTexts::Own()
{
    if (!mShared)
        return;
    Names own = Copy(mSize);
    mShared.reset();
    mChanged.clear();
    mOwn = std::move(own);
}

FilledItemTexts::Names FilledItemTexts::Copy(std::size_t count) const
{
    count = std::min(count, mSize);
    if (!mShared)
        return Names(mOwn.begin(), mOwn.begin() + static_cast<std::ptrdiff_t>(count));
    Names names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back((*this)[i]);
    return names;
}

namespace
{
/// Whether `n` characters at `a` and `b` are the same: eight at a time, the last eight
/// overlapping the others, with no branch but the end's (a name is a few words: a call to memcmp,
/// or a branch per word, for each of thousands of names costs more than the comparison).
bool SameCharacters(const char* a, const char* b, std::size_t n)
{
    if (n < 8)
        return std::char_traits<char>::compare(a, b, n) == 0;
    const auto word = [](const char* p) {
        uint64_t w = 0;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    uint64_t differ = word(a + n - 8) ^ word(b + n - 8);
    for (std::size_t i = 0; i + 8 <= n; i += 8)
        differ |= word(a + i) ^ word(b + i);
    return differ == 0;
}
} // namespace

bool FilledItemTexts::StartsWith(const Names& names) const
{
    if (names.size() > mSize)
        return false;
    if (mShared)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            if ((*this)[i] != names[i])
                return false;
        return true;
    }
    // The list's own texts and the names, both read front to back (asking for the characters a
    // few names ahead gains nothing: the strings of each lie in the order they were made).
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const std::string& own = mOwn[i];
        const std::string& name = names[i];
        if (own.size() != name.size() || !SameCharacters(own.data(), name.data(), own.size()))
            return false;
    }
    return true;
}

} // namespace Korvane::JuceKorvaneLib
