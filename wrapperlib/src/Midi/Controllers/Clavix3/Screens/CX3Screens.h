#pragma once
// The screens of the third-generation keyboard: the preset being browsed, the filter list of the
// preset browser, the keyboard-settings and preset-edit screens of the parts, and the popup of
// knob values, split points and part shifts.

#include "Midi/Controllers/Clavix3/CX3ListView.h"

#include <array>

namespace Korvane::JuceKorvaneLib
{
struct BrowserDisplayRecord;
}

namespace Korvane::WrapperLib
{
/// Shows the highlighted preset: its name, its subtype or type, the icons of its instruments.
class CX3BrowsePresetsScreen : public CX3Screen2L
{
public:
    CX3BrowsePresetsScreen(std::string_view name, OutputHWManager& manager);
    ~CX3BrowsePresetsScreen() override;
    void UpdateFromShownPreset();
    bool HandleEvent(const SysexEvent& event) override;
    bool mIsHotswapSlot = false;

private:
    boost::signals2::scoped_connection mPresetChanged;
};

/// Mirrors the preset browser's filter list (types, a type's subtypes, instruments, banks).
class CX3BrowseFiltersScreen : public CX3ListView<CX3NoPayload>
{
public:
    enum Mode : int32_t
    {
        kTypes = 0,
        kSubtypes = 1,
        kInstruments = 2,
        kGenres = 3,
        kBanks = 4
    };
    CX3BrowseFiltersScreen(std::string_view name, OutputHWManager& manager);
    ~CX3BrowseFiltersScreen() override;
    void RefreshContents() override;
    bool SelectElement(uint64_t) override { return true; }
    bool HandleEvent(const SysexEvent& event) override;
    void OnFilterInfo(const JuceKorvaneLib::BrowserDisplayRecord& info);
    void SetFilteringModeFromString(const std::string& name);
    void SetSelected(const std::string& name);
    int32_t GetFilteringMode() const { return mFilteringMode; }
    const std::string& GetSelectedType() const { return mSelectedType; }

private:
    int32_t mFilteringMode = kTypes;
    std::string mSelectedType;
    OutputHWManager& mManager;
    boost::signals2::scoped_connection mShownConnection;
    boost::signals2::scoped_connection mFilterConnection;
};

/// A screen that shows, for one part (or the master section), either a title or the control
/// being edited with its value.
class CX3ParamControlScreen : public CX3Screen2L
{
public:
    CX3ParamControlScreen(std::string_view name, OutputHWManager& manager);
    void InitAfterBuild(SysexShared& shared) override;
    bool HandleEvent(const SysexEvent& event) override;

    virtual int32_t GetCurrentPart() const = 0;
    virtual uint32_t GetPartCount() const = 0;
    virtual void SetCurrentPart(uint32_t part) = 0;
    virtual uint32_t GetControlState(uint32_t part) const = 0;
    virtual uint32_t GetStateCount() const { return 5; }
    virtual void SetControlState(uint32_t part, uint32_t state) = 0;
    virtual bool IsIdle(uint32_t part) const { return part < GetPartCount() && GetControlState(part) == 0; }
    virtual void Refresh();
    virtual std::string GetPartText(uint32_t part) const = 0;
    virtual void SetPartText(uint32_t part, const std::string& text);
    virtual std::string GetControlName(int32_t part, int32_t state) const = 0;

protected:
    /// The titles of the idle screen: line 1, line 2 of part `part` and the screen icon.
    virtual std::string GetTitle1() const = 0;
    virtual std::string GetTitle2(uint32_t part) const = 0;
    virtual uint16_t GetTitleIcon() const = 0;
    virtual void StorePartText(uint32_t part, const std::string& text) = 0;

private:
    TextLine mDefaultLine1;
    TextLine mDefaultLine2;
};

/// Key range, transposition and octave of the two parts.
class CX3KeyboardSettingsScreen : public CX3ParamControlScreen
{
public:
    using CX3ParamControlScreen::CX3ParamControlScreen;
    int32_t GetCurrentPart() const override { return mCurrentPart; }
    uint32_t GetPartCount() const override { return 2; }
    void SetCurrentPart(uint32_t part) override
    {
        if (part < 2)
            mCurrentPart = static_cast<int32_t>(part);
    }
    uint32_t GetControlState(uint32_t part) const override { return part < 2 ? mStates[part] : 5; }
    void SetControlState(uint32_t part, uint32_t state) override
    {
        if (part < 2 && state <= 4)
            mStates[part] = state;
    }
    std::string GetPartText(uint32_t part) const override { return part < 2 ? mTexts[part] : std::string(); }
    std::string GetControlName(int32_t part, int32_t state) const override;

protected:
    std::string GetTitle1() const override { return "KEYBOARD SETTINGS"; }
    std::string GetTitle2(uint32_t part) const override { return "EDITING PART " + std::to_string(part + 1); }
    uint16_t GetTitleIcon() const override { return 66; }
    void StorePartText(uint32_t part, const std::string& text) override { mTexts[part] = text; }

private:
    int32_t mCurrentPart = 0;
    std::array<uint32_t, 2> mStates {};
    std::array<std::string, 2> mTexts;
};

/// Pan and volume of the two parts, and the master section's tone and volume.
class CX3EditPresetScreen : public CX3ParamControlScreen
{
public:
    using CX3ParamControlScreen::CX3ParamControlScreen;
    int32_t GetCurrentPart() const override { return mCurrentPart; }
    uint32_t GetPartCount() const override { return 3; }
    void SetCurrentPart(uint32_t part) override
    {
        if (part < 3)
            mCurrentPart = static_cast<int32_t>(part);
    }
    uint32_t GetControlState(uint32_t part) const override { return part < 3 ? mStates[part] : 5; }
    void SetControlState(uint32_t part, uint32_t state) override
    {
        if (part < 3 && state < 5)
            mStates[part] = state;
    }
    std::string GetPartText(uint32_t part) const override { return part < 3 ? mTexts[part] : std::string(); }
    std::string GetControlName(int32_t part, int32_t state) const override;

protected:
    std::string GetTitle1() const override { return "PRESET EDIT"; }
    std::string GetTitle2(uint32_t part) const override
    {
        return part == 2 ? std::string("EDITING MASTER") : "EDITING PART " + std::to_string(part + 1);
    }
    uint16_t GetTitleIcon() const override { return 77; }
    void StorePartText(uint32_t part, const std::string& text) override { mTexts[part] = text; }

private:
    int32_t mCurrentPart = 0;
    std::array<uint32_t, 3> mStates {};
    std::array<std::string, 3> mTexts;
};

/// A message shown in reaction to a hardware event: a knob's value, the split point, a part's
/// octave or transposition.
class CX3Popup : public CX3Screen2L
{
public:
    enum Kind : int32_t
    {
        kNone = 0,
        kParamValue = 1,
        kSplitPoint = 2,
        kPartShift = 3
    };
    CX3Popup(std::string_view name, OutputHWManager& manager);
    bool HandleEvent(const SysexEvent& event) override;
    void DisplayImpl() override;
    /// "param-value", "split-point", "transpose-event"; any other text gives no kind.
    static int32_t KindOf(const std::string& eventType);
    int32_t mKind = kNone;

private:
    bool mNotKnobTakeover = false;
    std::string mParamName;
    std::string mParamValueText;
    uint8_t mParamValue = 0;
    uint32_t mParamColour = 0;
    uint16_t mSplitValue = 0;
    int32_t mShiftPart = 0;
    std::string mShiftText;
    bool mShiftTransposition = false;
};

/// The leading decimal integer of a text (an optional sign and digits, as the C library's atoi
/// reads it), clamped to 32 bits; 0 when the text starts with none.
int32_t LeadingInteger(const std::string& text);
} // namespace Korvane::WrapperLib
