#pragma once
// The named signals of a GUI object, registered on first lookup.

#include "DeclarativeUI/ConnectionKey.h"
#include "DeclarativeUI/SignalInfo.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Table of named signals. The signals belong to the registering object; the table holds
/// pointers. The connection table records every connection made from these signals; the
/// signals disconnect everything when they die with their owner. Message thread only.
class Signals
{
public:
    Signals() = default;
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;
    virtual ~Signals();

    /// Registers a signal object under the name; a name already present keeps its first entry
    /// and logs a warning.
    template <typename SignalT>
    void RegisterSignal(std::string_view name, int32_t type, SignalT* signal)
    {
        RegisterSignalInfo(name, type, boost::any(signal));
    }

    /// Copies the entry of the name, registering it on demand; false (logged) when none.
    bool GetSignal(const std::string& name, SignalInfo& info);
    /// The signature number; throws CException "this signal is not registered: <name>".
    int32_t GetSignalType(const std::string& name);
    /// True when the name is in the table (no registration).
    bool HasSignal(const std::string& name) const { return FindSignal(name) != nullptr; }

    /// Creates and registers the named signal when this object knows it. The base knows none.
    virtual bool RegisterSignalImpl(const std::string& name);

    std::map<ConnectionKey, boost::signals2::connection>& GetConnections() { return Made().connections; }
    /// Disconnects every connection recorded for this object's signals.
    void DisconnectAll();

private:
    struct Tables
    {
        std::unordered_map<std::string, SignalInfo> signals;
        std::map<ConnectionKey, boost::signals2::connection> connections;
    };
    /// The entry of the name, or null (no registration).
    const SignalInfo* FindSignal(const std::string& name) const;
    Tables& Made();
    void RegisterSignalInfo(std::string_view name, int32_t type, boost::any value);

    /// Made at the first registration or connection: most objects (the items of a list) have
    /// neither, and the two empty tables are a hundred bytes of each of them.
    std::unique_ptr<Tables> mTables;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
