#include "SharedLibrary.h"
#include "PathFunctions.h"

#include <cstdio>
#include <dlfcn.h>

namespace Korvane
{
namespace
{
std::string LoaderError()
{
    const char* text = ::dlerror();
    return text ? std::string(text) : std::string("unknown dynamic loader error");
}

/// Absolute, or a bare name that the dynamic loader looks up in the system's folders.
bool IsLoadablePath(const std::string& path)
{
    return !path.empty() && (path[0] == '/' || path.find('/') == std::string::npos);
}
} // namespace

SharedLibrary::~SharedLibrary()
{
    Close();
}

void SharedLibrary::Close()
{
    if (mHandle != nullptr)
        ::dlclose(mHandle);
    mHandle = nullptr;
}

std::string SharedLibrary::BundleCodePath(const std::string& bundlePath)
{
    std::string bundle = bundlePath;
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    return bundle + "/Contents/x86_64-linux/" + RemoveExtension(GetFileName(bundle)) + ".so";
}

bool SharedLibrary::LoadLib(const char* path, bool isBundle)
{
    Close(); // a library already held is closed, not leaked
    mIsBundle = isBundle;
    const std::string requested = path ? path : "";
    const std::string file = isBundle ? BundleCodePath(requested) : requested;
    if (isBundle && (requested.empty() || requested[0] != '/'))
    {
        mLastError = "Bundle path must be absolute: " + requested;
        return false;
    }
    if (!IsLoadablePath(file))
    {
        mLastError = "Library path must be absolute: " + requested;
        return false;
    }
    ::dlerror();
    mHandle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (mHandle == nullptr)
        mLastError = LoaderError();
    return mHandle != nullptr;
}

void* SharedLibrary::GetFunction(const char* name, bool callBundleEntry)
{
    if (mHandle == nullptr || name == nullptr)
        return nullptr;
    if (mIsBundle && callBundleEntry)
    {
        using EntryFunction = bool (*)(void*);
        void* entry = ::dlsym(mHandle, "ModuleEntry");
        if (entry == nullptr)
            entry = ::dlsym(mHandle, "bundleEntry");
        if (entry == nullptr)
        {
            std::printf("Bundle Entry not found\n");
        }
        else if (!reinterpret_cast<EntryFunction>(entry)(mHandle))
        {
            std::printf("FAILED what happened here ??? \n");
            Close();
            return nullptr;
        }
    }
    ::dlerror();
    void* function = ::dlsym(mHandle, name);
    if (function == nullptr)
    {
        mLastError = LoaderError();
        if (mIsBundle)
            std::printf("Function not found %s\n", name);
    }
    return function;
}

} // namespace Korvane
