#pragma once
// Base of the loaders that several plug-in instances may start at once, each file read once.

#include <cstdint>
#include <string>

namespace Korvane
{
/// A loader of one file. `Load` reads a path at most once per process: the first call runs
/// `ReadContent` and records its result, later calls for the same path (from any thread, with
/// any loader) wait for that first read and answer its result without reading again.
class MultiThreadLoader
{
public:
    /// Results of a load.
    enum : int32_t
    {
        kNotRead = 0,
        kLoaded = 1,
        kFailed = 2
    };

    MultiThreadLoader() = default;
    MultiThreadLoader(const MultiThreadLoader&) = delete;
    MultiThreadLoader& operator=(const MultiThreadLoader&) = delete;
    virtual ~MultiThreadLoader();

    /// Reads `path` unless this process read it (or failed to) before; answers 1 (read) or
    /// 2 (failed). Never throws: an exception of `ReadContent` is logged and answered with 2.
    int32_t Load(const std::string& path, const std::string& hostKind);

    /// The path given to the last `Load` that read; empty before.
    const std::string& GetPath() const { return mPath; }

protected:
    /// Reads the file at `mPath`; answers 1 or 2.
    virtual int32_t ReadContent(const std::string& hostKind) = 0;

    std::string mPath;
};
} // namespace Korvane
