#include "Midi/MidiConfigFile.h"
#include "Midi/MidiConfigXmlNames.h"

#include <CLog.h>
#include <StringFunctions.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{
namespace
{
using namespace MidiConfigXml;

constexpr std::string_view kReaderName = "GetMidiConfigsFromXmlDocument";

template <typename... Args>
void LogReaderError(const Args&... values)
{
    CLog::GetInstance()->Log("midi", kLogError, kReaderName, " ", values...);
}

const XmlTools::Attribute* FindAttribute(const XmlTools::Node* node, const char* name)
{
    return FindMidiConfigAttribute(node, name);
}

std::string AttributeText(const XmlTools::Attribute* attribute)
{
    return MidiConfigAttributeText(attribute);
}

int32_t IntAttribute(const XmlTools::Node* node, const char* name, int32_t fallback)
{
    const auto* attribute = FindAttribute(node, name);
    return attribute ? ParseLenientInt(AttributeText(attribute).c_str()) : fallback;
}

double DoubleAttribute(const XmlTools::Node* node, const char* name, double fallback)
{
    const auto* attribute = FindAttribute(node, name);
    return attribute ? ParseLenientDouble(AttributeText(attribute).c_str()) : fallback;
}

bool IsNamed(const XmlTools::Node* node, const char* name)
{
    return node->type() == rapidxml::node_element &&
           std::string_view(node->name(), node->name_size()) == std::string_view(name);
}

bool ParseTakeover(const std::string& word, int32_t& mode)
{
    static const std::map<std::string, int32_t> kWords {{"none", kTakeoverNone},
                                                        {"hook", kTakeoverHook},
                                                        {"scale", kTakeoverScale},
                                                        {"legacy_relative", kTakeoverLegacyRelative},
                                                        {"knob", kTakeoverKnob},
                                                        {"global", kTakeoverGlobal}};
    const auto found = kWords.find(word);
    if (found == kWords.end())
        return false;
    mode = found->second;
    return true;
}

/// Fraction 0..1 to a 14-bit value, rounded half away from zero.
uint16_t ToFourteenBits(double fraction)
{
    const double clamped = std::min(1.0, std::max(0.0, fraction));
    return static_cast<uint16_t>(std::round(clamped * 16383.0));
}

std::string FormatFraction(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

/// Reserves the three tables for the assignments about to be read.
void ReserveTables(MidiAssignmentConfig& config, const XmlTools::Node* element)
{
    std::size_t cc = 0, rpn = 0, nrpn = 0;
    for (const auto* child = element->first_node(kAssignment); child; child = child->next_sibling(kAssignment))
    {
        if (FindAttribute(child, kController))
            ++cc;
        else if (FindAttribute(child, kRpn))
            ++rpn;
        else if (FindAttribute(child, kNrpn))
            ++nrpn;
    }
    config.ccAssignments.reserve(cc);
    config.rpnAssignments.reserve(rpn);
    config.nrpnAssignments.reserve(nrpn);
    config.assignmentsByParam.reserve(cc + rpn + nrpn);
}

void ReadAssignment(MidiAssignmentConfig& config, const XmlTools::Node* node, const ParamNameResolver& resolver)
{
    const int32_t controller = IntAttribute(node, kController, -1);
    int32_t number = IntAttribute(node, kRpn, -1);
    const bool isNrpn = FindAttribute(node, kNrpn) != nullptr;
    if (isNrpn)
        number = IntAttribute(node, kNrpn, -1);
    int32_t paramId = IntAttribute(node, kParamId, -1);
    const bool relative = IntAttribute(node, kIsRelative, 0) == 1;
    // Clamped to the range at both ends so that the stored integers always fit.
    const double min = std::min(1.0, std::max(0.0, DoubleAttribute(node, kMin, 0.0)));
    const double max = std::min(1.0, std::max(0.0, DoubleAttribute(node, kMax, 1.0)));
    const int32_t channel = IntAttribute(node, kChannel, -1);
    const bool ignore = IntAttribute(node, kIgnore, 0) == 1;
    const bool editable = IntAttribute(node, kEditable, 0) != 0;
    const bool nonExclusive = IntAttribute(node, kNonExclusive, 0) != 0;
    const bool sendByAction = IntAttribute(node, kSendRpnByAction, 0) != 0;
    int32_t takeover = kTakeoverNone;

    const auto* paramName = FindAttribute(node, kParam);
    if (paramName && FindAttribute(node, kParamId))
    {
        LogReaderError(" Can't have both 'param' and 'paramid' attributes.");
        return;
    }
    if (paramName)
    {
        const std::string name = AttributeText(paramName);
        if (!resolver)
        {
            LogReaderError("Can't use a param name in that context. Please use paramid instead.");
            return;
        }
        paramId = resolver(name);
        if (paramId == -1)
        {
            LogReaderError("Can't load param name ", name);
            return;
        }
    }
    if (const auto* word = FindAttribute(node, kTakeover))
    {
        const std::string text = AttributeText(word);
        if (!ParseTakeover(text, takeover))
        {
            LogReaderError(" Unknown takeover mode : ", text);
            return;
        }
    }
    if (controller >= 0 && number >= 0)
    {
        LogReaderError(" Error : We cannot have CC and RPN/NRPN assigned to the same param");
        return;
    }
    if (number >= 0)
    {
        config.UnassignRPN(number, channel, isNrpn);
        config.ReleaseParam(paramId, number, channel);
        const int32_t key = MidiAssignmentConfig::RPNKey(number, channel);
        config.AddParamRef(paramId, key, isNrpn ? kAssignmentNRPN : kAssignmentRPN);
        RPNAssignment& slot = (isNrpn ? config.nrpnAssignments : config.rpnAssignments)[key];
        slot.paramId = paramId;
        slot.sendByAction = sendByAction;
        slot.min = ToFourteenBits(min);
        slot.max = ToFourteenBits(max);
        slot.editable = editable;
        slot.nonExclusive = nonExclusive;
        return;
    }
    if (controller == 0 || controller == 32)
        LogReaderError(" Error : CC ", controller,
                       " is used internally for playlist/song selection. Please use another CC");
    else if (controller >= 120)
        LogReaderError(" Error : CC >= 120 are used internally for VST3 Program Changes. Please use another CC.");
    config.AssignCC(controller, channel, paramId, ignore);
    config.SetCCRange(controller, channel, static_cast<float>(min), static_cast<float>(max));
    CCAssignment& slot = config.ccAssignments[MidiAssignmentConfig::CCKey(controller, channel)];
    slot.isRelative = relative ? 1 : 0;
    slot.takeover = takeover;
    slot.editable = editable;
    slot.nonExclusive = nonExclusive;
}
} // namespace

const XmlTools::Attribute* FindMidiConfigAttribute(const XmlTools::Node* node, const char* name)
{
    return node->first_attribute(name, std::strlen(name), true);
}

std::string MidiConfigAttributeText(const XmlTools::Attribute* attribute)
{
    // Names come from the user's files, imported files and host states and go back into XML:
    // what is not UTF-8 is replaced here, where it is read.
    return attribute ? MakeValidUtf8(std::string_view(attribute->value(), attribute->value_size())) : std::string();
}

int32_t ParseLenientInt(const char* text)
{
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

double ParseLenientDouble(const char* text)
{
    // strtod also takes hexadecimal, "inf" and "nan": only a plain decimal number counts here.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    std::string number;
    if (*p == '+' || *p == '-')
        number.push_back(*p++);
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p)))
    {
        number.push_back(*p++);
        digits = true;
    }
    if (*p == '.')
    {
        number.push_back(*p++);
        while (std::isdigit(static_cast<unsigned char>(*p)))
        {
            number.push_back(*p++);
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (*p == 'e' || *p == 'E')
    {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (std::isdigit(static_cast<unsigned char>(*q)))
        {
            number.append(p, q);
            while (std::isdigit(static_cast<unsigned char>(*q)))
                number.push_back(*q++);
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

void GetMidiConfigsFromXmlDocument(std::vector<MidiAssignmentConfig>& configs, const XmlTools::Node* first,
                                   const ParamNameResolver& resolver)
{
    for (const XmlTools::Node* element = first; element; element = element->next_sibling())
    {
        if (!IsNamed(element, kMidiConfig))
            continue;
        const auto* name = FindAttribute(element, kName);
        if (!name)
            continue;
        configs.emplace_back();
        MidiAssignmentConfig& config = configs.back();
        config.Clear();
        config.SetName(AttributeText(name));
        config.factory = IntAttribute(element, kFactory, 0) > 0;
        config.readOnly = IntAttribute(element, kReadOnly, 0) > 0;
        config.modified = false;
        ReserveTables(config, element);
        for (const auto* child = element->first_node(); child; child = child->next_sibling())
            if (IsNamed(child, kAssignment))
                ReadAssignment(config, child, resolver);
    }
}

void AddAssignmentToXmlNode(const MidiConfigXmlContext& context, int32_t number, int32_t paramId, int32_t channel,
                            bool editable, bool isCC, float min, float max, bool isNrpn, bool relative)
{
    XmlTools::Document& document = context.document;
    XmlTools::Node* element = XmlTools::AllocateNode(document, kAssignment, context.configElement);
    XmlTools::AppendAttribute(document, element, isCC ? kController : (isNrpn ? kNrpn : kRpn),
                              std::to_string(number));
    XmlTools::AppendAttribute(document, element, kParamId, std::to_string(paramId));
    if (relative)
        XmlTools::AppendAttribute(document, element, kIsRelative, "1");
    if (min != 0.0f)
        XmlTools::AppendAttribute(document, element, kMin, FormatFraction(min));
    if (max != 1.0f)
        XmlTools::AppendAttribute(document, element, kMax, FormatFraction(max));
    XmlTools::AppendAttribute(document, element, kChannel, std::to_string(channel));
    if (context.layoutForm && editable)
        XmlTools::AppendAttribute(document, element, kEditable, "1");
}

void AddMidiConfigToXmlDocument(XmlTools::Document& document, XmlTools::Node* parent,
                                const MidiAssignmentConfig& config, bool layoutForm)
{
    XmlTools::Node* element = XmlTools::AllocateNode(document, kMidiConfig, parent);
    XmlTools::AppendAttribute(document, element, kName, config.GetName());
    XmlTools::AppendAttribute(document, element, kFactory, config.factory ? "1" : "0");
    const MidiConfigXmlContext context {document, element, layoutForm};
    for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (int32_t controller = 0; controller < MidiAssignmentConfig::kNbControllersPerChannel; ++controller)
        {
            const auto found = config.ccAssignments.find(MidiAssignmentConfig::CCKey(controller, channel));
            if (found == config.ccAssignments.end())
                continue;
            const CCAssignment& slot = found->second;
            if (layoutForm ? !slot.editable : slot.paramId == -1)
                continue;
            AddAssignmentToXmlNode(context, controller, slot.paramId, channel, slot.editable, true,
                                   static_cast<float>(slot.min) / 127.0f, static_cast<float>(slot.max) / 127.0f,
                                   false, slot.isRelative == 1);
        }
    if (!layoutForm)
        return;
    for (const bool isNrpn : {true, false})
        for (const auto& [key, slot] : isNrpn ? config.nrpnAssignments : config.rpnAssignments)
        {
            if (!slot.editable)
                continue;
            AddAssignmentToXmlNode(context, key % 16384, slot.paramId, key / 16384, true, false,
                                   static_cast<float>(slot.min) / 16383.0f, static_cast<float>(slot.max) / 16383.0f,
                                   isNrpn, false);
        }
}
} // namespace Korvane::JuceKorvaneLib
