#pragma once
// What a plug-in tells its VST2 entry point (module/VstPluginMain.cpp).

#include <cstdint>

namespace Korvane::Platform
{
struct Vst2EntryInfo
{
    char classId[16];        // the VST3 class that the VST2 effect presents
    int32_t uniqueId;        // the VST2 unique id, four characters big-endian
};

/// Defined by each plug-in that has a VST2 entry.
Vst2EntryInfo GetVst2EntryInfo();
} // namespace Korvane::Platform
