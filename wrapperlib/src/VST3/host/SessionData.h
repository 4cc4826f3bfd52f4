#pragma once
// The session data that an instance hands the preset manager at the end of initialise.

#include <string>

namespace Korvane::WrapperLib
{
/// The session data JSON text: {"session_data": {"AppName", "Version_Id", "wrapper", "host",
/// "Controller", "is_64"}}, with the host kind the wrapper gave (`hostKind`) and the MIDI
/// controller that initialise chose. Names from the host or the file system may hold any bytes:
/// invalid UTF-8 is replaced, never thrown.
std::string BuildSessionData(const std::string& hostKind, const std::string& chosenMidiController);
} // namespace Korvane::WrapperLib
