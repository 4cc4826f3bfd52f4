#include "Midi/MidiControllerFileReader.h"

#include "Midi/MidiActionHandlers.h"
#include "Midi/MidiControllerConstants.h"
#include "Params/ParamDescriptor.h"

#include <CException.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace Korvane::WrapperLib
{
namespace X = MidiControllerXml;
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

namespace
{
const Attribute* Attr(const Node* element, const char* name)
{
    return element->first_attribute(name);
}

std::string Value(const Attribute* attribute)
{
    return attribute == nullptr ? std::string() : std::string(attribute->value(), attribute->value_size());
}

std::string ElementName(const Node* element)
{
    return std::string(element->name(), element->name_size());
}

bool ReadBool(const Node* element, const char* name, bool defaultValue)
{
    const Attribute* attribute = Attr(element, name);
    if (attribute == nullptr)
        return defaultValue;
    return XmlTools::ParseBool(Value(attribute), ElementName(element), name);
}

/// The integer that the whole text writes in `base` (0: decimal, "0x" hexadecimal, leading-0 octal;
/// blanks around it allowed), when it lies in [min, max].
std::optional<long long> ParseInteger(const std::string& text, int base, long long min, long long max)
{
    const char* first = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    if (*first == '\0')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(first, &end, base);
    if (errno == ERANGE || end == first)
        return std::nullopt;
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end != '\0' || value < min || value > max)
        return std::nullopt;
    return value;
}

bool IsTextKind(uint64_t kind)
{
    return kind == kMidiActionLcd || kind == kMidiActionSendCurrentValues || kind == kMidiActionSetLedColorString;
}

template <typename Function>
void ForEachChild(const Node* element, const char* name, Function function)
{
    for (const Node* child = element->first_node(name); child != nullptr; child = child->next_sibling(name))
        function(child);
}
} // namespace

MidiControllerFileReader::MidiControllerFileReader(std::string path, std::string_view text,
                                                   ParamNameResolver resolver, IOutputMidiOwner* owner)
    : mPath(std::move(path)), mText(text), mResolver(std::move(resolver)), mOwner(owner)
{
}

std::string MidiControllerFileReader::Where(const Attribute* attribute) const
{
    const std::less<const char*> before;
    const char* position = attribute->value();
    const char* begin = mText.data();
    const char* end = begin + mText.size();
    if (begin == nullptr || before(position, begin) || before(end, position))
        return mPath + ": ";
    return mPath + ":" + std::to_string(1 + std::count(begin, position, '\n')) + ": ";
}

long long MidiControllerFileReader::ReadInteger(const Attribute* attribute, int base, long long min, long long max,
                                                const std::string& refusal) const
{
    const std::optional<long long> value = ParseInteger(Value(attribute), base, min, max);
    if (!value)
        Fail(Where(attribute) + refusal);
    return *value;
}

int32_t MidiControllerFileReader::ReadInteger(const Node* element, const char* name, int32_t defaultValue) const
{
    const Attribute* attribute = Attr(element, name);
    if (attribute == nullptr)
        return defaultValue;
    return static_cast<int32_t>(ReadInteger(attribute, 0, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max(),
                                            ElementName(element) + ": " + name + ": expected an integer, got '" +
                                                Value(attribute) + "'"));
}

uint8_t MidiControllerFileReader::ReadIndex(const Attribute* attribute, const std::string& controllerName) const
{
    // The low byte of any unsigned 32-bit value, as the definitions have always been read.
    return static_cast<uint8_t>(ReadInteger(attribute, 10, 0, std::numeric_limits<uint32_t>::max(),
                                            controllerName + ": Bad index: '" + Value(attribute) + "'") &
                                0xFF);
}

void MidiControllerFileReader::Fail(const std::string& message) const
{
    KORVANE_THROW(message);
}

int32_t MidiControllerFileReader::KindFromTypeName(const std::string& type)
{
    for (int32_t kind = 0; kind < static_cast<int32_t>(kMidiActionKindCount); ++kind)
        if (type == X::kActionTypeNames[kind])
            return kind;
    return -1;
}

std::string MidiControllerFileReader::DecodeValueString(const std::string& text)
{
    if (text.rfind("0x", 0) != 0)
        return text;
    const std::string digits = text.substr(2);
    if (digits.size() % 2 != 0)
        return std::string();
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
    {
        if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[i + 1])))
            return std::string();
        bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

void MidiControllerFileReader::ReadController(const Node* element, std::vector<SMidiController>& controllers) const
{
    SMidiController controller;
    RequireAttribute(Attr(element, X::kName), KORVANE_FILE, __LINE__, X::kName, X::kController);
    controller.mName = Value(Attr(element, X::kName));
    for (const Attribute* a = element->first_attribute(X::kMidiName); a != nullptr; a = a->next_attribute(X::kMidiName))
        controller.mOutputNames.push_back(Value(a));
    RequireAttribute(Attr(element, X::kMidiName), KORVANE_FILE, __LINE__, X::kMidiName, controller.mName);
    controller.mSubstringMatch = ReadBool(element, X::kSubstr, false);
    controller.mPatchIdSetValues = ReadInteger(element, X::kPatchIdSetValues, 0);
    controller.mPatchIdGlobal = ReadInteger(element, X::kPatchIdGlobal, 0);
    for (const Attribute* a = element->first_attribute(X::kInputName); a != nullptr; a = a->next_attribute(X::kInputName))
        controller.mInputNames.push_back(Value(a));
    if (controller.mInputNames.empty())
        controller.mInputNames = controller.mOutputNames;
    else if (controller.mInputNames.size() != controller.mOutputNames.size())
        Fail(mPath + ": " + controller.mName +
             " : there must be as much midi input names as output names.(or don't give any input name to use the "
             "same as output).");
    controller.mOpenOutput = ReadBool(element, X::kOpenOutput, true);
    controller.mSynth = ReadBool(element, X::kSynth, false);
    controller.mSleepBetweenMessages = ReadBool(element, X::kSleepBetweenMessages, true);
    if (const Attribute* forward = Attr(element, X::kMidiForward))
    {
        const std::string mode = Value(forward);
        if (mode == "0")
            controller.mMidiForwardMode = 0;
        else if (mode == "1" || mode == "all")
            controller.mMidiForwardMode = 1;
        else if (mode == "parts")
            controller.mMidiForwardMode = 2;
        else
            Fail(mPath + ": " + X::kMidiForward + ": expected (0/1/all/parts), got '" + mode + "'.");
    }

    controllers.push_back(std::move(controller));
    SMidiController& added = controllers.back();
    ForEachChild(element, X::kAction, [&](const Node* child) { ReadSingleAction(child, added); });
    ForEachChild(element, X::kActions, [&](const Node* child) { ReadActionGroup(child, added); });
    ForEachChild(element, X::kFlags, [&](const Node* child) { ReadFlags(child, added); });
}

void MidiControllerFileReader::ReadFlags(const Node* element, SMidiController& controller) const
{
    for (std::size_t bit = 0; bit < std::size(X::kFlagNames); ++bit)
    {
        const Attribute* attribute = Attr(element, X::kFlagNames[bit]);
        if (attribute == nullptr)
            continue;
        const uint64_t mask = uint64_t {1} << bit;
        if (XmlTools::ParseBool(Value(attribute), X::kFlags, X::kFlagNames[bit]))
            controller.mFlags |= mask;
        else
            controller.mFlags &= ~mask;
    }
}

void MidiControllerFileReader::ReadActionType(const Node* element, const SMidiController& controller,
                                              SMidiControllerAction& action, std::string& typeName) const
{
    RequireAttribute(Attr(element, X::kType), KORVANE_FILE, __LINE__, X::kType, controller.mName);
    typeName = Value(Attr(element, X::kType));
    const int32_t kind = KindFromTypeName(typeName);
    if (kind < 0)
        Fail(controller.mName + ": Unknown midi message type '" + typeName + "'");
    action.mKind = static_cast<uint64_t>(kind);
    action.mSubCommandId = ReadInteger(element, X::kSubCommandId, -1);
    if (kind == kMidiActionSendCurrentValues || kind == kMidiActionRpn || kind == kMidiActionNrpn)
    {
        action.mProtocolVersion = 1;
        return;
    }
    const Attribute* versionAttribute = Attr(element, X::kVersion);
    RequireAttribute(versionAttribute, KORVANE_FILE, __LINE__, X::kVersion, controller.mName);
    const std::string versionText = Value(versionAttribute);
    const auto version = static_cast<unsigned long>(
        ReadInteger(versionAttribute, 10, 0, std::numeric_limits<uint32_t>::max(),
                    controller.mName + ": Bad version for action node: '" + versionText + "'"));
    if (version < 1 || version > 3)
        Fail(Where(versionAttribute) + controller.mName + ": Bad version for action node: '" + versionText +
             "'. Max version is 3");
    action.mProtocolVersion = version;
    if (GetMidiActionHandler(action.mKind, version) == nullptr)
        Fail(controller.mName + ": Action '" + typeName + "' not supported by protocol version " +
             std::to_string(version));
}

int32_t MidiControllerFileReader::ResolveParam(const SMidiController& controller, const std::string& name) const
{
    // Only -1 means "unknown": internal parameters have the top bit set and read as negative.
    const int32_t id = mResolver ? mResolver(name) : -1;
    if (id == -1)
        Fail(controller.mName + ": bad parameter name: " + name);
    return id;
}

void MidiControllerFileReader::ReadSingleAction(const Node* element, SMidiController& controller) const
{
    SMidiControllerAction action;
    ActionContext context;
    ReadActionType(element, controller, action, context.type);
    if (Attr(element, X::kInit) != nullptr)
    {
        if (action.mKind == kMidiActionLcd)
            Fail(controller.mName + ": lcd action can't be done at init.");
        ReadActionAttributes(element, controller, action, context);
        controller.mInitActions.push_back(action);
    }
    else if (Attr(element, X::kOnClose) != nullptr)
    {
        ReadActionAttributes(element, controller, action, context);
        controller.mCloseActions.push_back(action);
    }
    else if (const Attribute* param = Attr(element, X::kParam))
    {
        context.paramName = Value(param);
        action.mParamId = ResolveParam(controller, context.paramName);
        if (controller.mParamActions.count(static_cast<uint32_t>(action.mParamId)) != 0)
            Fail(controller.mName + ": param " + context.paramName + " has been assigned twice.");
        ReadActionAttributes(element, controller, action, context);
        controller.mParamActions.emplace(static_cast<uint32_t>(action.mParamId), action);
    }
    else
    {
        Fail("  " + controller.mName +
             ": single action node requires \"init\" \"on_close\" or \"param\" attribute.\n  Did you mean "
             "\"actions\" instead of \"action\" ?\n");
    }
}

void MidiControllerFileReader::ReadActionGroup(const Node* element, SMidiController& controller) const
{
    SMidiControllerAction base;
    std::string typeName;
    ReadActionType(element, controller, base, typeName);
    if (Attr(element, X::kInit) != nullptr || Attr(element, X::kOnClose) != nullptr ||
        Attr(element, X::kParam) != nullptr)
        Fail("  " + controller.mName +
             ": actions node can't have \"init\" \"on_close\" or \"param\" attribute (must be child nodes).\n  Did "
             "you mean \"action\" instead of \"actions\" ?\n");
    uint8_t groupIndex = 255;
    if (const Attribute* index = Attr(element, X::kIndex))
        groupIndex = ReadIndex(index, controller.mName);

    ForEachChild(element, X::kParam, [&](const Node* child) {
        RequireAttribute(Attr(child, X::kParam), KORVANE_FILE, __LINE__, X::kParam, controller.mName);
        SMidiControllerAction action = base;
        ActionContext context;
        context.paramName = Value(Attr(child, X::kParam));
        context.paramChild = true;
        action.mParamId = ResolveParam(controller, context.paramName);
        action.mIndex = groupIndex;
        if (controller.mParamActions.count(static_cast<uint32_t>(action.mParamId)) != 0)
            Fail(controller.mName + ": paramid " + std::to_string(action.mParamId) + " have been assigned two times.");
        ReadActionAttributes(child, controller, action, context);
        controller.mParamActions.emplace(static_cast<uint32_t>(action.mParamId), action);
    });
    ForEachChild(element, X::kControl, [&](const Node* child) {
        const Attribute* control = Attr(child, X::kControl);
        if (control == nullptr)
            Fail(std::string("Attribute (") + X::kControl + ") required not defined");
        SMidiControllerAction action = base;
        action.mControlNumber = static_cast<int32_t>(
            ArithmeticExpression::Evaluate(Value(control), std::map<std::string, double>()));
        if (controller.mControlActions.count(action.mControlNumber) != 0)
            Fail(controller.mName + ": cc " + std::to_string(action.mControlNumber) + " has been assigned twice.");
        ReadActionAttributes(child, controller, action, ActionContext());
        controller.mControlActions.emplace(action.mControlNumber, action);
    });
    ForEachChild(element, X::kInit, [&](const Node* child) {
        if (base.mKind == kMidiActionLcd)
            Fail(controller.mName + ": lcd or display_value action can't be done at init.");
        SMidiControllerAction action = base;
        ReadActionAttributes(child, controller, action, ActionContext());
        controller.mInitActions.push_back(action);
    });
    ForEachChild(element, X::kOnClose, [&](const Node* child) {
        SMidiControllerAction action = base;
        ReadActionAttributes(child, controller, action, ActionContext());
        controller.mCloseActions.push_back(action);
    });
}

void MidiControllerFileReader::ReadActionAttributes(const Node* element, const SMidiController& controller,
                                                    SMidiControllerAction& action,
                                                    const ActionContext& context) const
{
    const std::string& name = controller.mName;
    const std::string& type = context.type;
    const bool hasParam = action.mParamId != -1;
    const ParamDescriptor* descriptor =
        (mOwner != nullptr && hasParam) ? &mOwner->GetParamDescriptor(static_cast<uint32_t>(action.mParamId)) : nullptr;

    if (const Attribute* onValue = Attr(element, X::kOnValue))
    {
        if (IsTextKind(action.mKind))
            Fail(name + ": " + type + ": can't have 'onvalue' attribute.");
        action.mOnValue = static_cast<int32_t>(ReadInteger(onValue, 0, std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max(),
                                                           name + ": Bad onvalue: " + Value(onValue)));
        if (action.mOnValue < 0 || action.mOnValue > 127)
            Fail(Where(onValue) + name + ": onvalue must be between 0 and 127.");
    }
    if (ReadBool(element, X::kSendDiscreteVal, false))
    {
        if (IsTextKind(action.mKind))
            Fail(name + ": " + type + ": can't have 'senddiscreteval' attribute.");
        if (Attr(element, X::kOnValue) != nullptr)
            Fail(name + ": can't have both 'onvalue' and 'senddiscreteval'.");
        if (!hasParam)
            Fail(name + ": 'senddiscreteval' needs a param.");
        const std::size_t count = descriptor != nullptr ? descriptor->GetItems().size() : 0;
        if (count == 0)
            Fail(name + ": param " + context.paramName + " has no discrete values for 'senddiscreteval'.");
        action.mDiscreteValueCount = static_cast<int32_t>(count);
    }
    const bool transmit = ReadBool(element, X::kTransmitFromCc, false);
    const bool only = ReadBool(element, X::kOnlyFromCc, false);
    if (Attr(element, X::kTransmitFromCc) != nullptr && Attr(element, X::kOnlyFromCc) != nullptr)
        Fail(name + ": can't have both transmitfromcc and onlyfromcc.");
    action.mCcMode = transmit ? kCcModeTransmitFromCc : (only ? kCcModeOnlyFromCc : kCcModeNormal);

    auto readItemId = [&](const Attribute* id) {
        return static_cast<int32_t>(ReadInteger(id, 10, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max(), name + ": Bad itemid: " + Value(id)));
    };
    const Attribute* itemId = Attr(element, X::kItemId);
    if (itemId != nullptr)
        action.mItemId = static_cast<uint32_t>(readItemId(itemId));
    auto readItems = [&](const char* childName) {
        ForEachChild(element, childName, [&](const Node* item) {
            const Attribute* id = Attr(item, X::kItemId);
            const Attribute* off = Attr(item, X::kAllItemsOff);
            if ((id == nullptr) == (off == nullptr))
                Fail(name + ": must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)");
            if (off != nullptr)
            {
                if (Value(off) != "1")
                    Fail(name + ": noitem=1 is the only syntax enabled with attribute all_items_off");
                action.mItemIds.push_back(0);
                return;
            }
            const int32_t value = readItemId(id);
            if (value == 0)
                Fail(name + ": cannot have itemid=0. You must use all_items_off='1' (all others items are off)");
            action.mItemIds.push_back(value);
        });
    };
    const bool hasItems = element->first_node(X::kItem) != nullptr;
    const bool hasMultiple = !hasItems && element->first_node(X::kMultipleItem) != nullptr;
    if (hasItems)
        readItems(X::kItem);
    else if (hasMultiple)
    {
        readItems(X::kMultipleItem);
        action.mMultipleItems = true;
    }
    const bool hasList = hasItems || hasMultiple;
    if (hasList)
        action.mItemId = 0xFFFFFFFFu;
    const std::string prefix =
        name + (context.paramChild || !context.paramName.empty() ? ": action on param " + context.paramName : ": action on init ");
    if (action.mKind == kMidiActionLcd || action.mKind == kMidiActionSendCurrentValues)
    {
        if (itemId != nullptr || hasList)
            Fail(name + ": " + type + " action can't have an itemid attribute or a list of items.'");
    }
    else if (itemId != nullptr && hasList)
        Fail(prefix + ": can't have an itemid attribute and a list of items'");
    else if (itemId == nullptr && !hasList)
        Fail(prefix + ": must have either an itemid attribute or a list of items'");
    if (hasItems && descriptor != nullptr && descriptor->mIsDiscrete &&
        action.mItemIds.size() != descriptor->GetItems().size())
        Fail(name + ": nb items (" + std::to_string(action.mItemIds.size()) + ") MUST BE EQUAL to param nb items (" +
             std::to_string(descriptor->GetItems().size()) + ")");

    if (const Attribute* index = Attr(element, X::kIndex))
    {
        if (action.mKind != kMidiActionSetProperty)
            Fail(name + ": action " + type + " does not support 'index' attribute");
        action.mIndex = ReadIndex(index, name);
    }

    if (element->first_node(X::kValue) != nullptr)
    {
        if (Attr(element, X::kParam) == nullptr)
            Fail(name + ": " + type + " on param - missing parameter attribute.");
        if (action.mKind != kMidiActionSetLedColorString)
            Fail(name + ": " + type + " don't support group values.");
        ForEachChild(element, X::kValue, [&](const Node* value) {
            const Attribute* text = Attr(value, X::kString);
            if (text == nullptr)
                Fail(name + ": " + type + "value node only support string values for now.'");
            action.mValueStrings.push_back(DecodeValueString(Value(text)));
        });
        if (descriptor != nullptr && descriptor->mIsDiscrete && action.mValueStrings.size() != descriptor->GetItems().size())
            Fail(name + ": Param values nb items (" + std::to_string(action.mValueStrings.size()) +
                 ") MUST BE EQUAL to param (id=" + std::to_string(action.mParamId) +
                 ", itemid=" + std::to_string(static_cast<int32_t>(action.mItemId)) + ") nb items (" +
                 std::to_string(descriptor->GetItems().size()) + ")");
    }
}
} // namespace Korvane::WrapperLib
