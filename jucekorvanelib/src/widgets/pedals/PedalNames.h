#pragma once
// The layout vocabulary of the pedal board, the stomp row, the module manager and the voice
// indicators. Matched exactly.

#include <string_view>

namespace Korvane::JuceKorvaneLib::PedalNames
{
inline constexpr std::string_view kEffectPedals = "effect-pedals";
inline constexpr std::string_view kStomps = "stomps";
inline constexpr std::string_view kStompCable = "stomp-cable";
inline constexpr std::string_view kModuleManager = "modulemanager";
inline constexpr std::string_view kVoiceModulator = "voicemodulator";

/// The pedal board.
namespace Board
{
inline constexpr std::string_view kNbSlots = "nb-slots";
inline constexpr std::string_view kSlotWidth = "slot-width";
inline constexpr std::string_view kInImage = "cable-in-img-path";
inline constexpr std::string_view kOutImage = "cable-out-img-path";
inline constexpr std::string_view kDirectOutImage = "cable-direct-out-img-path";
inline constexpr std::string_view kLinkImage = "cable-link-img-path";
inline constexpr std::string_view kNoStompImage = "cable-nostomp-img-path";
inline constexpr std::string_view kNoStompDirectImage = "cable-nostomp-direct-img-path";
inline constexpr std::string_view kPedalChild = "Pedal";
inline constexpr std::string_view kEffectChild = "Effect";
} // namespace Board

/// The stomp row and its cables.
namespace Stomp
{
inline constexpr std::string_view kNbEffects = "nb-effects";
inline constexpr std::string_view kEmptyIndex = "empty-index";
inline constexpr std::string_view kStartLoading = "Start Loading Stomps";
inline constexpr std::string_view kStopLoading = "Stop Loading Stomps";
inline constexpr std::string_view kEffectChild = "Effect";
inline constexpr std::string_view kFromSlot = "from-slot";
inline constexpr std::string_view kToSlot = "to-slot";
} // namespace Stomp

/// The module manager.
namespace Module
{
inline constexpr std::string_view kEmptyIndex = "empty-index";
inline constexpr std::string_view kModuleChanged = "ModuleChanged";
} // namespace Module

/// The voice indicators.
namespace Voice
{
inline constexpr std::string_view kActiveColor = "active-color";
} // namespace Voice
} // namespace Korvane::JuceKorvaneLib::PedalNames
