#include "actions/params/ClickAndDragSelector.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/buttons/Button.h"
#include "widgets/GeneralWidgetNames.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

namespace
{
std::string RequiredSelectorText(const rapidxml::xml_node<char>& node, std::string_view attribute,
                                 const std::string& name, const SShared& shared, std::string* raw = nullptr)
{
    const auto* found = node.first_attribute(attribute.data(), attribute.size());
    RequireAttribute(found, __FILE__, __LINE__, attribute, name);
    const std::string text(found->value(), found->value_size());
    if (raw != nullptr)
        *raw = text;
    return LookupOrSubstitute(text, shared.mStringConstants);
}
} // namespace

std::unique_ptr<ClickAndDragSelector> ClickAndDragSelector::Create(const rapidxml::xml_node<char>& node,
                                                                   const std::string& name, SShared& shared)
{
    std::string written;
    const std::string parentName = RequiredSelectorText(node, GenNames::kParentName, name, shared, &written);
    SmartComponent* parent = shared.FindComponent(parentName);
    if (parent == nullptr)
        throw CException("Parentcomponent " + written + " not found for ClickAndDragSelector " + name, "Create",
                         __LINE__);
    auto selector = std::make_unique<ClickAndDragSelector>(name, parent);
    for (const auto* child = node.first_node(GenNames::kChildren.data(), GenNames::kChildren.size()); child != nullptr;
         child = child->next_sibling(GenNames::kChildren.data(), GenNames::kChildren.size()))
    {
        const std::string memberName = RequiredSelectorText(*child, GenNames::kComponent, name, shared);
        SmartComponent* member = parent->GetChildComponent(memberName, true);
        if (member == nullptr)
            throw CException("Child component " + memberName + " not found for ClickAndDragSelector " + name,
                             "operator()", __LINE__);
        selector->AddMember(member);
    }
    return selector;
}

ClickAndDragSelector::ClickAndDragSelector(const std::string& name, SmartComponent* parent)
    : ISmartComponentListener(name), mParent(parent)
{
}

ClickAndDragSelector::~ClickAndDragSelector()
{
    for (SmartComponent* member : mMembers)
        member->RemoveListener(this);
}

void ClickAndDragSelector::AddMember(SmartComponent* member)
{
    if (member == nullptr)
        return;
    if (!member->mClickOnMouseDown)
        throw CException("Button " + member->GetComponentName() +
                             " should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector",
                         "AddChild", __LINE__);
    if (auto* slider = SliderOf(member))
        slider->SetUnboundedDrag(false);
    mMembers.push_back(member);
    member->AddListener(this);
}

SmartComponent* ClickAndDragSelector::MemberAt(juce::Point<int> point) const
{
    // Members are looked for by their area, whatever their pixels (a hit test of the toolkit
    // would miss transparent parts).
    SmartComponent* parent = mParent.getComponent();
    if (parent == nullptr)
        return nullptr;
    for (auto it = mMembers.rbegin(); it != mMembers.rend(); ++it)
        if ((*it)->isVisible() && parent->getLocalArea(*it, (*it)->getLocalBounds()).contains(point))
            return *it;
    return nullptr;
}

IClickAndDragSlider* ClickAndDragSelector::SliderOf(juce::Component* component)
{
    return dynamic_cast<IClickAndDragSlider*>(component);
}

void ClickAndDragSelector::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr || std::find(mMembers.begin(), mMembers.end(), component) == mMembers.end())
        return;
    const char* kind = nullptr;
    if (auto* button = dynamic_cast<Button*>(component))
    {
        mDragValue = button->GetToggleState() ? 1.0f : 0.0f;
        kind = "Click on button ";
    }
    else if (auto* slider = SliderOf(component))
    {
        slider->SetDragSuspended(false);
        slider->SetGrabNearHandle(true);
        mDragValue = slider->GetClickAndDragValue();
        kind = "Click on slider ";
    }
    else
        return;
    KLOG("gui", kLogDebug, "ClickAndDragSelector:", __LINE__, " [onSmartComponentClicked] ", kind,
         component->GetComponentName(), " on the ClickAndDragSelector : ", mDragValue);
}

void ClickAndDragSelector::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    SmartComponent* parent = mParent.getComponent();
    if (parent == nullptr || component == nullptr || mDragValue < 0.0f ||
        std::find(mMembers.begin(), mMembers.end(), component) == mMembers.end())
        return;
    const auto inParent = event.getEventRelativeTo(parent);
    juce::Component* under = MemberAt(inParent.position.roundToInt());
    if (dynamic_cast<Button*>(component) != nullptr)
        DragButtons(*component, under);
    else if (SliderOf(component) != nullptr)
        DragSliders(*component, inParent, under);
}

void ClickAndDragSelector::DragButtons(SmartComponent& source, juce::Component* under)
{
    auto* button = dynamic_cast<Button*>(under);
    // Only members follow the gesture.
    if (button == nullptr || std::find(mMembers.begin(), mMembers.end(), button) == mMembers.end())
        return;
    const bool target = mDragValue > 0.0f;
    if (button->GetToggleState() == target)
        return;
    KLOG("gui", kLogInfo, "Drag on button ", source.GetComponentName(), "->", button->GetComponentName(),
         " on the ClickAndDragSelector : ", mDragValue);
    button->SetToggleState(target);
}

void ClickAndDragSelector::DragSliders(SmartComponent& source, const juce::MouseEvent& inParent, juce::Component* under)
{
    auto isMemberSlider = [this](juce::Component* c) {
        return c != nullptr && SliderOf(c) != nullptr &&
               std::find(mMembers.begin(), mMembers.end(), c) != mMembers.end();
    };
    juce::Component* target = nullptr;
    if (inParent.mods.isShiftDown())
        target = mCurrent.getComponent() != nullptr ? mCurrent.getComponent() : (isMemberSlider(under) ? under : nullptr);
    else if (isMemberSlider(under))
        target = under;
    else
    {
        // Off the row: the slider at the press's height (vertical sliders) or column (horizontal).
        juce::Point<int> aligned;
        switch (SliderOf(&source)->GetClickAndDragAxis())
        {
        case IClickAndDragSlider::kVertical:
            aligned = {juce::roundToInt(inParent.position.x), juce::roundToInt(inParent.mouseDownPosition.y)};
            break;
        case IClickAndDragSlider::kHorizontal:
            aligned = {juce::roundToInt(inParent.mouseDownPosition.x), juce::roundToInt(inParent.position.y)};
            break;
        default:
            break;
        }
        juce::Component* atAligned = MemberAt(aligned);
        target = isMemberSlider(atAligned) ? atAligned : mCurrent.getComponent();
    }
    if (target == nullptr)
        return;
    IClickAndDragSlider* t = SliderOf(target);
    IClickAndDragSlider* s = SliderOf(&source);
    if (target != &source)
    {
        mMoved = true;
        s->SetDragSuspended(true);
        s->SetFollowsModel(false);
        source.mouseExit(inParent.getEventRelativeTo(&source));
    }
    if (mMoved)
    {
        t->SetDragSuspended(true);
        t->SetGrabNearHandle(false);
        t->SetFollowsModel(false);
        // The press lands where the pointer is, in the target's own coordinates.
        target->mouseDown(inParent.getEventRelativeTo(target));
    }
    const bool known = std::any_of(mDriven.begin(), mDriven.end(),
                                   [target](const SliderPointer& p) { return p.getComponent() == target; });
    if (target != &source && target != mCurrent.getComponent() && !known)
        mDriven.emplace_back(target);
    mCurrent = target;
}

void ClickAndDragSelector::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event)
{
    if (mBusy)
        return;
    mBusy = true;
    // Sliders that went away meanwhile are skipped: the list holds safe pointers.
    const std::vector<SliderPointer> driven = std::move(mDriven);
    mDriven.clear();
    for (const auto& pointer : driven)
        if (juce::Component* slider = pointer.getComponent())
        {
            slider->mouseUp(event.getEventRelativeTo(slider));
            if (auto* s = SliderOf(slider))
                s->SetFollowsModel(true);
        }
    mBusy = false;
    Reset();
    if (auto* slider = SliderOf(component))
        slider->SetFollowsModel(true);
}

void ClickAndDragSelector::Reset()
{
    mDragValue = -1.0f;
    mMoved = false;
    mCurrent = nullptr;
}

void ClickAndDragSelector::onSmartComponentDeleted(SmartComponent* deleted)
{
    for (SmartComponent* member : mMembers)
        if (member != deleted)
            member->RemoveListener(this);
    mMembers.clear();
    mParent = nullptr;
    mDriven.clear();
    Reset();
}
} // namespace Korvane::JuceKorvaneLib
