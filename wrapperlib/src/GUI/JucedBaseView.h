#pragma once
// The plug-in's editor as the host sees it: a VST3 view embedded in the host's X11 window.

#include "GUI/ComputerKeyboard.h"
#include "GUI/EditorDrawingCaches.h"
#include "GUI/GlobalMouseHandler.h"
#include "GUI/StandaloneHostNotifier.h"

#include "DeclarativeUI/Builder/BaseView.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Korvane::Platform
{
class HostRunLoopAttachment;
class MessageThread;
} // namespace Korvane::Platform

namespace Korvane::WrapperLib
{
class IEditorViewOwner;
class JucedViewComp;

/// The VST3 view of the editor and the GUI's top-level BaseView at once. `attached` embeds the
/// component into the host's X11 window and, when the host frame offers Linux::IRunLoop, lets the
/// host's UI thread dispatch JUCE's events; the root component (owned by the GUI builder) sits
/// inside it and decides the size, which the view pushes to the host frame. The view is owned by
/// the host through reference counting and is destroyed on JUCE's message thread.
/// VST3 calls come from the host's UI thread; everything else runs on the message thread.
/// The view's tick (every 100 ms: the window's visibility and focus, the X events left in Xlib's
/// queue, the root's size refresh) rides the repaint clock of the view's window while it has
/// one, and a timer of its own otherwise: an idle open editor wakes nothing beyond its window.
class JucedBaseView : public Steinberg::Vst::EditorView,
                      public JuceKorvaneLib::DeclarativeUI::BaseView,
                      public StandaloneHostNotifier,
                      private juce::Timer,
                      private juce::AsyncUpdater
{
public:
    JucedBaseView(Steinberg::Vst::EditController* controller, IEditorViewOwner* owner);
    ~JucedBaseView() override;

    /// Places the root component (not owned) inside the view, or removes it (null).
    void SetRootComponent(juce::Component* root);
    juce::Component* GetRootComponent() const { return mRoot.getComponent(); }

    // IPlugView
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API removed() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API canResize() SMTG_OVERRIDE { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) SMTG_OVERRIDE;
    /// The last reference goes: the view is deleted on the message thread.
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE;

    // juce::Component
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    /// The view itself focused (its window's focus event, which may come after a component of
    /// the root took the keyboard): the keyboard goes on to the front open popup, else to the
    /// root when it is showing (ReturnKeyboard).
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    /// The view went into a window or left one: without a window the tick runs on its own timer.
    void parentHierarchyChanged() override;

    /// The root's size changed: the view takes it and the host window follows.
    void ResizeToContent(int width, int height);
    /// Pushes the root's size into the host window (always when `force`, else only while the
    /// root is resizing the view). The frame is asked only while the view is in the host's
    /// window; before that the host learns the size through getSize. Some hosts size the
    /// window that holds the view themselves (Bitwig, REAPER, WaveLab): there the view takes
    /// the size after asking. A Cubase that refuses through the VST2 wrapper is resized anyway.
    void SyncHostWindowToContent(bool force);

    /// Last visibility reported to the controller.
    bool IsWindowVisible() const { return mWindowVisible.load(); }
    /// Whether the view is attached to a host window through a host run loop.
    bool IsOnHostRunLoop() const { return mRunLoopAttachment != nullptr; }
    /// The host's parent window (X11 window id) while attached, else 0.
    unsigned long GetParentWindow() const { return mParentWindow; }
    ComputerKeyboard& GetComputerKeyboard() { return mKeyboard; }

    /// The standalone host connected: its queued messages are delivered and the GUI shows
    /// its audio-settings control.
    void SetListener(IStandaloneHostReceiver* receiver) override;

    /// Hooks of parameter edits from the GUI (nothing here; products may react).
    virtual void OnGuiBeginEdit(uint32_t paramId, int32_t context) {}
    virtual void OnGuiEndEdit(uint32_t paramId, int32_t context) {}
    virtual void OnGuiValueSet(uint32_t paramId, int32_t context) {}

    /// Opens the layout's about panel (through the GUI's builder).
    void OpenAboutBox();
    /// Turns logging on for this session; the configuration on the user's desktop
    /// ("sdk.log.conf") is read in developer mode only. Answers the message shown to the user.
    std::string ActivateLogging();
    /// The text shown for an undo or redo by key: the step's description in double quotes
    /// (shortened to 147 characters and "..." from 151 on) and " Undone !" or " Redone !".
    static std::string UndoMessageText(const std::string& description, bool redo);
    /// The last message the key commands showed (undo, redo, log activation).
    const std::string& GetLastKeyMessage() const { return mLastKeyMessage; }

    // BaseView
    /// The developer's rebuild: the controller rebuilds the editor (failures are logged).
    void Rebuild() override;
    /// Builds the GUI anew into this view: the main GUI is marked as reloading, the preset
    /// browser's views let go, the part GUIs are unloaded and the main GUI is loaded again;
    /// the new root then takes the view. Answers 1 when the main GUI was built, else 0. Throws
    /// std::runtime_error when the preset browser's controller does not exist; the reloading
    /// mark is taken back on every way out.
    uint32_t RebuildGUI();
    /// The controller rebuilt the GUI into this view: the host window takes the new root's size,
    /// the root takes the view's OpenGL context while in a window, and learns again whether the
    /// audio settings can be opened.
    void OnGuiRebuilt();
    /// Puts the view's first frame of a new OpenGL context on the screen before returning, and
    /// keeps it as the OpenGL window's background until the toolkit's own frames take over; the
    /// memory those first frames free goes back to the system a little later. Message thread.
    void ShowFirstFrame();

    /// A text that the view shows over the GUI in an error box (a plug-in that does not match
    /// its resources); empty shows nothing.
    void SetVersionError(const std::string& text);
    const std::string& GetVersionError() const { return mVersionError; }

    /// Hosts under the "VST3-AU Wrapper" that deliver no mouse moves get them from the view's
    /// timer.
    static bool SynthesisesMouseMoves(const std::string& hostName, uint32_t hostType);
    /// Whether the host name is one under which some hosts get the moves synthesised.
    static bool MaySynthesiseMouseMoves(const std::string& hostName);

    /// Called when Escape, zoom or other editor-level keys are not handled by the key commands.
    std::function<bool(const juce::KeyPress&)> onUnhandledKey;

private:
    /// The view's own timer: the tick while the view has no window's clock to ride.
    void timerCallback() override;
    /// A round of the window's repaint clock: the tick, once its period has passed since the
    /// last and when it has something to do, is posted from there (the round is the toolkit's
    /// timer thread's wake that the window costs anyway); the view's own timer stops.
    void OnWindowClock();
    /// Whether a tick now would change or tell anything: the visibility or the focus changed,
    /// events wait in Xlib's queue, the root's size refresh is due, or the host may need mouse
    /// moves. Reads only: asked in the window clock's round.
    bool TickHasWork() const;
    /// The posted tick, run outside the window's clock (the tick may close the view).
    void handleAsyncUpdate() override;
    /// The tick's work: visibility, focus, queued X events, the root's size refresh, mouse moves.
    void Tick();
    /// Starts the view's own timer when the view has no window (its clock is gone).
    void FollowWindowClock();
    /// Sends a move to the component under the mouse when it lies in a window holding an
    /// editor view, and a move to (-1, -1) to the last one when the mouse left them all.
    void SynthesiseMouseMove();
    /// Runs `fn` on the message thread (at once when already there).
    void OnMessageThread(const std::function<void()>& fn);
    bool DispatchKey(const juce::KeyPress& key);
    /// Shows the text of a key command in the layout's message display for two seconds (and
    /// keeps it as the last key message).
    void ShowKeyMessage(const std::string& text);
    bool Zoom(bool in);
    JucedViewComp* GetViewComp() const;
    /// Sets the view's bounds without taking them for a size pushed by the root.
    void SetOwnBounds(juce::Rectangle<int> bounds);
    /// The host window work: the view goes into the host's window and shows in front without
    /// taking the keyboard focus (answers the parent); the window takes a new size with the
    /// view; whether the window is visible and whether it has the keyboard focus (the focused
    /// component is the view or inside it).
    void* AttachToHostView(void* parent);
    void SetNativeViewFrame(int width, int height);
    bool IsHostWindowVisible() const;
    bool HasHostWindowFocus() const;

    /// Goes last, once the view has let go of the root and left the desktop.
    EditorDrawingCachesHold mDrawingCaches;
    IEditorViewOwner* mOwner;
    std::shared_ptr<Platform::MessageThread> mMessageThread;
    std::unique_ptr<Platform::HostRunLoopAttachment> mRunLoopAttachment;
    juce::Component::SafePointer<juce::Component> mRoot;
    unsigned long mParentWindow = 0;
    bool mContentSizing = false;
    bool mAudioSettingsEnabled = false;
    std::string mLastKeyMessage;
    std::string mVersionError;
    std::atomic<bool> mWindowVisible {true};
    std::atomic<bool> mWindowFocused {true};
    /// The host name (taken when the view is attached) is one under which the tick may synthesise
    /// mouse moves.
    std::atomic<bool> mMayMoveMouse {false};
    ComputerKeyboard mKeyboard;
    GlobalMouseHandler mMouseHandler;
    std::optional<juce::Point<float>> mLastMousePosition;
    juce::Component::SafePointer<juce::Component> mLastHovered;
    /// The window's repaint clock, ridden by the tick; goes first in the destructor.
    std::unique_ptr<juce::VBlankAttachment> mWindowClock;
    /// When the last tick ran (the toolkit's millisecond counter).
    juce::uint32 mLastTickMs = 0;
};
} // namespace Korvane::WrapperLib
