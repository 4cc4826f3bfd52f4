// The widget editor over the product's running editor: one catalog page of eight live template
// previews, the inspection of a panel knob (its element and style chain found in the product's
// layout files, then previewed), and the preview rebuilt when Return is pressed in its text.
// Run under an X display (xvfb-run); the work runs on the module's message thread, so the times
// are wall-clock times.

#include "../ProductSession.h"
#include "controller/QuartonyxController.h"
#include "debug/WidgetEditor.h"
#include "debug/WidgetEditorPanel.h"
#include "vst3/MessageThread.h"
#include "widgets/text/TextBox.h"

#include "../MessageThreadCall.h"
#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

#include <memory>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;

namespace
{
/// Without a window manager the toolkit's first desktop window raises X errors that end the
/// program; they are ignored here (as in the tests).
void IgnoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

/// The product's editor and a widget editor window over it, its panels aimed at the product.
struct Session : ProductSession
{
    Session()
    {
        IgnoreXErrors();
        if (!ok)
            return;
        QnxBench::MustHaveRun(messageThread->CallSync([&] {
            ok = controller->LoadGui(false);
            if (!ok)
                return;
            window = std::make_unique<Debug::WidgetEditorWindow>(controller->GetPresetManager());
            ok = window->Build();
            if (!ok)
                return;
            window->setVisible(false);
            for (Debug::WidgetEditorPanel* panel : {static_cast<Debug::WidgetEditorPanel*>(Advanced()),
                                                    static_cast<Debug::WidgetEditorPanel*>(Catalog())})
                panel->SetModuleName("Quartonyx Connect");
            Catalog()->LoadTemplates();
        }));
    }
    ~Session()
    {
        QnxBench::MustHaveRun(messageThread->CallSync([&] { window.reset(); }));
    }
    Debug::WidgetEditorAdvancedPanel* Advanced() { return window->GetWidgetEditor().GetAdvancedPanel(); }
    Debug::WidgetEditorCatalogPanel* Catalog() { return window->GetWidgetEditor().GetCatalogPanel(); }

    std::unique_ptr<Debug::WidgetEditorWindow> window;
};

/// The page of the category "knobs-sliders": eight tiles previewed afresh.
void BM_WidgetCatalogPage(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Session session;
    if (!session.ok)
    {
        QnxBench::FailRow(state, row, "cannot build the editor and the widget editor");
        return;
    }
    bool opened = false;
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
        for (auto* tile : session.Catalog()->GetShownTiles())
            if (tile->GetEntry()->name == "knobs-sliders")
            {
                session.Catalog()->onSmartComponentClicked(tile, juce::MouseEvent(
                    juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, tile,
                    tile, juce::Time(), {}, juce::Time(), 1, false));
                opened = session.Catalog()->GetShownTiles().size() == 8;
            }
    }));
    if (!opened)
    {
        QnxBench::FailRow(state, row, "no page of eight templates");
        return;
    }
    for (auto _ : state)
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] { session.Catalog()->Layout(); }));
}
BENCHMARK(BM_WidgetCatalogPage)->Unit(benchmark::kMillisecond)->UseRealTime();

/// An Alt-clicked panel knob: its element and style chain found in the layout files, previewed.
void BM_WidgetInspect(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Session session;
    if (!session.ok)
    {
        QnxBench::FailRow(state, row, "cannot build the editor and the widget editor");
        return;
    }
    juce::Component knob("Vco1_Coarse");
    bool found = false;
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
        session.Advanced()->Inspect(&knob);
        found = session.Advanced()->IsComponentFound() && !session.Advanced()->GetStyleTexts().empty()
            && session.Advanced()->GetPreviewer()->GetPreviewRoot() != nullptr;
    }));
    if (!found)
    {
        QnxBench::FailRow(state, row, "the knob was not found or not previewed");
        return;
    }
    for (auto _ : state)
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] { session.Advanced()->Inspect(&knob); }));
}
BENCHMARK(BM_WidgetInspect)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Return in the element's text: both texts taken over and the knob previewed again.
void BM_WidgetPreviewOnReturn(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Session session;
    if (!session.ok)
    {
        QnxBench::FailRow(state, row, "cannot build the editor and the widget editor");
        return;
    }
    juce::Component knob("Vco1_Coarse");
    QnxBench::MustHaveRun(session.messageThread->CallSync([&] { session.Advanced()->Inspect(&knob); }));
    for (auto _ : state)
        QnxBench::MustHaveRun(session.messageThread->CallSync([&] {
            auto& editor = session.Advanced()->GetComponentEditor()->GetEditor();
            session.Advanced()->textEditorReturnKeyPressed(editor);
        }));
}
BENCHMARK(BM_WidgetPreviewOnReturn)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
