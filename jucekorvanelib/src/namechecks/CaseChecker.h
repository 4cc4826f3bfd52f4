#pragma once
// Reports resource paths whose letter case differs from the files on disk (the product is built
// on case-insensitive file systems; a wrong case breaks it on case-sensitive ones).

#include <string>
#include <unordered_set>

namespace Korvane::JuceKorvaneLib
{

/// Checks each resource path once while enabled. Message thread only.
class CaseChecker
{
public:
    virtual ~CaseChecker() = default;

    /// Checks `path` when enabled and not yet checked; a path that passed is remembered.
    void CheckOnce(const std::string& path);

    /// Walks the path from its root and compares each element with the names on disk.
    /// Throws "Internal error: path doesn't exist: ..." or "Path ... doesn't have the right case:
    /// expected <name on disk>".
    static void CheckPathCase(const std::string& path);

    /// Switches the check on or off; switching off forgets the checked paths.
    void SetCaseCheckEnabled(bool enabled);
    bool IsCaseCheckEnabled() const { return mCaseCheckEnabled; }
    std::size_t GetCheckedCount() const { return mChecked.size(); }

private:
    bool mCaseCheckEnabled = false;
    std::unordered_set<std::string> mChecked;
};

} // namespace Korvane::JuceKorvaneLib
