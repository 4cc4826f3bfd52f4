#pragma once
// Whom the controller keyboard follows when the holder of the synthesizer may have changed: what
// one instance does with its keyboard output then.

namespace Korvane::QuartonyxEditor
{
struct KeyboardFollowStep
{
    /// The decision is logged (the first one, and each that changes something).
    bool tell = false;
    /// The instance shows its current preset on the keyboard (and its undo lights).
    bool showPreset = false;
};

/// `told`: a decision was made before; `wasMuted`, `muted`: whether the instance's keyboard output
/// was muted and is to be; `wasHolding`, `holding`: whether the instance held the synthesizer at
/// the last decision and holds it now; `refused`: its output left a message unsent while another
/// program's note held it off. An instance that comes to drive the keyboard shows its preset,
/// and so does one that takes the synthesizer while it drove the keyboard already: with nobody
/// holding, every instance drives it, and the screen shows whichever spoke last, perhaps another
/// program's instance that is now muted and will not speak again. One that goes on driving it
/// after a message was left shows its preset again.
inline KeyboardFollowStep DecideKeyboardFollow(bool told, bool wasMuted, bool muted, bool wasHolding, bool holding,
                                               bool refused = false)
{
    KeyboardFollowStep step;
    step.showPreset = !muted && (wasMuted || (holding && !wasHolding) || refused);
    step.tell = !told || wasMuted != muted || step.showPreset;
    return step;
}
} // namespace Korvane::QuartonyxEditor
