#pragma once
// Key of one recorded connection: signal owner, signal name, slot owner, bare slot name.

#include <string>
#include <tuple>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

class Signals;
class Slots;

struct ConnectionKey
{
    const Signals* signalOwner = nullptr;
    std::string signalName;
    const Slots* slotOwner = nullptr;
    std::string slotName;

    bool operator<(const ConnectionKey& other) const
    {
        return std::tie(signalOwner, signalName, slotOwner, slotName) <
               std::tie(other.signalOwner, other.signalName, other.slotOwner, other.slotName);
    }
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
