#include "Midi/Controllers/SysexButton.h"

#include "Midi/Controllers/SysexShared.h"
#include "Midi/OutputHWManager.h"

#include "lookandfeel/AColour.h"
#include <CException.h>
#include <CLog.h>
#include <Utils/XMLUtils.h>
#include <xml/xml_tools.h>

#include <limits>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;

SysexButton::SysexButton(std::string_view name, std::optional<uint64_t> index) : SysexComponent(name), mIndex(index)
{
    RegisterSignal("ToggleOn", e_void_void, &mToggleOnSignal);
    RegisterSignal("ToggleOff", e_void_void, &mToggleOffSignal);
    RegisterSignal("ToggleStatus", e_void_int, &mToggleStatusSignal);
    RegisterSignal("ButtonPressed", e_void_int, &mButtonPressedSignal);
    RegisterSlot<void(int, int)>("Press", e_void_int_int, [this](int on, int notify) { SetToggleState(on > 0, notify > 0); });
    RegisterSlot<void(const std::string&)>("SetTextActive", e_void_string, [this](const std::string& text) {
        mActiveText = text;
        Display(true);
    });
    RegisterSlot<void(const std::string&)>("SetColorActive", e_void_string, [this](const std::string& text) {
        mHasActiveColour = !text.empty();
        if (mHasActiveColour)
            mActiveColour = JuceKorvaneLib::AColour::ParseHexColour(text).getARGB();
    });
}

void SysexButton::SetToggleState(bool on, bool notify)
{
    if (mToggleState == on)
        return;
    mToggleState = on;
    if (notify)
    {
        mToggleStatusSignal(on ? 1 : 0);
        if (on)
            mToggleOnSignal();
        else
            mToggleOffSignal();
    }
    KLOG("controllers", kLogInfo, "SysexButton ", GetName(), on ? " on" : " off");
    Display(true);
}

void SysexButton::SetAttributes(const rapidxml::xml_node<char>& node, SysexShared& shared)
{
    if (XMLUtils::FindAttributeWithFallback("index", &node, nullptr) != nullptr)
        mIndex = XMLUtils::ReadRequiredBoundedIntAttribute<uint64_t>("index", &node, nullptr, shared.mNumericConstants,
                                                                     std::numeric_limits<uint64_t>::max(), {});
    mActiveText = XMLUtils::GetAttributeString("text-active", &node, nullptr, shared.mStringConstants, GetText());
    if (const auto* colour = XMLUtils::FindAttributeWithFallback("color-active", &node, nullptr))
    {
        mActiveColour = JuceKorvaneLib::AColour::GetColourFromAttribute(colour, shared).getARGB();
        mHasActiveColour = true;
    }
    else
    {
        mActiveColour = GetColour();
        mHasActiveColour = HasColour();
    }
    if (const auto* monostable = XMLUtils::FindAttributeWithFallback("monostable", &node, nullptr))
        mMonostable = XmlTools::GetBoolAttribute(monostable, XMLUtils::NodeName(node), shared.mNumericConstants);
}

bool SysexButton::HandleEvent(const SysexEvent& event)
{
    if (event.mKind != SysexEvent::kScreenButton || !mIndex
        || static_cast<uint32_t>(*mIndex & 0xFFFFFFFFu) != event.mButton)
        return false;
    if (event.mPressed != 0)
    {
        if (mMonostable)
        {
            SetToggleState(true, true);
            SetToggleState(false, true);
        }
        else
            SetToggleState(!mToggleState, true);
    }
    mButtonPressedSignal(event.mPressed);
    return true;
}

SysexScreen::SysexScreen(std::string_view name, OutputHWManager& manager)
    : SysexComponent(name), mBrowser(manager.GetKeyboardBrowser())
{
    if (mBrowser == nullptr)
        KORVANE_THROW("[SYXML] Controller browser not initialized ");
    RegisterSlot<void()>("DisplayScreen", e_void_void, [this] { Display(true); });
}
} // namespace Korvane::WrapperLib
