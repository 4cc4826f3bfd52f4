#pragma once
// The root component of the plug-in's GUI, placed inside the editor view.

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Korvane::WrapperLib
{
class JucedBaseView;

/// Parent of the whole widget tree. Carries the signals through which the controller and the
/// editor view talk to the layout (arrow keys, Escape, audio settings, size optimisation, splash
/// image) and keeps the editor view, and through it the host window, at its own size. Message
/// thread only.
class JucedViewComp : public juce::Component
{
public:
    /// Component name of the root.
    static constexpr const char* kComponentName = "JUCED_VIEW_COMP";

    JucedViewComp();
    ~JucedViewComp() override;

    /// The editor view the root sits in (null: none). Starts the 100 ms size updater while in a view.
    void SetBaseView(JucedBaseView* view);
    JucedBaseView* GetBaseView() const { return mBaseView; }

    /// Publishes the splash image of the instrument being loaded (empty name: none).
    void SetInstrumentSplash(const std::string& instrumentName);
    /// Keeps the height within the screen and reports whether the size can be optimised.
    void RefreshSize();
    /// The requested height (the layout's own height before screen limits).
    void SetRequestedHeight(int height) { mRequestedHeight = height; }
    /// Asks for a full size refresh on the next `RefreshSize`.
    void SetSizeRefreshFlag(bool flag) { mSizeRefresh = flag; }
    void SetRepaintOnRefresh(bool flag) { mRepaintOnRefresh = flag; }
    /// Space below the root's top on its display, in pixels.
    int GetSpaceBelowOnScreen() const;

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    // Named signals of the root.
    boost::signals2::signal<void(int)> UpOrDownArrowKeyPressed;
    boost::signals2::signal<void(int)> LeftOrRightArrowKeyPressed;
    boost::signals2::signal<void()> KeyPressedEchap;
    boost::signals2::signal<void(int)> SetAudioSettingsEnabled;
    boost::signals2::signal<void(int)> CanOptimizeSize;
    boost::signals2::signal<void()> BaseViewLoaded;
    boost::signals2::signal<void(const std::string&)> CurrentGuiVariation;

    /// Pushes the root's size into the editor view (and through it to the host window).
    void ResizeEditorView();

private:
    class SizeUpdaterTimer;

    JucedBaseView* mBaseView = nullptr;
    std::unique_ptr<SizeUpdaterTimer> mSizeUpdater;
    int mRequestedHeight = 0;
    bool mSizeRefresh = false;
    bool mOptimisable = false;
    bool mRepaintOnRefresh = false;
    bool mResizing = false;
};
} // namespace Korvane::WrapperLib
