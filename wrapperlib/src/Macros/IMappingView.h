#pragma once
// What the mapping manager needs of a widget that shows a source's mapping (the parameter
// selector implements it); the manager never owns the widgets.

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
    /// A widget whose click setting is on takes mouse clicks again (itself and its children)
    /// and emits "EnableClick"; others ignore it.
    virtual void EnableClickIfAllowed() {}
};

} // namespace Korvane::WrapperLib
