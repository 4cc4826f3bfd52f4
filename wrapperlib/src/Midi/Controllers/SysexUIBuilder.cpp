#include "Midi/Controllers/SysexUIBuilder.h"

#include "Midi/Controllers/SysexComponent.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexTabGroup.h"
#include "Midi/OutputHWManager.h"

#include "lookandfeel/AColour.h"
#include <CException.h>
#include <CLog.h>
#include <FileContents.h>
#include <DeclarativeUI/SignalConnector.h>
#include <StringFunctions.h>
#include <Utils/XMLUtils.h>
#include <xml/XmlParse.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace Korvane::WrapperLib
{
using Node = rapidxml::xml_node<char>;
using namespace JuceKorvaneLib::DeclarativeUI;

SysexShared::SysexShared(OutputHWManager& manager, BaseController* controller, SysexComponent& root)
    : mManager(manager), mController(controller), mRoot(&root)
{
}

SysexShared::~SysexShared() = default;

Signals* SysexShared::GetSignalsOwner(const std::string& name)
{
    const auto found = mSignalHolders.find(name);
    if (found == mSignalHolders.end())
        KORVANE_THROW("[SYXML] '" + name + "' not found in components and actions.");
    return found->second;
}

Slots* SysexShared::GetSlotsOwner(const std::string& name)
{
    const auto found = mSlotHolders.find(name);
    if (found == mSlotHolders.end())
        KORVANE_THROW("[SYXML] '" + name + "' not found in components and actions.");
    return found->second;
}

const SysexComponentFactory& SysexComponentFactory::Get()
{
    static const SysexComponentFactory factory = [] {
        SysexComponentFactory made;
        made.Register("syxcomponent", [](const Node&, const std::string& title, SysexShared&) {
            return std::make_unique<SysexComponent>(title);
        });
        RegisterCX3Components(made);
        return made;
    }();
    return factory;
}

void SysexComponentFactory::Register(const std::string& element, SysexComponentCreator creator)
{
    mCreators[element] = std::move(creator);
}

const SysexComponentCreator* SysexComponentFactory::Find(const std::string& element) const
{
    const auto found = mCreators.find(element);
    return found != mCreators.end() ? &found->second : nullptr;
}

namespace SysexUIBuilder
{
namespace
{
constexpr const char* kSyxCategory = "controllers";

bool ReadIgnoreIfExists(const Node& node)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback("ignore-if-exists", &node, nullptr);
    return attribute != nullptr && XmlTools::GetRequiredBoolAttribute(attribute, XMLUtils::NodeName(node));
}

void DefineNumericConstant(SysexShared& shared, const Node& node)
{
    const std::string name = XMLUtils::GetRawAttributeString("name", &node, nullptr);
    RequireAttribute(XMLUtils::FindAttributeWithFallback("name", &node, nullptr), KORVANE_FILE, __LINE__, "name");
    const auto* valueAttribute = XMLUtils::FindAttributeWithFallback("value", &node, nullptr);
    RequireAttribute(valueAttribute, KORVANE_FILE, __LINE__, "value");
    if (ReadIgnoreIfExists(node) && shared.mNumericConstants.count(name) != 0)
        return;
    if (name.empty() || ArithmeticExpression::FindTokenEnd(name) != name.size())
        KORVANE_THROW("[SYXML] Constant `" + name + "` is not valid");
    const std::string text = XMLUtils::AttributeText(valueAttribute);
    const double value = ArithmeticExpression::Evaluate(text, shared.mNumericConstants);
    if (std::isinf(value))
        KORVANE_THROW(": attribute value too big: " + text + " (max " + std::to_string(std::numeric_limits<double>::max()) + ")");
    if (shared.mNumericConstants.count(name) != 0)
        KORVANE_THROW("[SYXML] Conflict in constant names: `" + name + "` already exists");
    shared.mNumericConstants[name] = value;
}

template <typename Table>
void CheckNoOverlap(const Table& table, const std::string& name, const char* kind)
{
    for (const auto& entry : table)
        if (StringsOverlap(name, entry.first))
            KORVANE_THROW(std::string("[SYXML] Conflict in ") + kind +
                          " constant names (one is a substring of the other): " + name + " vs " + entry.first + " ");
}

void DefineColourConstant(SysexShared& shared, const Node& node)
{
    const auto* nameAttribute = XMLUtils::FindAttributeWithFallback("name", &node, nullptr);
    RequireAttribute(nameAttribute, KORVANE_FILE, __LINE__, "name");
    const auto* valueAttribute = XMLUtils::FindAttributeWithFallback("value", &node, nullptr);
    RequireAttribute(valueAttribute, KORVANE_FILE, __LINE__, "value");
    const std::string name = XMLUtils::AttributeText(nameAttribute);
    if (ReadIgnoreIfExists(node) && shared.mColourConstants.count(name) != 0)
        return;
    CheckNoOverlap(shared.mColourConstants, name, "color");
    shared.mColourConstants[name] = JuceKorvaneLib::AColour::GetColourFromAttribute(valueAttribute, shared);
}

void DefineStringConstant(SysexShared& shared, const Node& node)
{
    const auto* nameAttribute = XMLUtils::FindAttributeWithFallback("name", &node, nullptr);
    RequireAttribute(nameAttribute, KORVANE_FILE, __LINE__, "name");
    RequireAttribute(XMLUtils::FindAttributeWithFallback("value", &node, nullptr), KORVANE_FILE, __LINE__, "value");
    const std::string name = XMLUtils::AttributeText(nameAttribute);
    if (ReadIgnoreIfExists(node) && shared.mStringConstants.count(name) != 0)
        return;
    CheckNoOverlap(shared.mStringConstants, name, "string");
    shared.mStringConstants[name] = XMLUtils::GetAttributeString("value", &node, nullptr, shared.mStringConstants);
}

void ConnectOrFail(Signals& signals, Slots& slots, const std::string& signal, const std::string& slot, bool multi,
                   const std::string& source, const std::string& destination)
{
    SignalConnector connector(signals, slots);
    if (!connector.CheckConnection(signal, slot))
        KORVANE_THROW(std::string(multi ? "[SYXML][multi_connect] Cannot connect signal " : "[SYXML] Cannot connect signal ") +
                      signal + " from component  (" + source + ") to slot " + slot + " for component (" + destination + ")");
}

void BuildMultiConnect(SysexShared& shared, const Node& node)
{
    const std::string signal = XMLUtils::GetRequiredAttributeString("signal", &node, nullptr, shared.mStringConstants);
    const std::string slot = XMLUtils::GetRequiredAttributeString("slot", &node, nullptr, shared.mStringConstants);
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view tag = XMLUtils::NodeName(*child);
        const bool named = XMLUtils::FindAttributeWithFallback("name", child, nullptr) != nullptr;
        if ((tag != "src" && tag != "dest") || !named)
            KORVANE_THROW("[SYXML][multi_connect] Unknown node " + std::string(tag) + ", or missing name attribute");
        (tag == "src" ? sources : destinations)
            .push_back(XMLUtils::GetAttributeString("name", child, nullptr, shared.mStringConstants));
    }
    if (sources.empty() || destinations.empty())
        KORVANE_THROW("[SYXML][multi_connect] Missing sources or destinations");
    for (const std::string& source : sources)
        for (const std::string& destination : destinations)
            if (source != destination)
                ConnectOrFail(shared.FindSignals(source), shared.FindSlots(destination), signal, slot, true, source,
                              destination);
}
} // namespace

void ForEachChild(const Node& node, SysexShared& shared, const std::function<void(const Node&)>& visitor)
{
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view tag = XMLUtils::NodeName(*child);
        if (tag == "for")
        {
            std::vector<XMLUtils::ForSource> sources = XMLUtils::ExpandForNode(*child, shared);
            for (;;)
            {
                bool all = true;
                for (XMLUtils::ForSource& source : sources)
                    all = XMLUtils::AdvanceForSource(source, shared.mStringConstants, &shared.mNumericConstants) && all;
                if (!all)
                    break;
                ForEachChild(*child, shared, visitor);
            }
        }
        else if (tag == "if")
        {
            const std::string constant = XMLUtils::GetRequiredAttributeString("constant", child, nullptr, shared.mStringConstants);
            const bool positive = XMLUtils::ReadBoolAttribute("positive_or_negative", child, nullptr, false, shared.mNumericConstants);
            const double value = ArithmeticExpression::Evaluate(constant, shared.mNumericConstants);
            const double whole = std::trunc(value);
            const auto n = whole >= 2147483647.0 ? 2147483647 : whole <= -2147483648.0 ? -2147483647 - 1 : static_cast<int32_t>(whole);
            if (positive ? n > 0 : n == 1)
                ForEachChild(*child, shared, visitor);
        }
        else
            visitor(*child);
    }
}

void BuildConstantsNode(SysexShared& shared, const Node& node)
{
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view tag = XMLUtils::NodeName(*child);
        if (tag == "double")
            DefineNumericConstant(shared, *child);
        else if (tag == "color")
            DefineColourConstant(shared, *child);
        else if (tag == "string")
            DefineStringConstant(shared, *child);
        else if (tag == "xmlfile")
            KORVANE_THROW("[SYXML] No support for xmlfile in constants node.");
    }
}

void ApplyComponentAttributes(const Node& node, SysexComponent& component, SysexShared& shared)
{
    component.SetText(XMLUtils::GetAttributeString("text", &node, nullptr, shared.mStringConstants));
    component.Display(true);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback("color", &node, nullptr))
        component.SetColour(JuceKorvaneLib::AColour::GetColourFromAttribute(colour, shared).getARGB(), true);
    else
        component.SetColour(component.GetColour(), false);
    component.Display(true);
    const bool hidden = XMLUtils::ReadBoolAttribute("hide", &node, nullptr, false, shared.mNumericConstants);
    component.SetVisibleFlag(!hidden);
}

void BuildSysexComponentNode(SysexShared& shared, const Node& node, SysexComponent& parent)
{
    const std::string element(XMLUtils::NodeName(node));
    const std::string title = XMLUtils::GetRequiredAttributeString("title", &node, nullptr, shared.mStringConstants);
    const SysexComponentCreator* creator = SysexComponentFactory::Get().Find(element);
    if (creator == nullptr)
        KORVANE_THROW("[SYXML] Cannot create component with tag " + element + ": tag not recognized");
    std::unique_ptr<SysexComponent> made = (*creator)(node, title, shared);
    made->SetClock(shared.mManager.GetClock());
    SysexComponent& component = parent.AddChild(std::move(made));
    ApplyComponentAttributes(node, component, shared);
    if (shared.mComponents.count(title) != 0)
        KORVANE_THROW("[SYXML] Component " + title + " already found.");
    shared.mComponents[title] = &component;
    shared.mSignalHolders[title] = &component;
    shared.mSlotHolders[title] = &component;
    BuildSysexComponentsNode(shared, node, component);
    component.OnChildrenBuilt();
}

void BuildSysexComponentsNode(SysexShared& shared, const Node& node, SysexComponent& parent)
{
    ForEachChild(node, shared, [&shared, &parent](const Node& child) { BuildSysexComponentNode(shared, child, parent); });
}

void BuildActionsNode(SysexShared& shared, const Node& node)
{
    ForEachChild(node, shared, [&shared](const Node& child) {
        const std::string_view tag = XMLUtils::NodeName(child);
        if (tag == "actions")
            BuildActionsNode(shared, child);
        else if (tag == "connect")
        {
            std::string signal, source, slot, destination;
            Signals* signals = XMLUtils::GetSignalFromNode(shared, child, signal, source);
            Slots* slots = XMLUtils::GetSlotFromNode(shared, child, slot, destination);
            if (signals == nullptr || slots == nullptr)
                KORVANE_THROW("[SYXML] Cannot connect signal " + signal + " from component  (" + source + ") to slot " +
                              slot + " for component (" + destination + ")");
            ConnectOrFail(*signals, *slots, signal, slot, false, source, destination);
        }
        else if (tag == "multi_connect")
            BuildMultiConnect(shared, child);
        else if (tag == "tab_group")
        {
            const auto* titleAttribute = XMLUtils::FindAttributeWithFallback("title", &child, nullptr);
            RequireAttribute(titleAttribute, KORVANE_FILE, __LINE__, "title");
            const std::string title = XMLUtils::AttributeText(titleAttribute);
            auto group = std::make_unique<SysexTabGroup>(title, child, shared);
            ISysexAction* action = group.get();
            shared.mOwnedActions.push_back(std::move(group));
            shared.mActions[title] = action;
            shared.mSignalHolders[title] = action;
            shared.mSlotHolders[title] = action;
        }
        else
        {
            const std::string title = XMLUtils::GetRequiredAttributeString("title", &child, nullptr, shared.mStringConstants);
            KORVANE_THROW("[SYXML] Unsupported action " + std::string(tag) + " title = " + title);
        }
    });
}

bool BuildSysexBrowserFromXML(SysexShared& shared, std::string text, std::string_view path)
{
    try
    {
        rapidxml::xml_document<char> document;
        if (text.empty())
            KORVANE_THROW("Failed to parse file: " + std::string(path) + "\nwith message: \"empty file\"");
        ParseXmlInPlace(document, text, false, path);
        const Node* root = document.first_node("rootnode");
        if (root == nullptr)
        {
            KLOG(kSyxCategory, kLogError, " Error on opening XML document ", path);
            return false;
        }
        shared.mNumericConstants["IS_TESSERINE"] = 0.0;
        if (const Node* constants = root->first_node("constants"))
            BuildConstantsNode(shared, *constants);
        const Node* components = root->first_node("syxcomponents");
        XmlTools::RequireNode(components, KORVANE_FILE, __LINE__, "syxcomponents");
        ApplyComponentAttributes(*components, *shared.mRoot, shared);
        BuildSysexComponentsNode(shared, *components, *shared.mRoot);
        if (const Node* actions = root->first_node("actions"))
            BuildActionsNode(shared, *actions);
        for (const auto& [title, component] : shared.mComponents)
            component->InitAfterBuild(shared);
        for (const auto& [title, action] : shared.mActions)
            action->InitAfterBuild(shared);
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG(kSyxCategory, kLogError, ": [SYXML] Error on parse file ", path, " : ", e.what());
    }
    catch (...)
    {
        KLOG(kSyxCategory, kLogError, ": [SYXML] Error on parse file ", path);
    }
    return false;
}

bool BuildSysexBrowserFromFile(SysexShared& shared, const std::string& path)
{
    FileContents contents = ReadFileContents(path);
    if (contents.status == FileContents::Status::ReadFailed || contents.status == FileContents::Status::NotAFile)
    {
        KLOG(kSyxCategory, kLogError, ": [SYXML] File error: ", contents.error);
        return false;
    }
    return BuildSysexBrowserFromXML(shared, std::move(contents.bytes), path);
}
} // namespace SysexUIBuilder
} // namespace Korvane::WrapperLib
