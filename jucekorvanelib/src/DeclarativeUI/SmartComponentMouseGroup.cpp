#include "DeclarativeUI/SmartComponentMouseGroup.h"

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

namespace
{
template <int N>
bool MakeGroupSignal(SmartComponent& owner, const std::string& name, std::unique_ptr<SignalOf<N>>& member)
{
    member = std::make_unique<SignalOf<N>>();
    owner.RegisterSignal(name, N, member.get());
    return true;
}
} // namespace

SmartComponentMouseGroup::SmartComponentMouseGroup(const std::string& title)
    : SmartComponent(title), MouseEnterGroup(this)
{
}

SmartComponentMouseGroup::~SmartComponentMouseGroup()
{
    ReleaseLifeToken();
    DisconnectAll();
}

bool SmartComponentMouseGroup::RegisterSignalImpl(const std::string& name)
{
    if (name == "MouseEnterVoid")
        return MakeGroupSignal<e_void_void>(*this, name, mEnterSignal);
    if (name == "MouseExitVoid")
        return MakeGroupSignal<e_void_void>(*this, name, mExitSignal);
    if (name == "MouseIsOverGroup")
        return MakeGroupSignal<e_void_int>(*this, name, mIsOverSignal);
    return SmartComponent::RegisterSignalImpl(name);
}

bool SmartComponentMouseGroup::RegisterSlotImpl(const std::string& name)
{
    if (name == "DisableMouseEvents")
    {
        RegisterSlot<void(int)>(name, e_void_int, [this](int value) { mMouseEventsEnabled = value == 0; });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

void SmartComponentMouseGroup::InitAfterAllGUILoaded()
{
    if (mIsOverSignal)
        (*mIsOverSignal)(0);
}

void SmartComponentMouseGroup::onGroupMouseEnter(const juce::MouseEvent&)
{
    if (!mMouseEventsEnabled)
        return;
    if (mEnterSignal)
        (*mEnterSignal)();
    if (mIsOverSignal)
        (*mIsOverSignal)(1);
}

void SmartComponentMouseGroup::onGroupMouseExit(const juce::MouseEvent&)
{
    if (!mMouseEventsEnabled)
        return;
    if (mExitSignal)
        (*mExitSignal)();
    if (mIsOverSignal)
        (*mIsOverSignal)(0);
}

DropComponentMouseGroup::~DropComponentMouseGroup()
{
    ReleaseLifeToken();
    DisconnectAll();
}

bool DropComponentMouseGroup::RegisterSignalImpl(const std::string& name)
{
    if (name == "ItemDragEnterVoid")
        return MakeGroupSignal<e_void_void>(*this, name, mEnterSignal);
    if (name == "ItemDragExitVoid")
        return MakeGroupSignal<e_void_void>(*this, name, mExitSignal);
    if (name == "ItemDragIsOverGroup")
        return MakeGroupSignal<e_void_int>(*this, name, mIsOverSignal);
    return SmartComponent::RegisterSignalImpl(name);
}

void DropComponentMouseGroup::InitAfterAllGUILoaded()
{
    if (mIsOverSignal)
        (*mIsOverSignal)(0);
}

void DropComponentMouseGroup::itemDragEnter(const SourceDetails&)
{
    if (mInside)
        return;
    mInside = true;
    if (mEnterSignal)
        (*mEnterSignal)();
    if (mIsOverSignal)
        (*mIsOverSignal)(1);
}

void DropComponentMouseGroup::itemDragExit(const SourceDetails& details)
{
    if (!mInside || details.localPosition != juce::Point<int>())
        return;
    mInside = false;
    if (mExitSignal)
        (*mExitSignal)();
    if (mIsOverSignal)
        (*mIsOverSignal)(0);
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
