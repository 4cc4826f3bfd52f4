#pragma once
// What the browser's controller asks of the preset toolbar it drives.

namespace Korvane::JuceKorvaneLib
{
/// The preset toolbar as the model drives it (registered with RegisterToolbarView).
class IPresetToolbarView
{
public:
    virtual ~IPresetToolbarView() = default;
    /// A preset was loaded: the toolbar shows it.
    virtual void Refresh() {}
    /// Only the liked state of the shown preset changed.
    virtual void RefreshLikedState() {}
    /// Whether the toolbar's preset information shows.
    virtual bool IsInfoViewShowing() const { return false; }
};
} // namespace Korvane::JuceKorvaneLib
