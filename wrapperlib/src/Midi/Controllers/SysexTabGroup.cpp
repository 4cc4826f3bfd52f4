#include "Midi/Controllers/SysexTabGroup.h"

#include "Midi/Controllers/SysexButton.h"
#include "Midi/Controllers/SysexShared.h"

#include <CException.h>
#include <CLog.h>
#include <Utils/XMLUtils.h>

#include <algorithm>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;

SysexTabGroup::SysexTabGroup(std::string_view title, const rapidxml::xml_node<char>& node, SysexShared& shared)
    : ISysexAction(title)
{
    RegisterSignal("StateChanged", e_void_int, &mStateChangedSignal);
    RegisterSlot<void()>("Prev", e_void_void, [this] {
        if (mCurrent != 0)
            SetState(mCurrent - 1, false, true);
    });
    RegisterSlot<void()>("Next", e_void_void, [this] {
        const uint64_t next = mCurrent == kNoState ? 0 : mCurrent + 1;
        if (next < mButtons.size())
            SetState(next, false, true);
    });
    RegisterSlot<void(int)>("SetActive", e_void_int, [this](int i) { SetState(static_cast<uint64_t>(static_cast<int64_t>(i)), false, true); });
    RegisterSlot<void()>("Reset", e_void_void, [this] { SetState(mDefault, false, true); });
    SetAttributes(node, shared);
}

SysexTabGroup::~SysexTabGroup()
{
    ReleaseLifeToken();
    mButtonConnections.clear();
}

void SysexTabGroup::SetAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared)
{
    mAllOff = XMLUtils::ReadBoundedIntAttribute<uint64_t>("all-off-idx", &node, nullptr, kNoState,
                                                          shared.mNumericConstants, kNoState);
    for (const auto* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view tag = XMLUtils::NodeName(*child);
        if (tag == "controller")
            ParseControllerChild(*child, shared);
        else if (tag == "default")
            mDefault = static_cast<uint64_t>(XMLUtils::ReadRequiredBoundedIntAttribute<int>(
                "index", child, nullptr, shared.mNumericConstants, 2147483647, {}));
        else
            KLOG("controllers", kLogError, ": Unknown tag ", tag, " in tab_group ", GetTitle());
    }
}

void SysexTabGroup::ParseControllerChild(const rapidxml::xml_node<char>& child, SysexShared& shared)
{
    const uint64_t index = mButtons.size();
    const std::string control = XMLUtils::GetRequiredAttributeString("control", &child, nullptr, shared.mStringConstants);
    const auto activate = [this, index] { SetState(index, false, true); };
    std::string slotName = control;
    std::replace(slotName.begin(), slotName.end(), ' ', '_');
    RegisterSlot<void()>("SetActive_" + slotName, e_void_void, activate);
    if (XMLUtils::FindAttributeWithFallback("title", &child, nullptr) != nullptr)
        RegisterSlot<void()>("SetActive_" + XMLUtils::GetAttributeString("title", &child, nullptr, shared.mStringConstants),
                             e_void_void, activate);

    const auto found = shared.mComponents.find(control);
    if (found == shared.mComponents.end())
        KORVANE_THROW("[SYXML] Cannot find reference to component named " + control + " in XML");
    auto* button = dynamic_cast<SysexButton*>(found->second);
    if (button == nullptr)
        KORVANE_THROW("[SYXML] Cannot point non-button component '" + control + "' to tab group '" + GetTitle() + "'");
    button->SetToggleState(false, true);

    const auto onSignal = dynamic_cast<Signals*>(button);
    SignalInfo info;
    if (onSignal->GetSignal("ToggleOn", info))
        mButtonConnections.emplace_back(boost::any_cast<VoidSignal*>(info.value)->connect([this, index] {
            KLOG("controllers", kLogNotice, ": controller button pressed => index=", index);
            SetState(index, false, true);
        }));
    if (onSignal->GetSignal("ToggleOff", info))
        mButtonConnections.emplace_back(boost::any_cast<VoidSignal*>(info.value)->connect([this, index, button] {
            if (mCurrent != index)
                return;
            if (mAllOff != kNoState)
                SetState(mAllOff, false, true);
            else
                button->SetToggleState(true, false);
        }));
    mButtons.push_back(button);

    std::set<SysexComponent*> components;
    for (const auto* item = child.first_node("component"); item != nullptr; item = item->next_sibling("component"))
    {
        const std::string name = XMLUtils::GetRequiredAttributeString("name", item, nullptr, shared.mStringConstants);
        const auto component = shared.mComponents.find(name);
        if (component == shared.mComponents.end())
            KORVANE_THROW("[SYXML] Cannot find component named " + name + " in tab_group " + GetTitle());
        components.insert(component->second);
    }
    auto [entry, inserted] = mStates.try_emplace(button);
    if (inserted)
    {
        entry->second.mComponents = std::move(components);
        entry->second.mActivated = std::make_unique<IntSignal>();
    }
    RegisterSignal("Activated_" + std::to_string(index), e_void_int, entry->second.mActivated.get());
}

void SysexTabGroup::Hide(SysexComponent& component)
{
    if (component.GetVisibleFlag())
        component.SetVisibleFlag(false);
}

void SysexTabGroup::Show(SysexComponent& component)
{
    if (!component.GetVisibleFlag())
        component.SetVisibleFlag(true);
}

void SysexTabGroup::SetState(uint64_t index, bool reset, bool notify)
{
    if (index == mCurrent)
        return;
    if (index >= mButtons.size())
    {
        KLOG("controllers", kLogError, GetTitle(), " - Trying to set a state that doesn't exists : ", index);
        return;
    }
    const uint64_t old = mCurrent;
    mCurrent = index;
    KLOG("controllers", kLogDebug, ": Set state [", old, " => ", index, "]");
    StateEntry& entry = EntryOf(index);
    std::vector<SysexComponent*> toShow;
    if (reset)
    {
        for (std::size_t j = 0; j < mButtons.size(); ++j)
        {
            if (j == index || mButtons[j] == mButtons[static_cast<std::size_t>(index)])
                continue;
            mButtons[j]->SetToggleState(false, true);
            StateEntry& other = mStates.at(mButtons[j]);
            // A component that belongs to the new state too stays for it.
            for (SysexComponent* component : other.mComponents)
                if (entry.mComponents.count(component) == 0)
                    Hide(*component);
            (*other.mActivated)(0);
        }
        toShow.assign(entry.mComponents.begin(), entry.mComponents.end());
    }
    else if (old != kNoState)
    {
        StateEntry& previous = EntryOf(old);
        std::vector<SysexComponent*> toHide;
        std::set_difference(previous.mComponents.begin(), previous.mComponents.end(), entry.mComponents.begin(),
                            entry.mComponents.end(), std::back_inserter(toHide));
        std::set_difference(entry.mComponents.begin(), entry.mComponents.end(), previous.mComponents.begin(),
                            previous.mComponents.end(), std::back_inserter(toShow));
        mButtons[static_cast<std::size_t>(old)]->SetToggleState(false, true);
        for (SysexComponent* component : toHide)
        {
            KLOG("controllers", kLogNotice, ": Deactivating ", component->GetName());
            Hide(*component);
        }
        (*previous.mActivated)(0);
    }
    mButtons[static_cast<std::size_t>(index)]->SetToggleState(true, notify);
    for (SysexComponent* component : toShow)
    {
        KLOG("controllers", kLogNotice, ": Activating ", component->GetName());
        Show(*component);
    }
    (*entry.mActivated)(1);
    mStateChangedSignal(static_cast<int>(index));
}

void SysexTabGroup::InitAfterBuild(SysexShared&)
{
    SetState(mDefault, true, false);
}
} // namespace Korvane::WrapperLib
