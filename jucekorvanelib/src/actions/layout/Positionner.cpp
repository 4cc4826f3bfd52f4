#include "actions/layout/Positionner.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "actions/dispatch/ActionHelpers.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

std::unique_ptr<Positionner> Positionner::Create(const Node& node, const std::string& title, SShared& shared)
{
    const std::string parentName =
        XMLUtils::GetRequiredAttributeString("parent", &node, nullptr, shared.mStringConstants);
    SmartComponent* parent = shared.FindComponent(parentName);
    if (parent == nullptr)
        KORVANE_THROW(title + ": Component " + parentName + " not found.");
    shared.mNumericConstants["PW"] = parent->getWidth();
    shared.mNumericConstants["PH"] = parent->getHeight();

    std::vector<SPositionnerLayout> layouts;
    for (const Node* child = node.first_node("layout"); child != nullptr; child = child->next_sibling("layout"))
    {
        SPositionnerLayout layout;
        layout.name = XMLUtils::GetRequiredAttributeString("name", child, nullptr, shared.mStringConstants);
        for (const auto& existing : layouts)
            if (existing.name == layout.name)
                throw CException("[Positionner] " + title + " - layout " + layout.name + " already found", "Create",
                                 __LINE__);
        for (const Node* item = child->first_node("component"); item != nullptr; item = item->next_sibling("component"))
        {
            SPositionnerEntry entry;
            entry.name = XMLUtils::GetRequiredAttributeString("name", item, nullptr, shared.mStringConstants);
            for (const auto& existing : layout.entries)
                if (existing.name == entry.name)
                    throw CException("[Positionner] " + title + " - layout " + layout.name + " - component " +
                                         entry.name + " already found",
                                     "Create", __LINE__);
            SmartComponent* component = shared.FindComponent(entry.name);
            if (component == nullptr)
                throw CException("Component " + entry.name + " not found for Positionner " + title, "Create", __LINE__);
            const auto* x = item->first_attribute("x");
            RequireAttribute(x, KORVANE_FILE, __LINE__, "x");
            const auto* y = item->first_attribute("y");
            RequireAttribute(y, KORVANE_FILE, __LINE__, "y");
            const double xValue = ArithmeticExpression::Evaluate(XMLUtils::AttributeText(x), shared.mNumericConstants);
            const double yValue = ArithmeticExpression::Evaluate(XMLUtils::AttributeText(y), shared.mNumericConstants);
            // Positions are kept as fractions of the parent: a parent without size gives none.
            const juce::Component* own = component->getParentComponent();
            if (own == nullptr || own->getWidth() <= 0 || own->getHeight() <= 0)
                KORVANE_THROW("[Positionner] " + title + " - component " + entry.name +
                              " has no parent with a size to place it in");
            entry.component = component;
            entry.xRatio = static_cast<float>(xValue) / static_cast<float>(own->getWidth());
            entry.yRatio = static_cast<float>(yValue) / static_cast<float>(own->getHeight());
            if (const auto* hide = item->first_attribute("hide"))
                entry.visible = !XmlTools::ParseBool(XMLUtils::AttributeText(hide), "component", "hide");
            layout.entries.push_back(std::move(entry));
        }
        layouts.push_back(std::move(layout));
    }

    const Node* orderNode = node.first_node("layouts");
    if (orderNode == nullptr)
        KORVANE_THROW("Node (layouts) required not defined ");
    std::vector<std::string> order;
    for (const Node* item = orderNode->first_node("item"); item != nullptr; item = item->next_sibling("item"))
        order.push_back(XMLUtils::GetRequiredAttributeString("name", item, nullptr, shared.mStringConstants));

    if (node.first_attribute("param") == nullptr)
        return std::make_unique<Positionner>(title, std::move(layouts), std::move(order), parent);

    const uint32_t id = ActionParamId(node, title, shared);
    const std::size_t items = order.size();
    auto positioner = std::make_unique<PositionnerControlled>(title, std::move(layouts), std::move(order), parent,
                                                              shared.mGenerator, id);
    IParameterController* controller = positioner->GetParamController(id);
    if (!controller->IsDiscrete())
        throw CException("[Positionner] " + title + " : associated parameter should be discrete", "PositionnerControlled",
                         __LINE__);
    const int count = positioner->GetParamNbDiscreteValues(id);
    if (count != static_cast<int>(items))
        throw CException("[Positionner] " + title + " : expected " + std::to_string(count) + " layouts children",
                         "PositionnerControlled", __LINE__);
    return positioner;
}

void Positionner::Register()
{
    ComponentFactory::AddAction("positionner", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

Positionner::Positionner(const std::string& title, std::vector<SPositionnerLayout> layouts,
                         std::vector<std::string> order, SmartComponent* parent)
    : ISmartComponentListener(title), mLayouts(std::move(layouts)), mLayoutOrder(std::move(order)), mParent(parent)
{
    for (const std::string& name : mLayoutOrder)
    {
        bool found = false;
        for (const auto& layout : mLayouts)
            found = found || layout.name == name;
        if (!found)
            throw CException("[Positionner] " + title + " - layout " + name + " not found", "Positionner", __LINE__);
    }
    if (mParent != nullptr)
        mParent->AddListener(this);
}

Positionner::~Positionner()
{
    ReleaseLifeToken();
    if (mParent != nullptr)
        mParent->RemoveListener(this);
}

bool Positionner::RegisterSlotImpl(const std::string& name)
{
    if (name != "UseLayout")
        return false;
    RegisterSlot<void(int)>("UseLayout", e_void_int, [this](int index) { UseLayout(index); });
    return true;
}

void Positionner::UseLayout(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mLayoutOrder.size())
        return;
    const std::string& name = mLayoutOrder[static_cast<std::size_t>(index)];
    for (const SPositionnerLayout& layout : mLayouts)
    {
        if (layout.name != name)
            continue;
        for (const SPositionnerEntry& entry : layout.entries)
        {
            SmartComponent* component = entry.component.getComponent();
            if (component == nullptr)
                continue;
            component->setVisible(entry.visible);
            const juce::Component* parent = component->getParentComponent();
            if (parent == nullptr)
                continue;
            component->setBounds(static_cast<int>(static_cast<float>(parent->getWidth()) * entry.xRatio),
                                 static_cast<int>(static_cast<float>(parent->getHeight()) * entry.yRatio),
                                 component->getWidth(), component->getHeight());
        }
        return;
    }
}

void Positionner::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mParent)
        mParent = nullptr;
}

PositionnerControlled::PositionnerControlled(const std::string& title, std::vector<SPositionnerLayout> layouts,
                                             std::vector<std::string> order, SmartComponent* parent,
                                             IParameterControllerGenerator* generator, uint32_t paramId)
    : Positionner(title, std::move(layouts), std::move(order), parent), IViewControlled(generator, {paramId}, nullptr)
{
}

void PositionnerControlled::UpdateViewFromModel(uint32_t)
{
    if (IParameterController* controller = GetParamController(kNoParam))
        UseLayout(controller->GetDiscreteIndex());
}

void PositionnerControlled::onSmartComponentResized(SmartComponent*) { UpdateViewFromModel(kNoParam); }
void PositionnerControlled::onAllGUILoaded() { UpdateViewFromModel(kNoParam); }

} // namespace Korvane::JuceKorvaneLib
