#pragma once
// A table of creators keyed by the hash of a layout element name; every hit is confirmed by the
// name itself, so two names that share a hash never select each other's creator.

#include "DeclarativeUI/Builder/ElementHash.h"

#include <CException.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Element name -> creator. Each widget or action family registers its own entries.
/// Filled before builds run; read on the message thread.
template <typename Creator>
class ElementRegistry
{
public:
    /// Adds a creator; registering a name twice is a programming error (CException).
    void Register(std::string_view elementName, Creator creator)
    {
        auto& bucket = mEntries[ElementHash(elementName)];
        for (const auto& entry : bucket)
            if (entry.first == elementName)
                KORVANE_THROW("Element " + std::string(elementName) + " registered twice");
        bucket.emplace_back(std::string(elementName), std::move(creator));
        ++mCount;
    }

    /// The creator of the name, or null when the name is unknown.
    const Creator* Find(std::string_view elementName) const
    {
        if (elementName.empty())
            return nullptr;
        const auto bucket = mEntries.find(ElementHash(elementName));
        if (bucket == mEntries.end())
            return nullptr;
        for (const auto& entry : bucket->second)
            if (entry.first == elementName)
                return &entry.second;
        return nullptr;
    }

    bool Contains(std::string_view elementName) const { return Find(elementName) != nullptr; }
    std::size_t Size() const { return mCount; }

private:
    std::unordered_map<uint64_t, std::vector<std::pair<std::string, Creator>>> mEntries;
    std::size_t mCount = 0;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
