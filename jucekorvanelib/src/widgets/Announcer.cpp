#include "widgets/Announcer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::atomic<bool> gAccessibilityMode {false};

AnnouncementSink& Sink()
{
    static AnnouncementSink sink;
    return sink;
}
} // namespace

void SetAccessibilityModeEnabled(bool enabled) { gAccessibilityMode = enabled; }
bool IsAccessibilityModeEnabled() { return gAccessibilityMode; }
void SetAnnouncementSink(AnnouncementSink sink) { Sink() = std::move(sink); }

void Announce(const std::string& text, int priority)
{
    if (!gAccessibilityMode || text.empty())
        return;
    if (Sink())
    {
        Sink()(text, priority);
        return;
    }
    using Priority = juce::AccessibilityHandler::AnnouncementPriority;
    const Priority level = priority <= kAnnounceLow ? Priority::low : priority >= kAnnounceHigh ? Priority::high : Priority::medium;
    juce::AccessibilityHandler::postAnnouncement(juce::String::fromUTF8(text.c_str()), level);
}
} // namespace Korvane::JuceKorvaneLib
