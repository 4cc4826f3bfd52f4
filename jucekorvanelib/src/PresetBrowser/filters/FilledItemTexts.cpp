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

} // namespace Korvane::JuceKorvaneLib
