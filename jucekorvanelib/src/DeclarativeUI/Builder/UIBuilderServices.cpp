// Services around a built GUI: the cached components of the preset browser, the about box, the
// GUI debug window and the components listener.

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "DeclarativeUI/SmartComponent.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "debug/DebugWindow.h"
#include "widgets/windows/AboutPanel.h"
#include "widgets/buttons/Button.h"

#include <CLog.h>

#include <array>
#include <utility>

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

void UIBuilder::CloseTutoEditor()
{
    // The closer detaches the editor's listener and deletes its window.
    if (auto closer = std::exchange(mTutoEditorCloser, nullptr))
        closer();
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

void UIBuilder::MarkForDebugListener(Debug::DebugController* previous, Debug::DebugController* next)
{
    MoveListener(previous, next);
    for (const auto& entry : mShared.mComponents)
        if (entry.second != nullptr)
            entry.second->mDebugAltMark = next != nullptr;
}

void UIBuilder::SetDebugListener(Debug::DebugController* controller)
{
    if (controller == mDebugController)
        return;
    Debug::DebugController* previous = mDebugController;
    mDebugController = controller;
    if (controller != nullptr)
        controller->SetView(mView);
    MarkForDebugListener(previous, controller);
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

void UIBuilder::SetTutoEditorListener(TutoEditor::TutoEditorController* controller)
{
    SetComponentsListener(controller);
}

void UIBuilder::OpenDebugWindow(bool option)
{
    if (mDebugWindow)
        return;
    mDebugWindow = std::make_unique<Debug::DebugWindow>(true, mPresetManager, option);
    // The window asks to be closed; it is destroyed after its own callback has returned.
    mDebugWindow->SetCloseCallback([this] {
        juce::MessageManager::callAsync([weak = juce::Component::SafePointer<juce::Component>(mDebugWindow.get()),
                                         this] {
            if (weak != nullptr && weak.getComponent() == mDebugWindow.get())
                CloseDebugWindow();
        });
    });
    mDebugWindow->setBounds(100, 100, 500, 500);
    mDebugWindow->setUsingNativeTitleBar(true);
    mDebugWindow->setVisible(true);
    SetDebugListener(&mDebugWindow->GetController());
}

void UIBuilder::CloseDebugWindow()
{
    if (!mDebugWindow)
        return;
    // The controller deselects as it goes; the listener and the Alt marks leave every component.
    mDebugWindow->GetController().Deselect();
    SetDebugListener(nullptr);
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
