#pragma once
// The controller's editor view: the view the host opened last, which shows the controller's GUI
// root, and what comes and goes with it.

#include "VST3/controller/BaseController.h"
#include "graphics/RendererChoice.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Korvane::JuceKorvaneLib::Performance
{
class ScopedTimer;
}

namespace Korvane::WrapperLib
{

/// What the editor view reaches of its controller, handed to it at construction (the
/// controller's side implements it).
class EditorViewHost
{
public:
    virtual ~EditorViewHost() = default;

    //--- The GUI the view shows (its root component and builder stay the controller's)
    /// Whether the GUI root and its builder are built (LoadGui builds them).
    virtual bool HasGui() const = 0;
    /// The builder draws in `view` and `view` builds with it; null: the builder has no view.
    virtual void LinkBuilder(JucedBaseView* view) = 0;
    /// Shows the GUI root in `view` with the `preferred` renderer; `chosen` hears the renderer
    /// the root settles on.
    virtual void ShowRoot(JucedBaseView& view, JuceKorvaneLib::RendererRequest preferred,
                          std::function<void(JuceKorvaneLib::RendererRequest)> chosen) = 0;
    /// The root takes the size of its editor view.
    virtual void ResizeRoot() = 0;
    /// The root leaves its view; nothing without a root.
    virtual void DetachRoot() = 0;
    /// The builder fits the GUI's resolution to the screen; nothing without a builder.
    virtual void FitGuiToScreen() = 0;
    virtual bool LoadGui(bool check) = 0;
    /// A new view of the controller (the host's reference count holds it).
    virtual JucedBaseView* NewView() = 0;
    virtual const std::string& GetVersionError() const = 0;
    virtual bool SetGuiVisible(bool visible) = 0;
    virtual void StartEditorFocus() = 0;
    virtual void StopEditorFocus() = 0;
    /// Marks slot 0's GUI and the mapping manager as reloading.
    virtual void MarkMainGuiReloading() = 0;
    /// Whether any slot's GUI is marked as reloading.
    virtual bool IsAnyGuiReloading() const = 0;
    /// Takes back slot 0's mark and the mapping manager's.
    virtual void EndMainGuiReloading() = 0;
    /// Runs on the message thread and waits for it; false when the call failed.
    virtual bool CallOnMessageThread(const std::function<void()>& call) = 0;

    //--- Around a new view
    /// Times a step from now until the timer returned goes, for the performance report.
    virtual std::unique_ptr<JuceKorvaneLib::Performance::ScopedTimer> TimeStep(const std::string& name) = 0;
    /// Whether the performance report is kept (NoteNamedValue keeps nothing without it).
    virtual bool MeasuresPerformance() const = 0;
    virtual void NoteNamedValue(const char* name, const char* unit, float value) = 0;
    /// Slot 0's preferences: a text (empty when none is stored), a text stored and saved, a
    /// number (empty when none is stored).
    virtual std::string GetPreferenceText(const std::string& name) const = 0;
    virtual void StorePreferenceText(const std::string& name, const std::string& text) = 0;
    virtual std::optional<float> GetPreferenceValue(const std::string& name) const = 0;
    virtual void RefreshSlotParams(uint32_t slot, int32_t origin) = 0;
    /// Whether the host takes NKS callbacks through the VST2 wrapper.
    virtual bool IsVst2NksHost() = 0;
    virtual std::unique_ptr<BaseController::NKSColorUpdaterTimer> NewColourUpdater() = 0;
    virtual bool IsSampleRateSupported() const = 0;
    virtual void ShowSampleRateWarning() = 0;
    virtual std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const = 0;
    virtual uint32_t GetProductParamId(std::size_t index, uint32_t slot) const = 0;
    virtual bool SetParamValue(uint32_t origin, uint32_t id, float value) = 0;
};

/// The current editor view of one controller. The GUI root and its builders belong to the
/// controller and outlive the views; a view belongs to the host's reference count and is only
/// remembered here while it lives.
///
/// Invariant: at most one view is current, the newest one created; the root and the main
/// builder are shown in it alone (an earlier view lets go of them before the new one takes
/// them, and the current one lets go before its root goes). A view destroyed that is not the
/// current one leaves the current one alone; the current one destroyed leaves none, and the root
/// and builder forget it. Message thread.
class ControllerEditorView
{
public:
    explicit ControllerEditorView(EditorViewHost& host);
    ~ControllerEditorView();
    ControllerEditorView(const ControllerEditorView&) = delete;
    ControllerEditorView& operator=(const ControllerEditorView&) = delete;

    /// Builds a new view around the GUI root (loading the GUI first when there is none) and
    /// makes it the current one; null when it could not be made.
    JucedBaseView* Create();
    /// The host attached or removed the current view: the GUI shows or hides, the keyboard
    /// focus is sought while it shows.
    void Attached();
    void Removed();
    /// The host destroyed `view` (null: the current one, said in the log).
    void Destroyed(Steinberg::Vst::EditorView* view);
    /// Rebuilds the GUI of the current view with the main GUI marked as reloading; 0 without a
    /// view. The mark is taken back also when the rebuild throws.
    uint32_t Rebuild();
    /// Links the current view and the main builder to each other (nothing without a view).
    void Link();
    /// The current view lets go of the root and the builder (nothing without a view).
    void LetGoOfRoot();
    /// The colour updater goes (the GUI root goes).
    void StopColourUpdater();
    JucedBaseView* Current() const { return mPlugView; }
    BaseController::NKSColorUpdaterTimer* ColourUpdater() const { return mNKSColorUpdater.get(); }

private:
    /// Takes back slot 0's reloading mark and the mapping manager's when any slot is still
    /// marked.
    void EndMainGuiReloadingIfMarked();
    /// The first GUI size of a new view: the "GUI Size" preference into slot 0's "GUI Size"
    /// parameter, or, without a preference, the resolution that fits the display.
    void ApplyInitialGuiSize();

    EditorViewHost& mHost;
    JucedBaseView* mPlugView = nullptr;
    Steinberg::Vst::EditorView* mPlugEditorView = nullptr;
    /// Refreshes the parameter colours of an NKS-aware host once the current view is up.
    std::unique_ptr<BaseController::NKSColorUpdaterTimer> mNKSColorUpdater;
};
} // namespace Korvane::WrapperLib
