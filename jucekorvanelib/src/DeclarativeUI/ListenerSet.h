#pragma once
// The listeners of a component: a set in ascending order of their addresses (the order a
// std::set walks them in), held in place while there are at most two (a list's item has one,
// the list), so that a component costs no heap block for them and a walk over them reads none.
// Each listener keeps the components it is registered with in a plain array (see
// ISmartComponentListener); beside each listener the set keeps where this component stands in
// that array, so that either side takes a registration out at once, without searching.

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
    /// A listener, and the place of the component in the listener's array of components.
    struct Entry
    {
        ISmartComponentListener* listener = nullptr;
        std::size_t slot = 0;
    };
    using Storage = boost::container::small_vector<Entry, 2>;
    /// A copy of the set for a walk during which it may change: up to four stay on the stack.
    using Snapshot = boost::container::small_vector<ISmartComponentListener*, 4>;

    /// False when it was there already (its slot is then left as it was).
    bool insert(ISmartComponentListener* listener, std::size_t slot)
    {
        const auto at = Find(listener);
        if (at != mItems.end() && at->listener == listener)
            return false;
        mItems.insert(at, Entry {listener, slot});
        return true;
    }
    /// Takes the listener out and gives its slot; false when it was not there.
    bool erase(ISmartComponentListener* listener, std::size_t& slot)
    {
        const auto at = Find(listener);
        if (at == mItems.end() || at->listener != listener)
            return false;
        slot = at->slot;
        mItems.erase(at);
        return true;
    }
    std::size_t count(ISmartComponentListener* listener) const
    {
        const auto at = Find(listener);
        return at != mItems.end() && at->listener == listener ? 1 : 0;
    }
    /// Records the component's new place in the listener's array (nothing for a listener not here).
    void SetSlot(ISmartComponentListener* listener, std::size_t slot)
    {
        const auto at = Find(listener);
        if (at != mItems.end() && at->listener == listener)
            at->slot = slot;
    }
    bool empty() const { return mItems.empty(); }
    std::size_t size() const { return mItems.size(); }
    /// The first listener (the set must not be empty).
    ISmartComponentListener* front() const { return mItems.front().listener; }
    Snapshot Copy() const
    {
        Snapshot snapshot;
        for (const Entry& entry : mItems)
            snapshot.push_back(entry.listener);
        return snapshot;
    }

private:
    static bool Before(const Entry& entry, const ISmartComponentListener* listener)
    {
        return std::less<const ISmartComponentListener*>()(entry.listener, listener);
    }
    Storage::iterator Find(const ISmartComponentListener* listener)
    {
        return std::lower_bound(mItems.begin(), mItems.end(), listener, &ListenerSet::Before);
    }
    Storage::const_iterator Find(const ISmartComponentListener* listener) const
    {
        return std::lower_bound(mItems.begin(), mItems.end(), listener, &ListenerSet::Before);
    }

    Storage mItems;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
