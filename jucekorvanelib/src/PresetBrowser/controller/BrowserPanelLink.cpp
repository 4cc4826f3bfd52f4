#include "PresetBrowser/controller/BrowserPanelLink.h"

#include <map>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::map<const PresetBrowserController*, IBrowserPanelLink*>& Links()
{
    static std::map<const PresetBrowserController*, IBrowserPanelLink*> links;
    return links;
}
} // namespace

void SetBrowserPanelLink(const PresetBrowserController* controller, IBrowserPanelLink* panel)
{
    if (controller == nullptr)
        return;
    if (panel == nullptr)
        Links().erase(controller);
    else
        Links()[controller] = panel;
}

IBrowserPanelLink* FindBrowserPanelLink(const PresetBrowserController* controller)
{
    const auto found = Links().find(controller);
    return found != Links().end() ? found->second : nullptr;
}

void ForgetBrowserPanelLink(const IBrowserPanelLink* panel)
{
    for (auto it = Links().begin(); it != Links().end();)
        it = it->second == panel ? Links().erase(it) : std::next(it);
}

} // namespace Korvane::JuceKorvaneLib
