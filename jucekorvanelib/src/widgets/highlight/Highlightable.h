#pragma once
// A control that the highlight container can ask to show and clear a highlighted region.

#include <cstdint>

namespace Korvane::JuceKorvaneLib
{

/// A control that draws a highlighted part of its own range. Message thread only.
class Highlightable
{
public:
    /// The id of the control's own "highlighted-region" parameter (kNoParam when none).
    virtual uint32_t GetHighlightParamId() = 0;
    /// Sets a region around the current value when there is none, and repaints.
    virtual void StartHighlight() = 0;
    /// Clears a region that is set, and repaints.
    virtual void ClearHighlight() = 0;

protected:
    ~Highlightable() = default;
};

} // namespace Korvane::JuceKorvaneLib
