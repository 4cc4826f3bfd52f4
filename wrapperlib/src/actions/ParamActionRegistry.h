#pragma once
// The table of action element names and the creators of their classes.

#include "actions/IParamAction.h"

#include <rapidxml.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::WrapperLib
{
class IParamActionHost;
struct SlotParamActions;

/// Where the builder keeps what a creator made.
enum class ParamActionPlacement
{
    ActionList,     ///< appended to the slot's actions
    LockList,       ///< appended to the slot's locks
    SamplesManager, ///< replaces the slot's samples manager
    EngineCache,    ///< replaces the slot's engine cache
    VoiceLimiter    ///< kept only when the slot has none yet
};

/// Everything a creator may read while it builds one action.
struct ParamActionCreateArgs
{
    const rapidxml::xml_node<char>& node;
    const std::string& elementName;
    const ParamNameToIdFunction& nameToId;
    IParamActionHost& host;
    JuceKorvaneLib::DeclarativeUI::SShared& shared;
    SlotParamActions& slot;
};

/// Builds one action from its element; may answer none. Configuration errors throw CException.
using ParamActionCreator = std::function<std::unique_ptr<IParamAction>(const ParamActionCreateArgs&)>;

/// Element name -> (placement, creator). Each action family registers its names where it lives;
/// the builder knows no action class. Thread-safe.
class ParamActionRegistry
{
public:
    struct Entry
    {
        ParamActionPlacement placement = ParamActionPlacement::ActionList;
        ParamActionCreator creator;
    };

    /// The process-wide table used by the controller.
    static ParamActionRegistry& GetInstance();

    /// Adds or replaces the creator of an element name.
    void Register(const std::string& elementName, ParamActionPlacement placement, ParamActionCreator creator);
    /// Removes an element name; false when it was not registered.
    bool Unregister(const std::string& elementName);
    /// The entry of an element name, compared as a whole string.
    std::optional<Entry> Find(const std::string& elementName) const;

private:
    mutable std::mutex mMutex;
    std::unordered_map<std::string, Entry> mEntries;
};

} // namespace Korvane::WrapperLib
