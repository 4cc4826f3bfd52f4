// The console's GUI and diagnostic commands: show_macro, debug_repaint, mouse and click (perf
// has a source of its own, signal is among the shared operations).
#include "Remote/RemoteController.h"

#include "GUI/JucedViewComp.h"
#include "Params/InstrumentParamDescArray.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"
#include "Remote/RemoteControllerInput.h"
#include "UserPresets/PlaylistsMenu.h"
#include "VST3/controller/BaseController.h"
#include "widgets/text/TextBox.h"

#include <DeclarativeUI/SmartComponent.h>

#include <cstdlib>
#include <stdexcept>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kPlaylistTitles = "Playlist Titles";
} // namespace

std::string RemoteController::ShowMacro(const Tokens& tokens)
{
    int depth = 1;
    if (!tokens[2].empty())
    {
        try
        {
            depth = std::stoi(tokens[2]);
        }
        catch (const std::logic_error&)
        {
            return "Error: bad 'depth' argument in command 'show_macro'. Integer expected.";
        }
    }
    std::vector<std::string> names;
    if (!tokens[1].empty())
        names.push_back(tokens[1]);
    else
        GetMacroParamNames(names);
    std::string reply;
    for (const std::string& name : names)
    {
        std::optional<uint32_t> id;
        const int slot = name.size() > 4 && name.compare(0, 5, "_Slot") == 0 ? std::atoi(name.c_str() + 5) : 0;
        if (slot > 0)
            id = InstrumentParamDescArray::FindIndexedParamId(
                mController->GetSlotInstrument(static_cast<uint32_t>(slot)), name);
        else
            // Names without a part prefix are the main slot's, whatever instrument it holds.
            id = InstrumentParamDescArray::FindParamIdByName(mController->GetSlotInstrument(0), name);
        if (id)
            DumpMacroMapping(reply, *id, depth, "");
        else
            reply += name + " [param not found]\n";
    }
    return reply;
}

std::string RemoteController::CompleteShowMacro(const Tokens& tokens, unsigned long index)
{
    if (index != 1)
        return {};
    std::vector<std::string> names;
    GetMacroParamNames(names);
    return CompleteFromList(tokens[1], names, false);
}

std::string RemoteController::DebugRepaint(const Tokens& tokens)
{
    const bool on = tokens[1] == "1";
    if (JucedViewComp* view = mController != nullptr ? mController->GetViewComp() : nullptr)
    {
        if (on)
            view->SetRepaintFlash(true);
        else if (view->GetRepaintFlash())
            view->SetRepaintFlash(false); // repaints the whole view
    }
    return {};
}

std::string RemoteController::CompleteDebugRepaint(const Tokens& tokens, unsigned long index)
{
    return index == 1 ? CompleteFromList(tokens[1], {"0", "1"}, true) : std::string();
}

std::string RemoteController::SimulateMouse(const Tokens& tokens)
{
    if (tokens.size() != 4)
        return "Error: incorrect number of arguments in command 'mouse'.\n";
    const std::string& action = tokens[1];
    const std::string& name = tokens[3];
    SmartComponent* component = FindComponent(name);
    if (component == nullptr)
        return "Error: Component doesn't exist " + name;
    if (action == "up" || action == "down")
        RemoteInput::SendMouseButton(*component, action == "down");
    else if (action == "hover")
        component->mForcedHover = tokens[2] == "true";
    else
        return "Error:  Action not found " + action;
    return "Simulated " + action;
}

std::string RemoteController::SimulateClick(const Tokens& tokens)
{
    if (GetUIBuilder() == nullptr)
        return "Error: UIBuilder not ready yet";
    const std::string& form = tokens[1];
    if (form == "playlist")
    {
        if (tokens.size() != 3)
            return "Error: incorrect number of arguments in command 'playlist'";
        if (tokens[2].size() > 1)
            return "Error, should be a number between 0-9";
        if (tokens[2].empty() || tokens[2][0] < '0' || tokens[2][0] > '9')
            return "Error: Wrong index";
        const int index = tokens[2][0] - '0';
        auto* menu = dynamic_cast<JuceKorvaneLib::PlaylistsMenu*>(FindComponent(kPlaylistTitles));
        if (menu == nullptr)
            return "Error: Couldn't get [Playlist Titles] (playlistsmenu) component ";
        try
        {
            menu->OpenPlaylist(index);
        }
        catch (const std::exception&)
        {
            return "Error: Wrong index";
        }
        return "Selected playlist " + std::to_string(index);
    }
    if (form == "smartfilled" || form == "smartfilledchild")
    {
        if (tokens.size() != 4)
            return "Error: incorrect number of arguments in command '" + form + "'.\n";
        auto* list = dynamic_cast<JuceKorvaneLib::SmartFilledComponent*>(FindComponent(tokens[2]));
        if (list == nullptr)
            return "Error: Component " + tokens[2] + " doesn't exists";
        int index = 0;
        try
        {
            index = std::stoi(tokens[3]);
        }
        catch (const std::exception&)
        {
            return (form == "smartfilled" ? "Error: Wrong index" : "Error: Wrong index ") + tokens[3];
        }
        const bool inList = index >= 0 && static_cast<std::size_t>(index) < list->GetItemTotal();
        SmartComponent* item = inList ? list->GetItem(static_cast<std::size_t>(index)) : nullptr;
        if (form == "smartfilled")
            return ClickComponent(item);
        if (item == nullptr)
            return "Error: Component not found";
        const auto& children = item->GetChildEntries();
        return ClickComponent(children.size() > 3 ? children[3].child.get() : nullptr);
    }
    if (form == "textbox")
    {
        if (tokens.size() != 4)
            return "Error: incorrect number of arguments in command 'textbox'.\n";
        auto* box = dynamic_cast<JuceKorvaneLib::TextBox*>(FindComponent(tokens[2]));
        if (box == nullptr)
            return "Error: Component " + tokens[2] + " doesn't exists";
        box->SetTextBoxText(tokens[3]);
        return tokens[2];
    }
    if (tokens.size() != 2)
        return "Error: incorrect number of arguments in command 'click'.\n";
    return ClickComponent(FindComponent(form));
}

} // namespace Korvane::WrapperLib
