#pragma once
// Components drawn on with the mouse whose editing another component may hold back.

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// A component that the user draws on with the mouse (a curve editor, ...). While its editing
/// flag is off it ignores drags and releases: a selector lying over it (a zone selector whose
/// marker is dragged) takes the drag instead. The flag starts on. Message thread only.
class IDrawableComponent
{
public:
    virtual ~IDrawableComponent() = default;

    bool IsEditingAllowed() const { return mEditingAllowed; }
    void SetEditingAllowed(bool allowed) { mEditingAllowed = allowed; }

private:
    bool mEditingAllowed = true;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
