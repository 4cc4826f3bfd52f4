#pragma once
// Release notes from the server as a small local HTML page.

#include <string>

namespace Korvane::UpdateManager
{

/// The fixed style header of every release-notes page (196 characters).
extern const char* const ReleaseNotesStyleHeader;

/// Writes the notes (UTF-8 HTML) as the page <type>_<identifier>.html in ReleaseNotesFolder() and
/// answers its "file://" URL; empty when the notes are empty, are not valid UTF-8, the type or
/// identifier is not a plain file name, or the page cannot be written (the last three logged).
/// Typographic quotes become plain ones.
std::string WriteReleaseNotesPage(const std::string& type, const std::string& identifier, const std::string& notes);

/// The same, in a given folder (tests).
std::string WriteReleaseNotesPageIn(const std::string& folder, const std::string& type, const std::string& identifier,
                                    const std::string& notes);

} // namespace Korvane::UpdateManager
