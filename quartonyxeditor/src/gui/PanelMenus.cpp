#include "gui/PanelMenus.h"

#include "widgets/MenuRunner.h"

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
    // The widget may go while the menu is open: the choice then finds nothing to apply to. The
    // library's runner shows it (and lets an end-to-end check answer it as a user would).
    juce::Component::SafePointer<juce::Component> alive(&target);
    JuceKorvaneLib::ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withTargetComponent(&target),
                                       [alive, apply = std::move(apply)](int chosen) {
                                           if (alive != nullptr)
                                               apply(chosen);
                                       });
}

void AddLayerMenuItem(juce::PopupMenu& main, juce::PopupMenu& editA, juce::PopupMenu& editB, int mainId, int editAId,
                      int editBId, const juce::String& text, bool onA, bool onB, juce::Colour colourA, juce::Colour colourB)
{
    if (onA && onB)
        main.addItem(mainId, text, true, true);
    else if (onA || onB)
        main.addColouredItem(mainId, text, onA ? colourA : colourB, true, true);
    else
        main.addItem(mainId, text, true, false);
    if (onA)
        editA.addColouredItem(editAId, text, colourA, true, true);
    else
        editA.addItem(editAId, text, true, false);
    if (onB)
        editB.addColouredItem(editBId, text, colourB, true, true);
    else
        editB.addItem(editBId, text, true, false);
}

void AddLayerSubMenus(juce::PopupMenu& main, const juce::PopupMenu& editA, const juce::PopupMenu& editB, juce::Colour colourA,
                      juce::Colour colourB)
{
    main.addSubMenu("Edit A", editA, true, nullptr, false, 0);
    main.addSubMenu("Edit B", editB, true, nullptr, false, 0);
    juce::PopupMenu::MenuItemIterator items(main);
    while (items.next())
    {
        auto& item = items.getItem();
        if (item.subMenu != nullptr)
            item.colour = item.text == "Edit A" ? colourA : colourB;
    }
}
} // namespace Korvane::QuartonyxEditor
