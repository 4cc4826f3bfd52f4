#include "firmware/FirmwareUpdaterComponent.h"

#include "widgets/indicators/ProgressBar.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::ATopLevelComponent;
using namespace JuceKorvaneLib::DeclarativeUI;

FirmwareUpdaterComponent::FirmwareUpdaterComponent(const std::string& name, FirmwareUpdaterOptions options)
    : SmartComponent(name), mController(std::make_unique<FirmwareUpdaterController>(this, std::move(options)))
{
    RegisterSignal("UpdateAvailable", e_void_int, &mUpdateAvailable);
    RegisterSignal("UpdateInProgress", e_void_int, &mUpdateInProgress);
    RegisterSignal("LatestFWVersionChanged", e_void_string, &mLatestVersionChanged);
    RegisterSignal("CurrentFWVersionChanged", e_void_string, &mCurrentVersionChanged);
    RegisterSignal("StatusChanged", e_void_string, &mStatusChanged);
    RegisterSignal("ProgressChanged", e_void_double, &mProgressChanged);
    RegisterSignal("ProgressChangedString", e_void_string, &mProgressChangedString);
    RegisterSignal("CloseAllowed", e_void_int, &mCloseAllowed);
    RegisterSignal("NewerFwVersionAvailable", e_void_int, &mNewerFwVersionAvailable);
    RegisterSignal("NewerSwVersionAvailable", e_void_int, &mNewerSwVersionAvailable);
}

FirmwareUpdaterComponent::~FirmwareUpdaterComponent()
{
    // The controller stops its timer and its posted calls before the signals go.
    mController.reset();
}

ATopLevelComponent* FirmwareUpdaterComponent::GetPopup() const
{
    return dynamic_cast<ATopLevelComponent*>(mPopup.getComponent());
}

bool FirmwareUpdaterComponent::RegisterSlotImpl(const std::string& name)
{
    if (name == "ResetMessage")
        RegisterSlot<void()>(name, e_void_void, [this] { ResetToIdle(); });
    else if (name == "UpdateToLatest")
        RegisterSlot<void()>(name, e_void_void, [this] { mController->UpdateToLatest(); });
    else if (name == "UpdateFromFile")
        RegisterSlot<void()>(name, e_void_void, [this] { mController->UpdateFromFile(); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

void FirmwareUpdaterComponent::UpdateAfterChildrenLoading()
{
    const auto missing = [](const char* child) {
        return std::string("Component \"") + child + "\" must be a child of " + kComponentName;
    };
    SmartComponent* percentage = GetChildComponent(kPercentageChild, true);
    if (percentage == nullptr)
        KORVANE_THROW(missing(kPercentageChild));
    auto* bar = dynamic_cast<JuceKorvaneLib::IStatusBar*>(GetChildComponent(kProgressBarChild, true));
    if (bar == nullptr)
        KORVANE_THROW(missing(kProgressBarChild));
    mPercentage = percentage;
    mBar = bar;
    mBarWidth = bar->getWidth();
    mPopup = dynamic_cast<ATopLevelComponent*>(getParentComponent());
    if (!mController->IsUpdateRunning())
    {
        ShowProgress(0.0);
        EmitSignal("UpdateInProgress", 0);
        EmitSignal("UpdateAvailable", 0);
    }
    // The version found decides whether the popup opens.
    mController->FindDevice();
}

void FirmwareUpdaterComponent::InitAsynchronouslyAtTheEnd()
{
    // The layout hides its popups once they are loaded: the version found while loading is
    // noticed again now that the GUI is whole.
    mNoticedVersion = FirmwareVersion();
    mController->FindDevice();
}

FirmwareUpdaterComponent::IntSignal* FirmwareUpdaterComponent::IntSignalNamed(const std::string& name)
{
    if (name == "UpdateAvailable")
        return &mUpdateAvailable;
    if (name == "UpdateInProgress")
        return &mUpdateInProgress;
    if (name == "CloseAllowed")
        return &mCloseAllowed;
    if (name == "NewerFwVersionAvailable")
        return &mNewerFwVersionAvailable;
    if (name == "NewerSwVersionAvailable")
        return &mNewerSwVersionAvailable;
    return nullptr;
}

void FirmwareUpdaterComponent::EmitSignal(const std::string& name, int value)
{
    if (name == "UpdateAvailable")
        mShown.updateAvailable = value != 0;
    else if (name == "UpdateInProgress")
        mShown.updateInProgress = value != 0;
    else if (name == "CloseAllowed")
        mShown.closeAllowed = value != 0;
    if (IntSignal* signal = IntSignalNamed(name))
        (*signal)(value);
}

void FirmwareUpdaterComponent::EmitSignal(const std::string& name, const std::string& value)
{
    if (name == "LatestFWVersionChanged")
    {
        mShown.latestVersion = value;
        mLatestVersionChanged(value);
    }
    else if (name == "CurrentFWVersionChanged")
        mCurrentVersionChanged(value);
    else if (name == "StatusChanged")
        mStatusChanged(value);
}

void FirmwareUpdaterComponent::SetProgress(const std::string& text, float progress)
{
    const double value = std::isnan(progress) ? 0.0 : std::clamp(static_cast<double>(progress), 0.0, 1.0);
    if (text != mShown.statusText)
        KLOG("update", kLogInfo, "Firmware updater shows \"", text, "\"");
    mShown.statusText = text;
    mShown.progress = static_cast<float>(value);
    mStatusChanged(text);
    ShowProgress(value);
    if (juce::Component* label = mPercentage.getComponent())
        label->setBounds(static_cast<int>(GetZoomFactor() * value * mBarWidth), label->getY(), label->getWidth(),
                         label->getHeight());
    mProgressChangedString(std::to_string(static_cast<int>(value * 100.0)) + "%");
}

void FirmwareUpdaterComponent::ShowFirmwareVersions(const FirmwareVersion& current, const FirmwareVersion& expected,
                                                    bool bypassed)
{
    if (current != mShown.current)
        KLOG("update", kLogInfo, "Firmware updater: synthesizer firmware ", current.IsZero() ? "none" : current.ToString());
    mShown.current = current;
    mCurrentVersionChanged(current.IsZero() ? std::string() : current.ToString());
    ATopLevelComponent* popup = GetPopup();
    if (popup == nullptr)
        return;
    const bool matching = bypassed || current.IsZero() || current == expected;
    // The user may always close the popup and go on with the editor (only a running update keeps
    // it, and it shows no versions meanwhile): its Close button and Escape close it, and a click
    // beside a version notice leaves it open.
    mShown.closesOnClick = matching;
    popup->SetFlag(ATopLevelComponent::kCloseOnClick, matching);
    popup->SetFlag(ATopLevelComponent::kCloseOnEscape, true);
    EmitSignal("CloseAllowed", 1);
    if (matching)
    {
        mNoticedVersion = FirmwareVersion();
        // Only a version notice closes by itself; how an update ended stays until the user acts.
        const bool outcomeShown = mController != nullptr && mController->IsShowingUpdateOutcome();
        if (std::exchange(mOpenedForNotice, false) && !outcomeShown)
            popup->Close();
    }
    else if (current != mNoticedVersion)
    {
        // Opened once for each version found: a popup the user closed stays closed until another
        // version turns up.
        KLOG("update", kLogInfo, "Firmware updater popup opened: firmware ", current.ToString(), " where ", expected.ToString(),
             " is expected");
        mNoticedVersion = current;
        mOpenedForNotice = mOpenedForNotice || !popup->isVisible();
        popup->Open();
    }
    EmitSignal("NewerFwVersionAvailable", !matching && expected < current ? 1 : 0);
    EmitSignal("NewerSwVersionAvailable", !matching && current < expected ? 1 : 0);
}

void FirmwareUpdaterComponent::ResetToIdle()
{
    if (mController == nullptr || mController->IsUpdateRunning())
        return;
    // The user has closed the popup: one that opens again is theirs.
    mOpenedForNotice = false;
    mShown.updateInProgress = false;
    ShowProgress(0.0);
    EmitSignal("UpdateInProgress", 0);
    EmitSignal("UpdateAvailable", 0);
    mController->RestartVersionCheck();
}

void FirmwareUpdaterComponent::ShowProgress(double value)
{
    mProgressChanged(value);
    // The bar shows the progress alone: the travelling label carries the percentage.
    if (auto* bar = dynamic_cast<JuceKorvaneLib::IStatusBar*>(mBar.getComponent()))
    {
        bar->mOwnProgress = value;
        bar->Start(false, {});
        bar->repaint();
    }
}

void FirmwareUpdaterComponent::SetCloseOnClick(bool closes)
{
    mShown.closesOnClick = closes;
    if (ATopLevelComponent* popup = GetPopup())
    {
        popup->SetFlag(ATopLevelComponent::kCloseOnClick, closes);
        popup->SetFlag(ATopLevelComponent::kCloseOnEscape, closes);
    }
}
} // namespace Korvane::QuartonyxEditor
