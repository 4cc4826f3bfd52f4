#pragma once
// Element and attribute names of the MIDI configuration files.

namespace Korvane::JuceKorvaneLib::MidiConfigXml
{
inline constexpr const char* kRootNode = "rootnode";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kVersionValue = "2";
inline constexpr const char* kInclude = "include";
inline constexpr const char* kIncludeControllers = "controllers";
inline constexpr const char* kDefaultMidiConfig = "defaultmidiconfig";
inline constexpr const char* kDeprecated = "deprecated";
inline constexpr const char* kDefaultConfigLayout = "defaultconfiglayout";
inline constexpr const char* kLayout = "layout";
inline constexpr const char* kConfig = "config";

inline constexpr const char* kMidiConfig = "midiconfig";
inline constexpr const char* kName = "name";
inline constexpr const char* kFactory = "factory";
inline constexpr const char* kReadOnly = "readonly";

inline constexpr const char* kAssignment = "assignment";
inline constexpr const char* kController = "controller";
inline constexpr const char* kRpn = "rpn";
inline constexpr const char* kNrpn = "nrpn";
inline constexpr const char* kParamId = "paramid";
inline constexpr const char* kParam = "param";
inline constexpr const char* kIsRelative = "isrelative";
inline constexpr const char* kMin = "min";
inline constexpr const char* kMax = "max";
inline constexpr const char* kChannel = "channel";
inline constexpr const char* kTakeover = "takeover";
inline constexpr const char* kIgnore = "ignore";
inline constexpr const char* kEditable = "editable";
inline constexpr const char* kNonExclusive = "non-exclusive-param-assignment";
inline constexpr const char* kSendRpnByAction = "sendrpnbyaction";
} // namespace Korvane::JuceKorvaneLib::MidiConfigXml
