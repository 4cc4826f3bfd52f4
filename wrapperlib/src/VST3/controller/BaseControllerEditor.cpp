// The editor side of BaseController: view creation, the editor notifications, the GUI root and
// the main GUI, the GUI-visible state and the parameter-names export.

#include "VST3/controller/BaseController.h"
#include "VST3/keyboard/ReservedReactions.h"
#include "VST3/collaborators/DeveloperMode.h"
#include "VST3/host/PluginIdentity.h"
#include "VST3/slots/SlotGuiSplash.h"

#include "GUI/JucedBaseView.h"
#include "Remote/NKSHostNotifier.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "GUI/SampleMissingPopupSources.h"
#include "lookandfeel/ALookAndFeel.h"
#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "images/KorvaneImageManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Performance/IPerformanceManager.h"
#include "Performance/ScopedTimer.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/collaborators/ControllerEditorView.h"
#include "VST3/collaborators/ControllerInstances.h"
#include "VST3/links/ControllerEditorViewLink.h"
#include "VST3/host/HostType.h"
#include "VST3/host/NKSColorUpdaterTimer.h"
#include "VST3/keyboard/ReservedParamNames.h"
#include "Samples/ISamplesManager.h"

#include <CLog.h>
#include <PathFunctions.h>
#include "vst3/DisplayConnection.h"
#include "vst3/MessageThread.h"
#include <Resources.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>
#include <filesystem>
#include <utility>

using namespace Steinberg;

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
constexpr const char* kGuiVisibleName = "GUI Visible";
constexpr const char* kKeyboardNoteName = "KeyboardNote1";
constexpr int kKeyboardNoteCount = 128;
/// Size of a root that has no layout to take its size from.
constexpr int kEmptyRootWidth = 800;
constexpr int kEmptyRootHeight = 500;


/// The preset browser's timer that each loaded main GUI starts.
constexpr int32_t kBrowserViewsTimer = 2;
constexpr int32_t kBrowserViewsTimerMs = 50;
} // namespace

IPlugView* PLUGIN_API BaseController::createView(FIDString)
{
    // Any name is accepted; the host gets the view's plug-view interface. A host opens the
    // editor of a plug-in it has set up.
    EndHostSetUp();
    JucedBaseView* view = nullptr;
    try
    {
        if (!CallOnMessageThread([&] { view = createView(); }))
            KLOG("gui", kLogError, "the message thread did not take the making of the editor view: the host gets none");
    }
    catch (...)
    {
        KLOG("internal", kLogError, "non std exception caught when creating view");
        view = nullptr;
    }
    return view;
}

JucedBaseView* BaseController::createView()
{
    return mEditorView->Create();
}

void BaseController::MarkMainGuiReloading()
{
    mGui.mSlotGuiReloading[0] = true;
    if (mParamMappingMgr != nullptr)
        mParamMappingMgr->SetGuiReloading(true);
}

void BaseController::NKSColorUpdaterTimer::timerCallback()
{
    stopTimer();
    // No exception leaves a timer callback.
    try
    {
        mController.RefreshSlotParams(0, kOriginController);
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "The parameter colours could not be refreshed: ", e.what());
    }
    catch (...)
    {
        KLOG("gui", kLogError, "The parameter colours could not be refreshed: unknown exception");
    }
}

uint32_t BaseController::GetEditorHostType() const
{
    return GetCurrentHostType();
}

std::string BaseController::GetEditorHostPath() const
{
    return GetHostFullPath();
}

bool BaseController::BeginGuiReload()
{
    if (mPresetManager == nullptr
        || std::any_of(mGui.mSlotGuiReloading.begin(), mGui.mSlotGuiReloading.end(), [](bool marked) { return marked; }))
        return false;
    MarkMainGuiReloading();
    return true;
}

void BaseController::EndGuiReload()
{
    mGui.mSlotGuiReloading[0] = false;
    if (mParamMappingMgr != nullptr)
        mParamMappingMgr->SetGuiReloading(false);
}

void BaseController::DetachPresetBrowserViews()
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    mPresetManager->GetPresetBrowserController().DetachViews();
}

void BaseController::UnloadPartGuis()
{
    for (uint32_t part = 1; part <= 2 && part < kSlotCount; ++part)
        if (mGui.HasSlotUIBuilder(part))
        {
            UnloadSlotGui(part, true);
            mGui.mSlotUIBuilders[part].reset();
        }
}

void BaseController::editorAttached(Vst::EditorView*)
{
    mEditorView->Attached();
}

void BaseController::editorRemoved(Vst::EditorView*)
{
    mEditorView->Removed();
}

void BaseController::editorDestroyed(Vst::EditorView* view)
{
    mEditorView->Destroyed(view);
}

bool BaseController::SetGuiVisible(bool visible)
{
    const bool previous = mGui.mGuiVisible[0].exchange(visible ? 1 : 0) != 0;
    if (!mLifecycle.IsInitialized())
        return previous;
    const auto id = GetReservedParamId(0, kGuiVisibleName);
    if (!id || FindParamInterface(*id) == nullptr)
        return previous;
    SetParamValue(kOriginController, *id, visible ? 1.0f : 0.0f);
    // The part being edited shows or hides with the editor.
    const uint32_t current = mPresetManager != nullptr ? mPresetManager->GetCurrentSlot() : 0;
    if (current != 0 && mGui.HasSlotUIBuilder(current))
    {
        mGui.mGuiVisible[current].exchange(visible ? 1 : 0);
        if (auto partId = GetReservedParamId(current, kGuiVisibleName); partId && FindParamInterface(*partId) != nullptr)
            SetParamValue(kOriginController, *partId, visible ? 1.0f : 0.0f);
    }
    return previous;
}

// Creates the GUI root and makes it the controller's root (the previous one is detached
// from the current view, then deleted).
void BaseController::CreateViewComp()
{
    // The first editor of the process makes the shared look and feel the default, and so does
    // one that opens after the shared GUI objects went with the last editor.
    if (mGui.mViewComp == nullptr)
        ControllerInstances::OnGuiMade();
    // The display is open from here on: its loss must not end the host's process.
    Platform::DisplayConnection::Watch();
    auto root = std::make_unique<JucedViewComp>();
    root->setName(JucedViewComp::kComponentName);
    root->setSize(kEmptyRootWidth, kEmptyRootHeight);
    root->SetAutomapAction([this] { LoadMappingForCurrentSlot(true, true, false); });
    root->SetPerformanceManager(GetPerformanceManager());
    // The open view must never point at a root that is about to go, nor at its builder.
    if (GetPlugView() != nullptr && GetPlugView()->GetRootComponent() == mGui.mViewComp.get())
        mEditorView->LetGoOfRoot();
    // Actions of the old GUI listen to its widgets: they go before the widgets do.
    for (auto& builder : mGui.mSlotUIBuilders)
        builder.reset();
    for (std::string& name : mGui.mSlotGuiNames)
        name.clear();
    mGui.mViewComp = std::move(root);
    mGui.mGuiBuilt = false;
}

std::unique_ptr<JucedUIBuilder> BaseController::CreateUIBuilder(uint32_t slot, JucedViewComp* root)
{
    return CreatePartUIBuilder(slot, root);
}

std::unique_ptr<JucedUIBuilder> BaseController::CreatePartUIBuilder(uint32_t slot,
                                                                    JuceKorvaneLib::DeclarativeUI::SmartComponent* root)
{
    auto builder = std::make_unique<JucedUIBuilder>(mPresetManager.get(), this, root, static_cast<int>(slot));
    builder->SetController(this, mParamMappingMgr.get(), slot);
    return builder;
}

void BaseController::CreateSlotUIBuilder(uint32_t slot, JucedViewComp* root)
{
    if (slot >= kSlotCount)
        throw std::out_of_range("No slot " + std::to_string(slot));
    mGui.mSlotUIBuilders[slot].reset();
    mGui.mSlotUIBuilders[slot] = CreateUIBuilder(slot, root);
    mGui.mSlotUIBuilders[slot]->SetPerformanceManager(GetPerformanceManager());
}

JucedUIBuilder& BaseController::GetSlotUIBuilder(uint32_t slot) const
{
    if (slot >= kSlotCount || mGui.mSlotUIBuilders[slot] == nullptr)
        throw std::runtime_error("No UI builder available for this slot idx: " + std::to_string(slot));
    return *mGui.mSlotUIBuilders[slot];
}

JucedBaseView* BaseController::GetPlugView() const
{
    return mEditorView->Current();
}

BaseController::NKSColorUpdaterTimer* BaseController::GetNKSColorUpdater() const
{
    return mEditorView->ColourUpdater();
}

JuceKorvaneLib::ISamplesManager* BaseController::GetSlotSamplesManager(uint32_t slot) const
{
    if (slot >= kSlotCount)
        return nullptr;
    return dynamic_cast<JuceKorvaneLib::ISamplesManager*>(mSlots[slot].mActions.mSamplesManager.get());
}

void BaseController::HandSamplesManagerToBuilder(uint32_t slot)
{
    if (slot < kSlotCount && mGui.mSlotUIBuilders[slot] != nullptr && BaseControllerMessageListener::IsMessageThread())
        mGui.mSlotUIBuilders[slot]->SetSamplesManager(GetSlotSamplesManager(slot));
    if (slot < kSlotCount && BaseControllerMessageListener::IsMessageThread())
        RegisterWithSampleMissingPopup(mGui.mSlotUIBuilders[0].get(), GetSlotSamplesManager(slot));
}

std::string BaseController::GetResourcesVersion() const
{
    const ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(mSlots[0].mInstrumentId);
    if (table == nullptr)
        return {};
    if (!table->mVersionText.empty())
        return table->mVersionText;
    return std::to_string(table->mVersion.mMajor) + "." + std::to_string(table->mVersion.mMinor) + "."
        + std::to_string(table->mVersion.mBugfix);
}

bool BaseController::BuildGui(JucedViewComp& root, const std::string& path, std::string& error)
{
    JucedUIBuilder& builder = GetSlotUIBuilder(0);
    const bool built = builder.BuildUI(path) != 0;
    error = built ? std::string() : builder.GetLastError();
    // With a size parameter the GUI starts at the size it holds (the user's last, from the
    // preferences); without one at the resolution of its own size (else the largest), so that
    // zooming steps from there.
    auto& shared = builder.GetShared();
    const uint32_t sizeId = GetProductParamId(kProductGuiSize, 0);
    if (built && shared.mCurrentResolution.empty() && !shared.mResolutions.empty() && shared.mSizeParamId != -1
        && sizeId != kNoParamId)
        ShowGuiSizeOfParameter(sizeId, GetParamFloatValue(sizeId));
    else if (built && shared.mCurrentResolution.empty() && !shared.mResolutions.empty())
    {
        std::string chosen = shared.mResolutions.back().name;
        for (const auto& resolution : shared.mResolutions)
            if (static_cast<int>(resolution.width) == root.getWidth())
                chosen = resolution.name;
        builder.SetResolution(chosen);
    }
    return built;
}

// Builds the main GUI into a new root. A view that shows the old root is moved to the new
// one first. `check` turns on the letter-case check of resource paths for this build.
bool BaseController::LoadGui(bool check)
{
    CreateViewComp();
    std::string path = mGUIXML;
    if (path.empty())
    {
        std::string base = RemoveExtension(GetFileName(GetDyLibFullPath()));
        if (base.rfind("lib", 0) == 0)
            base = base.substr(3);
        const std::string name = base + "_gui.xml";
        if (!Resources::GetInstance()->FindFile(name, path, false, true))
        {
            KLOG("description", kLogError, "[XML] File not found ", name);
            path = name;
        }
    }
    mGui.mGuiError.clear();
    bool built = false;
    try
    {
        CreateSlotUIBuilder(0, mGui.mViewComp.get());
        JucedUIBuilder& builder = *mGui.mSlotUIBuilders[0];
        // The letter case of image and font paths is checked during the build when asked.
        JucedUIBuilder::ResourceCaseCheck caseCheck(check);
        builder.SetGuiMode(JucedUIBuilder::kStrictParameterNames | (check ? JucedUIBuilder::kCaseCheckedBuild : 0u));
        builder.SetNksHost(mReactions->NksNotifier().IsVst2NksHost());
        builder.SetStandalone(mHostKind == "Standalone Korvane");
        builder.SetSamplesManager(GetSlotSamplesManager(0));
        built = BuildGui(*mGui.mViewComp, path, mGui.mGuiError);
    }
    catch (const std::exception& e)
    {
        mGui.mGuiError = e.what();
        built = false;
    }
    if (!built && mGui.mGuiError.empty())
        mGui.mGuiError = "The GUI could not be built from " + path;
    if (!built)
        KLOG("gui", kLogError, mGui.mGuiError);
    mGui.mGuiBuilt = built;
    // A plug-in installed beside resources of another version builds, but says so. The test
    // program runs against resources of any version and shows nothing.
    mGui.mVersionError = PluginIdentity::VersionMismatchText(PluginIdentity::kVersion, GetResourcesVersion());
    if (!mGui.mVersionError.empty())
    {
        KLOG("init", kLogError, mGui.mVersionError);
        if (IsWrapperLibTestBinary())
            mGui.mVersionError.clear();
    }

    if (JucedBaseView* view = GetPlugView(); view != nullptr)
    {
        mEditorView->Link();
        view->SetRootComponent(mGui.mViewComp.get());
        RefreshSlotParams(0, kOriginController);
        view->setBounds(0, 0, view->getWidth(), view->getHeight());
    }
    if (mGui.mViewComp != nullptr)
    {
        try
        {
            mGui.mViewComp->GuiLoaded();
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, "GuiLoaded of the GUI root failed: ", e.what());
        }
        AnnounceSamplesToPopup(mGui.mSlotUIBuilders[0].get(),
                               {GetSlotSamplesManager(0), GetSlotSamplesManager(1), GetSlotSamplesManager(2)});
        if (mPresetManager != nullptr)
            if (auto* browser = mPresetManager->FindPresetBrowserController())
                browser->StartTimer(kBrowserViewsTimer, kBrowserViewsTimerMs);
    }
    return built;
}

namespace
{
/// The message thread did not take the GUI's release in time: its components must not be
/// deleted off that thread by the controller members' destructors. The GUI and the view that
/// holds its root (which the message thread may be using now) are left allocated on purpose.
void LeaveGuiAlive(ControllerGuiState& gui, std::unique_ptr<ControllerEditorView>& view)
{
    KLOG("exit", kLogError, "the message thread did not take the release of the editor: its components are left "
                            "allocated");
    struct Left
    {
        std::unique_ptr<JucedViewComp> root;
        std::array<std::unique_ptr<JucedUIBuilder>, kSlotCount> builders;
        std::unique_ptr<SlotGuiSplash> splash;
        std::unique_ptr<ControllerEditorView> view;
    };
    static std::mutex leftLock;
    static auto* left = new std::vector<Left*>();
    auto* kept = new Left {std::move(gui.mViewComp), {}, std::move(gui.mSlotGuiSplash), std::move(view)};
    for (std::size_t i = 0; i < kept->builders.size(); ++i)
        kept->builders[i] = std::move(gui.mSlotUIBuilders[i]);
    gui.mGuiBuilt = false;
    const std::lock_guard<std::mutex> lock(leftLock);
    left->push_back(kept);
}
} // namespace

// Takes the GUI root out of the open view and deletes it on the message thread.
void BaseController::ReleaseGui()
{
    if (mGui.mViewComp == nullptr)
        return;
    auto release = [this] {
        mGui.mSlotGuiSplash.reset();
        mEditorView->StopColourUpdater();
        mEditorView->LetGoOfRoot();
        for (auto& builder : mGui.mSlotUIBuilders)
            builder.reset();
        mGui.mViewComp.reset();
        mGui.mGuiBuilt = false;
        ControllerInstances::OnGuiReleased();
    };
    if (BaseControllerMessageListener::IsMessageThread())
        release();
    else if (!mMessages.Thread().CallSync(release))
        LeaveGuiAlive(mGui, mEditorView);
}


uint32_t BaseController::RebuildEditor()
{
    return mEditorView->Rebuild();
}

float BaseController::GetKeyboardNoteValue(int noteIndex)
{
    const auto first = GetReservedParamId(0, kKeyboardNoteName);
    if (!first || noteIndex < 0 || noteIndex >= kKeyboardNoteCount)
        return -1.0f;
    const BaseParameter* parameter = FindParamInterface(*first + static_cast<uint32_t>(noteIndex));
    return parameter != nullptr ? parameter->GetValue().GetFloat() : -1.0f; // data: logged, reads as 0
}

void BaseController::SetKeyboardNoteValue(int noteIndex, float value)
{
    const auto first = GetReservedParamId(0, kKeyboardNoteName);
    if (!first || noteIndex < 0 || noteIndex >= kKeyboardNoteCount)
        return;
    const uint32_t id = *first + static_cast<uint32_t>(noteIndex);
    if (FindParamInterface(id) == nullptr)
        return;
    BeginParamEdit(kOriginController, id);
    SetParamValue(kOriginController, id, value);
    EndParamEdit(kOriginController, id);
}

// Writes the parameter-names file of a slot's instrument; an empty path means the desktop,
// which is written to only in developer mode. False for a slot above 2 or a failed write.
bool BaseController::ExportParamNames(const std::string& path, uint32_t slot)
{
    if (slot > 2 || slot >= kSlotCount)
        return false;
    const uint32_t instrument = mSlots[slot].mInstrumentId;
    if (InstrumentParamDescArray::FindDescriptors(instrument) == nullptr)
        return false;
    std::string target = path;
    if (target.empty())
    {
        target = DeveloperDesktopFile(GetInstrumentName(instrument) + "_ParamNames.xml", "list of parameter names");
        if (target.empty())
            return false;
    }
    return InstrumentParamDescArray::WriteParamNamesFile(target, instrument);
}

// ----- What the editor view reaches ----------------------------------------------------------

bool BaseController::Links::EditorViewLink::HasGui() const
{
    return mController.GetViewComp() != nullptr && mController.GetMainUIBuilder() != nullptr;
}

void BaseController::Links::EditorViewLink::LinkBuilder(JucedBaseView* view)
{
    JucedUIBuilder* builder = mController.GetMainUIBuilder();
    if (view != nullptr)
        view->SetBuilder(builder);
    if (builder != nullptr)
        builder->SetView(view);
}

void BaseController::Links::EditorViewLink::ShowRoot(JucedBaseView& view, JuceKorvaneLib::RendererRequest preferred,
                                                     std::function<void(JuceKorvaneLib::RendererRequest)> chosen)
{
    JucedViewComp* root = mController.GetViewComp();
    view.SetRootComponent(root);
    root->SetRendererPreference(preferred);
    root->SetRendererChosenCallback(std::move(chosen));
}

void BaseController::Links::EditorViewLink::ResizeRoot()
{
    mController.GetViewComp()->ResizeEditorView();
}

void BaseController::Links::EditorViewLink::DetachRoot()
{
    if (JucedViewComp* root = mController.GetViewComp())
        root->SetBaseView(nullptr);
}

void BaseController::Links::EditorViewLink::FitGuiToScreen()
{
    if (JucedUIBuilder* builder = mController.GetMainUIBuilder())
        builder->FitResolutionToScreen();
}

bool BaseController::Links::EditorViewLink::LoadGui(bool check)
{
    return mController.LoadGui(check);
}

JucedBaseView* BaseController::Links::EditorViewLink::NewView()
{
    return new JucedBaseView(&mController, &mController);
}

const std::string& BaseController::Links::EditorViewLink::GetVersionError() const
{
    return mController.GetGuiState().VersionError();
}

bool BaseController::Links::EditorViewLink::SetGuiVisible(bool visible)
{
    return mController.SetGuiVisible(visible);
}

void BaseController::Links::EditorViewLink::StartEditorFocus()
{
    mController.GetEditorFocus().Start();
}

void BaseController::Links::EditorViewLink::StopEditorFocus()
{
    mController.GetEditorFocus().Stop();
}

void BaseController::Links::EditorViewLink::MarkMainGuiReloading()
{
    mController.MarkMainGuiReloading();
}

bool BaseController::Links::EditorViewLink::IsAnyGuiReloading() const
{
    const auto& marks = mController.GetGuiState().mSlotGuiReloading;
    return std::any_of(marks.begin(), marks.end(), [](bool marked) { return marked; });
}

void BaseController::Links::EditorViewLink::EndMainGuiReloading()
{
    mGui.mSlotGuiReloading[0] = false;
    mController.GetParamMappingMgr().SetGuiReloading(false);
}

bool BaseController::Links::EditorViewLink::CallOnMessageThread(const std::function<void()>& call)
{
    return mController.CallOnMessageThread(call);
}

std::unique_ptr<JuceKorvaneLib::Performance::ScopedTimer> BaseController::Links::EditorViewLink::TimeStep(const std::string& name)
{
    return std::make_unique<JuceKorvaneLib::Performance::ScopedTimer>(name, mController.GetPerformanceManager());
}

bool BaseController::Links::EditorViewLink::MeasuresPerformance() const
{
    return mController.GetPerformanceManager() != nullptr;
}

void BaseController::Links::EditorViewLink::NoteNamedValue(const char* name, const char* unit, float value)
{
    if (JuceKorvaneLib::Performance::IPerformanceManager* performance = mController.GetPerformanceManager())
        performance->SetNamedValue(name, unit, value);
}

std::string BaseController::Links::EditorViewLink::GetPreferenceText(const std::string& name) const
{
    std::string text;
    mController.GetSlotPreferences(0).GetString(name, text);
    return text;
}

void BaseController::Links::EditorViewLink::StorePreferenceText(const std::string& name, const std::string& text)
{
    Preferences& preferences = mController.GetSlotPreferences(0);
    preferences.SetString(name, text);
    preferences.Save();
}

std::optional<float> BaseController::Links::EditorViewLink::GetPreferenceValue(const std::string& name) const
{
    float value = 0.0f;
    if (!mController.GetSlotPreferences(0).GetParamValue(name, value))
        return std::nullopt;
    return value;
}

void BaseController::Links::EditorViewLink::RefreshSlotParams(uint32_t slot, int32_t origin)
{
    mController.RefreshSlotParams(slot, origin);
}

bool BaseController::Links::EditorViewLink::IsVst2NksHost()
{
    return mController.GetReservedReactions().NksNotifier().IsVst2NksHost();
}

std::unique_ptr<BaseController::NKSColorUpdaterTimer> BaseController::Links::EditorViewLink::NewColourUpdater()
{
    return std::make_unique<NKSColorUpdaterTimer>(mController);
}

bool BaseController::Links::EditorViewLink::IsSampleRateSupported() const
{
    return mController.GetProcessors().State().mSupportedSampleRate.load();
}

void BaseController::Links::EditorViewLink::ShowSampleRateWarning()
{
    mController.ShowSampleRateWarning();
}

std::optional<uint32_t> BaseController::Links::EditorViewLink::GetReservedParamId(uint32_t slot, const std::string& name) const
{
    return mController.GetReservedParamId(slot, name);
}

uint32_t BaseController::Links::EditorViewLink::GetProductParamId(std::size_t index, uint32_t slot) const
{
    return mController.GetProductParamId(index, slot);
}

bool BaseController::Links::EditorViewLink::SetParamValue(uint32_t origin, uint32_t id, float value)
{
    return mController.SetParamValue(origin, id, value);
}
} // namespace Korvane::WrapperLib
