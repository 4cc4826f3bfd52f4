// The two parts of a controller keyboard: octave, transpose, MIDI channel and key range of each
// part, the part buttons, the part-tab button with its long press, and the part-transfer toggle.

#include "VST3/keyboard/KeyboardBrowsing.h"

#include "Midi/ControllerModels.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/KeyboardPresetBrowser.h"
#include "VST3/host/ParamChangeOrigin.h"
#include "VST3/keyboard/BrowsingScreen.h"
#include "VST3/keyboard/KeyboardPartMapping.h"
#include "VST3/keyboard/PresetBrowsing.h"
#include "VST3/keyboard/ReservedReactionNames.h"
#include "VST3/keyboard/ReservedReactionState.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>

namespace Korvane::WrapperLib
{
namespace Names = ReservedNames;

namespace
{

int32_t EntryIndexOf(float value, std::size_t count)
{
    if (count < 1)
        return 0;
    const float scaled = value * static_cast<float>(count);
    return std::clamp(std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0, 0, static_cast<int32_t>(count) - 1);
}
} // namespace

bool KeyboardBrowsing::IsLongPressFired() const
{
    return mState.mLongPressFired;
}

bool KeyboardBrowsing::IsMultiPartCondition() const
{
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    if (presets == nullptr)
        return false;
    const auto state = presets->GetMultiEditingState();
    return state.mEditingMode == 1 && (state.mEditedKind == 1 || state.mEditedKind == 60) && state.mPartSet[0]
        && state.mPartSet[1];
}

// Moves part 1's (or, for any other part, part 2's) octave or transpose by `step` entries,
// shows it on the keyboard and announces it.
void KeyboardBrowsing::StepPartOctaveOrTranspose(int32_t part, int32_t step, bool transpose)
{
    mHost.GetPartMapping().SetHardwareEditMark(true);
    const char* name = part == 1 ? (transpose ? Names::kSlot1Transpose : Names::kSlot1TransposeOctave)
                                 : (transpose ? Names::kSlot2Transpose : Names::kSlot2TransposeOctave);
    const uint32_t id = mHost.FindReservedId(name);
    if (id == kNoParamId)
        return;
    mHost.ApplyRelativeParamChange(id, RelativeStep {step, 0.0f});
    const auto& items = mHost.GetParamDescriptor(id).GetItems();
    if (items.empty())
        return; // a part parameter without entries has no text to show
    const std::string& text = items[static_cast<std::size_t>(EntryIndexOf(mHost.GetParamFloatValue(id), items.size()))];
    if (BrowsingScreen* screen = mHost.GetBrowsingScreen())
        screen->ShowPartShift(part, text, transpose);
    mHost.Announce(std::string(transpose ? "Transpose" : "Octave") + " Part " + std::to_string(part) + " " + text);
}

void KeyboardBrowsing::StepPartMidiChannel(int32_t part, int32_t step)
{
    if (part != 1 && part != 2)
        return;
    mHost.GetPartMapping().SetHardwareEditMark(true);
    const uint32_t id = mHost.FindReservedId(part == 1 ? Names::kSlot1MidiChannel : Names::kSlot2MidiChannel);
    if (id == kNoParamId)
        return;
    const auto& items = mHost.GetParamDescriptor(id).GetItems();
    const auto count = static_cast<int32_t>(items.size());
    const int32_t last = count - 1;
    const int32_t index = count < 1 ? 0 : EntryIndexOf(mHost.GetParamFloatValue(id), items.size());
    int32_t next = std::min(index + step, last);
    if (next <= 0)
        next = 0;
    mHost.SetParamValue(kOriginController, id, last > 0 ? static_cast<float>(next) / static_cast<float>(last) : 0.0f);
    if (BrowsingScreen* screen = mHost.GetBrowsingScreen())
        screen->ShowPartValue(part, count > next ? items[static_cast<std::size_t>(next)] : std::to_string(next));
}

// Moves the note of the range boundary the keyboard edits (0 part 1 low ... 3 part 2
// high); nothing without a keyboard output or for another boundary.
void KeyboardBrowsing::StepPartRangeNote(int32_t step)
{
    BrowsingScreen* screen = mHost.GetBrowsingScreen();
    if (screen == nullptr)
        return;
    mHost.GetPartMapping().SetHardwareEditMark(true);
    const int32_t bound = screen->GetRangeSelection();
    if (bound < 0 || bound > 3)
        return;
    const char* names[] = {Names::kSlot1LowNote, Names::kSlot1HighNote, Names::kSlot2LowNote, Names::kSlot2HighNote};
    const uint32_t id = mHost.FindReservedId(names[bound]);
    if (id == kNoParamId)
        return;
    const auto count = static_cast<int32_t>(mHost.GetParamDescriptor(id).GetItems().size());
    const int32_t last = count - 1;
    const int32_t index = count < 1 ? 0 : EntryIndexOf(mHost.GetParamFloatValue(id), static_cast<std::size_t>(count));
    const int32_t next = std::clamp(index + step, 0, std::max(last, 0));
    mHost.SetParamValue(kOriginController, id, last > 0 ? static_cast<float>(next) / static_cast<float>(last) : 0.0f);
    screen->ShowPartRanges();
}

void KeyboardBrowsing::OnPartTabLongPress()
{
    if (mState.mLongPressFired)
        return; // fired already while the button stays held
    mState.mLongPressFired = true;
    BrowsingScreen* screen = mHost.GetBrowsingScreen();
    if (IsMultiPartCondition() && mHost.GetControllerModelName() == ControllerModels::kCompactKeyboard && screen != nullptr)
        screen->ShowSplitPointSetting();
    else
        CyclePartControl();
}

void KeyboardBrowsing::CyclePartControl()
{
    const uint32_t tab = mHost.FindReservedId(Names::kMapControllerTab);
    PresetBrowsing* presets = mHost.GetPresetBrowsing();
    if (presets == nullptr || tab == kNoParamId)
        return;
    KeyboardPartMapping& mapping = mHost.GetPartMapping();
    const int32_t current = mapping.GetCurrentTab();
    const std::vector<int32_t> parts = presets->GetCurrentPartPresetIds();
    int32_t next = 1;
    if (parts.empty() || parts.front() != 0)
    {
        next = (current + 1) % 3;
        BrowsingScreen* screen = mHost.GetBrowsingScreen();
        if (mHost.GetControllerModelName() == ControllerModels::kCompactKeyboard && screen != nullptr
            && !screen->IsAddingOrReplacingPart())
            screen->SwitchToPartControl(next != 0);
    }
    JuceKorvaneLib::KeyboardPresetBrowser* found = presets->FindKeyboardBrowser();
    if (IsMultiPartCondition())
    {
        if (found != nullptr)
            found->SetTargetSlot(next);
        mHost.SetParamValue(kOriginController, tab, static_cast<float>(next) * 0.33333334f);
        return;
    }
    if (found == nullptr)
    {
        KLOG("controllers", kLogError, "CyclePartControl: ", PresetBrowsing::kNoBrowserText);
        return;
    }
    auto& browser = *found;
    mapping.SelectSlotFromHwEvent(current, next,
                                  [&browser](int32_t from, int32_t to) { return browser.AcceptSlotSwitch(from, to); });
}

// While `part` is under hardware control, a change of the parameter `name` toggles its
// part-transfer parameter; `value` takes the new transfer value and `toggled` is set.
void KeyboardBrowsing::ToggleSlotTransfer(int32_t part, const std::string& name, uint32_t id, float& value, bool& toggled)
{
    const uint32_t transfer = mHost.FindReservedId("SlotTransfer" + std::to_string(part) + "_" + name);
    if (transfer == kNoParamId)
        return;
    // The id stays in the handled list while its transfer parameter changes, so that a change
    // coming back for it in the meantime toggles nothing; the next change of its own toggles again.
    if (mHost.GetPartMapping().TestAndAddHandledId(id))
        return;
    mHost.GetPartMapping().SetHardwareEditMark(true);
    const float next = 1.0f - mHost.GetParamFloatValue(transfer);
    value = next;
    mHost.SetParamValue(kOriginController, transfer, next);
    toggled = true;
    mHost.GetPartMapping().RemoveHandledId(id);
}

// After a parameter changed while part 1 or 2 (and not the live slot) is under hardware
// control: toggles its transfer parameter of each such part and shows the new state on the
// keyboard's display ("<name>:\nPart 1 On", "Part 2 ", "Part 1 & 2 : ").
void KeyboardBrowsing::ReportSlotTransfers(uint32_t id, const ParamDescriptor& descriptor)
{
    const KeyboardPartMapping& mapping = mHost.GetPartMapping();
    const bool first = mapping.IsPartUnderHardwareControl(1);
    const bool second = mapping.IsPartUnderHardwareControl(2);
    if (mapping.IsPartUnderHardwareControl(0) || (!first && !second) || descriptor.mName.empty())
        return;
    float value = 0.0f;
    bool toggled = false;
    for (int32_t part = 1; part <= 2; ++part)
        if (mapping.IsPartUnderHardwareControl(part))
            ToggleSlotTransfer(part, descriptor.mName, id, value, toggled);
    if (!toggled)
        return;
    const std::string& shown = descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
    const char* prefix = first && second ? "Part 1 & 2 : " : first ? "Part 1 " : "Part 2 ";
    const char* state = value == 1.0f ? "On" : "Off";
    mHost.SetHardwareDisplayText(shown + ":\n" + prefix + state);
    mHost.Announce(shown + prefix + state);
}
} // namespace Korvane::WrapperLib
