#include "Tutorials/TutoEditor/StepController.h"

#include "DeclarativeUI/SmartComponent.h"
#include "Tutorials/TutoZoneSelection.h"

#include <CLog.h>
#include <GuiSharedConstants.h>
#include <xml/xml_tools.h>

#include <cmath>
#include <string_view>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
namespace
{
using Attribute = rapidxml::xml_attribute<char>;
using Node = rapidxml::xml_node<char>;
constexpr const char* kStepLogCategory = "gui";

std::string_view NameOf(const Node& node) { return {node.name(), node.name_size()}; }
std::string_view NameOf(const Attribute& attribute) { return {attribute.name(), attribute.name_size()}; }

/// The first attribute whose whole name is `name` (rapidxml compares whole names too, but with an
/// explicit size the lookup never depends on zero bytes).
Attribute* FindAttribute(const Node& node, std::string_view name)
{
    for (Attribute* attribute = node.first_attribute(); attribute != nullptr; attribute = attribute->next_attribute())
        if (NameOf(*attribute) == name)
            return attribute;
    return nullptr;
}

std::string ValueOf(const Attribute* attribute)
{
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

/// Every element child named `name`, in document order.
std::vector<Node*> ChildElements(const Node& node, std::string_view name)
{
    std::vector<Node*> children;
    for (Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element && NameOf(*child) == name)
            children.push_back(child);
    return children;
}

void RemoveChildElements(Node& node, std::string_view name)
{
    for (Node* child : ChildElements(node, name))
        node.remove_node(child);
}

/// Sets an attribute's value to a pool copy of `value`.
void SetValueCopy(rapidxml::xml_document<char>& document, Attribute& attribute, const std::string& value)
{
    attribute.value(document.allocate_string(value.c_str(), value.size() + 1), value.size());
}

/// Sets (creating when absent and `createWhenEmpty` or the value is not empty) the attribute,
/// creating it before the first "text" attribute or after the last one.
void WriteListAttribute(rapidxml::xml_document<char>& document, Node& element, std::string_view name,
                        const std::string& value)
{
    if (Attribute* existing = FindAttribute(element, name))
    {
        SetValueCopy(document, *existing, value);
        return;
    }
    if (value.empty())
        return;
    Attribute* created = XmlTools::AllocateAttributeCopy(document, name, value);
    if (Attribute* text = FindAttribute(element, "text"))
        element.insert_attribute(text, created);
    else
        element.append_attribute(created);
}

void AppendElement(rapidxml::xml_document<char>& document, Node& parent, std::string_view name,
                   const std::vector<std::pair<std::string_view, std::string>>& attributes)
{
    Node* child = XmlTools::AllocateNodeCopy(document, rapidxml::node_element, name);
    for (const auto& [attributeName, value] : attributes)
        child->append_attribute(XmlTools::AllocateAttributeCopy(document, attributeName, value));
    parent.append_node(child);
}
} // namespace

std::vector<std::string> SplitKeepingEmpty(const std::string& value, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = value.find(separator, start);
        if (end == std::string::npos)
        {
            pieces.push_back(value.substr(start));
            return pieces;
        }
        pieces.push_back(value.substr(start, end - start));
        start = end + 1;
    }
}

std::string JoinNonEmpty(const std::vector<std::string>& entries, char separator)
{
    std::string joined;
    for (const std::string& entry : entries)
    {
        if (entry.empty())
            continue;
        if (!joined.empty())
            joined += separator;
        joined += entry;
    }
    return joined;
}

StepController::StepController(Node* screen, int index, TutoZoneSelection* zoneSelection)
    : mId(index), mScreenNode(screen), mZoneSelection(zoneSelection)
{
    if (screen == nullptr)
        return;
    if (const Attribute* listeners = FindAttribute(*screen, "listeners"))
        mListeners = SplitKeepingEmpty(ValueOf(listeners), ';');
    if (const Attribute* components = FindAttribute(*screen, "components"))
        mComponents = SplitKeepingEmpty(ValueOf(components), ';');
    if (const Attribute* focus = FindAttribute(*screen, "focus"))
    {
        // The older way to name components: with a condition they were the listeners.
        const Attribute* cond = FindAttribute(*screen, "cond");
        if (cond == nullptr)
            mComponents = SplitKeepingEmpty(ValueOf(focus), ';');
        else if (cond->value_size() > 0)
            mListeners = SplitKeepingEmpty(ValueOf(focus), ';');
    }
    if (Attribute* text = FindAttribute(*screen, "text"))
    {
        mSubsteps.push_back({ValueOf(text), 2});
        screen->remove_attribute(text);
    }
    mTitle = ValueOf(FindAttribute(*screen, "title"));
    mPreset = ValueOf(FindAttribute(*screen, "preset"));

    for (const Node* body : ChildElements(*screen, "body"))
    {
        const Attribute* style = FindAttribute(*body, "style");
        if (style == nullptr)
            continue;
        const auto found = TextStyleNameToIndex.find(ValueOf(style));
        if (found == TextStyleNameToIndex.end())
        {
            KLOG(kStepLogCategory, kLogWarning, "[StepController::StepController] Style not found : ", ValueOf(style));
            continue;
        }
        const Attribute* text = FindAttribute(*body, found->second == 8 ? "path" : "text");
        if (text != nullptr)
            mSubsteps.push_back({ValueOf(text), found->second});
    }

    const float zoom = GetZoomFactor();
    for (const Node* element : ChildElements(*screen, "zone"))
    {
        const Attribute* x = FindAttribute(*element, "x");
        const Attribute* y = FindAttribute(*element, "y");
        const Attribute* w = FindAttribute(*element, "w");
        const Attribute* h = FindAttribute(*element, "h");
        if (x == nullptr || y == nullptr || w == nullptr || h == nullptr)
            continue;
        Zone zone;
        zone.rect = {std::stoi(ValueOf(x)), std::stoi(ValueOf(y)), std::stoi(ValueOf(w)), std::stoi(ValueOf(h))};
        zone.id = ValueOf(FindAttribute(*element, "id"));
        if (const Attribute* parent = FindAttribute(*element, "parent"))
        {
            zone.parent = ValueOf(parent);
            if (const Attribute* offset = FindAttribute(*element, "offset-y"))
                zone.offsetY = std::stoi(ValueOf(offset));
        }
        // Left and top rounded down, right and bottom up, in single precision.
        const float left = std::floor(static_cast<float>(zone.rect.getX()) * zoom);
        const float top = std::floor(static_cast<float>(zone.rect.getY()) * zoom);
        const float right = std::ceil(static_cast<float>(zone.rect.getX()) * zoom
                                      + static_cast<float>(zone.rect.getWidth()) * zoom);
        const float bottom = std::ceil(static_cast<float>(zone.rect.getY()) * zoom
                                       + static_cast<float>(zone.rect.getHeight()) * zoom);
        zone.zoomedRect = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                           static_cast<int>(bottom - top)};
        zone.placedRect = zone.zoomedRect;
        mZones.push_back(std::move(zone));
    }

    for (const Node* signal : ChildElements(*screen, "signal"))
    {
        const Attribute* slot = FindAttribute(*signal, "slot");
        const Attribute* dest = FindAttribute(*signal, "dest");
        if (slot == nullptr || dest == nullptr)
            continue;
        const auto found = SwitchStateValues.find(ValueOf(slot));
        if (found == SwitchStateValues.end())
        {
            KLOG(kStepLogCategory, kLogWarning, "[StepController::StepController] slot not found : ", ValueOf(slot));
            continue;
        }
        mSignals[ValueOf(dest)] = found->second;
    }
}

float StepController::GetZoomFactor() const
{
    const TutoZoneSelection* overlay = mZoneSelection.getComponent();
    const float zoom = overlay != nullptr ? overlay->GetZoomFactor() : 1.0f;
    return zoom > 0.0f && std::isfinite(zoom) ? zoom : 1.0f;
}

void StepController::WriteComponentsAndListeners(Document& document) const
{
    if (mScreenNode == nullptr)
        return;
    Node& element = *mScreenNode;
    if (Attribute* focus = FindAttribute(element, "focus"))
        element.remove_attribute(focus);
    WriteListAttribute(document, element, "components", JoinNonEmpty(mComponents, ';'));
    WriteListAttribute(document, element, "listeners", JoinNonEmpty(mListeners, ';'));

    RemoveChildElements(element, "signal");
    for (const auto& [dest, action] : mSignals)
    {
        const auto name = SwitchStateNames.find(action);
        if (name == SwitchStateNames.end())
        {
            KLOG(kStepLogCategory, kLogWarning, "[StepController::WriteComponentsAndListeners] Slot not found : ",
                 std::to_string(action));
            continue;
        }
        AppendElement(document, element, "signal", {{"dest", dest}, {"slot", name->second}, {"value", "1"}});
    }

    RemoveChildElements(element, "body");
    for (const Substep& substep : mSubsteps)
    {
        const auto style = TextStyleIndexToName.find(substep.style);
        if (style == TextStyleIndexToName.end())
        {
            KLOG(kStepLogCategory, kLogWarning, "[StepController::WriteComponentsAndListeners] Style not found : ",
                 std::to_string(substep.style));
            continue;
        }
        AppendElement(document, element, "body",
                      {{substep.style == 8 ? "path" : "text", substep.text}, {"style", style->second}});
    }

    RemoveChildElements(element, "zone");
    const float inverse = 1.0f / GetZoomFactor();
    auto unzoom = [inverse](int value) {
        return std::to_string(static_cast<int>(static_cast<float>(value) * inverse));
    };
    for (const Zone& zone : mZones)
    {
        std::vector<std::pair<std::string_view, std::string>> attributes = {
            {"x", unzoom(zone.zoomedRect.getX())},
            {"y", unzoom(zone.zoomedRect.getY())},
            {"w", unzoom(zone.zoomedRect.getWidth())},
            {"h", unzoom(zone.zoomedRect.getHeight())},
            {"id", zone.id}};
        std::string parent;
        if (const auto* component = dynamic_cast<const DeclarativeUI::SmartComponent*>(zone.parentComponent.getComponent()))
            parent = component->GetComponentName();
        else
            parent = zone.parent;
        if (!parent.empty())
        {
            attributes.emplace_back("parent", parent);
            attributes.emplace_back("offset-y", std::to_string(zone.offsetY));
        }
        AppendElement(document, element, "zone", attributes);
    }
}

} // namespace Korvane::JuceKorvaneLib::TutoEditor
