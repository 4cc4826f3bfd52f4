// The elements of the third-generation keyboard's description, entered in the SysEx component
// factory.

#include "Midi/Controllers/Clavix3/CX3Browser.h"
#include "Midi/Controllers/Clavix3/CX3ListView.h"
#include "Midi/Controllers/Clavix3/Screens/CX3Screens.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/OutputHWManager.h"
#include "VST3/controller/BaseController.h"

#include <Utils/XMLUtils.h>

namespace Korvane::WrapperLib
{
namespace
{
using Node = rapidxml::xml_node<char>;

template <typename Screen>
std::unique_ptr<SysexComponent> MakeLinedScreen(const Node& node, const std::string& title, SysexShared& shared)
{
    auto screen = std::make_unique<Screen>(title, shared.mManager);
    screen->ParseLineAttributes(node, shared);
    return screen;
}

int32_t ResolveCX3Param(const Node& node, SysexShared& shared)
{
    const std::string name = XMLUtils::GetRequiredAttributeString("param", &node, nullptr, shared.mStringConstants);
    if (shared.mController == nullptr)
        return -1;
    const uint32_t id = shared.mController->GetFunParamNameToId(0)(name);
    return id == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(id);
}
} // namespace

void RegisterCX3Components(SysexComponentFactory& factory)
{
    factory.Register("cx3_button", [](const Node& node, const std::string& title, SysexShared& shared) {
        auto button = std::make_unique<CX3SysexButton>(title);
        button->SetAttributes(node, shared);
        return std::unique_ptr<SysexComponent>(std::move(button));
    });
    factory.Register("cx3_buttoncontrolled", [](const Node& node, const std::string& title, SysexShared& shared) {
        auto button = std::make_unique<CX3SysexButtonControlled>(title, ResolveCX3Param(node, shared), shared.mController);
        button->SetAttributes(node, shared);
        return std::unique_ptr<SysexComponent>(std::move(button));
    });
    factory.Register("cx3_back_button", [](const Node& node, const std::string& title, SysexShared& shared) {
        auto button = std::make_unique<CX3BackButton>(title);
        button->SysexButton::SetAttributes(node, shared);
        button->SetMonostable(true);
        return std::unique_ptr<SysexComponent>(std::move(button));
    });
    factory.Register("cx3_browser", [](const Node&, const std::string& title, SysexShared& shared) {
        return std::unique_ptr<SysexComponent>(std::make_unique<CX3Browser>(title, shared.mManager));
    });
    factory.Register("cx3_screen2l", MakeLinedScreen<CX3Screen2L>);
    factory.Register("cx3_browse_presets", [](const Node& node, const std::string& title, SysexShared& shared) {
        auto screen = std::make_unique<CX3BrowsePresetsScreen>(title, shared.mManager);
        screen->ParseLineAttributes(node, shared);
        screen->mIsHotswapSlot = XMLUtils::ReadBoolAttribute("is-hotswap-slot", &node, nullptr, false, shared.mNumericConstants);
        return std::unique_ptr<SysexComponent>(std::move(screen));
    });
    factory.Register("cx3_browse_filters", [](const Node&, const std::string& title, SysexShared& shared) {
        return std::unique_ptr<SysexComponent>(std::make_unique<CX3BrowseFiltersScreen>(title, shared.mManager));
    });
    factory.Register("cx3_edit_preset", MakeLinedScreen<CX3EditPresetScreen>);
    factory.Register("cx3_keyboard_settings", MakeLinedScreen<CX3KeyboardSettingsScreen>);
    factory.Register("cx3_playlist_view", [](const Node&, const std::string& title, SysexShared& shared) {
        return std::unique_ptr<SysexComponent>(std::make_unique<CX3PlaylistView>(title, shared.mManager));
    });
    factory.Register("cx3_more_menu", [](const Node&, const std::string& title, SysexShared& shared) {
        return std::unique_ptr<SysexComponent>(std::make_unique<CX3MoreMenu>(title, shared.mManager, false));
    });
    factory.Register("cx3_popup", [](const Node& node, const std::string& title, SysexShared& shared) {
        auto popup = std::make_unique<CX3Popup>(title, shared.mManager);
        popup->ParseLineAttributes(node, shared);
        popup->mKind = CX3Popup::KindOf(XMLUtils::GetAttributeString("event-type", &node, nullptr, shared.mStringConstants));
        return std::unique_ptr<SysexComponent>(std::move(popup));
    });
}
} // namespace Korvane::WrapperLib
