#pragma once
// The parameters that stand for the synthesizer's global settings, kept in step with it over
// the global-settings SysEx messages ("global_settings_link").

#include "actions/IParamActionHost.h"
#include "controller/InstanceState.h"

#include <midi/MidiPort.h>

#include <rapidxml.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Korvane::QuartonyxEditor
{
class SynthParamActionRegistry;
/// Sends a parameter's item to the synthesizer when it changes, asks the synthesizer for every
/// setting when the instance becomes the connected one, and applies the replies.
class GlobalSettings : public WrapperLib::IParamAction,
                       public Utils::IInstanceStateListener,
                       public MidiPortCallback
{
public:
    /// The synthesizer's port as the settings use it: its output (null when there is none) and
    /// whether input and output are both open. The default goes through the device registry.
    struct SynthPort
    {
        std::function<std::shared_ptr<MidiOutputPort>()> output;
        std::function<bool()> usable;
    };
    /// How long a request waits for its reply, in 50 ms steps.
    static constexpr int kReplyTimeoutMs = 500;
    static constexpr int kPollMs = 50;

    /// Reads the "setting" children ("param", hexadecimal "sysex-id") and listens to their
    /// parameters. Configuration errors throw CException.
    static std::unique_ptr<GlobalSettings> Create(const rapidxml::xml_node<char>& node,
                                                  const WrapperLib::ParamNameToIdFunction& nameToId,
                                                  WrapperLib::IParamActionHost& host,
                                                  const std::map<std::string, std::string>& constants,
                                                  SynthPort port = {});
    /// Registers "global_settings_link" with the product's action table.
    static void Register(SynthParamActionRegistry& registry);
    ~GlobalSettings() override;

    /// Sends the set message for a change made by the user (origin 11 and up). Any thread.
    void onParamChanged(uint32_t id, const WrapperLib::ParamValue& value, int origin) override;
    /// On the transition to the connected state with a usable port, requests every setting in
    /// turn, each waiting up to 500 ms for its reply. Message thread.
    void InstanceStateChanged(Utils::InstanceState state) override;
    /// Applies a reply to every parameter of its setting. MIDI input thread.
    void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message) override;

    const std::map<uint32_t, uint8_t>& GetSettings() const { return mSettings; }
    bool IsInputSubscribed() const { return mInputSubscribed; }
    void SetInputSubscribed(bool subscribed) { mInputSubscribed = subscribed; }

private:
    GlobalSettings(WrapperLib::IParamActionHost& host, SynthPort port);
    void SetAttributes(const rapidxml::xml_node<char>& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                       const std::map<std::string, std::string>& constants);
    uint32_t ItemCount(uint32_t id) const;

    WrapperLib::IParamActionHost& mHost;
    SynthPort mPort;
    std::map<uint32_t, uint8_t> mSettings;
    bool mSynthConnected = false;
    std::atomic<bool> mWaitingForReply {false};
    bool mInputSubscribed = false;
};
} // namespace Korvane::QuartonyxEditor
