#pragma once
// The keyboard browser of the third-generation keyboard: its seven states, what entering and
// leaving them does to the output manager, and the colour of the browser on the keyboard (white
// while browsing, the colour of the controlled part, own colours for the keyboard-settings and
// preset-edit states), sent whenever it changes.

#include "Midi/Controllers/MidiControllerBrowser.h"

namespace Korvane::WrapperLib
{
class CX3Browser : public MidiControllerBrowser
{
public:
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kOrange = 0xFFFF792Fu;
    static constexpr uint32_t kGreen = 0xFF2AFF86u;
    static constexpr uint32_t kBlue = 0xFF00BCFAu;
    static constexpr uint32_t kStateCount = 7;

    CX3Browser(std::string_view name, OutputHWManager& manager);

    /// In state 3 the validate control's release removes part 2 and returns to state 0.
    bool HandleEvent(const SysexEvent& event) override;
    uint32_t GetState() const override { return mState; }
    void SetState(uint32_t state) override;
    uint32_t GetNumStates() const override { return kStateCount; }
    void OnControlledSlotChanged(int32_t slot) override;
    uint32_t GetSlotColour(int32_t slot) const override;
    void ShowPresetBrowsing() override { SetState(0); }
    void ShowSlotHotswap() override { SetState(2); }
    void ShowPartRemoval() override { SetState(3); }
    void ShowKeyboardSettings() override { SetState(5); }
    void ShowPresetEditing() override { SetState(6); }
    void SetHotswappedSlot(int32_t slot) override;
    void OnStateLeft(uint32_t previous, uint32_t next) override;
    void OnStateEntered(uint32_t state) override;

    uint32_t GetFilterCategory() const { return mFilterCategory; }
    uint32_t GetBrowseColour() const { return mBrowseColour; }
    uint32_t GetLastSentColour() const { return mLastSentColour; }
    /// The colour of the current state.
    uint32_t GetStateColour() const;

private:
    void SendStateColour();

    uint32_t mState = 0;
    uint32_t mFilterCategory = 0;
    uint32_t mBrowseColour = kWhite;
    uint32_t mKeyboardSettingsColour = kOrange;
    uint32_t mPresetEditColour = kOrange;
    uint32_t mLastSentColour = kWhite;
};
} // namespace Korvane::WrapperLib
