#pragma once
// One entry of a named signal or slot table.

#include <boost/any.hpp>

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Name, signature number and value: a pointer to the signal object (signals) or the
/// std::function itself (slots). The value's type always matches the number.
struct SignalInfo
{
    std::string name;
    int32_t type = 0;
    boost::any value;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
