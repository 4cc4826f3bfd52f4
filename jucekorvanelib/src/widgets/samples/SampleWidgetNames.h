#pragma once
// The layout vocabulary of the sample widgets: elements, attributes, slots and signals.

#include <string_view>

namespace Korvane::JuceKorvaneLib::SampleWidgetNames
{
inline constexpr std::string_view kSampleLoader = "sampleloader";
inline constexpr std::string_view kFileDropTarget = "filedroptarget";
inline constexpr std::string_view kWaveformViewer = "samplewaveformviewer";
inline constexpr std::string_view kSampleMarker = "samplemarker";
inline constexpr std::string_view kSampleViewer = "sampleviewer";
inline constexpr std::string_view kMultiSampleMemory = "multi_sample_memory";
inline constexpr std::string_view kMiniFileBrowser = "mini_file_browser";
inline constexpr std::string_view kMessagePopup = "MessagePopup";
inline constexpr std::string_view kTextInputPopup = "TextInputPopup";
inline constexpr std::string_view kPredefinedStyle = "predefined-style";

// The sample loader.
inline constexpr std::string_view kMaxDuration = "max-duration";
inline constexpr std::string_view kMinDuration = "min-duration";
inline constexpr std::string_view kShowMessagePopup = "show-message-popup";
inline constexpr std::string_view kSampleObject = "sample-object";
inline constexpr std::string_view kSampleShortName = "sample-short-name";
inline constexpr std::string_view kFileSelected = "FileSelected";
inline constexpr std::string_view kFileSelectedChecked = "FileSelectedChecked";
inline constexpr std::string_view kFileDeleted = "FileDeleted";
inline constexpr std::string_view kClearIfMatchCurrent = "ClearIfMatchCurrent";
inline constexpr std::string_view kClearIfMatchCurrentFolder = "ClearIfMatchCurrentFolder";
inline constexpr std::string_view kClearIfMatchAny = "ClearIfMatchAny";
inline constexpr std::string_view kClearIfMatchAnyFolder = "ClearIfMatchAnyFolder";
inline constexpr std::string_view kSampleLoaded = "SampleLoaded";
inline constexpr std::string_view kSampleNameLoaded = "SampleNameLoaded";
inline constexpr std::string_view kSampleNameLoadedNoExt = "SampleNameLoadedNoExt";

// The file drop target.
inline constexpr std::string_view kAcceptFile = "accept-file";
inline constexpr std::string_view kAcceptFolder = "accept-folder";
inline constexpr std::string_view kAcceptMultiple = "accept-multiple";
inline constexpr std::string_view kUseBgColor = "use-bg-color";
inline constexpr std::string_view kWildcard = "wildcard";
inline constexpr std::string_view kRegex = "regex";
inline constexpr std::string_view kFgColorDrag = "fg-color-drag";
inline constexpr std::string_view kDragText = "drag-text";
inline constexpr std::string_view kFileDropped = "FileDropped";
inline constexpr std::string_view kFileDroppedCoords = "FileDroppedCoords";
inline constexpr std::string_view kFileDroppedVoid = "FileDroppedVoid";
inline constexpr std::string_view kMultipleFilesDropped = "MultipleFilesDropped";

// The waveform views and the memory.
inline constexpr std::string_view kCurveColor = "curve-color";
inline constexpr std::string_view kGlowColor = "glow-color";
inline constexpr std::string_view kZoomChanged = "ZoomChanged";
inline constexpr std::string_view kLengthChanged = "LengthChanged";
inline constexpr std::string_view kSampleLength = "SampleLength";
inline constexpr std::string_view kSampleLengthAndSR = "SampleLengthAndSR";
inline constexpr std::string_view kEmptySample = "EmptySample";
inline constexpr std::string_view kClickOnEmptyWaveform = "ClickOnEmptyWaveform";
inline constexpr std::string_view kNewZoom = "NewZoom";
inline constexpr std::string_view kListenSlot = "ListenSlot";
inline constexpr std::string_view kSetCurveColor = "SetCurveColor";
inline constexpr std::string_view kMemoryIndex = "memory-index";
inline constexpr std::string_view kListenSlotAttribute = "listen-slot";
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kSamplePathPrefix = "sample-path-";

// The sample marker.
inline constexpr std::string_view kMinLoopW = "min-loop-w";
inline constexpr std::string_view kMinLoopWInMs = "min-loop-w-in-ms";
inline constexpr std::string_view kMarkerHeightRatio = "marker-height-ratio";
inline constexpr std::string_view kSampleMarkerColor = "sample-marker-color";
inline constexpr std::string_view kLoopMarkerColor = "loop-marker-color";
inline constexpr std::string_view kFillOutsideMarkers = "fill-outside-markers";
inline constexpr std::string_view kHideLoopMarkers = "hide-loop-markers-when-unactive";
inline constexpr std::string_view kMarkerHoverColor = "marker-hover-color";
inline constexpr std::string_view kPreserveLoopSize = "preserve-loop-size";
inline constexpr std::string_view kWithBottomLine = "with-bottom-line";
inline constexpr std::string_view kLoopFillColor = "loop-fill-color";
inline constexpr std::string_view kLoopMarkersShape = "loop-markers-shape";
inline constexpr std::string_view kOptimalZoom = "OptimalZoom";

// The mini file browser.
inline constexpr std::string_view kFilePath = "file-path";
inline constexpr std::string_view kFileName = "file-name";
inline constexpr std::string_view kFilePathChanged = "FilePathChanged";
inline constexpr std::string_view kFileNameChanged = "FileNameChanged";
inline constexpr std::string_view kFileNameWithExtensionChanged = "FileNameWithExtensionChanged";
inline constexpr std::string_view kSaveFile = "SaveFile";
inline constexpr std::string_view kSetFile = "SetFile";
inline constexpr std::string_view kSetFilePath = "SetFilePath";
inline constexpr std::string_view kResetFileName = "ResetFileName";
inline constexpr std::string_view kEmptySelectionText = "empty-selection-text";
} // namespace Korvane::JuceKorvaneLib::SampleWidgetNames
