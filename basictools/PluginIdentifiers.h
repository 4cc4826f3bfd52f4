#pragma once
// Class and interface identifiers of the plug-in (wrapper library). Each identifier is four
// 32-bit words; stored, each word is written most significant byte first.

#include <array>
#include <cstdint>

namespace Korvane
{
namespace WrapperLib
{

using ClassIdWords = std::array<uint32_t, 4>;

/// The "Audio Module Class": the text "KorvAVISQtnxProc" as four words.
inline constexpr ClassIdWords AudioModuleClassId = {0x4B6F7276, 0x41564953, 0x51746E78, 0x50726F63};

/// Read by the controller during initialize.
inline constexpr ClassIdWords ControllerInitializeId = {0x66CE0222, 0xEF124867, 0xA29B88E1, 0xF6565E61};
/// The two identifiers the controller's interface query compares.
inline constexpr ClassIdWords ControllerInterfaceIdA = {0x4E93AF45, 0xA4904C68, 0xBF41B535, 0x443028AE};
inline constexpr ClassIdWords ControllerInterfaceIdB = {0x5F2E1675, 0x46C24B61, 0x87684487, 0x53E4FD07};

/// The 16 bytes of an identifier as stored: each word most significant byte first.
constexpr std::array<uint8_t, 16> ClassIdBytes(const ClassIdWords& words)
{
    std::array<uint8_t, 16> bytes {};
    for (std::size_t w = 0; w < 4; ++w)
        for (std::size_t b = 0; b < 4; ++b)
            bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
    return bytes;
}

} // namespace WrapperLib
} // namespace Korvane
