#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetMultiParts.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/files/PresetFolders.h"
#include "Preset/vocabulary/PresetLibraryNames.h"
#include "Preset/records/PresetSlotConversions.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/controller/NameValidity.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Undo/IUndoSystem.h"

#include <CLog.h>
#include <Resources.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace Korvane::JuceKorvaneLib
{
namespace
{
#define IPM_LOG(level, line, operation, ...) \
    KLOG("preset", level, "IPresetManager:", line, " [", operation, "] ", __VA_ARGS__)
} // namespace

/// Receives the codes posted from other threads. Messages still queued when the manager goes
/// are dropped by the toolkit: they hold a weak reference to this listener.
struct IPresetManager::MessageListener : juce::MessageListener
{
    struct Message : juce::Message
    {
        explicit Message(int c) : code(c) {}
        int code;
    };

    explicit MessageListener(IPresetManager& m) : manager(m) {}
    void handleMessage(const juce::Message& message) override
    {
        if (const auto* notification = dynamic_cast<const Message*>(&message))
            manager.Deliver(notification->code);
    }

    IPresetManager& manager;
    /// Closures posted with CallOnMessageThread run only while this is true.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

IPresetManager::IPresetManager(std::unique_ptr<PresetLoader> loader)
    : mPresetLoader(loader != nullptr ? std::move(loader) : std::make_unique<PresetLoader>()),
      mResourcesFolder(Resources::GetInstance()->GetResourcesFolder()),
      mMessageListener(std::make_unique<MessageListener>(*this))
{
    mPresetLoader->SetPresetManager(this);
}

std::unique_ptr<DeclarativeUI::UIBuilder> IPresetManager::CreatePresetUIBuilder()
{
    return nullptr;
}

IPresetManager::~IPresetManager()
{
    mMessageListener->alive->store(false);
    mPresetBrowserController.reset();
}

bool IPresetManager::IsOnMessageThread()
{
    // Without a message manager (command-line tools, tests) the calling thread is the only one.
    return juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::MessageManager::existsAndIsCurrentThread();
}

void IPresetManager::CallOnMessageThread(std::function<void()> call)
{
    if (IsOnMessageThread())
    {
        call();
        return;
    }
    juce::MessageManager::callAsync([alive = mMessageListener->alive, call = std::move(call)] {
        if (alive->load())
            call();
    });
}

PresetBrowserController& IPresetManager::GetPresetBrowserController() const
{
    PresetBrowserController* browser = FindPresetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *browser;
}

void IPresetManager::SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller)
{
    mPresetBrowserController = std::move(controller);
    if (mPresetBrowserController != nullptr)
        mPresetBrowserController->SetPresetManager(this);
}

int32_t GetMultiChildCount(int32_t instrumentId)
{
    switch (instrumentId)
    {
    case 1:
    case 7:
    case 50:
    case 60:
        return 2;
    case 13:
        return 12;
    case 26:
        return 10;
    default:
        return 0;
    }
}

void IPresetManager::CheckPresetParamWrapper() const
{
    if (mPresetParamWrapper == nullptr)
        KORVANE_THROW("You need to define a mPresetParamWrapper to use this function ");
}

// ----- Listeners and notifications -----

void IPresetManager::AddListener(IListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void IPresetManager::RemoveListener(IListener* listener)
{
    mListeners.erase(listener);
}

void IPresetManager::PostNotification(int code)
{
    if (IsOnMessageThread())
    {
        Deliver(code);
        return;
    }
    mMessageListener->postMessage(new MessageListener::Message(code));
}

void IPresetManager::Deliver(int code)
{
    // A listener may leave (or another arrive) while the others are told.
    const std::set<IListener*> listeners = mListeners;
    const auto stillThere = [this](IListener* l) { return mListeners.count(l) != 0; };
    for (IListener* listener : listeners)
    {
        if (!stillThere(listener))
            continue;
        if (code == kStateChanged)
            listener->OnPresetManagerStateChanged();
        else if (code == kPresetChanged)
            listener->OnCurrentPresetChanged();
        else if (code == kElementModified)
            listener->OnCurrentPresetModified(mLastChangedId, mLastChangedPart, mLastChangedChild);
    }
}

void IPresetManager::NotifyStateChanged()
{
    Deliver(kStateChanged);
}

void IPresetManager::NotifyCurrentPresetChanged()
{
    Deliver(kPresetChanged);
}

void IPresetManager::NotifyLoadEnded()
{
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnPresetManagerNotification();
}

void IPresetManager::PostElementModified(const PresetDataId& element, int part, int child)
{
    if (mListeners.empty())
        return;
    mLastChangedId = element;
    mLastChangedPart = part;
    mLastChangedChild = child;
    PostNotification(kElementModified);
}

// ----- The preset being edited -----

PresetDataId& IPresetManager::EditedElement()
{
    PresetData& current = mPresetState.preset;
    if (IsTwoPartInstrument(current.mId.mInstrumentId) && mCurrentPart >= 1
        && static_cast<std::size_t>(mCurrentPart) <= current.mChildren.size())
        return current.mChildren[static_cast<std::size_t>(mCurrentPart - 1)];
    return current.mId;
}

std::vector<PresetDataId>& IPresetManager::EditedChildren()
{
    PresetData& current = mPresetState.preset;
    if (IsTwoPartInstrument(current.mId.mInstrumentId) && mCurrentPart >= 1
        && static_cast<std::size_t>(mCurrentPart) <= current.mChildren.size())
        return current.mChildGroups.at(static_cast<std::size_t>(mCurrentPart - 1));
    return current.mChildren;
}

void IPresetManager::SetCurrentPresetId(const PresetDataId& id, unsigned instrumentId)
{
    PresetData& current = mPresetState.preset;
    current.mId = id;
    const auto instrument = static_cast<int32_t>(instrumentId);
    if (!IsTwoPartInstrument(instrument))
        return;
    if (IsTwoPartInstrument(current.mId.mInstrumentId))
    {
        current.mId.mInstrumentId = instrument;
        if (current.mId.mMode != 0)
            return;
    }
    else
    {
        current.mId.mMode = 0;
        current.mId.mInstrumentId = instrument;
    }
    current.mChildren.resize(2);
    current.mChildren[0] = id;
    current.mChildren[1] = PresetDataId();
}

void IPresetManager::SetCurrentPreset(const PresetData& preset, unsigned part)
{
    mLastSetPart = static_cast<int>(part);
    PresetData& current = mPresetState.preset;
    if (part == 0 || preset.mId.mMode == 0)
    {
        if (&preset != &current)
            current = preset;
        if (part == 0)
            current.mChildGroups.resize(current.mChildren.size());
        mPresetState.modified = false;
    }
    else
    {
        if (current.mChildren.empty())
            ConvertPresetToTesserineSlot(current, part, preset.mId.mMode);
        current.mChildGroups.resize(current.mChildren.size());
        RemoveSlot(current, part);
        const std::size_t index = part - 1;
        if (index < preset.mChildren.size())
            current.mChildren.at(index) = preset.mChildren[index];
        if (index < preset.mChildGroups.size())
            current.mChildGroups.at(index) = preset.mChildGroups[index];
        if (part == 1 && !current.mChildren.empty())
        {
            current.mId.mInstrumentPart1 = current.mChildren[0].mInstrumentId;
            current.mId.mInstrumentPart1VariationIdx = current.mChildren[0].mVariationIdx;
        }
        else if (part == 2 && current.mChildren.size() >= 2)
        {
            current.mId.mInstrumentPart2 = current.mChildren[1].mInstrumentId;
            current.mId.mInstrumentPart2VariationIdx = current.mChildren[1].mVariationIdx;
        }
        for (const auto& [name, value] : preset.mValues)
            current.mValues[name] = value;
        for (const auto& [name, text] : preset.mTextValues)
            current.mTextValues[name] = text;
    }
    if (mPresetParamWrapper != nullptr)
        StampPresetVersions(*mPresetParamWrapper, current);
    PostNotification(kPresetChanged);
}

void IPresetManager::SetCurrentChildren(const std::vector<PresetDataId>& children)
{
    PresetData& current = mPresetState.preset;
    if (IsTwoPartInstrument(current.mId.mInstrumentId) && mCurrentPart != 0)
    {
        if (mCurrentPart >= 1 && static_cast<std::size_t>(mCurrentPart) <= current.mChildren.size())
            current.mChildGroups.at(static_cast<std::size_t>(mCurrentPart - 1)) = children;
    }
    else
        current.mChildren = children;
    mPresetState.modified = true;
    PostElementModified(current.mId, mCurrentPart, -1);
}

void IPresetManager::RenameChild(const std::string& name, unsigned part, unsigned child)
{
    PresetData& current = mPresetState.preset;
    std::vector<PresetDataId>* children = &current.mChildren;
    if (part != 0)
    {
        if (part - 1 >= current.mChildGroups.size())
            return;
        children = &current.mChildGroups[part - 1];
    }
    if (child >= children->size())
        return;
    (*children)[child].mName = name;
    mPresetState.modified = true;
    const PresetDataId& element = part != 0 && part - 1 < current.mChildren.size() ? current.mChildren[part - 1]
                                                                                  : (*children)[child];
    PostElementModified(element, static_cast<int>(part), static_cast<int>(child));
}

void IPresetManager::MarkCurrentPresetModified(int part)
{
    mPresetState.modified = true;
    ++mEditCount;
    PostElementModified(mPresetState.preset.mId, part, -1);
}

void IPresetManager::ForgetLoadAsked()
{
    const bool editedSince = mLoadAskedAt && mEditCount != *mLoadAskedAt;
    mLoadAskedAt.reset();
    if (editedSince && !mPresetState.modified)
        MarkCurrentPresetModified(0);
}

void IPresetManager::SetCurrentPresetModified(bool modified)
{
    mPresetState.modified = modified;
    PostElementModified(mPresetState.preset.mId, 0, -1);
}

void IPresetManager::MarkPresetElementModified(unsigned, int part, int child)
{
    mPresetState.modified = true;
    ++mEditCount;
    const PresetData& current = mPresetState.preset;
    const PresetDataId* element = &current.mId;
    if (part >= 1)
    {
        const auto index = static_cast<std::size_t>(part - 1);
        if (index >= current.mChildren.size())
            return;
        element = &current.mChildren[index];
        if (element->mMode != 0 && index < current.mChildGroups.size() && child >= 0
            && static_cast<std::size_t>(child) < current.mChildGroups[index].size())
            element = &current.mChildGroups[index][static_cast<std::size_t>(child)];
        else
            child = -1;
    }
    else if (current.mId.mMode != 0 && child >= 0 && static_cast<std::size_t>(child) < current.mChildren.size())
        element = &current.mChildren[static_cast<std::size_t>(child)];
    else
        child = -1;
    PostElementModified(*element, part, child);
}

bool IPresetManager::Load(PresetData& preset, const PresetToLoadInfo& info)
{
    CheckPresetParamWrapper();
    if (!PresetLoader::LoadPreset(preset, info.mSlot, *mPresetParamWrapper, IsRestoringState(), info.mAsync))
        return false;
    SetCurrentPreset(preset, static_cast<unsigned>(info.mSlot));
    if (info.mSlot == 0)
        mCurrentPresetFilePath = info.mPath;
    AnnouncePresetLoaded(preset, static_cast<unsigned>(info.mSlot), info.mRequestId);
    return true;
}

void IPresetManager::AnnouncePresetLoaded(const PresetData& preset, unsigned slot, uint64_t loadRequest)
{
    PresetBrowserController* browser = FindPresetBrowserController();
    if (browser == nullptr)
        return;
    // The load is done whatever the library makes of it: a failing database (the browser's
    // notes of the load) does not undo it, nor fail the host's or the worker's call that made it.
    RunGuardingDatabase("IPresetManager::AnnouncePresetLoaded", DatabaseCaller::kBackground,
                        [&] { browser->OnPresetLoaded(preset); });
    if (slot != 0)
        return;
    // The browser may be replaced before a posted call runs: it is looked up again then.
    CallOnMessageThread([this, loadRequest] {
        RunGuardingDatabase("IPresetManager::AnnouncePresetLoaded", DatabaseCaller::kUser, [this, loadRequest] {
            if (PresetBrowserController* current = FindPresetBrowserController())
                current->NotifyPresetLoaded(false, loadRequest);
        });
    });
}

PresetData IPresetManager::GetCurrentPresetDataOfPart(int part)
{
    CheckPresetParamWrapper();
    mPresetParamWrapper->SetPresetReadMode();
    return JuceKorvaneLib::GetCurrentPresetData(*mPresetParamWrapper, static_cast<uint32_t>(part), 0);
}

std::vector<uint32_t> IPresetManager::GetPresetParameterIds(int slotSelector) const
{
    if (mPresetParamWrapper == nullptr)
        return {};
    mPresetParamWrapper->SetParamListMode();
    if (slotSelector <= 0)
        return mPresetParamWrapper->GetParamIds(0, 0);
    return GetParamIdsOfSlot(*mPresetParamWrapper, slotSelector, 0, 0);
}

std::string IPresetManager::GetParamName(unsigned id) const
{
    return mPresetParamWrapper != nullptr ? mPresetParamWrapper->GetParamName(id) : std::string();
}

std::string IPresetManager::GetParamKey(unsigned id) const
{
    return mPresetParamWrapper != nullptr ? mPresetParamWrapper->GetParamKey(id) : std::string();
}

std::vector<uint32_t> IPresetManager::GetPartParamIds(int part) const
{
    CheckPresetParamWrapper();
    return mPresetParamWrapper->GetParamIds(static_cast<uint32_t>(part), 0);
}

std::vector<uint32_t> IPresetManager::RefreshPartParamIds(int part) const
{
    CheckPresetParamWrapper();
    mPresetParamWrapper->SetParamListMode();
    return mPresetParamWrapper->GetParamIds(static_cast<uint32_t>(part), 0);
}

// ----- Saving -----

bool IPresetManager::SaveCurrentPreset(const PresetData& edited, unsigned part, bool makeCurrent)
{
    if (IsPreviewMode())
    {
        IPM_LOG(kLogWarning, __LINE__, "SaveCurrentPreset", "no save in preview mode");
        return false;
    }
    // The live values of the edited preset when a parameter wrapper reads them; a manager without
    // one (a library tool, the stand-alone editor) saves the record as it is given.
    PresetData data = edited;
    if (mPresetParamWrapper != nullptr)
    {
        mPresetParamWrapper->SetPresetReadMode();
        data = JuceKorvaneLib::GetCurrentPresetData(*mPresetParamWrapper, part, 0);
        data.mId = edited.mId;
    }
    if (mPresetBrowserController != nullptr)
        mPresetBrowserController->UpdatePresetBeforeSave(data);
    // The Init preset once edited is a sound of its own: saved with the Init flag it came with,
    // every later write of the record (a drop onto a slot, a paste, a project sent) would empty
    // its slot instead of sending the sound. An Init saved as loaded keeps the flag.
    if (data.mId.mIsInitPreset == 1 && IsShownModified())
        data.mId.mIsInitPreset = 0;
    if (!IsSoundDesignMode())
        data.mId.mArtist.clear();
    data.mChildren = edited.mChildren;
    data.mChildGroups = edited.mChildGroups;
    // The saved preset keeps its identity through later renames and moves, also in the sessions
    // that hold it as their current preset.
    if (GetPresetUid(data.mId).empty())
        SetPresetUid(data.mId, MakePresetUid());
    if (!SavePresetFileAndUpdatePresetList(data, static_cast<int>(part), false, makeCurrent))
        return false;
    if (makeCurrent)
    {
        // Saving under another identity replaces the edited preset: one undoable step.
        const PresetDataId& current = mPresetState.preset.mId;
        const bool inPlace = data.mId.mName == current.mName && data.mId.mPackName == current.mPackName
            && data.mId.mInstrumentId == current.mInstrumentId;
        if (!inPlace)
            BeginPresetChange(0);
        SetCurrentPreset(data, part);
        if (!inPlace)
            EndPresetChange();
        // The keyboard's screen shows the current preset as a load shows it: under its new name.
        if (!inPlace && mPresetBrowserController != nullptr && !mPresetBrowserController->IsHardwareBrowsing())
            mPresetBrowserController->ForwardCurrentPresetToHardware(true);
    }
    return true;
}

PresetSaveCheck IPresetManager::CheckPresetBeforeSave(const PresetDataId& id) const
{
    const auto refuse = [](std::string title, std::string message) {
        return PresetSaveCheck {false, std::move(title), std::move(message)};
    };
    if (IsPreviewMode())
        return refuse("Preview Mode", "Save is disabled on preview mode");
    if (id.mName.empty())
        return refuse("Missing information", "Preset's name is mandatory");
    if (id.mSoundDesigner.empty())
        return refuse("Missing information", "Author's name is mandatory");
    if (id.mPackName.empty())
        return refuse("Missing information", "Bank's name is mandatory");
    if (id.mType.empty())
        return refuse("Missing information", "Type's name is mandatory");
    const bool reserved = IsReservedPackName(id.mPackName, static_cast<int32_t>(id.mInstrumentId));
    if (!IsSoundDesignMode() && reserved)
        return refuse("Reserved bank name", id.mPackName + " is a reserved bank name");
    if (const int code = CheckNameValidity(id.mPackName); code != 0)
        return refuse("Action canceled", GetNameValidityMessage("bank", code));
    if (const int code = CheckNameValidity(id.mName); code != 0)
        return refuse("Action canceled", GetNameValidityMessage("preset", code));
    return {};
}

bool IPresetManager::PresetFileExists(const PresetDataId& id) const
{
    const PresetBrowserController* browser = FindPresetBrowserController();
    const std::string root = browser != nullptr && !browser->GetDatabasePath().empty()
        ? std::filesystem::path(browser->GetDatabasePath()).parent_path().string()
        : GetPresetsRootFolder();
    const std::string folder = root + "/" + GetInstrumentName(static_cast<uint32_t>(id.mInstrumentId), true);
    std::error_code error;
    const auto status = std::filesystem::status(GetPresetPackPath(id, folder, id.mIsFactory), error);
    return !error && status.type() != std::filesystem::file_type::not_found && status.type() != std::filesystem::file_type::none;
}

// ----- Temporary preset files -----

std::filesystem::path IPresetManager::TemporaryFilePath(const std::string& name) const
{
    // The name comes from a preset record, which may come from any file: one plain component.
    if (!IsPresetPathComponent(name))
    {
        IPM_LOG(kLogError, __LINE__, "WritePresetToTemporaryFile", "no temporary file for a preset named \"", name, "\"");
        return {};
    }
    const PresetBrowserController* browser = FindPresetBrowserController();
    const std::filesystem::path root = browser != nullptr && !browser->GetDatabasePath().empty()
        ? std::filesystem::path(browser->GetDatabasePath()).parent_path()
        : std::filesystem::path(GetPresetsRootFolder());
    const std::filesystem::path path = root / "tmp" / name;
    return IsPathBelow(path, root / "tmp") ? path : std::filesystem::path();
}

bool IPresetManager::WriteTemporaryFile(std::filesystem::path& out, PresetData& preset)
{
    const std::filesystem::path path = TemporaryFilePath(preset.mId.mName);
    if (path.empty())
        return false;
    out = path;
    try
    {
        return WritePresetFile(path, preset);
    }
    catch (const std::exception& e)
    {
        IPM_LOG(kLogError, __LINE__, "WritePresetToTemporaryFile", "could not write ", path.string(), " : ", e.what());
        return false;
    }
}

bool IPresetManager::WriteCurrentPresetToTemporaryFile(std::filesystem::path& out)
{
    CheckPresetParamWrapper();
    mPresetParamWrapper->SetPresetReadMode();
    PresetData preset = JuceKorvaneLib::GetCurrentPresetData(*mPresetParamWrapper, 0, 0);
    return WriteTemporaryFile(out, preset);
}

bool IPresetManager::SaveCurrentPresetToTempFile(std::string& out)
{
    try
    {
        std::filesystem::path path;
        const bool written = WriteCurrentPresetToTemporaryFile(path);
        out = path.string();
        return written;
    }
    catch (const std::exception& e)
    {
        IPM_LOG(kLogError, __LINE__, "SaveCurrentPresetToTempFile", e.what());
        return false;
    }
}

bool IPresetManager::WriteCurrentPartToTemporaryFile(std::filesystem::path& out, int part)
{
    CheckPresetParamWrapper();
    mPresetParamWrapper->SetPresetReadMode();
    PresetData preset = JuceKorvaneLib::GetCurrentPresetData(*mPresetParamWrapper, static_cast<uint32_t>(part), 0);
    ConvertTesserineSlotToPluginSingle(preset, static_cast<uint32_t>(part), false);
    return WriteTemporaryFile(out, preset);
}

bool IPresetManager::WritePresetFilePartToTemporaryFile(std::filesystem::path& out, int part,
                                                        const std::filesystem::path& source, bool keepName)
{
    PresetData preset;
    if (!ReadPresetFile(source.string(), preset, kCheckAgainstFileSystem | kUpgradeOnRead))
        return false;
    ConvertTesserineSlotToPluginSingle(preset, static_cast<uint32_t>(part), keepName);
    return WriteTemporaryFile(out, preset);
}

bool IPresetManager::WritePresetToTemporaryFile(std::filesystem::path& out, const PresetData& preset)
{
    PresetData copy = preset;
    return WriteTemporaryFile(out, copy);
}

bool IPresetManager::RemoveTemporaryPresetsFolder()
{
    const std::filesystem::path folder = std::filesystem::path(GetPresetsRootFolder()) / "tmp";
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return false;
    const auto removed = std::filesystem::remove_all(folder, error);
    if (error)
        IPM_LOG(kLogError, __LINE__, "RemoveTemporaryPresetsFolder", "could not remove ", folder.string(), " : ", error.message());
    return removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}

// ----- Single and multi conversions -----

bool IPresetManager::ConvertCurrentPresetToMulti()
{
    PresetDataId& id = mPresetState.preset.mId;
    IPM_LOG(kLogNotice, __LINE__, "ConvertCurrentPresetToMulti", "Convert Single On Slot 1 To Multi ",
            PresetData::ToDebugString(id));
    AddStatEvent("Multi", "Convert To Multi", 1);
    id.mMode = 1;
    id.mRuntimeFlag1 = true;
    if ((id.mInstrumentId == 60 || id.mInstrumentId == 1) && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0
        && !id.mRuntimeFlag2)
        id.mRuntimeFlag2 = true;
    mPresetState.modified = true;
    PostNotification(kPresetChanged);
    return true;
}

bool IPresetManager::ConvertCurrentPresetToSingle(int removedPart)
{
    IPM_LOG(kLogNotice, __LINE__, "ConvertCurrentPresetToSingle", "Turn Multi to Single By removing slot ",
            removedPart);
    PresetData& current = mPresetState.preset;
    current.mId.mMode = 0;
    if (current.mChildren.size() == 2)
        current.mId.mName = current.mChildren[removedPart == 2 ? 0 : 1].mName;
    PostNotification(kPresetChanged);
    return true;
}

void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool copyParameters)
{
    PresetDataId& element = EditedElement();
    std::vector<PresetDataId>& children = EditedChildren();
    IPM_LOG(kLogError, 527, "ConvertCurrentEditedPresetFromSingleToMulti", "Convert Single To Multi ",
            PresetData::ToDebugString(element));
    if (element.mMode != 0)
        return;
    IUndoSystem* undo = GetUndoSystem();
    const bool opened = undo != nullptr && !undo->IsTransactionOpen();
    if (opened)
    {
        BeginPresetChange(0);
        undo->BeginTransaction("Convert to Multi", true);
    }
    children.resize(static_cast<std::size_t>(GetMultiChildCount(element.mInstrumentId)));
    for (PresetDataId& child : children)
        child = element;
    PresetData& current = mPresetState.preset;
    if (current.mChildGroups.size() != current.mChildren.size())
    {
        current.mChildGroups.clear();
        current.mChildGroups.resize(current.mChildren.size());
    }
    element.mMode = 1;
    if (copyParameters && mPresetParamWrapper != nullptr)
    {
        mPresetParamWrapper->SetChildCopyMode();
        for (std::size_t j = 1; j < children.size(); ++j)
        {
            SetPresetLoading(true, mCurrentPart);
            CheckPresetParamWrapper();
            mPresetParamWrapper->SetChildCopyMode();
            CopyChildParameters(*mPresetParamWrapper, 0, static_cast<int32_t>(j), static_cast<uint32_t>(mCurrentPart), 0);
            SetPresetLoading(false, mCurrentPart);
        }
    }
    SelectEditedPart(mCurrentPart);
    PostNotification(kPresetChanged);
    if (opened)
    {
        CancelPresetChange();
        undo->EndTransaction(1);
    }
}

void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    PresetDataId& element = EditedElement();
    IPM_LOG(kLogError, 579, "ConvertCurrentEditedPresetFromMultiToSingle", "Convert Multi To Single ",
            PresetData::ToDebugString(element));
    element.mMode = 0;
    SelectEditedPart(mCurrentPart);
    PostNotification(kPresetChanged);
}

bool IPresetManager::LoadPresetIntoChild(const PresetDataId& id, int sourceChild, unsigned targetChild,
                                         bool clearAccessMode)
{
    const bool allowed = CanLoadPreset(id, mCurrentPart, static_cast<int>(targetChild), false);
    if (!allowed)
        return false;
    const int part = mCurrentPart;
    IUndoSystem* undo = GetUndoSystem();
    const bool opened = undo != nullptr && !undo->IsTransactionOpen();
    if (opened)
        undo->BeginTransaction("Single " + std::to_string(targetChild + 1) + " Load : " + id.mName, true);
    SetPresetLoading(true, part);
    CheckPresetParamWrapper();
    mPresetParamWrapper->SetChildCopyMode();
    if (clearAccessMode)
        mPresetParamWrapper->ClearAccessMode();
    PresetData preset;
    if (mPresetBrowserController != nullptr)
    {
        const std::string path = mPresetBrowserController->FindPresetFilePath(id, false);
        if (!path.empty())
            ReadPresetFile(path, preset, 3);
    }
    ConvertPresetChildXToChildY(preset, sourceChild == -1 ? 0 : sourceChild, static_cast<int32_t>(targetChild));
    ConvertPresetToTesserineSlot(preset, static_cast<uint32_t>(part), 2);
    const std::vector<uint32_t> ids =
        GetParamIdsOfSlot(*mPresetParamWrapper, static_cast<int32_t>(targetChild), static_cast<uint32_t>(part), 0);
    PrepareParams(*mPresetParamWrapper, ids, preset, static_cast<uint32_t>(part), 0);
    for (uint32_t paramId : ids)
        mPresetParamWrapper->WriteParamValue(preset, paramId, 0);
    std::vector<PresetDataId>& children = EditedChildren();
    if (targetChild < children.size())
        children[targetChild] = id;
    SetPresetLoading(false, part);
    if (opened)
        undo->EndTransaction(0);
    return allowed;
}
bool IPresetManager::GetStringPreference(uint32_t slot, const std::string& key, std::string& value) const
{
    const auto found = mStringPreferences.find({slot, key});
    if (found == mStringPreferences.end())
        return false;
    value = found->second;
    return true;
}

void IPresetManager::SetStringPreference(uint32_t slot, const std::string& key, const std::string& value)
{
    mStringPreferences[{slot, key}] = value;
}
} // namespace Korvane::JuceKorvaneLib
