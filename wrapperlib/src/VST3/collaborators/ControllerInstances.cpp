// The module's registry of initialised controllers and the GUI's shared objects.

#include "VST3/collaborators/ControllerInstances.h"

#include "DeclarativeUI/AFont.h"
#include "images/KorvaneImageManager.h"
#include "lookandfeel/AColour.h"
#include "lookandfeel/ALookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{
namespace
{
/// The registry of initialised controllers. The message thread changes it; a controller's
/// destructor searches it on whatever thread the host releases the instance: every access holds
/// the lock.
struct ControllerRegistry
{
    std::mutex mMutex;
    std::vector<const BaseController*> mControllers;
};

ControllerRegistry& InitializedControllers()
{
    static ControllerRegistry registry;
    return registry;
}

/// Controllers of this module that hold a GUI. The GUI's process-wide objects (look and feel,
/// named colours, fonts, images) go with the last one, on the message thread, and not at module
/// unload, where the toolkit is already shut down and their order of destruction is unknown.
std::atomic<int> gLiveGuis {0};

/// Whether the shared look and feel is the toolkit's default (message thread). Asking the
/// toolkit would make its desktop, which opens the X display.
bool gSharedLookAndFeelIsDefault = false;

/// The toolkit's own default look and feel again, before the shared one goes.
void ResetDefaultLookAndFeel()
{
    if (!std::exchange(gSharedLookAndFeelIsDefault, false))
        return;
    if (JuceKorvaneLib::ALookAndFeel::IsCreated()
        && &juce::LookAndFeel::getDefaultLookAndFeel() == JuceKorvaneLib::ALookAndFeel::GetInstance())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void ReleaseSharedGuiObjects()
{
    ResetDefaultLookAndFeel();
    JuceKorvaneLib::ALookAndFeel::DestroyInstance();
    JuceKorvaneLib::AColour::DestroyInstance();
    JuceKorvaneLib::AFont::DestroyInstance();
    JuceKorvaneLib::KorvaneImageManager::DestroyInstance();
}
} // namespace

std::size_t ControllerInstances::Register(const BaseController* controller)
{
    ControllerRegistry& registry = InitializedControllers();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    std::vector<const BaseController*>& controllers = registry.mControllers;
    const std::size_t before = controllers.size();
    if (std::find(controllers.begin(), controllers.end(), controller) == controllers.end())
        controllers.push_back(controller);
    return before;
}

std::size_t ControllerInstances::Unregister(const BaseController* controller)
{
    ControllerRegistry& registry = InitializedControllers();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    std::vector<const BaseController*>& controllers = registry.mControllers;
    controllers.erase(std::remove(controllers.begin(), controllers.end(), controller), controllers.end());
    if (controllers.capacity() > 2 * controllers.size() + 4)
        controllers.shrink_to_fit();
    return controllers.size();
}

bool ControllerInstances::IsRegistered(const BaseController* controller)
{
    ControllerRegistry& registry = InitializedControllers();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    const std::vector<const BaseController*>& controllers = registry.mControllers;
    return std::find(controllers.begin(), controllers.end(), controller) != controllers.end();
}

std::size_t ControllerInstances::GetInitializedCount()
{
    ControllerRegistry& registry = InitializedControllers();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    return registry.mControllers.size();
}

// The first editor of the process makes the shared look and feel the default, and so does one
// that opens after the shared GUI objects went with the last editor.
void ControllerInstances::OnGuiMade()
{
    if (gLiveGuis.fetch_add(1) == 0 && GetInitializedCount() > 0)
        MakeSharedLookAndFeelDefault();
}

void ControllerInstances::OnGuiReleased()
{
    if (gLiveGuis.fetch_sub(1) == 1)
        ReleaseSharedGuiObjects();
}

// Message thread; the first editor of the process does it, and one that opens after the shared
// GUI objects went does it again. The toolkit's desktop, and with it the X display, opens here.
void ControllerInstances::MakeSharedLookAndFeelDefault()
{
    juce::LookAndFeel::setDefaultLookAndFeel(JuceKorvaneLib::ALookAndFeel::GetInstance());
    gSharedLookAndFeelIsDefault = true;
}

void ControllerInstances::ReleaseSharedLookAndFeelDefault()
{
    ResetDefaultLookAndFeel();
    // Without an editor nothing else releases the shared GUI objects that initialise made: they
    // go here, on the message thread, not at process exit in an unknown order.
    if (gLiveGuis.load() == 0)
        ReleaseSharedGuiObjects();
}
} // namespace Korvane::WrapperLib
