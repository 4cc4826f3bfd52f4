#include "actions/ParamActionRegistry.h"

namespace Korvane::WrapperLib
{

ParamActionRegistry& ParamActionRegistry::GetInstance()
{
    static ParamActionRegistry registry;
    return registry;
}

void ParamActionRegistry::Register(const std::string& elementName, ParamActionPlacement placement,
                                   ParamActionCreator creator)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mEntries[elementName] = Entry {placement, std::move(creator)};
}

bool ParamActionRegistry::Unregister(const std::string& elementName)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mEntries.erase(elementName) != 0;
}

std::optional<ParamActionRegistry::Entry> ParamActionRegistry::Find(const std::string& elementName) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mEntries.find(elementName);
    if (found == mEntries.end())
        return std::nullopt;
    return found->second;
}

} // namespace Korvane::WrapperLib
