#pragma once
// The X display the user named for the updater, and what the updater does so that the toolkit
// opens that one or none.

#include <string>

namespace Korvane::Updater
{

/// The display the user named: DISPLAY as the updater was started with, empty when it is unset
/// or empty.
std::string UserDisplay();

/// Call once before the toolkit starts, while the process has one thread. With no display named,
/// the toolkit would open ":0.0" on its own: a server the user did not name, maybe another
/// program's, and when that server goes the X library ends the process in the middle of the
/// update. The toolkit is then given a display name that names no server, so it opens none.
void KeepToolkitToUserDisplay();

/// Gives DISPLAY back as the user set it (unset, empty or its value); called before the product is
/// relaunched, which inherits the environment.
void RestoreUserDisplay();

/// Call on the message thread once the toolkit has opened the user's display. A connection to it
/// that breaks ends the process (the X library's rule): standard error and the log say so, and the
/// process ends at once with status 1, its objects left to the system rather than destroyed under
/// the download and install threads.
void ReportLostDisplay();

} // namespace Korvane::Updater
