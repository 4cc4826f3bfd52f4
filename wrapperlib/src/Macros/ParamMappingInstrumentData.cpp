// The readers of the mapping files: mapping nodes with their destinations, condition entries and
// envelopes, the per-instrument lists, the instrument pages of a family and the default macros.
#include "Macros/ParamMappingInstrumentData.h"

#include "Macros/MappingManagerDetail.h"

#include "Macros/MappingFileNames.h"
#include "Preset/vocabulary/InstrumentTable.h"

#include "CException.h"
#include "CLog.h"
#include "math/ArithmeticExpression.h"
#include "xml/xml_tools.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

namespace Korvane::WrapperLib
{
namespace
{
using MappingDetail::AttributeOf;
using MappingDetail::ValueOf;

using namespace MappingFileNames;
using Node = XmlTools::Node;
using Attribute = XmlTools::Attribute;

constexpr const char* kBadForNode = "[XML] Mapping : For Node bad formed (from and to are mandatory)";
/// The discrete-after-continuous error names this location instead of a source file.
constexpr const char* kOrderCheckLocation = "LoadDefaultParams";
/// Instrument 60 may leave its page empty: its list of instruments then ends there.
constexpr uint32_t kInstrumentEndingTheList = 60;



std::string ValueOf(const Node* node, const char* name) { return ValueOf(AttributeOf(node, name)); }

/// The required attribute's value; a missing one throws naming the element.
std::string RequiredValueOf(const Node* node, const char* name)
{
    const Attribute* attribute = AttributeOf(node, name);
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, name, std::string_view(node->name(), node->name_size()));
    return ValueOf(attribute);
}

/// Stores the attribute's value read as a float when the attribute is there.
void ReadFloat(const Node* node, const char* name, float& field)
{
    if (const Attribute* attribute = AttributeOf(node, name))
        field = std::stof(ValueOf(attribute));
}

bool HasAll(const Node* node, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (AttributeOf(node, name) == nullptr)
            return false;
    return true;
}

/// Every non-overlapping occurrence of `token`, scanned left to right, becomes `number`; the
/// inserted digits are not scanned again.
std::string ReplaceToken(const std::string& text, const std::string& token, int32_t number)
{
    const std::string digits = std::to_string(number);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, from))
    {
        out.append(text, from, at - from).append(digits);
        from = at + token.size();
    }
    return out.append(text, from, std::string::npos);
}

/// IDX2 becomes the second index (unless -1), then IDX the index (unless -1).
std::string ReplacePlaceholders(const std::string& text, int32_t index, int32_t secondIndex)
{
    std::string out = text;
    if (secondIndex != -1)
        out = ReplaceToken(out, kSecondIndexPlaceholder, secondIndex);
    if (index != -1)
        out = ReplaceToken(out, kIndexPlaceholder, index);
    return out;
}

/// The loop bounds of a "for" element; false when "from" or "to" is missing.
bool ReadLoop(const Node* loop, int64_t& from, int64_t& to)
{
    if (!HasAll(loop, {kFrom, kTo}))
        return false;
    from = std::stoi(ValueOf(loop, kFrom));
    to = std::stoi(ValueOf(loop, kTo));
    return true;
}

/// The second index of a loop step: "idx2" over IDX, truncated toward zero; -1 without "idx2".
int32_t SecondIndexOf(const Attribute* expression, int64_t index)
{
    if (expression == nullptr)
        return -1;
    const std::string text = ValueOf(expression);
    const std::map<std::string, double> variables {{kIndexPlaceholder, static_cast<double>(index)}};
    const double value = std::trunc(ArithmeticExpression::Evaluate(text, variables));
    if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()))
        KORVANE_THROW("[XML] Mapping : idx2 \"" + text + "\" gives no index for IDX " + std::to_string(index));
    return static_cast<int32_t>(value);
}

/// Appends the entry an element forms, read with the indices, starting from `envelope`.
void AppendCondition(const Node* element, const SMappingEnvelope& envelope, int32_t index, int32_t secondIndex,
                     std::vector<SMappingCondition>& conditions)
{
    SMappingCondition entry;
    entry.envelope = envelope;
    if (LoadMappingCondition(element, entry, index, secondIndex))
        conditions.push_back(std::move(entry));
}

/// One "dest" element: its fields, envelope, condition entries (its own, its "condition"
/// children, those of its "for" children per index) and controller layouts.
SMappingDestination ReadDestination(const Node* dest)
{
    SMappingDestination destination;
    destination.name = RequiredValueOf(dest, kName);
    if (const Attribute* selectable = AttributeOf(dest, kSelectable))
        destination.selectable = XmlTools::ParseBool(ValueOf(selectable), destination.name, kSelectable);
    destination.displayName = ValueOf(dest, kDisplayName);
    destination.displayParamName = ValueOf(dest, kDisplayParamName);
    LoadMappingEnvelope(dest, destination.envelope);
    AppendCondition(dest, SMappingEnvelope {}, -1, -1, destination.conditions);

    for (const Node* child = dest->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind(child->name(), child->name_size());
        if (kind == kCondition)
            AppendCondition(child, destination.envelope, -1, -1, destination.conditions);
        else if (kind == kFor)
        {
            int64_t from = 0;
            int64_t to = -1;
            if (!ReadLoop(child, from, to))
                KORVANE_THROW(kBadForNode);
            const Attribute* idx2 = AttributeOf(child, kIdx2);
            for (int64_t index = from; index <= to; ++index)
            {
                const int32_t secondIndex = SecondIndexOf(idx2, index);
                for (const Node* condition = child->first_node(kCondition); condition != nullptr;
                     condition = condition->next_sibling(kCondition))
                    AppendCondition(condition, destination.envelope, static_cast<int32_t>(index), secondIndex,
                                    destination.conditions);
            }
        }
    }
    for (const Node* layout = dest->first_node(kLayout); layout != nullptr; layout = layout->next_sibling(kLayout))
    {
        std::string name = RequiredValueOf(layout, kName);
        destination.layouts.emplace_back(std::move(name), RequiredValueOf(layout, kParam));
    }
    return destination;
}

/// Calls `each(index, loop)` for every index of every well-formed "for" child of `node`; a loop
/// without bounds is logged and passed over.
template <typename Each>
void ForEachLoopIndex(const Node* node, Each each)
{
    for (const Node* loop = node->first_node(kFor); loop != nullptr; loop = loop->next_sibling(kFor))
    {
        int64_t from = 0;
        int64_t to = -1;
        if (!ReadLoop(loop, from, to))
        {
            KLOG("parameters", kLogError, KORVANE_FILE, ":", __LINE__, " [LoadMappingNode] ", kBadForNode);
            continue;
        }
        for (int64_t index = from; index <= to; ++index)
            each(static_cast<int32_t>(index), loop);
    }
}

/// The instrument id a name stands for: the first table row of that name, else the full name
/// with version; 0 when none.
uint32_t InstrumentIdOfName(const std::string& name)
{
    const JuceKorvaneLib::InstrumentTable& table = JuceKorvaneLib::GetInstrumentTable();
    for (uint32_t id = 0; id < table.size(); ++id)
        if (table[id].mName == name)
            return id != 0 ? id : JuceKorvaneLib::GetInstrumentIdByName(name);
    return JuceKorvaneLib::GetInstrumentIdByName(name);
}
} // namespace

std::size_t LoadMappingEnvelope(const Node* element, SMappingEnvelope& envelope)
{
    const std::pair<const char*, std::string*> texts[] = {
        {kMin, &envelope.min},    {kMax, &envelope.max},   {kEnvYMin, &envelope.yMin},
        {kEnvXMid, &envelope.xMid}, {kEnvYMid, &envelope.yMid}, {kEnvYMax, &envelope.yMax},
    };
    for (const auto& [name, field] : texts)
        if (const Attribute* attribute = AttributeOf(element, name))
            *field = ValueOf(attribute);
    for (int n = 1;; ++n)
    {
        const Attribute* step = AttributeOf(element, (std::string(kEnvStep) + std::to_string(n)).c_str());
        if (step == nullptr)
            break;
        envelope.steps.push_back(ValueOf(step));
    }
    if (envelope.steps.size() > SMappingEnvelope::kMaxSteps)
        KORVANE_THROW("Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both "
                      "gui-macro.xml and macro-internal-params.xml");
    return envelope.steps.size();
}

bool LoadMappingCondition(const Node* element, SMappingCondition& entry, int32_t index, int32_t secondIndex)
{
    if (!HasAll(element, {kIf, kParam}))
        return false;
    entry.ifParam = ReplacePlaceholders(ValueOf(element, kIf), index, secondIndex);
    entry.param = ReplacePlaceholders(ValueOf(element, kParam), index, secondIndex);

    // Only the first comparison present counts.
    const std::pair<const char*, float*> comparisons[] = {
        {kDiscreteValue, &entry.discreteValue}, {kNotDiscreteValue, &entry.notDiscreteValue},
        {kValue, &entry.value}, {kGreaterThan, &entry.greaterThan}, {kLessThan, &entry.lessThan},
        {kSampleActive, nullptr},
    };
    bool compared = false;
    for (const auto& [name, field] : comparisons)
        if (AttributeOf(element, name) != nullptr)
        {
            if (field != nullptr)
                ReadFloat(element, name, *field);
            else
                entry.sampleActive = true;
            compared = true;
            break;
        }
    if (!compared && entry.ifParam != kAlways)
        return false;

    entry.displayName = ValueOf(element, kDisplayName);
    if (const Attribute* andIf = AttributeOf(element, kAndIf))
    {
        entry.andIf = ReplacePlaceholders(ValueOf(andIf), index, secondIndex);
        ReadFloat(element, kAndDiscreteValue, entry.andDiscreteValue);
        ReadFloat(element, kAndNotDiscreteValue, entry.andNotDiscreteValue);
        ReadFloat(element, kAndValue, entry.andValue);
        ReadFloat(element, kAndNotValue, entry.andNotValue);
        ReadFloat(element, kAndGreaterThan, entry.andGreaterThan);
        ReadFloat(element, kAndLessThan, entry.andLessThan);
        if (const Attribute* and2If = AttributeOf(element, kAnd2If))
        {
            entry.and2If = ReplacePlaceholders(ValueOf(and2If), index, secondIndex);
            ReadFloat(element, kAnd2DiscreteValue, entry.and2DiscreteValue);
            ReadFloat(element, kAnd2NotDiscreteValue, entry.and2NotDiscreteValue);
            ReadFloat(element, kAnd2Value, entry.and2Value);
            ReadFloat(element, kAnd2NotValue, entry.and2NotValue);
        }
    }

    entry.elseParam = ReplacePlaceholders(ValueOf(element, kElseParam), index, secondIndex);
    if (const Attribute* elseName = AttributeOf(element, kElseDisplayName))
        entry.elseDisplayName = ValueOf(elseName);
    else if (!entry.displayName.empty() && !entry.elseParam.empty())
        entry.elseDisplayName = entry.displayName;
    else
        entry.elseDisplayName.clear();

    LoadMappingEnvelope(element, entry.envelope);
    return true;
}

bool LoadMappingNode(const Node* node, std::vector<SMappingDestination>& destinations, SInstrumentMappingInfo& info)
{
    destinations.clear();
    for (const Node* dest = node->first_node(kDest); dest != nullptr; dest = dest->next_sibling(kDest))
        destinations.push_back(ReadDestination(dest));

    // Stepped destinations come before continuous ones.
    bool continuousSeen = false;
    for (const SMappingDestination& destination : destinations)
    {
        if (destination.IsContinuous())
            continuousSeen = true;
        else if (destination.IsDiscrete() && continuousSeen)
            throw CException("[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping",
                             kOrderCheckLocation, __LINE__);
    }

    info.links.clear();
    for (const Node* link = node->first_node(kLink); link != nullptr; link = link->next_sibling(kLink))
    {
        if (!HasAll(link, {kName, kLinkedParam, kLinkedValue}))
            continue;
        SMappingLink entry;
        entry.name = ValueOf(link, kName);
        entry.linkedParam = ValueOf(link, kLinkedParam);
        ReadFloat(link, kLinkedValue, entry.linkedValue);
        ReadFloat(link, kLinkedIfValue, entry.linkedIfValue);
        if (HasAll(link, {kLinkedParam2, kLinkedValue2}))
        {
            entry.linkedParam2 = ValueOf(link, kLinkedParam2);
            ReadFloat(link, kLinkedValue2, entry.linkedValue2);
            ReadFloat(link, kLinkedIfValue2, entry.linkedIfValue2);
        }
        info.links.push_back(std::move(entry));
    }

    info.displayParamNames.clear();
    for (const Node* names = node->first_node(kNames); names != nullptr; names = names->next_sibling(kNames))
        if (HasAll(names, {kName, kDisplayParamName}))
            info.displayParamNames.emplace_back(ValueOf(names, kName), ValueOf(names, kDisplayParamName));

    info.displayNames.clear();
    for (const Node* display = node->first_node(kDisplay); display != nullptr;
         display = display->next_sibling(kDisplay))
    {
        if (!HasAll(display, {kParam, kDisplayName}))
            continue;
        const Attribute* condValue = AttributeOf(display, kCondDiscreteValue);
        info.displayNames.push_back({ValueOf(display, kParam), ValueOf(display, kDisplayName),
                                     ValueOf(display, kCondParam),
                                     condValue != nullptr ? std::stoi(ValueOf(condValue)) : 0});
    }
    ForEachLoopIndex(node, [&info](int32_t index, const Node* loop) {
        for (const Node* display = loop->first_node(kDisplay); display != nullptr;
             display = display->next_sibling(kDisplay))
            if (HasAll(display, {kParam, kDisplayName, kCondParam, kCondDiscreteValue}))
                info.displayNames.push_back({ReplaceToken(ValueOf(display, kParam), kIndexPlaceholder, index),
                                             ValueOf(display, kDisplayName),
                                             ReplaceToken(ValueOf(display, kCondParam), kIndexPlaceholder, index),
                                             std::stoi(ValueOf(display, kCondDiscreteValue))});
    });
    // The names the destinations and their entries give their targets.
    for (const SMappingDestination& destination : destinations)
    {
        for (const SMappingCondition& entry : destination.conditions)
        {
            if (!entry.displayName.empty() && !entry.param.empty())
                info.displayNames.push_back({entry.param, entry.displayName, std::string(), -1});
            if (!entry.elseDisplayName.empty() && !entry.elseParam.empty())
                info.displayNames.push_back({entry.elseParam, entry.elseDisplayName, std::string(), -1});
        }
        if (!destination.displayName.empty() && !destination.name.empty())
        {
            info.displayNames.push_back({destination.name, destination.displayName, std::string(), -1});
            if (!destination.displayParamName.empty())
                info.displayParamNames.emplace_back(destination.name, destination.displayParamName);
        }
    }

    info.bipolarParams.clear();
    for (const Node* bipolar = node->first_node(kBipolar); bipolar != nullptr;
         bipolar = bipolar->next_sibling(kBipolar))
        if (const Attribute* name = AttributeOf(bipolar, kName))
            info.bipolarParams.push_back(ValueOf(name));
    ForEachLoopIndex(node, [&info](int32_t index, const Node* loop) {
        for (const Node* bipolar = loop->first_node(kBipolar); bipolar != nullptr;
             bipolar = bipolar->next_sibling(kBipolar))
            if (const Attribute* name = AttributeOf(bipolar, kName))
                info.bipolarParams.push_back(ReplaceToken(ValueOf(name), kIndexPlaceholder, index));
    });
    return !destinations.empty();
}

bool LoadInstrumentMappings(const Node* param, std::vector<std::vector<SMappingDestination>>& destinationsByPage,
                            DefaultMappingMacroLists& defaultMacros, InstrumentMappingInfos& infos)
{
    destinationsByPage.resize(kMappingInstrumentCount);
    for (const Node* instrument = param->first_node(kInstrument); instrument != nullptr;
         instrument = instrument->next_sibling(kInstrument))
    {
        const std::string name = RequiredValueOf(instrument, kName);
        const uint32_t id = InstrumentIdOfName(name);
        if (id == 0 || id >= kMappingInstrumentCount)
        {
            KLOG("parameters", kLogError, "[XML] Mapping : bad instrument name found : ", name);
            return false;
        }
        if (LoadMappingNode(instrument, destinationsByPage[id], infos[id]))
        {
            if (const Node* macros = instrument->first_node(kDefaultMappingMacro))
            {
                // The instrument's lists stay as its node gave them: the macros read into scratch ones.
                auto scratch = std::make_unique<InstrumentMappingInfos>();
                LoadDefaultMappingMacros(macros, defaultMacros, *scratch, id);
            }
            continue;
        }
        if (id == kInstrumentEndingTheList)
            return true;
        KLOG("parameters", kLogError, "[XML] Mapping : instrument ", JuceKorvaneLib::GetInstrumentInfo(id).mName,
             " not found.");
        return false;
    }
    return true;
}

void LoadDefaultMappingMacros(const Node* element, DefaultMappingMacroLists& defaultMacros,
                              InstrumentMappingInfos& infos, uint32_t instrumentId)
{
    if (instrumentId >= kMappingInstrumentCount)
        throw std::out_of_range("array::at");
    std::vector<SDefaultMappingMacro>& macros = defaultMacros[instrumentId];
    macros.clear();
    if (element == nullptr)
        return;
    for (const Node* macro = element->first_node(kMacro); macro != nullptr; macro = macro->next_sibling(kMacro))
    {
        macros.push_back({{}, ValueOf(macro, kName), ValueOf(macro, kDisplayParamName)});
        LoadMappingNode(macro, macros.back().destinations, infos[instrumentId]);
    }
}
} // namespace Korvane::WrapperLib
