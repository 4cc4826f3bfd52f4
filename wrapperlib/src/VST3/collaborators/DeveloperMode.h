#pragma once
// Developer mode: a marker file in the maker's data folder turns on the developer's tools, such
// as the exports written to the desktop.

#include <string>

namespace Korvane::WrapperLib
{
/// Whether the developer-mode marker file exists in the maker's data folder.
bool IsDeveloperMode();
/// Where a developer's export named `fileName` goes on the desktop; empty outside developer mode.
std::string DeveloperDesktopFile(const std::string& fileName, const char* what);
} // namespace Korvane::WrapperLib
