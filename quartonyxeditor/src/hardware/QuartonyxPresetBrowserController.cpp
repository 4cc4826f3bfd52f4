#include "hardware/QuartonyxPresetBrowserController.h"

#include "hardware/QuartonyxHardwareComponentList.h"

#include <CLog.h>
#include <PathFunctions.h>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetData;

QuartonyxPresetBrowserController::QuartonyxPresetBrowserController(JuceKorvaneLib::IPresetManager* presetManager,
                                                                   const std::string& projectsFolder)
    : mPresetManager(presetManager)
{
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
    mHardwareController = std::make_unique<QuartonyxHardwareController>(presetManager, this, true);
    mProjectController = std::make_unique<QuartonyxProjectController>(presetManager, this, true, projectsFolder);
}

std::string QuartonyxPresetBrowserController::DefaultProjectsFolder()
{
    return GetUserDataHome() + "/Quartonyx Connect/Projects/";
}

QuartonyxPresetBrowserController::~QuartonyxPresetBrowserController()
{
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

void QuartonyxPresetBrowserController::SetCurrentHwType(Utils::HardwareType type)
{
    mHardwareType = type;
    mHardwareController->SetTwelveVoiceDevice(type == Utils::HardwareType::TwelveVoice);
}

bool QuartonyxPresetBrowserController::OnHardwarePresetLoaded(int bank, int program)
{
    if (!mHardwarePresetIO || !mPresetConverter || mPresetManager == nullptr)
        return false;
    PresetData received;
    std::vector<uint8_t> bytes;
    mReceiving = true;
    const bool ok = mHardwarePresetIO->ReceivePreset(HardwarePresetIO::kEditBufferBank,
                                                     HardwarePresetIO::kEditBufferProgram, received,
                                                     *mPresetConverter, bytes, false);
    if (!ok)
    {
        mReceiving = false;
        KLOG("Preset Transfer", kLogError, "Problem getting current hardware preset: ",
             mHardwarePresetIO->GetLastError());
        return false;
    }
    const int32_t applied = mPresetManager->Load(received, JuceKorvaneLib::PresetToLoadInfo());
    mReceiving = false;
    // The preset has arrived, whether or not the memory view asked for it.
    mHardwareController->SetSelectionInProgress(false);
    const bool memorySlot = HardwarePresetIO::IsValidTarget(bank, program) && bank != HardwarePresetIO::kEditBufferBank;
    if (memorySlot)
    {
        const int32_t item = QuartonyxHardwareController::ItemOfProgram(bank, program);
        if (item < static_cast<int32_t>(mHardwareController->GetItems().size()))
            mHardwareController->SelectItem(item, true);
        if (auto* list = mHardwareController->GetHardwareList())
            list->Emit("load-preset-source-changed", 2);
    }
    return applied != 0;
}

bool QuartonyxPresetBrowserController::SendCurrentPresetToHardware(const PresetData& preset)
{
    if (mReceiving || mInstanceState != Utils::InstanceState::ActiveConnected || !mHardwarePresetIO ||
        !mPresetConverter)
        return false;
    std::vector<uint8_t> bytes;
    const bool ok = mHardwarePresetIO->SendPreset(HardwarePresetIO::kEditBufferBank,
                                                  HardwarePresetIO::kEditBufferProgram, preset, *mPresetConverter,
                                                  bytes, "");
    if (ok)
        KLOG("Preset Transfer", kLogInfo, "Loaded current preset to hardware");
    else
        KLOG("Preset Transfer", kLogError, "Problem loading current preset to hardware");
    return ok;
}

bool QuartonyxPresetBrowserController::ReceiveCurrentPresetFromHardware(PresetData& preset)
{
    if (!mHardwarePresetIO || !mPresetConverter)
        return false;
    std::vector<uint8_t> bytes;
    const bool ok = mHardwarePresetIO->ReceivePreset(HardwarePresetIO::kEditBufferBank,
                                                     HardwarePresetIO::kEditBufferProgram, preset, *mPresetConverter,
                                                     bytes, true);
    if (ok)
        KLOG("Preset Transfer", kLogInfo, "Received current hardware preset");
    else
        KLOG("Preset Transfer", kLogError, "Problem getting current hardware preset");
    return ok;
}

void QuartonyxPresetBrowserController::PresetManagerNotification(int32_t code)
{
    if (code != 0)
        return;
    mHardwareController->SetSelectionInProgress(false);
    if (auto* list = mHardwareController->GetHardwareList())
        list->Emit("load-preset-source-changed", 0);
}
} // namespace Korvane::QuartonyxEditor
