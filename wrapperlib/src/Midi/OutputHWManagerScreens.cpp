// The screens that the hardware output manager draws itself: the compact keyboard's screen sets
// (presets, filters, part ranges and values, the remove question) and the line screens of the
// other keyboards. Every text is made 7-bit before it enters a message.

#include "Midi/OutputHWManager.h"

#include "Midi/ScreenText.h"
#include "Params/ParamDescriptor.h"
#include "VST3/controller/BaseController.h"

#include <Preset/manager/IPresetManager.h>
#include <Preset/vocabulary/InstrumentNames.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <UserPresets/PlaylistController.h>

#include <algorithm>
#include <cmath>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::FilterInfo;
using JuceKorvaneLib::PresetBrowserController;
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::PresetDataId;

namespace
{
int32_t NoteOfValue(float value)
{
    const float scaled = value * 128.0f;
    return std::clamp(std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0, 0, 127);
}

std::string TypeOrSubtype(const PresetDataId& id)
{
    return ToScreenText(id.mSubtype.empty() ? id.mType : id.mSubtype);
}
} // namespace

std::string OutputHWManager::GetPresetNameForScreen(const PresetData& preset)
{
    if (PresetBrowserController* browser = FindBrowserController("GetPresetNameForScreen"))
        (void)browser->GetTargetSlot();
    return preset.mId.mName.empty() ? std::string("Browse to load") : ToScreenText(preset.mId.mName);
}

std::pair<std::string, std::string> OutputHWManager::GetPlaylistTexts(bool shownDiffers)
{
    PresetBrowserController* browser = FindBrowserController("GetPlaylistTexts");
    if (browser == nullptr)
        return {};
    auto* playlists = dynamic_cast<JuceKorvaneLib::PlaylistController*>(browser->GetPlaylistController());
    if (playlists == nullptr)
        return {};
    if (shownDiffers)
        return {ToScreenText(playlists->GetCurrentSong()), ToScreenText(playlists->GetCurrentPresetDisplayInfo(true))};
    const auto [song, preset] = playlists->GetCurrentPresetInfo();
    return {ToScreenText(song), ToScreenText(preset)};
}

bool OutputHWManager::UsesPlaylistTexts(PresetBrowserController& browser) const
{
    // A preset of a playlist whose item mapping is not set up yet shows the playlist's texts too.
    const PresetDataId& id = mShownPreset.mId;
    return browser.IsBrowsingPlaylist() || (id.mPlaylistPreset != 0 && !id.mPlaylistMappingInitialized);
}

ScreenSet OutputHWManager::BuildPresetScreenSet()
{
    ScreenSet set;
    PresetBrowserController* browser = FindBrowserController("BuildPresetScreenSet");
    if (browser == nullptr)
        return set;
    JuceKorvaneLib::IPresetManager* presets = GetPresetManager();
    int32_t command = 31;
    if (presets != nullptr)
    {
        const PresetDataId& current = presets->GetCurrentPreset().mId;
        const PresetDataId& shown = mShownPreset.mId;
        if (JuceKorvaneLib::GetPresetPackPath(current, {}, current.mIsFactory) == JuceKorvaneLib::GetPresetPackPath(shown, {}, shown.mIsFactory))
            command = 28;
    }
    ScreenFields fields {{1, GetPresetNameForScreen(mShownPreset)}};
    if (mStateMachine->GetCurrentId() != CXE3Browser::kControllingPart)
    {
        if (UsesPlaylistTexts(*browser))
        {
            fields[2] = GetPlaylistTexts(mShownDiffers).first;
            fields[3] = "";
        }
        else
        {
            fields[2] = TypeOrSubtype(mShownPreset.mId);
            fields[3] = ByteField(FindCategoryIcons(mCategoryIcons, mShownPreset.mId.mType).mB);
        }
    }
    else
    {
        fields[2] = "Controlling Part " + std::to_string(mPartLedState - 1);
        fields[3] = ByteField(0);
    }
    set.mMain = BuildCommandMessage(command, fields, false);
    set.mHeader = BuildHeaderMessage(0, "");
    mStateMachine->GetCurrentState().Refresh();
    set.mButtons = BuildButtonBarMessage(mStateMachine->GetButtons());
    return set;
}

ScreenSet OutputHWManager::BuildFilterScreenSet(const FilterInfo& filter)
{
    ScreenSet set;
    const std::string entry = ToScreenText(filter.mItem);
    const std::string category = ToScreenText(filter.mCategory);
    set.mMain = BuildCommandMessage(27, {{1, entry}, {3, ByteField(FindCategoryIcons(mCategoryIcons, filter.mItem).mA)}}, false);
    set.mHeader = BuildHeaderMessage(FindCategoryIcons(mCategoryIcons, filter.mCategory).mB, category);
    set.mButtons = BuildButtonBarMessage(mStateMachine->GetButtons());
    return set;
}

std::string OutputHWManager::InstrumentNameOfShown() const
{
    const PresetDataId& id = mShownPreset.mId;
    int32_t c = id.mInstrumentId;
    if (c == 1 || c == 50 || c == 60)
    {
        if (id.mMode == 1 && (c == 60 || c == 1) && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0)
            c = 48;
        else if (id.mInstrumentPart1 != 0)
            c = id.mInstrumentPart1;
        else if (id.mInstrumentPart2 != 0)
            c = id.mInstrumentPart2;
        else if (mShownPreset.mChildren.size() >= 2)
            c = mShownPreset.mChildren[0].mInstrumentId != 0 ? mShownPreset.mChildren[0].mInstrumentId
                                                               : mShownPreset.mChildren[1].mInstrumentId;
        else
            c = 0;
    }
    if (c < 0 || c >= 102)
        return {};
    return ToScreenText(JuceKorvaneLib::GetInstrumentName(static_cast<uint32_t>(c), true));
}

std::string OutputHWManager::BuildPresetLineMessage()
{
    PresetBrowserController* browser = FindBrowserController("BuildPresetLineMessage");
    if (browser != nullptr && UsesPlaylistTexts(*browser))
    {
        const auto [text1, text2] = GetPlaylistTexts(mShownDiffers);
        return BuildLineMessage({{1, text1}, {2, text2}, {3, text1}});
    }
    const std::string instrument = InstrumentNameOfShown();
    const PresetData& current = CurrentPresetOrShown();
    const bool loaded = !mShownDiffers || current.mId.mName == mShownPreset.mId.mName;
    return BuildLineMessage({{1, instrument.empty() ? std::string("Preset") : instrument},
                             {2, (loaded ? "*" : " ") + GetPresetNameForScreen(mShownPreset)},
                             {3, TypeOrSubtype(mShownPreset.mId)},
                             {4, mShownPreset.mId.mIsLiked ? GetLikedMarker() : std::string()}});
}

void OutputHWManager::ShowPartRanges(int32_t selection, bool editing)
{
    if (!IsCompactKeyboard())
        return;
    mStateMachine->SwitchTo(CXE3Browser::kEditingParts);
    ScreenSet set;
    const uint32_t ids[4] = {FindParam("Slot1_LowNote"), FindParam("Slot1_HighNote"), FindParam("Slot2_LowNote"),
                             FindParam("Slot2_HighNote")};
    if (std::none_of(std::begin(ids), std::end(ids), [](uint32_t id) { return id == kNoParamId; }))
    {
        int32_t notes[4];
        for (int i = 0; i < 4; ++i)
            notes[i] = NoteOfValue(mOwner->GetParamFloatValue(ids[i]));
        set.mMain = BuildCommandMessage(29, {{1, ByteField(notes[0])}, {2, ByteField(notes[1])}, {3, ByteField(notes[2])},
                                             {4, ByteField(notes[3])}, {5, ByteField(selection)}, {6, ByteField(editing ? 1 : 0)}},
                                        false);
        std::string title;
        if (editing)
        {
            static const char* const kBoundaries[4] = {"Part 1 Start: ", "Part 1 Stop: ", "Part 2 Start: ", "Part 2 Stop: "};
            title = kBoundaries[std::clamp(selection, 0, 3)] + NoteName(notes[std::clamp(selection, 0, 3)]);
        }
        else if (notes[2] == notes[1] + 1)
            title = "Split Point: " + NoteName(notes[1]);
        else if (notes[0] == notes[3] + 1)
            title = "Split Point: " + NoteName(notes[0]);
        else
            title = "Multi Part";
        set.mHeader = BuildHeaderMessage(0, title);
    }
    mStateMachine->GetCurrentState().Refresh();
    set.mButtons = BuildButtonBarMessage(mStateMachine->GetButtons());
    SendScreenSet(set);
    UpdatePartLEDState();
    mRangeSelection = selection;
    mRangeEditing = editing;
}

void OutputHWManager::ShowPartValue(int32_t part, const std::string& valueText)
{
    if (!IsCompactKeyboard())
        return;
    ScreenSet set;
    set.mMain = BuildCommandMessage(30, {{1, "Midi Ch."}, {2, ToScreenText(valueText)}}, false);
    set.mHeader = BuildHeaderMessage(0, "Editing part " + std::to_string(part));
    mStateMachine->GetCurrentState().Refresh();
    set.mButtons = BuildButtonBarMessage(mStateMachine->GetButtons());
    SendScreenSet(set);
}

void OutputHWManager::ShowPartOctavePage(int32_t part)
{
    if (!IsCompactKeyboard())
        return;
    const uint32_t id = part == 1 ? FindParam("Slot1_TransposeOctave") : part == 2 ? FindParam("Slot2_TransposeOctave") : kNoParamId;
    std::string text = "0";
    if (id != kNoParamId)
    {
        const float scaled = mOwner->GetParamFloatValue(id) * 8.0f;
        text = std::to_string((std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0) - 4);
    }
    ScreenSet set;
    set.mMain = BuildCommandMessage(30, {{1, "Octave"}, {2, text}}, false);
    set.mHeader = BuildHeaderMessage(0, "Editing part " + std::to_string(part));
    mStateMachine->GetCurrentState().Refresh();
    set.mButtons = BuildButtonBarMessage(mStateMachine->GetButtons());
    SendScreenSet(set);
}

void OutputHWManager::ShowPartChannelPage(int32_t part)
{
    if (!IsCompactKeyboard())
        return;
    const uint32_t id = part == 1 ? FindParam("Slot1_MidiChannel") : part == 2 ? FindParam("Slot2_MidiChannel") : kNoParamId;
    std::string text = "0";
    if (id != kNoParamId)
    {
        const float scaled = mOwner->GetParamFloatValue(id) * 16.0f;
        const int32_t index = std::isfinite(scaled) ? static_cast<int32_t>(scaled) : 0;
        const auto& items = mOwner->GetParamDescriptor(id).GetItems();
        text = index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)]
                                                                             : std::to_string(index);
    }
    ShowPartValue(part, text);
}

void OutputHWManager::ShowRemovePart2Question()
{
    if (!IsCompactKeyboard())
        return;
    ScreenSet set;
    set.mMain = BuildCommandMessage(26, {{1, "Remove Part 2 ?"}, {3, ByteField(10)}}, false);
    mStateMachine->GetCurrentState().Refresh();
    set.mButtons = BuildButtonBarMessage(mStateMachine->GetButtons());
    SendScreenSet(set);
}
} // namespace Korvane::WrapperLib
