// Services around a built GUI: the cached components of the preset browser, the about box, the
// GUI debug window and the components listener.

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "DeclarativeUI/SmartComponent.h"
#include "debug/DebugWindow.h"
#include "widgets/windows/AboutPanel.h"
#include "widgets/buttons/Button.h"

#include <CLog.h>

#include <array>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
namespace
{
constexpr int kCachedCount = static_cast<int>(UIBuilder::CachedComponent::Count);

const char* const kCachedNames[kCachedCount] = {"ToolbarPreset", "searchbar", "All Sounds Button",
                                                "Toolbar_Preset_Lib", "Tags List"};

bool IsButton(const SmartComponent& component) { return dynamic_cast<const Button*>(&component) != nullptr; }

std::array<UIBuilder::ClassCheck, kCachedCount>& ClassChecks()
{
    static std::array<UIBuilder::ClassCheck, kCachedCount> checks = [] {
        std::array<UIBuilder::ClassCheck, kCachedCount> table;
        table[static_cast<int>(UIBuilder::CachedComponent::AllSoundsButton)] = IsButton;
        table[static_cast<int>(UIBuilder::CachedComponent::PresetLibraryButton)] = IsButton;
        return table;
    }();
    return checks;
}
} // namespace

// ----- Components of the preset browser -----

void UIBuilder::FindPresetBrowserComponents()
{
    for (int i = 0; i < kCachedCount; ++i)
    {
        if (mCachedComponents[i] != nullptr)
            continue;
        SmartComponent* component = mShared.FindComponent(kCachedNames[i]);
        const ClassCheck& check = ClassChecks()[i];
        if (component != nullptr && check && check(*component))
            mCachedComponents[i] = component;
    }
}

SmartComponent* UIBuilder::GetCachedComponent(CachedComponent which) const
{
    const int index = static_cast<int>(which);
    if (index < 0 || index >= kCachedCount)
        return nullptr;
    return dynamic_cast<SmartComponent*>(mCachedComponents[index].getComponent());
}

void UIBuilder::SetCachedComponentCheck(CachedComponent which, ClassCheck check)
{
    const int index = static_cast<int>(which);
    if (index >= 0 && index < kCachedCount)
        ClassChecks()[index] = std::move(check);
}

SmartComponent* UIBuilder::GetSampleMissingPopup() const
{
    return dynamic_cast<SmartComponent*>(mSampleMissingPopup.getComponent());
}

SmartComponent* UIBuilder::GetTutorialZoneSelection() const
{
    return dynamic_cast<SmartComponent*>(mTutorialZoneSelection.getComponent());
}

// ----- About box -----

void UIBuilder::OpenAboutBox()
{
    if (auto* panel = dynamic_cast<AboutPanel*>(mShared.FindComponent("AboutPanel")))
    {
        panel->Open();
        return;
    }
    KLOG("gui", kLogError, "UIBuilder:", __LINE__, " [OpenAboutBox] ", "No component called AboutPanel");
}

// ----- Debug window and components listener -----

void UIBuilder::MoveListener(ISmartComponentListener* previous, ISmartComponentListener* next)
{
    for (const auto& entry : mShared.mComponents)
    {
        if (entry.second == nullptr)
            continue;
        if (previous != nullptr)
            entry.second->RemoveListener(previous);
        if (next != nullptr)
            entry.second->AddListener(next);
    }
}

void UIBuilder::SetDebugController(Debug::DebugController* controller)
{
    if (controller == mDebugController)
        return;
    Debug::DebugController* previous = mDebugController;
    mDebugController = controller;
    if (controller != nullptr)
        controller->SetView(mView);
    MoveListener(previous, controller);
}

void UIBuilder::SetComponentsListener(IComponentsListener* listener)
{
    if (listener == mComponentsListener)
        return;
    IComponentsListener* previous = mComponentsListener;
    mComponentsListener = listener;
    MoveListener(previous, listener);
    if (listener != nullptr)
        listener->SetRootComponent(mRootComponent);
}

void UIBuilder::OpenDebugWindow(bool option)
{
    if (mDebugWindow)
        return;
    mDebugWindow = std::make_unique<Debug::DebugWindow>(mPresetManager, option);
    // The window asks to be closed; it is destroyed after its own callback has returned.
    mDebugWindow->SetCloseCallback([this] {
        juce::MessageManager::callAsync([weak = juce::Component::SafePointer<juce::Component>(mDebugWindow.get()),
                                         this] {
            if (weak != nullptr && weak.getComponent() == mDebugWindow.get())
                CloseDebugWindow();
        });
    });
    mDebugWindow->setBounds(100, 100, 500, 500);
    // Our own title bar: the window needs no decoration from the window manager.
    mDebugWindow->addToDesktop(0);
    mDebugWindow->setVisible(true);
    SetDebugController(&mDebugWindow->GetController());
}

void UIBuilder::CloseDebugWindow()
{
    if (!mDebugWindow)
        return;
    SetDebugController(nullptr);
    for (const auto& entry : mShared.mComponents)
        if (entry.second != nullptr && entry.second->mSelectionOutline)
        {
            entry.second->mSelectionOutline = false;
            entry.second->repaint();
        }
    mDebugWindow.reset();
}

void UIBuilder::ToggleDebugWindow(bool option)
{
    if (mDebugWindow)
        CloseDebugWindow();
    else
        OpenDebugWindow(option);
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
