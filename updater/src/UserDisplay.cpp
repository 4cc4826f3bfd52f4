#include "UserDisplay.h"

#include "CLog.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <iostream>
#include <optional>

namespace Korvane::Updater
{
namespace
{
/// A display name the X library refuses without connecting anywhere: it holds no ':'.
const char* const kNoServerDisplay = "none";

struct DisplayState
{
    bool kept = false;
    /// DISPLAY as the updater was started with, when KeepToolkitToUserDisplay changed it.
    std::optional<std::string> started;
};

DisplayState& GetDisplayState()
{
    static DisplayState state;
    return state;
}

using IOErrorHandler = int (*)(void*);

[[noreturn]] int OnLostDisplay(void*)
{
    const std::string text = "the connection to the display \"" + UserDisplay() + "\" broke; the update ends";
    std::cerr << "updater: " << text << std::endl;
    KLOG("updater", kLogError, text);
    std::cout.flush();
    std::fflush(nullptr);
    // Not exit(), which the X library calls after its handler: it would destroy the process's
    // objects under the download and install threads still running.
    std::_Exit(1);
}

} // namespace

std::string UserDisplay()
{
    const DisplayState& state = GetDisplayState();
    if (state.kept)
        return state.started.value_or("");
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? display : "";
}

void KeepToolkitToUserDisplay()
{
    DisplayState& state = GetDisplayState();
    if (state.kept || !UserDisplay().empty())
        return;
    const char* display = std::getenv("DISPLAY");
    state.started = display != nullptr ? std::optional<std::string>(display) : std::nullopt;
    state.kept = true;
    ::setenv("DISPLAY", kNoServerDisplay, 1);
}

void RestoreUserDisplay()
{
    DisplayState& state = GetDisplayState();
    if (!state.kept)
        return;
    if (state.started)
        ::setenv("DISPLAY", state.started->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    state = {};
}

void ReportLostDisplay()
{
    // The toolkit has loaded the X library; its own handler only stops the message loop, after
    // which the X library ends the process anyway.
    void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    using SetHandler = IOErrorHandler (*)(IOErrorHandler);
    if (auto setHandler = reinterpret_cast<SetHandler>(::dlsym(library, "XSetIOErrorHandler")))
        setHandler(&OnLostDisplay);
    ::dlclose(library);
}

} // namespace Korvane::Updater
