#pragma once
// Spoken announcements for screen readers: posted only while the accessibility mode is on, through
// the toolkit, or to a sink that tests install.

#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The process-wide accessibility mode (the plug-in sets it from its stored setting).
void SetAccessibilityModeEnabled(bool enabled);
bool IsAccessibilityModeEnabled();

/// Receives every announcement instead of the toolkit (null restores the toolkit).
using AnnouncementSink = std::function<void(const std::string& text, int priority)>;
void SetAnnouncementSink(AnnouncementSink sink);

/// Priorities of Announce.
inline constexpr int kAnnounceLow = 0;
inline constexpr int kAnnounceMedium = 1;
inline constexpr int kAnnounceHigh = 2;

/// Posts the text while the accessibility mode is on; nothing otherwise or for an empty text.
/// Message thread.
void Announce(const std::string& text, int priority = kAnnounceMedium);
} // namespace Korvane::JuceKorvaneLib
