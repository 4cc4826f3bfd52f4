// The controller keyboard that initialise picks among the connected ones.

#include "VST3/keyboard/MidiControllerChoice.h"

#include "Midi/IMidiAssignmentManager.h"

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kGenericMidiController = "Generic MIDI Controller";
} // namespace

// The controller keyboard initialise picks: with no keyboard connected the remembered name
// when it is a generic one, else "Generic MIDI Controller"; with one connected, or nothing
// remembered, the first connected; with several and a remembered name, `current` (the
// output manager's current definition).
std::string ChooseMidiController(const std::vector<std::string>& connected, const std::string& remembered,
                                 const std::string& current)
{
    if (connected.empty())
        return JuceKorvaneLib::IsGenericConfigName(remembered) ? remembered : kGenericMidiController;
    if (connected.size() == 1 || remembered.empty())
        return connected.front();
    return current;
}
} // namespace Korvane::WrapperLib
