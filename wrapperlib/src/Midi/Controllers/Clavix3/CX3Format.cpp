#include "Midi/Controllers/Clavix3/CX3Format.h"

#include <array>
#include <cmath>

namespace Korvane::WrapperLib
{
uint8_t ScaleColourChannel(uint32_t channel)
{
    constexpr float kChannelScale = 0.49411768f;
    return static_cast<uint8_t>(std::trunc(static_cast<float>(channel & 0xFFu) * kChannelScale + 1.0f));
}

SysexBytes SerializePropertyMessage(const PropertyMessage& message)
{
    SysexBytes out;
    out.reserve(16);
    out.push_back(static_cast<uint8_t>(message.mCommand & 0xFF));
    out.insert(out.end(), message.mPrefix.begin(), message.mPrefix.end());
    for (const auto& [key, value] : message.mProperties)
    {
        out.push_back(key);
        switch (value.mKind)
        {
        case PropertyValue::kByte:
            out.push_back(static_cast<uint8_t>(value.mNumber));
            break;
        case PropertyValue::kWide:
            out.push_back(static_cast<uint8_t>((value.mNumber >> 7) & 0xFF));
            out.push_back(static_cast<uint8_t>(value.mNumber & 0x7F));
            break;
        case PropertyValue::kColour:
            out.push_back(ScaleColourChannel(value.mNumber >> 16));
            out.push_back(ScaleColourChannel(value.mNumber >> 8));
            out.push_back(ScaleColourChannel(value.mNumber));
            break;
        case PropertyValue::kText:
            for (const char c : value.mText)
                out.push_back(static_cast<uint8_t>(c) & 0x7F);
            break;
        }
        out.push_back(0x00);
    }
    return out;
}

void AddTextLine(PropertyMessage& message, uint8_t key, const TextLine& line)
{
    message.mProperties[key] = PropertyValue::Text(line.mText);
    message.mProperties[static_cast<uint8_t>(key + 1)] = PropertyValue::Byte(line.mColourGiven ? 1 : 0);
    if (line.mColourGiven)
        message.mProperties[static_cast<uint8_t>(key + 2)] = PropertyValue::Colour(line.mColour);
}

SysexBytes BuildColourMessage(uint32_t argb)
{
    PropertyMessage message;
    message.mProperties[0] = PropertyValue::Colour(argb);
    return SerializePropertyMessage(message);
}

SysexBytes BuildTwoLineMessage(const TextLine& line1, const TextLine& line2)
{
    PropertyMessage message;
    message.mCommand = 24;
    AddTextLine(message, 0, line1);
    AddTextLine(message, 3, line2);
    return SerializePropertyMessage(message);
}

SysexBytes BuildTwoLineIconMessage(const TextLine& line1, const TextLine& line2, uint16_t icon)
{
    PropertyMessage message;
    message.mCommand = 27;
    AddTextLine(message, 0, line1);
    AddTextLine(message, 3, line2);
    message.mProperties[6] = PropertyValue::Byte(icon);
    return SerializePropertyMessage(message);
}

std::string_view CutAtLineFeed(std::string_view text)
{
    return text.substr(0, text.find('\n'));
}

SysexBytes BuildParamValueMessage(const ParamValueRecord& record)
{
    PropertyMessage message;
    message.mCommand = record.mCommand;
    message.mProperties[0] = PropertyValue::Text(CutAtLineFeed(record.mValueText));
    message.mProperties[1] = PropertyValue::Text(CutAtLineFeed(record.mName));
    message.mProperties[2] = PropertyValue::Byte(record.mValue);
    message.mProperties[3] = PropertyValue::Byte(record.mColourGiven ? 1 : 0);
    if (record.mColourGiven)
        message.mProperties[4] = PropertyValue::Colour(record.mColour);
    return SerializePropertyMessage(message);
}

std::optional<uint16_t> GetFilterTypeIcon(const std::string& typeName)
{
    static const std::map<std::string, uint16_t> kTypeIcons {
        {"Bass", 1},     {"Brass & Winds", 2}, {"Drums", 3},          {"Electric Piano", 4}, {"Keys", 5},
        {"Lead", 6},     {"Organ", 7},         {"Pad", 8},            {"Piano", 9},          {"Sequence", 10},
        {"Sound Effects", 11}, {"Strings", 12}, {"Template", 13},     {"Vocal", 14}};
    const auto found = kTypeIcons.find(typeName);
    return found != kTypeIcons.end() ? found->second : uint16_t {15};
}

std::optional<uint16_t> GetInstrumentIcon(int32_t instrumentIndex)
{
    // Index 0 has no icon; entry 0 of the table is never read.
    static constexpr std::array<uint8_t, 95> kInstrumentIcons {
        0,  18, 42, 39, 28, 16, 48, 35, 49, 58, // 0
        59, 56, 52, 37, 33, 54, 44, 53, 24, 59, // 10
        59, 59, 45, 30, 59, 31, 26, 25, 44, 59, // 20
        59, 59, 59, 59, 59, 38, 55, 29, 24, 59, // 30
        59, 59, 59, 59, 59, 59, 59, 59, 59, 59, // 40
        59, 43, 57, 32, 59, 59, 59, 34, 35, 53, // 50
        18, 59, 59, 59, 59, 51, 40, 59, 46, 50, // 60
        36, 59, 28, 44, 59, 47, 59, 21, 22, 59, // 70
        59, 59, 20, 59, 19, 59, 23, 17, 58, 59, // 80
        59, 59, 27, 59, 39};                    // 90
    if (instrumentIndex == 0)
        return std::nullopt;
    if (instrumentIndex < 0 || instrumentIndex >= static_cast<int32_t>(kInstrumentIcons.size()))
        return uint16_t {59};
    return kInstrumentIcons[static_cast<std::size_t>(instrumentIndex)];
}
} // namespace Korvane::WrapperLib
