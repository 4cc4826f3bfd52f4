#pragma once
// The listeners of a component: a set in ascending order of their addresses (the order a
// std::set walks them in), held in place while there are at most two (a list's item has one,
// the list), so that a component costs no heap block for them and a walk over them reads none.

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class ISmartComponentListener;

class ListenerSet
{
public:
    using Storage = boost::container::small_vector<ISmartComponentListener*, 2>;
    /// A copy of the set for a walk during which it may change: up to four stay on the stack.
    using Snapshot = boost::container::small_vector<ISmartComponentListener*, 4>;
    using const_iterator = Storage::const_iterator;

    /// False when it was there already.
    bool insert(ISmartComponentListener* listener)
    {
        const auto at = std::lower_bound(mItems.begin(), mItems.end(), listener, std::less<>());
        if (at != mItems.end() && *at == listener)
            return false;
        mItems.insert(at, listener);
        return true;
    }
    /// The number taken out (0 or 1).
    std::size_t erase(ISmartComponentListener* listener)
    {
        const auto at = std::lower_bound(mItems.begin(), mItems.end(), listener, std::less<>());
        if (at == mItems.end() || *at != listener)
            return 0;
        mItems.erase(at);
        return 1;
    }
    std::size_t count(ISmartComponentListener* listener) const
    {
        return std::binary_search(mItems.begin(), mItems.end(), listener, std::less<>()) ? 1 : 0;
    }
    bool empty() const { return mItems.empty(); }
    std::size_t size() const { return mItems.size(); }
    void clear() { mItems.clear(); }
    const_iterator begin() const { return mItems.begin(); }
    const_iterator end() const { return mItems.end(); }
    Snapshot Copy() const { return Snapshot(mItems.begin(), mItems.end()); }

private:
    Storage mItems;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
