#include "firmware/FirmwareUpdaterController.h"

#include <device/UsbTypes.h>
#include <midi/MidiDevices.h>

#include <CLog.h>
#include <Resources.h>

#include "widgets/FileChooserRunner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Korvane::QuartonyxEditor
{
namespace
{
const char* const kTextInProgress = "Update in progress...";
const char* const kTextInstalling = "Firmware install in progress";
const char* const kTextRestarting = "Device is restarting...";
const char* const kTextSucceeded = "Firmware update success.";
const char* const kTextFailed = "Firmware update failed. Please reboot your device.";
// Refusals before anything reached the synthesizer: there is nothing to reboot.
const char* const kTextDamagedPackage = "The firmware file is damaged: the synthesizer is untouched.";
const char* const kTextForeignPackage = "The firmware file is not for this synthesizer: it is untouched.";
const char* const kTextNoDevice = "The synthesizer to update cannot be chosen: it is untouched.";

const char* RefusalText(DFUUpdater::UpdateResult::Refusal refusal)
{
    switch (refusal)
    {
    case DFUUpdater::UpdateResult::Refusal::ForeignPackage:
        return kTextForeignPackage;
    case DFUUpdater::UpdateResult::Refusal::Device:
        return kTextNoDevice;
    default:
        return kTextDamagedPackage;
    }
}

bool IsSynthesizer(uint16_t vendorId, uint16_t productId)
{
    return vendorId == USB::MakerUsbVendorId && USB::IsSynthesizerProductId(productId);
}

/// The editor's asynchronous chooser (its runner answers in tests).
void ChooseWithNativeDialog(std::function<void(const std::string&)> done)
{
    JuceKorvaneLib::FileChooserRequest request;
    request.title = "Select your Firmware File";
    request.start = juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    request.patterns = "*.qxf";
    JuceKorvaneLib::LaunchFileChooserAsync(request, [done = std::move(done)](const std::vector<juce::File>& files) {
        done(files.empty() ? std::string() : files.front().getFullPathName().toStdString());
    });
}
} // namespace

FirmwareUpdaterController::FirmwareUpdaterController(FirmwareUpdaterView* view, Options options)
    : mView(view), mOptions(std::move(options))
{
    if (!mOptions.post)
        mOptions.post = [](std::function<void()> call) { juce::MessageManager::callAsync(std::move(call)); };
    if (!mOptions.choosePackage)
        mOptions.choosePackage = ChooseWithNativeDialog;
    if (mOptions.listenToUsb)
        UsbMidiDeviceManager::Get().AddListener(this);
    // Without a configured resources server there is nothing to ask.
    if (mOptions.useServer && !mOptions.settings.serverUrl.empty())
    {
        FirmwareServerSession::Config config;
        config.serverUrl = mOptions.settings.serverUrl;
        config.checkPeriodMs = mOptions.settings.checkPeriodMs;
        config.downloadTimeoutMs = mOptions.settings.downloadTimeoutMs;
        // The marker header goes with every request while its file is among the resources.
        std::string marker;
        if (!mOptions.settings.markerFile.empty() && !mOptions.settings.markerHeader.empty() &&
            Resources::GetInstance()->FindFile(mOptions.settings.markerFile, marker, false, true))
            config.headers[mOptions.settings.markerHeader] = mOptions.settings.markerValue;
        // The sinks run on the session's thread, which may outlive this controller: they touch
        // nothing of it but the posted call, which checks that the controller is still there.
        auto alive = mAlive;
        auto post = mOptions.post;
        mSession = FirmwareServerSession::Start(
            std::move(config),
            [this, alive, post](const std::string& latest, const std::string& failure) {
                post([this, alive, latest, failure] {
                    if (alive->load())
                        OnLatest(latest, failure);
                });
            },
            [this, alive, post](const FirmwareServerSession::DownloadResult& result) {
                post([this, alive, result] {
                    if (alive->load())
                        OnDownloaded(result);
                    else
                        FirmwareServerSession::RemoveStagedPackage(result.packagePath);
                });
            });
    }
    // A flash started by an earlier editor of this process is followed to its end.
    if ((mJob = FirmwareFlashJob::Current()) != nullptr)
    {
        mPhase = mJob->GetStage() == FirmwareFlashJob::Stage::Restarting ? kRestarting : kFlashing;
        if (mOptions.useTimer)
            startTimer(100);
    }
}

FirmwareUpdaterController::~FirmwareUpdaterController()
{
    *mAlive = false;
    stopTimer();
    if (mOptions.listenToUsb)
        UsbMidiDeviceManager::Get().RemoveListener(this);
    // The session's thread is joined here, before the module can go: at once when it waits for
    // work; one in a request past the bound is left to the module's exit (logged). A running
    // flash goes on by itself and is found again by the next controller.
    if (mSession && !mSession->StopAndJoin(kSessionEndBound))
        KLOG("update", kLogWarning, "The firmware server's thread is left to the module's exit");
}

void FirmwareUpdaterController::Post(std::function<void()> call)
{
    auto alive = mAlive;
    mOptions.post([alive, call = std::move(call)] {
        if (alive->load())
            call();
    });
}

void FirmwareUpdaterController::SetPhase(int32_t phase)
{
    mPhase = phase;
    UpdateChecking();
}

void FirmwareUpdaterController::UpdateChecking()
{
    if (!mSession)
        return;
    // A running update pauses the look-ups without making one due when it ends: a download is
    // not followed by a second look-up of the same firmware.
    const bool active = mInstanceState.load() == Utils::InstanceState::ActiveConnected;
    mSession->SetChecking(active, GetCurrentVersion().IsZero() ? std::string() : GetCurrentVersion().ToString(),
                          mPhase.load() != kIdle);
}

void FirmwareUpdaterController::InstanceStateChanged(Utils::InstanceState state)
{
    mInstanceState = state;
    if (state == Utils::InstanceState::ActiveConnected && GetCurrentVersion().IsZero())
        FindDevice();
    UpdateChecking();
    if (state != Utils::InstanceState::ActiveConnected && mPhase.load() == kIdle && mView != nullptr)
    {
        mView->EmitSignal("LatestFWVersionChanged", std::string());
        mView->EmitSignal("UpdateAvailable", 0);
    }
}

FirmwareVersion FirmwareUpdaterController::GetCurrentVersion() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mCurrentVersion;
}

std::string FirmwareUpdaterController::GetLatestVersion() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mLatestVersion;
}

USB::UniqueDeviceIdentifier FirmwareUpdaterController::GetDevice() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mDevice;
}

void FirmwareUpdaterController::FindDevice()
{
    auto manager = mOptions.factory ? mOptions.factory() : nullptr;
    USB::UniqueDeviceIdentifier found;
    FirmwareVersion version;
    if (manager != nullptr && manager->Refresh())
        for (unsigned i = 0; i < manager->GetDeviceCount(); ++i)
        {
            const auto id = manager->GetDeviceIdentifier(i);
            if (!IsSynthesizer(static_cast<uint16_t>(id.vid), static_cast<uint16_t>(id.pid)))
                continue;
            auto device = manager->GetDevice(i).lock();
            libusb_device_descriptor descriptor {};
            if (device == nullptr || device->GetDeviceDescriptor(descriptor) != USB::Success)
                continue;
            found = id;
            version = FirmwareVersion::FromDeviceRelease(descriptor.bcdDevice);
            break;
        }
    if (found.pid == -1)
        KLOG("usb", kLogNotice, "FirmwareUpdater: No Quartonyx found in devices.");
    else
    {
        KLOG("usb", kLogNotice, "FirmwareUpdater new device.");
        // Major 0 is the bootloader: the synthesizer waits for its firmware and has no MIDI.
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->SetDetectionBlocked(version.major == 0);
    }
    {
        std::lock_guard<std::mutex> lock(mLock);
        mDevice = found;
        mCurrentVersion = version;
    }
    ShowVersions();
    UpdateChecking();
}

void FirmwareUpdaterController::ShowVersions()
{
    if (mView != nullptr)
        mView->ShowFirmwareVersions(GetCurrentVersion(), ExpectedFirmwareVersion, IsFirmwareVersionCheckBypassed());
}

void FirmwareUpdaterController::OnLatest(const std::string& latest, const std::string& failure)
{
    std::string error;
    const auto parsed = latest.empty() ? std::nullopt : FirmwareVersion::Parse(latest, error);
    if (!latest.empty() && !parsed)
        KLOG("update", kLogWarning, error);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLatestVersion = latest;
    }
    if (mPhase.load() != kIdle || mView == nullptr)
        return;
    const FirmwareVersion newest = parsed.value_or(FirmwareVersion());
    mView->EmitSignal("LatestFWVersionChanged", latest.empty() ? std::string() : newest.ToString());
    mView->EmitSignal("UpdateAvailable", !latest.empty() && GetCurrentVersion() < newest ? 1 : 0);
    // A failed look-up is said in the status line until a look-up succeeds again; how an update
    // ended stays there until the user acts.
    if (mShownUpdateResult)
        return;
    if (!failure.empty())
    {
        std::string line = failure + ".";
        line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        mView->SetProgress(line, 0.0f);
        mShownLookUpFailure = true;
    }
    else if (mShownLookUpFailure)
    {
        mView->SetProgress(std::string(), 0.0f);
        mShownLookUpFailure = false;
    }
}

void FirmwareUpdaterController::RestartVersionCheck()
{
    mShownUpdateResult = false;
    UpdateChecking();
}

bool FirmwareUpdaterController::UpdateFromFile()
{
    if (mPhase.load() != kIdle)
        return false;
    auto alive = mAlive;
    mOptions.choosePackage([this, alive](const std::string& path) {
        if (!alive->load())
            return;
        if (path.empty())
        {
            KLOG("usb", kLogNotice, "User cancelled firmware update.");
            return;
        }
        FirmwareUpgradeOrUpload(path, false);
    });
    return true;
}

bool FirmwareUpdaterController::UpdateToLatest()
{
    if (mPhase.load() != kIdle || !mSession)
        return false;
    KLOG("update", kLogInfo, "Firmware download started");
    if (mView != nullptr)
    {
        mView->EmitSignal("UpdateInProgress", 1);
        if (mShownLookUpFailure)
            mView->SetProgress(std::string(), 0.0f);
    }
    mShownLookUpFailure = false;
    mShownUpdateResult = false;
    SetPhase(kDownloading);
    mSession->StartDownload();
    return true;
}

void FirmwareUpdaterController::OnDownloaded(const FirmwareServerSession::DownloadResult& result)
{
    if (mPhase.load() != kDownloading)
    {
        FirmwareServerSession::RemoveStagedPackage(result.packagePath);
        return;
    }
    if (!result.ok)
    {
        KLOG("update", kLogError, result.message);
        SetPhase(kIdle);
        if (mView != nullptr)
        {
            mView->EmitSignal("UpdateInProgress", 0);
            mView->SetProgress(result.message, 0.0f);
            mShownUpdateResult = true;
        }
        return;
    }
    SetPhase(kIdle);
    if (!FirmwareUpgradeOrUpload(result.packagePath, true))
        FirmwareServerSession::RemoveStagedPackage(result.packagePath);
}

bool FirmwareUpdaterController::FirmwareUpgradeOrUpload(const std::string& packagePath, bool removePackage)
{
    if (mPhase.load() != kIdle)
        return false;
    if (GetDevice().pid == -1)
        FindDevice();
    const auto device = GetDevice();
    if (device.pid == -1)
    {
        KLOG("usb", kLogError, "Cannot update firmware: no synthesizer is connected.");
        return false;
    }
    KLOG("update", kLogInfo, "Firmware update started");
    mShownLookUpFailure = false;
    mShownUpdateResult = false;
    if (mView != nullptr)
    {
        mView->EmitSignal("UpdateInProgress", 1);
        mView->SetCloseOnClick(false);
        mView->EmitSignal("CloseAllowed", 0);
    }
    SetPhase(kFlashing);
    mShownInstall = false;
    FirmwareFlashJob::Settings settings;
    settings.factory = mOptions.factory;
    settings.restartWaitMs = mOptions.settings.restartWaitMs;
    settings.restartPollMs = mOptions.settings.restartPollMs;
    settings.detectionDelayMs = mOptions.settings.detectionDelayMs;
    mJob = FirmwareFlashJob::Start(device, packagePath, removePackage, std::move(settings), {});
    if (mOptions.useTimer)
        startTimer(100);
    return true;
}

void FirmwareUpdaterController::EndUpdate(bool success, const std::string& text)
{
    stopTimer();
    const FirmwareVersion after = mJob ? mJob->GetVersionAfter() : FirmwareVersion();
    mJob.reset();
    if (success)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mCurrentVersion = after;
    }
    SetPhase(kIdle);
    if (mView != nullptr)
    {
        mView->SetCloseOnClick(true);
        mView->EmitSignal("CloseAllowed", 1);
        mView->EmitSignal("UpdateInProgress", 0);
        mView->SetProgress(text, success ? 1.0f : 0.0f);
        mShownUpdateResult = true;
    }
    // The synthesizer is looked for again: back in its application, or still in DFU mode.
    FindDevice();
}

void FirmwareUpdaterController::Tick()
{
    const auto job = mJob;
    if (job == nullptr)
    {
        if (mPhase.load() == kIdle && mView != nullptr)
            mView->ResetToIdle();
        return;
    }
    const float progress = std::clamp(job->GetProgress(), 0.0f, 1.0f);
    switch (job->GetStage())
    {
    case FirmwareFlashJob::Stage::Flashing:
        if (mView != nullptr)
            mView->SetProgress(kTextInProgress, progress);
        return;
    case FirmwareFlashJob::Stage::Restarting:
        if (mPhase.load() != kRestarting)
            SetPhase(kRestarting);
        if (mView != nullptr)
            mView->SetProgress(mShownInstall ? kTextRestarting : kTextInstalling, 1.0f);
        mShownInstall = true;
        return;
    case FirmwareFlashJob::Stage::Finished:
        // A synthesizer that did not come back is no success.
        if (job->GetOutcome() == FirmwareFlashJob::Outcome::Succeeded)
            EndUpdate(true, kTextSucceeded);
        else if (job->GetOutcome() == FirmwareFlashJob::Outcome::Refused)
        {
            KLOG("usb", kLogError, "Firmware update refused for device ", job->GetDevice().ToString(), ": ",
                 job->GetMessage());
            EndUpdate(false, RefusalText(job->GetRefusal()));
        }
        else
        {
            KLOG("usb", kLogError, "Firmware download failed for device ", job->GetDevice().ToString(), ": ",
                 job->GetMessage());
            EndUpdate(false, kTextFailed);
        }
        return;
    }
}

void FirmwareUpdaterController::OnDeviceArrived(uint16_t vendorId, uint16_t productId, bool)
{
    if (!IsSynthesizer(vendorId, productId))
        return;
    Post([this] {
        if (mPhase.load() == kIdle)
            FindDevice();
    });
}

void FirmwareUpdaterController::OnDeviceRemoved(uint16_t vendorId, uint16_t productId)
{
    if (!IsSynthesizer(vendorId, productId))
        return;
    Post([this] {
        if (mPhase.load() != kIdle)
            return;
        {
            std::lock_guard<std::mutex> lock(mLock);
            mDevice = USB::UniqueDeviceIdentifier();
            mCurrentVersion = FirmwareVersion();
        }
        ShowVersions();
        UpdateChecking();
    });
}
} // namespace Korvane::QuartonyxEditor
