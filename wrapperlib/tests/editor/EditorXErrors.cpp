// Editor tests run without a window manager: an X error handler that logs instead of exiting
// (JUCE installs its own only in stand-alone applications). Loaded through dlopen so that the
// tests need neither Xlib's headers nor a link to it.

#include "editor/EditorTestSupport.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace
{
int LogXError(void*, void* event)
{
    std::fprintf(stderr, "X error ignored\n");
    return 0;
}
} // namespace

bool EditorTests::PrepareDisplay()
{
    static const bool ready = [] {
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (x11 == nullptr)
            return false;
        using Handler = int (*)(void*, void*);
        using SetHandler = Handler (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(::dlsym(x11, "XSetErrorHandler")))
            set(&LogXError);
        return true;
    }();
    return ready;
}
