#pragma once
// Where a product may be installed, and which version it carries there.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::UpdateManager
{

/// Answers, for one place on the computer, whether the item exists and which version it has.
class VersionFinder
{
public:
    virtual ~VersionFinder() = default;
    /// True when a version was found (`version` then holds it); `itemFound` tells whether the item
    /// exists at all. A finder may overwrite `version` even when it answers false. Never throws.
    virtual bool FindVersion(std::string& version, bool& itemFound) = 0;
};

/// An application bundle: the version of its Contents/Info.plist (bundles on this platform carry
/// none; JsonVersionFinder serves them).
class FileVersionFinder : public VersionFinder
{
public:
    /// Stores `path` with its path macros expanded (ExpandPathMacros), once, here.
    explicit FileVersionFinder(const std::string& path);
    bool FindVersion(std::string& version, bool& itemFound) override;
    const std::string& GetPath() const { return path; }

protected:
    /// Whether the path names something; false also when that cannot be told.
    bool ItemExists() const;

    std::string path;
};

/// A JSON file with a top-level "version".
class JsonVersionFinder : public FileVersionFinder
{
public:
    using FileVersionFinder::FileVersionFinder;
    bool FindVersion(std::string& version, bool& itemFound) override;
};

/// A registry value: there is no registry on this platform, so it never finds its item.
class RegKeyVersionFinder : public VersionFinder
{
public:
    RegKeyVersionFinder(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& third);
    bool FindVersion(std::string& version, bool& itemFound) override;

    std::wstring keyRoot;
    std::wstring keyRest;
    std::wstring valueName;
    std::wstring third;
};

/// A product's finders, asked in order; the first that reports a version wins. The version starts
/// as "unknown" and becomes "not_installed" when no item exists.
class VersionFinderSet : public VersionFinder
{
public:
    bool FindVersion(std::string& version, bool& itemFound) override;
    void Add(std::unique_ptr<VersionFinder> finder) { finders.push_back(std::move(finder)); }
    std::size_t Size() const { return finders.size(); }

private:
    std::vector<std::unique_ptr<VersionFinder>> finders;
};

/// `text` with every "<name>" that `resolve` knows replaced by the value it gives; the search goes
/// on after the inserted text, which is never scanned again. Unknown names, and a "<" without a
/// later ">", stay as they are.
std::string ReplaceBracketedNames(const std::string& text,
                                  const std::function<bool(const std::string& name, std::string& value)>& resolve);

/// The text with its path macros replaced: "<pf86>" and "<pf64>" by nothing (no such folders
/// here), "<data>" by ProgramDataFolder(), "<user>" by the home folder followed by "/". Unknown
/// bracketed tokens, and a "<" without a later ">", stay.
std::string ExpandPathMacros(const std::string& text);

/// Writes head, version, " for item " and path as one debug line.
void LogFoundVersion(const std::string& head, const std::string& version, const std::string& path);

} // namespace Korvane::UpdateManager
