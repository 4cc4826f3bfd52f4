#include "actions/dispatch/MouseDispatcher.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

// ----- MouseDispatcher -----

MouseDispatcher::MouseDispatcher(const std::string& title, SmartComponent* mask)
    : ISmartComponentListener(title), mMaskComponent(mask)
{
}

MouseDispatcher::~MouseDispatcher()
{
    if (mMaskComponent != nullptr)
        mMaskComponent->RemoveListener(this);
}

std::unique_ptr<MouseDispatcher> MouseDispatcher::Create(const Node& node, const std::string& title, SShared& shared)
{
    const auto* maskName = node.first_attribute("mask-name");
    RequireAttribute(maskName, KORVANE_FILE, __LINE__, "mask-name");
    const std::string name = LookupOrSubstitute(XMLUtils::AttributeText(maskName), shared.mStringConstants);
    SmartComponent* mask = shared.FindComponent(name);
    if (mask == nullptr)
        throw CException("Maskcomponent " + name + " not found for MouseDispatcher " + title, "Create", __LINE__);
    auto dispatcher = std::make_unique<MouseDispatcher>(title, mask);
    mask->AddListener(dispatcher.get());
    dispatcher->GetDispatcherTargets(node, shared);
    return dispatcher;
}

void MouseDispatcher::GetDispatcherTargets(const Node& node, SShared& shared)
{
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string element(XMLUtils::NodeName(*child));
        if (child->type() != rapidxml::node_element || element != "smartcomponent")
            throw CException("[MOUSE DISPATCHER] Unknown node " + element, "GetDispatcherTargets", __LINE__);
        const auto* title = child->first_attribute("title");
        RequireAttribute(title, KORVANE_FILE, __LINE__, "title");
        const std::string name = LookupOrSubstitute(XMLUtils::AttributeText(title), shared.mStringConstants);
        SmartComponent* component = shared.FindComponent(name);
        if (component == nullptr)
            KORVANE_THROW("The MouseDispatcher target component " + name + " has not been found.");
        const auto* eventType = child->first_attribute("event_type");
        RequireAttribute(eventType, KORVANE_FILE, __LINE__, "event_type");
        SMouseDispatcherTarget target;
        target.component = component;
        target.eventType = XMLUtils::AttributeText(eventType) == "right_click" ? 0 : 1;
        mTargets.push_back(target);
    }
}

void MouseDispatcher::Register()
{
    ComponentFactory::AddAction("mouse_dispatcher", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

void MouseDispatcher::Dispatch(const juce::MouseEvent& event, Forward what)
{
    const juce::ModifierKeys modifiers = event.mods;
    const bool popup = modifiers.isRightButtonDown() || modifiers.isCtrlDown();
    const bool left = modifiers.isLeftButtonDown();
    // A copy: a target's handler may delete the mask and so empty the list.
    const std::vector<SMouseDispatcherTarget> targets = mTargets;
    for (int type : {0, 1})
    {
        if ((type == 0 && !popup) || (type == 1 && !left))
            continue;
        for (const SMouseDispatcherTarget& target : targets)
        {
            juce::Component* component = target.component.getComponent();
            if (target.eventType != type || component == nullptr)
                continue;
            switch (what)
            {
            case Forward::Down: component->mouseDown(event); break;
            case Forward::Up: component->mouseUp(event); break;
            case Forward::Drag:
                component->toFront(true);
                if (target.component != nullptr)
                    target.component->mouseDrag(event);
                if (mMaskComponent != nullptr)
                    mMaskComponent->toFront(true);
                break;
            }
        }
    }
}

void MouseDispatcher::onSmartComponentClicked(SmartComponent*, const juce::MouseEvent& event)
{
    Dispatch(event, Forward::Down);
}

void MouseDispatcher::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent& event)
{
    Dispatch(event, Forward::Up);
}

void MouseDispatcher::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent& event)
{
    Dispatch(event, Forward::Drag);
}

void MouseDispatcher::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != mMaskComponent)
        return;
    mMaskComponent = nullptr;
    mTargets.clear();
}

// ----- MultiComponentListener -----

MultiComponentListener::MultiComponentListener(const std::string& title) : ISmartComponentListener(title)
{
    RegisterSignal("sendfirstvisible", e_void_int, &mFirstVisibleSignal);
}

MultiComponentListener::~MultiComponentListener()
{
    ReleaseLifeToken();
    for (SmartComponent* component : mComponents)
        component->RemoveListener(this);
}

std::unique_ptr<MultiComponentListener> MultiComponentListener::Create(const Node& node, const std::string& title,
                                                                       SShared& shared)
{
    auto listener = std::make_unique<MultiComponentListener>(title);
    XMLUtils::StringConstants constants = shared.mStringConstants;
    for (const XMLUtils::Duplicate& duplicate : XMLUtils::ReplaceNodeGetListOfAliasMap(node, shared))
    {
        XMLUtils::ApplyAliasMap(duplicate.aliases, constants);
        for (const Node* child = duplicate.node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            const std::string element(XMLUtils::NodeName(*child));
            // The duplication's own elements are not components.
            if (element == "replace" || element == "group")
                continue;
            if (element != "smartcomponent")
                throw CException("[MultiComponentListener] Unknown node " + element, "Create", __LINE__);
            const auto* titleAttribute = child->first_attribute("title");
            RequireAttribute(titleAttribute, KORVANE_FILE, __LINE__, "title");
            const std::string name = LookupOrSubstitute(XMLUtils::AttributeText(titleAttribute), constants);
            SmartComponent* component = shared.FindComponent(name);
            if (component == nullptr)
                KORVANE_THROW("The component " + name + " has not been found.");
            listener->AddComponent(component);
        }
    }
    return listener;
}

void MultiComponentListener::Register()
{
    ComponentFactory::AddAction("multicomponentlistener", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

void MultiComponentListener::AddComponent(SmartComponent* component)
{
    mComponents.push_back(component);
    component->AddListener(this);
}

void MultiComponentListener::onSmartComponentShown(SmartComponent*, bool)
{
    for (std::size_t i = 0; i < mComponents.size(); ++i)
        if (mComponents[i]->isVisible())
        {
            mFirstVisibleSignal(static_cast<int>(i));
            return;
        }
}

void MultiComponentListener::onSmartComponentDeleted(SmartComponent*)
{
    // The window is going: the others detach themselves.
    mComponents.clear();
}

} // namespace Korvane::JuceKorvaneLib
