#include "Midi/MidiActionHandlers.h"

#include "Midi/MidiRpnOutput.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
namespace
{
using Bytes = std::vector<uint8_t>;

void Send(const MidiOutputRef& port, const Bytes& bytes)
{
    SendMIDIMessage(port, juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size())));
}

std::string ItemListText(const std::vector<int32_t>& items)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text << (i ? "," : "") << items[i];
    return text.str();
}

int32_t OnValueOr127(const SMidiControllerAction& action)
{
    return action.mOnValue == -1 ? 127 : action.mOnValue;
}

/// Entry of a list selected by x: trunc(x * count) limited to the list.
std::size_t SelectedEntry(float x, std::size_t count)
{
    return static_cast<std::size_t>(MidiActionStepValue(x, static_cast<int32_t>(count)));
}

uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t SubCommandOrZero(const SMidiControllerAction& action)
{
    return action.mSubCommandId < 0 ? 0 : LowByte(action.mSubCommandId);
}

Bytes ValueFrame(const SMidiControllerAction& action, const OutputMidiManager& manager, int32_t item, int32_t value)
{
    if (action.mProtocolVersion == 1)
        return {0xF0, 0x00, 0x20, 0x6B, 0x02, 0x02, 0x03, static_cast<uint8_t>(item & 0x7F),
                static_cast<uint8_t>(value & 0x7F), 0xF7};
    return {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x02, LowByte(manager.GetPatchIdSetValues()),
            SubCommandOrZero(action), LowByte(item), LowByte(value), 0xF7};
}

Bytes LedFrame(const SMidiControllerAction& action, const OutputMidiManager& manager, int32_t item, int32_t value)
{
    if (action.mProtocolVersion == 1)
        return {0xF0, 0x00, 0x20, 0x6B, 0x02, 0x08, 0x03, static_cast<uint8_t>(item & 0x7F),
                static_cast<uint8_t>(value & 0x7F), 0xF7};
    return {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x02, LowByte(manager.GetPatchIdGlobal()), 0x10, LowByte(item),
            LowByte(value), 0xF7};
}

Bytes WideFrame(const SMidiControllerAction& action, const OutputMidiManager& manager, int32_t item, int32_t value)
{
    return {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x0A, LowByte(manager.GetPatchIdSetValues()),
            SubCommandOrZero(action), LowByte(item), static_cast<uint8_t>((value >> 7) & 0x7F),
            static_cast<uint8_t>(value & 0x7F), 0xF7};
}

/// Sends the item list's selection: every item of the list to 0, then the item that x selects to
/// `onValue` (item 0 stands for "no item" and is never sent). `who` and `what` name the handler
/// and its values in the log ("SetLed", "LED").
template <typename Frame>
void SendSelection(const MidiOutputRef& port, const SMidiControllerAction& action, float x, const char* who,
                   const char* what, int32_t onValue, Frame frame)
{
    const int32_t selected = action.mItemIds[SelectedEntry(x, action.mItemIds.size())];
    KLOG("midi", kLogDebug, who, ": set itemids [", ItemListText(action.mItemIds), "] ", what, "s to 0.");
    for (int32_t item : action.mItemIds)
        if (item != 0)
            Send(port, frame(item, 0));
    if (selected != 0)
    {
        KLOG("midi", kLogDebug, who, ": set itemid ", selected, " ", what, " to ", onValue);
        Send(port, frame(selected, onValue));
    }
}

/// A value action: a single item takes its on value, else x in `steps` steps; an item list sends
/// its selection with `listOnValue`. `who` names the handler in the log.
template <typename Frame>
void SendValue(const MidiOutputRef& port, const SMidiControllerAction& action, float x, const char* who,
               int32_t steps, int32_t listOnValue, Frame frame)
{
    if (!action.HasItemList())
    {
        const int32_t v = action.mOnValue >= 0
                              ? action.mOnValue
                              : MidiActionStepValue(x, action.mDiscreteValueCount > 0 ? action.mDiscreteValueCount : steps);
        KLOG("midi", kLogDebug, who, ": itemid ", action.mItemId, ", value ", v, " (float val: ", x, ")");
        Send(port, frame(static_cast<int32_t>(action.mItemId), v));
        return;
    }
    if (action.mItemIds.empty())
        return;
    if (action.mMultipleItems)
    {
        KLOG("midi", kLogError, who, ": mUseMultipleItems support not implemented.");
        return;
    }
    SendSelection(port, action, x, who, "value", listOnValue, frame);
}

void SetValue(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
              OutputMidiManager& manager)
{
    SendValue(port, action, value.GetFloat(), "SetValue", 128, OnValueOr127(action),
              [&](int32_t item, int32_t v) { return ValueFrame(action, manager, item, v); });
}

void SetLed(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
            OutputMidiManager& manager)
{
    const float x = value.GetFloat();
    if (!action.HasItemList())
    {
        const int32_t led = x > 0.5f ? OnValueOr127(action) : 0;
        KLOG("midi", kLogDebug, "SetLed: itemid ", action.mItemId, ", LED value ", led, " (float val: ", x, ")");
        Send(port, LedFrame(action, manager, static_cast<int32_t>(action.mItemId), led));
        return;
    }
    if (action.mItemIds.empty())
        return;
    SendSelection(port, action, x, "SetLed", "LED", OnValueOr127(action),
                  [&](int32_t item, int32_t v) { return LedFrame(action, manager, item, v); });
}

void SetLedColor(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
                 OutputMidiManager& manager)
{
    const float x = value.GetFloat();
    const int32_t colour = OnValueOr127(action);
    auto frame = [&](int32_t item, int32_t v) {
        return Bytes {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x02, LowByte(manager.GetPatchIdGlobal()), 0x11,
                      LowByte(item), LowByte(v), 0xF7};
    };
    if (!action.HasItemList())
    {
        const int32_t v = x > 0.5f ? colour : 0;
        KLOG("midi", kLogDebug, "SetLedColor: itemid ", action.mItemId, ", LED color", v, " (float val: ", x, ")");
        Send(port, frame(static_cast<int32_t>(action.mItemId), v));
        return;
    }
    if (action.mItemIds.empty())
        return;
    KLOG("midi", kLogDebug, "SetLed: set itemids [", ItemListText(action.mItemIds), "] LEDs color to ", colour);
    for (int32_t item : action.mItemIds)
        if (item != 0)
            Send(port, frame(item, colour));
}

void SetValueWide(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
                  OutputMidiManager& manager)
{
    SendValue(port, action, value.GetFloat(), "SetValueWide", 16384, action.mOnValue,
              [&](int32_t item, int32_t v) { return WideFrame(action, manager, item, v); });
}

void DisplayString(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
                   OutputMidiManager& manager)
{
    const Bytes bytes = BuildDisplayStringFrame(action, value, manager.GetPatchIdGlobal());
    if (!bytes.empty())
        Send(port, bytes);
}

void ScreenTextMasked(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
                      OutputMidiManager& manager)
{
    // Every screen message starts with its command and carries a non-zero byte (a text, a
    // colour channel, a command above 0). Zero bytes only are the display parameter's default,
    // which nothing has drawn yet: it reaches the keyboard when the parameters are announced
    // again (an editor opening), and the keyboard would take it for a broken screen.
    const uint8_t* const begin = value.GetData();
    if (value.IsData() && value.GetSize() != 0
        && std::all_of(begin, begin + value.GetSize(), [](uint8_t byte) { return byte == 0; }))
        return;
    Bytes bytes {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, LowByte(manager.GetPatchIdGlobal()),
                 LowByte(action.mSubCommandId)};
    const uint8_t* data = value.GetData();
    for (std::size_t i = 0; i < value.GetSize(); ++i)
        bytes.push_back(data[i] & 0x7F);
    bytes.push_back(0xF7);
    Send(port, bytes);
}

/// Reads "#RRGGBB[,n]": hexadecimal digits of the colour part, decimal number after the comma.
bool ParseColourString(const std::string& text, uint32_t& colour, int32_t& number)
{
    const std::size_t comma = text.find(',');
    const juce::String colourPart = juce::String::fromUTF8(text.substr(0, comma).c_str());
    colour = 0;
    for (auto c : colourPart)
    {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = static_cast<int>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<int>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<int>(c - 'A' + 10);
        if (digit >= 0)
            colour = (colour << 4) + static_cast<uint32_t>(digit);
    }
    number = 0;
    if (comma == std::string::npos)
        return true;
    try
    {
        number = std::stoi(text.substr(comma + 1));
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void SetLedColorString(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
                       OutputMidiManager& manager)
{
    if (action.HasItemList() || action.mValueStrings.empty())
        return;
    const std::string& text = action.mValueStrings[SelectedEntry(value.GetFloat(), action.mValueStrings.size())];
    KLOG("midi", kLogDebug, "SetLedColorString: itemid ", action.mItemId, ", LED color", text);
    if (action.mProtocolVersion == 2)
    {
        Bytes bytes {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x04, LowByte(manager.GetPatchIdGlobal()), 0x16,
                     LowByte(static_cast<int32_t>(action.mItemId))};
        bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(text.size(), 98)));
        bytes.push_back(0xF7);
        Send(port, bytes);
        return;
    }
    uint32_t colour = 0;
    int32_t number = 0;
    if (!ParseColourString(text, colour, number))
    {
        KLOG("midi", kLogError, "SetLedColorString: bad colour string '", text, "'");
        return;
    }
    auto channel = [](uint32_t c) {
        // the factor is the single-precision value 0x3EFCFCFE
        return static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(c & 0xFF) * 0.49411768f + 1.0f));
    };
    Send(port, Bytes {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, LowByte(manager.GetPatchIdGlobal()), 0x03,
                      LowByte(static_cast<int32_t>(action.mItemId)), channel(colour >> 16), channel(colour >> 8),
                      channel(colour), LowByte(number), 0xF7});
}

void Ping(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue&,
          OutputMidiManager& manager)
{
    Send(port, Bytes {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, LowByte(manager.GetPatchIdGlobal()),
                      LowByte(action.mSubCommandId), LowByte(static_cast<int32_t>(action.mItemId)), 0xF7});
}

void SetProperty(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
                 OutputMidiManager& manager)
{
    const int32_t v = MidiActionStepValue(value.GetFloat(), action.mDiscreteValueCount > 0 ? action.mDiscreteValueCount : 128);
    auto frame = [&](int32_t item) {
        return Bytes {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, LowByte(manager.GetPatchIdSetValues()),
                      LowByte(action.mSubCommandId), LowByte(item), action.mIndex, LowByte(v), 0x00, 0xF7};
    };
    if (!action.HasItemList())
    {
        Send(port, frame(static_cast<int32_t>(action.mItemId)));
        return;
    }
    if (action.mItemIds.empty())
        return;
    if (!action.mMultipleItems)
    {
        KLOG("midi", kLogError, "SetProperty: Group ids classic behavior not implemented.");
        return;
    }
    for (int32_t item : action.mItemIds)
        Send(port, frame(item));
}

void Rpn(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
         OutputMidiManager& manager)
{
    SendRPNOrNRPN(false, port, action, value, manager);
}

void Nrpn(const MidiOutputRef& port, const SMidiControllerAction& action, const ParamValue& value,
          OutputMidiManager& manager)
{
    SendRPNOrNRPN(true, port, action, value, manager);
}

constexpr MidiActionHandler kHandlers[kMidiActionKindCount][3] = {
    {SetValue, SetValue, nullptr},
    {SetLed, SetLed, nullptr},
    {nullptr, SetLedColor, nullptr},
    {nullptr, DisplayString, ScreenTextMasked},
    {nullptr, nullptr, nullptr},
    {Rpn, Rpn, Rpn},
    {Nrpn, Nrpn, Nrpn},
    {nullptr, SetValueWide, nullptr},
    {nullptr, SetLedColorString, SetLedColorString},
    {nullptr, nullptr, Ping},
    {nullptr, nullptr, SetProperty},
};
} // namespace

std::vector<uint8_t> BuildDisplayStringFrame(const SMidiControllerAction&, const ParamValue& value, int32_t patchIdGlobal)
{
    if (value.IsFloat() || value.GetSize() == 0)
        return {};
    const uint8_t* data = value.GetData();
    const std::size_t size = value.GetSize();
    KLOG("midi", kLogDebug, "DisplayString: value ", std::string(reinterpret_cast<const char*>(data), size));
    if (data[0] == 0 && (size < 2 || data[1] == 0))
        return {};
    KLOG("midi", kLogInfo, "[DisplayString] ", std::string(reinterpret_cast<const char*>(data), size));
    std::vector<uint8_t> bytes {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x04, static_cast<uint8_t>(patchIdGlobal & 0xFF), 0x60};
    // Every byte travels inside the SysEx frame: its high bit is cleared (a text byte 0xF7
    // would end the frame, others above 0x7F are no SysEx data).
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 99); ++i)
        bytes.push_back(data[i] & 0x7F);
    bytes.push_back(0xF7);
    return bytes;
}

MidiActionHandler GetMidiActionHandler(uint64_t kind, uint64_t version)
{
    if (kind >= kMidiActionKindCount || version < 1 || version > 3)
        return nullptr;
    return kHandlers[kind][version - 1];
}

int32_t MidiActionStepValue(float x, int32_t count)
{
    if (count <= 0)
        return 0;
    const double scaled = std::trunc(static_cast<double>(x) * count);
    if (!(scaled >= 0.0)) // also NaN
        return 0;
    if (scaled > count - 1)
        return count - 1;
    return static_cast<int32_t>(scaled);
}
} // namespace Korvane::WrapperLib
