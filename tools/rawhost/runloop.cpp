// qnx-runloophost: a VST3 host of the SDK's interfaces that offers the plug-in a Linux run loop on
// the frame of its editor, as Linux hosts do, and whose loop drops one registration per
// unregister call, as Steinberg's editorhost does: a handler registered for three descriptors
// is three registrations, and three calls undo them.
//
// Usage: qnx-runloophost <bundle.vst3>
// It opens the editor in an X window of its own (on $DISPLAY), runs the loop (the registered
// descriptors and timers) until the editor has painted its window and the loop has called the
// plug-in's handlers (within 20 s), removes and releases the view, terminates the instance and
// unloads the module. It fails when the loop still holds a registration of the plug-in once the
// view is removed or the module unloaded, or when the plug-in registers anything after its view
// is removed: the loop would call into code that is gone. Exit status 0 when every registration
// was undone, 1 otherwise.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using Clock = std::chrono::steady_clock;
constexpr unsigned long kBackground = 0xff00ff; // no panel paints its whole window this colour

/// The run loop: its registrations in the order made; an unregister call drops the first one of
/// the handler.
class RunLoop : public Linux::IRunLoop
{
public:
    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        if (mClosed)
            ++mLate;
        mHandlers.emplace_back(handler, fd);
        ++mRegistered;
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        for (auto it = mHandlers.begin(); it != mHandlers.end(); ++it)
            if (it->first == handler)
            {
                mHandlers.erase(it);
                return kResultTrue;
            }
        return kResultFalse;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;
        if (mClosed)
            ++mLate;
        const std::chrono::milliseconds interval(milliseconds);
        mTimers.push_back({handler, interval, Clock::now() + interval});
        ++mRegistered;
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        for (auto it = mTimers.begin(); it != mTimers.end(); ++it)
            if (it->handler == handler)
            {
                mTimers.erase(it);
                return kResultTrue;
            }
        return kResultFalse;
    }

    /// One turn: waits for a descriptor or the next timer (at most 10 ms), then calls the
    /// handlers of the ready descriptors and the timers that are due, each only while it is
    /// still registered (a handler may undo another's registration).
    void Turn()
    {
        std::vector<pollfd> fds;
        for (const auto& [handler, fd] : mHandlers)
            fds.push_back({fd, POLLIN, 0});
        auto wait = std::chrono::milliseconds(10);
        for (const Timer& timer : mTimers)
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(timer.due - Clock::now()));
        if (poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(0, wait.count()))) > 0)
            for (std::size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    if (Linux::IEventHandler* handler = Registered(fds[i].fd, i))
                    {
                        handler->onFDIsSet(fds[i].fd);
                        ++mCalls;
                    }
        const auto now = Clock::now();
        std::vector<Linux::ITimerHandler*> due;
        for (Timer& timer : mTimers)
            if (timer.due <= now)
            {
                due.push_back(timer.handler);
                timer.due = now + timer.interval;
            }
        for (Linux::ITimerHandler* handler : due)
            for (const Timer& timer : mTimers)
                if (timer.handler == handler)
                {
                    handler->onTimer();
                    ++mCalls;
                    break;
                }
    }

    /// From now on a registration is one the plug-in makes after its view went.
    void Close() { mClosed = true; }
    /// The registrations still held, one line each.
    std::vector<std::string> Held() const
    {
        std::vector<std::string> lines;
        for (const auto& [handler, fd] : mHandlers)
            lines.push_back("event handler " + std::to_string(reinterpret_cast<std::uintptr_t>(handler)) + " for descriptor "
                            + std::to_string(fd));
        for (const Timer& timer : mTimers)
            lines.push_back("timer " + std::to_string(reinterpret_cast<std::uintptr_t>(timer.handler)) + " every "
                            + std::to_string(timer.interval.count()) + " ms");
        return lines;
    }
    int Registered() const { return mRegistered; }
    /// How many times the loop called a handler or timer of the plug-in.
    int Calls() const { return mCalls; }
    int Late() const { return mLate; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    /// The handler of the descriptor's registration at `index` of the turn, if it is still held.
    Linux::IEventHandler* Registered(int fd, std::size_t index) const
    {
        if (index < mHandlers.size() && mHandlers[index].second == fd)
            return mHandlers[index].first;
        for (const auto& [handler, registeredFd] : mHandlers)
            if (registeredFd == fd)
                return handler;
        return nullptr;
    }

    std::vector<std::pair<Linux::IEventHandler*, int>> mHandlers;
    std::vector<Timer> mTimers;
    int mRegistered = 0;
    int mLate = 0;
    int mCalls = 0;
    bool mClosed = false;
};

/// The editor's frame: it offers the run loop and resizes the host's window.
class Frame : public IPlugFrame
{
public:
    Frame(RunLoop& loop, Display* display, Window window) : mLoop(loop), mDisplay(display), mWindow(window) {}
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* size) override
    {
        if (view == nullptr || size == nullptr)
            return kInvalidArgument;
        XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(std::max(1, size->getWidth())),
                      static_cast<unsigned>(std::max(1, size->getHeight())));
        XFlush(mDisplay);
        return view->onSize(size);
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
            return mLoop.queryInterface(iid, obj);
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    RunLoop& mLoop;
    Display* mDisplay;
    Window mWindow;
};

class HostApplication : public IHostApplication
{
public:
    tresult PLUGIN_API getName(String128 name) override
    {
        const char* text = "qnx-runloophost";
        for (int i = 0; i < 128; ++i)
            if ((name[i] = static_cast<char16>(text[i])) == 0)
                break;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IHostApplication*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

/// Whether the window shows something of the editor: a pixel not of the window's background.
bool Painted(Display* display, Window window, int width, int height)
{
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    int other = 0;
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8)
            if ((XGetPixel(image, x, y) & 0xffffff) != kBackground)
                ++other;
    XDestroyImage(image);
    return other > 16;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool Report(const RunLoop& loop, const char* when)
{
    const std::vector<std::string> held = loop.Held();
    for (const auto& line : held)
        std::cerr << "run loop: " << when << ", it still holds " << line << "\n";
    if (!held.empty())
        std::cerr << "run loop: " << held.size() << " registrations still held " << when
                  << ": calling them, the loop would run code that is gone\n";
    return held.empty();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: qnx-runloophost <bundle.vst3>\n";
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::cout << "editor: no X display\n";
        return 0;
    }
    XSetErrorHandler(IgnoreXError);
    const std::filesystem::path bundle = argv[1];
    const std::filesystem::path library = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::cerr << "cannot load " << library << ": " << dlerror() << "\n";
        return 1;
    }
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
    auto exitModule = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
    if (entry == nullptr || exitModule == nullptr || getFactory == nullptr || !entry(module))
    {
        std::cerr << "no VST3 module: " << library << "\n";
        return 1;
    }
    RunLoop loop;
    HostApplication host;
    int status = 0;
    IPluginFactory* factory = getFactory();
    IComponent* component = nullptr;
    for (int32 i = 0; component == nullptr && i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
            factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component));
    }
    IEditController* controller = nullptr;
    if (component == nullptr || component->initialize(&host) != kResultOk
        || component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
    {
        std::cerr << "cannot create an instance with an edit controller\n";
        status = 1;
    }
    IPlugView* view = controller != nullptr ? controller->createView(ViewType::kEditor) : nullptr;
    if (status == 0 && view == nullptr)
    {
        std::cerr << "the controller made no editor view\n";
        status = 1;
    }
    if (view != nullptr)
    {
        ViewRect size {0, 0, 640, 480};
        view->getSize(&size);
        const int width = std::max(1, size.getWidth());
        const int height = std::max(1, size.getHeight());
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                                  static_cast<unsigned>(height), 0, 0, kBackground);
        XMapWindow(display, window);
        XSync(display, False);
        Frame frame(loop, display, window);
        view->setFrame(&frame);
        if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue
            || view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) != kResultOk)
        {
            std::cerr << "the view refused the X window\n";
            status = 1;
        }
        else
        {
            // The loop runs until the editor has painted its window and the loop has dispatched
            // the plug-in's events, within 20 s.
            const auto end = Clock::now() + std::chrono::seconds(20);
            bool painted = false;
            int turns = 0;
            for (auto look = Clock::now(); !(painted && loop.Calls() > 0) && Clock::now() < end; ++turns)
            {
                loop.Turn();
                if (!painted && Clock::now() >= look)
                {
                    painted = Painted(display, window, width, height);
                    look = Clock::now() + std::chrono::milliseconds(50);
                }
            }
            std::cout << "editor\t" << width << "x" << height << ", " << loop.Registered()
                      << " registrations with the run loop, " << loop.Calls() << " calls in " << turns << " turns\n";
            if (!painted)
            {
                std::cerr << "editor: after 20 s the window still shows nothing of the editor\n";
                status = 1;
            }
            if (loop.Registered() == 0)
            {
                std::cerr << "editor: the view made no registration with the host's run loop\n";
                status = 1;
            }
            else if (loop.Calls() == 0)
            {
                std::cerr << "editor: in 20 s the run loop called none of the plug-in's handlers\n";
                status = 1;
            }
            view->removed();
        }
        loop.Close();
        if (!Report(loop, "after the view was removed"))
            status = 1;
        view->setFrame(nullptr);
        view->release();
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    if (controller != nullptr)
        controller->release();
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    factory->release();
    exitModule();
    dlclose(module);
    if (!Report(loop, "after the module was unloaded"))
        status = 1;
    if (loop.Late() > 0)
    {
        std::cerr << "run loop: " << loop.Late() << " registrations made after the view was removed\n";
        status = 1;
    }
    XCloseDisplay(display);
    if (status == 0)
        std::cout << "run loop\tevery registration undone\n";
    return status;
}
