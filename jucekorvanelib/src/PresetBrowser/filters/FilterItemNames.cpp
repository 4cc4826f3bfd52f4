#include "PresetBrowser/filters/FilterItemNames.h"

namespace Korvane::JuceKorvaneLib
{

FilterItemNames::FilterItemNames(std::initializer_list<std::string> names) { Replace(Names(names)); }

FilterItemNames::FilterItemNames(Names names) { Replace(std::move(names)); }

FilterItemNames& FilterItemNames::operator=(Names names)
{
    Replace(std::move(names));
    return *this;
}

FilterItemNames& FilterItemNames::operator=(std::initializer_list<std::string> names)
{
    Replace(Names(names));
    return *this;
}

void FilterItemNames::Replace(Names names)
{
    // New names are a new snapshot: nothing of the old one is copied.
    mNames = std::make_shared<Names>(std::move(names));
    mShared = mNames;
}

FilterItemNames::Names& FilterItemNames::Edit()
{
    // Held by `mNames` and `mShared` only: nobody else sees the names change.
    if (mNames.use_count() > 2)
        Replace(*mNames);
    return *mNames;
}

void FilterItemNames::clear()
{
    if (mNames.use_count() > 2)
        Replace({});
    else
        mNames->clear();
}

void FilterItemNames::push_back(std::string name) { Edit().push_back(std::move(name)); }

void FilterItemNames::insert(const_iterator at, std::string name)
{
    const auto offset = at - mNames->cbegin();
    Names& names = Edit();
    names.insert(names.begin() + offset, std::move(name));
}

void FilterItemNames::erase(const_iterator at)
{
    const auto offset = at - mNames->cbegin();
    Names& names = Edit();
    names.erase(names.begin() + offset);
}

bool operator==(const FilterItemNames& left, const FilterItemNames::Names& right) { return left.Get() == right; }
bool operator==(const FilterItemNames::Names& left, const FilterItemNames& right) { return left == right.Get(); }
bool operator!=(const FilterItemNames& left, const FilterItemNames::Names& right) { return !(left == right); }
bool operator!=(const FilterItemNames::Names& left, const FilterItemNames& right) { return !(left == right); }

} // namespace Korvane::JuceKorvaneLib
