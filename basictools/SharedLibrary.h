#pragma once
// A library opened at run time, with look-ups of its functions by name.

#include <string>

namespace Korvane
{

/// Owns one library opened through the dynamic loader: a plain shared library, or a bundle folder
/// (Name.vst3 and the like) whose code file Contents/x86_64-linux/Name.so is opened. Destroying the
/// object closes the library. Used by one thread at a time.
///
/// Only absolute paths and bare file names (searched by the dynamic loader in the system's library
/// folders) are opened: a relative path would load code from wherever the process's working
/// directory happens to be.
class SharedLibrary
{
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    /// Opens `path` (lazy binding). For a bundle, the code file inside the bundle folder is opened.
    /// Answers whether a library is held afterwards; on failure GetLastError() tells why. A library
    /// that the object already held is closed first.
    bool LoadLib(const char* path, bool isBundle);

    /// Address of the exported function `name`, or null (GetLastError() tells why). With
    /// callBundleEntry on a bundle, the module entry ("ModuleEntry", else "bundleEntry") is called
    /// first with the library handle; when it answers false the library is closed and null answered.
    void* GetFunction(const char* name, bool callBundleEntry = false);

    /// The loader's handle, null while nothing is open.
    void* GetHandle() const { return mHandle; }
    bool IsLoaded() const { return mHandle != nullptr; }
    bool IsBundle() const { return mIsBundle; }
    /// Message of the last failed open or look-up; empty at first.
    const std::string& GetLastError() const { return mLastError; }

    /// The code file of a bundle folder: <bundle>/Contents/x86_64-linux/<bundle name>.so.
    static std::string BundleCodePath(const std::string& bundlePath);

private:
    void Close();

    void* mHandle = nullptr;
    bool mIsBundle = false;
    std::string mLastError;
};

} // namespace Korvane
