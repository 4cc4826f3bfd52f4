#include "VST3/collaborators/ControllerEditorView.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Params/InternalParamIds.h"
#include "Params/Preferences.h"
#include "Performance/IPerformanceManager.h"
#include "Performance/ScopedTimer.h"
#include "Remote/NKSHostNotifier.h"
#include "VST3/keyboard/ReservedParamNames.h"
#include "VST3/host/HostType.h"
#include "VST3/host/NKSColorUpdaterTimer.h"

#include <CLog.h>
#include "vst3/DisplayConnection.h"

#include <algorithm>
#include <atomic>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;

namespace
{
/// Method trace of the editor notifications: "In : " or "Out : " with the source position.
void TraceMethod(const char* category, const char* direction, int line, const char* method)
{
    KLOG(category, kLogDebug, direction, "ControllerEditorView.cpp:", line, " [", method, "] ");
}

constexpr const char* kPluginHostTypeName = "PluginHostType";
/// Host codes are stored as a fraction of the highest one.
constexpr float kHostTypeScale = 0.021276595f;
/// The user's renderer: "auto" (the default), "opengl" or "software"; QUARTONYX_RENDERER overrides it.
constexpr const char* kRendererPreference = "Renderer";
constexpr const char* kGuiSizePreference = "GUI Size";
} // namespace

ControllerEditorView::ControllerEditorView(EditorViewHost& host) : mHost(host) {}

ControllerEditorView::~ControllerEditorView() = default;

JucedBaseView* ControllerEditorView::Create()
{
    EditorViewHost& c = mHost;
    // A display whose connection broke shows nothing: the editor stays closed.
    if (Platform::DisplayConnection::IsLost())
    {
        KLOG("gui", kLogError, "No editor: the connection to the X display is lost.");
        return nullptr;
    }
    const auto timer = c.TimeStep("BaseController::createView");
    c.MarkMainGuiReloading();
    TraceMethod("init", "In : ", __LINE__, "createView");
    JucedBaseView* created = nullptr;
    try
    {
        if (!c.HasGui())
            c.LoadGui(false);
        created = c.NewView();
        // A previous view keeps living with the host; the root moves to the newest view.
        LetGoOfRoot();
        mPlugView = created;
        mPlugEditorView = created;
        Link();
        c.ShowRoot(*created,
                   JuceKorvaneLib::ParseRendererRequest(c.GetPreferenceText(kRendererPreference),
                                                        JuceKorvaneLib::RendererRequest::Automatic),
                   [&c](JuceKorvaneLib::RendererRequest request) {
                       c.StorePreferenceText(kRendererPreference, JuceKorvaneLib::RendererRequestText(request));
                   });
        ApplyInitialGuiSize();
        c.RefreshSlotParams(0, kOriginController);
        c.ResizeRoot();
        // An NKS-aware host takes the parameter colours again once the editor is up.
        if (c.IsVst2NksHost())
        {
            mNKSColorUpdater = c.NewColourUpdater();
            mNKSColorUpdater->startTimer(BaseController::NKSColorUpdaterTimer::kPeriodMs);
        }
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "exception caught when creating view :", e.what());
    }
    catch (...)
    {
        KLOG("internal", kLogError, "non std exception caught when creating view");
    }
    if (mPlugView == nullptr || mPlugView != created)
    {
        if (created != nullptr && mPlugView != created)
            created->release(); // never handed out
        KLOG("gui", kLogError, "gui not loaded");
        EndMainGuiReloadingIfMarked();
        return nullptr;
    }
    TraceMethod("init", "Out : ", __LINE__, "createView");
    EndMainGuiReloadingIfMarked();
    // A rate the engine does not support, set up while no editor was open, is told now.
    if (!c.IsSampleRateSupported())
    {
        try
        {
            c.ShowSampleRateWarning();
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, "The sample-rate warning could not be shown: ", e.what());
        }
    }
    static std::atomic<bool> firstViewReported {false};
    if (c.MeasuresPerformance() && !firstViewReported.exchange(true))
        c.NoteNamedValue("First CreateView finished", "s", JuceKorvaneLib::Performance::SecondsSinceModuleLoad());
    if (auto id = c.GetReservedParamId(0, kPluginHostTypeName); id && IsInternalParam(*id))
        c.SetParamValue(kOriginController, *id, static_cast<float>(GetCurrentHostType()) * kHostTypeScale);
    return mPlugView;
}

void ControllerEditorView::Attached()
{
    TraceMethod("init", "In : ", __LINE__, "editorAttached");
    mHost.SetGuiVisible(true);
    mHost.StartEditorFocus();
}

void ControllerEditorView::Removed()
{
    TraceMethod("exit", "In : ", __LINE__, "editorRemoved");
    mHost.SetGuiVisible(false);
    mHost.StopEditorFocus();
}

void ControllerEditorView::Destroyed(Steinberg::Vst::EditorView* view)
{
    EditorViewHost& c = mHost;
    TraceMethod("exit", "In : ", __LINE__, "editorDestroyed");
    if (view == nullptr)
    {
        KLOG("gui", kLogError, "inView is null ControllerEditorView.cpp:", __LINE__);
        if (mPlugView == nullptr)
            return;
        KLOG("gui", kLogWarning, "mPlugView != null but inView == null -> we delete mPlugView anyway ControllerEditorView.cpp:",
             __LINE__);
    }
    else if (mPlugView == nullptr)
    {
        KLOG("gui", kLogError, "mPlugView already destroyed and null ControllerEditorView.cpp:", __LINE__);
        return;
    }
    else if (view != mPlugEditorView)
    {
        // An older view went away after a newer one was created: the newer one stays.
        KLOG("gui", kLogInfo, "an earlier editor view was destroyed; the current one stays");
        return;
    }
    mPlugView = nullptr;
    mPlugEditorView = nullptr;
    c.DetachRoot();
    c.LinkBuilder(nullptr);
    TraceMethod("exit", "Out : ", __LINE__, "editorDestroyed");
}

uint32_t ControllerEditorView::Rebuild()
{
    EditorViewHost& c = mHost;
    if (mPlugView == nullptr)
        return 0;
    uint32_t result = 0;
    c.CallOnMessageThread([&] {
        // The mark is taken back on every way out, a failed rebuild too.
        struct ReloadMark
        {
            ControllerEditorView& view;
            ~ReloadMark() { view.EndMainGuiReloadingIfMarked(); }
        } mark {*this};
        c.MarkMainGuiReloading();
        if (mPlugView != nullptr)
            result = mPlugView->RebuildGUI();
    });
    return result;
}

void ControllerEditorView::Link()
{
    EditorViewHost& c = mHost;
    if (mPlugView == nullptr)
        return;
    mPlugView->SetVersionError(c.GetVersionError());
    c.LinkBuilder(mPlugView);
}

void ControllerEditorView::LetGoOfRoot()
{
    if (mPlugView == nullptr)
        return;
    mPlugView->SetRootComponent(nullptr);
    mPlugView->SetBuilder(nullptr);
}

void ControllerEditorView::StopColourUpdater()
{
    mNKSColorUpdater.reset();
}

void ControllerEditorView::EndMainGuiReloadingIfMarked()
{
    EditorViewHost& c = mHost;
    if (c.IsAnyGuiReloading())
        c.EndMainGuiReloading();
}

void ControllerEditorView::ApplyInitialGuiSize()
{
    EditorViewHost& c = mHost;
    const std::optional<float> stored = c.GetPreferenceValue(kGuiSizePreference);
    if (!stored)
    {
        c.FitGuiToScreen();
        return;
    }
    // A stored size for an instrument without the parameter is left alone.
    if (const uint32_t id = c.GetProductParamId(kProductGuiSize, 0); id != kNoParamId)
        c.SetParamValue(kOriginController, id, *stored);
}
} // namespace Korvane::WrapperLib
