#pragma once
// What the preset browser keeps of the controller keyboard: its held buttons and shift, its
// capabilities, its browsing session, its navigation options and what was last announced.

#include "PresetBrowser/controller/BrowseTree.h"

#include <array>
#include <cstddef>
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

    /// The keyboard's validate button was pressed (true) or released.
    void SetValidateHeld(bool held) { mValidateHeld = held; }
    /// The keyboard's previous (`previous`) or next button was pressed (true) or released.
    void SetStepHeld(bool previous, bool held) { (previous ? mPreviousHeld : mNextHeld) = held; }
    /// Part button 0 (Live), 1 or 2 was pressed (true) or released; other numbers are ignored.
    void SetPartButtonHeld(std::size_t button, bool held)
    {
        if (button < mPartButtonHeld.size())
            mPartButtonHeld[button] = held;
    }
    /// Takes `prefix` as the context of the next spoken browsing announcement: true when it differs
    /// from the last one (the announcement then speaks it), false when it is already current.
    bool TakeAnnouncementPrefix(const std::string& prefix)
    {
        if (mAnnouncementPrefix == prefix)
            return false;
        mAnnouncementPrefix = prefix;
        return true;
    }
    /// Takes the capability bytes of the current controller keyboard: bits 1, 3 to 7 are its
    /// hardware flags, bit 8 the filter list's hardware mode.
    void SetHardwareCapabilities(uint64_t capabilities)
    {
        static constexpr uint64_t kFlagBits[] = {2u, 8u, 16u, 32u, 64u, 128u};
        for (std::size_t i = 0; i < mHardwareFlags.size(); ++i)
            mHardwareFlags[i] = (capabilities & kFlagBits[i]) != 0;
        mFilterListHardwareMode = ((capabilities >> 8) & 1u) != 0;
    }
    /// Speaks through `announce` unless a speaker is set already.
    void SetAnnounceIfUnset(const std::function<void(const std::string&)>& announce)
    {
        if (!mAnnounce)
            mAnnounce = announce;
    }

    /// The browser's state flag: the shift of the controller keyboard ("HW Controller Shift"),
    /// which also chooses which of two part controls a hardware control drives.
    bool mStateFlag = false;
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
};
} // namespace Korvane::JuceKorvaneLib
