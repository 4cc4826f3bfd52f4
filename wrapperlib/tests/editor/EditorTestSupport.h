#pragma once
// Fakes of the host side of an editor: frame with run loop, controller, view owner.

#include "GUI/IEditorViewOwner.h"

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <juce_events/juce_events.h>

#include <poll.h>

#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace EditorTests
{
/// Whether an X display is there (and an X error handler installed for it).
bool PrepareDisplay();

/// The host's frame of the editor, with the host's Linux run loop.
class FakeFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    std::multimap<Steinberg::Linux::IEventHandler*, int> handlers;
    std::vector<Steinberg::ViewRect> resizeRequests;
    bool offerRunLoop = true;
    bool acceptResize = true;

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* r) override
    {
        resizeRequests.push_back(*r);
        if (!acceptResize)
            return Steinberg::kResultFalse;
        view->onSize(r);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override
    {
        handlers.emplace(handler, fd);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override
    {
        handlers.erase(handler);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (offerRunLoop && Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        {
            *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
            return Steinberg::kResultOk;
        }
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IPlugFrame::iid))
        {
            *obj = static_cast<Steinberg::IPlugFrame*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    /// Polls the registered descriptors on this thread for `milliseconds`.
    void RunFor(int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
        while (juce::Time::getMillisecondCounter() < end)
        {
            std::vector<std::pair<Steinberg::Linux::IEventHandler*, pollfd>> entries;
            for (const auto& [handler, fd] : handlers)
                entries.push_back({handler, {fd, POLLIN, 0}});
            std::vector<pollfd> fds;
            for (const auto& entry : entries)
                fds.push_back(entry.second);
            if (::poll(fds.data(), fds.size(), 5) > 0)
                for (std::size_t i = 0; i < fds.size(); ++i)
                    if (fds[i].revents & POLLIN)
                        entries[i].first->onFDIsSet(fds[i].fd);
        }
    }
};

/// A controller that counts the editor notifications.
class FakeController : public Steinberg::Vst::EditController
{
public:
    std::atomic<int> attached {0};
    std::atomic<int> removed {0};
    std::atomic<int> destroyed {0};
    void editorAttached(Steinberg::Vst::EditorView*) override { ++attached; }
    void editorRemoved(Steinberg::Vst::EditorView*) override { ++removed; }
    void editorDestroyed(Steinberg::Vst::EditorView*) override { ++destroyed; }
};

/// The view's owner: records notes, visibility and the steps of a GUI rebuild.
class FakeOwner : public Korvane::WrapperLib::IEditorViewOwner
{
public:
    std::string hostName = "Standalone Korvane";
    uint32_t hostType = 0;
    std::string hostPath;
    /// The rebuild: whether the reloading mark is free, whether the browser exists, whether
    /// the main GUI builds; the steps seen, in order.
    bool reloadMarkFree = true;
    bool browserExists = true;
    bool mainGuiBuilds = true;
    std::vector<std::string> rebuildSteps;
    std::map<int, float> notes;
    std::vector<std::pair<int, float>> sent;
    std::vector<bool> visibility;
    bool hasNotes = true;
    int zooms = 0;

    bool SetGuiVisible(bool visible) override
    {
        const bool previous = visibility.empty() || visibility.back();
        visibility.push_back(visible);
        return previous;
    }
    /// Called whenever the host name is asked (the view's tick asks it each time).
    std::function<void()> onHostNameAsked;
    std::string GetEditorHostName() const override
    {
        if (onHostNameAsked)
            onHostNameAsked();
        return hostName;
    }
    float GetKeyboardNoteValue(int note) override { return hasNotes ? notes[note] : -1.0f; }
    void SetKeyboardNoteValue(int note, float value) override
    {
        notes[note] = value;
        sent.emplace_back(note, value);
    }
    bool ZoomGui(bool in) override
    {
        zooms += in ? 1 : -1;
        return true;
    }
    /// How often the host type was asked.
    mutable int hostTypeQuestions = 0;
    uint32_t GetEditorHostType() const override
    {
        ++hostTypeQuestions;
        return hostType;
    }
    std::string GetEditorHostPath() const override { return hostPath; }
    bool BeginGuiReload() override
    {
        rebuildSteps.push_back("begin");
        return reloadMarkFree;
    }
    void EndGuiReload() override { rebuildSteps.push_back("end"); }
    void DetachPresetBrowserViews() override
    {
        rebuildSteps.push_back("detach");
        if (!browserExists)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    }
    void UnloadPartGuis() override { rebuildSteps.push_back("unload"); }
    bool LoadMainGui() override
    {
        rebuildSteps.push_back("load");
        return mainGuiBuilds;
    }
};
} // namespace EditorTests
