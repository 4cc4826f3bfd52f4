#include "PresetBrowser/toolbar/DropPresetComponent.h"

#include "PresetBrowser/database/DatabaseGuard.h"
#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"

#include <CLog.h>
#include <xml/XMLUtils.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;
constexpr uint32_t kFlashSteps = 10;

IPresetDragSource* SourceOf(const juce::DragAndDropTarget::SourceDetails& details)
{
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
}
} // namespace

void IPresetDragSource::DragEnded()
{
    if (!mDragEndedCallback)
        return;
    // The task takes the callback along: the source may be gone when it runs.
    juce::MessageManager::callAsync([callback = std::move(mDragEndedCallback)] {
        if (callback)
            callback();
    });
    mDragEndedCallback = nullptr;
}

DropPresetComponent::DropPresetComponent(const std::string& name, int slot, bool dragOnly)
    : SmartComponent(name), mSlot(slot), mDragOnly(dragOnly)
{
    RegisterSignal("SlotToLoad", e_void_string_int, &mSlotToLoadSignal);
    RegisterSignal("DragEnteredOnDragOnly", e_void_int, &mDragEnteredOnDragOnlySignal);
    RegisterSignal("DragEnter", e_void_void, &mDragEnterSignal);
    RegisterSignal("DragExit", e_void_void, &mDragExitSignal);
    RegisterSignal("DragIsOver", e_void_int, &mDragIsOverSignal);
    RegisterSlot<void()>("StartDraggingPreset", e_void_void, [this] { StartFlash(); });
    RegisterSlot<void(int)>("DisableDropPreset", e_void_int, [this](int value) { mDropEnabled = value <= 0; });
}

DropPresetComponent::~DropPresetComponent() { stopTimer(); }

std::unique_ptr<DropPresetComponent> DropPresetComponent::Create(const rapidxml::xml_node<char>& node,
                                                                 const std::string& name, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const int slot = XMLUtils::ReadIntAttribute("slot", &node, style, 0, shared.mNumericConstants, INT32_MAX);
    const bool dragOnly = XMLUtils::FindAttributeWithFallback("drag_only", &node, style) != nullptr;
    auto zone = std::make_unique<DropPresetComponent>(name, slot, dragOnly);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback("fg_drag_color", &node, style))
        zone->mDragColour = AColour::GetColourFromAttribute(colour, shared);
    return zone;
}

void DropPresetComponent::Register()
{
    ComponentFactory::AddComponent("droppresetcomponent", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

void DropPresetComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (!mDragOnly)
        mIdleColour = mBackgroundColour;
}

bool DropPresetComponent::isInterestedInDragSource(const SourceDetails& details)
{
    IPresetDragSource* source = SourceOf(details);
    if (source == nullptr)
        return false;
    return mDragOnly || source->CountDraggedPresets() == 1;
}

void DropPresetComponent::itemDragEnter(const SourceDetails& details)
{
    if (!mDropEnabled || !isInterestedInDragSource(details))
        return;
    stopTimer();
    mDragEnterSignal();
    mDragIsOverSignal(1);
    if (mDragOnly)
        mDragEnteredOnDragOnlySignal(1);
    else
    {
        mCurrentColour = mDragColour;
        repaint();
    }
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* group = dynamic_cast<DropComponentMouseGroup*>(parent))
            group->itemDragEnter(details);
}

void DropPresetComponent::itemDragExit(const SourceDetails& details)
{
    if (!mDropEnabled || !isInterestedInDragSource(details))
        return;
    stopTimer();
    mDragExitSignal();
    mDragIsOverSignal(0);
    if (!mDragOnly)
    {
        mCurrentColour = mIdleColour;
        repaint();
    }
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* group = dynamic_cast<DropComponentMouseGroup*>(parent))
            group->itemDragExit(details);
}

void DropPresetComponent::itemDropped(const SourceDetails& details)
{
    RunGuardingDatabase("DropPresetComponent::itemDropped", DatabaseCaller::kUser, [&] {
        if (!mDropEnabled || mDragOnly || !isInterestedInDragSource(details))
            return;
        stopTimer();
        mCurrentColour = mIdleColour;
        repaint();
        const std::string path = SourceOf(details)->GetDraggedPresetPath();
        KLOG("gui", kLogNotice, "drop on slot ", mSlot, " preset ", path);
        if (!path.empty())
            mSlotToLoadSignal(path, mSlot);
    });
}

void DropPresetComponent::StartFlash()
{
    if (!mDropEnabled || mDragOnly)
        return;
    mFlashCountdown = kFlashSteps;
    startTimer(10);
}

void DropPresetComponent::timerCallback()
{
    RunGuardingDatabase("DropPresetComponent::timerCallback", DatabaseCaller::kUser, [&] {
        stopTimer();
        if (!mDropEnabled || mDragOnly || mFlashCountdown > kFlashSteps)
            return;
        const double alpha = mFlashCountdown * (1.0 / 2550.0) * mDragColour.getAlpha();
        const juce::uint8 byte = alpha >= 1.0 ? 255 : alpha <= 0.0 ? 0 : static_cast<juce::uint8>(std::lround(alpha * 255.0));
        mCurrentColour = mDragColour.withAlpha(byte);
        repaint();
        --mFlashCountdown;
        startTimer(100);
    });
}

void DropPresetComponent::PaintDebugOutline(juce::Graphics& g)
{
    SmartComponent::PaintDebugOutline(g);
    if (mDropEnabled && mCurrentColour.getARGB() != kTransparentWhite)
        FillBackground(g, false, false, mCurrentColour, false);
}
} // namespace Korvane::JuceKorvaneLib
