#pragma once
// A set of names of a filter category (the names that still match the other filters), ordered as
// std::set orders them, with a hashed index for its look-ups.

#include <cstddef>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Korvane::JuceKorvaneLib
{

/// The available names of a filter category (`SmartFilledController::mAvailableItems`). Read as
/// the ordered set it holds (`Get`, or the conversion); asked whether it holds a name (`count`)
/// through a hash of the names beside it, so that a list's refill, which asks it once or twice
/// for each item it shows, makes one probe per name, not a walk down a tree of every name of the
/// category (at 20,000 names, fifteen nodes out of the processor's caches). Every change goes
/// through a member of this class, which keeps both as one. Message thread.
class FilterNameSet
{
public:
    using Names = std::set<std::string>;
    using const_iterator = Names::const_iterator;
    using value_type = Names::value_type;

    FilterNameSet() = default;
    FilterNameSet(std::initializer_list<std::string> names);
    FilterNameSet(Names names);
    FilterNameSet(const FilterNameSet& other);
    FilterNameSet(FilterNameSet&& other) noexcept;
    FilterNameSet& operator=(const FilterNameSet& other);
    FilterNameSet& operator=(FilterNameSet&& other) noexcept;
    FilterNameSet& operator=(Names names);
    FilterNameSet& operator=(std::initializer_list<std::string> names);

    // ----- Reading -----
    const Names& Get() const { return mNames; }
    operator const Names&() const { return mNames; }
    std::size_t count(std::string_view name) const { return mIndex.count(name); }
    std::size_t size() const { return mNames.size(); }
    bool empty() const { return mNames.empty(); }
    const_iterator begin() const { return mNames.cbegin(); }
    const_iterator end() const { return mNames.cend(); }

    // ----- Changing -----
    /// Adds the name; false when it was there.
    bool insert(std::string name);
    /// Removes the name; how many went (0 or 1).
    std::size_t erase(const std::string& name);
    void clear();

private:
    void Replace(Names names);
    /// The names; the index's views point into its nodes, which stay where they are until their
    /// name is erased.
    Names mNames;
    std::unordered_set<std::string_view> mIndex;
};

bool operator==(const FilterNameSet& left, const FilterNameSet::Names& right);
bool operator==(const FilterNameSet::Names& left, const FilterNameSet& right);
bool operator!=(const FilterNameSet& left, const FilterNameSet::Names& right);
bool operator!=(const FilterNameSet::Names& left, const FilterNameSet& right);

} // namespace Korvane::JuceKorvaneLib
