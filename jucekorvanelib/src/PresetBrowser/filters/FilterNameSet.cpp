#include "PresetBrowser/filters/FilterNameSet.h"

#include <utility>

namespace Korvane::JuceKorvaneLib
{

FilterNameSet::FilterNameSet(std::initializer_list<std::string> names) { Replace(Names(names)); }

FilterNameSet::FilterNameSet(Names names) { Replace(std::move(names)); }

// A copy indexes its own nodes: the other's views point into the other's.
FilterNameSet::FilterNameSet(const FilterNameSet& other) { Replace(other.mNames); }

// A moved set keeps its nodes, so the index moves with it.
FilterNameSet::FilterNameSet(FilterNameSet&& other) noexcept
    : mNames(std::move(other.mNames)), mIndex(std::move(other.mIndex))
{
    other.clear();
}

FilterNameSet& FilterNameSet::operator=(const FilterNameSet& other)
{
    if (this != &other)
        Replace(other.mNames);
    return *this;
}

FilterNameSet& FilterNameSet::operator=(FilterNameSet&& other) noexcept
{
    if (this != &other)
    {
        mNames = std::move(other.mNames);
        mIndex = std::move(other.mIndex);
        other.clear();
    }
    return *this;
}

FilterNameSet& FilterNameSet::operator=(Names names)
{
    Replace(std::move(names));
    return *this;
}

FilterNameSet& FilterNameSet::operator=(std::initializer_list<std::string> names)
{
    Replace(Names(names));
    return *this;
}

void FilterNameSet::Replace(Names names)
{
    mIndex.clear();
    mNames = std::move(names);
    mIndex.reserve(mNames.size());
    for (const std::string& name : mNames)
        mIndex.insert(name);
}

bool FilterNameSet::insert(std::string name)
{
    const auto [at, added] = mNames.insert(std::move(name));
    if (added)
        mIndex.insert(*at);
    return added;
}

std::size_t FilterNameSet::erase(const std::string& name)
{
    const auto at = mNames.find(name);
    if (at == mNames.end())
        return 0;
    mIndex.erase(*at);
    mNames.erase(at);
    return 1;
}

void FilterNameSet::clear()
{
    mIndex.clear();
    mNames.clear();
}

bool operator==(const FilterNameSet& left, const FilterNameSet::Names& right) { return left.Get() == right; }
bool operator==(const FilterNameSet::Names& left, const FilterNameSet& right) { return left == right.Get(); }
bool operator!=(const FilterNameSet& left, const FilterNameSet::Names& right) { return !(left == right); }
bool operator!=(const FilterNameSet::Names& left, const FilterNameSet& right) { return !(left == right); }

} // namespace Korvane::JuceKorvaneLib
