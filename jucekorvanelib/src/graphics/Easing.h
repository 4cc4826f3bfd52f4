#pragma once
// Easing curves of the GUI's animations: a progress t from 0 to 1 turned into an eased progress.

#include <cstdint>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{
namespace Easing
{
/// The curve numbers, in the order of the easing names (GuiSharedConstants' EasingTypeNames).
enum EasingType : int32_t
{
    Linear = 0,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    SineEaseIn,
    SineEaseOut,
    SineEaseInOut,
    CircularEaseIn,
    CircularEaseOut,
    CircularEaseInOut,
    ExponentialEaseIn,
    ExponentialEaseOut,
    ExponentialEaseInOut,
    ElasticEaseIn,
    ElasticEaseOut,
    ElasticEaseInOut,
    BackEaseIn,
    BackEaseOut,
    BackEaseInOut,
    BounceEaseIn,
    BounceEaseOut,
    BounceEaseInOut
};
} // namespace Easing

/// The curve of an easing name (exact, case-sensitive); Linear for any other text.
Easing::EasingType EasingTypeFromName(std::string_view name);

/// The value of curve `type` at `t`, in single precision. A type outside 1..30 gives t. Every
/// curve gives 0 at 0 and 1 at 1. No state: any thread.
float ApplyEasing(int32_t type, float t);

} // namespace Korvane::JuceKorvaneLib
