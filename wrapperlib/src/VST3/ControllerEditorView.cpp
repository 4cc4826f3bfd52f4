#include "VST3/ControllerEditorView.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Params/InternalParamIds.h"
#include "Performance/IPerformanceManager.h"
#include "Performance/ScopedTimer.h"
#include "Remote/NKSHostNotifier.h"
#include "VST3/ReservedParamNames.h"
#include "VST3/HostType.h"
#include "VST3/NKSColorUpdaterTimer.h"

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

ControllerEditorView::ControllerEditorView(BaseController& controller) : mController(controller) {}

ControllerEditorView::~ControllerEditorView() = default;

JucedBaseView* ControllerEditorView::Create()
{
    BaseController& c = mController;
    // A display whose connection broke shows nothing: the editor stays closed.
    if (Platform::DisplayConnection::IsLost())
    {
        KLOG("gui", kLogError, "No editor: the connection to the X display is lost.");
        return nullptr;
    }
    JuceKorvaneLib::Performance::ScopedTimer timer("BaseController::createView", c.GetPerformanceManager());
    c.MarkMainGuiReloading();
    TraceMethod("init", "In : ", __LINE__, "createView");
    JucedBaseView* created = nullptr;
    try
    {
        if (c.mViewComp == nullptr || !c.HasSlotUIBuilder(0))
            c.LoadGui(false);
        created = new JucedBaseView(&c, &c);
        // A previous view keeps living with the host; the root moves to the newest view.
        LetGoOfRoot();
        mPlugView = created;
        mPlugEditorView = created;
        Link();
        created->SetRootComponent(c.mViewComp.get());
        std::string renderer;
        c.mSlots[0].mPreferences.GetString(kRendererPreference, renderer);
        c.mViewComp->SetRendererPreference(
            JuceKorvaneLib::ParseRendererRequest(renderer, JuceKorvaneLib::RendererRequest::Automatic));
        c.mViewComp->SetRendererChosenCallback([&c](JuceKorvaneLib::RendererRequest request) {
            c.mSlots[0].mPreferences.SetString(kRendererPreference, JuceKorvaneLib::RendererRequestText(request));
            c.mSlots[0].mPreferences.Save();
        });
        ApplyInitialGuiSize();
        c.RefreshSlotParams(0, kOriginController);
        c.mViewComp->ResizeEditorView();
        // An NKS-aware host takes the parameter colours again once the editor is up.
        if (c.GetNKSHostNotifier().IsVst2NksHost())
        {
            mNKSColorUpdater = std::make_unique<BaseController::NKSColorUpdaterTimer>(c);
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
    if (!c.mSupportedSampleRate)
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
    if (c.GetPerformanceManager() != nullptr && !firstViewReported.exchange(true))
        c.GetPerformanceManager()->SetNamedValue("First CreateView finished", "s",
                                                 JuceKorvaneLib::Performance::SecondsSinceModuleLoad());
    if (auto id = c.GetReservedParamId(0, kPluginHostTypeName); id && IsInternalParam(*id))
        c.SetParamValue(kOriginController, *id, static_cast<float>(GetCurrentHostType()) * kHostTypeScale);
    return mPlugView;
}

void ControllerEditorView::Attached()
{
    TraceMethod("init", "In : ", __LINE__, "editorAttached");
    mController.SetGuiVisible(true);
    mController.StartEditorFocus();
}

void ControllerEditorView::Removed()
{
    TraceMethod("exit", "In : ", __LINE__, "editorRemoved");
    mController.SetGuiVisible(false);
    mController.StopEditorFocus();
}

void ControllerEditorView::Destroyed(Steinberg::Vst::EditorView* view)
{
    BaseController& c = mController;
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
    if (c.mViewComp != nullptr)
        c.mViewComp->SetBaseView(nullptr);
    if (c.mSlotUIBuilders[0] != nullptr)
        c.mSlotUIBuilders[0]->SetView(nullptr);
    TraceMethod("exit", "Out : ", __LINE__, "editorDestroyed");
}

uint32_t ControllerEditorView::Rebuild()
{
    BaseController& c = mController;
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
    BaseController& c = mController;
    if (mPlugView == nullptr)
        return;
    JucedUIBuilder* builder = c.mSlotUIBuilders[0].get();
    mPlugView->SetVersionError(c.mVersionError);
    mPlugView->SetBuilder(builder);
    if (builder != nullptr)
        builder->SetView(mPlugView);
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
    BaseController& c = mController;
    if (std::none_of(c.mSlotGuiReloading.begin(), c.mSlotGuiReloading.end(), [](bool marked) { return marked; }))
        return;
    c.mSlotGuiReloading[0] = false;
    if (c.mParamMappingMgr != nullptr)
        c.mParamMappingMgr->SetGuiReloading(false);
}

void ControllerEditorView::ApplyInitialGuiSize()
{
    BaseController& c = mController;
    float size = 0.0f;
    if (!c.mSlots[0].mPreferences.GetParamValue(kGuiSizePreference, size))
    {
        if (c.HasSlotUIBuilder(0))
            c.GetSlotUIBuilder(0).FitResolutionToScreen();
        return;
    }
    // A stored size for an instrument without the parameter is left alone.
    if (const uint32_t id = c.GetProductParamId(kProductGuiSize, 0); id != kNoParamId)
        c.SetParamValue(kOriginController, id, size);
}
} // namespace Korvane::WrapperLib
