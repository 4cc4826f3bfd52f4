#pragma once
// What a benchmark that hosts a bundle through JUCE's VST3 hosting needs around it: JUCE's message
// thread, the VST3 format and a private, empty virtual MIDI port folder, so that the product finds
// no synthesizer.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace QnxBench
{
/// One per row or benchmark (the module is unloaded when the toolkit shuts down). `prefix` names
/// the port folder below /tmp.
struct HostEnvironment
{
    explicit HostEnvironment(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
        {
            folder = pattern;
            ::setenv("QUARTONYX_VIRTUAL_MIDI_DIR", folder.c_str(), 1);
        }
    }
    ~HostEnvironment()
    {
        if (!folder.empty())
            ::rmdir(folder.c_str());
    }
    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;

    std::string folder;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
};
} // namespace QnxBench
