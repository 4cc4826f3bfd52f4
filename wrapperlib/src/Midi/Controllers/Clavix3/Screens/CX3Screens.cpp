#include "Midi/Controllers/Clavix3/Screens/CX3Screens.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/OutputHWManager.h"
#include "Midi/ScreenText.h"

#include <CLog.h>
#include <Preset/vocabulary/InstrumentTable.h>
#include <PresetBrowser/controller/PresetBrowserController.h>

#include <cctype>
#include <climits>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;
using JuceKorvaneLib::PresetBrowserController;

int32_t LeadingInteger(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0)
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int64_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0)
    {
        value = std::min<int64_t>(value * 10 + (text[at++] - '0'), int64_t {INT32_MAX} + 1);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// ----- CX3BrowsePresetsScreen ------------------------------------------------------------------

CX3BrowsePresetsScreen::CX3BrowsePresetsScreen(std::string_view name, OutputHWManager& manager) : CX3Screen2L(name, manager)
{
    if (MidiControllerBrowser* browser = GetBrowser())
        mPresetChanged = browser->mPresetChangedSignal.connect([this] { UpdateFromShownPreset(); });
    RegisterSlot<void(int)>("SetSelectedIcon", e_void_int, [this](int v) {
        mSelectedIcon = v >= 0 && v <= 2 ? static_cast<uint16_t>(v) : 0;
        Display(false);
    });
}

CX3BrowsePresetsScreen::~CX3BrowsePresetsScreen()
{
    ReleaseLifeToken();
}

void CX3BrowsePresetsScreen::UpdateFromShownPreset()
{
    MidiControllerBrowser* browser = GetBrowser();
    if (browser == nullptr)
        return;
    OutputHWManager& manager = browser->GetManager();
    const JuceKorvaneLib::PresetData& shown = manager.GetShownPreset();
    const JuceKorvaneLib::PresetDataId& id = shown.mId;
    SetLineTextCut(0, manager.GetPresetNameForScreen(shown));
    const int32_t first = id.mInstrumentId == 60 ? id.mInstrumentPart1 : id.mInstrumentId;
    mLeftIcon = GetInstrumentIcon(first);
    mRightIcon = GetInstrumentIcon(id.mInstrumentPart2);
    if (!mIsHotswapSlot)
        SetLineTextCut(1, ToScreenText(id.mSubtype.empty() ? id.mType : id.mSubtype));
    Display(false);
}

bool CX3BrowsePresetsScreen::HandleEvent(const SysexEvent& event)
{
    MidiControllerBrowser* browser = GetBrowser();
    if (browser == nullptr)
        return false;
    OutputHWManager& manager = browser->GetManager();
    if (event.mKind == SysexEvent::kEncoderTurn)
    {
        manager.SelectPresetByOffset(event.mSteps, false);
        return true;
    }
    if (event.mKind == SysexEvent::kValidate)
    {
        if (event.mPressed == 0)
        {
            if (mIsHotswapSlot)
                manager.ValidateHighlightedPreset(false);
            else
                manager.SelectPresetByOffset(0, true);
        }
        return true;
    }
    return false;
}

// ----- CX3BrowseFiltersScreen ------------------------------------------------------------------

namespace
{
struct FilterModeInfo
{
    const char* category;
    const char* title;
};
constexpr FilterModeInfo kFilterModes[5] = {
    {"Types", "TYPES"}, {nullptr, nullptr}, {"Instruments", "INSTRUMENTS"}, {"Genres", "GENRES"}, {"Sound Banks", "BANKS"}};

int32_t InstrumentIndexOfRow(const std::string& text)
{
    const uint32_t id = JuceKorvaneLib::GetInstrumentIdByName(text);
    return id < 102 ? static_cast<int32_t>(id) : 0;
}
} // namespace

CX3BrowseFiltersScreen::CX3BrowseFiltersScreen(std::string_view name, OutputHWManager& manager)
    : CX3ListView(name, "TYPES", manager), mManager(manager)
{
    mShownConnection = mShownSignal.connect([this] { RunGuarded("CX3BrowseFiltersScreen::RefreshContents", [this] { RefreshContents(); }); });
    if (MidiControllerBrowser* browser = GetBrowser())
        mFilterConnection = browser->mFilterInfoSignal.connect([this](const JuceKorvaneLib::FilterInfo& info) { OnFilterInfo(info); });
}

CX3BrowseFiltersScreen::~CX3BrowseFiltersScreen()
{
    ReleaseLifeToken();
}

void CX3BrowseFiltersScreen::RefreshContents()
{
    mState.mTitle = mFilteringMode == kSubtypes ? mSelectedType : kFilterModes[mFilteringMode].title;
    ClearItems();
    if (mFilteringMode == kSubtypes)
        mState.mDefaultItemIcon = GetFilterTypeIcon(mSelectedType);
    else
        mState.mDefaultItemIcon.reset();
    std::vector<std::string> rows;
    PresetBrowserController* browser = mManager.FindBrowserController("CX3BrowseFiltersScreen::RefreshContents");
    if (browser == nullptr)
        return; // stays disabled and empty until a later rebuild succeeds
    switch (mFilteringMode)
    {
    case kTypes: rows = browser->GetTypesController().GetVisibleItemNames(); break;
    case kSubtypes: rows = browser->GetSubtypesController().GetSubtypesOfType(mSelectedType); break;
    case kInstruments: rows = browser->GetVariationsController().GetVisibleItemNames(); break;
    case kBanks: rows = browser->GetPacksController().GetVisibleItemNames(); break;
    case kGenres:
    default: break; // no filter list stands behind the genres: the list stays empty
    }
    for (const std::string& row : rows)
    {
        if (row.empty())
            continue;
        std::optional<uint16_t> icon;
        if (mFilteringMode == kTypes)
            icon = GetFilterTypeIcon(row);
        else if (mFilteringMode == kInstruments)
            icon = GetInstrumentIcon(InstrumentIndexOfRow(row));
        AddItem({ToScreenText(row), {}, icon});
    }
    mState.mEnabled = true;
    Display(false);
}

void CX3BrowseFiltersScreen::OnFilterInfo(const JuceKorvaneLib::FilterInfo& info)
{
    SetFilteringModeFromString(info.mCategory);
    SetSelected(info.mItem);
}

void CX3BrowseFiltersScreen::SetFilteringModeFromString(const std::string& name)
{
    for (int32_t mode = 0; mode < 5; ++mode)
        if (kFilterModes[mode].category != nullptr && name == kFilterModes[mode].category)
        {
            if (mode != mFilteringMode)
            {
                mFilteringMode = mode;
                RefreshContents();
            }
            return;
        }
    if (mFilteringMode == kSubtypes)
        return;
    if (mFilteringMode != kTypes)
    {
        KLOG("controllers", kLogError, "Cannot set filtering mode to ", name, ": unknown mode");
        return;
    }
    PresetBrowserController* browser = mManager.FindBrowserController("SetFilteringModeFromString");
    if (browser == nullptr)
        return;
    const std::vector<std::string> types = browser->GetTypesController().GetVisibleItemNames();
    if (std::find(types.begin(), types.end(), name) == types.end())
    {
        KLOG("controllers", kLogError, "Cannot set filtering mode to ", name, ": unknown type");
        return;
    }
    KLOG("controllers", kLogDebug, "Setting selected type: ", name);
    mSelectedType = name;
    mFilteringMode = kSubtypes;
    RefreshContents();
}

void CX3BrowseFiltersScreen::SetSelected(const std::string& name)
{
    const std::string shown = ToScreenText(name);
    const auto& items = mState.mItems;
    const auto found = std::find_if(items.begin(), items.end(), [&shown](const auto& item) { return item.mText == shown; });
    if (found == items.end())
    {
        KLOG("controllers", kLogError, "Filter ", name, " not found in list view");
        return;
    }
    const auto index = static_cast<uint64_t>(found - items.begin());
    const uint64_t from = mState.mSelectedIndex;
    if (index == from)
        return;
    mState.mSelectedIndex = index;
    MoveSelection(mState, from, index);
    mSelectionChanged(from, index);
}

bool CX3BrowseFiltersScreen::HandleEvent(const SysexEvent& event)
{
    if (GetBrowser() == nullptr)
        return CX3ListView::HandleEvent(event);
    if (event.mKind == SysexEvent::kBack)
        return event.mPressed != 0 && mManager.OnFilterValidate();
    if (event.mKind == SysexEvent::kValidate)
    {
        mManager.SetHardwareFilterBrowsing(event.mPressed != 0);
        return true;
    }
    if (event.mKind == SysexEvent::kEncoderTurn)
    {
        mManager.StepFilterBrowsing(event.mSteps, event.mFraction);
        return true;
    }
    return false;
}

// ----- Control screens -------------------------------------------------------------------------

CX3ParamControlScreen::CX3ParamControlScreen(std::string_view name, OutputHWManager& manager) : CX3Screen2L(name, manager)
{
    RegisterSlot<void(int)>("SetActiveControl", e_void_int, [this](int part) {
        if (static_cast<uint32_t>(part) < GetPartCount())
        {
            SetCurrentPart(static_cast<uint32_t>(part));
            Refresh();
        }
        else
            KLOG("controllers", kLogError, "[SYXML] CX3 Param Control Screen ", GetName(),
                 " - Trying to update the active control with a non existing value ", part);
    });
    RegisterSlot<void(int, int)>("SetControlActiveParam", e_void_int_int, [this](int part, int state) {
        if (static_cast<uint32_t>(part) < GetPartCount() && static_cast<uint32_t>(state) < GetStateCount())
        {
            SetControlState(static_cast<uint32_t>(part), static_cast<uint32_t>(state));
            Refresh();
        }
        else
            KLOG("controllers", kLogError, "[SYXML] CX3 Param Control Screen ", GetName(),
                 " - Trying to set an active parameter that does not exists ", state, " for control ", part);
    });
    RegisterSlot<void(const std::string&, int, int)>("SetParamValue", e_void_string_int_int,
                                                     [this](const std::string& text, int part, int control) {
                                                         if (static_cast<uint32_t>(part) < GetPartCount()
                                                             && GetControlState(static_cast<uint32_t>(part))
                                                                 == static_cast<uint32_t>(control + 1))
                                                             SetPartText(static_cast<uint32_t>(part), text);
                                                     });
}

void CX3ParamControlScreen::InitAfterBuild(SysexShared&)
{
    mDefaultLine1 = GetLine(0);
    mDefaultLine2 = GetLine(1);
}

void CX3ParamControlScreen::Refresh()
{
    const int32_t p = GetCurrentPart();
    if (p < 0 || static_cast<uint32_t>(p) >= GetPartCount())
        return;
    const uint32_t part = static_cast<uint32_t>(p);
    const uint32_t s = GetControlState(part);
    TextLine& line1 = GetLine(0);
    TextLine& line2 = GetLine(1);
    if (s != 0)
    {
        mLeftIcon.reset();
        line1.mColourGiven = false;
        line2.mColour = mDefaultLine2.mColour;
        line2.mColourGiven = mDefaultLine2.mColourGiven;
        SetLineTextCut(0, GetPartText(part));
        SetLineTextCut(1, GetControlName(p, static_cast<int32_t>(s)));
    }
    else
    {
        mLeftIcon = GetTitleIcon();
        SetLineTextCut(0, GetTitle1());
        SetLineTextCut(1, GetTitle2(part));
        line1.mColour = mDefaultLine1.mColour;
        line1.mColourGiven = mDefaultLine1.mColourGiven;
        line2.mColourGiven = false;
    }
    mAlternateLayout = s != 0;
    Display(false);
}

void CX3ParamControlScreen::SetPartText(uint32_t part, const std::string& text)
{
    if (part >= GetPartCount() || text == GetPartText(part))
        return;
    StorePartText(part, text);
    if (static_cast<int32_t>(part) == GetCurrentPart())
        SetLineTextCut(0, text);
    Display(false);
}

bool CX3ParamControlScreen::HandleEvent(const SysexEvent& event)
{
    const int32_t current = GetCurrentPart();
    if (current >= 0 && IsIdle(static_cast<uint32_t>(current))
        && (event.mKind == SysexEvent::kEncoderTurn || event.mKind == SysexEvent::kValidate))
        return true;
    if (event.mKind == SysexEvent::kBack && event.mPressed != 0)
    {
        MidiControllerBrowser* browser = GetBrowser();
        if (browser == nullptr)
            return false;
        browser->ShowPresetBrowsing();
        return true;
    }
    return false;
}

std::string CX3KeyboardSettingsScreen::GetControlName(int32_t, int32_t state) const
{
    static const char* const kNames[5] = {"", "LOW KEY", "HIGH KEY", "TRANSPOSE", "OCTAVE"};
    return state >= 1 && state <= 4 ? kNames[state] : "";
}

std::string CX3EditPresetScreen::GetControlName(int32_t part, int32_t state) const
{
    static const char* const kPartNames[5] = {"", "PAN", "VOLUME", "", ""};
    static const char* const kMasterNames[5] = {"", "BASS", "MID", "TREBLE", "VOLUME"};
    if (state < 1 || state > 4)
        return "";
    return part == 2 ? kMasterNames[state] : kPartNames[state];
}

// ----- Popup -------------------------------------------------------------------------------------

CX3Popup::CX3Popup(std::string_view name, OutputHWManager& manager) : CX3Screen2L(name, manager)
{
    SetOnRequestMode(true);
    RegisterSlot<void(const std::string&)>("SetParamValueColor", e_void_string, [this](const std::string& text) {
        // Only a text of hexadecimal digits (with an optional "#" or "0x") is a colour.
        std::size_t start = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 2 : (text.rfind('#', 0) == 0 ? 1 : 0);
        uint64_t value = 0;
        bool valid = start < text.size();
        for (std::size_t i = start; i < text.size() && valid; ++i)
        {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            valid = digit >= 0;
            value = (value << 4) | static_cast<uint64_t>(digit < 0 ? 0 : digit);
        }
        if (!valid)
        {
            KLOG("controllers", kLogWarning, "CX3Popup ", GetName(), ": not a colour: ", text);
            return;
        }
        mParamColour = static_cast<uint32_t>(value & 0xFFFFFFFFu);
    });
    RegisterSlot<void()>("DisplayPopup", e_void_void, [this] {
        RequestDisplay();
        Display(true);
    });
}

int32_t CX3Popup::KindOf(const std::string& eventType)
{
    return eventType == "param-value" ? kParamValue : eventType == "split-point" ? kSplitPoint
                                                    : eventType == "transpose-event" ? kPartShift : kNone;
}

bool CX3Popup::HandleEvent(const SysexEvent& event)
{
    const int32_t wanted = mKind == kParamValue ? SysexEvent::kParameter
        : mKind == kSplitPoint                  ? SysexEvent::kSplitPoint
        : mKind == kPartShift                   ? SysexEvent::kPartShift
                                                : -1;
    if (wanted < 0 || event.mKind != wanted)
        return false;
    if (event.mKind == SysexEvent::kParameter)
    {
        mNotKnobTakeover = event.mNotKnobTakeover != 0;
        mParamName = event.NameText();
        mParamValueText = event.ValueText();
        mParamValue = event.mValue;
    }
    else if (event.mKind == SysexEvent::kSplitPoint)
    {
        mSplitValue = static_cast<uint16_t>(event.mNote | (event.mOn << 8));
        GetLine(1).mText = event.mOn == 0 ? "OFF" : "ON";
    }
    else
    {
        mShiftPart = event.mPart;
        mShiftText = event.ValueText();
        mShiftTransposition = event.mTransposition != 0;
    }
    RequestDisplay();
    Display(true);
    return true;
}

void CX3Popup::DisplayImpl()
{
    SysexBytes bytes;
    if (mKind == kPartShift)
    {
        TextLine line1 = GetLine(0);
        line1.mText = std::string(CutAtLineFeed("Part " + std::to_string(mShiftPart) + (mShiftTransposition ? " - Transp" : " - Oct")));
        TextLine line2 = GetLine(1);
        line2.mText = std::string(CutAtLineFeed(ToScreenText(mShiftText)));
        if (MidiControllerBrowser* browser = GetBrowser())
        {
            line2.mColour = browser->GetSlotColour(mShiftPart);
            line2.mColourGiven = true;
        }
        const int32_t shift = LeadingInteger(mShiftText);
        bytes = BuildTwoLineIconMessage(line1, line2, shift > 0 ? 83 : shift == 0 ? 82 : 81);
    }
    else if (mKind == kSplitPoint)
    {
        TextLine line1 = GetLine(0);
        line1.mText = std::string(CutAtLineFeed(line1.mText + " " + NoteName(mSplitValue & 0xFF)));
        bytes = BuildTwoLineMessage(line1, GetLine(1));
    }
    else if (mKind == kParamValue)
    {
        ParamValueRecord record;
        record.mValueText = mParamValueText;
        record.mName = mParamName;
        record.mValue = mParamValue;
        record.mColour = mParamColour;
        record.mColourGiven = true;
        record.mCommand = mNotKnobTakeover ? 29 : 28;
        bytes = BuildParamValueMessage(record);
    }
    else
        bytes = BuildTwoLineMessage(GetLine(0), GetLine(1));
    SendSysex(bytes);
}
} // namespace Korvane::WrapperLib
