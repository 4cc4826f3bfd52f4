#pragma once
// The 64-bit djb2 hash by which layout element names are dispatched.

#include <cstdint>
#include <string_view>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// h = 5381; for each byte taken as a signed char, h = h * 33 + byte (modulo 2^64).
constexpr uint64_t ElementHash(std::string_view name)
{
    uint64_t h = 5381;
    for (const char c : name)
        h = h * 33u + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
    return h;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
