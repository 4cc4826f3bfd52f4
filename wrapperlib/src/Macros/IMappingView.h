#pragma once
// What the mapping manager needs of the editor's mapping widgets: the parameter selectors that
// show a source's mapping and the macro panel. The widgets implement these; the manager never
// owns them.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{
/// A widget that shows what one source parameter is mapped to (the parameter selector).
/// Registered in the manager's `mappingViews` under the source id. Message thread.
class IMappingView
{
public:
    virtual ~IMappingView() = default;
    /// The mapping entry the widget stands for; -1 for any entry of its source.
    virtual int32_t GetMappingIndex() const = 0;
    /// Whether the text is shown with the target's slot prefix.
    virtual bool ShowsPrefix() const = 0;
    /// Shows `text` and repaints.
    virtual void ShowMappingText(const std::string& text) = 0;
    /// Whether a target is shown (the widget keeps the flag and emits "SetParamDefined").
    virtual void SetParamDefined(bool defined) = 0;
    /// Emits "SetAssociatedMacroDefined".
    virtual void SetAssociatedMacroDefined(bool defined) = 0;
    /// Emits "SetNbDiscretizationSteps" (0, or 2 for a two-item target).
    virtual void SetNbDiscretizationSteps(int32_t steps) = 0;
    /// Emits "SetBipolar".
    virtual void SetBipolar(bool bipolar) = 0;
    /// In assign mode the indicator is on; otherwise back to the widget's own setting.
    virtual void ShowMappingIndicator(bool assignMode) = 0;
};

/// The macro panel as the manager calls it (message thread). The panel registers itself with
/// `ParamMappingMgr::SetMacroPanel` and clears the registration when it goes.
class IMacroPanel
{
public:
    virtual ~IMacroPanel() = default;
    /// Rebinds and relabels the rows of the edited macro and the toolbar macros.
    virtual void UpdateContent() = 0;
    /// Enables the toolbar macro controls that have something to drive.
    virtual void UpdateMacroEnablement() = 0;
    /// Ends the assign mode of the panel's Add Destination button.
    virtual void QuitAssignMode() = 0;
    /// Slot `slot` is about to be unloaded: the panel lets go of its parameters.
    virtual void RebindToMainSlot(uint32_t slot) = 0;
};
} // namespace Korvane::WrapperLib
