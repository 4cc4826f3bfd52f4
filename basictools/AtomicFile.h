#pragma once
// Writing a whole file so that readers see either the old or the complete new content.

#include <string>
#include <string_view>

namespace Korvane
{

/// Writes `data` to a temporary file beside `path` (same folder), flushes it to the disk and
/// renames it over `path`; a symbolic link at `path` is followed. Answers false, removes the
/// temporary file and leaves any existing file untouched when a step fails. An existing file
/// keeps its permissions.
bool WriteFileAtomically(const std::string& path, std::string_view data);

} // namespace Korvane
