#include "GUI/ComputerKeyboard.h"

#include "GUI/IEditorViewOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

namespace Korvane::WrapperLib
{
namespace
{
constexpr int32_t kOctaveDownCode = 0x06; // Z
constexpr int32_t kOctaveUpCode = 0x07;   // X
constexpr int32_t kMinOctave = -3;
constexpr int32_t kMaxOctave = 2;
} // namespace

ComputerKeyboard::ComputerKeyboard(IEditorViewOwner* owner)
    : mOwner(owner)
    , mKeys {{0x00, 48}, {0x0D, 49}, {0x01, 50}, {0x0E, 51}, {0x02, 52}, {0x03, 53}, {0x11, 54}, {0x05, 55},
             {0x10, 56}, {0x04, 57}, {0x20, 58}, {0x26, 59}, {0x28, 60}, {0x1F, 61}, {0x25, 62}}
    , mStandalone(owner != nullptr && owner->GetEditorHostName() == kStandaloneHostName)
{
}

ComputerKeyboard::~ComputerKeyboard()
{
    stopTimer();
}

bool ComputerKeyboard::IsActive() const
{
    if (!mStandalone)
        return false;
    const auto mods = juce::ModifierKeys::currentModifiers;
    return !(mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
}

void ComputerKeyboard::SendNote(int noteIndex, bool on, bool force)
{
    if (mOwner == nullptr || noteIndex < 0 || noteIndex > 127)
        return;
    const float current = mOwner->GetKeyboardNoteValue(noteIndex);
    if (current < 0.0f)
        return; // the instrument has no keyboard notes
    if ((current == 0.0f || std::isnan(current)) && !on && !force)
        return;
    mOwner->SetKeyboardNoteValue(noteIndex, on ? kNoteOnValue : 0.0f);
}

void ComputerKeyboard::ReleaseAllAtCurrentOctave()
{
    for (auto& entry : mKeys)
        if (entry.pressed)
        {
            entry.pressed = false;
            SendNote(mOctave * 12 + entry.note, false, true);
        }
    UpdateReleaseTimer();
}

void ComputerKeyboard::UpdateReleaseTimer()
{
    const bool held = std::any_of(mKeys.begin(), mKeys.end(), [](const KeyEntry& entry) { return entry.pressed; });
    if (!held)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(kReleasePeriodMs);
}

bool ComputerKeyboard::NoteKeyDown(const juce::KeyPress& key, int nativeCode)
{
    if (!IsActive() || nativeCode < 0)
        return false;
    if (nativeCode == kOctaveUpCode && mOctave < kMaxOctave)
    {
        ReleaseAllAtCurrentOctave();
        ++mOctave;
        return true;
    }
    if (nativeCode == kOctaveDownCode && mOctave > kMinOctave)
    {
        ReleaseAllAtCurrentOctave();
        --mOctave;
        return true;
    }
    for (auto& entry : mKeys)
        if (entry.nativeCode == nativeCode)
        {
            if (entry.pressed)
                return true;
            entry.pressed = true;
            entry.heldKeyCode = key.getKeyCode();
            UpdateReleaseTimer();
            SendNote(mOctave * 12 + entry.note, true, false);
            return true;
        }
    return false;
}

void ComputerKeyboard::ReleaseReleasedKeys()
{
    for (auto& entry : mKeys)
        if (entry.pressed && !juce::KeyPress::isKeyCurrentlyDown(entry.heldKeyCode))
        {
            entry.pressed = false;
            SendNote(mOctave * 12 + entry.note, false, true);
        }
    UpdateReleaseTimer();
}

void ComputerKeyboard::ReleaseAll()
{
    ReleaseAllAtCurrentOctave();
}

void ComputerKeyboard::timerCallback()
{
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 && IsActive())
        ReleaseReleasedKeys();
}
} // namespace Korvane::WrapperLib
