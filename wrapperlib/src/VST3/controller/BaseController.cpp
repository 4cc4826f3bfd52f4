#include "VST3/controller/BaseController.h"
#include "Params/VstParam.h"
#include "VST3/host/HostParamEvents.h"
#include "VST3/collaborators/ControllerLookupTypes.h"
#include "VST3/slots/SlotGuiSplash.h"

#include "actions/EngineCache.h"
#include "actions/FrameworkParamActions.h"
#include "actions/ParamActionRegistry.h"
#include "VST3/host/NKSColorUpdaterTimer.h"

#include "KorvaneProcessor/content/ContentLoader.h"
#include "KorvaneProcessor/hosting/MixerPerformanceListener.h"
#include "KorvaneProcessor/hosting/PlugInHandler.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/hosting/PlugInsMixer.h"
#include "KorvaneProcessor/datamanager/ProcessDataManager.h"
#include "Midi/OutputMidiManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/PresetManager.h"
#include "widgets/windows/AboutPanel.h"
#include "VST3/host/PluginIdentity.h"
#include "Preset/files/PresetArchive.h"
#include "Preset/manager/PresetLoaderThread.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "Midi/OutputMidiManager.h"
#include "UserPresets/PlaylistController.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/presets/ControllerPresetManager.h"
#include "VST3/host/HostType.h"
#include "VST3/collaborators/ControllerEditorView.h"
#include "VST3/collaborators/ControllerMidiLearn.h"
#include "VST3/undo/ControllerPresetUndo.h"
#include "VST3/host/ControllerProcessors.h"
#include "VST3/slots/ControllerSlotSwitch.h"
#include "VST3/presets/ControllerState.h"
#include "VST3/collaborators/ControllerInstances.h"
#include "VST3/collaborators/ParamEditPath.h"
#include "VST3/links/ControllerEditPathLink.h"
#include "VST3/links/ControllerEditorViewLink.h"
#include "VST3/links/ControllerMidiLearnLink.h"
#include "VST3/links/ControllerPresetUndoLink.h"
#include "VST3/links/ControllerReservedLink.h"
#include "VST3/links/ControllerSlotSwitchLink.h"
#include "VST3/links/ControllerStateLink.h"
#include "VST3/links/ControllerHostEventsLink.h"
#include "VST3/links/ControllerLoadSetsLink.h"
#include "VST3/keyboard/KeyboardBrowsing.h"
#include "VST3/keyboard/ReservedReactions.h"
#include "VST3/undo/ParameterUndoableChange.h"
#include "VST3/host/SampleRateWarning.h"
#include "VST3/host/SessionData.h"
#include "VST3/slots/SlotActionPasses.h"
#include "VST3/presets/PresetPreviewPlayer.h"
#include "Remote/NKSHostNotifier.h"
#include "Remote/RemoteController.h"
#include "VST3/slots/SlotSwitchOver.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"

#include "vst3/DisplayConnection.h"
#include "vst3/MessageThread.h"
#include "vst3/StateStream.h"
#include "vst3/Vst2StateReader.h"

#include <iostream>
#include <CLog.h>
#include <ThreadAssert.h>
#include <DeclarativeUI/Builder/SShared.h>
#include <Performance/PerformanceManagerImpl.h>
#include <Performance/ScopedTimer.h>
#include <PathFunctions.h>
#include <Resources.h>

#include "pluginterfaces/base/ibstream.h"
#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
std::atomic<int32_t> gLiveControllers {0};

/// Whether the host's word on the parameter, told from its thread, waits for the message thread:
/// it is newer than a value the plug-in derived meanwhile (from a change told before it), which
/// is then not handed to the host over it; the host's word, applied next, is the value.
bool HostWordWaits(const VstParam* parameter)
{
    return parameter != nullptr && parameter->HasHostValue();
}

/// The keyboard model whose screen is sent the quit text when the instance terminates.

std::string Trace(int line, const char* operation)
{
    return "BaseController:" + std::to_string(line) + " [" + operation + "] ";
}

std::string ToUtf8(const String128 text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

/// The slot an edited id belongs to; empty (logged) for an id beyond the last slot.
std::optional<uint32_t> EditedSlot(uint32_t id)
{
    const uint32_t slot = GetSlot(id);
    if (slot < kSlotCount)
        return slot;
    KLOG("internal", kLogError, "An edit of parameter ", id, " is refused: its slot ", slot, " is beyond the ",
         kSlotCount, " slots");
    return std::nullopt;
}

/// Told by the display watch, on the thread that met the broken connection.
void LogDisplayConnectionLost()
{
    KLOG("gui", kLogError, "The connection to the X display broke: the editor stays closed; the plug-in goes on.");
}
} // namespace

BaseController::Links::Links(BaseController& controller, const Parts& parts)
    : mHostEvents(std::make_unique<HostEventsLink>(controller, parts.mLifecycle)),
      mLoadSets(std::make_unique<LoadSetsLink>(controller, parts)),
      mEditPath(std::make_unique<EditPathLink>(controller, parts)),
      mMidiLearn(std::make_unique<MidiLearnLink>(controller)),
      mPresetUndo(std::make_unique<PresetUndoLink>(controller)),
      mState(std::make_unique<StateLink>(controller, parts)),
      mSlotSwitch(std::make_unique<SlotSwitchLink>(controller)),
      mReserved(std::make_unique<ReservedLink>(controller, parts)),
      mEditorView(std::make_unique<EditorViewLink>(controller, parts.mGui))
{
}

BaseController::Links::~Links() = default;

BaseController::BaseController()
    : mPerformanceManager(std::make_unique<JuceKorvaneLib::Performance::PerformanceManagerImpl>()),
      mListeners(std::make_unique<ParamListenerRegistry>()),
      mLinks(std::make_unique<Links>(*this, Links::Parts {mLifecycle, mMessages, *mListeners, mSlots, mPresetValueCopies,
                                                          mHostKind, mGui})),
      mHostEvents(std::make_unique<HostParamEvents>(*mLinks->mHostEvents)),
      mLoadSets(std::make_unique<PresetLoadSets>(*mLinks->mLoadSets)),
      mEditPath(std::make_unique<ParamEditPath>(*mLinks->mEditPath)),
      mMidiLearn(std::make_unique<ControllerMidiLearn>(*mLinks->mMidiLearn)),
      mPresetUndo(std::make_unique<ControllerPresetUndo>(*mLinks->mPresetUndo)),
      mState(std::make_unique<ControllerState>(*mLinks->mState)),
      mActionPasses(std::make_unique<SlotActionPasses>(mSlots)),
      mSlotSwitches(std::make_unique<ControllerSlotSwitch>(*mLinks->mSlotSwitch)),
      mMixerPerformanceListener(*mPerformanceManager),
      mAudioOutput([this](bool run) {
          // The message listener's timer 4 frees the preview's sources the audio thread let go.
          if (run)
              mMessages.StartTimer(BaseControllerMessageListener::kTimerPreview,
                                   ControllerAudioOutput::kPreviewReleasePeriodMs);
          else
              mMessages.StopTimer(BaseControllerMessageListener::kTimerPreview);
      }),
      mReactions(std::make_unique<ReservedReactions>(*mLinks->mReserved)),
      mKeyboard(std::make_unique<KeyboardBrowsing>(*mLinks->mReserved, mReactions->State())),
      mEditorView(std::make_unique<ControllerEditorView>(*mLinks->mEditorView)),
      mEditorFocus(
          [this](bool run) {
              if (mMessages.Listener() == nullptr)
                  return;
              if (run)
                  mMessages.Listener()->StartTimer(BaseControllerMessageListener::kTimerEditorFocus,
                                                   EditorFocus::kPeriodMs);
              else
                  mMessages.Listener()->StopTimer(BaseControllerMessageListener::kTimerEditorFocus);
          },
          [this]() -> juce::Component* {
              juce::Component* root = mGui.mViewComp.get();
              return root != nullptr && GetPlugView() != nullptr && root->isShowing() ? root : nullptr;
          })
{
    PlaceTakeoverResetFlag(mTakeoverResetDone);
    mParamMappingMgr->PlaceResetRequest(mMappingResetRequest);
    mHostLink.Outputs().PlaceWaitingWords(mHostOutputsWaiting);
    ++gLiveControllers;
    KLOG("init", kLogDebug, Trace(__LINE__, "BaseController"), static_cast<const void*>(this));
    AcquireLogger();
    Platform::DisplayConnection::SetLostCallback(&LogDisplayConnectionLost);
    // The first controller of the process records how long the message thread took to serve it.
    static std::atomic<bool> bootMessagePosted {false};
    if (!bootMessagePosted.exchange(true))
        mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction, [this] {
            mPerformanceManager->SetNamedValue("Boot first message", "s",
                                               JuceKorvaneLib::Performance::SecondsSinceModuleLoad());
        });
    mMessages.Listener()->SetTimerHandler([this](int timerId) { OnListenerTimer(timerId); });
    mMessages.Listener()->SetHostChangeHandler(
        [this](uint32_t id, float value, bool changed, bool later) {
            mHostLink.Outputs().NoteTellRuns(id, later);
            mHostEvents->ApplyPostedHostValue(id, value, later, changed);
            mHostLink.Outputs().EndTellRun(id);
        });
    mUndoSystem.SetPoster([listener = mMessages.Listener()](std::function<void()> call) {
        listener->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction, std::move(call));
    });

    std::string base = GetFileName(GetDyLibFullPath());
    if (base.rfind("lib", 0) == 0)
        base = base.substr(3);
    SetResourceFileNames(base);
}

BaseController::~BaseController()
{
    KLOG("exit", kLogDebug, Trace(__LINE__, "~BaseController"), static_cast<const void*>(this));
    // No console command may reach a controller that is going.
    mRemoteConsole.Reset();
    // A host that releases the instance without terminate: it leaves the registry here, and its
    // program lists stop naming it to the process-wide update handler (which would call it, once
    // the lists are gone, for whatever comes to lie where they lay).
    if (ControllerInstances::IsRegistered(this))
    {
        bool cleared = false;
        try
        {
            cleared = CallOnMessageThread([this] {
                ShutdownJuceIfLastInstance(this);
                ClearUnitsAndProgramLists();
            });
        }
        catch (...)
        {
        }
        if (!cleared)
        {
            // The message thread did not take the call in time: it is busy, maybe with these
            // lists. They stop naming this controller all the same, here (the update handler
            // takes a dependent out under its own lock, on any thread, and out of an update under
            // way too); the lists and units themselves are handed to the message thread, which
            // lets them go when it runs again, never freed here under it.
            KLOG("exit", kLogError, Trace(__LINE__, "~BaseController"),
                 "the message thread did not release the program lists; this controller leaves them here, and "
                 "they are left to the message thread");
            for (const auto& list : programLists)
                if (list != nullptr)
                    list->removeDependent(this);
            struct Lists
            {
                UnitVector units;
                ProgramListVector lists;
            };
            auto* held = new Lists {std::move(units), std::move(programLists)};
            units.clear();
            programLists.clear();
            // Not posted (no message queue any more): they stay allocated on purpose.
            if (!mMessages.Thread().Post([held] { delete held; }))
                KLOG("exit", kLogError, Trace(__LINE__, "~BaseController"),
                     "the program lists could not be handed to the message thread: they are left allocated");
        }
    }
    // No posted call may run on a half-destroyed controller.
    mMessages.Release();
    ReleaseGui();
    // A product may have ended (or left to a block) the hosting already, before its members went.
    if (mProcessors.IsHosting() && !mProcessors.Stop())
        mProcessors.Abandon();
    SetOutputHWManager(nullptr);
    for (SlotRecord& slot : mSlots)
        slot.Clear();
    for (SlotRecord& slot : mBackgroundSlots)
        slot.Clear();
    if (mListeners != nullptr)
        BaseParameter::ClearAllListeners(mListeners.get());
    ReleaseLogger();
    --gLiveControllers;
}

JuceKorvaneLib::Performance::IPerformanceManager* BaseController::GetPerformanceManager() const
{
    return mPerformanceManager.get();
}

void BaseController::SetResourceFileNames(const std::string& name)
{
    const std::string base = RemoveExtension(name);
    Resources* resources = Resources::GetInstance();
    if (!resources->FindFile(base + ".xml", mParamXML, false, false))
    {
        mParamXML.clear();
        KLOG("description", kLogError, "assert fail  => fileStatus\nat file : BaseController +", __LINE__,
             "\n[XML] File not found, unlock and exit.\n[LOG] ## filename = ", base + ".xml", "\n[LOG] ## mParamXML = ",
             mParamXML);
        // Kept for initialise, which says it where a user sees it too: a copy of the plug-in's
        // library outside its bundle finds none of its resources, and the host only learns that
        // the instance did not start.
        std::string searched;
        for (const std::string& folder : resources->GetSearchPaths())
            searched += (searched.empty() ? "" : ", ") + folder;
        mMissingResources = base + ": its resources were not found (" + base + ".xml, looked in: " + searched +
                            "); the plug-in's library must stay inside its bundle's Contents/x86_64-linux folder";
    }
    else
        mMissingResources.clear();
    if (!resources->FindFile(base + "_actions.xml", mActionsXML, false, true))
    {
        mActionsXML.clear();
        KLOG("description", kLogNotice, "There's no parameter actions XML.");
    }
    mControllersXML.clear();
    if (!mParamXML.empty())
    {
        std::error_code ec;
        const std::string folder = GetParentFolder(mParamXML);
        for (const char* file : {"/controllers/controllers.prefmidi.xml", "/controllers/controllers-common.prefmidi.xml"})
            if (std::filesystem::exists(folder + file, ec))
            {
                mControllersXML = folder + file;
                break;
            }
    }
    if (!resources->FindFile(base + "_gui.xml", mGUIXML, false, true))
    {
        mGUIXML.clear();
        KLOG("description", kLogError, "assert fail  => fileStatus\nat file : BaseController +", __LINE__,
             "\n[XML] File not found, unlock and exit.\n[LOG] ## filename_gui = ", base + "_gui.xml",
             "\n[LOG] ## mGUIXML = ", mGUIXML);
    }
}

// Inside the VST2 wrapper: the NKS notifier reaches the host through the effect and its
// callback.
void PLUGIN_API BaseController::setVst2Host(void* effect, void* hostCallback)
{
    mHostKind = "VST2 Wrapper";
    mReactions->NksNotifier().SetVst2Host(effect, hostCallback);
}

intptr_t PLUGIN_API BaseController::vst2VendorSpecific(Steinberg::int32 index, intptr_t value, void* ptr, float)
{
    return HandleNKSVendorQuery(index, value, ptr);
}

// Exchanged on the message thread (the only reader of the handler), whichever thread the
// host calls from: gestures still open end at the handler they began at before it goes, so
// a gesture's later end (a link's timer) never reaches a released handler.
//
// A host that gives its handler from a thread of its own builds its view of the parameters
// on that thread after this returns, and its handler may look the parameters up in that view
// (a JUCE host's does, in a map it builds just after setting the handler): an edit the message
// thread hands it meanwhile meets the view half-built. Until the host calls an operation that
// follows its set-up (EndHostSetUp), the handler takes no gesture and no edit: the processors
// take the values directly, and the host reads them by one restart once its set-up has ended.
tresult PLUGIN_API BaseController::setComponentHandler(Steinberg::Vst::IComponentHandler* handler)
{
    tresult result = kResultFalse;
    const bool fromHostThread = !BaseControllerMessageListener::IsMessageThread();
    try
    {
        mHostLink.NoteHostThread(handler);
        const bool done = CallOnMessageThread([&] {
            const bool changed = handler != componentHandler;
            if (changed)
                mHostLink.CloseAllGestures();
            result = SingleComponentEffect::setComponentHandler(handler);
            if (handler == nullptr)
            {
                mHostLink.EndHostSetUp(); // nobody left to tell
                mMessages.StopTimer(BaseControllerMessageListener::kTimerHostSetUp);
            }
            else if (changed && fromHostThread && !mProcessors.State().mIsProcessing)
            {
                mHostLink.AwaitHostSetUp();
                mMessages.StartTimer(BaseControllerMessageListener::kTimerHostSetUp,
                                     static_cast<int32_t>(kHostSetUpBound.count()));
            }
        });
        return done ? result : kResultFalse;
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "could not change the component handler: ", e.what());
        return kResultFalse;
    }
}

// Called on the host's thread by the operations that follow the host's set-up (the set-up of
// processing, activation, processing, the editor); what it posts runs on the message thread after
// the edits made there until then.
void BaseController::EndHostSetUp()
{
    BaseControllerMessageListener* listener = mMessages.Listener();
    if (listener == nullptr)
        return;
    listener->RunOrPost(BaseControllerMessageListener::kDeferredAction, [this] {
        if (!mHostLink.IsAwaitingHostSetUp())
            return;
        mMessages.StopTimer(BaseControllerMessageListener::kTimerHostSetUp);
        if (mHostLink.EndHostSetUp() && mLifecycle.IsRunning())
            RequestHostParamRefresh();
    });
}

void BaseController::OnHostSetUpOverdue()
{
    if (!mHostLink.IsAwaitingHostSetUp() || mHostLink.IsHostSetUpOverdue())
        return;
    KLOG("init", kLogWarning, "the host has not ended its set-up ", kHostSetUpBound.count(),
         " ms after it gave its component handler (no processing set-up, activation or editor): edits still reach "
         "the processors only, and the host is told their values by a restart");
    mHostLink.MarkHostSetUpOverdue();
    if (mHostLink.TakeRefreshDueNow() && mLifecycle.IsRunning())
        RequestHostParamRefresh();
}

// Runs on the message thread and waits for it; false when the call failed.
bool BaseController::CallOnMessageThread(const std::function<void()>& call)
{
    return mMessages.CallSync(call);
}

// ----- Initialise and terminate -----

uint32_t BaseController::GetMainInstrumentId() const
{
    return PlugInsManager::kMainInstrumentId;
}

std::unique_ptr<ContentLoader> BaseController::CreateContentLoader(uint32_t instrumentId, bool isMainContent)
{
    return std::make_unique<ContentLoader>(instrumentId, isMainContent, mMidiControllerNames);
}

// The instrument id of a slot's record of the set in use (the alternate set while the preset
// loader fills it); 0 when the slot has none.
uint32_t BaseController::GetSlotInstrument(uint32_t slot) const
{
    bool hasInstrument = false;
    return GetSlotRecord(slot, hasInstrument).mInstrumentId;
}

uint32_t BaseController::GetPlayingSlotInstrument(uint32_t slot) const
{
    return slot < kSlotCount ? mSlots[slot].mInstrumentId : 0;
}

std::unique_ptr<PlugInsManager> BaseController::CreatePlugInsManager()
{
    return std::make_unique<PlugInsManager>();
}

tresult PLUGIN_API BaseController::initialize(FUnknown* context)
{
    // A plain VST3 host that initialises twice without terminate gets no second set-up; the
    // wrappers always get a full one.
    if (mLifecycle.IsInitialized() && mHostKind != "VST2 Wrapper" && mHostKind != "VST3-AU Wrapper"
        && mHostKind != "Standalone Korvane" && !IsAAXWrapper())
        return kResultOk;
    KLOG("init", kLogDebug, "In : ", Trace(__LINE__, "initialize"));
    KLOG("description", kLogNotice, sizeof(void*) == 8 ? "VST3 64 bits" : "VST3 32 bits");
    const tresult base = SingleComponentEffect::initialize(context);
    if (base != kResultOk)
        return base;
    bool ok = false;
    try
    {
        if (!CallOnMessageThread([&] { ok = InitializeBody(context); }))
            KLOG("init", kLogError, Trace(__LINE__, "initialize"), "the message thread did not take the set-up");
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "assert fail  => ", e.what(), "\nat file : BaseController:", __LINE__, "\n");
        ok = false;
    }
    catch (...)
    {
        KLOG("internal", kLogError, "assert fail  => false\nat file : BaseController:", __LINE__, "\n");
        ok = false;
    }
    if (!ok)
    {
        // Leave nothing half-built behind: the host may call terminate or just release us.
        try
        {
            if (!CallOnMessageThread([this] {
                    mProcessors.Stop();
                    for (SlotRecord& slot : mSlots)
                        slot.Clear();
                    ClearUnitsAndProgramLists();
                    parameters.removeAll();
                    mPresetManager.reset();
                    mContentLoader.reset();
                }))
                // Never done here instead: what is half-built goes with terminate or the
                // instance, on the message thread.
                KLOG("init", kLogError, Trace(__LINE__, "initialize"),
                     "the message thread did not take the clean-up of the failed start: it is left to terminate");
        }
        catch (...)
        {
        }
        mLifecycle.SetInitializing(false);
        return kResultFalse;
    }
    KLOG("init", kLogDebug, "Out : ", Trace(__LINE__, "initialize"));
    return kResultOk;
}

bool BaseController::InitializeBody(FUnknown* context)
{
    mLifecycle.SetInitializing(true);
    mLifecycle.SetTerminating(false);
    // The shared look and feel becomes the toolkit's default with the first editor, not here:
    // the toolkit's desktop opens the X display, and a headless or render-only host has none
    // to give (nor should it lose its process when a display it never used goes away).
    if (const std::size_t running = ControllerInstances::Register(this); running != 0)
        KLOG("gui", kLogError, "JUCE already initialized, ", running, " running.");
    else
        KLOG("gui", kLogNotice, "JUCE INITIALIZE GUI");
    mListeners->mIsCleared = false;
    // Under a plain VST3 host the NKS host notifier takes the host's NKS interface from the host
    // context; the wrappers and the standalone program keep none.
    if (mHostKind != "VST2 Wrapper" && mHostKind != "VST3-AU Wrapper" && mHostKind != "Standalone Korvane"
        && !IsAAXWrapper())
        mReactions->AttachNksHost(context);
    // The product's resources are the parameter XML's folder: layouts, controller definitions,
    // the mapping file and the factory MIDI configuration are looked up there.
    if (!mParamXML.empty())
    {
        const std::string resourcesFolder = GetParentFolder(mParamXML);
        KLOG("description", kLogNotice, "Set Resources Folder to : ", resourcesFolder);
        Resources::GetInstance()->SetResourcesFolder(resourcesFolder);
    }

    if (FUnknownPtr<IHostApplication> host(context); host)
    {
        String128 name {};
        if (host->getName(name) == kResultOk)
            mHostName = ToUtf8(name);
    }
    // The host's standard output stays the host's, whichever host it is: the log file gets the
    // logger's own lines only.

    mBuses.AddMainBuses();

    // The instrument's parameters.
    const uint32_t instrument = GetMainInstrumentId();
    InstrumentParamDescArray::CreateDescriptors(instrument);
    mMidiControllerNames =
        mControllersXML.empty() ? std::vector<std::string> {} : OutputMidiManager::ParseControllerNames(mControllersXML);
    mContentLoader = CreateContentLoader(instrument, true);
    if (mParamXML.empty() || mContentLoader->Load(mParamXML, mHostKind) != MultiThreadLoader::kLoaded)
    {
        KLOG("init", kLogError, Trace(__LINE__, "initialize"), "cannot read the parameter XML \"", mParamXML, "\"");
        if (mParamXML.empty() && !mMissingResources.empty())
        {
            KLOG("description", kLogError, mMissingResources);
            std::cerr << mMissingResources << std::endl;
        }
        return false;
    }
    mHostLink.SetHostCategory(HostCategoryOf(GetCurrentHostType()));
    mSlots[0].mPreferences.SetFilePath(mParamXML);
    mBackgroundSlots[0].mPreferences.SetFilePath(mParamXML);
    // The user's own MIDI configurations live in the user's data folder, not beside the
    // installed resources.
    CreateUserMIDIFolder();
    CreateSlotParams(0, instrument);
    CreateUnits();
    RegisterFrameworkParamActions(ParamActionRegistry::GetInstance());
    CreateAndAddAllParamActions(0, std::string());

    mPresetManager = std::make_unique<PresetManager>(this);
    JuceKorvaneLib::AboutPanel::SetProductVersion(PluginIdentity::kVersion);
    SetUpPresetDatabase();
    CreateOutputMidiManager();
    CreateOutputHWManager();
    mPresetManager->GetCurrentPreset() = GetCurrentPresetData(0, 0);
    // Until a preset is loaded the sound is the product's init preset, which lies in the
    // library's factory bank (Factory/Factory/Init): it carries that whole identity. A state
    // names a preset without a bank "STATE", so a bare name would not survive a saved session.
    JuceKorvaneLib::PresetDataId& startUp = mPresetManager->GetCurrentPreset().mId;
    startUp.mName = "Init";
    startUp.mPackName = "Factory";
    startUp.mIsFactory = true;
    // The mapping tables of slot 0.
    mParamMappingMgr->SetMidiControllerNames(mMidiControllerNames);
    if (!mParamMappingMgr->Init(mPresetManager.get(), instrument))
        return false;
    mParamMappingMgr->InitializeSlot(0, instrument);
    mParamMappingMgr->SwapPendingConfig(0);

    LoadSlotPreferences(0);
    // Read silently (or the default, without a file): the pick-up mode is given here, not
    // only when an editor opens and announces the parameters.
    mReactions->ApplyTakeoverMode();
    if (!StartProcessors())
        return false;
    mActionPasses->SetVoiceLimiterInstruments(false);
    // The preview exists from here, so that an address given before the host's set-up is kept.
    mAudioOutput.MakePreviewPlayer(UsesPresetPreviewPlayer());

    mState->ApplyLastReceived();
    SetUpMidiControllers();
    BindBrowserToKeyboard();
    mPresetManager->SetHardwareFilterDisplay(0);
    // The mapping of the start-up preset, while nothing counts as a change of the preset.
    mParamMappingMgr->SetSlotUpdatesEnabled(true);
    mParamMappingMgr->UpdateCurrentSlot(0, {});
    mLifecycle.SetInitializing(false);
    mLifecycle.SetInitialized(true);
    for (uint32_t slotNumber = 1; slotNumber <= kSlotCount; ++slotNumber)
        SetSlotActive(slotNumber, static_cast<int32_t>(mSlots[slotNumber - 1].mInstrumentId));
    mPresetManager->SetSessionData(BuildSessionData(mHostKind, mChosenMidiController));
    mActionPasses->AnnounceInitialPreset();
    // A keyboard chosen during the start was told of no preset (OnMidiControllerChanged waits
    // for the start's end): its screen shows the current one now, as the editor does.
    if (mOutputHWManager != nullptr && mKeyboardOutput.HasPort() && !GetControllerModelName().empty())
    {
        mOutputHWManager->OnPresetChanged(mPresetManager->GetCurrentPreset(), true);
        mOutputHWManager->UpdateUndoRedoLeds();
    }
    // The stored accessibility state becomes the process-wide state.
    if (const auto id = GetReservedParamId(0, "EnableAccessibility"))
        mAccessibility.Restore([&] { return GetParamFloatValue(*id) > 0.5f; },
                               [&](bool enabled) { SetParamValue(kOriginController, *id, enabled ? 1.0f : 0.0f); });
    OnInitialized();
    // Nothing here opens the X display; should anything have, its loss must not end the host.
    Platform::DisplayConnection::Watch();
    return true;
}

void BaseController::CreateSlotParams(uint32_t slot, uint32_t instrumentId)
{
    if (slot >= kSlotCount)
        return;
    BuildSlotParams(mSlots[slot], slot, instrumentId, slot == 0 ? &parameters : nullptr);
}

void BaseController::BuildSlotParams(SlotRecord& record, uint32_t slot, uint32_t instrumentId,
                                     Steinberg::Vst::ParameterContainer* container)
{
    // The slot already holds this instrument: its parameters keep their values.
    if (instrumentId != 0 && record.mInstrumentId == instrumentId && !record.mInternalParameters.empty())
        return;
    // The host reads the live records' parameter lists and instrument from its own thread
    // (the MIDI mapping): they change under the list's lock, one step at a time; the parameters
    // they held go after the record's actions, which listen to them.
    std::vector<std::unique_ptr<InternalParam>> oldInternal;
    {
        const std::lock_guard<std::mutex> lock(mHostListLock);
        oldInternal.swap(record.mInternalParameters);
        record.mVstParameters.clear();
        record.mInstrumentId = 0;
    }
    record.ClearSetUp();
    oldInternal.clear();
    if (slot != 0 && slot < kSlotCount && mListeners != nullptr)
        BaseParameter::ClearSlotListeners(mListeners.get(), slot, &record == &mBackgroundSlots[slot]);
    {
        const std::lock_guard<std::mutex> lock(mHostListLock);
        if (container != nullptr)
            container->removeAll(); // the slot's host parameters, in index order from 0
        record.mInstrumentId = instrumentId;
    }
    if (instrumentId == 0)
        return;
    const ParameterDescriptors* table = &InstrumentParamDescArray::GetDescriptors(instrumentId);
    {
        const std::lock_guard<std::mutex> lock(mHostListLock);
        record.mVstParameters.reserve(table->mVstParamDescriptors.size());
        record.mInternalParameters.reserve(table->mInternalParamDescriptors.size());
    }
    for (std::size_t i = 0; i < table->mVstParamDescriptors.size(); ++i)
    {
        const ParamDescriptor& d = table->mVstParamDescriptors[i];
        const uint32_t id = MakeSlotId(static_cast<uint32_t>(i), slot);
        const float defaultValue = d.mDefaultValue.IsFloat() ? d.mDefaultValue.GetFloat() : 0.0f;
        int32_t flags = static_cast<int32_t>(d.mVstFlags);
        // The MIDI helpers (controllers, MPE channels) carry what the host maps to them through
        // the MIDI mapping; as the VST3 convention has it they are no automation target and not
        // listed: a host restoring a state does not expect them to read back (no state holds
        // them).
        if ((flags & kVstMidiCcHelper) != 0)
            flags = ParameterInfo::kIsHidden;
        flags &= ParameterInfo::kCanAutomate | ParameterInfo::kIsReadOnly | ParameterInfo::kIsWrapAround
            | ParameterInfo::kIsList | ParameterInfo::kIsHidden | ParameterInfo::kIsProgramChange
            | ParameterInfo::kIsBypass;
        auto* parameter = new VstParam(id, d.mIsDiscrete, d.mDisplayName.empty() ? d.mName : d.mDisplayName, d.mUnit,
                                       flags, std::clamp(defaultValue, 0.0f, 1.0f), d.mItemList, kRootUnitId,
                                       d.mMapping, mListeners.get());
        // The parameter file marks a program change alone; to the host a program-change
        // parameter with steps is the list of its programs.
        if ((flags & ParameterInfo::kIsProgramChange) != 0 && parameter->getInfo().stepCount > 0)
            parameter->getInfo().flags |= ParameterInfo::kIsList;
        if (container == nullptr)
            record.mOwnedVstParameters.emplace_back(parameter, false);
        const std::lock_guard<std::mutex> lock(mHostListLock);
        if (container != nullptr)
            container->addParameter(parameter); // the container keeps the only reference
        record.mVstParameters.push_back(parameter);
    }
    for (std::size_t i = 0; i < table->mInternalParamDescriptors.size(); ++i)
    {
        const ParamDescriptor& d = table->mInternalParamDescriptors[i];
        const uint32_t id = MakeSlotId(static_cast<uint32_t>(i), slot) | kInternalFlag;
        auto parameter = std::make_unique<InternalParam>(id, d.mName, d.mIsDiscrete, d.mItemList, d.mUnit,
                                                         d.mDefaultValue.IsFloat() ? d.mDefaultValue.GetFloat() : 0.0f,
                                                         mListeners.get());
        ParamValue initial = d.mDefaultValue;
        parameter->SetValue(std::move(initial), kOriginSilent, kNeverNotify);
        const std::lock_guard<std::mutex> lock(mHostListLock);
        record.mInternalParameters.push_back(std::move(parameter));
    }
    ResolveReservedParamIds(record.mReservedIds, instrumentId, slot);
    if (slot == 0)
    {
        mReactions->Listen(record);
        PublishMidiLearnTarget();
    }
}

bool BaseController::InitProcessing()
{
    bool ok = true;
    // Through the hosting's gate: processors left to a block as the instance goes answer
    // nothing into it afterwards.
    mProcessors.SetHostOutputs(mHostLink.Outputs());
    if (!mProcessors.Manager()->Init(&mProcessors.HostFor(*this)))
    {
        KLOG("init", kLogError, "mPlugInsManager->Init(this) failed: BaseController:", __LINE__,
             " [ bool Korvane::WrapperLib::BaseController::InitProcessing() ] ");
        ok = false;
    }
    // The libraries are loaded in any case, so that each failure is logged.
    if (!mProcessors.Manager()->LoadPlugInsFactories())
    {
        KLOG("init", kLogError, "mPlugInsManager->LoadPlugInsFactories() failed: BaseController:", __LINE__,
             " [ bool Korvane::WrapperLib::BaseController::InitProcessing() ] ");
        ok = false;
    }
    return ok;
}

static_assert(kOriginProcessor == kOriginFromProcessor, "the parameters tell the processor's values by this code");

// Creates the processor hosting; false (logged) when the processor libraries cannot be
// initialised or loaded, which makes initialise fail.
bool BaseController::StartProcessors()
{
    // A hosting kept for a block that had not left the mixer goes first, never under one.
    if (mProcessors.Manager() != nullptr && !mProcessors.Stop())
    {
        KLOG("process", kLogError, "The processors are not started again: a block still uses the former ones");
        return false;
    }
    mProcessors.SetManager(CreatePlugInsManager());
    // Slot 0's engine cache settings are in place before the processors load into the cache.
    if (mProcessors.Manager() != nullptr)
        if (const auto* cache = dynamic_cast<const EngineCache*>(mSlots[0].mActions.mEngineCache.get()))
            cache->ApplyTo(*mProcessors.Manager());
    if (mProcessors.Manager() == nullptr || !InitProcessing())
    {
        // The instance cannot make sound: initialise fails and leaves no half-started engine.
        mProcessors.SetManager(nullptr);
        return false;
    }
    mProcessors.Build(*this, mKeyboardOutput.ForProcessing(), mParamMappingMgr.get(),
                      &mMixerPerformanceListener,
                      static_cast<float>(processSetup.sampleRate > 0 ? processSetup.sampleRate : 44100.0));
    if (PlugInHandler* handler = mProcessors.Manager()->GetHandler(0))
        mBuses.AddProcessorBuses(handler->GetProcessorInfo());
    mProcessors.Run(mSlots[0].mInstrumentId);
    return true;
}

tresult PLUGIN_API BaseController::terminate()
{
    KLOG("exit", kLogDebug, "In : ", Trace(__LINE__, "terminate"));
    bool done = false;
    std::string failure;
    try
    {
        mHostLink.NoteHostThread(nullptr);
        done = CallOnMessageThread([&] {
            mLifecycle.SetTerminating(true);
            if (mMessages.Listener() != nullptr)
                mMessages.Listener()->StopAllTimers();
            try
            {
                mActionPasses->SetVoiceLimiterInstruments(true);
                OnBeforeTerminate();
                // First everything that could still call back: the keyboard's screen, preset
                // loading, the processors, MIDI output, the mappings and the editor.
                if (mOutputHWManager != nullptr)
                    mOutputHWManager->ReleaseHardwareDisplay();
                auto* presetParts = dynamic_cast<IControllerPresetManager*>(mPresetManager.get());
                if (presetParts != nullptr)
                    presetParts->StopLoader();
                mProcessors.Stop();
                // The send threads read the parameters' descriptions, which go with the slots
                // below: they send the closing actions and end here (the next initialise's
                // output port starts them again).
                mKeyboardOutput.StopSending();
                mParamMappingMgr->Terminate();
                if (presetParts != nullptr)
                    presetParts->WriteSessionStatistics();
                for (uint32_t slot = 1; slot < kSlotCount; ++slot)
                    if (mGui.HasSlotUIBuilder(slot))
                        UnloadSlotGui(slot, true);
                ReleaseGui();
                mReactions->DetachNksHost();
                SetOutputHWManager(nullptr);
                BaseParameter::ClearAllListeners(mListeners.get());
                // What must persist: the user's MIDI configurations (only those read back at
                // initialise) and each slot's preference values.
                SaveAllMIDIConfigs();
                userConfigsLoaded = userLayoutsLoaded = false;
                for (uint32_t slot = 0; slot < kSlotCount; ++slot)
                    StoreParamValuesInSlotState(slot);
                mPresetManager.reset();
                for (SlotRecord& slot : mSlots)
                    slot.Clear();
                for (SlotRecord& slot : mBackgroundSlots)
                    slot.Clear();
                mContentLoader.reset();
                mUndoSystem.Clear();
            }
            catch (const std::exception& e)
            {
                failure = std::string("could not terminate with exception : ") + e.what();
            }
            catch (...)
            {
                failure = "could not terminate";
            }
            // Also after a failure: processing stops, the parameters and units go, and the
            // instance leaves the registry of initialised controllers.
            if (!failure.empty())
            {
                try
                {
                    mProcessors.Stop();
                    BaseParameter::ClearAllListeners(mListeners.get());
                    for (SlotRecord& slot : mSlots)
                        slot.Clear();
                    for (SlotRecord& slot : mBackgroundSlots)
                        slot.Clear();
                }
                catch (...)
                {
                }
            }
            ClearUnitsAndProgramLists();
            {
                const std::lock_guard<std::mutex> lock(mHostListLock);
                parameters.removeAll();
                mBackgroundParameters.removeAll();
            }
            // A later initialise starts from the defaults, not from the state of this session.
            mState->Forget();
            mPreviewMode = false;
            mHostLink.ForgetGestures();
            mHostLink.EndHostSetUp();
            mEditPath->Reset();
            mLifecycle.SetInitialized(false);
            ShutdownJuceIfLastInstance(this);
        });
    }
    catch (const std::exception& e)
    {
        failure = std::string("could not terminate with exception : ") + e.what();
    }
    if (!done && failure.empty())
        failure = "could not terminate";
    removeAudioBusses();
    removeEventBusses();
    const tresult base = SingleComponentEffect::terminate();
    if (!failure.empty())
    {
        KLOG("internal", kLogError, failure);
        return kResultFalse;
    }
    KLOG("exit", kLogDebug, "Out : ", Trace(__LINE__, "terminate"));
    return base;
}

// Removes the controller from the registry of initialised controllers; the last one
// releases the process-wide GUI singletons.
void BaseController::ShutdownJuceIfLastInstance(BaseController* controller)
{
    const std::size_t left = ControllerInstances::Unregister(controller);
    if (left != 0)
    {
        KLOG("gui", kLogError, "JUCE shutdowned asked, still ", left, " running.");
        return;
    }
    KLOG("gui", kLogNotice, "JUCE SHUTDOWN GUI ", left, " instance");
    ControllerInstances::ReleaseSharedLookAndFeelDefault();
}

// ----- Parameters -----

bool BaseController::UsesLoadingCopy() const
{
    return JuceKorvaneLib::IsPresetLoaderThread() && mPresetManager != nullptr
        && mPresetManager->IsLoaderFillingBackground();
}

const SlotRecord& BaseController::LookupSlot(uint32_t slot) const
{
    return UsesLoadingCopy() ? mBackgroundSlots[slot] : mSlots[slot];
}

BaseParameter* BaseController::FindParamInterface(uint32_t id) const
{
    const uint32_t slot = GetSlot(id);
    if (slot >= kSlotCount)
        return nullptr;
    const SlotRecord& record = LookupSlot(slot);
    const uint32_t index = GetIndexInSlot(id);
    if (IsInternalParam(id))
        return index < record.mInternalParameters.size() ? record.mInternalParameters[index].get() : nullptr;
    return index < record.mVstParameters.size() ? record.mVstParameters[index] : nullptr;
}

BaseController::SlotData BaseController::GetLiveSlotData(uint32_t slot)
{
    SlotData data;
    data.mSlot = &mSlots.at(slot);
    data.mVstParameters = slot == 0 ? &parameters : nullptr;
    data.mListeners = mListeners.get();
    data.mSlotIndex = slot;
    return data;
}

BaseParameter* BaseController::FindParamInterface(uint32_t id, const SlotData& slotData) const
{
    const uint32_t first = slotData.mSlotIndex * kSlotIdStride;
    const uint32_t plain = GetParamIndex(id);
    if (IsInternalParam(id))
    {
        if (slotData.mSlot != nullptr && plain >= first && plain - first < slotData.mSlot->mInternalParameters.size())
            return slotData.mSlot->mInternalParameters[plain - first].get();
    }
    else if (slotData.mSlotIndex != 0)
    {
        if (slotData.mSlot != nullptr && id >= first && id - first < slotData.mSlot->mVstParameters.size())
            return slotData.mSlot->mVstParameters[id - first];
    }
    else if (slotData.mVstParameters != nullptr && id < static_cast<uint32_t>(slotData.mVstParameters->getParameterCount()))
    {
        // No reference is taken: the host's list changes only on this thread, and the SDK's
        // reference count on Linux is no atomic read (a count taken here beside another
        // thread's would race).
        if (auto* parameter = dynamic_cast<VstParam*>(
                slotData.mVstParameters->getParameterByIndex(static_cast<Steinberg::int32>(id))))
            return parameter;
    }
    KLOG("internal", kLogError, "Param not found (wrong id) ", "\n[LOG] ## ", "inParamId", " = ", id, "\n[LOG] ## ",
         "InternalParamIds::GetParamIndex(inParamId)", " = ", plain, "\n[LOG] ## ",
         "inSlotData.mSlot->mInternalParameters.size()", " = ",
         slotData.mSlot != nullptr ? slotData.mSlot->mInternalParameters.size() : 0u, "\n[LOG] ## ",
         "inSlotData.mVstParameters->getParameterCount()", " = ",
         slotData.mVstParameters != nullptr ? slotData.mVstParameters->getParameterCount() : 0);
    return nullptr;
}

std::optional<uint32_t> BaseController::FindParamId(const std::string& name) const
{
    return InstrumentParamDescArray::FindParamIdByName(mSlots[0].mInstrumentId, name);
}

const ParamDescriptor& BaseController::GetParamDescriptor(uint32_t id) const
{
    const uint32_t slot = GetSlot(id);
    ParameterDescriptors* table =
        InstrumentParamDescArray::FindDescriptors(slot < kSlotCount ? LookupSlot(slot).mInstrumentId : 0);
    static const ParamDescriptor fallback;
    if (table == nullptr)
        return fallback;
    const uint32_t slotZeroId = GetIndexInSlot(id) | (id & kInternalFlag);
    return table->GetDescriptor(slotZeroId);
}

ParamInterface* BaseController::AddParamListener(uint32_t id, IParamListener* listener)
{
    BaseParameter* parameter = FindParamInterface(id);
    if (parameter == nullptr)
    {
        KLOG("internal", kLogError, "paraminterface is null ", "\n[LOG] ## ", "inParamId", " = ", id, "\n[LOG] ## ",
             "InternalParamIds::IsInternalParam(inParamId)", " = ", IsInternalParam(id) ? 1 : 0);
        throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
    }
    // A listener added while a preset loads in the background belongs to the loading set: it
    // becomes live when the set does.
    const bool loading = GetThreadPresetLoadingState() != 0;
    // The controller listens to its reserved parameters already: a product's own registration
    // of one of them must not make it hear each change twice.
    if (listener == this && GetSlot(id) < kSlotCount)
    {
        const auto& bank = loading ? mListeners->mLoadingSlotListeners : mListeners->mLiveSlotListeners;
        const auto range = bank[GetSlot(id)].equal_range(id);
        if (std::any_of(range.first, range.second, [this](const auto& entry) { return entry.second == this; }))
            return parameter;
    }
    BaseParameter::AddListener(mListeners.get(), id, listener, loading);
    return parameter;
}

bool BaseController::FindParamFloatValue(uint32_t paramId, float& value) const
{
    const BaseParameter* parameter = FindParamInterface(paramId);
    if (parameter == nullptr)
        return false;
    const ParamValue& v = parameter->GetValue();
    value = v.IsFloat() ? v.GetFloat() : 0.0f;
    return true;
}

bool BaseController::GetParamValue(uint32_t paramId, ParamValue& value) const
{
    const BaseParameter* parameter = FindParamInterface(paramId);
    if (parameter == nullptr)
        return false;
    value = parameter->GetValue();
    return true;
}

std::optional<uint32_t> BaseController::GetReservedParamId(uint32_t slot, const std::string& name) const
{
    if (slot >= kSlotCount)
        return std::nullopt;
    auto id = InstrumentParamDescArray::FindParamIdByName(LookupSlot(slot).mInstrumentId, name);
    if (!id)
        return std::nullopt;
    return MakeSlotId(*id, slot);
}

void BaseController::SetParamValueFromProcessor(uint32_t paramId, const ParamValue& value)
{
    ParamValue copy = value;
    const BaseParameter* parameter = FindParamInterface(paramId);
    const bool changed = parameter != nullptr && !(parameter->GetValue() == value);
    const float before = GetParamFloatValue(paramId);
    const uint32_t origin = value.IsFloat() ? ReadBackOrigin(paramId, value.GetFloat()) : kOriginProcessor;
    const ControllerProcessors::HostControllerAnswer answer {
        mProcessors, paramId, value.IsFloat() ? value.GetFloat() : 0.0f, origin == kOriginHostMidi};
    if (!SetParamValue(origin, paramId, copy))
        return;
    if (origin == kOriginHostMidi)
        mHostEvents->FollowControllerReadBack(paramId, before, GetParamFloatValue(paramId));
    // The host's words counted before looking whether one waits: one told in between is newer.
    const uint32_t told = mHostLink.Outputs().HostWordsTold(paramId);
    if (changed && GetSlot(paramId) == 0 && !IsInternalParam(paramId) && !HostWordWaits(FindHostParam(paramId)))
        mHostLink.NoteValueChanged(paramId, GetParamFloatValue(paramId), told, before);
}

bool BaseController::SetDerivedParamValue(uint32_t id, float value)
{
    // Derived from a change made on another thread: applied on the message thread, as that
    // change is (and the host's note of changed values is the message thread's).
    if (mMessages.MustPost())
    {
        ParamValue posted(value);
        return mMessages.PostValue(posted, [this, id](ParamValue& v) { SetDerivedParamValue(id, v.GetFloat()); });
    }
    const BaseParameter* parameter = FindParamInterface(id);
    const ParamValue derived(value);
    const bool changed = parameter != nullptr && !(parameter->GetValue() == derived);
    const float before = GetParamFloatValue(id);
    ParamValue copy = derived;
    if (!SetParamValue(kOriginProcessor, id, copy))
        return false;
    if (changed && GetSlot(id) == 0 && !IsInternalParam(id))
    {
        // The output tick tells the host of the noted change. Where the processors derive nothing
        // (an instance whose processor is not the active one) and the host runs no blocks, that
        // tick has come to rest and nothing else would start it again: the host would keep
        // showing (and hand back) the value from before.
        const uint32_t told = mHostLink.Outputs().HostWordsTold(id);
        if (!HostWordWaits(FindHostParam(id)))
            mHostLink.NoteValueChanged(id, GetParamFloatValue(id), told, before);
        if (ProcessDataManager* data = mProcessors.DataManager())
            data->Wake();
    }
    return true;
}

// Tells the user (in the open editor's message popup) that the rate is not supported and
// asks the host to read the latency again. Throws std::runtime_error when the open editor's
// GUI has no message popup. Message thread.
void BaseController::ShowSampleRateWarning()
{
    // The supported-rate flag is setupProcessing's alone: it cleared it when it posted this
    // warning, and a supported rate set up since then must not be marked unsupported again.
    KLOG("init", kLogWarning, GetSampleRateWarningText());
    if (mGui.mViewComp != nullptr && GetPlugView() != nullptr)
    {
        if (mGui.HasSlotUIBuilder(0))
            ShowSampleRateWarningPopup(GetSlotUIBuilder(0).GetShared().FindComponent(kMessagePopupName));
        ShowSampleRateWarningInEditor();
    }
    mHostLink.Restart(kLatencyChanged);
}

// As SetParamValue, but only a value that differs from the current one is applied (true
// without doing anything for an equal one; false for a value of the other kind).
bool BaseController::SetParamValueIfChanged(uint32_t origin, uint32_t id, ParamValue& value)
{
    if (mMessages.MustPost())
        return mMessages.PostValue(value, [this, origin, id](ParamValue& posted) {
            SetParamValueIfChanged(origin, id, posted);
        });
    const std::optional<uint32_t> slot = EditedSlot(id);
    if (!slot)
        return false;
    BaseParameter* parameter = FindParamInterface(id, GetLiveSlotData(*slot));
    if (parameter == nullptr || parameter->GetValue().IsFloat() != value.IsFloat())
        return false;
    if (parameter->GetValue() == value)
        return true;
    return ApplyParamValue(origin, id, value, parameter, *slot);
}

bool BaseController::PostParamValue(uint32_t origin, uint32_t id, ParamValue& value)
{
    // The virtual SetParamValue applies it, so that a product's own handling runs there too.
    return mMessages.PostValue(value, [this, origin, id](ParamValue& posted) { SetParamValue(origin, id, posted); });
}

// Message thread only. A controller that is going (its listener released) has no message
// thread to post to any more: the thread that ends it applies what it sets.
bool BaseController::SetParamValue(uint32_t origin, uint32_t id, ParamValue& value)
{
    if (!KORVANE_ASSERT_THREAD(!mMessages.MustPost(), "BaseController::SetParamValue runs on the message thread"))
        return PostParamValue(origin, id, value); // a Release build still delivers the change, posted
    const std::optional<uint32_t> slot = EditedSlot(id);
    return slot && ApplyParamValue(origin, id, value, FindParamInterface(id), *slot);
}

bool BaseController::ApplyParamValue(uint32_t origin, uint32_t id, const ParamValue& value, BaseParameter* parameter,
                                     uint32_t slot)
{
    // The user's or the host's edit takes the parameter from a controller turn whose read-back
    // waits for the host's change of the helper: that change then finds no turn taken already.
    if (origin == kOriginUser || origin == kOriginHostAutomation || origin == kOriginSingleHostEdit)
        mReadBackTurns.erase(id);
    return mEditPath->Apply(origin, id, value, parameter, slot);
}

void BaseController::PerformHostEdit(uint32_t id, const ParamValue& value)
{
    if (!value.IsFloat())
        return;
    const ParamDescriptor& descriptor = GetParamDescriptor(id);
    const float v = value.GetFloat();
    KLOG("parameters", kLogInfo, "Controller::performEdit(", descriptor.mName, ") ", v);
    bool send = true;
    if (mHostLink.GetHostCategory() == 3 && (descriptor.mMappingFlags & kMappable) != 0)
        send = !mParamMappingMgr->GetMappingsOfParam(id).empty() || descriptor.mNbMapping != 1;
    const int32_t hostEdit = mEditPath->GetHostEditMark();
    if (mHostLink.GetHostCategory() == 7 && hostEdit != -1 && hostEdit != static_cast<int32_t>(id))
    {
        // This host takes edits of other parameters during an automation pass as a new
        // automation: the value goes to the processors only.
        KLOG("parameters", kLogWarning, "dont performEdit ", id, " (", descriptor.mName, ") during parameter ",
             hostEdit, " automation. Send directly to the processor.");
        SendParamDataToProcessor(id, value);
        return;
    }
    if (!send)
        return;
    if (mHostLink.IsRefreshing())
    {
        // The processors take the value the host would have handed them; the host reads it in
        // the refresh that ends the scope.
        SendParamDataToProcessor(id, value);
        mHostLink.NoteRefreshDue();
        if (mHostLink.TakeRefreshDueNow())
            RequestHostParamRefresh();
        return;
    }
    // The processor takes the edit through its queue, numbered, whenever and whether the host
    // hands it on. It is queued once the host has it; the host's copy, which it may hand on as
    // soon as it has it, is expected before (see ProcessDataManager::ExpectPerformedCopy).
    ProcessDataManager* queue = mProcessors.DataManager() != nullptr && mProcessors.Manager() != nullptr &&
                                        mProcessors.Manager()->IsLoaded()
                                    ? mProcessors.DataManager()
                                    : nullptr;
    if (queue != nullptr)
        queue->ExpectPerformedCopy(id, v);
    const tresult result = mHostLink.PerformEdit(id, v, [&] {
        if (queue != nullptr)
            queue->PushPerformedEdit(id, v);
    });
    if (queue != nullptr && result != kResultOk)
        queue->ForgetPerformedCopy(id);
    if (result != kResultOk && !mLifecycle.IsInitializing())
        KLOG("message", kLogWarning, "could not send vst param perform edit : id ", id, " name ", descriptor.mName,
             " value ", v);
}

bool BaseController::SendParamDataToProcessor(uint32_t id, const ParamValue& value)
{
    if (mProcessors.Manager() != nullptr && mProcessors.DataManager() != nullptr)
    {
        if (mProcessors.DataManager()->PushParamDataFromProcessorNotify(id, value.GetData(), value.GetSize()))
            return true;
    }
    const BaseParameter* parameter = FindParamInterface(id);
    KLOG("parameters", kLogError, "Processor: could not process internal paramdata (id:", id, ", name:",
         parameter != nullptr ? parameter->GetName() : std::string(),
         mProcessors.Manager() == nullptr || mProcessors.DataManager() == nullptr ? ") PluginManager or ProcessDataMgr not initialized"
                                                                      : ")");
    return false;
}

namespace
{
bool OriginRecordsUndo(uint32_t origin, const ParamDescriptor& descriptor)
{
    if (origin == kOriginProcessor)
        return (descriptor.mFlags & kHistoryIgnoreFromProcessor) == 0;
    if (origin >= kOriginUser)
        return (descriptor.mFlags & kHistoryIgnoreFromUI) == 0;
    return origin == kOriginHostMidi || origin == kOriginSingleHostEdit;
}

bool DescriptorRecordsUndo(const ParamDescriptor& descriptor)
{
    return (descriptor.mFlags & (kSavedInPreset | kIsAudioSamplePath)) != 0;
}

/// In hosts of category 1, the one host parameter a mappable parameter drives, when nothing is
/// mapped onto that parameter itself and it drives exactly one: the host hears its gesture
/// together with the parameter's own.
std::optional<uint32_t> GestureCompanion(const BaseController& controller, const ParamMappingMgr& mappings,
                                         int32_t hostCategory, uint32_t id)
{
    if (hostCategory != 1 || (controller.GetParamDescriptor(id).mMappingFlags & kMappable) == 0)
        return std::nullopt;
    if (!mappings.GetMappingsOfParam(id).empty())
        return std::nullopt;
    uint32_t target = 0;
    uint32_t second = 0;
    if (!mappings.GetMappedParam(id, 0, target) || mappings.GetMappedParam(id, 1, second))
        return std::nullopt;
    if (IsInternalParam(target) || target == id)
        return std::nullopt;
    return target;
}
} // namespace

void BaseController::RecordParamChangeForUndo(uint32_t origin, uint32_t id, const ParamValue& newValue, bool force,
                                              bool namedByItsEdit)
{
    if (mLifecycle.IsTerminating() || origin == kOriginNotify || !mUndoRecording)
        return;
    const ParamDescriptor& descriptor = GetParamDescriptor(id);
    if (descriptor.mName.empty())
        return;
    if (mUndoSkipSet.erase(id) > 0)
        return;
    const BaseParameter* parameter = FindParamInterface(id);
    if (parameter == nullptr)
        return;
    ParamValue old = parameter->GetValue();
    if ((descriptor.mFlags & kSavedInPreset) != 0 && newValue.IsFloat())
    {
        auto [it, inserted] = mPresetValueCopies.emplace(descriptor.mName, newValue.GetFloat());
        if (!inserted)
        {
            old = ParamValue(it->second);
            it->second = newValue.GetFloat();
        }
    }
    if (!force)
    {
        if (mUndoSystem.IsBusy() || !mUndoSystem.IsEnabled() || mApplyingPresetData)
            return;
        if (!DescriptorRecordsUndo(descriptor) || !OriginRecordsUndo(origin, descriptor))
            return;
    }
    if (old == newValue)
        return;
    auto change = std::make_unique<ParameterUndoableChange>(id, old, newValue, this);
    if (namedByItsEdit)
        change->NameByItsEdit();
    KLOG("undo", kLogDebug, "Change \"", change->description, "\" offered (origin ", origin, ")");
    mUndoSystem.AddChange(std::move(change));
    OnParamChangeRecorded(origin, id, newValue);
}

void BaseController::SetParamMappingMgr(std::unique_ptr<ParamMappingMgr> manager)
{
    if (manager != nullptr && !mLifecycle.IsInitialized() && !mLifecycle.IsInitializing())
    {
        manager->PlaceResetRequest(mMappingResetRequest);
        mParamMappingMgr = std::move(manager);
    }
}

void BaseController::BeginParamEdit(uint32_t origin, uint32_t id)
{
    if (!IsInternalParam(id) && GetSlot(id) == 0)
        mHostLink.OpenGesture(id);
    if (const auto companion = GestureCompanion(*this, *mParamMappingMgr, mHostLink.GetHostCategory(), id))
        if (GetSlot(*companion) == 0)
            mHostLink.OpenGesture(*companion);
    const ParamDescriptor& descriptor = GetParamDescriptor(id);
    if (mUndoRecording && !mUndoSystem.IsBusy() && mUndoSystem.IsEnabled() && !mApplyingPresetData
        && DescriptorRecordsUndo(descriptor) && OriginRecordsUndo(origin, descriptor))
        mUndoSystem.BeginParamGesture(id);
}

void BaseController::EndParamEdit(uint32_t origin, uint32_t id)
{
    if (const auto companion = GestureCompanion(*this, *mParamMappingMgr, mHostLink.GetHostCategory(), id))
        if (GetSlot(*companion) == 0)
            mHostLink.CloseGesture(*companion);
    if (!IsInternalParam(id) && GetSlot(id) == 0)
        mHostLink.CloseGesture(id);
    const ParamDescriptor& descriptor = GetParamDescriptor(id);
    if (mUndoRecording && !mUndoSystem.IsBusy() && mUndoSystem.IsEnabled() && !mApplyingPresetData
        && DescriptorRecordsUndo(descriptor) && OriginRecordsUndo(origin, descriptor))
        mUndoSystem.EndParamGesture(id);
}

void BaseController::AddUndoListener(JuceKorvaneLib::IUndoSystem::Listener* listener)
{
    mUndoSystem.AddListener(listener);
}

void BaseController::RemoveUndoListener(JuceKorvaneLib::IUndoSystem::Listener* listener)
{
    mUndoSystem.RemoveListener(listener);
}

// ----- Presets and state -----

JuceKorvaneLib::PresetData BaseController::GetCurrentPresetData(int32_t part, int32_t)
{
    if (mPresetManager == nullptr)
        return {};
    return mPresetManager->GetCurrentPresetDataOfPart(part);
}

int32_t BaseController::setStateFromPresetData(JuceKorvaneLib::PresetData& preset, bool applyModified)
{
    return mState->Apply(preset, applyModified);
}

const JuceKorvaneLib::PresetData& BaseController::GetRestoredState() const
{
    return mState->LastReceived();
}

tresult PLUGIN_API BaseController::getState(IBStream* state)
{
    return mState->Get(state);
}

int32_t BaseController::readState(IBStream* stream, JuceKorvaneLib::PresetData& preset)
{
    return mState->Read(stream, preset);
}

tresult PLUGIN_API BaseController::setState(IBStream* state)
{
    return mState->Set(state);
}

tresult PLUGIN_API BaseController::setComponentState(IBStream* state)
{
    return mState->SetComponent(state);
}

// ----- What the parameter actions reach of the preset manager -----

bool BaseController::AddPresetListener(JuceKorvaneLib::IPresetManager::IListener* listener)
{
    if (mPresetManager == nullptr)
        return false;
    mPresetManager->AddListener(listener);
    return true;
}

void BaseController::RemovePresetListener(JuceKorvaneLib::IPresetManager::IListener* listener)
{
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(listener);
}

std::string BaseController::GetSampleRootFolder() const
{
    const JuceKorvaneLib::PresetBrowserController* browser =
        mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
    return browser != nullptr ? browser->GetSampleRootFolder() : std::string();
}

} // namespace Korvane::WrapperLib
