#include "PresetBrowser/filters/FilledItemTexts.h"

#include <algorithm>
#include <utility>

namespace Korvane::JuceKorvaneLib
{

const std::string& FilledItemTexts::Empty()
{
    static const std::string empty;
    return empty;
}

void FilledItemTexts::Set(std::size_t index, const std::string& text)
{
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
    if (!mShared)
        mOwn.resize(n);
    else
        mChanged.erase(mChanged.lower_bound(n), mChanged.end());
    mSize = n;
}

void FilledItemTexts::Share(std::shared_ptr<const Names> names, std::size_t size)
{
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
    // The list's own texts and the names, both read front to back: each text's characters are
    // asked for a few places ahead, wherever each string was made.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
#if defined(__GNUC__)
        if (i + kAhead < names.size())
        {
            __builtin_prefetch(names[i + kAhead].data(), 0, 0);
            __builtin_prefetch(mOwn[i + kAhead].data(), 0, 0);
        }
#endif
        const std::string& own = mOwn[i];
        const std::string& name = names[i];
        if (own.size() != name.size() || std::char_traits<char>::compare(own.data(), name.data(), own.size()) != 0)
            return false;
    }
    return true;
}

} // namespace Korvane::JuceKorvaneLib
