#include "actions/layout/RelativePositionner.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "actions/dispatch/ActionHelpers.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// floorf (v + 0.5) in 32-bit floats, as an int.
int RoundedOffset(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

SmartComponent* RelativeComponent(const rapidxml::xml_node<char>& node, const char* attributeName,
                                  const std::string& title, SShared& shared)
{
    const auto* attribute = node.first_attribute(attributeName);
    if (attribute == nullptr)
        return nullptr;
    const std::string name = LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants);
    SmartComponent* component = shared.FindComponent(name);
    if (component == nullptr)
        throw CException("Component " + name + " not found for Positionner " + title, "GetInfo", __LINE__);
    return component;
}
} // namespace

SRelativePositionnerInfo RelativePositionner::GetInfo(const Node& node, const std::string& title, SShared& shared)
{
    SRelativePositionnerInfo info;
    info.reference = RelativeComponent(node, "reference_comp", title, shared);
    info.ifComponent = RelativeComponent(node, "if_comp", title, shared);
    const std::string element(XMLUtils::NodeName(node));
    if (const auto* attribute = node.first_attribute("direction"))
    {
        const std::string direction = LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants);
        if (direction == "top")
            info.direction = SRelativePositionnerInfo::kTop;
        else if (direction == "bottom")
            info.direction = SRelativePositionnerInfo::kBottom;
        else if (direction == "left")
            info.direction = SRelativePositionnerInfo::kLeft;
        else if (direction == "right")
            info.direction = SRelativePositionnerInfo::kRight;
        else
            throw CException("Direction " + direction + " unknown for Positionner " + title, "GetInfo", __LINE__);
    }
    if (const auto* attribute = node.first_attribute("offset"))
        info.offset = std::strtof(XMLUtils::AttributeText(attribute).c_str(), nullptr);
    if (const auto* attribute = node.first_attribute("adapt_size"))
        info.adaptSize = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), element, "adapt_size");
    if (const auto* attribute = node.first_attribute("adapt_visibility"))
        info.adaptVisibility = XmlTools::ParseBool(XMLUtils::AttributeText(attribute), element, "adapt_visibility");
    if (info.reference == nullptr)
        for (const char* name : {"direction", "offset", "adapt_size", "adapt_visibility"})
            if (node.first_attribute(name) != nullptr)
                throw CException("reference_comp is mandatory for repositionner " + title, "GetInfo", __LINE__);
    return info;
}

std::unique_ptr<RelativePositionner> RelativePositionner::Create(const Node& node, const std::string& title,
                                                                 SShared& shared)
{
    const auto* comp = node.first_attribute("comp");
    RequireAttribute(comp, KORVANE_FILE, __LINE__, "comp");
    const std::string name = LookupOrSubstitute(XMLUtils::AttributeText(comp), shared.mStringConstants);
    SmartComponent* target = shared.FindComponent(name);
    if (target == nullptr)
        throw CException("Component " + name + " not found for Positionner " + title, "Create", __LINE__);
    std::vector<SRelativePositionnerInfo> conditions;
    for (const Node* child = node.first_node("condition"); child != nullptr; child = child->next_sibling("condition"))
        conditions.push_back(GetInfo(*child, title, shared));
    if (node.first_node("condition") == nullptr)
        conditions.push_back(GetInfo(node, title, shared));
    return std::make_unique<RelativePositionner>(title, target, std::move(conditions));
}

void RelativePositionner::Register()
{
    ComponentFactory::AddAction("relative-positionner", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

RelativePositionner::RelativePositionner(const std::string& title, SmartComponent* target,
                                         std::vector<SRelativePositionnerInfo> conditions)
    : ISmartComponentListener(title), mTarget(target), mConditions(std::move(conditions))
{
    RegisterSlot<void()>("reposition", e_void_void, [this] { RepositionAll(); });
    for (const auto& condition : mConditions)
    {
        if (condition.reference != nullptr)
            condition.reference->AddListener(this);
        if (condition.ifComponent != nullptr)
            condition.ifComponent->AddListener(this);
    }
}

RelativePositionner::~RelativePositionner()
{
    ReleaseLifeToken();
    for (const auto& condition : mConditions)
    {
        if (condition.reference != nullptr)
            condition.reference->RemoveListener(this);
        if (condition.ifComponent != nullptr)
            condition.ifComponent->RemoveListener(this);
    }
}

bool RelativePositionner::Reposition(const SRelativePositionnerInfo& condition)
{
    SmartComponent* target = mTarget.getComponent();
    if (mDeleted || target == nullptr)
        return false;
    if (condition.ifComponent != nullptr && !condition.ifComponent->mRequestedVisibility)
        return false;
    const SmartComponent* reference = condition.reference;
    if (reference == nullptr)
        return true;
    if (condition.adaptVisibility)
        target->setVisible(reference->mRequestedVisibility);
    if (mTarget == nullptr)
        return false;
    if (!target->mRequestedVisibility)
        return true;

    const int w = target->getWidth();
    const int h = target->getHeight();
    int x = target->getX();
    int y = target->getY();
    int width = w;
    int height = h;
    switch (condition.direction)
    {
    case SRelativePositionnerInfo::kTop:
    case SRelativePositionnerInfo::kBottom:
        if (condition.adaptSize)
        {
            x = reference->getX();
            width = reference->getWidth();
        }
        y = condition.direction == SRelativePositionnerInfo::kTop
                ? reference->getY() - h + RoundedOffset(static_cast<float>(h) * condition.offset)
                : reference->getY() + reference->getHeight() + RoundedOffset(static_cast<float>(h) * condition.offset);
        break;
    case SRelativePositionnerInfo::kLeft:
    case SRelativePositionnerInfo::kRight:
        if (condition.adaptSize)
        {
            y = reference->getY();
            height = reference->getHeight();
        }
        x = condition.direction == SRelativePositionnerInfo::kLeft
                ? reference->getX() - w + RoundedOffset(static_cast<float>(w) * condition.offset)
                : reference->getX() + reference->getWidth() + RoundedOffset(static_cast<float>(w) * condition.offset);
        break;
    }
    target->setBounds(x, y, width, height);
    return true;
}

void RelativePositionner::RepositionAll()
{
    if (mRepositioning)
        return;
    const ActionFlagScope repositioning(mRepositioning);
    // A copy: a deletion heard while the target moves empties the conditions.
    const std::vector<SRelativePositionnerInfo> conditions = mConditions;
    for (const auto& condition : conditions)
        if (Reposition(condition))
            break;
}

void RelativePositionner::onSmartComponentDeleted(SmartComponent*)
{
    mDeleted = true;
    mConditions.clear();
}

} // namespace Korvane::JuceKorvaneLib
