#pragma once
// Notes played from the computer keyboard while the editor runs inside the standalone host.

#include <juce_events/juce_events.h>

#include <cstdint>
#include <vector>

namespace juce
{
class KeyPress;
}

namespace Korvane::WrapperLib
{
class IEditorViewOwner;

/// Fifteen letter keys form a piano row (A W S E D F T G Y H U J K O L from note 48), Z and X
/// shift the octave (-3 to 2). Notes are played by setting the keyboard-note parameters. Active
/// only under the standalone host and while no modifier key is held. While a note is held, a
/// timer releases every kReleasePeriodMs the notes whose keys went up while a modal component
/// kept the key events away; it runs only while a note is held. Message thread only.
class ComputerKeyboard : private juce::Timer
{
public:
    /// Name of the standalone host, under which the keyboard plays.
    static constexpr const char* kStandaloneHostName = "Standalone Korvane";
    /// Value of a note played by key (velocity 100).
    static constexpr float kNoteOnValue = 100.0f / 127.0f;
    /// Period of the release of notes whose keys went up unseen, while a note is held.
    static constexpr int kReleasePeriodMs = 50;

    struct KeyEntry
    {
        int32_t nativeCode;
        int32_t note;
        bool pressed = false;
        int32_t heldKeyCode = -1;
    };

    explicit ComputerKeyboard(IEditorViewOwner* owner);
    ~ComputerKeyboard() override;

    /// Whether key presses play notes now.
    bool IsActive() const;
    /// Whether the owner's host is the standalone host (decided at construction).
    bool IsStandalone() const { return mStandalone; }
    void SetStandalone(bool standalone) { mStandalone = standalone; }
    int GetOctave() const { return mOctave; }

    /// Sets keyboard note `noteIndex` on or off; an off of a note already off is skipped unless forced.
    void SendNote(int noteIndex, bool on, bool force);
    /// A key went down, with its macOS virtual key code (-1: unknown); answers whether it was used.
    bool NoteKeyDown(const juce::KeyPress& key, int nativeCode);
    /// Notes whose keys are no longer down are released.
    void ReleaseReleasedKeys();
    /// Every held note is released.
    void ReleaseAll();

    const std::vector<KeyEntry>& GetKeys() const { return mKeys; }
    /// Whether the release timer runs (only while a note is held).
    bool IsReleaseTimerRunning() const { return isTimerRunning(); }
    /// One tick of the release timer: while a modal component is active, the notes whose keys
    /// are no longer down are released.
    void timerCallback() override;

private:
    void ReleaseAllAtCurrentOctave();
    /// The timer runs while a note is held, and stops with the last release.
    void UpdateReleaseTimer();

    IEditorViewOwner* mOwner;
    int32_t mOctave = 0;
    std::vector<KeyEntry> mKeys;
    bool mStandalone = false;
};
} // namespace Korvane::WrapperLib
