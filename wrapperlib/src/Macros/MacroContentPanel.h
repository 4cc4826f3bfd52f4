#pragma once
// The macro panel's content: one row per destination of the edited macro, the toolbar's macro
// knobs, row selection, deletion of mappings and the Add Destination (mapping mode) button.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Macros/ParamMappingMgr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
namespace DeclarativeUI
{
class IViewControlled;
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{
/// The widgets of one destination row (not owned). The row button's toggle state is the row's
/// selection; the knobs and the macro view are sliders bound through entry 0; the envelope
/// editor is bound to its points' (x, y) parameters in pairs, then its first parameter.
struct MacroDestinationRow
{
    JuceKorvaneLib::Button* mButton = nullptr;
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mMinSlider = nullptr;
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mMaxSlider = nullptr;
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mMacroViewSlider = nullptr;
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mMacroEnv = nullptr;
};

/// The toolbar widgets of one macro of slot 0 (not owned; any may be null).
struct MacroToolbarEntry
{
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mMacroKnob = nullptr;
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mNameBox = nullptr;
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mToolbarSlider = nullptr;
    JuceKorvaneLib::DeclarativeUI::IViewControlled* mInfoKnob = nullptr;
};

/// The "macro-content-panel" element. It owns no mapping data: it reads the edited macro's
/// group from the mapping manager, changes mappings only through the manager, and binds the
/// layout's existing widgets to parameter ids. It registers itself as the manager's macro panel
/// while it lives, and listens to its row buttons and to the Add Destination button.
/// Signals: "OpenMacroPanel", "CloseMacroPanel", "OpenEditViewPanel" (int slot); slot:
/// "QuitAssignMode". Message thread only.
class MacroContentPanel : public JuceKorvaneLib::DeclarativeUI::SmartComponent,
                          public JuceKorvaneLib::DeclarativeUI::ISmartComponentListener
{
public:
    using SmartComponent = JuceKorvaneLib::DeclarativeUI::SmartComponent;

    MacroContentPanel(const std::string& name, ParamMappingMgr& mgr);
    ~MacroContentPanel() override;

    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_void> mOpenMacroPanel;
    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_void> mCloseMacroPanel;
    JuceKorvaneLib::DeclarativeUI::SignalOf<JuceKorvaneLib::DeclarativeUI::e_void_int> mOpenEditViewPanel;

    /// Rebinds and relabels the rows of the edited macro of the current slot and the toolbar
    /// macros; nothing before a successful initialisation or while the panel deletes mappings.
    void UpdateContent();
    /// Enables each toolbar macro's slider and info knob when the macro drives something or
    /// MIDI learn is on; then updates the content when the panel is showing. Throws
    /// std::out_of_range when slot 0 lacks "MIDI Assign".
    void UpdateMacroEnablement();
    /// Ends the mapping mode (the Add Destination button goes off).
    void QuitAssignMode();
    /// Before the manager clears an unloaded slot (1 or 2) that is the current one: the rows
    /// and the toolbar macros go back to slot 0's parameters.
    void RebindToMainSlot(uint32_t slot);

    /// A click on a row button or on Add Destination with these modifiers (the work of
    /// onSmartComponentClicked).
    void HandleClick(SmartComponent* component, const juce::ModifierKeys& modifiers);
    /// The answer of a row's menu: 1 ("Delete") deletes the mappings of the selected rows.
    void HandleRowMenuResult(int result, int row);

    bool IsInitialised() const { return mInitialised; }
    int32_t GetAnchorRow() const { return mAnchorRow; }
    const std::vector<MacroDestinationRow>& GetRows() const { return mRows; }
    const std::vector<MacroToolbarEntry>& GetToolbarMacros() const { return mToolbarMacros; }
    JuceKorvaneLib::Button* GetAddDestination() const { return mAddDestination; }

    // juce::Component / SmartComponent
    bool keyPressed(const juce::KeyPress& key) override;
    void InitAfterAllGUILoaded() override;
    void SetShown(bool shown) override;

    // ISmartComponentListener
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(SmartComponent* component) override;

protected:
    /// Opens a row's menu at `target` without blocking; `done` receives the chosen item id.
    virtual void ShowMenu(juce::PopupMenu menu, SmartComponent& target, std::function<void(int)> done);

private:
    void Initialise();
    void ClickRow(std::size_t clicked, const MappedParamGroup& group, const juce::ModifierKeys& modifiers);
    void ClickAddDestination();
    void OpenRowMenu(std::size_t clicked);
    /// Deletes the mappings of the selected rows among the first `count`, then updates.
    void DeleteSelectedMappings(const std::vector<int32_t>& destinations, std::size_t count);
    void BindRow(const MacroDestinationRow& row, const MappedParamGroup& group, std::size_t index);
    void BindToolbar(const ParamMappingConfig& config);
    std::size_t RowCount(const MappedParamGroup& group) const;
    void EndAssignMode();

    ParamMappingMgr& mMgr;
    bool mInitialised = false;
    bool mDeletingMappings = false;
    JuceKorvaneLib::Button* mAddDestination = nullptr;
    int32_t mAnchorRow = -1;
    std::vector<MacroDestinationRow> mRows;
    std::vector<MacroToolbarEntry> mToolbarMacros;
};
} // namespace Korvane::WrapperLib
