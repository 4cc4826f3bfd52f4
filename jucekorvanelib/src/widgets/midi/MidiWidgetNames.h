#pragma once
// The layout vocabulary of the MIDI assignment views: elements, attributes, children, signals.

#include <string_view>

namespace Korvane::JuceKorvaneLib::MidiWidgetNames
{
inline constexpr std::string_view kResultList = "midiassignmentresultlist";
inline constexpr std::string_view kResultListHeader = "midiassignmentresultlistheader";
inline constexpr std::string_view kToolbar = "toolbar_midiconfig";

// The list's style.
inline constexpr std::string_view kSliderMargin = "slider-margin";
inline constexpr std::string_view kSliderEmptyColor = "slider-empty-color";
inline constexpr std::string_view kSliderFillColor = "slider-fill-color";
inline constexpr std::string_view kSliderBorderColor = "slider-border-color";
inline constexpr std::string_view kSliderBorderThickness = "slider-border-thickness";
inline constexpr std::string_view kSliderTextColor = "slider-text-color";
inline constexpr std::string_view kSliderBackgroundTransparency = "slider-background-transparency";
inline constexpr std::string_view kControllerEditMode = "controller-edit-mode";
inline constexpr std::string_view kPredefinedStyle = "predefined-style";

/// The button that opens the parameter chooser of MIDI learn.
inline constexpr std::string_view kAssignFromListButton = "Midi Assign From List";

// The toolbar.
inline constexpr std::string_view kExtension = "extension";
inline constexpr std::string_view kMenuButton = "Toolbar_MidiConfig_MidiMenu";
inline constexpr std::string_view kConfigNameLabel = "Toolbar_MidiConfig_ConfigName";
inline constexpr std::string_view kSavePopup = "MidiSavePopup";
inline constexpr std::string_view kSaveNameEditor = "Save MidiConfig Name Editor";
inline constexpr std::string_view kSaveOk = "MidiConfig Save Buttons Ok";
inline constexpr std::string_view kSaveCancel = "MidiConfig Save Buttons Cancel";
inline constexpr std::string_view kSaveDiscard = "MidiConfig Save Buttons Discard";
inline constexpr std::string_view kSaveNameLabel = "Save MidiConfig Name Label";
inline constexpr std::string_view kSaveTitle = "MidiConfig Save Title";
inline constexpr std::string_view kControllerCombobox = "Midi_Settings_Select_MidiController";
inline constexpr std::string_view kMessagePopup = "MessagePopup";
inline constexpr std::string_view kShowHideFader = "ShowHideFader";
inline constexpr std::string_view kShowHideMidiAssign = "ShowHideMidiAssign";
} // namespace Korvane::JuceKorvaneLib::MidiWidgetNames
