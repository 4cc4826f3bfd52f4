#pragma once
// What the plug-in tells hosts about itself: class ids, names, versions, the VST2 id.

#include "pluginterfaces/base/funknown.h"

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib::PluginIdentity
{
constexpr const char* kPluginName = "Quartonyx Connect";
constexpr const char* kVendor = "Korvane";
constexpr const char* kVendorUrl = "https://www.korvane.com";
constexpr const char* kVendorEmail = "mailto:support@korvane.com";
constexpr const char* kVersion = "3.1.1.1188";
constexpr const char* kSdkVersion = "VST 3.7.5";
constexpr const char* kSubCategories = "Instrument|Synth";
/// The VST2 unique id `Qtnx`, first character in the highest byte.
constexpr int32_t kVst2UniqueId = ('Q' << 24) | ('t' << 16) | ('n' << 8) | 'x';
/// The message shown when the plug-in's version text and its resources' version text differ
/// (compared exactly); empty when they are the same.
std::string VersionMismatchText(const std::string& pluginVersion, const std::string& resourcesVersion);
/// The class id of "Audio Module Class": the 16 characters of "KorvAVISQtnxProc".
const Steinberg::TUID& GetAudioModuleClassId();
} // namespace Korvane::WrapperLib::PluginIdentity
