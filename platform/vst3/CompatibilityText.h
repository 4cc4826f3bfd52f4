#pragma once
// The texts of the plug-in compatibility class: class ids as hexadecimal text, the class id that
// hosts give a VST2 plug-in when a project moves to its VST3 version, and the JSON text itself.

#include "pluginterfaces/base/funknown.h"

#include <cstdint>
#include <string>

namespace Korvane::Platform
{
/// 32 uppercase hexadecimal digits, two per byte, bytes in storage order.
std::string ClassIdToHex(const Steinberg::TUID classId);

/// The class id of a VST2 plug-in as VST3 hosts know it: "565354" (V, S, T), the unique id as
/// eight digits, then the first nine bytes of the lower-cased plug-in name (0 past its end),
/// parsed into a 16-byte id and written back as 32 uppercase digits.
std::string Vst2ReplacementClassId(int32_t vst2UniqueId, const std::string& pluginName);

/// The compatibility JSON: one object whose New member is `newId` and whose Old array holds
/// `oldId`, on one line, with the trailing commas hosts accept.
std::string CompatibilityJson(const std::string& newId, const std::string& oldId);
} // namespace Korvane::Platform
