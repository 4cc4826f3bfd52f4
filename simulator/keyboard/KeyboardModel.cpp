#include "keyboard/KeyboardModel.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace Korvane::Simulator
{
namespace
{
constexpr uint8_t kHeaderLong[] = {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42};

/// What a property of a third-generation message carries.
enum class PropertyKind
{
    Byte,
    Wide,
    Colour,
    Text
};

/// The kinds of the properties of each command of the third-generation screens.
bool PropertyKindOf(int command, int key, PropertyKind& kind)
{
    using K = PropertyKind;
    static const std::map<int, K> kButton {{0, K::Byte}, {1, K::Byte}, {2, K::Byte}, {3, K::Byte}, {4, K::Colour}, {5, K::Text}, {6, K::Text}};
    static const std::map<int, K> kLines {{0, K::Text}, {1, K::Byte}, {2, K::Colour}, {3, K::Text}, {4, K::Byte},
                                          {5, K::Colour}, {6, K::Byte}, {7, K::Byte}, {8, K::Byte}};
    static const std::map<int, K> kTitle {{0, K::Text}, {1, K::Byte}, {2, K::Wide}};
    static const std::map<int, K> kRow {{0, K::Text}, {1, K::Byte}, {2, K::Byte}, {3, K::Wide}};
    static const std::map<int, K> kValue {{0, K::Text}, {1, K::Text}, {2, K::Byte}, {3, K::Byte}, {4, K::Colour}};
    static const std::map<int, K> kColour {{0, K::Colour}};
    const std::map<int, K>* table = nullptr;
    if (command == 0)
        table = &kColour;
    else if (command >= 1 && command <= 8)
        table = &kButton;
    else if (command == 12 || command == 14 || command == 16 || command == 17 || command == 24 || command == 27)
        table = &kLines;
    else if (command == 20 || command == 40)
        table = &kTitle;
    else if (command == 21 || command == 22)
        table = &kRow;
    else if (command == 28 || command == 29)
        table = &kValue;
    if (table == nullptr)
        return false;
    const auto found = table->find(key);
    if (found == table->end())
        return false;
    kind = found->second;
    return true;
}

std::string ColourText(const uint8_t* rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
    return text;
}

/// Whether a field of a command message of the compact keyboard holds one byte (an icon, a
/// note, an index, a flag) rather than a text.
bool IsByteField(int command, int key)
{
    switch (command)
    {
    case 1: return key == 1;
    case 3: return key % 16 != 1;
    case 20:
    case 21:
    case 23:
    case 26:
    case 27:
    case 28:
    case 31: return key == 3;
    case 29: return key >= 1 && key <= 6;
    default: return false;
    }
}

const char* LedName(int item)
{
    static const char* const kNames[] = {"", "button1", "button2", "button3", "button4", "part", "undo", "redo", "save"};
    return item >= 1 && item <= 8 ? kNames[item] : nullptr;
}
} // namespace

std::string HexText(const uint8_t* data, std::size_t size)
{
    std::string text;
    char pair[4];
    for (std::size_t i = 0; i < size; ++i)
    {
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", data[i]);
        text += pair;
    }
    return text;
}

KeyboardModel::KeyboardModel(std::string modelName) : mModelName(std::move(modelName))
{
    mKind = mModelName == "Clavix Solo mk3" ? Kind::Compact
        : mModelName == "Clavix mk3"        ? Kind::ThirdGeneration
                                            : Kind::LineScreen;
    mFields["model"] = mModelName;
    mFields["malformed"] = "0";
    mFields["frames"] = "0";
}

void KeyboardModel::Log(const std::string& line) const
{
    if (mLog)
        mLog(line);
}

void KeyboardModel::Count(const std::string& what)
{
    auto& value = mFields[what];
    value = std::to_string((value.empty() ? 0 : std::stoi(value)) + 1);
}

void KeyboardModel::SetFieldNumber(const std::string& name, int value)
{
    mFields[name] = std::to_string(value);
}

void KeyboardModel::Malformed(const std::string& reason, const uint8_t* data, std::size_t size)
{
    ++mMalformed;
    mFields["malformed"] = std::to_string(mMalformed);
    Log("MALFORMED " + reason + ": " + HexText(data, size));
}

std::string KeyboardModel::GetField(const std::string& name) const
{
    const auto found = mFields.find(name);
    return found != mFields.end() ? found->second : std::string();
}

void KeyboardModel::HandleMidi(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    Log("IN " + HexText(data, size));
    if (data[0] != 0xF0)
        return; // channel messages (the synthesizer's NRPN stream is not the keyboard's)
    Count("frames");
    if (size < 2 || data[size - 1] != 0xF7)
    {
        Malformed("unterminated SysEx", data, size);
        return;
    }
    for (std::size_t i = 1; i + 1 < size; ++i)
        if (data[i] >= 0x80)
        {
            Malformed("data byte with its high bit set at " + std::to_string(i), data, size);
            return;
        }
    if (size >= 6 && data[1] == 0x7E)
        return; // an identity request: this keyboard answers none
    if (size < 9 || !std::equal(std::begin(kHeaderLong), std::end(kHeaderLong), data))
    {
        Malformed("unknown header", data, size);
        return;
    }
    const uint8_t command = data[6];
    const uint8_t* body = data + 8;
    const std::size_t bodySize = size - 9;
    if (command == 0x02)
    {
        // A value of an item: an LED's state.
        if (bodySize != 3 || body[0] != 0x10)
        {
            Malformed("bad value message", data, size);
            return;
        }
        if (const char* name = LedName(body[1]))
            SetFieldNumber(std::string("led.") + name, body[2]);
        return;
    }
    if (command == 0x04)
    {
        if (bodySize < 1 || body[0] != 0x60)
        {
            Malformed("bad text message", data, size);
            return;
        }
        DecodeLineMessage(body + 1, bodySize - 1);
        return;
    }
    if (command != 0x00 || bodySize < 1)
    {
        Malformed("unknown command", data, size);
        return;
    }
    const uint8_t sub = body[0];
    if (sub == 0x7E && bodySize == 2)
    {
        SetFieldNumber("mode", body[1]);
        return;
    }
    if (sub == 0x03 && bodySize == 6)
    {
        mFields["led.colour" + std::to_string(body[1])] = ColourText(body + 2);
        return;
    }
    if (sub == 0x01 && mKind == Kind::Compact)
        DecodeCommandMessage(body + 1, bodySize - 1, data, size);
    else if (sub == 0x02 && mKind == Kind::ThirdGeneration)
        DecodePropertyMessage(body + 1, bodySize - 1, data, size);
    else
        Malformed("screen message of another keyboard", data, size);
}

void KeyboardModel::DecodeCommandMessage(const uint8_t* bytes, std::size_t size, const uint8_t* frame, std::size_t frameSize)
{
    if (size < 1)
    {
        Malformed("empty command message", frame, frameSize);
        return;
    }
    const int command = bytes[0];
    std::map<int, std::string> fields;
    std::size_t at = 1;
    while (at < size)
    {
        if (at + 1 == size && bytes[at] == 0x01)
            break; // the terminator of a readout
        const int key = bytes[at++];
        // Keys are never 0: "key 00 00" is a byte 0 and its end, "key 00 <key>" an empty text.
        if (IsByteField(command, key) && at + 1 < size && bytes[at + 1] == 0x00)
        {
            // One byte (which may be 0) and its end, kept as its decimal number.
            fields[key] = std::to_string(bytes[at]);
            at += 2;
            continue;
        }
        const std::size_t end = std::find(bytes + at, bytes + size, 0x00) - bytes;
        if (end >= size)
        {
            Malformed("field without its end", frame, frameSize);
            return;
        }
        fields[key] = std::string(reinterpret_cast<const char*>(bytes + at), end - at);
        at = end + 1;
    }
    Count("frames.cmd" + std::to_string(command));
    if (command == 1)
    {
        mFields["header.icon"] = fields.count(1) ? fields[1] : "0";
        mFields["header.text"] = fields[2];
        return;
    }
    if (command == 3)
    {
        for (int i = 0; i < 4; ++i)
        {
            const int base = 16 * (i + 1);
            const std::string prefix = "button" + std::to_string(i + 1) + ".";
            mFields[prefix + "look"] = fields[base].empty() ? "0" : fields[base];
            mFields[prefix + "label"] = fields[base + 1];
            mFields[prefix + "icon"] = fields[base + 2].empty() ? "0" : fields[base + 2];
        }
        return;
    }
    for (auto it = mFields.begin(); it != mFields.end();)
        it = it->first.rfind("main.", 0) == 0 ? mFields.erase(it) : std::next(it);
    SetFieldNumber("main.command", command);
    for (const auto& [key, text] : fields)
        mFields["main." + std::to_string(key)] = text;
}

void KeyboardModel::DecodePropertyMessage(const uint8_t* bytes, std::size_t size, const uint8_t* frame, std::size_t frameSize)
{
    if (size < 1)
    {
        Malformed("empty property message", frame, frameSize);
        return;
    }
    const int command = bytes[0];
    std::map<int, std::string> texts;
    std::map<int, int> numbers;
    std::size_t at = 1;
    while (at < size)
    {
        const int key = bytes[at++];
        PropertyKind kind;
        if (!PropertyKindOf(command, key, kind))
        {
            Malformed("unknown property " + std::to_string(key) + " of command " + std::to_string(command), frame, frameSize);
            return;
        }
        std::size_t end = at;
        if (kind == PropertyKind::Byte)
            end = at + 1;
        else if (kind == PropertyKind::Wide)
            end = at + 2;
        else if (kind == PropertyKind::Colour)
            end = at + 3;
        else
            end = std::find(bytes + at, bytes + size, 0x00) - bytes;
        if (end >= size || bytes[end] != 0x00)
        {
            Malformed("property " + std::to_string(key) + " without its end", frame, frameSize);
            return;
        }
        if (kind == PropertyKind::Text)
            texts[key] = std::string(reinterpret_cast<const char*>(bytes + at), end - at);
        else if (kind == PropertyKind::Colour)
            texts[key] = ColourText(bytes + at);
        else if (kind == PropertyKind::Wide)
            numbers[key] = bytes[at] * 128 + bytes[at + 1];
        else
            numbers[key] = bytes[at];
        at = end + 1;
    }
    Count("frames.cmd" + std::to_string(command));
    const auto text = [&texts](int key) { return texts.count(key) ? texts[key] : std::string(); };
    if (command == 0)
        mFields["colour"] = text(0);
    else if (command >= 1 && command <= 8)
    {
        const std::string prefix = "button" + std::to_string(command) + ".";
        SetFieldNumber(prefix + "state", numbers[0]);
        mFields[prefix + "text1"] = text(5);
        mFields[prefix + "text2"] = text(6);
        SetFieldNumber(prefix + "icon", numbers.count(3) ? numbers[3] : 0);
    }
    else if (command == 12 || command == 14 || command == 16 || command == 17)
    {
        SetFieldNumber("screen.command", command);
        mFields["screen.l1"] = text(0);
        mFields["screen.l2"] = text(3);
        SetFieldNumber("screen.icon-left", numbers.count(6) ? numbers[6] : 0);
        SetFieldNumber("screen.icon-right", numbers.count(7) ? numbers[7] : 0);
    }
    else if (command == 20 || command == 40)
    {
        mFields["list.title"] = text(0);
        SetFieldNumber("list.count", numbers[2]);
    }
    else if (command == 21 || command == 22)
    {
        if (texts.count(0))
            mFields["list.row"] = text(0);
        if (numbers.count(3))
            SetFieldNumber("list.selected", numbers[3]);
    }
    else if (command == 24 || command == 27)
    {
        mFields["popup.l1"] = text(0);
        mFields["popup.l2"] = text(3);
    }
    else if (command == 28 || command == 29)
    {
        mFields["popup.value"] = text(0);
        mFields["popup.name"] = text(1);
    }
}

void KeyboardModel::DecodeLineMessage(const uint8_t* bytes, std::size_t size)
{
    Count("frames.text");
    if (size > 0 && bytes[0] >= 1 && bytes[0] <= 8)
    {
        for (auto it = mFields.begin(); it != mFields.end();)
            it = it->first.rfind("line.", 0) == 0 ? mFields.erase(it) : std::next(it);
        std::size_t at = 0;
        while (at < size)
        {
            const int key = bytes[at++];
            const std::size_t end = std::find(bytes + at, bytes + size, 0x00) - bytes;
            mFields["line." + std::to_string(key)] = std::string(reinterpret_cast<const char*>(bytes + at), std::min(end, size) - at);
            at = end + 1;
        }
        return;
    }
    mFields["text"] = std::string(reinterpret_cast<const char*>(bytes), size);
}

void KeyboardModel::ControlChange(int number, int value)
{
    mOutgoing.push_back({0xB0, static_cast<uint8_t>(number & 0x7F), static_cast<uint8_t>(value & 0x7F)});
    Log("OUT " + HexText(mOutgoing.back().data(), mOutgoing.back().size()));
}

std::vector<KeyboardModel::Message> KeyboardModel::TakeOutgoing()
{
    return std::exchange(mOutgoing, {});
}

std::string KeyboardModel::HandleCommand(const std::string& command)
{
    std::istringstream in(command);
    std::string verb;
    in >> verb;
    Log("COMMAND " + command);
    const auto buttonCC = [](const std::string& name) {
        if (name.size() == 1 && name[0] >= '1' && name[0] <= '8')
            return kFirstScreenButtonCC + (name[0] - '1');
        static const std::map<std::string, int> kButtons {{"validate", kValidateCC}, {"back", kBackCC}, {"shift", kShiftCC},
                                                          {"save", kSaveCC},         {"undo", kUndoCC}, {"redo", kRedoCC}};
        const auto found = kButtons.find(name);
        return found != kButtons.end() ? found->second : -1;
    };
    if (verb == "turn")
    {
        int steps = 0;
        if (!(in >> steps) || steps == 0)
            return "error: turn takes a number of steps";
        for (int k = 0; k < std::abs(steps); ++k)
            ControlChange(kEncoderCC, steps > 0 ? 65 : 63);
        return "ok";
    }
    if (verb == "press" || verb == "release" || verb == "click")
    {
        std::string name;
        in >> name;
        const int number = buttonCC(name);
        if (number < 0)
            return "error: no button " + name;
        if (verb != "release")
            ControlChange(number, 127);
        if (verb != "press")
            ControlChange(number, 0);
        return "ok";
    }
    if (verb == "knob")
    {
        int knob = 0;
        int value = 0;
        if (!(in >> knob >> value) || knob < 1 || knob > 8 || value < 0 || value > 127)
            return "error: knob takes 1-8 and 0-127";
        ControlChange(kKnobCCs[knob - 1], value);
        return "ok";
    }
    if (verb == "field")
    {
        std::string name;
        in >> name;
        return GetField(name);
    }
    if (verb == "mark")
    {
        for (auto it = mFields.begin(); it != mFields.end();)
            it = it->first.rfind("frames.", 0) == 0 ? mFields.erase(it) : std::next(it);
        mFields["frames"] = "0";
        return "ok";
    }
    if (verb == "fields" || verb == "status")
    {
        std::string out;
        for (const auto& [name, value] : mFields)
            out += name + "=" + value + "\n";
        return out;
    }
    return "error: unknown command " + verb;
}
} // namespace Korvane::Simulator
