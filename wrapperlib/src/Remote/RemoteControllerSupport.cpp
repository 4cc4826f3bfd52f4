// The console's shared operations: parameter names, MIDI numbers and bytes for the standalone
// host, the macro mapping tree, simulated clicks and the signal command.
#include "Remote/RemoteController.h"

#include "GUI/JucedUIBuilder.h"
#include "Macros/ParamMappingMgr.h"
#include "Params/InstrumentParamDescArray.h"
#include "Remote/RemoteControllerInput.h"
#include "VST3/controller/BaseController.h"

#include <CException.h>
#include <CLog.h>

#include <DeclarativeUI/Builder/SShared.h>
#include <DeclarativeUI/SignalConnector.h>
#include <DeclarativeUI/SmartComponent.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
constexpr uint32_t kSlotStride = 1000000;
constexpr uint32_t kInternalBit = 0x80000000u;
/// No parameter has more mapping targets than this; a manager that says otherwise is not followed.
constexpr uint32_t kMaxMappingTargets = 1024;

/// The length of the MIDI message that a status byte starts (SysEx excluded).
std::size_t MessageLength(unsigned char status)
{
    if (status < 0xC0)
        return 3;
    if (status < 0xE0)
        return 2;
    if (status < 0xF0)
        return 3;
    switch (status)
    {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}
} // namespace

void RemoteInput::SendMouseButton(SmartComponent& component, bool down)
{
    // A press of the left button at the component's origin: an event without any button is no
    // click for the widgets that ask which button went down.
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {},
                                 juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &component, &component, juce::Time(), {}, juce::Time(), 1, false);
    if (down)
        component.mouseDown(event);
    else
        component.mouseUp(event);
}

std::string RemoteController::GetParamDisplayName(unsigned paramId) const
{
    if (mController == nullptr)
        return {};
    const std::string& name = mController->GetParamDescriptor(paramId).mName;
    const uint32_t plain = paramId & ~kInternalBit;
    if (plain >= kSlotStride)
        return MakeSlotParamName(static_cast<int32_t>(plain / kSlotStride), name);
    return name;
}

unsigned char RemoteController::ParseMidiValue(const std::string& text, unsigned char max)
{
    const int value = std::stoi(text);
    const unsigned limit = std::min<unsigned>(max, 127);
    if (static_cast<unsigned>(value) > limit)
        throw std::out_of_range("must be between 0 and " + std::to_string(limit) + ".");
    return static_cast<unsigned char>(value);
}

std::string RemoteController::SendMidiBytes(const std::vector<unsigned char>& bytes)
{
    // The whole text is checked before anything goes: a faulty message sends nothing at all.
    std::vector<std::pair<std::size_t, std::size_t>> messages;
    for (std::size_t at = 0; at < bytes.size();)
    {
        const unsigned char status = bytes[at];
        if (status < 0x80)
            return "Error: bad midi message : should start with a status byte";
        std::size_t length = 0;
        if (status == 0xF0)
        {
            const auto end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), 0xF7);
            if (end == bytes.end())
                return "Error: Unfinished SysEx: missing F7.";
            length = static_cast<std::size_t>(end - bytes.begin()) - at + 1;
        }
        else
        {
            length = MessageLength(status);
            if (bytes.size() - at < length)
                return "Error: bad midi message: length does not match status byte.";
        }
        const std::size_t lastData = status == 0xF0 ? at + length - 1 : at + length;
        for (std::size_t i = at + 1; i < lastData; ++i)
            if (bytes[i] >= 0x80)
                return "Error: bad midi message: data bytes must be below 0x80.";
        messages.emplace_back(at, length);
        at += length;
    }
    if (mController == nullptr || !mController->HasListener())
        return {};
    for (const auto& [at, length] : messages)
    {
        const StandaloneHostNotifier::MidiBlock block {static_cast<int64_t>(length), bytes.data() + at};
        mController->Notify(StandaloneHostNotifier::kMidiMessage, &block, sizeof(block));
    }
    return {};
}

void RemoteController::GetMacroParamNames(std::vector<std::string>& names)
{
    names.clear();
    if (mController == nullptr)
        return;
    std::unordered_set<uint32_t> ids;
    mController->GetParamMappingMgr().CollectMacroParamIds(ids);
    for (const uint32_t id : ids)
        names.push_back(GetParamDisplayName(id));
}

void RemoteController::DumpMacroMapping(std::string& out, unsigned paramId, int depth, const std::string& indent)
{
    std::vector<unsigned> path;
    DumpMacroMappingOnPath(out, paramId, std::min(depth, kMaxMacroDepth), indent, path);
}

void RemoteController::DumpMacroMappingOnPath(std::string& out, unsigned paramId, int depth, const std::string& indent,
                                              std::vector<unsigned>& path)
{
    if (mController == nullptr)
        return;
    out += GetParamDisplayName(paramId) + " (" + std::to_string(mController->GetParamFloatValue(paramId)) + "n)";
    if (std::find(path.begin(), path.end(), paramId) != path.end())
    {
        // A mapping that leads back to a parameter on the path is not followed again.
        out += " [cycle]\n";
        return;
    }
    if (depth <= 0)
    {
        out += "\n";
        return;
    }
    std::vector<uint32_t> targets;
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    uint32_t target = 0;
    for (uint32_t index = 0; index < kMaxMappingTargets && mappings.GetMappedParam(paramId, index, target); ++index)
        targets.push_back(target);
    if (targets.empty())
        out += " -> empty";
    out += "\n";
    path.push_back(paramId);
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        out += indent + "  |-> ";
        const bool last = i + 1 == targets.size();
        DumpMacroMappingOnPath(out, targets[i], depth - 1, indent + (last ? "      " : "  |   "), path);
    }
    path.pop_back();
}

std::string RemoteController::ClickComponent(SmartComponent* component)
{
    if (component == nullptr)
        return "Error: Component doesn't exists ";
    // The component's own handlers may rebuild the GUI and take it away.
    const juce::Component::SafePointer<SmartComponent> alive(component);
    const std::string name = component->getName().toStdString();
    component->mForcedHover = true;
    RemoteInput::SendMouseButton(*component, true);
    if (alive != nullptr)
        RemoteInput::SendMouseButton(*alive, false);
    if (alive != nullptr)
        alive->mForcedHover = false;
    return "MouseClick " + name;
}

JucedUIBuilder* RemoteController::GetUIBuilder() const
{
    if (mController == nullptr || !mController->GetGuiState().HasSlotUIBuilder(0))
        return nullptr;
    return &mController->GetSlotUIBuilder(0);
}

SmartComponent* RemoteController::FindComponent(const std::string& name) const
{
    JucedUIBuilder* builder = GetUIBuilder();
    return builder != nullptr ? builder->GetShared().FindComponent(name) : nullptr;
}

std::string RemoteController::SendSignal(const Tokens& tokens)
{
    if (tokens.size() != 3)
        return "Error: incorrect number of arguments in command 'signal'.\n";
    const std::string& slot = tokens[1];
    const std::string& receiverName = tokens[2];
    const std::string failure = "Error while sending signal : " + receiverName;
    JucedUIBuilder* builder = GetUIBuilder();
    if (builder == nullptr)
        return "Error: BaseController or UIBuilder not ready yet";
    JuceKorvaneLib::DeclarativeUI::Slots* receiver = nullptr;
    try
    {
        receiver = builder->GetShared().GetSlotsOwner(receiverName);
    }
    catch (const CException& e)
    {
        KLOG("gui", kLogError, failure, " - ", e.what());
        return failure;
    }
    if (receiver == nullptr)
        return failure;
    JuceKorvaneLib::DeclarativeUI::SignalConnector connector(*this, *receiver);
    if (!connector.CheckConnection(kSignalKey, slot))
    {
        KLOG("gui", kLogError, "RemoteController:", __LINE__, " [SendSignal] ",
             "RemoteController - Couldn't connect signal ", kSignalKey);
        KLOG("gui", kLogError, "RemoteController:", __LINE__, " [SendSignal] ",
             "RemoteController - Couldn't send signal to : ", receiverName);
        return "Error";
    }
    if (mSignal != nullptr)
        (*mSignal)();
    connector.Disconnect(kSignalKey, slot);
    return slot + receiverName;
}

bool RemoteController::RegisterSignalImpl(const std::string& key)
{
    if (key != kSignalKey)
        return false;
    // The table keeps the first signal registered under a key: it is made once and lives as
    // long as the console.
    if (mSignal == nullptr)
    {
        mSignal = std::make_unique<JuceKorvaneLib::DeclarativeUI::VoidSignal>();
        RegisterSignal(key, JuceKorvaneLib::DeclarativeUI::e_void_void, mSignal.get());
    }
    return true;
}

} // namespace Korvane::WrapperLib
