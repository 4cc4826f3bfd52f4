#pragma once
// The elements of the third-generation keyboard's screens: its eight screen buttons (plain or
// bound to a parameter), its back button and the two-line screen the browse, settings and edit
// screens are made of. Each turns its state into a property message and sends it up the tree.

#include "Midi/Controllers/SysexButton.h"
#include "Params/IMidiControllerParamListener.h"

#include <optional>

namespace Korvane::WrapperLib
{
class BaseController;

/// Button icon codes by name ("arrow-top" 1, ..., "search" 20); none for other names.
std::optional<uint16_t> CX3ButtonIcon(const std::string& name);
/// Screen icon codes ("settings" 66, "delete" 70, "edit" 77).
std::optional<uint16_t> CX3ScreenIcon(const std::string& name);
/// Style codes ("folded" 1, "active" 2, "active-tab" 3, "on" 4; else 0).
int32_t CX3ButtonStyle(const std::string& name);

class CX3SysexButton : public SysexButton
{
public:
    explicit CX3SysexButton(std::string_view name);
    void InitAfterBuild(SysexShared& shared) override;
    void DisplayImpl() override;
    bool ShouldDisplayChildren() const override { return false; }
    void SetAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared) override;
    /// First line: the active text while on (when there is one), else the text; second: empty.
    virtual std::string GetLineText(bool first) const;

    int32_t GetStyle() const { return mStyle; }
    std::optional<uint16_t> GetIcon() const { return mIcon; }
    std::optional<uint16_t> GetActiveIcon() const { return mActiveIcon; }

private:
    int32_t mStyle = 0;
    std::optional<uint16_t> mIcon;
    std::optional<uint16_t> mActiveIcon;
};

/// A screen button bound to a parameter: it shows the parameter's value as its second line, or,
/// as a state control, mirrors the parameter as its on/off state; while on it takes the
/// encoder, which moves the parameter.
class CX3SysexButtonControlled : public CX3SysexButton, public IMidiControllerParamListener
{
public:
    /// Throws CException "CX3SysexButtonControlled - Unknown parameter for comp <name>" for -1.
    CX3SysexButtonControlled(std::string_view name, int32_t paramId, BaseController* controller);
    ~CX3SysexButtonControlled() override;

    bool HandleEvent(const SysexEvent& event) override;
    void SetToggleState(bool on, bool notify) override;
    void SetAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared) override;
    std::string GetLineText(bool first) const override;
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override;

    const std::string& GetValueText() const { return mValueText; }
    bool IsStateControl() const { return mStateControl; }

private:
    BaseController* mOwner;
    std::string mValueText;
    int32_t mParamId;
    bool mUnit = false;
    bool mStateControl = false;
    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_string_int> mValueSignal;
};

/// Follows the keyboard's back control: its on/off state is the control's pressed flag.
class CX3BackButton : public SysexButton
{
public:
    explicit CX3BackButton(std::string_view name) : SysexButton(name, std::nullopt) {}
    bool HandleEvent(const SysexEvent& event) override;
};

/// A screen of the keyboard bound to its browser.
class CX3SysexScreen : public SysexScreen
{
public:
    using SysexScreen::SysexScreen;
};

/// Two text lines with optional colours and icons.
class CX3Screen2L : public CX3SysexScreen
{
public:
    CX3Screen2L(std::string_view name, OutputHWManager& manager);
    /// "text-l1", "text-l2", "color-l1", "color-l2", "icon-left", "icon-right".
    void ParseLineAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared);
    void DisplayImpl() override;

    TextLine& GetLine(int32_t line) { return line == 0 ? mLine1 : mLine2; }
    const TextLine& GetLine(int32_t line) const { return line == 0 ? mLine1 : mLine2; }
    void SetLineTextCut(int32_t line, const std::string& text);
    std::optional<uint16_t> mLeftIcon;
    std::optional<uint16_t> mRightIcon;
    uint16_t mSelectedIcon = 0;
    bool mAlternateLayout = false;

private:
    TextLine mLine1;
    TextLine mLine2;
};
} // namespace Korvane::WrapperLib
