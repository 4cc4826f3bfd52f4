#include "Midi/Controllers/Clavix3/CX3Widgets.h"

#include "Midi/Controllers/SysexShared.h"
#include "Midi/ScreenText.h"
#include "VST3/controller/BaseController.h"

#include "lookandfeel/AColour.h"
#include <CException.h>
#include <CLog.h>
#include <Utils/XMLUtils.h>

#include <map>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;

std::optional<uint16_t> CX3ButtonIcon(const std::string& name)
{
    static const std::map<std::string, uint16_t> kIcons {{"arrow-top", 1},       {"arrow-bottom", 2},    {"validate", 15},
                                                         {"delete", 16},         {"favorite-empty", 17}, {"favorite-filled", 18},
                                                         {"search", 20}};
    const auto found = kIcons.find(name);
    return found != kIcons.end() ? std::optional<uint16_t>(found->second) : std::nullopt;
}

std::optional<uint16_t> CX3ScreenIcon(const std::string& name)
{
    static const std::map<std::string, uint16_t> kIcons {{"settings", 66}, {"delete", 70}, {"edit", 77}};
    const auto found = kIcons.find(name);
    return found != kIcons.end() ? std::optional<uint16_t>(found->second) : std::nullopt;
}

int32_t CX3ButtonStyle(const std::string& name)
{
    static const std::map<std::string, int32_t> kStyles {{"folded", 1}, {"active", 2}, {"active-tab", 3}, {"on", 4}};
    const auto found = kStyles.find(name);
    return found != kStyles.end() ? found->second : 0;
}

// ----- CX3SysexButton ----------------------------------------------------------------------------

CX3SysexButton::CX3SysexButton(std::string_view name) : SysexButton(name, std::nullopt)
{
    mHiddenSignal.connect([this] {
        if (!IsBuilt() || !GetIndex())
            return;
        PropertyMessage message;
        message.mCommand = static_cast<uint16_t>((*GetIndex() & 0xFF) + 1);
        message.mProperties[0] = PropertyValue::Byte(0);
        SendSysex(SerializePropertyMessage(message));
    });
}

void CX3SysexButton::SetAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared)
{
    SysexButton::SetAttributes(node, shared);
    mStyle = CX3ButtonStyle(XMLUtils::GetAttributeString("style", &node, nullptr, shared.mStringConstants));
    mIcon = CX3ButtonIcon(XMLUtils::GetAttributeString("icon", &node, nullptr, shared.mStringConstants));
    mActiveIcon = CX3ButtonIcon(XMLUtils::GetAttributeString("icon-active", &node, nullptr, shared.mStringConstants));
    if (!mActiveIcon && mIcon)
        mActiveIcon = mIcon;
}

void CX3SysexButton::InitAfterBuild(SysexShared&)
{
    if (GetIndex() && *GetIndex() > 7)
        KLOG("midi", kLogError, "assert fail  => ", "[CX3SysexButton] Index assignment must be within 1..8 (inclusive)",
             "\nat file : ", "wrapperlib/src/Midi/Controllers/Clavix3/CX3Widgets", " +", __LINE__, "\n(title=", GetName(), ")");
}

std::string CX3SysexButton::GetLineText(bool first) const
{
    if (!first)
        return {};
    return GetToggleState() && !GetActiveText().empty() ? GetActiveText() : GetText();
}

void CX3SysexButton::DisplayImpl()
{
    if (!GetIndex())
        return;
    const bool on = GetToggleState();
    PropertyMessage message;
    message.mCommand = static_cast<uint16_t>((*GetIndex() & 0xFF) + 1);
    const bool colourPresent = on ? HasActiveColour() : HasColour();
    const uint32_t colour = on ? GetActiveColour() : GetColour();
    const std::optional<uint16_t> icon = on ? mActiveIcon : mIcon;
    static constexpr int32_t kWithIcon[5][2] = {{10, 12}, {4, 6}, {2, 3}, {5, 7}, {11, 11}};
    static constexpr int32_t kWithoutIcon[5][2] = {{1, 1}, {4, 6}, {2, 3}, {5, 7}, {3, 3}};
    const int32_t style = mStyle >= 0 && mStyle <= 4 ? mStyle : 0;
    const int32_t state = (mIcon ? kWithIcon : kWithoutIcon)[style][on ? 1 : 0];
    message.mProperties[0] = PropertyValue::Byte(static_cast<uint32_t>(state));
    const std::string first = ToScreenText(GetLineText(true), 10);
    const std::string second = ToScreenText(GetLineText(false), 10);
    if (!mIcon)
        message.mProperties[1] = PropertyValue::Byte(static_cast<uint32_t>(1 + (second.empty() ? 0 : 1) - (first.empty() ? 1 : 0)));
    message.mProperties[2] = PropertyValue::Byte(colourPresent ? 1 : 0);
    if (icon)
        message.mProperties[3] = PropertyValue::Byte(*icon);
    if (colourPresent)
        message.mProperties[4] = PropertyValue::Colour(colour);
    if (!mIcon)
    {
        message.mProperties[5] = PropertyValue::Text(first);
        message.mProperties[6] = PropertyValue::Text(second);
    }
    SendSysex(SerializePropertyMessage(message));
}

// ----- CX3SysexButtonControlled ----------------------------------------------------------------------

CX3SysexButtonControlled::CX3SysexButtonControlled(std::string_view name, int32_t paramId, BaseController* controller)
    : CX3SysexButton(name), IMidiControllerParamListener(controller), mOwner(controller), mParamId(paramId)
{
    if (paramId == -1 || controller == nullptr)
        throw CException("CX3SysexButtonControlled - Unknown parameter for comp " + std::string(name),
                         "CX3SysexButtonControlled", 137);
    controller->AddParamListener(static_cast<uint32_t>(paramId), this);
    RegisterSignal("SendParamValueAndIndex", e_void_string_int, &mValueSignal);
}

CX3SysexButtonControlled::~CX3SysexButtonControlled()
{
    ReleaseLifeToken();
}

void CX3SysexButtonControlled::SetAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared)
{
    CX3SysexButton::SetAttributes(node, shared);
    mUnit = XMLUtils::ReadBoolAttribute("unit", &node, nullptr, mUnit, shared.mNumericConstants);
    mStateControl = XMLUtils::ReadBoolAttribute("param-control-state", &node, nullptr, mStateControl, shared.mNumericConstants);
}

std::string CX3SysexButtonControlled::GetLineText(bool first) const
{
    if (first)
        return CX3SysexButton::GetLineText(true);
    return mParamId == -1 || mStateControl ? std::string() : mValueText;
}

void CX3SysexButtonControlled::SetToggleState(bool on, bool notify)
{
    SysexButton::SetToggleState(on, notify);
    if (mStateControl)
    {
        const float v = mOwner->GetParamFloatValue(static_cast<uint32_t>(mParamId));
        if ((v > 0.5f) != on)
            mOwner->SetParamValue(kOriginController, static_cast<uint32_t>(mParamId), on ? 1.0f : 0.0f);
    }
    else if (on && GetIndex() && !mValueText.empty())
        mValueSignal(mValueText, static_cast<int>(*GetIndex()));
}

void CX3SysexButtonControlled::onParamChanged(uint32_t id, const ParamValue& value, int)
{
    if (id != static_cast<uint32_t>(mParamId))
        return;
    if (mStateControl)
    {
        SetToggleState(value.GetFloat() > 0.5f, true);
        return;
    }
    const std::string text = ToScreenText(GetParamValueText(id, value, mUnit));
    if (text == mValueText)
        return;
    mValueText = text;
    if (GetIndex())
        mValueSignal(mValueText, static_cast<int>(*GetIndex()));
    Display(false);
}

bool CX3SysexButtonControlled::HandleEvent(const SysexEvent& event)
{
    if (IsEffectivelyVisible() && GetToggleState() && !mStateControl)
    {
        if (event.mKind == SysexEvent::kValidate)
            return true;
        if (event.mKind == SysexEvent::kEncoderTurn)
        {
            mOwner->ApplyRelativeParamChange(static_cast<uint32_t>(mParamId), WrapperLib::RelativeStep {event.mSteps, event.mFraction});
            return true;
        }
    }
    return SysexButton::HandleEvent(event);
}

// ----- CX3BackButton --------------------------------------------------------------------------------------

bool CX3BackButton::HandleEvent(const SysexEvent& event)
{
    if (event.mKind != SysexEvent::kBack)
        return false;
    SetToggleState(event.mPressed != 0, true);
    return true;
}

// ----- CX3Screen2L ----------------------------------------------------------------------------------------

CX3Screen2L::CX3Screen2L(std::string_view name, OutputHWManager& manager) : CX3SysexScreen(name, manager)
{
    RegisterSlot<void(const std::string&, int)>("SetLineText", e_void_string_int, [this](const std::string& text, int line) {
        if (line == 0 || line == 1)
            SetLineTextCut(line, text);
        else
            KLOG("controllers", kLogError, "Cannot change line text at index=", line, " on CX3Screen2L ", GetName());
    });
}

void CX3Screen2L::SetLineTextCut(int32_t line, const std::string& text)
{
    GetLine(line).mText = std::string(CutAtLineFeed(text));
}

void CX3Screen2L::ParseLineAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared)
{
    SetLineTextCut(0, XMLUtils::GetAttributeString("text-l1", &node, nullptr, shared.mStringConstants));
    SetLineTextCut(1, XMLUtils::GetAttributeString("text-l2", &node, nullptr, shared.mStringConstants));
    for (int32_t line = 0; line < 2; ++line)
        if (const auto* colour = XMLUtils::FindAttributeWithFallback(line == 0 ? "color-l1" : "color-l2", &node, nullptr))
        {
            GetLine(line).mColour = JuceKorvaneLib::AColour::GetColourFromAttribute(colour, shared).getARGB();
            GetLine(line).mColourGiven = true;
        }
    mLeftIcon = CX3ScreenIcon(XMLUtils::GetAttributeString("icon-left", &node, nullptr, shared.mStringConstants));
    mRightIcon = CX3ScreenIcon(XMLUtils::GetAttributeString("icon-right", &node, nullptr, shared.mStringConstants));
}

void CX3Screen2L::DisplayImpl()
{
    PropertyMessage message;
    AddTextLine(message, 0, mLine1);
    AddTextLine(message, 3, mLine2);
    if (!mLeftIcon)
        message.mCommand = mAlternateLayout ? 14 : 12;
    else
    {
        message.mProperties[6] = PropertyValue::Byte(*mLeftIcon);
        if (!mRightIcon)
            message.mCommand = 16;
        else
        {
            message.mCommand = 17;
            message.mProperties[7] = PropertyValue::Byte(*mRightIcon);
            message.mProperties[8] = PropertyValue::Byte(mSelectedIcon & 0xFF);
        }
    }
    SendSysex(SerializePropertyMessage(message));
}
} // namespace Korvane::WrapperLib
