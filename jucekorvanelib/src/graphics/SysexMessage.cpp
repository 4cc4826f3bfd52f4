#include "graphics/SysexMessage.h"

namespace Korvane::JuceKorvaneLib
{

juce::MidiMessage BuildSysexMessage(std::vector<uint8_t>& body)
{
    if (body.empty() || body.front() != 0xF0)
        body.insert(body.begin(), 0xF0);
    body.push_back(0xF7);
    return juce::MidiMessage(body.data(), static_cast<int>(body.size()), 0.0);
}

} // namespace Korvane::JuceKorvaneLib
