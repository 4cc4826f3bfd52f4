#pragma once
// What the preset browser keeps of the controller keyboard: its held buttons and shift, its
// capabilities, its browsing session, its navigation options and what was last announced.

#include "PresetBrowser/BrowseTree.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The controller keyboard's side of a browser (the browser is one).
///
/// Invariant: the held flags are the buttons held now as the keyboard last reported them, set by
/// their press and cleared by their release; at most one browsing session is open, and none once
/// it is closed. Message thread.
struct BrowserKeyboardState
{
    /// A controller keyboard's browsing session: the list position it selected (-1: none).
    struct KeyboardBrowsingState
    {
        int32_t mSelection = -1;
    };
    /// The open browsing session of the controller keyboard; null while none is open.
    KeyboardBrowsingState* GetKeyboardBrowsingState() const { return mKeyboardBrowsing.get(); }
    /// Opens a session (an open one is kept) and answers it.
    KeyboardBrowsingState& OpenKeyboardBrowsingState()
    {
        if (mKeyboardBrowsing == nullptr)
            mKeyboardBrowsing = std::make_unique<KeyboardBrowsingState>();
        return *mKeyboardBrowsing;
    }
    /// Closes and drops the session; nothing when none is open.
    void CloseKeyboardBrowsingState() { mKeyboardBrowsing.reset(); }

    /// Announces "Browsing " + category + ", " + item through `mAnnounce` (which speaks only
    /// while accessibility announcements are on).
    void AnnounceBrowsing(const BrowserDisplayRecord& record)
    {
        if (mAnnounce)
            mAnnounce("Browsing " + record.mCategory + ", " + record.mItem);
    }

    /// The browser's state flag: the shift of the controller keyboard ("HW Controller Shift"),
    /// which also chooses which of two part controls a hardware control drives.
    bool mStateFlag = false;
    /// Held flags of the keyboard's validate, previous and next buttons and of its three part
    /// buttons (Live, Part 1, Part 2).
    bool mValidateHeld = false;
    bool mPreviousHeld = false;
    bool mNextHeld = false;
    std::array<bool, 3> mPartButtonHeld {};
    /// The context text of the last spoken browsing announcement.
    std::string mAnnouncementPrefix;
    /// Capabilities of the current controller keyboard and the filter list's hardware mode.
    std::array<bool, 6> mHardwareFlags {};
    bool mFilterListHardwareMode = false;
    /// Speaks a text to the screen reader (set by the plug-in controller).
    std::function<void(const std::string&)> mAnnounce;

    /// Options of the keyboard's navigation: [0] at a leaf turning steps through presets and
    /// pressing loads; [1] entering a type's only level selects the type; [2] stepping back before
    /// the first subtype marks the level pending (the next press leaves it); [3] a press that does
    /// not load loads the first result row below the top categories.
    std::array<bool, 4> mNavigationFlags {};
    /// The tag the highlighted tag entry would open (the tag menu shows it).
    std::string mPendingTagMenuText;

private:
    std::unique_ptr<KeyboardBrowsingState> mKeyboardBrowsing;
};
} // namespace Korvane::JuceKorvaneLib
