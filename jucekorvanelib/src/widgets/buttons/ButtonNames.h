#pragma once
// The layout vocabulary of the buttons: the parameter-bound, circular, modulable and confirmation
// buttons and the copy icon. Compile-time constants, so that no unit depends on another unit's
// initialisation order.

#include <string_view>

namespace Korvane::JuceKorvaneLib::Names
{
namespace ButtonControlled
{
inline constexpr std::string_view kInvert = "invert";
inline constexpr std::string_view kAutomaticResetMs = "automatic-reset-ms";
inline constexpr std::string_view kStateOnValue = "state-on-value";
inline constexpr std::string_view kStateOnDiscreteValue = "state-on-discrete-value";
inline constexpr std::string_view kStateOffValue = "state-off-value";
inline constexpr std::string_view kStateOffDiscreteValue = "state-off-discrete-value";
inline constexpr std::string_view kMidiOnly = "midi-only";
} // namespace ButtonControlled

namespace CircularButton
{
inline constexpr std::string_view kSetValueSkipped = "SetValueSkipped"; // (int, int)
inline constexpr std::string_view kStep = "step";
inline constexpr std::string_view kWrap = "wrap";
inline constexpr std::string_view kValuesSkipped = "values-skipped";
} // namespace CircularButton
} // namespace Korvane::JuceKorvaneLib::Names

namespace Korvane::JuceKorvaneLib::GeneralWidgetNames
{
// Modulable button and copy icon.
inline constexpr std::string_view kModButton = "modbutton";
inline constexpr std::string_view kModColor = "mod-color";
inline constexpr std::string_view kImgAssignedOn = "img-assigned-on";
inline constexpr std::string_view kImgAssignedOff = "img-assigned-off";
inline constexpr std::string_view kHasModulation = "HasModulation";
inline constexpr std::string_view kCopyIcon = "copyicon";
// Confirmation button.
inline constexpr std::string_view kConfirmationButton = "confirmationbutton";
inline constexpr std::string_view kInfoText = "info-text";
inline constexpr std::string_view kMessagePopup = "MessagePopup";
} // namespace Korvane::JuceKorvaneLib::GeneralWidgetNames

namespace Korvane::JuceKorvaneLib::WidgetUnitNames
{
/// The copy icon.
namespace CopyIcon
{
inline constexpr std::string_view kDefaultColor = "default-color";
inline constexpr std::string_view kSelectedColor = "selected-color";
inline constexpr std::string_view kActiveColor = "active-color";
inline constexpr std::string_view kDefaultCircleColor = "default-circle-color";
inline constexpr std::string_view kActiveCircleColor = "active-circle-color";
inline constexpr std::string_view kShowOnCopy = "show-on-copy";
inline constexpr std::string_view kHover = "hover";
inline constexpr std::string_view kIndex = "index";
inline constexpr std::string_view kScStyle = "sc-style";
inline constexpr std::string_view kTooltipCopy = "tooltip-copy";
inline constexpr std::string_view kTooltipPaste = "tooltip-paste";
inline constexpr std::string_view kUpdateStatus = "UpdateStatus";
} // namespace CopyIcon
} // namespace Korvane::JuceKorvaneLib::WidgetUnitNames
