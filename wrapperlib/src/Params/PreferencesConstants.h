#pragma once
// Element and attribute names of the preferences file.

namespace Korvane::WrapperLib::PreferencesXml
{
constexpr const char* kRoot = "rootnode";
constexpr const char* kParam = "param";
constexpr const char* kGui = "gui";
constexpr const char* kGuiString = "guiStr";
constexpr const char* kName = "name";
constexpr const char* kValue = "value";
constexpr const char* kData = "data";
constexpr const char* kFileName = "plugin.pref.xml";
constexpr const char* kProductFolder = "Quartonyx Connect";
} // namespace Korvane::WrapperLib::PreferencesXml
