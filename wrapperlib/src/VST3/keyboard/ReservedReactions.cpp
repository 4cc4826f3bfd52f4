// The controller's reactions to its reserved parameters: the dispatch of a change to its action,
// the controller-model choice, the keyboard's save, undo and redo buttons and the key lights of
// NKS hosts, and the keyboard's browsing rows, octave and part buttons. The standalone host has its
// own source.

#include "VST3/keyboard/ReservedReactions.h"
#include "VST3/keyboard/KeyboardScreen.h"
#include "VST3/keyboard/PresetBrowsing.h"

#include "VST3/host/ParamChangeOrigin.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/ControllerModels.h"
#include "Midi/MidiAssignmentConfig.h"
#include "Midi/OutputMidiManager.h"
#include "Params/BaseParameter.h"
#include "Params/IParamListener.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamListenerRegistry.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/KeyboardPresetBrowser.h"
#include "VST3/host/HostMidiInput.h"
#include "VST3/keyboard/ReservedReactionNames.h"
#include "VST3/keyboard/ReservedReactionState.h"
#include "VST3/slots/SlotRecord.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace Korvane::WrapperLib
{
namespace Names = ReservedNames;
using namespace InternalParamIds;

namespace
{
constexpr const char* kUsageCategory = "HW";
constexpr float kEncoderCentreValue = 64.0f / 127.0f;
constexpr int32_t kLongPressTimer = 3;
constexpr int32_t kLongPressMs = 1000;
constexpr const char* kClavixMk3 = ControllerModels::kThirdGenerationKeyboard;
constexpr const char* kClavixEssentialMk3 = ControllerModels::kCompactKeyboard;

/// Every name the reactions look up (blocks by their first name), and the learn target, whose
/// changes the controller publishes for the audio side (BaseController::onParamChanged).
constexpr const char* kAllNames[] = {
    Names::kKeyboardNote1, Names::kNoteColor1, Names::kControllerTabSelect1, Names::kHardwareDisplayControl1,
    Names::kSplitPointSwap, Names::kSplitPointMode, Names::kSlot1MidiChannel, Names::kSlot2MidiChannel,
    Names::kGuiSize, Names::kAntiAliasing, Names::kFrameLimiter, Names::kTransposeMinus, Names::kTransposePlus,
    Names::kMapControllerTab, Names::kMpeEnabled, Names::kMpeGlobalChannel, Names::kMpeSlideCC,
    Names::kMpeNoteChannelsNb, Names::kMultiCore, Names::kLatencyUpdated, Names::kUrlAudioStreamerPlay,
    Names::kFirstPlayableNote, Names::kSplitMode, Names::kSplitPoint, Names::kBassOnOff, Names::kGreyKeys,
    Names::kMidiMode, Names::kLowerSplit, Names::kUpperSplit, Names::kStandaloneTempo,
    Names::kStandaloneTempoExternalSync, Names::kSlot1TransposeOctave, Names::kSlot1Transpose, Names::kSlot1LowNote,
    Names::kSlot1HighNote, Names::kSlot2TransposeOctave, Names::kSlot2Transpose, Names::kSlot2LowNote,
    Names::kSlot2HighNote, Names::kSelectPresetTimeout, Names::kBrowsePreset, Names::kValidatePreset,
    Names::kBrowseFilter, Names::kValidateFilter, Names::kSelectMultiFilter, Names::kSelectClavixMk2Filter,
    Names::kPreviousPreset, Names::kNextPreset, Names::kHwControllerShift, Names::kOctMinus, Names::kOctPlus,
    Names::kClearFilters, Names::kActiveFilterPreset, Names::kActiveFilterCategory, Names::kBrowseBack,
    Names::kHardwareSaveControl, Names::kHardwareUndoControl, Names::kHardwareRedoControl,
    Names::kHardwareBackControl, Names::kSendValuesToMidiController, Names::kMidiChannel, Names::kMidiAssign,
    Names::kMidiAssignTarget, Names::kMidiController, Names::kMidiControllerName, Names::kEnableAccessibility,
    Names::kMidiTakeOverMode,
    Names::kHardwareDisplay, Names::kHardwareClavixMk2FilterMode, Names::kHardwareClavixMk2FilterDisplay};

/// Block names and their sizes: every id of a block is listened to.
struct Block
{
    const char* name;
    uint32_t count;
};
constexpr Block kBlocks[] = {{Names::kKeyboardNote1, 128},
                             {Names::kNoteColor1, 128},
                             {"SlotActive1", 2},
                             {Names::kControllerTabSelect1, 3},
                             {Names::kHardwareDisplayControl1, 8},
                             {"MPE_PitchBend_0", 16},
                             {"MPE_Aftertouch_0", 16},
                             {"MPE_Brightness_0", 16},
                             {"VST_ProgramChange_0", 16},
                             {"__Mapped__0", 20},
                             {"__HW_Mapped__0", 20}};

ReservedNameIds ResolveReservedNames(uint32_t instrumentId)
{
    ReservedNameIds ids;
    if (instrumentId == 0)
        return ids;
    for (const char* name : kAllNames)
        if (auto id = InstrumentParamDescArray::FindParamIdByName(instrumentId, name))
        {
            ids.mByName.emplace(name, *id);
            ids.mById.emplace(*id, name);
        }
    return ids;
}

} // namespace

int32_t ReservedReactions::EntryIndex(float value, std::size_t count)
{
    if (count < 1)
        return 0;
    const float scaled = value * static_cast<float>(count);
    const int32_t index = std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0;
    return std::clamp(index, 0, static_cast<int32_t>(count) - 1);
}

void ReservedReactions::Listen(SlotRecord& record)
{
    ReservedReactionHost& c = mHost;
    // The registrations of the instrument this record held before go first.
    if (!c.StopReservedListening(record))
        return;
    if (record.mInstrumentId == 0)
        return;
    auto& resolved = mState.mIdsByInstrument;
    auto found = resolved.find(record.mInstrumentId);
    if (found == resolved.end())
        found = resolved.emplace(record.mInstrumentId, ResolveReservedNames(record.mInstrumentId)).first;
    // Every reserved parameter the instrument has: the names the reactions look up and the
    // three reserved tables, each block with all its ids.
    std::set<uint32_t> listened;
    const auto take = [&](uint32_t id, const std::string& name) {
        if (id == kNoParamId)
            return;
        uint32_t count = 1;
        for (const Block& block : kBlocks)
            if (name == block.name)
                count = block.count;
        for (uint32_t k = 0; k < count; ++k)
            listened.insert(id + k);
    };
    for (const auto& [id, name] : found->second.mById)
        take(id, name);
    const ReservedParamIds& table = record.mReservedIds;
    for (std::size_t i = 0; i < table.mProduct.size(); ++i)
        take(table.mProduct[i], ProductParamNames[i]);
    for (std::size_t i = 0; i < table.mVst.size(); ++i)
        take(table.mVst[i], ReservedVstParamNames[i]);
    for (std::size_t i = 0; i < table.mInternal.size(); ++i)
        take(table.mInternal[i], ReservedInternalParamNames[i]);
    for (uint32_t id : listened)
    {
        const uint32_t index = GetIndexInSlot(id);
        const bool exists = GetSlot(id) == 0
            && (IsInternalParam(id) ? index < record.mInternalParameters.size() : index < record.mVstParameters.size());
        if (exists)
            c.ListenToReserved(record, id);
    }
}

const ReservedNameIds& ReservedReactions::IdsOfLookupInstrument() const
{
    const uint32_t instrument = mHost.GetLookupInstrument();
    auto& resolved = mState.mIdsByInstrument;
    auto found = resolved.find(instrument);
    if (found == resolved.end())
        found = resolved.emplace(instrument, ResolveReservedNames(instrument)).first;
    return found->second;
}

void ReservedReactions::ApplyTakeoverMode()
{
    const uint32_t id = IdsOfLookupInstrument().Find(Names::kMidiTakeOverMode);
    if (id != kNoParamId)
        TakeTakeoverModeOf(id);
}

void ReservedReactions::TakeTakeoverModeOf(uint32_t id)
{
    ReservedReactionHost& c = mHost;
    const std::size_t count = c.GetParamDescriptor(id).GetItems().size();
    const int32_t index = EntryIndex(c.GetParamFloatValue(id), count);
    if (count == 0)
        c.SetGlobalTakeoverMode(0);
    else if (index <= 2)
        c.SetGlobalTakeoverMode(index);
}

void ReservedReactions::React(uint32_t id, const ParamValue& value, int32_t origin)
{
    ReservedReactionHost& c = mHost;
    if (origin == kOriginNotify)
        return;
    const ReservedNameIds& ids = IdsOfLookupInstrument();

    // While MIDI learn is on only the controller-model choice acts.
    if (c.IsMidiAssignActive() && (ids.Find(Names::kMidiController) == kNoParamId || id != ids.Find(Names::kMidiController)))
        return;

    const auto floatOf = [](const ParamValue& v) { return v.GetFloat(); }; // data: logged, reads as 0
    if (const int32_t note = ids.BlockIndex(Names::kKeyboardNote1, 128, id); note >= 0)
    {
        const float v = floatOf(value);
        const uint8_t bytes[2] = {static_cast<uint8_t>(note), static_cast<uint8_t>(v > 0.0f ? 1 : 0)};
        (*mState.mNks).Notify(NKSHostNotifier::kKeyPress, bytes, 2);
        if (origin == kOriginProcessor)
            c.OnKeyboardNote(note, v);
        return;
    }
    if (id == ids.Find(Names::kSplitPointSwap))
    {
        if (floatOf(value) > 0.5f)
            c.OnSplitPointSwap();
        return;
    }
    if (id == ids.Find(Names::kSplitPointMode))
    {
        if (origin == kOriginHostMidi && floatOf(value) > 0.5f)
            c.OnSplitPointMode();
        return;
    }

    // The keyboard's browse and validate controls may stand for each other.
    if (c.HasKeyboardOutput() && (c.GetControllerCapabilities() & 4u) != 0)
    {
        const uint32_t browseIds[] = {ids.Find(Names::kBrowsePreset), ids.Find(Names::kValidatePreset),
                                      ids.Find(Names::kBrowseFilter), ids.Find(Names::kValidateFilter)};
        if (std::find(std::begin(browseIds), std::end(browseIds), id) != std::end(browseIds))
            c.RedirectBrowseControl(id);
    }

    // Blocks of consecutive ids (their first id carries the block's name too).
    if (const int32_t k = ids.BlockIndex(Names::kControllerTabSelect1, 3, id); k >= 0)
    {
        if (origin == kOriginHostMidi)
            HandlePartButton(k, floatOf(value));
        return;
    }
    if (const int32_t k = ids.BlockIndex(Names::kHardwareDisplayControl1, 8, id); k >= 0)
    {
        if (origin == kOriginHostMidi && c.GetKeyboardScreen() != nullptr)
        {
            c.RunKeyboardStartUpCheckBeforeInput();
            c.GetKeyboardScreen()->OnScreenButton(k, floatOf(value) > 0.5f);
        }
        return;
    }
    if (const int32_t note = ids.BlockIndex(Names::kNoteColor1, 128, id); note >= 0)
    {
        const uint8_t bytes[2] = {static_cast<uint8_t>(note), static_cast<uint8_t>(static_cast<int32_t>(floatOf(value)))};
        (*mState.mNks).Notify(NKSHostNotifier::kKeyColour, bytes, 2);
        return;
    }
    const auto itName = ids.mById.find(id);
    if (itName == ids.mById.end())
        return;
    // The reactions by name read numbers: a reserved data parameter (the controller's name, which
    // a restored state sets) has none here.
    if (!value.IsFloat())
        return;
    const std::string* name = &itName->second;
    const auto is = [name](const char* candidate) { return *name == candidate; };
    const float v = value.GetFloat();
    const auto indexOfCurrent = [&c](uint32_t paramId) {
        return EntryIndex(c.GetParamFloatValue(paramId), c.GetParamDescriptor(paramId).GetItems().size());
    };
    // Evaluated by the browsing rows only: without a browser controller it throws.
    const auto blocked = [&c, origin] { return c.IsHardwareBrowsingBlocked(origin); };

    if (is(Names::kMidiChannel))
        c.SetMidiInputChannel(indexOfCurrent(id));
    else if (is(Names::kSlot1MidiChannel) || is(Names::kSlot2MidiChannel))
        mState.mPartMidiChannel[is(Names::kSlot1MidiChannel) ? 0 : 1] = indexOfCurrent(id);
    else if (is(Names::kMidiController))
        SelectControllerModel(id, v, origin);
    else if (is(Names::kEnableAccessibility))
    {
        if (origin != kOriginController)
            c.StoreAccessibilityFlag(v > 0.5f);
    }
    else if (is(Names::kGuiSize))
    {
        if (origin == kOriginController && c.HasMainGui())
            c.ShowGuiSize(id, v);
    }
    else if (is(Names::kAntiAliasing))
    {
        if (origin == kOriginController)
            c.SetGuiAntiAliasing(v >= 0.5f);
    }
    else if (is(Names::kFrameLimiter))
    {
        if (origin == kOriginController)
            c.SetGuiFrameLimit(std::max(EntryIndex(v, c.GetParamDescriptor(id).GetItems().size()), 1));
    }
    else if (is(Names::kSelectPresetTimeout))
    {
        if (!blocked())
            SelectPresetByTimeoutControl(id, v);
    }
    else if (is(Names::kBrowsePreset))
    {
        if (!blocked())
        {
            const RelativeStep step = c.GetBrowseStep(id, v);
            if (step.mSteps != 0 || step.mFraction != 0.0f)
            {
                if (c.GetKeyboardScreen() != nullptr)
                {
                    c.RunKeyboardStartUpCheckBeforeInput();
                    c.GetKeyboardScreen()->OnBrowsePresetTurn(step.mSteps, step.mFraction);
                }
                else
                    c.BrowseHardwarePreset(step.mSteps);
            }
        }
    }
    else if (is(Names::kValidatePreset))
    {
        if (!blocked())
        {
            const bool pressed = c.LatchButtonValue(id, v) >= 0.5f;
            if (c.GetKeyboardScreen() != nullptr)
            {
                c.RunKeyboardStartUpCheckBeforeInput();
                c.GetKeyboardScreen()->OnValidatePresetPress(pressed);
            }
            else
                c.SetHardwarePresetBrowsing(pressed);
        }
    }
    else if (is(Names::kBrowseFilter))
    {
        if (!blocked())
            c.BrowseHardwareFilter(c.GetBrowseStep(id, v).mSteps);
    }
    else if (is(Names::kValidateFilter))
    {
        if (!blocked())
            c.SetHardwareFilterBrowsing(c.LatchButtonValue(id, v) >= 0.5f);
    }
    else if (is(Names::kSelectMultiFilter) || is(Names::kSelectClavixMk2Filter) || is(Names::kPreviousPreset)
             || is(Names::kNextPreset) || is(Names::kHwControllerShift) || is(Names::kActiveFilterPreset)
             || is(Names::kActiveFilterCategory))
    {
        if (!blocked())
            HandleBrowsingControl(*name, id, v);
    }
    else if (is(Names::kOctMinus) || is(Names::kOctPlus) || is(Names::kTransposeMinus) || is(Names::kTransposePlus))
    {
        if (origin == kOriginHostMidi && v > 0.0f)
            HandleOctaveButton(*name);
    }
    else if (is(Names::kMapControllerTab))
    {
        if (origin == kOriginHostMidi)
            HandlePartTabButton(v);
    }
    else if (is(Names::kClearFilters))
    {
        if (origin == kOriginHostMidi && v >= 0.5f)
            HandleBrowsingControl(*name, id, v);
    }
    else if (is(Names::kBrowseBack))
    {
        if (!blocked() && v >= 0.5f)
            HandleBrowsingControl(*name, id, v);
    }
    else if (is(Names::kHardwareSaveControl))
        HandleSaveButton(v, origin);
    else if (is(Names::kHardwareUndoControl) || is(Names::kHardwareRedoControl))
    {
        const bool undo = is(Names::kHardwareUndoControl);
        if (c.GetKeyboardScreen() != nullptr)
            c.GetKeyboardScreen()->SetUndoRedoLed(undo ? 1 : 0, v > 0.5f);
        if (v <= 0.5f && origin == kOriginHostMidi)
            c.StepUndoHistory(undo);
    }
    else if (is(Names::kHardwareBackControl))
    {
        if (origin == kOriginHostMidi && c.GetKeyboardScreen() != nullptr)
            c.GetKeyboardScreen()->OnBackPress(v > 0.5f);
    }
    else if (is(Names::kSendValuesToMidiController))
    {
        if (origin == kOriginHostMidi && v >= 0.5f)
            c.SendCurrentValuesToKeyboard();
    }
    else if (is(Names::kMidiTakeOverMode))
        TakeTakeoverModeOf(id);
    else if (is(Names::kMpeEnabled) || is(Names::kMpeGlobalChannel) || is(Names::kMpeSlideCC)
             || is(Names::kMpeNoteChannelsNb))
    {
        // The host reads the settings from its own thread: each change replaces them whole.
        MpeSettings mpe = c.GetMpeSettings();
        const bool wasEnabled = mpe.mEnabled;
        if (is(Names::kMpeEnabled))
            mpe.mEnabled = v >= 0.5f;
        else if (is(Names::kMpeGlobalChannel))
            mpe.mMasterChannel = v > 0.5f ? 15 : 0;
        else if (is(Names::kMpeSlideCC))
            mpe.mSlideController = std::clamp(static_cast<int32_t>(v * 120.0f), 0, 119);
        else
            mpe.mNoteChannels = std::clamp(static_cast<int32_t>(v * 15.0f) + 1, 1, 15);
        c.SetMpeSettings(mpe);
        // The host asks for the mapping again only when MPE is switched.
        if (mpe.mEnabled != wasEnabled)
            c.RestartHost(Steinberg::Vst::kMidiCCAssignmentChanged);
    }
    else if (is(Names::kMultiCore))
        mState.mMultiCore.store(v > 0.5f);
    else if (is(Names::kLatencyUpdated))
    {
        ReservedReactionState& state = mState;
        if (v > 0.5f && !state.mLatencyPending)
            c.RestartHost(Steinberg::Vst::kLatencyChanged);
        state.mLatencyPending = v > 0.5f;
    }
    else if (is(Names::kUrlAudioStreamerPlay))
    {
        if (c.HasPreviewPlayer())
            c.PlayPresetPreview(v > 0.5f);
    }
    else if (is(Names::kFirstPlayableNote) || is(Names::kSplitMode) || is(Names::kSplitPoint) || is(Names::kBassOnOff)
             || is(Names::kGreyKeys) || is(Names::kMidiMode) || is(Names::kLowerSplit) || is(Names::kUpperSplit))
        SendKeyLightColours(ids, *name);
}

// ----- The controller model ------------------------------------------------------------------

void ReservedReactions::SelectControllerModel(uint32_t id, float value, int32_t origin)
{
    ReservedReactionHost& c = mHost;
    const auto& items = c.GetParamDescriptor(id).GetItems();
    const std::string name = items.empty() ? std::string() : items[static_cast<std::size_t>(EntryIndex(value, items.size()))];
    // The keyboard's definition changes; the synthesizer's stays current on its own manager.
    c.SelectKeyboardController(name);

    // The name travels in the state as a zero-padded data value of the descriptor's size.
    if (auto nameId = c.GetReservedParamId(0, Names::kMidiControllerName))
    {
        const ParamValue& model = c.GetParamDescriptor(*nameId).mDefaultValue;
        if (model.IsData())
        {
            std::vector<uint8_t> bytes(model.GetSize(), 0);
            std::memcpy(bytes.data(), name.data(), std::min(name.size(), bytes.size()));
            ParamValue data(bytes.data(), bytes.size());
            c.SetParamValue(static_cast<uint32_t>(origin), *nameId, data);
        }
    }

    if (origin == kOriginHostAutomation)
    {
        const auto& current = c.GetCurrentMIDIConfig(false);
        if (current.factory && !current.modified)
            c.SelectControllerConfig(name);
    }

    if (origin != kOriginHostAutomation)
    {
        const auto [first, second] = c.GetKeyboardPortNames();
        if (!first.empty())
        {
            c.SendTextToStandaloneHost(first);
            if (!second.empty() && second != first)
                c.SendTextToStandaloneHost(second);
        }
    }

    // The chosen keyboard starts its screens a second later, once per controller.
    c.StartKeyboardStartUpCheck();

    if (c.GetPresetBrowsing() == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* browser = c.GetPresetBrowsing()->FindKeyboardBrowser();
    if (browser == nullptr)
        return;
    const uint64_t capabilities = c.GetControllerCapabilities();
    browser->SetHardwareCapabilities(capabilities);
    if ((capabilities & 2u) != 0)
        c.GetPresetBrowsing()->SetHardwareFilterMode(browser->IsShiftHeld() ? 0.0f : 1.0f);
}

// ----- Browsing and the parts ---------------------------------------------------------------

JuceKorvaneLib::KeyboardPresetBrowser* ReservedReactions::ReadyBrowser(JuceKorvaneLib::KeyboardPresetBrowser* browser,
                                                                       const std::function<void(const std::string&)>& announce,
                                                                       const char* where)
{
    if (browser == nullptr)
    {
        KLOG("controllers", kLogError, where, ": ", PresetBrowsing::kNoBrowserText);
        return nullptr;
    }
    browser->SetAnnounceIfUnset(announce);
    browser->CompleteInitialization();
    return browser;
}

void ReservedReactions::SelectPresetByTimeoutControl(uint32_t id, float value)
{
    ReservedReactionHost& c = mHost;
    if (c.GetPresetBrowsing() == nullptr || value == kEncoderCentreValue || value == 0.0f)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* ready = ReadyBrowser(c.GetPresetBrowsing()->FindKeyboardBrowser(), [&c](const std::string& t) { c.Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser& browser = *ready;
    const int32_t g = std::min(static_cast<int32_t>(std::lround(value * 127.0f)), 65);
    browser.StepAndLoad(g < 64 ? -1 : g - 64);
    c.SetParamValue(kOriginController, id, kEncoderCentreValue);
}

void ReservedReactions::HandleBrowsingControl(const std::string& name, uint32_t id, float value)
{
    ReservedReactionHost& c = mHost;
    if (c.GetPresetBrowsing() == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* ready = ReadyBrowser(c.GetPresetBrowsing()->FindKeyboardBrowser(), [&c](const std::string& t) { c.Announce(t); }, __func__);
    if (ready == nullptr)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser& browser = *ready;
    PresetBrowsing& manager = *c.GetPresetBrowsing();
    if (name == Names::kSelectMultiFilter)
    {
        const bool on = value >= 0.5f;
        if (!browser.SetMultiFilter(on) && on)
            c.SetParamValue(kOriginController, id, 0.0f);
    }
    else if (name == Names::kSelectClavixMk2Filter)
    {
        const int32_t k = std::clamp(static_cast<int32_t>(value * 128.0f), 0, 127);
        if (k % 2 == 1)
        {
            const int32_t snapshot = k / 2 + 1;
            manager.RecordUsage(kUsageCategory, "Snapshot", {std::to_string(snapshot)});
            int32_t category = 0;
            if (const uint32_t display = c.FindReservedId(Names::kHardwareClavixMk2FilterDisplay); display != kNoParamId)
            {
                const std::size_t count = c.GetParamDescriptor(display).GetItems().size();
                category = count < 1 ? 0
                                     : std::clamp(static_cast<int32_t>(c.GetParamFloatValue(display) * static_cast<float>(count)),
                                                  0, static_cast<int32_t>(count) - 1);
            }
            browser.SelectSnapshot(category, snapshot);
        }
    }
    else if (name == Names::kPreviousPreset || name == Names::kNextPreset)
    {
        const bool previous = name == Names::kPreviousPreset;
        browser.SetStepHeld(previous, value > 0.0f);
        if (value == 0.0f)
            return;
        manager.RecordUsage(kUsageCategory, previous ? "Previous" : "Next", {});
        const bool stepping = (c.GetControllerCapabilities() & 2u) != 0;
        if (stepping && browser.IsShiftHeld())
            if (BaseParameter* parameter = c.FindParamInterface(id))
                parameter->SetValue(ParamValue(0.0f), kOriginController, kAlwaysNotify);
        const int32_t result = previous ? browser.SelectPrevious(!stepping) : browser.SelectNext(!stepping);
        c.ShowBrowsedPresetOnHardware(result);
    }
    else if (name == Names::kHwControllerShift)
    {
        KLOG("midi", kLogWarning, "[MidiController] SHIFT ", value);
        if (value != 0.0f)
            browser.SetShiftHeld(true);
        else
        {
            browser.SetShiftHeld(false);
            if (browser.HasView())
            {
                browser.RefreshShiftState();
                if (c.GetKeyboardScreen() != nullptr)
                    c.GetKeyboardScreen()->ShowHighlightedPreset();
            }
        }
    }
    else if (name == Names::kClearFilters)
    {
        manager.RecordUsage(kUsageCategory, "Clear Filter", {});
        browser.ClearFilters(true);
    }
    else if (name == Names::kActiveFilterPreset)
    {
        mState.mFilterChip[0] = value >= 0.5f;
        if (value < 0.5f)
            return;
        manager.RecordUsage(kUsageCategory, "Active Filter Preset", {});
        const JuceKorvaneLib::BrowserPresetRecord result = browser.ActivateFilterPreset(true);
        if (c.GetKeyboardScreen() != nullptr && result.Designates() && !browser.IsPlaylistMode())
            c.GetKeyboardScreen()->ShowHighlightedPreset();
    }
    else if (name == Names::kActiveFilterCategory)
    {
        mState.mFilterChip[1] = value >= 0.5f;
        if (value < 0.5f)
            return;
        manager.RecordUsage(kUsageCategory, "Active Filter Category", {});
        browser.ActivateFilterCategory();
    }
    else if (name == Names::kBrowseBack)
        browser.GoBack();
}

void ReservedReactions::HandleOctaveButton(const std::string& name)
{
    ReservedReactionHost& c = mHost;
    const bool transpose = name == Names::kTransposeMinus || name == Names::kTransposePlus;
    const bool minus = name == Names::kOctMinus || name == Names::kTransposeMinus;
    if (c.GetPresetBrowsing() != nullptr)
        c.GetPresetBrowsing()->RecordUsage(kUsageCategory,
                                    transpose ? (minus ? "Transpose Minus" : "Transpose Plus") : name, {});
    const int32_t step = minus ? -1 : 1;
    // On the third-generation keyboard the keyboard-settings screen edits the part its shortcuts
    // chose.
    const bool settingsOpen =
        c.GetControllerModelName() == kClavixMk3 && c.GetKeyboardScreen() != nullptr && c.GetKeyboardScreen()->IsKeyboardSettingsOpen();
    const int32_t shortcutPart = c.GetKeyboardScreen() != nullptr ? c.GetKeyboardScreen()->GetShortcutPart() : 0;
    if (c.IsPartUnderHardwareControl(1) || (settingsOpen && shortcutPart == 0))
        c.StepPartOctaveOrTranspose(1, step, transpose);
    if (c.IsPartUnderHardwareControl(2) || (settingsOpen && shortcutPart == 1))
        c.StepPartOctaveOrTranspose(2, step, transpose);
}

void ReservedReactions::HandlePartButton(int32_t button, float value)
{
    ReservedReactionHost& c = mHost;
    if (c.GetPresetBrowsing() == nullptr || button < 0 || button > 2)
        return;
    JuceKorvaneLib::KeyboardPresetBrowser* found = c.GetPresetBrowsing()->FindKeyboardBrowser();
    if (found == nullptr)
    {
        KLOG("controllers", kLogError, "HandlePartButton: ", PresetBrowsing::kNoBrowserText);
        return;
    }
    auto& browser = *found;
    browser.CompleteInitialization();
    if (value > 0.0f)
    {
        static const char* const kNames[] = {"Live", "Part 1", "Part 2"};
        c.Announce(std::string("Select ") + kNames[button]);
        c.GetPresetBrowsing()->RecordUsage(kUsageCategory, "Pressed", {kNames[button]});
    }
    browser.SetPartButtonHeld(static_cast<std::size_t>(button), value > 0.0f);
}

void ReservedReactions::HandlePartTabButton(float value)
{
    ReservedReactionHost& c = mHost;
    if (value > 0.5f)
    {
        c.StartControllerTimer(kLongPressTimer, kLongPressMs);
        return;
    }
    ReservedReactionState& state = mState;
    if (state.mLongPressFired)
    {
        if (c.IsMultiPartCondition() && c.GetKeyboardScreen() != nullptr)
        {
            c.GetKeyboardScreen()->SelectSlot(0);
            c.GetKeyboardScreen()->ShowPartRanges();
        }
        state.mLongPressFired = false;
    }
    else if (c.GetControllerModelName() != kClavixEssentialMk3 || c.IsMultiPartCondition()
             || !c.HasProcessingMidiOutput())
        c.CyclePartControl();
    else if (c.GetKeyboardScreen() != nullptr)
    {
        const auto parts = c.GetPresetBrowsing() != nullptr ? c.GetPresetBrowsing()->GetMultiEditingState()
                                                     : JuceKorvaneLib::IPresetManager::MultiEditingState {};
        c.GetKeyboardScreen()->ShowNotice(parts.mPartSet[0] || parts.mPartSet[1] ? "Single part" : "No Part",
                                     "Long press to edit", 0);
    }
    c.StopControllerTimer(kLongPressTimer);
}

// ----- The save button -----------------------------------------------------------------------

void ReservedReactions::HandleSaveButton(float value, int32_t origin)
{
    ReservedReactionHost& c = mHost;
    if (c.GetPresetBrowsing() == nullptr)
        return;
    const auto lightOff = [&c] {
        if (c.GetKeyboardScreen() != nullptr)
            c.GetKeyboardScreen()->SetHardwareButtonLed(false);
    };
    if (!c.GetPresetBrowsing()->CanSaveCurrentPreset())
    {
        lightOff();
        return;
    }
    if (!c.GetPresetBrowsing()->IsModified() && !c.GetPresetBrowsing()->CanSaveUnmodifiedPreset())
    {
        lightOff();
        return;
    }
    if (c.GetKeyboardScreen() != nullptr)
        c.GetKeyboardScreen()->SetHardwareButtonLed(value > 0.5f);
    if (origin == kOriginHostMidi && value > 0.5f)
        if (auto* browser = c.GetPresetBrowsing()->FindKeyboardBrowser())
            browser->SaveCurrentPresetFromToolbar();
}

// ----- Key lights ----------------------------------------------------------------------------

void ReservedReactions::SendKeyLightColours(const ReservedNameIds& ids, const std::string& changed)
{
    ReservedReactionHost& c = mHost;
    NKSHostNotifier& nks = *mState.mNks;
    const auto send = [&nks](int32_t first, int32_t last, int32_t colour) {
        for (int32_t note = std::max(first, 0); note <= std::min(last, 127); ++note)
        {
            const uint8_t bytes[2] = {static_cast<uint8_t>(note), static_cast<uint8_t>(colour)};
            nks.Notify(NKSHostNotifier::kKeyColour, bytes, 2);
        }
    };
    constexpr int32_t kZone1 = 1, kZone2 = 6, kZone3 = 10, kNeutral = 16, kOutside = 17;
    // A partner parameter the instrument lacks counts as 0, the split mode as on.
    const auto valueOf = [&c, &ids](const char* name, float missing) {
        const uint32_t id = ids.Find(name);
        return id == kNoParamId ? missing : c.GetParamFloatValue(id);
    };

    if (changed == Names::kFirstPlayableNote)
    {
        const uint32_t id = ids.Find(Names::kFirstPlayableNote);
        const int32_t k = EntryIndex(c.GetParamFloatValue(id), c.GetParamDescriptor(id).GetItems().size());
        send(0, k - 1, kOutside);
        return;
    }
    if (changed == Names::kSplitMode || changed == Names::kSplitPoint)
    {
        if (changed == Names::kSplitMode && ids.Find(Names::kSplitPoint) == kNoParamId)
        {
            send(0, 127, kNeutral);
            return;
        }
        if (valueOf(Names::kSplitMode, 1.0f) != 0.0f)
        {
            const auto s = static_cast<int32_t>(valueOf(Names::kSplitPoint, 0.0f) * 128.0f);
            send(0, std::min(s, 127), kZone1);
            send(s, 127, kZone2);
        }
        else
            send(0, 127, kNeutral);
        return;
    }
    if (changed == Names::kBassOnOff || changed == Names::kGreyKeys)
    {
        send(0, 20, kOutside);
        if (valueOf(Names::kBassOnOff, 0.0f) != 0.0f)
        {
            const int32_t last = valueOf(Names::kGreyKeys, 0.0f) != 0.0f ? 59 : 47;
            send(21, last, kZone1);
            send(last + 1, 108, kZone2);
        }
        else
            send(21, 108, kNeutral);
        send(109, 127, kOutside);
        return;
    }
    // "MIDI Mode", "Lower Split", "Upper Split": all three are needed.
    if (ids.Find(Names::kMidiMode) == kNoParamId || ids.Find(Names::kLowerSplit) == kNoParamId
        || ids.Find(Names::kUpperSplit) == kNoParamId)
        return;
    const bool modeChanged = changed == Names::kMidiMode;
    const auto mode = static_cast<int32_t>(std::lround(valueOf(Names::kMidiMode, 0.0f) * 4.0f));
    if (mode < 0 || mode > 4)
    {
        if (modeChanged)
        {
            send(0, 127, kOutside);
            send(0, 127, kNeutral);
        }
        return;
    }
    if (mode == 1)
    {
        send(0, 127, kOutside);
        const auto lower = static_cast<int32_t>(std::lround(valueOf(Names::kLowerSplit, 0.0f) * 129.0f)) - 1;
        const auto upper = static_cast<int32_t>(std::lround(valueOf(Names::kUpperSplit, 0.0f) * 129.0f)) - 1;
        const int32_t l = std::max(lower, 36);
        const int32_t u = std::max(upper, 36);
        send(36, std::min(l, 49) - 1, kZone3);
        send(l, std::min(u, 85) - 1, kZone1);
        if (u <= 84)
            send(u, 84, kZone2);
        return;
    }
    if (!modeChanged)
        return;
    send(0, 127, kOutside);
    if (mode == 2)
        send(36, 48, kZone3);
    else if (mode == 3)
        send(36, 84, kZone1);
    else
        send(36, 84, kZone2);
}
void ReservedReactions::SetNksNotifier(std::unique_ptr<NKSHostNotifier> notifier)
{
    mState.mNks = notifier != nullptr ? std::move(notifier) : std::make_unique<NKSHostNotifier>();
    mState.mNks->SetVst3Host(mState.mNksHost.get());
}

void ReservedReactions::AttachNksHost(Steinberg::FUnknown* context)
{
    Steinberg::IPtr<nks::INKSHost> host;
    if (context != nullptr)
    {
        nks::INKSHost* queried = nullptr;
        if (context->queryInterface(nks::INKSHost::iid, reinterpret_cast<void**>(&queried)) == Steinberg::kResultOk)
            host = Steinberg::owned(queried);
    }
    mState.mNksHost = host;
    mState.mNks->SetVst3Host(host.get());
}

void ReservedReactions::DetachNksHost()
{
    mState.mNks->SetVst3Host(nullptr);
    mState.mNksHost = nullptr;
}
} // namespace Korvane::WrapperLib
