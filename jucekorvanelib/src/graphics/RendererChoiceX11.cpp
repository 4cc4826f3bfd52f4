// Compiled on its own (no precompiled header, no unity unit): JUCE's X declarations come in
// with the toolkit's header here, and Xlib's names clash with JUCE's elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/RendererChoice.h"

namespace Korvane::JuceKorvaneLib
{

bool ToolkitDisplayHasExtension(const char* name)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || name == nullptr)
        return false;
    int opcode = 0, event = 0, error = 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xQueryExtension(display, name, &opcode, &event, &error) != 0;
}

} // namespace Korvane::JuceKorvaneLib
