#include "synth/GlobalSettings.h"
#include "synth/SynthParamActions.h"

#include "controller/GlobalSettingsProtocol.h"

#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <midi/MidiDevices.h>
#include <sysex/HWHandler.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace Korvane::QuartonyxEditor
{
namespace
{
using Node = rapidxml::xml_node<char>;
using WrapperLib::ParamValue;

constexpr const char* kSynthPortName = "Quartonyx VST";
constexpr const char* kSettingElement = "setting";
constexpr const char* kParamAttribute = "param";
constexpr const char* kSysexIdAttribute = "sysex-id";

/// The synthesizer's entry in the device registry, reached through a counted reference.
GlobalSettings::SynthPort RegistryPort()
{
    auto devices = std::make_shared<CRefCountedSingleton<MidiDevices>::Ref>();
    GlobalSettings::SynthPort port;
    port.output = [devices]() -> std::shared_ptr<MidiOutputPort> {
        MidiDevices* registry = devices->Get();
        MidiDeviceEntry* entry = registry->FindDevice(kSynthPortName);
        return entry != nullptr ? registry->GetOutput(entry) : nullptr;
    };
    port.usable = [devices]() {
        MidiDevices* registry = devices->Get();
        MidiDeviceEntry* entry = registry->FindDevice(kSynthPortName);
        return entry != nullptr && entry->present && registry->GetInput(entry) != nullptr &&
               registry->GetOutput(entry) != nullptr;
    };
    return port;
}
} // namespace

GlobalSettings::GlobalSettings(WrapperLib::IParamActionHost& host, SynthPort port) : mHost(host), mPort(std::move(port))
{
    if (!mPort.output || !mPort.usable)
        mPort = RegistryPort();
}

void GlobalSettings::Register(SynthParamActionRegistry& registry)
{
    registry.Register("global_settings_link", [](const SynthParamActionArgs& a) {
        std::unique_ptr<GlobalSettings> settings = Create(a.node, a.nameToId, a.host, a.constants, a.context.port);
        // The controller keeps the settings it asks the synthesizer for (not owned).
        if (a.context.globalSettings != nullptr)
            *a.context.globalSettings = settings.get();
        return settings;
    });
}

std::unique_ptr<GlobalSettings> GlobalSettings::Create(const Node& node,
                                                       const WrapperLib::ParamNameToIdFunction& nameToId,
                                                       WrapperLib::IParamActionHost& host,
                                                       const std::map<std::string, std::string>& constants,
                                                       SynthPort port)
{
    std::unique_ptr<GlobalSettings> settings(new GlobalSettings(host, std::move(port)));
    settings->SetAttributes(node, nameToId, constants);
    return settings;
}

GlobalSettings::~GlobalSettings()
{
    if (mInputSubscribed)
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->UnsubscribeMidiCallback(this, kSynthPortName);
    }
    for (const auto& [id, setting] : mSettings)
        StopListeningToParam(id);
}

void GlobalSettings::SetAttributes(const Node& node, const WrapperLib::ParamNameToIdFunction& nameToId,
                                   const std::map<std::string, std::string>& constants)
{
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name(child->name(), child->name_size());
        if (name != kSettingElement)
            throw CException("[GlobalSettings] Unknown node " + std::string(name), "SetAttributes", 161);
        const std::string param = XMLUtils::GetRequiredAttributeString(kParamAttribute, child, nullptr, constants);
        const uint32_t id = nameToId ? nameToId(param) : WrapperLib::kNoParamId;
        if (id == WrapperLib::kNoParamId)
            throw CException("[GlobalSettings] Unknown parameter " + param, "SetAttributes", __LINE__);
        const std::string sysexId =
            XMLUtils::GetRequiredAttributeString(kSysexIdAttribute, child, nullptr, constants);
        const auto setting = static_cast<uint8_t>(std::strtoul(sysexId.c_str(), nullptr, 16) & 0xFF);
        mHost.AddParamListener(id, this);
        mSettings.emplace(id, setting);
    }
}

uint32_t GlobalSettings::ItemCount(uint32_t id) const
{
    const WrapperLib::ParamDescriptor& descriptor = mHost.GetParamDescriptor(id);
    return descriptor.mItemList != nullptr ? static_cast<uint32_t>(descriptor.mItemList->size()) : 0u;
}

void GlobalSettings::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    if (origin < 11)
        return;
    const auto found = mSettings.find(id);
    if (found == mSettings.end())
        return;
    const std::shared_ptr<MidiOutputPort> output = mPort.output();
    if (output == nullptr)
        return;
    const uint8_t item = GlobalSettingsProtocol::ItemForValue(value.GetFloat(), ItemCount(id));
    const std::vector<uint8_t> message = GlobalSettingsProtocol::SetMessage(found->second, item);
    std::lock_guard<std::recursive_mutex> lock(SysexLayer::GetTransferLock());
    output->Send(message.data(), message.size());
}

void GlobalSettings::InstanceStateChanged(Utils::InstanceState state)
{
    if (state != Utils::InstanceState::ActiveConnected)
    {
        mSynthConnected = false;
        return;
    }
    const bool usable = mPort.usable();
    if (usable == mSynthConnected)
        return;
    mSynthConnected = usable;
    if (!usable)
        return;
    const std::shared_ptr<MidiOutputPort> output = mPort.output();
    if (output == nullptr)
        return;
    for (const auto& [id, setting] : mSettings)
    {
        mWaitingForReply = true;
        std::lock_guard<std::recursive_mutex> lock(SysexLayer::GetTransferLock());
        const std::vector<uint8_t> request = GlobalSettingsProtocol::RequestMessage(setting);
        output->Send(request.data(), request.size());
        const auto start = std::chrono::steady_clock::now();
        bool answered = false;
        for (;;)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            if (!mWaitingForReply)
            {
                answered = true;
                break;
            }
            if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kReplyTimeoutMs))
                break;
        }
        if (!answered)
        {
            KLOG("preset", kLogError, "[Global Settings] Hardware never responded when requesting setting '",
                 mHost.GetParamDescriptor(id).mName, "' sysex number ", static_cast<int>(setting));
            mWaitingForReply = false;
            return;
        }
    }
}

void GlobalSettings::handleIncomingMidiMessage(MidiInputPort*, const juce::MidiMessage& message)
{
    const auto reply = GlobalSettingsProtocol::ParseReply(message.getRawData(),
                                                          static_cast<std::size_t>(message.getRawDataSize()));
    if (!reply)
        return;
    bool matched = false;
    for (const auto& [id, setting] : mSettings)
    {
        if (setting != reply->setting)
            continue;
        ParamValue value(GlobalSettingsProtocol::ValueForItem(reply->item, ItemCount(id)));
        mHost.BeginParamEdit(2, id);
        mHost.PostParamValue(2, id, value); // the MIDI input's thread
        mHost.EndParamEdit(2, id);
        matched = true;
    }
    if (matched)
        mWaitingForReply = false;
}
} // namespace Korvane::QuartonyxEditor
