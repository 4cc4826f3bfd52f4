#pragma once
// The root component of the plug-in's GUI, placed inside the editor view.

#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/SignalTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace Korvane::WrapperLib
{
class FocusOutline;
class JucedBaseView;

/// Parent of the whole widget tree. Carries the named signals through which the controller and
/// the editor view talk to the layout (arrow keys, Escape, audio settings, size optimisation,
/// splash image, GUI and slot loading) and the named slots through which widgets ask for
/// editor-level actions (zoom, about box, audio settings, search focus, automatic mapping, size
/// optimisation). Keeps the editor view, and through it the host window, at its own size.
/// Message thread only.
class JucedViewComp : public JuceKorvaneLib::DeclarativeUI::ViewComp
{
public:
    /// Component name of the root.
    static constexpr const char* kComponentName = "JUCED_VIEW_COMP";
    /// Height below which the screen space is never reported outside NKS hosts (at zoom 1).
    static constexpr int kMinimumScreenSpace = 1150;

    JucedViewComp();
    ~JucedViewComp() override;

    /// The editor view the root sits in (null: none), whose tick refreshes the root's size. Shows
    /// the focused control's ring while in a view, and emits "BaseViewLoaded" when given one.
    void SetBaseView(JucedBaseView* view);
    JucedBaseView* GetBaseView() const { return mBaseView; }

    /// Publishes the splash image of the instrument being loaded (empty name: an empty text).
    void SetInstrumentSplash(const std::string& instrumentName);
    /// Keeps the height within the screen, lays the GUI out again on a display of another scale
    /// and reports whether the size can be optimised: run by the editor view's tick.
    void RefreshSize();
    /// RefreshSize from the editor view's tick: slots of the layout run from it, and a failure is
    /// logged, never unwinding into the tick.
    void RefreshSizeOnTick();
    /// Whether RefreshSize would change or tell anything now (a new display scale, a height
    /// limit or size refresh to apply, a change of whether the size can be optimised, a repaint
    /// asked on each refresh, or an NKS host, whose screen space is followed each time); reads
    /// only, so the editor view's window clock may ask it in its own round.
    bool SizeRefreshDue() const;
    /// The requested height (the layout's own height before screen limits).
    void SetRequestedHeight(int height) { mRequestedHeight = height; }
    int GetRequestedHeight() const { return mRequestedHeight; }
    /// Asks for a full size refresh on the next `RefreshSize`.
    void SetSizeRefreshFlag(bool flag) { mSizeRefresh = flag; }
    void SetRepaintOnRefresh(bool flag) { mRepaintOnRefresh = flag; }
    bool IsRepaintOnRefresh() const { return mRepaintOnRefresh; }
    /// The "Automap" slot's action (the controller's automatic mapping).
    void SetAutomapAction(std::function<void()> action) { mAutomap = std::move(action); }
    /// The frame-limit setting ("FrameLimiter" entry, at least 1) handed to OpenGL drawing.
    void SetFrameLimit(int32_t setting) { mFrameLimit = setting; }
    int32_t GetFrameLimit() const { return mFrameLimit; }

    // SmartComponent / ViewComp
    int GetSpaceBelowOnScreen() const override;
    void AttachToParentContext() override;
    void UpdateLayout() override;
    /// Takes the size (the height within the screen) and asks the editor view, and through it
    /// the host window, for it.
    void SetSize(int width, int height) override;
    bool keyPressed(const juce::KeyPress& key) override;

    /// Pushes the root's size into the editor view (and through it to the host window).
    void ResizeEditorView();

    // Named signals of the root, in their order of registration.
    JuceKorvaneLib::DeclarativeUI::StringSignal CurrentGuiVariation;
    JuceKorvaneLib::DeclarativeUI::VoidSignal CurrentGuiBuildInvalid;
    JuceKorvaneLib::DeclarativeUI::IntSignal CurrentSlotEdited;
    JuceKorvaneLib::DeclarativeUI::VoidSignal SlotLoaded;
    JuceKorvaneLib::DeclarativeUI::VoidSignal KeyPressedEchap;
    JuceKorvaneLib::DeclarativeUI::IntSignal SetAudioSettingsEnabled;
    JuceKorvaneLib::DeclarativeUI::VoidSignal GuiLoaded;
    JuceKorvaneLib::DeclarativeUI::IntSignal CanOptimizeSize;
    JuceKorvaneLib::DeclarativeUI::VoidSignal BaseViewLoaded;
    JuceKorvaneLib::DeclarativeUI::IntSignal UpOrDownArrowKeyPressed;
    JuceKorvaneLib::DeclarativeUI::IntSignal LeftOrRightArrowKeyPressed;

protected:
    /// The editor view draws the error screen of a failed build; no extra window is opened.
    void ShowLoadErrorAlert() override;

private:
    int32_t mFrameLimit = 1;

    void RegisterSignalsAndSlots();
    /// The builder of the view the root sits in runs under an NKS host.
    bool IsNksHost() const;
    /// The scale of the display the root is on (the last one taken when there is none).
    float DisplayScaleNow() const;
    /// The height the root may take: its requested height within the space below it on screen.
    int HeightLimitNow() const;
    bool DispatchKey(const juce::KeyPress& key);
    void OpenAudioSettings();
    void OpenAbout();
    void FocusSearchBar();
    void Zoom(bool in);

    JucedBaseView* mBaseView = nullptr;
    /// The ring around the focused control while the root is in a view.
    std::unique_ptr<FocusOutline> mFocusOutline;
    std::function<void()> mAutomap;
    int mRequestedHeight = 0;
    float mDisplayScale = 0.0f;
    /// The screen space last applied under an NKS host.
    int mHeightLimit = 2147483647;
    bool mSizeRefresh = false;
    bool mOptimisable = false;
    bool mRepaintOnRefresh = false;
    bool mResizing = false;
    /// The root's height is being limited to the screen (not a new requested height).
    bool mLimiting = false;
};
} // namespace Korvane::WrapperLib
