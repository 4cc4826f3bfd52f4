#pragma once
// Writing a whole file so that readers see either the old or the complete new content.

#include <string>
#include <string_view>

namespace Korvane
{

/// Writes `data` to a temporary file beside `path` (same folder), flushes it to the disk, renames
/// it over `path` and flushes the folder, so that the new name survives a crash; a symbolic link
/// at `path` is followed. Answers false, removes the temporary file and leaves any existing file
/// untouched when a step before the rename fails; a folder that cannot be flushed after it
/// answers false (logged) with the new content in place. An existing file keeps its
/// permissions.
bool WriteFileAtomically(const std::string& path, std::string_view data);

} // namespace Korvane
