#include "KorvaneProcessor/content/MultiThreadLoader.h"

#include <CLog.h>

#include <exception>
#include <map>
#include <memory>
#include <mutex>

namespace Korvane
{
namespace
{
struct LoadEntry
{
    std::mutex mutex;
    int32_t result = MultiThreadLoader::kNotRead;
};

// Entries are created on the first load of a path and kept for the life of the process, so a
// result (also a failure) is remembered.
struct LoadRegistry
{
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<LoadEntry>> entries;
};

LoadRegistry& GetRegistry()
{
    static LoadRegistry registry;
    return registry;
}
} // namespace

MultiThreadLoader::~MultiThreadLoader() = default;

int32_t MultiThreadLoader::Load(const std::string& path, const std::string& hostKind)
{
    LoadRegistry& registry = GetRegistry();
    std::unique_lock<std::mutex> registryLock(registry.mutex);
    std::unique_ptr<LoadEntry>& slot = registry.entries[path];
    if (!slot)
        slot = std::make_unique<LoadEntry>();
    LoadEntry& entry = *slot;
    std::lock_guard<std::mutex> entryLock(entry.mutex);
    registryLock.unlock();

    if (entry.result != kNotRead)
        return entry.result;

    mPath = path;
    try
    {
        entry.result = ReadContent(hostKind);
    }
    catch (const std::exception& e)
    {
        KLOG("description", 4, "[XML] Error on parse file ", path, " : ", e.what());
        entry.result = kFailed;
    }
    catch (...)
    {
        KLOG("description", 4, "[XML] Error on parse file ", path);
        entry.result = kFailed;
    }
    if (entry.result == kNotRead)
        entry.result = kFailed;
    return entry.result;
}
} // namespace Korvane
