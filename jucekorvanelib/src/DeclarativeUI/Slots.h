#pragma once
// The named slots of a GUI object, registered on first lookup.

#include "DeclarativeUI/SignalInfo.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Logs what a UI callback caught instead of letting it leave into JUCE or the host.
void LogCallbackFailure(std::string_view where, const char* what);

/// Runs `call`; a failure it throws (of the preset library's database, of a file...) is logged
/// under `where` and ends here: a UI callback (a slot, a component listener) is where such a
/// failure stops. Message thread.
template <typename F>
void CallGuarded(std::string_view where, F&& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        LogCallbackFailure(where, e.what());
    }
}

/// Table of named slots (std::function values, owned by the table). Connections to these slots
/// track the table's life token, so that a slot is never called once its owner started
/// to go away (ReleaseLifeToken, then destruction). Message thread only.
class Slots
{
public:
    Slots();
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    virtual ~Slots();

    /// Registers the callable under the name; a name already present keeps its first entry and
    /// logs a warning.
    template <typename Sig>
    void RegisterSlot(std::string_view name, int32_t type, std::function<Sig> slot)
    {
        RegisterSlotInfo(name, type, boost::any(GuardSlotCall(std::string(name), std::move(slot))));
    }

    /// Copies the entry of the name, registering it on demand; false (logged) when none.
    bool GetSlot(const std::string& name, SignalInfo& info);
    /// The signature number; throws CException "this slot is not registered: <name>".
    int32_t GetSlotType(const std::string& name);
    bool HasSlot(const std::string& name) const { return FindSlot(name) != nullptr; }

    /// Creates and registers the named slot when this object knows it. The base knows none.
    virtual bool RegisterSlotImpl(const std::string& name);

    /// Token whose expiry disconnects every connection made to these slots (made with the first
    /// connection: most objects, a list's items, are never connected to).
    std::weak_ptr<void> GetLifeToken() const
    {
        if (mLifeToken == nullptr && !mLifeTokenReleased)
            mLifeToken = std::make_shared<char>(0);
        return mLifeToken;
    }
    /// Ends every connection to these slots now (owners call it first in their destructor); a
    /// connection made afterwards is never called.
    void ReleaseLifeToken()
    {
        mLifeTokenReleased = true;
        mLifeToken.reset();
    }

private:
    /// The entry of the name, or null (no registration).
    const SignalInfo* FindSlot(const std::string& name) const;
    void RegisterSlotInfo(std::string_view name, int32_t type, boost::any value);
    /// The slot, called through CallGuarded (a slot with a result is kept as it is).
    template <typename R, typename... Args>
    static std::function<R(Args...)> GuardSlotCall(std::string name, std::function<R(Args...)> slot)
    {
        if constexpr (std::is_void_v<R>)
        {
            if (!slot)
                return slot;
            return [name = std::move(name), slot = std::move(slot)](Args... args) {
                CallGuarded(name, [&] { slot(args...); });
            };
        }
        else
            return slot;
    }

    /// Made at the first registration: most objects (the items of a list) never register a
    /// slot, and an empty table is some fifty bytes of each of them.
    std::unique_ptr<std::unordered_map<std::string, SignalInfo>> mSlots;
    mutable std::shared_ptr<void> mLifeToken;
    bool mLifeTokenReleased = false;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
