// The console's help, its MIDI commands (cc, note, midi) and its parameter commands (set, get
// and their part forms).
#include "Remote/RemoteController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "VST3/controller/BaseController.h"

#include <SharedConstants.h>
#include <StlUtils.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr const char* kStandaloneOnly = "Error: midi commands only available in standalone.";

std::string Decimals(float value)
{
    return std::to_string(value);
}

std::vector<std::string> Numbers(int first, int last)
{
    std::vector<std::string> numbers;
    for (int i = first; i <= last; ++i)
        numbers.push_back(std::to_string(i));
    return numbers;
}

/// A normalised value as the controller takes it: within 0..1; NaN is refused.
std::optional<float> ClampedNormalized(float value)
{
    if (std::isnan(value))
        return std::nullopt;
    return std::clamp(value, 0.0f, 1.0f);
}

std::size_t ItemIndex(std::size_t count, float normalized)
{
    if (count == 0)
        return 0;
    const float scaled = std::isfinite(normalized) ? normalized * static_cast<float>(count) : 0.0f;
    const auto index = scaled <= 0.0f ? std::size_t {0} : static_cast<std::size_t>(std::min(scaled, 1.0e9f));
    return std::min(count - 1, index);
}
} // namespace

unsigned RemoteController::PartOf(const std::string& word)
{
    if (!word.empty() && (word.back() == '1' || word.back() == '2'))
        return static_cast<unsigned>(word.back() - '0');
    return 0;
}

std::string RemoteController::Help(const Tokens& tokens)
{
    const std::string& name = tokens[1];
    if (name.empty())
    {
        std::vector<std::string> forms;
        for (const auto& [command, entry] : mCommands)
            forms.push_back(entry.usage + "\n        " + entry.help);
        return "Available commands: (type 'help <command>' for more info)\n    "
            + stlutils::join(forms.begin(), forms.end(), "\n    ");
    }
    const auto entry = mCommands.find(name);
    if (entry == mCommands.end())
        return "Error: command '" + name + "' not found. Type 'help' for a list of commands.";
    return entry->second.usage + "\n    " + entry->second.help + "\n" + entry->second.longHelp;
}

std::string RemoteController::CompleteHelp(const Tokens& tokens, unsigned long index)
{
    if (index == 0)
        return CompleteCommandName(tokens[0]);
    if (index == 1 && !tokens[0].empty())
        return CompleteCommandName(tokens[1]);
    return {};
}

std::string RemoteController::SendCc(const Tokens& tokens)
{
    if (mController == nullptr || !mController->HasListener())
        return kStandaloneOnly;
    if (tokens.size() < 4 || tokens.size() % 2 != 0)
        return "Error: incorrect number of arguments in command 'cc'.\nusage:\n" + GetCommand("cc").usage;
    unsigned char channel = 0;
    try
    {
        channel = ParseMidiValue(tokens[1], 15);
    }
    catch (const std::exception& e)
    {
        return std::string("Error: bad channel: ") + e.what();
    }
    std::vector<unsigned char> bytes;
    for (std::size_t i = 2; i + 1 < tokens.size(); i += 2)
    {
        try
        {
            const unsigned char number = ParseMidiValue(tokens[i], 127);
            const unsigned char value = ParseMidiValue(tokens[i + 1], 127);
            bytes.insert(bytes.end(), {static_cast<unsigned char>(0xB0 + channel), number, value});
        }
        catch (const std::exception& e)
        {
            return std::string("Error: bad cc/value: ") + e.what();
        }
    }
    return SendMidiBytes(bytes);
}

std::string RemoteController::CompleteCc(const Tokens& tokens, unsigned long index)
{
    return index == 1 ? CompleteFromList(tokens[1], Numbers(0, 15), true) : std::string();
}

std::string RemoteController::SendNote(const Tokens& tokens)
{
    if (mController == nullptr || !mController->HasListener())
        return kStandaloneOnly;
    const std::string usageError = "Error: incorrect number of arguments in command 'note'.\nusage:\n"
        + GetCommand("note").usage;
    if (tokens.size() < 4)
        return usageError;
    const bool on = tokens[1] == "on";
    if (!on && tokens[1] != "off")
        return "Error: expected 'on' or 'off' after 'note'";
    unsigned char channel = 0;
    try
    {
        channel = ParseMidiValue(tokens[2], 15);
    }
    catch (const std::exception& e)
    {
        return std::string("Error: bad channel: ") + e.what();
    }
    if (tokens[3] == "all")
    {
        if (on)
            return "Error: can't use 'all' for note on. Only note off.";
        if (tokens.size() != 4)
            return usageError;
        return SendMidiBytes({static_cast<unsigned char>(0xB0 + channel), 123, 0});
    }
    if (tokens.size() < 5 || tokens.size() % 2 == 0)
        return usageError;
    if (mNoteNames.empty())
        for (int note = 0; note < static_cast<int>(NoteNames.size()); ++note)
            mNoteNames.emplace(std::string(NoteNames[static_cast<std::size_t>(note)]), note);
    const auto status = static_cast<unsigned char>((on ? 0x90 : 0x80) + channel);
    std::vector<unsigned char> bytes;
    for (std::size_t i = 3; i + 1 < tokens.size(); i += 2)
    {
        try
        {
            const auto named = mNoteNames.find(tokens[i]);
            const unsigned char note =
                named != mNoteNames.end() ? static_cast<unsigned char>(named->second) : ParseMidiValue(tokens[i], 127);
            const unsigned char velocity = ParseMidiValue(tokens[i + 1], 127);
            bytes.insert(bytes.end(), {status, note, velocity});
        }
        catch (const std::exception& e)
        {
            return std::string("Error: bad note/velo : ") + e.what();
        }
    }
    return SendMidiBytes(bytes);
}

std::string RemoteController::CompleteNote(const Tokens& tokens, unsigned long index)
{
    if (index == 1)
        return CompleteFromList(tokens[1], {"on", "off"}, true);
    if (index == 2)
        return CompleteFromList(tokens[2], Numbers(0, 15), true);
    return {};
}

std::string RemoteController::SendMidi(const Tokens& tokens)
{
    std::string text = tokens.size() > 1 ? stlutils::join(tokens.begin() + 1, tokens.end(), "") : std::string();
    if (mController == nullptr || !mController->HasListener())
        return kStandaloneOnly;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (text.empty())
        return "Error: empty midi message.";
    if (!std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return "Error: bad midi message: " + text;
    if (text.size() % 2 != 0)
        return "Error: bad midi message size (should be even): " + text;
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    return SendMidiBytes(bytes);
}

std::optional<RemoteController::ParamTarget> RemoteController::FindParam(const std::string& name, unsigned part) const
{
    if (mController == nullptr || part > 2)
        return std::nullopt;
    const uint32_t instrument = mController->GetSlotInstrument(part);
    std::optional<uint32_t> id;
    if (part == 0)
        id = InstrumentParamDescArray::FindIndexedParamId(instrument, name);
    else if (const auto found = InstrumentParamDescArray::FindParamIdByName(instrument, name))
        id = MakeSlotId(*found, part);
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::FindDescriptors(instrument);
    if (!id || descriptors == nullptr)
        return std::nullopt;
    const uint32_t slotZeroId = (*id & kInternalFlag) | GetIndexInSlot(*id);
    return ParamTarget {*id, &descriptors->GetDescriptor(slotZeroId)};
}

float RemoteController::ShownValue(const ParamDescriptor& descriptor, float normalized) const
{
    if (descriptor.mIsDiscrete)
        return static_cast<float>(ItemIndex(descriptor.GetItems().size(), normalized));
    return descriptor.mMapping.MapPosition(std::isfinite(normalized) ? normalized : 0.0f);
}

std::string RemoteController::SetOneParam(const std::string& name, const std::string& value, unsigned part)
{
    if (name.empty() || value.empty())
        return "Error: empty argument.\n";
    const auto target = FindParam(name, part);
    if (!target)
        return "Error: invalid parameter name: " + name + "\n";
    const ParamDescriptor& descriptor = *target->descriptor;
    // Each value is one whole edit of the host's (begin, perform, end).
    constexpr uint32_t origin = kOriginSingleHostEdit;
    if (!descriptor.mDefaultValue.IsFloat())
    {
        std::vector<uint8_t> bytes(value.begin(), value.end());
        if ((descriptor.mFlags & kVariableSize) == 0)
        {
            const std::size_t expected = descriptor.mDefaultValue.GetSize();
            if (bytes.size() > expected)
                return "Error: data is too big for this parameter. Expected Data Size: " + std::to_string(expected)
                    + "\n";
            bytes.resize(expected, 0);
        }
        ParamValue data;
        data.SetData(bytes.data(), bytes.size());
        mController->SetParamValue(origin, target->id, data);
        return "\"" + name + "\" -> \"" + value + "\"\n";
    }
    const char* start = value.c_str();
    char* end = nullptr;
    const float number = std::strtof(start, &end);
    if (end == start)
        return "Error: incorrect value for param " + name + ": " + value + "\n";
    const bool normalizedInput = value.back() == 'n';
    float normalized = 0.0f;
    if (normalizedInput)
    {
        if (!(number >= 0.0f && number <= 1.0f))
            return "Error: bad normalized value for param " + name + ": " + value + "\n";
        normalized = number;
    }
    else if (descriptor.mIsDiscrete)
    {
        const std::size_t count = descriptor.GetItems().size();
        const double index = std::isfinite(number) ? std::trunc(static_cast<double>(number)) : -1.0;
        if (index < 0.0 || index >= static_cast<double>(count))
            return "Error: bad discrete value for param " + name + ": " + value + ".\nParam has " + std::to_string(count)
                + " values.\n";
        normalized = count > 1 ? static_cast<float>(index / static_cast<double>(count - 1)) : 0.0f;
    }
    else
    {
        const float minimum = descriptor.mMapping.mMin;
        const float maximum = descriptor.mMapping.mMax;
        if (!(number >= std::min(minimum, maximum) && number <= std::max(minimum, maximum)))
            return "Error: bad mapped value for param " + name + ": " + value + ".\nShould be between "
                + Decimals(minimum) + " and " + Decimals(maximum) + ".\n";
        normalized = descriptor.mMapping.UnmapValue(number);
    }
    const std::optional<float> clamped = ClampedNormalized(normalized);
    if (!clamped)
        return "Error: bad normalized value for param " + name + ": " + value + "\n";
    ParamValue floatValue(*clamped);
    mController->SetParamValue(origin, target->id, floatValue);
    if (normalizedInput)
        return "\"" + name + "\" -> " + Decimals(*clamped) + "n";
    return "\"" + name + "\" -> " + Decimals(number) + " (" + Decimals(*clamped) + "n)\n";
}

std::string RemoteController::SetParams(const Tokens& tokens)
{
    const std::string& word = tokens[0];
    if (tokens.size() < 3 || tokens.size() % 2 == 0)
        return "Error: incorrect number of arguments in command '" + word + "'.\nusage: " + GetCommand(word).usage;
    const unsigned part = PartOf(word);
    std::string reply;
    for (std::size_t i = 1; i + 1 < tokens.size(); i += 2)
        reply += SetOneParam(tokens[i], tokens[i + 1], part);
    return reply;
}

std::string RemoteController::CompleteSetParams(const Tokens& tokens, unsigned long index)
{
    if (index > tokens.size())
        return "Error: internal autocompletion error";
    const unsigned part = PartOf(tokens[0]);
    if (index % 2 == 1)
        return CompleteParamName(part, tokens[index]);
    const auto target = FindParam(tokens[index - 1], part);
    if (!target || !target->descriptor->mDefaultValue.IsFloat())
        return {};
    const ParamDescriptor& descriptor = *target->descriptor;
    const float normalized = mController->GetParamFloatValue(target->id);
    if (descriptor.mIsDiscrete)
    {
        const std::size_t count = descriptor.GetItems().size();
        return "Range:0..." + std::to_string(count == 0 ? 0 : count - 1) + "\nCurrent:"
            + std::to_string(ItemIndex(count, normalized));
    }
    return "Range:" + Decimals(descriptor.mMapping.mMin) + "..." + Decimals(descriptor.mMapping.mMax) + "\nCurrent:"
        + Decimals(ShownValue(descriptor, normalized));
}

std::string RemoteController::GetParams(const Tokens& tokens)
{
    const std::string& word = tokens[0];
    if (tokens.size() < 2)
        return "Error: incorrect number of arguments in command '" + word + "'.\nusage: " + GetCommand(word).usage;
    const unsigned part = PartOf(word);
    std::string reply;
    for (std::size_t i = 1; i < tokens.size(); ++i)
    {
        const std::string& name = tokens[i];
        if (name.empty())
        {
            reply += "Error: empty argument.\n";
            continue;
        }
        const auto target = FindParam(name, part);
        if (!target)
        {
            reply += "Error: invalid parameter name: " + name + "\n";
            continue;
        }
        if (target->descriptor->mDefaultValue.IsFloat())
        {
            const float normalized = mController->GetParamFloatValue(target->id);
            reply += name + ": " + Decimals(ShownValue(*target->descriptor, normalized)) + "(" + Decimals(normalized)
                + ")\n";
            continue;
        }
        const ParamValue& value = mController->GetParamInterface(target->id)->GetValue();
        std::string bytes;
        if (value.IsFloat())
        {
            const float number = value.GetFloat();
            bytes.assign(reinterpret_cast<const char*>(&number), sizeof(number));
        }
        else if (value.GetSize() > 0 && value.GetData() != nullptr)
            bytes.assign(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
        reply += name + ": " + bytes + "\n";
    }
    return reply;
}

std::string RemoteController::CompleteGetParams(const Tokens& tokens, unsigned long index)
{
    return CompleteParamName(PartOf(tokens[0]), tokens[index]);
}

} // namespace Korvane::WrapperLib
