#include "gui/PanelMenus.h"

namespace Korvane::QuartonyxEditor
{
namespace
{
PanelMenuRunner& InstalledRunner()
{
    static PanelMenuRunner runner;
    return runner;
}
} // namespace

void SetPanelMenuRunner(PanelMenuRunner runner) { InstalledRunner() = std::move(runner); }

void ShowPanelMenu(juce::Component& target, juce::PopupMenu menu, std::function<void(int)> apply)
{
    if (InstalledRunner())
    {
        apply(InstalledRunner()(menu));
        return;
    }
    // The widget may go while the menu is open: the choice then finds nothing to apply to.
    juce::Component::SafePointer<juce::Component> alive(&target);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target), [alive, apply = std::move(apply)](int chosen) {
        if (alive != nullptr)
            apply(chosen);
    });
}
} // namespace Korvane::QuartonyxEditor
