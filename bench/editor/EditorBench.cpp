// The product's editor built from its layout: opening cold and warm, the first complete frame in a
// host window cold and warm, the memory and threads of ten openings and closings, a full repaint, and drag steps on a morph knob's A layer with the
// actions file's morph link following them.
// Run under an X display (xvfb-run) like the editor itself. The work runs on the module's message
// thread, so the times are wall-clock times.

#include "../ProductSession.h"
#include "controller/QuartonyxController.h"
#include "GUI/JucedViewComp.h"
#include "VST3/BaseController.h"
#include "vst3/MessageThread.h"
#include "widgets/sliders/ISlider.h"


#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

using namespace Korvane;

namespace
{
/// One initialised controller on the module's message thread, and its editor's GUI.
struct Session : ProductSession
{
    bool LoadGui()
    {
        bool built = false;
        messageThread->CallSync([&] { built = controller->LoadGui(false); });
        return built;
    }
};

/// A new controller opens its editor; the GUI's shared caches go with it each time.
void BM_EditorOpenCold(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        if (!session->ok)
        {
            state.SkipWithError("cannot initialise the controller");
            break;
        }
        state.ResumeTiming();
        Steinberg::IPlugView* view = session->controller->createView("editor");
        state.PauseTiming();
        if (view == nullptr)
        {
            state.SkipWithError("no editor view");
            break;
        }
        view->release();
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpenCold)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Whether both sessions started and the keeper built its GUI, which keeps the look, fonts and
/// images cached for the other; marks the benchmark as failed when not.
bool WarmSessions(benchmark::State& state, Session& keeper, const Session& session)
{
    if (keeper.ok && session.ok && keeper.LoadGui())
        return true;
    state.SkipWithError("cannot build the editor");
    return false;
}

/// The GUI built again while another GUI keeps the look, fonts and images cached.
void BM_EditorOpenWarm(benchmark::State& state)
{
    Session keeper;
    Session session;
    if (!WarmSessions(state, keeper, session))
        return;
    for (auto _ : state)
        if (!session.LoadGui())
        {
            state.SkipWithError("the editor could not be built");
            break;
        }
}
BENCHMARK(BM_EditorOpenWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Like a host, the benchmark outlives a failed X request (a window property the display does not
/// know): the error is counted, not fatal.
int gXErrors = 0;
int CountXError(Display*, XErrorEvent*)
{
    ++gXErrors;
    return 0;
}

/// A host's window of the panel's size, on the message thread.
struct HostWindow : juce::Component
{
    HostWindow()
    {
        XSetErrorHandler(CountXError);
        setOpaque(true);
        setSize(1184, 920);
        setTopLeftPosition(0, 0);
        addToDesktop(0);
        setVisible(true);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
};

/// Whether the host's window shows the painted panel: the gap between two sections in the
/// panel's colour and the Steiner screen's curve (its cutoff at the top, along the 0 dB row) in
/// the accent colour, both drawn through the editor's OpenGL frame.
bool ShowsFirstFrame(juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return false;
    const juce::Image shot = juce::createSnapshotOfNativeWindow(peer->getNativeHandle());
    if (!shot.isValid() || shot.getWidth() < 1100 || shot.getHeight() < 420)
        return false;
    auto near = [](juce::Colour c, juce::uint32 rgb) {
        const juce::Colour w(0xff000000u | rgb);
        return std::abs(c.getRed() - w.getRed()) <= 8 && std::abs(c.getGreen() - w.getGreen()) <= 8
            && std::abs(c.getBlue() - w.getBlue()) <= 8;
    };
    return near(shot.getPixelAt(492, 420), 0x1B1D22u) && near(shot.getPixelAt(1000, 293), 0xE8A33Du);
}

/// An editor view in a host window of its own, made and attached on the session's message thread.
struct HostedEditor
{
    Steinberg::IPlugView* view = nullptr;
    std::unique_ptr<HostWindow> window;
    bool attached = false;

    /// The window and the view; false when the controller gives no view.
    bool Create(Session& session)
    {
        session.messageThread->CallSync([&] {
            window = std::make_unique<HostWindow>();
            view = session.controller->createView("editor");
        });
        return view != nullptr;
    }
    bool Attach(Session& session)
    {
        session.messageThread->CallSync([&] {
            attached = view->attached(window->getPeer()->getNativeHandle(), Steinberg::kPlatformTypeX11EmbedWindowID)
                == Steinberg::kResultOk;
        });
        return attached;
    }
    /// Removes the view (when attached), releases it and closes the window.
    void Close(Session& session)
    {
        session.messageThread->CallSync([&] {
            if (attached)
                view->removed();
            view->release();
            window.reset();
        });
    }
};

/// Attaches a new editor view to a host window and waits (at most 20 s) until the window shows
/// the painted panel; the time from the attach to that frame is the iteration's time.
bool TimeFirstFrame(benchmark::State& state, Session& session)
{
    HostedEditor editor;
    if (!editor.Create(session))
    {
        state.SkipWithError("no editor view");
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool attached = editor.Attach(session);
    bool shown = false;
    while (attached && !shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
    {
        session.messageThread->CallSync([&] { shown = ShowsFirstFrame(*editor.window); });
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    editor.Close(session);
    if (!shown)
    {
        state.SkipWithError(attached ? "the window never showed the painted panel" : "the view could not be attached");
        return false;
    }
    state.SetIterationTime(took.count());
    return true;
}

/// The first complete frame (panel and OpenGL screens) of a new controller's editor in a host
/// window; the GUI's shared caches go with the controller each time.
void BM_EditorFirstFrameCold(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto session = std::make_unique<Session>();
        if (!session->ok)
        {
            state.SkipWithError("cannot initialise the controller");
            break;
        }
        if (!TimeFirstFrame(state, *session))
            break;
        session.reset();
    }
}
BENCHMARK(BM_EditorFirstFrameCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

/// The first complete frame of an editor opened again while another controller keeps the look,
/// fonts and images cached.
void BM_EditorFirstFrameWarm(benchmark::State& state)
{
    Session keeper;
    Session session;
    if (!WarmSessions(state, keeper, session))
        return;
    for (auto _ : state)
        if (!TimeFirstFrame(state, session))
            break;
}
BENCHMARK(BM_EditorFirstFrameWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

/// The process's resident memory in MiB and its thread count, as the kernel tells them.
void ReadProcess(double& residentMiB, int& threads)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    residentMiB = 0.0;
    threads = 0;
    while (std::getline(status, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            residentMiB = std::stod(line.substr(6)) / 1024.0;
        else if (line.rfind("Threads:", 0) == 0)
            threads = std::stoi(line.substr(8));
    }
}

/// The editor opened in a host window and closed again ten times: the memory and threads the
/// open editor adds (largest of the ten, 6 s after opening: its first frames, then idling), and what
/// stays once it is closed, against the process before the first opening. The time is the
/// whole loop's.
void BM_EditorOpenCloseMemory(benchmark::State& state)
{
    Session session;
    if (!session.ok)
    {
        state.SkipWithError("cannot initialise the controller");
        return;
    }
    double before = 0.0, open = 0.0, closed = 0.0, resident = 0.0;
    int threadsBefore = 0, threadsOpen = 0, threadsClosed = 0, threads = 0;
    for (auto _ : state)
    {
        ReadProcess(before, threadsBefore);
        for (int round = 0; round < 10; ++round)
        {
            HostedEditor editor;
            if (!editor.Create(session))
            {
                state.SkipWithError("no editor view");
                return;
            }
            const bool attached = editor.Attach(session);
            // The first frames, then an idle editor.
            std::this_thread::sleep_for(std::chrono::milliseconds(6000));
            ReadProcess(resident, threads);
            open = std::max(open, resident);
            threadsOpen = std::max(threadsOpen, threads);
            editor.Close(session);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ReadProcess(closed, threadsClosed);
            if (!attached)
            {
                state.SkipWithError("the view could not be attached");
                return;
            }
        }
    }
    state.counters["rss_before_MiB"] = before;
    state.counters["editor_open_MiB"] = open - before;
    state.counters["after_close_MiB"] = closed - before;
    state.counters["threads_before"] = threadsBefore;
    state.counters["threads_open"] = threadsOpen;
    state.counters["threads_closed"] = threadsClosed;
}
BENCHMARK(BM_EditorOpenCloseMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// One software repaint of the whole panel.
void BM_EditorFullRepaint(benchmark::State& state)
{
    Session session;
    if (!session.ok || !session.LoadGui())
    {
        state.SkipWithError("cannot build the editor");
        return;
    }
    juce::Component* root = session.controller->GetViewComp();
    juce::Image image(juce::Image::ARGB, root->getWidth(), root->getHeight(), true);
    for (auto _ : state)
        session.messageThread->CallSync([&] {
            juce::Graphics g(image);
            root->paintEntireComponent(g, true);
        });
    state.counters["pixels"] = static_cast<double>(root->getWidth()) * root->getHeight();
}
BENCHMARK(BM_EditorFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

/// 1,000 drag steps over the ring of the panel's VCO 1 pulse-width knob with the left button:
/// each writes its A layer through the controller, where the actions file's morph link over the
/// layers hears every change.
void BM_MorphLayerDragStepsWithLink(benchmark::State& state)
{
    Session session;
    if (!session.ok || !session.LoadGui())
    {
        state.SkipWithError("cannot build the editor");
        return;
    }
    auto* knob = dynamic_cast<JuceKorvaneLib::ISlider*>(session.controller->GetViewComp()->GetChildComponent("Vco1_Pw", true));
    const uint32_t layerA = session.controller->GetFunParamNameToId(0)("Vco1_Pw_A");
    if (knob == nullptr || layerA == WrapperLib::kNoParamId)
    {
        state.SkipWithError("no VCO 1 pulse-width knob with its layers");
        return;
    }
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    // On the ring, 19 px above the centre: the layers' zone.
    const juce::Point<float> ring(static_cast<float>(knob->getWidth()) * 0.5f, static_cast<float>(knob->getHeight()) * 0.5f - 19.0f);
    auto event = [&](float dy, bool dragged) {
        return juce::MouseEvent(source, ring + juce::Point<float>(0.0f, dy), juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, knob, knob, time, ring, time, 1, dragged);
    };
    bool hovered = false;
    float before = 0.0f;
    session.messageThread->CallSync([&] {
        knob->mouseMove(event(0.0f, false));
        hovered = knob->IsHovered();
        before = session.controller->GetParamFloatValue(layerA);
    });
    if (!hovered)
    {
        state.SkipWithError("the pointer is not over the ring");
        return;
    }
    for (auto _ : state)
        session.messageThread->CallSync([&] {
            knob->mouseDown(event(0.0f, false));
            for (int step = 0; step < 1000; ++step)
                knob->mouseDrag(event(static_cast<float>(step % 40), true));
            knob->mouseUp(event(0.0f, true));
        });
    float after = before;
    session.messageThread->CallSync([&] { after = session.controller->GetParamFloatValue(layerA); });
    if (after == before)
        state.SkipWithError("the drag did not reach the A layer");
    state.counters["steps"] = 1000;
}
BENCHMARK(BM_MorphLayerDragStepsWithLink)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
