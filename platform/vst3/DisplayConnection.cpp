// Compiled on its own (no precompiled header, no unity unit): JUCE's X declarations come in
// with the toolkit's header here, and Xlib's names clash with JUCE's elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "vst3/DisplayConnection.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace Korvane::Platform
{
namespace
{
using IoErrorHandler = int (*)(::Display*);
using IoErrorExitHandler = void (*)(::Display*, void*);

/// The Xlib functions used here, taken from the library that JUCE loaded (the plug-in itself
/// does not link Xlib: a host without X loads it all the same).
struct Xlib
{
    IoErrorHandler (*setIoErrorHandler)(IoErrorHandler) = nullptr;
    void (*setIoErrorExitHandler)(::Display*, IoErrorExitHandler, void*) = nullptr;
    int (*connectionNumber)(::Display*) = nullptr;
    void (*unlockDisplay)(::Display*) = nullptr;

    bool Load()
    {
        if (setIoErrorHandler != nullptr)
            return true;
        void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return false;
        setIoErrorHandler = reinterpret_cast<decltype(setIoErrorHandler)>(::dlsym(library, "XSetIOErrorHandler"));
        setIoErrorExitHandler =
            reinterpret_cast<decltype(setIoErrorExitHandler)>(::dlsym(library, "XSetIOErrorExitHandler"));
        connectionNumber = reinterpret_cast<decltype(connectionNumber)>(::dlsym(library, "XConnectionNumber"));
        unlockDisplay = reinterpret_cast<decltype(unlockDisplay)>(::dlsym(library, "XUnlockDisplay"));
        // The library stays loaded as long as JUCE holds it; this reference is not kept.
        ::dlclose(library);
        if (setIoErrorHandler == nullptr || connectionNumber == nullptr || unlockDisplay == nullptr)
        {
            setIoErrorHandler = nullptr;
            return false;
        }
        return true;
    }
};

std::mutex gMutex;
Xlib gXlib;
std::atomic<::Display*> gWatched {nullptr};
std::atomic<bool> gLost {false};
std::atomic<IoErrorHandler> gPrevious {nullptr};
std::atomic<bool> gHandlerInstalled {false};
std::atomic<DisplayConnection::LostCallback> gLostCallback {nullptr};

void OnLost(::Display* display)
{
    if (gLost.exchange(true))
        return;
    // The toolkit's event loop polls the connection, which stays readable once the server has
    // gone: it is taken out of the loop on the message thread.
    if (gXlib.connectionNumber != nullptr && display != nullptr)
    {
        const int fd = gXlib.connectionNumber(display);
        auto stopPolling = [fd] { juce::LinuxEventLoop::unregisterFdCallback(fd); };
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        if (messages != nullptr && messages->isThisTheMessageThread())
            stopPolling();
        else
            juce::MessageManager::callAsync(stopPolling);
    }
    if (auto callback = gLostCallback.load())
        callback();
}

/// Xlib's I/O error handler, process-wide: this connection is answered here; every other one
/// goes to the handler that was installed before (Xlib's own exits, as it would have).
int OnIoError(::Display* display)
{
    if (display != nullptr && display == gWatched.load())
    {
        OnLost(display);
        return 0;
    }
    const IoErrorHandler previous = gPrevious.load();
    return previous != nullptr ? previous(display) : 0;
}

/// The per-display exit handler of the watched connection: returning keeps the process alive;
/// Xlib then answers every call on the broken connection at once.
void OnIoErrorExit(::Display* display, void*)
{
    // Xlib took the display's user lock for an exit that does not come: given back, so that the
    // other threads (the message thread, a render thread) do not wait for it for ever.
    gXlib.unlockDisplay(display);
    OnLost(display);
}

::Display* ToolkitDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

bool DisplayConnection::Watch()
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gWatched.load() == display)
        return !gLost.load();
    if (!gXlib.Load())
        return !gLost.load();
    // A connection of its own after a toolkit restart: its loss is news again.
    gLost.store(false);
    if (gXlib.setIoErrorExitHandler != nullptr)
        gXlib.setIoErrorExitHandler(display, OnIoErrorExit, nullptr);
    gWatched.store(display);
    if (!gHandlerInstalled.exchange(true))
    {
        const IoErrorHandler previous = gXlib.setIoErrorHandler(OnIoError);
        gPrevious.store(previous != OnIoError ? previous : nullptr);
    }
    return true;
}

bool DisplayConnection::IsOpen()
{
    return ToolkitDisplay() != nullptr;
}

bool DisplayConnection::IsLost()
{
    ::Display* watched = gWatched.load();
    return gLost.load() && watched != nullptr && watched == ToolkitDisplay();
}

bool DisplayConnection::Answers()
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr || gWatched.load() != display || IsLost())
        return false;
    // Not under the toolkit's display lock: a broken connection's exit handler gives Xlib's lock
    // back itself.
    juce::X11Symbols::getInstance()->xSync(display, False);
    return !IsLost();
}

namespace
{
/// The events already in Xlib's queue (reads nothing from the connection) and the connection's
/// descriptor; no events when the display is gone.
int QueuedEvents(::Display* display, int& fd)
{
    if (display == nullptr || DisplayConnection::IsLost())
        return 0;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    fd = x11->xConnectionNumber(display);
    return x11->xEventsQueued(display, QueuedAlready);
}
} // namespace

bool DisplayConnection::DispatchQueuedEvents()
{
    int fd = -1;
    if (QueuedEvents(ToolkitDisplay(), fd) <= 0)
        return false;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
    return true;
}

bool DisplayConnection::HasQueuedEvents()
{
    int fd = -1;
    return QueuedEvents(ToolkitDisplay(), fd) > 0;
}

namespace
{
using SetBackground = int (*)(::Display*, ::Window, ::Pixmap);

SetBackground BackgroundSetter()
{
    static const auto setBackground = [] {
        void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return static_cast<SetBackground>(nullptr);
        auto function = reinterpret_cast<SetBackground>(::dlsym(library, "XSetWindowBackgroundPixmap"));
        ::dlclose(library);
        return function;
    }();
    return setBackground;
}

/// Makes the frame `window`'s background (none: takes it away again); false when the window is
/// not of the frame's size (at the origin of its parent when `atOrigin`) and of depth 24 or 32.
/// With the toolkit's X lock.
bool KeepFrame(::Display* display, ::Window window, bool atOrigin, int width, int height, const uint32_t* pixels)
{
    auto* x11 = juce::X11Symbols::getInstance();
    const SetBackground setBackground = BackgroundSetter();
    XWindowAttributes attributes {};
    if (x11->xGetWindowAttributes(display, window, &attributes) == 0 || attributes.width != width
        || attributes.height != height || (atOrigin && (attributes.x != 0 || attributes.y != 0))
        || (attributes.depth != 24 && attributes.depth != 32))
        return false;
    if (pixels == nullptr)
    {
        // No background again: an uncovered part waits for the next frame, as before.
        setBackground(display, window, None);
        return true;
    }
    // The server's image of the frame, top row first, opaque (a 32-bit window's alpha is
    // composited over its parent). Window-sized and made at every opening: in memory mapped for
    // it alone and given back here, never through the host's allocator (once glibc frees a large
    // block it had mapped itself, it keeps every smaller one in the heap from then on).
    const auto w = static_cast<std::size_t>(width);
    const std::size_t bytes = w * static_cast<std::size_t>(height) * sizeof(uint32_t);
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    auto* data = static_cast<uint32_t*>(block);
    for (int y = 0; y < height; ++y)
    {
        const uint32_t* from = pixels + static_cast<std::size_t>(height - 1 - y) * w;
        uint32_t* to = data + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x)
            to[x] = from[x] | 0xff000000u;
    }
    XImage* image = x11->xCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                                      reinterpret_cast<char*>(data), static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 32, 0);
    if (image == nullptr)
    {
        ::munmap(block, bytes);
        return false;
    }
    const ::Pixmap pixmap = x11->xCreatePixmap(display, window, static_cast<unsigned>(width),
                                               static_cast<unsigned>(height), static_cast<unsigned>(attributes.depth));
    GC gc = x11->xCreateGC(display, pixmap, 0, nullptr);
    x11->xPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    x11->xFreeGC(display, gc);
    image->data = nullptr; // the image is destroyed without its pixels, which go back here
    x11->xDestroyImage(image);
    ::munmap(block, bytes);
    setBackground(display, window, pixmap);
    // The window holds the pixmap as long as it is its background.
    x11->xFreePixmap(display, pixmap);
    x11->xClearArea(display, window, 0, 0, 0, 0, False);
    return true;
}
} // namespace

bool DisplayConnection::KeepFrameOnCoveringWindows(unsigned long parent, int width, int height, const uint32_t* pixels)
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr || IsLost() || parent == 0 || width <= 0 || height <= 0 || BackgroundSetter() == nullptr)
        return false;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (x11->xQueryTree(display, static_cast<::Window>(parent), &root, &up, &children, &count) == 0)
        return false;
    bool kept = false;
    for (unsigned int i = 0; i < count; ++i)
        kept = KeepFrame(display, children[i], true, width, height, pixels) || kept;
    if (children != nullptr)
        x11->xFree(children);
    x11->xSync(display, False);
    return kept;
}

bool DisplayConnection::KeepFrameOnWindow(unsigned long window, int width, int height, const uint32_t* pixels)
{
    ::Display* display = ToolkitDisplay();
    if (display == nullptr || IsLost() || window == 0 || width <= 0 || height <= 0 || BackgroundSetter() == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const bool kept = KeepFrame(display, static_cast<::Window>(window), false, width, height, pixels);
    juce::X11Symbols::getInstance()->xSync(display, False);
    return kept;
}

void DisplayConnection::SetLostCallback(LostCallback callback)
{
    gLostCallback.store(callback);
}

void DisplayConnection::Unwatch()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gHandlerInstalled.exchange(false))
        return;
    // Still open (the toolkit stays up while this code may go): Xlib's own exit handler again.
    if (::Display* display = ToolkitDisplay(); display != nullptr && display == gWatched.load()
                                                && gXlib.setIoErrorExitHandler != nullptr)
        gXlib.setIoErrorExitHandler(display, nullptr, nullptr);
    gWatched.store(nullptr);
    const IoErrorHandler current = gXlib.setIoErrorHandler(gPrevious.load());
    // Somebody installed a handler after ours: theirs stays.
    if (current != OnIoError)
        gXlib.setIoErrorHandler(current);
    gPrevious.store(nullptr);
}
} // namespace Korvane::Platform
