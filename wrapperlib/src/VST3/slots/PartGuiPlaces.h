#pragma once
// The places of the main GUI that a part's toolbars, message manager and settings panel move
// into while the part's GUI shows, and their way back.

#include <cstdint>
#include <memory>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SmartComponent;
}

namespace Korvane::WrapperLib
{
class JucedUIBuilder;
class JucedViewComp;

/// The moves between the GUI of part `slot` (built by its own builder) and the places that the
/// main GUI (slot 0's builder) keeps for that part: "Slot <n> Toolbar_Specific", "Slot <n>
/// Toolbar_bottom_Specific", the bottom bar "Toolbar_bottom_BG" and "Settings Slot <n> Content".
/// A component moves only when both its place and itself are there. Message thread.
class PartGuiPlaces
{
public:
    /// `main` is the main GUI's builder and `root` the editor's root (either may be null).
    PartGuiPlaces(uint32_t slot, JucedUIBuilder* main, JucedViewComp* root) : mSlot(slot), mMain(main), mRoot(root) {}

    /// Places the part's toolbars (right-aligned) and its message manager in the main GUI; false
    /// when a toolbar is wider than its place or the message manager has no place for its tooltips.
    bool MoveToolbars(JucedUIBuilder& part) const;
    /// Moves the part's settings panel into its place in the main GUI's settings.
    void MoveSettingsPanel(JucedUIBuilder& part) const;
    /// Gives the moved toolbars and settings panel back to the part's GUI.
    void GiveBack(JucedUIBuilder& part) const;

    /// Makes `child` visible as a child of `parent` (which owns it from now on).
    static JuceKorvaneLib::DeclarativeUI::SmartComponent* PutIn(
        JuceKorvaneLib::DeclarativeUI::SmartComponent& parent,
        std::unique_ptr<JuceKorvaneLib::DeclarativeUI::SmartComponent> child);

private:
    uint32_t mSlot;
    JucedUIBuilder* mMain;
    JucedViewComp* mRoot;
};
} // namespace Korvane::WrapperLib
