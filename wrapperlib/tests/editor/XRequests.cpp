// Compiled on its own (no precompiled header, no unity unit): JUCE's X declarations come in with
// the toolkit's header here, and Xlib's names clash with JUCE's elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/XRequests.h"

unsigned long EditorTests::NextXRequest()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    return display != nullptr ? NextRequest(display) : 0;
}
