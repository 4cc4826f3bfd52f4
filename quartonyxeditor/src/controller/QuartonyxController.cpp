#include "controller/QuartonyxController.h"

#include "controller/KeyboardFollow.h"
#include "controller/LayerReportGate.h"
#include "controller/QuartonyxContentLoader.h"
#include "controller/QuartonyxOutputMidiManager.h"
#include "controller/SynthesizerHold.h"
#include "Midi/KeyboardOutputMidiManager.h"
#include "Midi/MidiRpnOutput.h"
#include "Midi/OutputHWManager.h"
#include "Preset/AsyncPresetLoader.h"
#include "firmware/FirmwareUpdaterComponent.h"
#include "gui/QuartonyxUIBuilder.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "PresetBrowser/database/ProductResources.h"
#include "synth/SynthParamActions.h"
#include "debug/WidgetEditorPanel.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "Params/VstParam.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/undo/ControllerPresetUndo.h"
#include "VST3/keyboard/KeyboardArrivalWatch.h"
#include "VST3/keyboard/MidiControllerChoice.h"
#include "VST3/host/HostParamEvents.h"
#include "VST3/host/HostType.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "controller/DerivedReportCheck.h"
#include "VST3/collaborators/ParamEditPath.h"
#include "GUI/JucedViewComp.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <CException.h>
#include <CLog.h>
#include <PathFunctions.h>
#include <midi/MidiDevices.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Korvane::QuartonyxEditor
{
using Utils::InstanceState;
using WrapperLib::ParamValue;

namespace
{
constexpr const char* kSynthPortName = "Quartonyx VST";
constexpr const char* kNoBrowserError = "The preset Browser Controller hasn't been created yet";
constexpr uint32_t kProToolsHostType = 13;

/// Asks the device registry whether the synthesizer is attached with both ports open.
SynthPresence PresenceFromRegistry()
{
    CRefCountedSingleton<MidiDevices>::Ref devices;
    SynthPresence presence;
    const auto present = devices->GetPresentDevices();
    if (present.empty())
        return presence;
    presence.present = true;
    MidiDeviceEntry* entry = devices->FindDevice(present.front().first);
    if (entry == nullptr)
        return presence;
    presence.portsOpen = devices->GetInput(entry) != nullptr && devices->GetOutput(entry) != nullptr;
    presence.searching = !presence.portsOpen && devices->IsSearching(entry->name);
    presence.productId = static_cast<uint16_t>(present.front().second);
    return presence;
}
} // namespace

/// The controller as its MIDI output manager sees it.
class QuartonyxController::OutputOwner : public WrapperLib::IOutputMidiOwner
{
public:
    explicit OutputOwner(QuartonyxController& controller) : mController(controller) {}
    const WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t id) const override
    {
        return mController.GetParamDescriptor(id);
    }
    WrapperLib::ParamInterface* AddParamListener(uint32_t id, WrapperLib::IParamListener* listener) override
    {
        return mController.AddParamListener(id, listener);
    }
    WrapperLib::ParamInterface* GetParamInterface(uint32_t id) override { return mController.FindParamInterface(id); }
    bool IsApplyingHostEdit(uint32_t id) const override { return mController.GetEditPath().IsApplyingHostEdit(id); }
    bool IsApplyingUndoStep(uint32_t id) const override { return mController.GetPresetUndo().IsApplyingUndoStep(id); }
    std::string GetMidiControllerPreference() const override { return {}; }
    void MidiControllerChanged(const std::string&) override {}

private:
    QuartonyxController& mController;
};

/// Layer values that the processors derive from an edit of a panel parameter's current value
/// (the host's automation, the editor's knobs) go to the synthesizer through the send queue:
/// the synthesizer holds the layers, not the current values. Which of them go, LayerReportGate
/// decides: not a load's moves, and not the layers of an edit a morph link moved and sent
/// itself (within its hold-off after a write of the layers, a load's or the link's own, the
/// processor derives none; outside it, what it derives repeats or predates the link's values).
class QuartonyxController::LayerEditForwarder : public WrapperLib::IParamListener
{
public:
    explicit LayerEditForwarder(QuartonyxController& controller) : mController(controller) {}

    /// `layer` is derived by the processors from the current value `current` (set-up).
    void Bind(uint32_t layer, uint32_t current) { mGate.Bind(layer, current); }
    /// A morph link moved and sent `layer` for the edit that gave its current value `edited`.
    void LinkSent(uint32_t layer, float edited) { mGate.LinkSent(layer, edited); }

    /// Every change of a layer and of the current values they derive from passes here.
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override
    {
        if (!value.IsFloat())
            return;
        const float x = value.GetFloat();
        const bool loading = mController.IsWritingLoadedValues();
        // The user's edit (the panel's, the host's) of a current value: a read of the edit buffer
        // that runs meanwhile makes it again over its load.
        const bool usersEdit = !loading && mGate.IsCurrentValueChange(id, x) && QuartonyxOutputMidiManager::IsUsersEdit(origin)
            && WrapperLib::BaseControllerMessageListener::IsMessageThread();
        const LayerReportGate::Verdict verdict = mGate.OnChange(id, x, origin == WrapperLib::kOriginProcessor, loading);
        if (usersEdit)
            mController.mWriteWatch->Edited(id, x);
        if (verdict == LayerReportGate::Verdict::kNone || mController.mOutput == nullptr)
            return;
        if (verdict == LayerReportGate::Verdict::kLoadMove)
        {
            KLOG("midi", kLogDebug, "'", mController.GetParamDescriptor(id).mName, "' moved by the processors after a "
                 "load, not by an edit: not sent (", x, ")");
            return;
        }
        if (verdict == LayerReportGate::Verdict::kLinkOwned)
        {
            KLOG("midi", kLogDebug, "'", mController.GetParamDescriptor(id).mName, "' moved by the processors for an "
                 "edit whose layers its morph link sent: not sent (", x, ")");
            return;
        }
        mController.mOutput->QueueForSynth(id, x);
    }

    /// The current value that `layer` is derived from, or kNoParamId.
    uint32_t CurrentOf(uint32_t layer) const { return mGate.CurrentOf(layer); }
    /// Whether layers derive from the current value `id`.
    bool IsCurrentValue(uint32_t id) const { return mGate.IsCurrentValue(id); }
    /// Whether the processors' report `value` of the current value `id` was derived from layers
    /// older than an edit of them (see ReportPredatesLayerEdit).
    bool ReportPredatesLayerEdit(uint32_t id, float value, const WrapperLib::ParamEditStamps& stamps) const
    {
        return QuartonyxEditor::ReportPredatesLayerEdit(mGate, stamps, id, value);
    }

private:
    QuartonyxController& mController;
    LayerReportGate mGate;
};

void QuartonyxController::BeforeProcessorReport(uint32_t id)
{
    // The editor processor derives the layers from the current value the host hands it in a
    // block; the host told that value from its own thread before the block, and the tell may
    // still wait here. Taken after the report, the layers would go twice: the report's value as
    // the processors' own move (the current value's last change an earlier edit's), then the
    // morph link's for the host's edit. Applied first, the link sends them and its edit of the
    // layers supersedes the report. The same block reports the current value itself too, and
    // that report may come first: taken before the tell, it leaves the controller on the host's
    // value already, and the tell then finds nothing to edit, so that the morph link never sends
    // the host's edit to the synthesizer.
    if (mLayerForwarder == nullptr)
        return;
    uint32_t current = mLayerForwarder->CurrentOf(id);
    if (current == WrapperLib::kNoParamId && mLayerForwarder->IsCurrentValue(id))
        current = id;
    if (current == WrapperLib::kNoParamId)
        return;
    if (const WrapperLib::VstParam* parameter = FindHostParam(current); parameter != nullptr && parameter->HasHostValue())
        GetHostParamEvents().ApplyWaitingHostValue(current);
}

bool QuartonyxController::ReportPredatesSourceEdit(uint32_t id, const ParamValue& value)
{
    // The processors derive the current value from the layers they hold. When the host handed
    // them its edit of the current value in the block that carried a Morph change, they held the
    // layers back and took the current value alone; the morph link writes the edit's layers and
    // queues them, and a later Morph change read before they arrive moves the current value from
    // the layers of before the edit. Taken here, that report would replace the edit's value with
    // one the layers the controller holds (and the state saves) never give. A step of the host's
    // controller the processors took from the current value is no such report, whatever layers
    // are in flight: dropped, the step would be lost.
    if (mLayerForwarder == nullptr || !value.IsFloat() || GetProcessors().Manager() == nullptr)
        return false;
    return mLayerForwarder->ReportPredatesLayerEdit(id, value.GetFloat(), GetProcessors().Manager()->GetEditStamps());
}

/// Sends what an undo or redo navigation held back for its end (QuartonyxOutputMidiManager::
/// SetUndoNavigationQuery), once it has ended: the history tells its listeners when a navigation
/// reaches its target, no longer busy.
class QuartonyxController::UndoStepSender : public JuceKorvaneLib::IUndoSystem::Listener
{
public:
    explicit UndoStepSender(QuartonyxController& controller) : mController(controller) {}
    void UndoSystemChanged() override
    {
        const JuceKorvaneLib::IUndoSystem* undo = mController.GetUndoSystem();
        if (mController.mOutput == nullptr || (undo != nullptr && undo->IsBusy()))
            return;
        mController.mOutput->SendHeldUndoSteps([this](uint32_t id) { return mController.GetParamFloatValue(id); });
    }

private:
    QuartonyxController& mController;
};

bool QuartonyxController::IsWritingLoadedValues() const
{
    const JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
    return IsApplyingPresetData() || IsRestoringState() || (presets != nullptr && presets->IsAnyLoading());
}

Steinberg::FUnknown* QuartonyxController::CreateInstance(void*)
{
    try
    {
        return static_cast<Steinberg::Vst::IEditController*>(new QuartonyxController());
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "could not create instance of controller\n", e.what());
    }
    catch (...)
    {
        KLOG("internal", kLogError, "could not create instance of controller\n");
    }
    return nullptr;
}

namespace
{
void InstallWidgetPreviewBuilder();
} // namespace

QuartonyxController::QuartonyxController()
{
    static const bool previews = (InstallWidgetPreviewBuilder(), true);
    (void)previews;
    mOutputOwner = std::make_unique<OutputOwner>(*this);
    mOutput = std::make_unique<QuartonyxOutputMidiManager>(
        mOutputOwner.get(),
        [this](MidiInputPort* source, const juce::MidiMessage& message) { handleIncomingMidiMessage(source, message); },
        [this] {
            // The send thread asks: the manager stays while the lock is held (terminate closes
            // the question before the manager goes).
            std::lock_guard<std::mutex> lock(mPresetQueryLock);
            JuceKorvaneLib::IPresetManager* presets = mPresetQueryOpen ? GetPresetManager() : nullptr;
            return presets == nullptr || presets->IsLoadingPreset();
        },
        // What leaves while the edit buffer is written is overwritten there: sent again after.
        [watch = mWriteWatch](uint32_t id) { watch->Sent(id); },
        // What the user edits while the edit buffer is read is made again over the read's load.
        [watch = mWriteWatch](uint32_t id, float value) { watch->Edited(id, value); });
    // The base's initialise selects the controller definitions before OnInitialized: already
    // then only the instance state decides when the output listens to the synthesizer.
    mOutput->SetAutoSubscribe(false);
    mLayerForwarder = std::make_unique<LayerEditForwarder>(*this);
    // An undo or redo step reaches the synthesizer as one: what it sets goes once it has ended.
    mOutput->SetUndoNavigationQuery([this] {
        const JuceKorvaneLib::IUndoSystem* undo = GetUndoSystem();
        return undo != nullptr && undo->IsBusy();
    });
    mUndoStepSender = std::make_unique<UndoStepSender>(*this);
    AddUndoListener(mUndoStepSender.get());
    SynthExchangeStatus::Host status;
    status.connected = [this] { return GetInstanceState() == InstanceState::ActiveConnected; };
    // From the connection until the start-up exchange has read the synthesizer's sound, or, where
    // the exchange sends the panel's sound instead (a later Connect, a restored session), until
    // the synthesizer has answered that write; then until its settings are read: the connection
    // is not told before.
    status.phase = [this] {
        using Phase = SynthExchangeStatus::Phase;
        if (mStartupFetchWaiting || (!mStartupExchangeDone && !SendsOwnPresetOnExchange()))
            return Phase::ReadingSound;
        if (mStartupWriteOwed)
            return Phase::WritingSound;
        if (mSettingsReadOwed)
            return Phase::ReadingSettings;
        return Phase::None;
    };
    status.ask = [this](SynthAnswerWatch::Exchange exchange) { return AskAgain(exchange); };
    status.component = [this]() -> JuceKorvaneLib::DeclarativeUI::SmartComponent* {
        WrapperLib::JucedViewComp* root = GetViewComp();
        return root != nullptr ? root->GetChildComponent(SynthExchangeStatus::kComponentName, true) : nullptr;
    };
    mExchangeStatus = std::make_unique<SynthExchangeStatus>(std::move(status));
}

QuartonyxController::~QuartonyxController()
{
    RemoveUndoListener(mUndoStepSender.get());
    // The keep-alive loop ends with the state; then nothing of this instance runs any more.
    mInstanceState.store(InstanceState::Inactive, std::memory_order_release);
    mKeepAlive.Join();
    mDrainOnTicks = false;
    stopTimer(kDrainTimer);
    stopTimer(kStartupTimer);
    stopTimer(kDeferredStateTimer);
    if (mRegistered)
    {
        MultiInstanceManagerImpl::GetInstance().RemoveInstance(this);
        mRegistered = false;
    }
    if (mListeningToConnection)
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->GetConnectionCallback().removeChangeListener(this);
    }
    mInstanceListeners.clear();
    // The processor hosting forwards the blocks' notes to the MIDI output: it ends before the
    // output goes with this object's members, not in the base's destructor, after them. A block
    // still inside the mixer keeps both; the output, closed, no longer hears the synthesizer.
    GetProcessors().StopBeforeProductGoes([this]() -> std::shared_ptr<void> {
        if (mOutput == nullptr)
            return nullptr;
        mOutput->SetForwardingActive(false);
        mOutput->Close();
        mOutput->UnsubscribeInput();
        return std::shared_ptr<QuartonyxOutputMidiManager>(std::move(mOutput));
    });
}

std::unique_ptr<WrapperLib::ContentLoader> QuartonyxController::CreateContentLoader(uint32_t instrumentId,
                                                                                    bool isMainContent)
{
    return std::make_unique<QuartonyxContentLoader>(instrumentId, isMainContent, GetMidiControllerNames());
}

WrapperLib::OutputMidiManager* QuartonyxController::GetOutputMidiManagerForProcessing()
{
    return mOutput.get();
}

std::unique_ptr<WrapperLib::IParamAction> QuartonyxController::CreateProductParamAction(
    WrapperLib::SlotParamActions&, const rapidxml::xml_node<char>& node, JuceKorvaneLib::DeclarativeUI::SShared& shared,
    const WrapperLib::ParamNameToIdFunction& nameToId)
{
    SynthParamActionContext context;
    // A layer that an undo or redo step derives goes with the rest of the step, once it has ended.
    context.queue = [this](uint32_t id, float value) {
        return mOutput != nullptr && (mOutput->HoldForUndoNavigation(id) || mOutput->QueueForSynth(id, value));
    };
    // The editor processor derives the layers from a current value only in the instance that
    // holds a connected synthesizer, and there not within its hold-off after a load wrote them:
    // there the morph links move them as it does and send them (not a load's values); elsewhere
    // they keep them in step.
    context.layersMovedElsewhere = [this] { return GetInstanceState() == InstanceState::ActiveConnected; };
    context.writingLoadedValues = [this] { return IsWritingLoadedValues(); };
    context.undoStep = [this](uint32_t id) { return GetPresetUndo().IsApplyingUndoStep(id); };
    // The host's MIDI origin is also the synthesizer's own MIDI's, which must not go back to it.
    context.controllerEdit = [this] { return !mApplyingSynthesizerMidi; };
    context.layerSent = [this](uint32_t layer, float edited) { mLayerForwarder->LinkSent(layer, edited); };
    // The processors report what they derive from a morph or a layer change only from a block;
    // the links report it too, so that a host that runs none shows it as well. Where blocks run
    // the processors' report of it comes after, the same value (the same morph function).
    context.derivedReport = [this](uint32_t id, float value) { SetDerivedParamValue(id, value); };
    // A layer a morph link moves for an edit is part of that edit: recorded as it is (nothing is
    // recorded for the host's automation, while a step is applied, a load's values are written
    // or undo is off).
    context.layerRecord = [this](uint32_t origin, uint32_t layer, float value) {
        RecordParamChangeForUndo(origin, layer, WrapperLib::ParamValue(value), false, true);
    };
    // An undo or redo step of a knob gives back the layers recorded with it.
    context.stepLayerValue = [this](uint32_t layer) -> std::optional<float> {
        WrapperLib::ParamValue value;
        if (!GetUndoSystemImpl().GetAppliedStepValue(layer, value) || !value.IsFloat())
            return std::nullopt;
        return value.GetFloat();
    };
    // Only the active instance with the synthesizer connected sends global settings.
    auto devices = std::make_shared<CRefCountedSingleton<MidiDevices>::Ref>();
    context.port.output = [this, devices]() -> std::shared_ptr<MidiOutputPort> {
        if (GetInstanceState() != InstanceState::ActiveConnected)
            return nullptr;
        MidiDeviceEntry* entry = (*devices)->FindDevice(kSynthPortName);
        return entry != nullptr ? (*devices)->GetOutput(entry) : nullptr;
    };
    context.port.usable = [devices]() {
        MidiDeviceEntry* entry = (*devices)->FindDevice(kSynthPortName);
        return entry != nullptr && entry->present && (*devices)->GetInput(entry) != nullptr &&
               (*devices)->GetOutput(entry) != nullptr;
    };
    context.globalSettings = &mGlobalSettings;
    const std::string name(node.name(), node.name_size());
    return CreateSynthParamAction(name, node, nameToId, *this, shared.mStringConstants, context);
}

// ----- Initialisation -----

void QuartonyxController::CreatePresetBrowserController(const std::string& databasePath,
                                                       const std::vector<std::string>& instrumentNames)
{
    JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
    if (presets == nullptr)
        return;
    auto browser = std::make_unique<QuartonyxPresetBrowserController>(presets, databasePath, instrumentNames);
    // The library's loads (a row, a step of previous/next or of the keyboard's encoder) go as the
    // kind they name, the background loader's: stepping through presets never waits for a file,
    // and requests that pile up leave only the newest.
    // What is sent to the synthesizer after a load was asked for goes again after that load's
    // write of the edit buffer (OnLoadAsked), the worker's reading of the file included.
    browser->GetHooks().mRequestPresetLoad = [this, presets](const JuceKorvaneLib::BrowserLoadRequest& request) {
        JuceKorvaneLib::PresetToLoadInfo info;
        info.mPath = request.mFilePath;
        info.mSlot = request.mSlot;
        info.mInstrument = request.mInstrumentId;
        info.mAsync = request.mKind;
        info.mRequestId = request.mRequestId;
        OnLoadAsked(info.mSlot == 0 ? info.mRequestId : 0);
        presets->LoadPresetFromInfo(info);
        // A synchronous load has ended here, its write asked for; the worker's reports the others.
        if (info.mAsync == 0)
            OnLoadEnded(info.mRequestId);
    };
    browser->GetHooks().mLoadAnnounced = [this] { OnLoadAnnounced(); };
    browser->GetHooks().mLoadWithdrawn = [this] { OnLoadWithdrawn(); };
    if (auto* loader = dynamic_cast<WrapperLib::AsyncPresetLoader*>(&presets->GetPresetLoader()))
        loader->SetLoadFinishedHandler([this, alive = std::weak_ptr<int>(mLifetime)](
                                           const JuceKorvaneLib::PresetToLoadInfo& info, int) {
            // Message thread, where this controller also goes: alive here, alive in the call.
            if (alive.lock())
                OnLoadEnded(info.mRequestId);
        });
    // The map from the synthesizer's NRPN layout to parameters is built once that layout is read
    // (OnInitialized); until then the converter refuses to convert.
    browser->SetPresetConverter(std::make_unique<PresetConverter>(
        [this](uint32_t id) -> const WrapperLib::ParamDescriptor* { return &GetParamDescriptor(id); }, 1024));
    browser->SetHardwarePresetIO(std::make_unique<HardwarePresetIO>("Quartonyx"));
    // A transfer with the memory the synthesizer leaves unanswered makes the header say that it
    // does not answer, as a write or read of its sound does; one answered says it answers.
    if (QuartonyxHardwareController* memory = browser->GetHardwareController())
        memory->SetAnswerListener([this](bool answered) { ExchangeEnded(SynthAnswerWatch::Exchange::ReadMemory, answered); });
    // The ticks that take what a window keeps run from its opening on.
    browser->SetWriteWindowOpener([this, watch = mWriteWatch] {
        std::shared_ptr<void> window = watch->Open();
        WakeOutputTick();
        return window;
    });
    // Every write of the edit buffer tells whether the synthesizer answered it: one it left
    // unanswered is sent again, with the panel's values then, once it answers.
    browser->SetWriteAnsweredListener([this](QuartonyxPresetBrowserController::WriteHeard heard) {
        using Heard = QuartonyxPresetBrowserController::WriteHeard;
        // A write a newer one replaced, left unanswered: the header says so now, not once the
        // newer one has run to its own bound too; that one's end tells the rest. A write that
        // never went out (another exchange held the link) is owed still, asked again once the
        // period has passed; it says nothing of whether the synthesizer answers.
        if (heard == Heard::UnansweredReplaced || heard == Heard::LinkBusy)
        {
            if (GetInstanceState() != InstanceState::ActiveConnected)
                return;
            if (heard == Heard::LinkBusy)
                mExchangeStatus->GetWatch().HeldBack(SynthAnswerWatch::Exchange::WriteEditBuffer);
            else
                mExchangeStatus->GetWatch().AttemptUnanswered(SynthAnswerWatch::Exchange::WriteEditBuffer);
            WakeOutputTick(); // its ask again comes on the ticks
            mExchangeStatus->Show();
            return;
        }
        const bool answered = heard == Heard::Answered;
        if (answered)
        {
            mStartupWriteOwed = false;
            EndStartupExchangeByWrite();
        }
        ExchangeEnded(SynthAnswerWatch::Exchange::WriteEditBuffer, answered);
    });
    // So does every read of a sound the synthesizer reported it loaded: one it left unanswered is
    // read again (the panel still shows the sound before it).
    browser->SetReportReadAnsweredListener([this](int bank, int program, bool answered) {
        if (!answered)
        {
            mUnreadReportBank = bank;
            mUnreadReportProgram = program;
        }
        ExchangeEnded(SynthAnswerWatch::Exchange::ReadReportedSound, answered);
    });
    // A report reaches the browser as the panel takes it from the ring (the watch counts from
    // that message); from elsewhere the read keeps only the edits made while it runs.
    browser->SetReadWindowOpener([this, watch = mWriteWatch](bool forReport) {
        std::shared_ptr<void> window = watch->OpenForRead(forReport && mTakingRingMessage);
        WakeOutputTick();
        return window;
    });
    presets->SetPresetBrowserController(std::move(browser));
    if (JuceKorvaneLib::PresetBrowserController* installed = presets->FindPresetBrowserController())
    {
        // The factory library and the filter descriptions come with the product's resources.
        installed->SetResourcesFolder(JuceKorvaneLib::FindProductResourcesFolder());
        installed->Initialize(true, !IsWrapperLibTestBinary() && !IsGuiLibTestBinary(), false);
    }
}

void QuartonyxController::OnLoadAsked(uint64_t request)
{
    // The list is the message thread's (a request from elsewhere is counted from its write on).
    if (!WrapperLib::BaseControllerMessageListener::IsMessageThread())
        return;
    // A load the user asked for before its request opened its window then.
    std::shared_ptr<void> window = std::move(mAnnouncedLoad);
    if (request == 0 || GetInstanceState() != InstanceState::ActiveConnected)
        return;
    ++mLoadsAsked;
    // The user's edits made from here on are made again over the load once its write has ended;
    // in the history they come after it (the load's step starts from the sound of the ask).
    if (window == nullptr)
    {
        GetPresetUndo().MarkLoadAsked();
        if (JuceKorvaneLib::IPresetManager* presets = GetPresetManager())
            presets->NoteLoadAsked();
    }
    mAskedLoads.push_back({request, window != nullptr ? std::move(window) : mWriteWatch->OpenForLoad()});
    WakeOutputTick();
    KLOG("midi", kLogInfo, "The load of request ", request, " was asked: the edits from here on are made again over it");
}

void QuartonyxController::OnLoadAnnounced()
{
    if (mAnnouncedLoad != nullptr || GetInstanceState() != InstanceState::ActiveConnected
        || !WrapperLib::BaseControllerMessageListener::IsMessageThread())
        return;
    GetPresetUndo().MarkLoadAsked();
    if (JuceKorvaneLib::IPresetManager* presets = GetPresetManager())
        presets->NoteLoadAsked();
    mAnnouncedLoad = mWriteWatch->OpenForLoad();
    WakeOutputTick();
    KLOG("midi", kLogInfo, "A load was announced: the edits from here on are made again over it");
}

void QuartonyxController::OnLoadWithdrawn()
{
    if (!WrapperLib::BaseControllerMessageListener::IsMessageThread())
        return;
    // Its window closes with nothing written: the edits it kept stand as they are, steps of the
    // history as they were made.
    mWriteWatch->Withdraw(mAnnouncedLoad);
    if (mAskedLoads.empty())
        ForgetLoadAsked();
}

void QuartonyxController::OnLoadEnded(uint64_t request)
{
    if (!WrapperLib::BaseControllerMessageListener::IsMessageThread())
        return;
    const auto asked = std::find_if(mAskedLoads.begin(), mAskedLoads.end(),
                                    [request](const AskedLoad& load) { return load.request == request; });
    if (request == 0 || asked == mAskedLoads.end())
        return;
    // The loads asked before it that never ended on their own (a newer request took their place)
    // end with it.
    //
    // The load is in (or failed): the user's edits made since it was asked for (or announced)
    // are the later action, made again over it now, in the same turn of the message thread, so
    // that the panel never shows the preset's value where an edit stands, nor the preset
    // unmarked. The loads asked before it were never applied: what was edited before this one
    // was asked for came before it, and the load has replaced it on the panel (its write does on
    // the synthesizer).
    std::map<uint32_t, float> edits;
    std::vector<std::shared_ptr<void>> windows;
    for (auto it = mAskedLoads.begin(); it != std::next(asked); ++it)
    {
        std::map<uint32_t, float> kept = mWriteWatch->TakeLoadEdits(it->window);
        if (it == asked)
            edits.swap(kept);
        windows.push_back(std::move(it->window));
    }
    mAskedLoads.erase(mAskedLoads.begin(), std::next(asked));
    std::set<uint32_t> fromLoad;
    for (const auto& [id, value] : edits)
        fromLoad.insert(id);
    // An edit whose very value the panel holds (the load failed) stands as it is.
    MakeEditsAgain(EditBufferWriteWatch::SortEditsAfterLoad(
        edits, [this](uint32_t id) { return GetParamFloatValue(id); }, fromLoad));
    // Applied by now when it came; when it did not, the edits made meanwhile stay steps of their
    // own (unless a load still asked for or announced comes).
    if (mAskedLoads.empty() && mAnnouncedLoad == nullptr)
        ForgetLoadAsked();
    // Held by the load's write, asked for by its end (or by a newer one that took its place):
    // the windows close after the write's last packet, and the drain sends again what they
    // counted (the edits just made again among it, as the write overwrites them). Without a
    // write waiting or running they close here.
    QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
    bool held = browser != nullptr;
    for (std::shared_ptr<void>& window : windows)
        held = held && browser->HoldUntilLastWriteEnds(std::move(window));
    if (!held)
        KLOG("midi", kLogInfo, "The load of request ", request, " ended with no write of the edit buffer under way");
}

void QuartonyxController::ForgetLoadAsked()
{
    GetPresetUndo().ForgetLoadAsked();
    // The edits made since the ask are made again by now; one that followed the ask keeps the
    // preset marked.
    if (JuceKorvaneLib::IPresetManager* presets = GetPresetManager())
        presets->ForgetLoadAsked();
}

QuartonyxPresetBrowserController* QuartonyxController::GetQuartonyxBrowser() const
{
    JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
    return presets != nullptr ? dynamic_cast<QuartonyxPresetBrowserController*>(presets->FindPresetBrowserController())
                              : nullptr;
}

QuartonyxPresetBrowserController& QuartonyxController::RequireBrowser() const
{
    QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
    if (browser == nullptr)
        throw std::runtime_error(kNoBrowserError);
    return *browser;
}

void QuartonyxController::LookUpParameters()
{
    const WrapperLib::ParamNameToIdFunction resolve = GetFunParamNameToId(0);
    const auto required = [&](const std::string& name, bool listen) {
        const uint32_t id = resolve(name);
        if (id == WrapperLib::kNoParamId)
            throw CException("[QuartonyxController] Some parameters are missing (" + name + ").", "initialize", __LINE__);
        if (listen)
            AddParamListener(id, this);
        return id;
    };
    mInstanceStateId = required("Instance State", false);
    mHardwareTypeId = required("Hardware_Type", false);
    mActivateId = required("Activate Instance", true);
    mDeactivateId = required("Deactivate Instance", true);
    mLoadingPresetId = required("LoadingPreset", true);
    mSavingPresetId = required("SavingPreset", true);
    mPingId = required("Ping", false);
    mSplitPointId = required("Split_Point", true);
    mSplitPointInternalId = required("Split_Point_Internal", false);
    for (const char* name : {"Midi_Input_Channel", "Midi_Lower_Input_Channel", "Timbrality", "Seq_Mode"})
        required(name, false);
    mMemoryProtectId = required("Memory_Protect", false);
    const uint32_t firstLaunch = resolve("FirstLaunch");
    mFirstLaunchId = firstLaunch == WrapperLib::kNoParamId ? kNoId : firstLaunch;
    // Switching MIDI assignment on closes the fullscreen matrix view.
    mMidiAssignId = required("MIDI Assign", true);
}

void QuartonyxController::LookUpMpeParameters()
{
    const WrapperLib::ParamNameToIdFunction resolve = GetFunParamNameToId(0);
    // The 16 channel parameters of each kind follow their first one.
    const auto mpe = [&](const std::string& prefix) {
        const uint32_t base = resolve(prefix + "_0");
        if (base == WrapperLib::kNoParamId)
            throw CException("[QuartonyxController] Some parameters are missing (" + prefix + ").", "initialize", __LINE__);
        return base;
    };
    mMpeAftertouchId = mpe("MPE_Aftertouch");
    mMpePitchBendId = mpe("MPE_PitchBend");
    mMpeBrightnessId = mpe("MPE_Brightness");
    for (const uint32_t base : {mMpeAftertouchId, mMpePitchBendId, mMpeBrightnessId})
        for (uint32_t i = 0; i < 16; ++i)
            AddParamListener(base + i, this);
}

void QuartonyxController::LookUpPerformanceControls()
{
    const WrapperLib::ParamNameToIdFunction resolve = GetFunParamNameToId(0);
    for (const char* name : {"Aft_Para", "PitchBend", "Modwheel", "Exp_Pedal_1", "Exp_Pedal_2"})
        if (const uint32_t id = resolve(name); id != WrapperLib::kNoParamId && mPerformanceControlIds.insert(id).second)
            AddParamListener(id, this);
}

void QuartonyxController::SetUpOutput()
{
    const std::string& file = GetControllersXML();
    if (file.empty())
    {
        KLOG("midi", kLogError, "QuartonyxController: no controller definitions beside the parameter XML");
        return;
    }
    // The base's initialise has read the synthesizer's preset layout (incoming NRPN numbers and
    // the preset conversion) and the controller definitions from this file into mOutput.

    // Layer edits leave through the send queue only; the processors' derived layer values too.
    std::set<uint32_t> layers;
    const WrapperLib::SMidiController& definition = mOutput->FindController(mOutput->GetCurrentControllerName());
    for (const auto& [id, action] : definition.mParamActions)
    {
        const std::string& name = GetParamDescriptor(id).mName;
        const bool layer = name.size() > 2 && (name.compare(name.size() - 2, 2, "_A") == 0 ||
                                               name.compare(name.size() - 2, 2, "_B") == 0);
        if (layer)
            layers.insert(id);
    }
    // Each layer is derived from the current value named like it without its "_A" or "_B".
    const WrapperLib::ParamNameToIdFunction resolve = GetFunParamNameToId(0);
    std::set<uint32_t> currents;
    for (uint32_t id : layers)
    {
        AddParamListener(id, mLayerForwarder.get());
        const std::string& name = GetParamDescriptor(id).mName;
        const uint32_t current = resolve(name.substr(0, name.size() - 2));
        if (current == WrapperLib::kNoParamId)
            continue;
        mLayerForwarder->Bind(id, current);
        if (currents.insert(current).second)
            AddParamListener(current, mLayerForwarder.get());
    }
    mOutput->SetQueuedParamIds(layers);
    mOutput->RebuildParamLookup();
}

void QuartonyxController::OnInitialized()
{
    {
        std::lock_guard<std::mutex> lock(mPresetQueryLock);
        mPresetQueryOpen = true;
    }
    // From here on the instance state alone decides when the output listens to the synthesizer.
    mOutput->SetAutoSubscribe(false);

    // The browser came with the base's database set-up, which makes none without a GUI
    // description: the synthesizer's preset transfer is still needed then, without a database.
    if (GetPresetManager() != nullptr && GetPresetManager()->FindPresetBrowserController() == nullptr)
        CreatePresetBrowserController(std::string(), {});
    // The synthesizer's MIDI layout that the browser's converter maps came with the base's MIDI set-up.
    QuartonyxPresetBrowserController& browser = RequireBrowser();
    LookUpParameters();
    SetUpOutput();
    browser.GetPresetConverter()->BuildParameterMap(GetCurrentMIDIConfig(true));
    mOutput->SetSignedFractionWords(browser.GetPresetConverter()->SignedFractionWords());
    // The browser read its settings while its database was set up, before the instance's stored
    // values were loaded: it reads them again now that they are in.
    if (browser.HasDatabase())
        browser.LoadBrowserSettings();
    // Each edit is a step of the history, and so is each preset load: an undo or redo sets the
    // parameters as any edit does, and so reaches the synthesizer.
    SetUndoEnabled(true, false);

    const WrapperLib::ParamNameToIdFunction resolve = GetFunParamNameToId(0);
    if (const uint32_t id = resolve("IsStandalone"); id != WrapperLib::kNoParamId)
        SetParamValue(WrapperLib::kOriginController, id, IsStandalone() ? 1.0f : 0.0f);
    if (const uint32_t id = resolve("MPE_Enabled"); id != WrapperLib::kNoParamId)
        SetParamValue(WrapperLib::kOriginController, id, 1.0f);
    // The host's per-note pressure (VST3 controller 131) drives the polyphonic aftertouch.
    if (resolve("PolyphonicAfterTouch") != WrapperLib::kNoParamId)
        WrapperLib::InstrumentParamDescArray::GetDescriptors(GetSlotInstrument(0))
            .BindMidiController("PolyphonicAfterTouch", 131);
    LookUpMpeParameters();
    LookUpPerformanceControls();
    LookUpKeyboardControls();

    CRefCountedSingleton<MidiDevices>::Ref devices;
    devices->GetConnectionCallback().addChangeListener(this);
    mListeningToConnection = true;

    MultiInstanceManagerImpl& registry = MultiInstanceManagerImpl::GetInstance();
    registry.SetPresenceQuery(&PresenceFromRegistry);
    // One instance on the machine holds the synthesizer, whichever program it runs in.
    registry.SetHoldFactory([] { return std::make_unique<SynthesizerHold>(); });
    mRegistered = true;
    registry.AddInstance(this, IsStandalone());
    // The process data manager's timer drains the incoming MIDI too; a timer of its own only
    // where no processor runs.
    mDrainOnTicks = GetProcessors().DataManager() != nullptr;
    std::atomic_store(&mOutputTickWake, mDrainOnTicks ? GetProcessors().DataManager()->GetWakeHandle()
                                                      : std::shared_ptr<WrapperLib::ProcessDataManager::WakeHandle>());
    if (!mDrainOnTicks)
        startTimer(kDrainTimer, kDrainPeriodMs);
    // A keyboard plugged in (or started) after this instance is found as one at the start is.
    mKeyboardArrival = std::make_unique<WrapperLib::KeyboardArrivalWatch>([this] { LookForLateKeyboard(); });
}

void QuartonyxController::OnBeforeTerminate()
{
    mKeyboardArrival.reset();
    {
        // Before the preset manager goes: the send thread asks it no more.
        std::lock_guard<std::mutex> lock(mPresetQueryLock);
        mPresetQueryOpen = false;
    }
    mDrainOnTicks = false;
    std::atomic_store(&mOutputTickWake, std::shared_ptr<WrapperLib::ProcessDataManager::WakeHandle>());
    stopTimer(kDrainTimer);
    stopTimer(kStartupTimer);
    stopTimer(kDeferredStateTimer);
    // A transfer of the librarian (a read or write of many programs) is cut short first: it would
    // hold the transfer lock, which the edit buffer's writes wait for, program after program. It
    // is only asked here; its worker, which may itself wait for a write's hold of the lock, is
    // joined once the writes have ended.
    if (QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
        browser != nullptr && browser->GetHardwareController() != nullptr)
        browser->GetHardwareController()->RequestTransferStop();
    // The preset the panel shows last is the one the synthesizer keeps: the edit buffer's writes
    // still waiting go out while this instance still holds it. Past the bound (a slow or stalled
    // link) what waits is dropped and the running transfer is cut short at its next packet or
    // acknowledgement wait, logged; the synthesizer then keeps the preset it had.
    if (QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
        browser != nullptr && GetInstanceState() == InstanceState::ActiveConnected)
        browser->FinishEditBufferWrites(kCloseWritesBound);
    if (mRegistered)
    {
        MultiInstanceManagerImpl::GetInstance().RemoveInstance(this);
        mRegistered = false;
    }
    mInstanceState.store(InstanceState::Inactive, std::memory_order_release);
    mKeepAlive.Join();
    mOutput->SetInstanceConnected(false);
    mOutput->UnsubscribeInput();
    QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
    // The librarian's worker and the edit buffer's writer talk to the synthesizer through the
    // preset link: they end first. Both were asked to stop before either is joined (the
    // librarian's above), so neither waits for a transfer lock the other holds.
    if (browser != nullptr)
        browser->StopEditBufferWrites();
    if (browser != nullptr && browser->GetHardwareController() != nullptr)
        browser->GetHardwareController()->StopTransfers();
    if (browser != nullptr && browser->GetHardwarePresetIO() != nullptr && browser->GetHardwarePresetIO()->IsSubscribed())
        browser->GetHardwarePresetIO()->Unsubscribe();
    if (mListeningToConnection)
    {
        CRefCountedSingleton<MidiDevices>::Ref devices;
        devices->GetConnectionCallback().removeChangeListener(this);
        mListeningToConnection = false;
    }
    mInstanceListeners.clear();
    mGlobalSettingsListenerAdded = false;
    mMemoryListenerAdded = false;
    mFirmwareListenerAdded = false;
    // The browser stays with the preset manager, which the base's terminate deletes after the
    // views (which point at the memory librarian) are gone.
}

// ----- Instance state -----

uint32_t QuartonyxController::ValueCount(uint32_t id) const
{
    const WrapperLib::ParamDescriptor& descriptor = GetParamDescriptor(id);
    return descriptor.mItemList != nullptr ? static_cast<uint32_t>(descriptor.mItemList->size()) : 0u;
}

void QuartonyxController::SetOwnValue(uint32_t id, float value)
{
    if (id != kNoId)
        SetParamValue(WrapperLib::kOriginController, id, value);
}

void QuartonyxController::SetInstanceState(InstanceState state)
{
    // A connected synthesizer's input is drained on the output ticks.
    WakeOutputTick();
    if (mGlobalSettings != nullptr && state == InstanceState::ActiveConnected && !mGlobalSettings->IsInputSubscribed())
    {
        GlobalSettings* settings = mGlobalSettings;
        CallInGuiThread([settings] {
            CRefCountedSingleton<MidiDevices>::Ref devices;
            devices->SubscribeMidiCallback(settings, kSynthPortName);
            settings->SetInputSubscribed(true);
        });
    }
    if (mGlobalSettings != nullptr && !mGlobalSettingsListenerAdded)
    {
        mInstanceListeners.insert(mGlobalSettings);
        mGlobalSettingsListenerAdded = true;
        // The settings' thread tells how each request pass went; the watch hears it on the
        // message thread, where this controller also goes (a post that finds it gone does nothing).
        mGlobalSettings->SetPassEndedListener([this, alive = std::weak_ptr<int>(mLifetime)](GlobalSettings::Heard heard) {
            juce::MessageManager::callAsync([this, alive, heard] {
                if (alive.lock())
                    ExchangeEnded(SynthAnswerWatch::Exchange::GlobalSettings, heard == GlobalSettings::Heard::Answered,
                                  heard == GlobalSettings::Heard::LinkBusy);
            });
        });
        // Changes of settings the link held back are kept by the watch, which asks them again
        // a period later, and the header says the link is busy until they have gone out.
        mGlobalSettings->SetHeldBackListener([this, alive = std::weak_ptr<int>(mLifetime)](bool heldBack) {
            juce::MessageManager::callAsync([this, alive, heldBack] {
                if (!alive.lock() || GetInstanceState() != InstanceState::ActiveConnected)
                    return;
                SynthAnswerWatch& watch = mExchangeStatus->GetWatch();
                if (heldBack)
                {
                    watch.HeldBack(SynthAnswerWatch::Exchange::SendGlobalSettings);
                    WakeOutputTick(); // its ask again comes on the ticks
                }
                else
                    watch.WentOut(SynthAnswerWatch::Exchange::SendGlobalSettings);
                mExchangeStatus->Show();
            });
        });
    }

    if (!FindGuiListeners())
    {
        mDeferredState = state;
        mStateDeferred = true;
        startTimer(kDeferredStateTimer, kDeferredStatePeriodMs);
        return;
    }
    mStateDeferred = false;

    if (mFirstLaunchId != kNoId)
        SetOwnValue(mFirstLaunchId, SendsOwnPresetOnExchange() ? 0.0f : 1.0f);
    else
        KLOG("parameter", kLogWarning, "Cannot find FirstLaunch parameter.");

    mInstanceState.store(state, std::memory_order_release);
    if (state == InstanceState::Inactive)
        mHeldByInactiveRestore = false;
    // A connection whose exchange will send the panel's sound is connected once that write is
    // answered; the write of an earlier connection is not this one's.
    mStartupWriteOwed = state == InstanceState::ActiveConnected && SendsOwnPresetOnExchange();
    // So are its settings, which the connection's exchange reads once the sound is exchanged.
    mSettingsReadOwed = state == InstanceState::ActiveConnected && mGlobalSettings != nullptr;
    // What an earlier connection left unanswered is not asked of another one.
    if (state != InstanceState::ActiveConnected)
        mExchangeStatus->GetWatch().Reset();
    SetOwnValue(mInstanceStateId, InstanceStateValue(state));
    mExchangeStatus->Show();
    // The registry calls from the host's and the toolkit's callbacks: a missing browser is
    // logged, never thrown.
    QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
    if (browser != nullptr)
        browser->SetInstanceState(state);
    else
        KLOG("internal", kLogError, "QuartonyxController::SetInstanceState: ", kNoBrowserError);

    switch (state)
    {
        case InstanceState::ActiveDisconnected:
            mKeepAlive.Join();
            mOutput->SetInstanceConnected(false);
            break;
        case InstanceState::Inactive:
            mOutput->UnsubscribeInput();
            if (browser != nullptr && browser->GetHardwarePresetIO() != nullptr &&
                browser->GetHardwarePresetIO()->IsSubscribed())
                browser->GetHardwarePresetIO()->Unsubscribe();
            mKeepAlive.Join();
            mOutput->SetInstanceConnected(false);
            break;
        case InstanceState::ActiveConnected:
            if (browser != nullptr)
            {
                CallInGuiThread([this] {
                    QuartonyxPresetBrowserController* current = GetQuartonyxBrowser();
                    if (current == nullptr)
                        return;
                    if (HardwarePresetIO* io = current->GetHardwarePresetIO(); io != nullptr && !io->IsSubscribed())
                        io->Subscribe();
                    mOutput->SubscribeInput();
                    mOutput->BindOutput();
                });
                // Edits wait for the start-up exchange, which decides the synthesizer's preset.
                mOutput->SetNrpnSendingAllowed(false);
            }
            mOutput->SetInstanceConnected(true);
            break;
    }
    startTimer(kStartupTimer, kStartupDelayMs);
}

bool QuartonyxController::FindGuiListeners()
{
    WrapperLib::JucedViewComp* root = GetViewComp();
    if (root == nullptr)
        return true;
    auto* updater = dynamic_cast<FirmwareUpdaterComponent*>(
        root->GetChildComponent(FirmwareUpdaterComponent::kComponentName, true));
    if (updater == nullptr)
        KLOG("internal", kLogWarning, __FILE__, ":", __LINE__, " Cannot get FirmwareUpdater comopnent");
    else if (FirmwareUpdaterController* controller = updater->GetController())
    {
        if (!mFirmwareListenerAdded)
        {
            mInstanceListeners.insert(controller);
            mFirmwareListenerAdded = true;
        }
        if (controller->IsUpdateRunning())
        {
            if (!mUpdateHoldLogged)
                KLOG("internal", kLogWarning, __FILE__, ":", __LINE__,
                     " Update firmware running, instance state will not be switch.");
            mUpdateHoldLogged = true;
            return false;
        }
        mUpdateHoldLogged = false;
    }
    auto* list = dynamic_cast<QuartonyxHardwareComponentList*>(
        root->GetChildComponent(QuartonyxHardwareComponentList::kComponentName, true));
    if (list == nullptr)
        KLOG("internal", kLogWarning, __FILE__, ":", __LINE__, " Cannot get Hardware Presets comopnent");
    else if (auto* memory = dynamic_cast<QuartonyxHardwareController*>(list->GetPlaylistController());
             memory != nullptr && !mMemoryListenerAdded)
    {
        // The memory librarian follows the state only while its view exists.
        mInstanceListeners.insert(memory);
        mMemoryListenerAdded = true;
    }
    return true;
}

namespace
{
/// The product's builder of a GUI under `root`: its own widgets over the instance's parameters.
std::unique_ptr<WrapperLib::JucedUIBuilder> MakeProductBuilder(QuartonyxController& controller,
                                                               JuceKorvaneLib::DeclarativeUI::SmartComponent* root,
                                                               uint32_t slot)
{
    QuartonyxPresetBrowserController* browser = controller.GetQuartonyxBrowser();
    QuartonyxHardwareController* memory = browser != nullptr ? browser->GetHardwareController() : nullptr;
    auto builder = std::make_unique<QuartonyxUIBuilder>(controller.GetPresetManager(), &controller, root,
                                                        static_cast<int>(slot), memory);
    builder->SetController(&controller, &controller.GetParamMappingMgr(), slot);
    return builder;
}

/// The widget editor previews a widget with the builder of the instance whose editor it edits.
void InstallWidgetPreviewBuilder()
{
    JuceKorvaneLib::Debug::WidgetPreviewer::SetBuilderFactory(
        [](JuceKorvaneLib::IPresetManager* presets, JuceKorvaneLib::DeclarativeUI::SmartComponent* root)
            -> std::unique_ptr<JuceKorvaneLib::DeclarativeUI::UIBuilder> {
            auto* editor = presets != nullptr ? dynamic_cast<WrapperLib::JucedUIBuilder*>(presets->GetUIBuilder())
                                              : nullptr;
            auto* controller = editor != nullptr ? dynamic_cast<QuartonyxController*>(editor->GetController()) : nullptr;
            if (controller == nullptr)
                return nullptr;
            return MakeProductBuilder(*controller, root, 0);
        });
}
} // namespace

std::unique_ptr<WrapperLib::JucedUIBuilder> QuartonyxController::CreateUIBuilder(uint32_t slot,
                                                                                 WrapperLib::JucedViewComp* root)
{
    return MakeProductBuilder(*this, root, slot);
}

void QuartonyxController::SetListener(WrapperLib::IStandaloneHostReceiver* receiver)
{
    BaseController::SetListener(receiver);
    if (receiver == nullptr)
        return;
    WrapperLib::Preferences& preferences = GetSlotPreferences(0);
    float forced = 0.0f;
    if (preferences.GetGuiValue(kMidiDeviceForcedPreference, forced))
        return;
    const std::string port(kHostMidiPortName);
    Notify(kSelectMidiDeviceMessage, port.c_str(), port.size() + 1);
    preferences.SetGuiValue(kMidiDeviceForcedPreference, 1.0f);
}

void QuartonyxController::CloseFullscreenMatrix()
{
    WrapperLib::JucedViewComp* root = GetViewComp();
    if (root == nullptr)
        return;
    JuceKorvaneLib::DeclarativeUI::SmartComponent* close = root->GetChildComponent("Matrix Toogle Fullscreen Close", true);
    if (close == nullptr || !close->isVisible())
        return;
    const juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::MouseEvent event(source, {}, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, close,
                                 close, now, {}, now, 1, false);
    close->mouseDown(event);
}

bool QuartonyxController::GetProductLinks(std::string& json) const
{
    static constexpr const char* kSite = "https://www.quartonyx.com/";
    const bool twelveVoice =
        mHardwareTypeId != kNoId && std::fabs(GetParamFloatValue(mHardwareTypeId) - 0.5f) < 1e-6f;
    const std::string model = std::string(kSite) + (twelveVoice ? "qx12" : "qx6");
    try
    {
        const nlohmann::json links = {{"support", std::string(kSite) + "support"},
                                      {"overview", model},
                                      {"resources", model + "/resources"},
                                      {"store", model + "/store"}};
        json = links.dump();
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "The product links could not be built: ", e.what());
        return false;
    }
}

void QuartonyxController::ChooseDefaultSkin(WrapperLib::Preferences& preferences, Utils::HardwareType type)
{
    std::string skin;
    if (preferences.GetString(kSkinPreference, skin))
        return;
    preferences.SetString(kSkinPreference, type == Utils::HardwareType::TwelveVoice ? "qx12" : "qx6");
}

bool QuartonyxController::BuildGui(WrapperLib::JucedViewComp& root, const std::string& path, std::string& error)
{
    // The old view's listeners go with it; the state applied below finds the new ones.
    mInstanceListeners.clear();
    mGlobalSettingsListenerAdded = false;
    mMemoryListenerAdded = false;
    mFirmwareListenerAdded = false;
    ChooseDefaultSkin(GetSlotPreferences(0), RequireBrowser().GetCurrentHwType());
    const bool built = BaseController::BuildGui(root, path, error);
    // Opening the editor is no new start-up exchange: NRPN sending stays as it was, so that the
    // edits made in the new view are not held back until the synthesizer next reports a preset.
    const bool nrpnAllowed = mOutput == nullptr || mOutput->IsNrpnSendingAllowed();
    SetInstanceState(GetInstanceState());
    if (mOutput != nullptr && nrpnAllowed)
        mOutput->SetNrpnSendingAllowed(true);
    return built;
}

void QuartonyxController::SetHardwareType(uint16_t productId)
{
    Utils::HardwareType type;
    float value = 0.0f;
    if (productId == 0x0406 || productId == 0xFFFF)
        type = Utils::HardwareType::SixVoice;
    else if (productId == 0x0407)
    {
        type = Utils::HardwareType::TwelveVoice;
        value = 0.5f;
    }
    else
        return;
    QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
    if (browser == nullptr)
    {
        KLOG("internal", kLogError, "QuartonyxController::SetHardwareType: ", kNoBrowserError);
        return;
    }
    SetOwnValue(mHardwareTypeId, value);
    browser->SetCurrentHwType(type);
}

void QuartonyxController::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto* connection = dynamic_cast<MidiDevices::ConnectionCallback*>(source);
    if (connection == nullptr)
        return;
    WakeOutputTick();
    MultiInstanceManagerImpl& registry = MultiInstanceManagerImpl::GetInstance();
    // Every instance listens; the active one acts for the registry.
    if (registry.GetActiveInstance() != this)
        return;
    registry.ConnectionChanged(connection->connected.load(), connection->productId.load());
}

// ----- Parameters -----

float QuartonyxController::SplitPointToInternal(float splitPoint, uint32_t splitCount, uint32_t internalCount)
{
    if (internalCount == 0)
        return 0.0f;
    return std::clamp((splitPoint * static_cast<float>(splitCount) - 36.0f) / static_cast<float>(internalCount), 0.0f,
                      1.0f);
}

float QuartonyxController::InternalToSplitPoint(float internal, uint32_t splitCount, uint32_t internalCount)
{
    if (splitCount == 0)
        return 0.0f;
    return std::clamp((36.0f + internal * static_cast<float>(internalCount)) / static_cast<float>(splitCount), 0.0f,
                      1.0f);
}

bool QuartonyxController::SetParamValue(uint32_t origin, uint32_t id, ParamValue& value)
{
    if (!WrapperLib::BaseControllerMessageListener::IsMessageThread() || !IsInitialized() || !value.IsFloat())
        return BaseController::SetParamValue(origin, id, value);
    const float v = value.GetFloat();
    if (id == mSplitPointInternalId)
    {
        ParamValue other(InternalToSplitPoint(v, ValueCount(mSplitPointId), ValueCount(mSplitPointInternalId)));
        BaseController::SetParamValue(origin, mSplitPointId, other);
    }
    else if (id == mSplitPointId)
    {
        ParamValue other(SplitPointToInternal(v, ValueCount(mSplitPointId), ValueCount(mSplitPointInternalId)));
        BaseController::SetParamValue(origin, mSplitPointInternalId, other);
    }
    else if (id == mMemoryProtectId)
    {
        QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
        if (browser != nullptr && browser->GetHardwarePresetIO() != nullptr)
            browser->GetHardwarePresetIO()->SetMemoryProtected(v > 0.0f);
    }
    return BaseController::SetParamValue(origin, id, value);
}

bool QuartonyxController::IsSynthesizerReport(int32_t origin)
{
    return origin == static_cast<int32_t>(WrapperLib::kOriginHostMidi)
        || origin >= static_cast<int32_t>(WrapperLib::kOriginUser);
}

void QuartonyxController::DecodePresetSlot(float value, int& bank, int& program)
{
    if (!(value >= 0.5f))
    {
        bank = 127;
        program = 127;
        return;
    }
    const auto n = static_cast<uint32_t>(std::trunc(value * 8192.0f - 4096.0f));
    bank = static_cast<int>(n / 96u);
    program = static_cast<int>(n % 96u);
}

void QuartonyxController::LookUpKeyboardControls()
{
    static constexpr const char* kControls[] = {
        "Browse Preset", "Validate Preset", "Browse Filter", "Validate Filter", "Previous Preset", "Next Preset",
        "Browse Back", "Browse Category", "Validate Category", "Select Bank", "Select Folder", "Favorite",
        "HW Controller Shift", "HardwareSaveControl", "HardwareUndoControl", "HardwareRedoControl",
        "HardwareBackControl", "Preset Preview"};
    mKeyboardControlIds.clear();
    const WrapperLib::ParamNameToIdFunction resolve = GetFunParamNameToId(0);
    for (const char* name : kControls)
        if (const uint32_t id = resolve(name); id != WrapperLib::kNoParamId)
            mKeyboardControlIds.insert(id);
}

bool QuartonyxController::KeyboardLeftToAnother() const
{
    return !mRegistered || (GetInstanceState() == InstanceState::Inactive &&
                            MultiInstanceManagerImpl::GetInstance().IsHeldByAnother(this));
}

void QuartonyxController::CreateOutputMidiManager()
{
    BaseController::CreateOutputMidiManager();
    // The start shows the current preset on a keyboard found meanwhile, before this instance
    // is registered: a new instance beside another program's holder would overwrite that
    // holder's preset on the keyboard's screen. HolderChanged lifts the mute once it is known.
    if (auto* keyboard = dynamic_cast<WrapperLib::KeyboardOutputMidiManager*>(GetKeyboardOutput().Own()))
    {
        keyboard->SetMuted(KeyboardLeftToAnother());
        keyboard->SetDriveGate(MultiInstanceManagerImpl::GetInstance().GetKeyboardGate());
    }
}

void QuartonyxController::LookForLateKeyboard()
{
    WrapperLib::KeyboardMidiOutput& output = GetKeyboardOutput();
    auto* keyboard = dynamic_cast<WrapperLib::KeyboardOutputMidiManager*>(output.Own());
    if (keyboard == nullptr)
        return;
    const std::vector<std::string> connected = keyboard->GetConnectedKeyboardNames();
    const std::string current = output.GetCurrentName();
    const bool listed = !current.empty() && std::find(connected.begin(), connected.end(), current) != connected.end();
    if (keyboard->HasOpenOutput())
    {
        // A keyboard unplugged lets its port go and stays the chosen one. Its port kept, it was
        // never opened again when it came back.
        if (!listed && !current.empty())
        {
            KLOG("controllers", kLogInfo, "The controller keyboard went away: ", current);
            output.Select(current);
        }
        return;
    }
    if (listed && output.HasPort())
    {
        // The chosen keyboard plugged in again (its input still named): its port opens, and its
        // configuration shows this instance's screen again.
        KLOG("controllers", kLogInfo, "The controller keyboard came back: ", current);
        output.Select(current);
        SelectControllerConfig(current);
        return;
    }
    if (output.HasPort())
        return;
    if (connected.empty())
        return;
    const std::string name = WrapperLib::ChooseMidiController(connected, std::string(), output.GetCurrentName());
    KLOG("controllers", kLogInfo, "A controller keyboard appeared: ", name);
    // As at the start: the controller choice names it (its reaction selects the keyboard's
    // definition, which opens its port), and its configuration becomes current.
    if (const auto id = GetReservedParamId(0, "MIDI Controller"); id && FindParamInterface(*id) != nullptr)
    {
        const std::vector<std::string>& items = GetParamDescriptor(*id).GetItems();
        const auto found = std::find(items.begin(), items.end(), name);
        if (found != items.end())
        {
            const auto position = static_cast<float>(found - items.begin());
            SetParamValue(WrapperLib::kOriginController, *id,
                          items.size() > 1 ? position / static_cast<float>(items.size() - 1) : 0.0f);
        }
    }
    // The choice held that name already (remembered from an earlier start): its port opens now.
    if (!output.HasPort())
        output.Select(name);
    SelectControllerConfig(name);
}

void QuartonyxController::HolderChanged()
{
    auto* keyboard = dynamic_cast<WrapperLib::KeyboardOutputMidiManager*>(GetKeyboardOutput().Own());
    if (keyboard == nullptr)
        return;
    // The hold-offs are read before the look: a note that comes after it holds the keyboard off
    // again until the next look.
    const uint64_t looked = MultiInstanceManagerImpl::GetInstance().GetKeyboardGate()->GetHoldOffs();
    const bool muted = KeyboardLeftToAnother();
    const bool holding = GetInstanceState() != InstanceState::Inactive && !muted;
    const bool wasMuted = keyboard->IsMuted();
    // Muted before the gate lets it send again, unmuted after (its opening messages then pass).
    if (muted)
        keyboard->SetMuted(true);
    const bool refused = keyboard->FollowHoldOffs(looked);
    const KeyboardFollowStep step =
        DecideKeyboardFollow(mKeyboardFollowTold, wasMuted, muted, mKeyboardFollowHolding, holding, refused);
    mKeyboardFollowHolding = holding;
    keyboard->SetMuted(muted);
    if (!step.tell)
        return;
    mKeyboardFollowTold = true;
    KLOG("controllers", kLogInfo,
         muted ? "The controller keyboard follows the instance that holds the synthesizer"
               : "The controller keyboard follows this instance");
    if (!step.showPreset)
        return;
    JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
    if (WrapperLib::OutputHWManager* screen = GetOutputHWManager(); screen != nullptr && presets != nullptr)
    {
        screen->OnPresetChanged(presets->GetCurrentPreset(), true);
        screen->UpdateUndoRedoLeds();
    }
}

bool QuartonyxController::HandKeyboardControlToHolder(uint32_t id, const ParamValue& value, int32_t origin)
{
    if (mKeyboardControlIds.count(id) == 0 ||
        (origin != static_cast<int32_t>(WrapperLib::kOriginHostMidi) &&
         origin != static_cast<int32_t>(WrapperLib::kOriginHostAutomation)) ||
        GetInstanceState() != InstanceState::Inactive)
        return false;
    MultiInstanceManagerImpl& registry = MultiInstanceManagerImpl::GetInstance();
    if (!registry.IsHeldByAnother(this))
        return false;
    if (auto* holder = dynamic_cast<QuartonyxController*>(registry.GetActiveInstance()))
        holder->HandleParamChange(id, value, origin);
    else
        KLOG("controllers", kLogDebug, "A keyboard control left to the program that holds the synthesizer");
    return true;
}

void QuartonyxController::HandleParamChange(uint32_t id, const ParamValue& value, int32_t origin)
{
    const float v = value.IsFloat() ? value.GetFloat() : 0.0f;
    MultiInstanceManagerImpl& registry = MultiInstanceManagerImpl::GetInstance();
    // The controller keyboard browses and loads on the instance that holds the synthesizer.
    if (HandKeyboardControlToHolder(id, value, origin))
        return;
    if (id == mActivateId && origin >= static_cast<int>(WrapperLib::kOriginUser))
    {
        // Pressing Connect sets the value, releasing it clears it: a click is one Connect, at its
        // press. Once the release was a second Connect a tenth of a second later, which asked again
        // in the first one's place and dropped what another program's Connect had asked meanwhile.
        if (v >= 0.5f && GetInstanceState() == InstanceState::Inactive)
        {
            mHeldByInactiveRestore = false;
            registry.ActivateInstance(this);
        }
        return;
    }
    if (id == mDeactivateId && value.IsFloat() && origin >= static_cast<int>(WrapperLib::kOriginUser) && v == 1.0f)
    {
        if (GetInstanceState() == InstanceState::ActiveConnected)
            registry.DeactivateInstance(this);
        return;
    }
    if (id == mLoadingPresetId)
    {
        // Only the active connected instance follows the synthesizer's preset, and only when the
        // synthesizer reports a load: the value each editor opening announces again is the last
        // report, whose fetch would make the edit buffer a freshly loaded, unmodified preset.
        QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
        if (!IsSynthesizerReport(origin) || GetInstanceState() != InstanceState::ActiveConnected || browser == nullptr)
            return;
        StartKeepAlive();
        AllowNrpnSending();
        int bank = 127;
        int program = 127;
        DecodePresetSlot(v, bank, program);
        browser->OnHardwarePresetLoaded(bank, program);
        return;
    }
    if (id == mSavingPresetId)
    {
        if (!IsSynthesizerReport(origin))
            return;
        // The synthesizer stored a preset: the memory view reads its list again when it is open.
        KLOG("midi", kLogInfo, "The synthesizer stored a preset");
        QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
        if (browser == nullptr)
            return;
        if (QuartonyxHardwareController* memory = browser->GetHardwareController())
            if (!memory->GetCurrentPlaylistName().empty())
                memory->RecordPlaylistEdit(memory->GetCurrentPlaylistName());
        return;
    }
    if (id == mMidiAssignId && value.IsFloat() && v == 1.0f && GetViewComp() != nullptr)
    {
        CloseFullscreenMatrix();
        return;
    }
    const auto inMpeBlock = [id](uint32_t base) { return base != kNoId && id >= base && id < base + 16; };
    if (inMpeBlock(mMpeAftertouchId) || inMpeBlock(mMpePitchBendId) || inMpeBlock(mMpeBrightnessId))
    {
        mOutput->onParamChanged(id, value, origin);
        return;
    }
    // The user's moves (the panel, a learned controller) are played on the synthesizer.
    if (mPerformanceControlIds.count(id) != 0 && value.IsFloat() && origin >= static_cast<int>(WrapperLib::kOriginUser))
        mOutput->SendPerformanceControl(id, v);
    BaseController::HandleParamChange(id, value, origin);
}

void QuartonyxController::SetLastSelectedParameterId(uint32_t id, bool remove, bool toggle)
{
    if (!IsMidiAssignActive())
        return;
    const uint32_t matrixAssign = GetFunParamNameToId(0)("MatrixAssign");
    if (matrixAssign != WrapperLib::kNoParamId)
    {
        ParamValue value;
        value.SetData(&id, sizeof id);
        SetParamValue(WrapperLib::kOriginController, matrixAssign, value);
    }
    // A control clicked while learn is on waits for the next controller, also one bound to an
    // internal parameter (Hold, the performance controls): the assignment list learns those too.
    SelectForMidiLearn(id, remove, toggle, true);
}

// ----- Incoming MIDI -----

void QuartonyxController::handleIncomingMidiMessage(MidiInputPort*, const juce::MidiMessage& message)
{
    if (mInputRing.Push(message.getRawData(), message.getRawDataSize(), message.getTimeStamp()))
        mWriteWatch->Arrived();
    WakeOutputTick();
}

bool QuartonyxController::KeepsOutputTick() const
{
    // Nothing of the drain's is due by time alone but the asks again of what the synthesizer left
    // unanswered: a connected synthesizer that sends nothing leaves the ticks to rest.
    return mDrainOnTicks && (mExchangeStatus->GetWatch().HasKept() || mWriteWatch->GetOpenCount() != 0
                             || !mInputRing.IsEmpty() || !mIncomingSettled);
}

void QuartonyxController::WakeOutputTick()
{
    if (const auto wake = std::atomic_load(&mOutputTickWake))
        wake->Wake();
}

void QuartonyxController::CallInGuiThread(std::function<void()> call)
{
    if (WrapperLib::BaseControllerMessageListener::IsMessageThread())
    {
        call();
        return;
    }
    if (WrapperLib::BaseControllerMessageListener* listener = GetMessageListener())
        listener->PostMessageToMessageQueue(WrapperLib::BaseControllerMessageListener::kDeferredAction, std::move(call));
    else
        KLOG("gui", kLogError, "A bad message was sent to the GUI thread");
}

void QuartonyxController::DrainIncomingMidi()
{
    // What the synthesizer left unanswered is asked again when its time has come.
    mExchangeStatus->GetWatch().Tick();
    // While a read of the edit buffer waits, what the synthesizer sent after the message that
    // asked for it stays in the ring: it comes after what the read finds, so after its load.
    QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
    bool held = false;
    mInputRing.Drain(
        [this](const uint8_t* data, int32_t size, double) {
            int64_t moved = EditBufferWriteWatch::kNothing;
            if (size == 3 && (data[0] & 0xF0) == 0xB0)
            {
                const struct Taking
                {
                    bool& flag;
                    const bool was;
                    explicit Taking(bool& f) : flag(f), was(f) { flag = true; }
                    ~Taking() { flag = was; }
                } taking(mTakingRingMessage);
                moved = ApplyIncomingControlChange(data[0] & 0x0F, data[1] & 0x7F, data[2] & 0x7F);
            }
            mWriteWatch->Taken(moved);
        },
        [browser, &held] { return held = browser != nullptr && browser->IsReadingEditBuffer(); });
    // A report taken above may have asked for another read: settled once none waits and nothing
    // stays held for one (told once, when it becomes so).
    const bool settled = !held && !(browser != nullptr && browser->IsReadingEditBuffer());
    if (settled && !mIncomingSettled)
        KLOG("midi", kLogInfo, "No read of the edit buffer waits and no message of the synthesizer is held");
    mIncomingSettled = settled;
    // What the synthesizer moved while a write of its edit buffer ran was overwritten there by
    // the write: it goes back with the value the panel took.
    // What the plug-in sent while a read ran goes again too once the read's load is in (the
    // read may have missed it), unless a newer read follows: that one tells what the
    // synthesizer holds. The user's edits among it are the later action: they are made again
    // over the load (below).
    std::set<uint32_t> sent;
    std::map<uint32_t, float> edits;
    std::set<uint32_t> fromLoad;
    for (const uint32_t id :
         mWriteWatch->TakeSettled(&sent, browser != nullptr && browser->IsReadingEditBuffer(), &edits, &fromLoad))
    {
        const float value = GetParamFloatValue(id);
        KLOG("midi", kLogInfo, "'", GetParamDescriptor(id).mName, "' moved on the synthesizer while its edit buffer "
             "was written: sent again (", value, ")");
        mOutput->QueueForSynth(id, value);
        sent.erase(id);
    }
    // An edit of an asked load's that the panel still holds (made after the load was applied,
    // while its write still ran) is not made again: it goes again with the rest of what was sent.
    const EditBufferWriteWatch::EditsAfterLoad sorted = EditBufferWriteWatch::SortEditsAfterLoad(
        edits, [this](uint32_t id) { return GetParamFloatValue(id); }, fromLoad);
    for (const uint32_t id : sorted.resend)
    {
        sent.insert(id);
        edits.erase(id);
    }
    MakeEditsAgain(sorted);
    // The layers derived from an edit made again go with it, not here (their panel values may
    // still be the load's until the edit reaches them).
    for (auto it = sent.begin(); it != sent.end();)
        it = edits.count(*it) != 0 || edits.count(mLayerForwarder->CurrentOf(*it)) != 0 ? sent.erase(it) : std::next(it);
    // The same for what the plug-in sent it meanwhile (the panel's edits after a load whose write
    // still ran): the synthesizer ends with the panel's values, not the written preset's.
    sent.erase(mPingId); // no value of the preset
    for (const uint32_t id : sent)
    {
        const float value = GetParamFloatValue(id);
        KLOG("midi", kLogInfo, "'", GetParamDescriptor(id).mName, "' was sent while the edit buffer was written "
             "or read: sent again (", value, ")");
        mOutput->QueueForSynth(id, value);
    }
    // Read after the drain: what was dropped until now came after every message just handed on
    // (the ring drops only once full, and then everything until the drain).
    const uint64_t lost = mInputRing.GetDroppedCount();
    if (lost != mIncomingMidiLoss)
        KLOG("parameters", kLogError, "Incoming MIDI lost: ", lost - mIncomingMidiLoss, " messages");
    mIncomingMidiLoss = lost;
    mIncomingMidiDrains.fetch_add(1, std::memory_order_release);
}

void QuartonyxController::MakeEditsAgain(const EditBufferWriteWatch::EditsAfterLoad& sorted)
{
    // The load (a read's or an asked load's) gave the panel the program's or the preset's values
    // over the user's edits made while it ran: they are made again on top of it, as the panel
    // makes them (the host hears them, the preset is marked modified, the synthesizer is sent
    // them), in one step of the history of their own.
    // An edit that reached the synthesizer before it sent the values read is in the read's load
    // already (at the synthesizer's resolution): made again, it would only be a step from the
    // value as read back to the value as set, whose undo keeps the edit. The preset shown then
    // holds the user's edit: it is marked modified, with the load's own step.
    for (const uint32_t id : sorted.held)
        KLOG("midi", kLogInfo, "'", GetParamDescriptor(id).mName, "' was edited while the edit buffer was read, and "
             "the read has the edit: the loaded preset is marked modified (", GetParamFloatValue(id), ")");
    if (!sorted.held.empty())
        GetPresetUndo().MarkLastLoadModified();
    const std::vector<std::pair<uint32_t, float>>& again = sorted.again;
    if (again.empty())
        return;
    const EditBufferWriteWatch::MakingAgain making(*mWriteWatch);
    JuceKorvaneLib::IUndoSystem* undo = GetUndoSystem();
    const bool ownStep = undo != nullptr && !undo->IsTransactionOpen();
    if (ownStep)
        undo->BeginTransaction("", true);
    for (const auto& [id, value] : again)
    {
        KLOG("midi", kLogInfo, "'", GetParamDescriptor(id).mName, "' was edited while the edit buffer was read "
             "or a preset loaded: made again over the load (", value, ")");
        BeginParamEdit(QuartonyxOutputMidiManager::kFirstPanelOrigin, id);
        SetParamValue(QuartonyxOutputMidiManager::kFirstPanelOrigin, id, value);
        EndParamEdit(QuartonyxOutputMidiManager::kFirstPanelOrigin, id);
    }
    if (ownStep)
        undo->EndTransaction(false);
}

void QuartonyxController::DeliverEngineValues()
{
    BaseController::DeliverEngineValues();
    if (!mDrainOnTicks)
        return;
    try
    {
        DrainIncomingMidi();
    }
    catch (const JuceKorvaneLib::DatabaseError& e)
    {
        JuceKorvaneLib::ReportDatabaseFailure("QuartonyxController::DeliverEngineValues", e,
                                              JuceKorvaneLib::DatabaseCaller::kUser);
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "QuartonyxController::DeliverEngineValues: ", e.what());
    }
}

int64_t QuartonyxController::ApplyIncomingControlChange(int channel, int number, int value)
{
    // Only the active connected instance takes the synthesizer's values.
    if (GetInstanceState() != InstanceState::ActiveConnected)
        return EditBufferWriteWatch::kNothing;
    const WrapperLib::SRpnMessage message = mIncomingRpn.ProcessControlChange(number, value, channel);
    if (message.mValid)
    {
        int32_t assigned = -1;
        const bool found = message.mIsNrpn ? GetNrpnAssignment(message.mParameterNumber, message.mChannel, true, assigned)
                                           : GetRpnAssignment(message.mParameterNumber, message.mChannel, true, assigned);
        // -1 is "no parameter"; internal parameters have the top bit set.
        if (!found || assigned == -1)
            return EditBufferWriteWatch::kNothing;
        // A parameter word's NRPN carries the value in the word's form (as it goes out).
        const auto id = static_cast<uint32_t>(assigned);
        const float x = message.mIsNrpn ? mOutput->IncomingNrpnValue(message.mParameterNumber, id, message.mValue)
                                        : WrapperLib::NormalisedFrom14Bit(message.mValue);
        // A layer value reaches the processors like an edit (they derive the panel from it);
        // the synthesizer's announcements and settings come as incoming MIDI, so that nothing
        // (a global setting, say) is echoed back to it.
        const bool applying = mApplyingSynthesizerMidi;
        mApplyingSynthesizerMidi = true;
        try
        {
            SetParamValue(mOutput->IsQueuedParam(id) ? WrapperLib::kOriginUser : WrapperLib::kOriginHostMidi, id, x);
        }
        catch (...)
        {
            mApplyingSynthesizerMidi = applying;
            throw;
        }
        mApplyingSynthesizerMidi = applying;
        return id;
    }
    if (number == 6 || number == 38 || (number >= 98 && number <= 101))
        return EditBufferWriteWatch::kNothing;
    auto [target, min, max, relative, takeover] = FindCCAssignment(number, channel, true);
    if (target == -1)
        return EditBufferWriteWatch::kNothing;
    SetParamValue(WrapperLib::kOriginUser, static_cast<uint32_t>(target),
                  (max - min) * static_cast<float>(value) / 127.0f + min);
    return target;
}

// ----- Timers, start-up exchange, keep-alive -----

void QuartonyxController::timerCallback(int timerId)
{
    try
    {
        if (timerId == kDrainTimer)
            DrainIncomingMidi();
        else if (timerId == kDeferredStateTimer)
        {
            stopTimer(kDeferredStateTimer);
            if (mStateDeferred.exchange(false))
                SetInstanceState(mDeferredState.load());
        }
        else if (timerId == kStartupTimer)
        {
            stopTimer(kStartupTimer);
            if (!RunStartupExchange())
                NotifyInstanceListeners();
        }
    }
    catch (const JuceKorvaneLib::DatabaseError& e)
    {
        JuceKorvaneLib::ReportDatabaseFailure("QuartonyxController::timerCallback", e,
                                              JuceKorvaneLib::DatabaseCaller::kUser);
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "QuartonyxController::timerCallback: ", e.what());
    }
}

bool QuartonyxController::SendCurrentPresetToSynth(const char* function, std::function<void()> then)
{
    QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
    if (browser == nullptr || browser->GetHardwarePresetIO() == nullptr || browser->GetPresetConverter() == nullptr ||
        GetInstanceState() != InstanceState::ActiveConnected)
        return false;
    // The values are the panel's now; the write runs on the browser's writer, and what is sent to
    // the synthesizer or moved on it until the write has ended goes again after it.
    JuceKorvaneLib::PresetData preset = GetCurrentPresetData(0, 0);
    if (JuceKorvaneLib::IPresetManager* presets = GetPresetManager())
        preset.mId = presets->GetCurrentPreset().mId;
    HardwarePresetIO* io = browser->GetHardwarePresetIO();
    const std::string name = function;
    // `then` runs with the answer, on the message thread; the browser drops it when it goes first,
    // and this controller outlives its browser.
    return browser->WriteEditBuffer(std::move(preset), [io, name, then](EditBufferWriter::Result result) {
        if (result == EditBufferWriter::Result::Failed)
            KLOG("midi", kLogError, "QuartonyxController::", name, ": Could not send preset to HW on startup (",
                 io->GetLastError(), ")");
        if (then)
            then();
    });
}

void QuartonyxController::NotifyInstanceListeners()
{
    const InstanceState state = GetInstanceState();
    const std::set<Utils::IInstanceStateListener*> listeners = mInstanceListeners;
    for (Utils::IInstanceStateListener* listener : listeners)
        listener->InstanceStateChanged(state);
    // The settings asked for no pass (no usable port, or one ran for this connection already):
    // nothing of them is owed; a pass that runs tells its end (ExchangeEnded).
    if (mSettingsReadOwed && (mGlobalSettings == nullptr || !mGlobalSettings->IsPassPending()))
    {
        mSettingsReadOwed = false;
        mExchangeStatus->Show();
    }
}

bool QuartonyxController::RunStartupExchange()
{
    QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
    if (browser == nullptr || GetInstanceState() != InstanceState::ActiveConnected)
        return false;
    if (browser->GetHardwarePresetIO() == nullptr || browser->GetPresetConverter() == nullptr)
        return false;
    // A fetch asked for by an earlier exchange ends this one too: sending the plug-in's preset
    // now would put the values the user never heard on the synthesizer, ahead of its own.
    if (mStartupFetchWaiting)
        return true;
    if (SendsOwnPresetOnExchange())
    {
        // A slot the memory view asked the synthesizer to load, whose preset has not arrived
        // yet, is the synthesizer's sound to come: the panel's sound written now would go over
        // it on the synthesizer (after its load, before the read of its report), and the read
        // would bring the panel's own sound back as the slot's. The load's report brings the
        // synthesizer's sound to the panel instead; a load never met is told by the view.
        const QuartonyxHardwareController* memory = browser->GetHardwareController();
        if (memory != nullptr && memory->IsSelectionInProgress())
        {
            KLOG("midi", kLogInfo, "A slot's load waits for the synthesizer's report: the exchange leaves its sound "
                 "to that load and writes nothing");
            mStartupMode = 2;
            AllowNrpnSending();
            StartKeepAlive();
            mExchangeStatus->Show();
            return false;
        }
        SendPanelSoundOnExchange();
        return false;
    }
    // The read waits for the synthesizer's answers on the edit buffer's writer, the editor goes
    // on meanwhile; what the synthesizer sends after it waits in the ring for its load.
    mStartupFetchWaiting = true;
    // A read asked again stands for the connection's first one: a load asked since that one
    // still comes after it.
    if (!mExchangeStatus->GetWatch().IsKept(SynthAnswerWatch::Exchange::ReadEditBuffer))
        mLoadsAskedAtRead = mLoadsAsked;
    mExchangeStatus->Show();
    const uint64_t read = ++mStartupReads;
    if (browser->ReadEditBuffer([this, read](bool received, JuceKorvaneLib::PresetData preset) {
            // An instance on its way out (its registration gone) loads nothing any more.
            if (!mRegistered)
                return;
            if (read <= mStartupReadsDropped)
            {
                KLOG("midi", kLogInfo, "The read of the synthesizer's sound came after the panel's sound was written "
                     "to it: not loaded");
                return;
            }
            EndStartupFetch(received, std::move(preset));
            NotifyInstanceListeners();
        }))
        return true;
    EndStartupFetch(false, {});
    return false;
}

bool QuartonyxController::AskAgain(SynthAnswerWatch::Exchange exchange)
{
    if (GetInstanceState() != InstanceState::ActiveConnected)
        return false;
    switch (exchange)
    {
        case SynthAnswerWatch::Exchange::ReadEditBuffer:
            // The exchange sends the plug-in's preset instead once a session was restored
            // meanwhile: its write tells the watch then.
            if (SendsOwnPresetOnExchange())
                mExchangeStatus->GetWatch().Forget(exchange);
            return RunStartupExchange() && mStartupFetchWaiting;
        case SynthAnswerWatch::Exchange::ReadReportedSound:
        {
            QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
            return browser != nullptr && browser->SelectPresetLoadedByHardware(mUnreadReportBank, mUnreadReportProgram);
        }
        case SynthAnswerWatch::Exchange::WriteEditBuffer:
        {
            // A write of the edit buffer that runs or waits (a load asked for since) sends the
            // panel's sound already, and its end tells the watch: a write queued now would stop
            // it between two packets to send the same again. Asked at the next period instead.
            QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
            if (browser != nullptr && browser->GetEditBufferWriter().IsBusy())
            {
                KLOG("midi", kLogInfo, "The write of the panel's sound is asked again once the edit buffer's writes "
                     "have ended");
                return false;
            }
            // The panel's values as they are now: the edits made meanwhile go with them.
            return SendCurrentPresetToSynth("AskAgain");
        }
        case SynthAnswerWatch::Exchange::GlobalSettings:
            return mGlobalSettings != nullptr && mGlobalSettings->RequestAgain();
        case SynthAnswerWatch::Exchange::ReadMemory:
            // The memory is read again by the Librarian's Retry, the user's; whether the
            // synthesizer answers again is looked at with the settings' short request, whose
            // end ends this ask (ExchangeEnded).
            return mGlobalSettings != nullptr && mGlobalSettings->RequestAgain();
        case SynthAnswerWatch::Exchange::SendGlobalSettings:
            if (mGlobalSettings != nullptr && mGlobalSettings->SendHeldBack())
                return true;
            // Gone out meanwhile (a newer change, a request pass took them): nothing is owed.
            mExchangeStatus->GetWatch().Forget(exchange);
            return false;
    }
    return false;
}

void QuartonyxController::ExchangeEnded(SynthAnswerWatch::Exchange exchange, bool answered, bool linkBusy)
{
    if (GetInstanceState() != InstanceState::ActiveConnected)
        return;
    // The connection's settings read is over, answered or kept to be asked again, once no pass
    // of them is still to end (the end of an earlier pass may come after a newer one started).
    if (exchange == SynthAnswerWatch::Exchange::GlobalSettings && mGlobalSettings != nullptr &&
        !mGlobalSettings->IsPassPending())
        mSettingsReadOwed = false;
    if (exchange == SynthAnswerWatch::Exchange::GlobalSettings && answered)
        KLOG("midi", kLogInfo, "[Global Settings] the synthesizer's settings are read");
    SynthAnswerWatch& watch = mExchangeStatus->GetWatch();
    // The settings' pass that looks whether the synthesizer answers again after a transfer with
    // its memory went unanswered tells that transfer's ask, not a settings read of its own.
    if (exchange == SynthAnswerWatch::Exchange::GlobalSettings &&
        watch.GetAsking() == SynthAnswerWatch::Exchange::ReadMemory)
        exchange = SynthAnswerWatch::Exchange::ReadMemory;
    if (answered)
        watch.Answered(exchange);
    else
    {
        // One that never went out says nothing of whether the synthesizer answers.
        if (linkBusy)
            watch.HeldBack(exchange);
        else
            watch.Unanswered(exchange);
        WakeOutputTick(); // its ask again comes on the ticks
    }
    mExchangeStatus->Show();
}

void QuartonyxController::SendPanelSoundOnExchange()
{
    mStartupMode = 2;
    mStartupExchangeDone = true;
    AllowNrpnSending();
    mStartupWriteOwed = true;
    // The keep-alive follows the exchange: its first ping after the write's last packet.
    if (!SendCurrentPresetToSynth("timerCallback", [this] { StartKeepAlive(); }))
    {
        // Nothing went out that the synthesizer could answer.
        mStartupWriteOwed = false;
        StartKeepAlive();
    }
    mExchangeStatus->Show();
}

void QuartonyxController::EndStartupFetch(bool received, JuceKorvaneLib::PresetData preset)
{
    mStartupFetchWaiting = false;
    if (received && mLoadsAsked != mLoadsAskedAtRead && GetInstanceState() == InstanceState::ActiveConnected)
    {
        // A preset the user loaded (the header's Next, a library row, the keyboard) while the
        // read ran is the later action: it stays on the panel and goes to the synthesizer, in
        // place of the sound the read brought, as in a later Connect.
        KLOG("midi", kLogInfo, "The synthesizer's sound was read after a load was asked for: the load stands and the "
             "panel's sound is sent");
        mExchangeStatus->GetWatch().Forget(SynthAnswerWatch::Exchange::ReadReportedSound);
        SendPanelSoundOnExchange();
        ExchangeEnded(SynthAnswerWatch::Exchange::ReadEditBuffer, true);
        return;
    }
    QuartonyxPresetBrowserController* browser = GetQuartonyxBrowser();
    bool fetched = false;
    if (received && browser != nullptr)
    {
        if (JuceKorvaneLib::IPresetManager* presets = GetPresetManager())
        {
            // The synthesizer's edit buffer is the newest preset: nothing the loader still
            // has completes after it.
            JuceKorvaneLib::PresetToLoadInfo info;
            info.mInstrument = 48;
            presets->GetPresetLoader().ResetKeptRequest();
            // The load itself writes nothing back: the exchange writes the panel's values
            // once they are in, and the keep-alive follows that write (below).
            // When the user has made something of this instance before the synthesizer was
            // there (an edit, a load), the synthesizer's sound replaces it as one step of the
            // history, whose undo gives the whole sound back, panel and synthesizer, instead of
            // losing it. With nothing to keep, the synthesizer's sound is where the user's
            // history starts, and an undo never takes it back to the plug-in's own values, which
            // the user never heard: the load is not recorded and the history is emptied after
            // it, not only paused.
            const bool startsHistory = !GetUndoSystemImpl().CanUndo();
            const bool undoEnabled = IsUndoEnabled();
            if (startsHistory)
                SetUndoEnabled(false, false);
            fetched = browser->LoadReceivedEditBuffer([&] { return presets->Load(preset, info); });
            if (startsHistory)
            {
                SetUndoEnabled(undoEnabled, false);
                GetUndoSystemImpl().Restart();
            }
        }
        mStartupMode = 1;
        if (QuartonyxHardwareController* memory = browser->GetHardwareController())
        {
            if (auto* list = memory->GetHardwareList())
                list->Emit("load-preset-source-changed", 2);
            memory->SetSelectionInProgress(false);
        }
    }
    else
    {
        KLOG("midi", kLogError, "QuartonyxController::timerCallback: Could not fetch preset from HW on startup (",
             browser != nullptr && browser->GetHardwarePresetIO() != nullptr
                 ? browser->GetHardwarePresetIO()->GetLastError()
                 : std::string("no transfer to the synthesizer"),
             ")");
        // The synthesizer's sound is not known: the exchange is not over. Its read is asked again
        // once the synthesizer answers, edits do not go out to a sound the panel does not show,
        // and a later exchange still reads rather than sends the panel's values over it.
        ExchangeEnded(SynthAnswerWatch::Exchange::ReadEditBuffer, false);
        StartKeepAlive();
        return;
    }
    mStartupExchangeDone = true;
    // The panel holds the synthesizer's sound now: an earlier write left unanswered is not owed.
    mStartupWriteOwed = false;
    mExchangeStatus->GetWatch().Forget(SynthAnswerWatch::Exchange::WriteEditBuffer);
    mExchangeStatus->GetWatch().Forget(SynthAnswerWatch::Exchange::ReadReportedSound);
    ExchangeEnded(SynthAnswerWatch::Exchange::ReadEditBuffer, true);
    // The synthesizer holds a known preset now: edits go out.
    AllowNrpnSending();
    // The fetched preset goes back as the panel holds it; the keep-alive's first ping follows the
    // write's last packet, as after the plug-in's own preset.
    if (!fetched || !SendCurrentPresetToSynth("timerCallback", [this] { StartKeepAlive(); }))
        StartKeepAlive();
}

void QuartonyxController::EndStartupExchangeByWrite()
{
    if (mStartupExchangeDone || IsCurrentPresetFromHostState() || GetInstanceState() != InstanceState::ActiveConnected)
        return;
    // The synthesizer's sound was still to be read (its read unanswered, or asked again) when a
    // preset the user loaded was written to it whole: it holds the panel's sound now. The read
    // would only bring that sound back as the synthesizer's copy of it, with no bank, type or
    // library row of its own, over the preset the user chose; a read under way is not loaded.
    KLOG("midi", kLogInfo, "The synthesizer took the panel's sound before its own was read: the start-up exchange "
         "ends without the read");
    if (mStartupFetchWaiting)
        mStartupReadsDropped = mStartupReads;
    mStartupFetchWaiting = false;
    mStartupExchangeDone = true;
    mStartupMode = 2;
    mExchangeStatus->GetWatch().Forget(SynthAnswerWatch::Exchange::ReadEditBuffer);
    AllowNrpnSending();
    StartKeepAlive();
    NotifyInstanceListeners();
}

void QuartonyxController::AllowNrpnSending()
{
    if (!mOutput->IsNrpnSendingAllowed())
        mOutput->SetNrpnSendingAllowed(true);
}

void QuartonyxController::StartKeepAlive()
{
    if (mPingId == kNoId || GetInstanceState() != InstanceState::ActiveConnected)
        return;
    mKeepAlive.Start([this] { return GetInstanceState() == InstanceState::ActiveConnected; },
                     [this] { mOutput->QueueForSynth(mPingId, 1.0f); });
}

// ----- State -----

void QuartonyxController::AfterSetState()
{
    CallInGuiThread([this] {
        if (mStartupMode != 0 && GetInstanceState() == InstanceState::ActiveConnected)
            SendCurrentPresetToSynth("setState");
        ApplyRestoredStateRule();
    });
}

bool QuartonyxController::IsCurrentPresetFromHostState() const
{
    return GetPresetManager() != nullptr && GetPresetManager()->GetCurrentPreset().mId.mTransientFlag;
}

bool QuartonyxController::SendsOwnPresetOnExchange() const
{
    // A session the host restored is what the user made and saved, in the standalone program as
    // in any host: the synthesizer receives it. Without one the synthesizer's sound is the
    // reference, until the first exchange has run.
    return IsCurrentPresetFromHostState() || mStartupExchangeDone;
}

void QuartonyxController::AddProductStateEntries(JuceKorvaneLib::PresetData& state)
{
    if (mInstanceStateId == kNoId)
        return;
    state.mTextValues[kStateInstanceState] = std::to_string(
        mHeldByInactiveRestore ? InstanceStateValue(InstanceState::Inactive) : GetParamFloatValue(mInstanceStateId));
    // Saved Inactive beside an instance that holds the synthesizer (here or in another program):
    // the panel was never the synthesizer's sound, and a reopened session leaves it alone.
    if (!mHeldByInactiveRestore && GetInstanceState() == InstanceState::Inactive &&
        MultiInstanceManagerImpl::GetInstance().IsHeldByAnother(this))
        state.mTextValues[kStateSavedBesideHolder] = "1";
    else
        state.mTextValues.erase(kStateSavedBesideHolder);
}

void QuartonyxController::ApplyRestoredStateRule()
{
    if (!mRegistered || mInstanceStateId == kNoId)
        return;
    // The saved instance state: the state's own entry, else the parameter as the state left it.
    float saved = GetParamFloatValue(mInstanceStateId);
    const auto& texts = GetRestoredState().mTextValues;
    if (const auto entry = texts.find(kStateInstanceState); entry != texts.end())
    {
        try
        {
            saved = std::stof(entry->second);
        }
        catch (const std::exception&)
        {
            KLOG("state", kLogWarning, "QuartonyxController: unreadable saved instance state \"", entry->second, "\"");
            saved = -1.0f;
        }
    }
    const uint32_t count = ValueCount(mInstanceStateId);
    const auto beside = texts.find(kStateSavedBesideHolder);
    const bool savedBesideHolder = beside != texts.end() && beside->second == "1";
    MultiInstanceManagerImpl& registry = MultiInstanceManagerImpl::GetInstance();
    if (WrapperLib::GetCurrentHostType() != kProToolsHostType &&
        RestoredStateActivates(saved, count, GetInstanceState(), registry.IsHeldByAnother(this), savedBesideHolder))
    {
        registry.ActivateInstance(this);
        mHeldByInactiveRestore = !RestoredStateAsksForActivation(saved, count);
        return;
    }
    // The restored value does not change who holds the synthesizer: show the real state again.
    SetOwnValue(mInstanceStateId, InstanceStateValue(GetInstanceState()));
}

float QuartonyxController::InstanceStateValue(InstanceState state) const
{
    const uint32_t count = ValueCount(mInstanceStateId);
    return count > 1 ? static_cast<float>(state) / static_cast<float>(count - 1) : 0.0f;
}
} // namespace Korvane::QuartonyxEditor
