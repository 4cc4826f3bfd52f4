#pragma once
// The names a filter category lists, shared with the views that show them.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The names of a filter category (`SmartFilledController::mItems`), in its order. A view is
/// handed them as one immutable snapshot (`Snapshot`), shared, not copied: every change goes
/// through a member of this class, which first copies the names when a view still holds the
/// snapshot (copy on write), so a snapshot never changes, and a view handed the same snapshot
/// again knows that no name changed without reading one. Reading never copies. Message thread.
class FilterItemNames
{
public:
    using Names = std::vector<std::string>;
    using const_iterator = Names::const_iterator;

    FilterItemNames() = default;
    FilterItemNames(std::initializer_list<std::string> names);
    explicit FilterItemNames(Names names);
    FilterItemNames(const FilterItemNames& other) = default;
    FilterItemNames& operator=(const FilterItemNames& other) = default;
    FilterItemNames& operator=(Names names);
    FilterItemNames& operator=(std::initializer_list<std::string> names);

    // ----- Reading -----
    const Names& Get() const { return *mNames; }
    operator const Names&() const { return *mNames; }
    std::size_t size() const { return mNames->size(); }
    bool empty() const { return mNames->empty(); }
    const std::string& operator[](std::size_t index) const { return (*mNames)[index]; }
    const std::string& front() const { return mNames->front(); }
    const std::string& back() const { return mNames->back(); }
    const_iterator begin() const { return mNames->cbegin(); }
    const_iterator end() const { return mNames->cend(); }
    /// The names as they are now; the same pointer until the next change.
    const std::shared_ptr<const Names>& Snapshot() const { return mShared; }

    // ----- Changing -----
    void clear();
    void push_back(std::string name);
    template <typename... Args>
    void emplace_back(Args&&... args)
    {
        Edit().emplace_back(std::forward<Args>(args)...);
    }
    void insert(const_iterator at, std::string name);
    void erase(const_iterator at);
    /// The names to change in place (a sort, a read into them): a snapshot handed out before
    /// keeps the names as they were. The reference is good until the next change or snapshot
    /// handed out.
    Names& Edit();

private:
    void Replace(Names names);
    /// The same names; `mShared` is handed out, `mNames` changed only while nobody else holds it.
    std::shared_ptr<Names> mNames = std::make_shared<Names>();
    std::shared_ptr<const Names> mShared = mNames;
};

bool operator==(const FilterItemNames& left, const FilterItemNames::Names& right);
bool operator==(const FilterItemNames::Names& left, const FilterItemNames& right);
bool operator!=(const FilterItemNames& left, const FilterItemNames::Names& right);
bool operator!=(const FilterItemNames::Names& left, const FilterItemNames& right);

} // namespace Korvane::JuceKorvaneLib
