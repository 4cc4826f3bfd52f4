#include "hardware/QuartonyxPresetBrowserController.h"

#include "hardware/QuartonyxHardwareComponentList.h"

#include <CLog.h>
#include <PathFunctions.h>

#include <juce_events/juce_events.h>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetData;

QuartonyxPresetBrowserController::QuartonyxPresetBrowserController(JuceKorvaneLib::IPresetManager* presetManager,
                                                                   const std::string& projectsFolder)
    : QuartonyxPresetBrowserController(presetManager, std::string(), std::vector<std::string>(), projectsFolder)
{
}

QuartonyxPresetBrowserController::QuartonyxPresetBrowserController(JuceKorvaneLib::IPresetManager* presetManager,
                                                                   std::string databasePath,
                                                                   std::vector<std::string> instrumentNames,
                                                                   const std::string& projectsFolder)
    : PresetBrowserController(std::move(databasePath), std::move(instrumentNames)), mPresetManager(presetManager)
{
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
    mHardwareController = std::make_unique<QuartonyxHardwareController>(presetManager, this, true);
    mProjectController = std::make_unique<QuartonyxProjectController>(presetManager, this, true, projectsFolder);
    mSecondProjectController = std::make_unique<QuartonyxProjectController>(presetManager, this, true, projectsFolder);
    mProjectController->SetOtherProjectController(mSecondProjectController.get());
    mSecondProjectController->SetOtherProjectController(mProjectController.get());
}

void QuartonyxPresetBrowserController::CompleteInitialization()
{
    PresetBrowserController::CompleteInitialization();
    AdoptProjects();
}

void QuartonyxPresetBrowserController::OnPresetsScanned()
{
    PresetBrowserController::OnPresetsScanned();
    AdoptProjects();
}

void QuartonyxPresetBrowserController::AdoptProjects()
{
    if (!HasDatabase() || mProjectController->UsesLibrary())
        return;
    if (const int32_t converted = mProjectController->AdoptLibrary(true); converted > 0)
        KLOG("playlists", kLogInfo, converted, " projects of the old layout were converted");
    mSecondProjectController->AdoptLibrary(false);
    mSecondProjectController->RefreshPlaylists();
}

std::string QuartonyxPresetBrowserController::DefaultProjectsFolder()
{
    return GetUserDataHome() + "/Quartonyx Connect/Projects/";
}

QuartonyxPresetBrowserController::~QuartonyxPresetBrowserController()
{
    mAlive->store(false);
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

void QuartonyxPresetBrowserController::SetCurrentHwType(Utils::HardwareType type)
{
    mHardwareType = type;
    mHardwareController->SetTwelveVoiceDevice(type == Utils::HardwareType::TwelveVoice);
    UpdateFactoryBanksVisibility();
    PostFilterViewsRefresh();
}

void QuartonyxPresetBrowserController::SetPresetsToShow(PresetsToShow presets)
{
    mPresetsToShow = presets;
    UpdateFactoryBanksVisibility();
    PostFilterViewsRefresh();
}

void QuartonyxPresetBrowserController::SetLegacyBanksShown(bool shown)
{
    mLegacyBanksShown = shown;
    UpdateFactoryBanksVisibility();
    PostFilterViewsRefresh();
}

void QuartonyxPresetBrowserController::UpdateFactoryBanksVisibility()
{
    SetFactoryPacksShown(mLegacyBanksShown, {std::begin(kLegacyFactoryPacks), std::end(kLegacyFactoryPacks)});
    std::vector<std::string> show;
    std::vector<std::string> hide;
    const Utils::HardwareType type = mHardwareType;
    if (mPresetsToShow == PresetsToShow::IncludeOtherModel)
        show = {kTwelveVoiceFactoryPack, kSixVoiceFactoryPack};
    else if (type == Utils::HardwareType::TwelveVoice)
    {
        show = {kTwelveVoiceFactoryPack};
        hide = {kSixVoiceFactoryPack};
    }
    else if (type == Utils::HardwareType::SixVoice)
    {
        show = {kSixVoiceFactoryPack};
        hide = {kTwelveVoiceFactoryPack};
    }
    for (const std::string& pack : show)
        SetFactoryPacksShown(true, {pack});
    for (const std::string& pack : hide)
        SetFactoryPacksShown(false, {pack});
}

bool QuartonyxPresetBrowserController::IsFactoryPackShown(const std::string& pack) const
{
    const auto found = mFactoryPacksShown.find(pack);
    return found == mFactoryPacksShown.end() || found->second;
}

std::string QuartonyxPresetBrowserController::FactoryPacksStatement(bool shown, const std::string& condition)
{
    return std::string("UPDATE Preset_Id") + " SET hide_in_browser = " + (shown ? "0" : "1") +
           " WHERE pack IN (SELECT key_id FROM Packs WHERE " + condition + " AND Packs.factory = 1)" +
           " AND instrument_key = " + std::to_string(kInstrumentKey) + ";";
}

void QuartonyxPresetBrowserController::SetFactoryPacksShown(bool shown, const std::vector<std::string>& packs)
{
    if (packs.empty())
        return;
    std::string condition;
    for (const std::string& pack : packs)
    {
        mFactoryPacksShown[pack] = shown;
        std::string quoted;
        for (const char c : pack)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        condition += (condition.empty() ? "" : " OR ") + std::string("Packs.name = '") + quoted + "'";
    }
    if (packs.size() > 1)
        condition = "(" + condition + ")";
    if (mRunStatement && !mRunStatement(FactoryPacksStatement(shown, condition)))
        KLOG("preset", kLogError, "The visibility of the factory packs could not be changed (", condition, ")");
}

void QuartonyxPresetBrowserController::PostFilterViewsRefresh()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync([this, alive = mAlive] {
        if (alive->load() && mRefreshFilterViews)
            mRefreshFilterViews();
    });
}

bool QuartonyxPresetBrowserController::SelectPresetLoadedByHardware(int bank, int program)
{
    if (!mHardwarePresetIO || !mPresetConverter || mPresetManager == nullptr)
        return false;
    PresetData received;
    std::vector<uint8_t> bytes;
    if (!mHardwarePresetIO->ReceivePreset(HardwarePresetIO::kEditBufferBank, HardwarePresetIO::kEditBufferProgram,
                                          received, *mPresetConverter, bytes, false))
    {
        KLOG("Preset Transfer", kLogError, "Problem getting current hardware preset: ",
             mHardwarePresetIO->GetLastError());
        return false;
    }
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        return ApplyPresetLoadedByHardware(bank, program, std::move(received));
    // The load and the views belong to the message thread.
    juce::MessageManager::callAsync([this, alive = mAlive, bank, program, preset = std::move(received)]() mutable {
        if (alive->load())
            ApplyPresetLoadedByHardware(bank, program, std::move(preset));
    });
    return true;
}

bool QuartonyxPresetBrowserController::ApplyPresetLoadedByHardware(int bank, int program, PresetData received)
{
    JuceKorvaneLib::PresetToLoadInfo info;
    info.mTargetInstrument = 48;
    mReceiving = true;
    mPresetManager->GetPresetLoader().ResetKeptRequest();
    const bool applied = mPresetManager->Load(received, info);
    mReceiving = false;
    // The preset has arrived, whether or not the memory view asked for it.
    mHardwareController->SetSelectionInProgress(false);
    const bool memorySlot = HardwarePresetIO::IsValidTarget(bank, program) && bank != HardwarePresetIO::kEditBufferBank;
    if (memorySlot)
    {
        const int32_t item = QuartonyxHardwareController::ItemOfProgram(bank, program);
        if (item < static_cast<int32_t>(mHardwareController->GetItems().size()))
            mHardwareController->SelectItem(item, true);
        mProjectController->SelectItem(-1, true);
        mSecondProjectController->SelectItem(-1, true);
        if (auto* list = mHardwareController->GetHardwareList())
            list->Emit("load-preset-source-changed", 2);
    }
    return applied;
}

void QuartonyxPresetBrowserController::OnPresetSaved(const JuceKorvaneLib::PresetDataId& request,
                                                     const std::string& path, bool isNew)
{
    PresetBrowserController::OnPresetSaved(request, path, isNew);
    WriteSavedPresetToHardware(request);
}

bool QuartonyxPresetBrowserController::WriteSavedPresetToHardware(const JuceKorvaneLib::PresetDataId& request)
{
    const int32_t item = mHardwareController->GetCurrentItem();
    const auto [page, slot] = QuartonyxProjectController::PageAndSlotOfItem(item);
    if (page < 0 || slot < 0 || mPresetManager == nullptr || !mHardwarePresetIO || !mPresetConverter ||
        mInstanceState != Utils::InstanceState::ActiveConnected)
        return false;
    if (mHardwarePresetIO->IsMemoryProtected())
    {
        KLOG("Preset Transfer", kLogError,
             "The Quartonyx Memory Protect switch is On. Presets could not be written in memory.");
        return false;
    }
    PresetData copy = mPresetManager->GetCurrentPresetData();
    if (!ReceiveCurrentPresetFromHardware(copy))
    {
        KLOG("Preset Transfer", kLogError, "The saved preset is not written into slot ", slot + 1, " of page ",
             page + 1, ": the edit buffer could not be read");
        return false;
    }
    copy.mId.mName = request.mName;
    copy.mId.mSoundDesigner = request.mSoundDesigner;
    copy.mId.mType = request.mType;
    std::vector<uint8_t> bytes;
    if (!mHardwarePresetIO->SendPreset(HardwarePresetIO::kEditBufferBank, HardwarePresetIO::kEditBufferProgram, copy,
                                       *mPresetConverter, bytes, ""))
    {
        KLOG("Preset Transfer", kLogError, "The saved preset is not written into slot ", slot + 1, " of page ",
             page + 1, ": it could not be sent: ", mHardwarePresetIO->GetLastError());
        return false;
    }
    auto* list = mHardwareController->GetHardwareList();
    if (list == nullptr)
        return false;
    list->Emit("save-preset-requested", QuartonyxHardwareController::SlotNumber(page, slot));
    return true;
}

bool QuartonyxPresetBrowserController::SendCurrentPresetToHardware(const PresetData& preset)
{
    if (mReceiving || mInstanceState != Utils::InstanceState::ActiveConnected || !mHardwarePresetIO ||
        !mPresetConverter)
        return false;
    // A 12-voice preset on a 6-voice synthesizer: the user is told, the send does not wait.
    auto* list = mHardwareController->GetHardwareList();
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (list != nullptr && messages != nullptr && messages->isThisTheMessageThread() &&
        mHardwareController->IsQX12WarningDue({preset}))
        list->ShowQX12Warning(false, [](bool) {});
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

std::optional<float> QuartonyxPresetBrowserController::GetPreference(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mPreferencesLock);
    const auto found = mPreferences.find(name);
    return found == mPreferences.end() ? std::nullopt : std::optional<float>(found->second);
}

void QuartonyxPresetBrowserController::SetPreference(const std::string& name, float value)
{
    std::lock_guard<std::mutex> lock(mPreferencesLock);
    mPreferences[name] = value;
}

void QuartonyxPresetBrowserController::OnCurrentPresetChanged()
{
    mHardwareController->SetSelectionInProgress(false);
    if (auto* list = mHardwareController->GetHardwareList())
        list->Emit("load-preset-source-changed", 0);
}
} // namespace Korvane::QuartonyxEditor
