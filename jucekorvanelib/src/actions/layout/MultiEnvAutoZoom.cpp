#include "actions/layout/MultiEnvAutoZoom.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace AutoZoomNames = MultiEnvAutoZoomNames;

void MultiEnvAutoZoom::Register()
{
    ComponentFactory::AddAction(AutoZoomNames::kElement, [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

MultiEnvAutoZoom::MultiEnvAutoZoom(const std::string& name) : ISmartComponentListener(name) {}

MultiEnvAutoZoom::~MultiEnvAutoZoom()
{
    ReleaseLifeToken();
    DisconnectAll();
}

std::unique_ptr<MultiEnvAutoZoom> MultiEnvAutoZoom::Create(const Node& node, const std::string& title, SShared& shared)
{
    auto action = std::make_unique<MultiEnvAutoZoom>(title);
    action->RegisterSignal(AutoZoomNames::kSendLastPtPosition, e_void_double, &action->mSendLastPtPosition);
    MultiEnvAutoZoom* self = action.get();
    action->RegisterSlot<void()>(AutoZoomNames::kLastPtPositionAsked, e_void_void,
                                 [self] { self->mSendLastPtPosition(self->LastPointPosition()); });
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element(XMLUtils::NodeName(*child));
        const auto* name = child->first_attribute(AutoZoomNames::kName.data());
        if (element != AutoZoomNames::kComp || name == nullptr)
            KORVANE_THROW("[MultiEnvAutoZoom] Unknown node " + element + ", or missing name attribute");
        const std::string componentName = XMLUtils::AttributeText(name);
        SmartComponent* component = shared.FindComponent(componentName);
        if (component == nullptr)
            KORVANE_THROW("The component " + componentName + " has not been found.");
        auto* owner = dynamic_cast<DraggablePoint::Owner*>(component);
        if (owner == nullptr)
            KORVANE_THROW("[MultiEnvAutoZoom] Node " + element + " is not a DraggablePoint::Owner");
        action->AddOwner(owner);
    }
    return action;
}

void MultiEnvAutoZoom::AddOwner(DraggablePoint::Owner* owner)
{
    if (owner != nullptr)
        mOwners.push_back({owner, dynamic_cast<SmartComponent*>(owner)});
}

double MultiEnvAutoZoom::LastPointPosition() const
{
    float largest = 0.0f;
    for (const OwnerEntry& entry : mOwners)
        if (entry.component != nullptr)
            largest = std::max(largest, entry.owner->GetLastPointPosition());
    return static_cast<double>(largest);
}

} // namespace Korvane::JuceKorvaneLib
