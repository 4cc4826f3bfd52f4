// The controller's side of the editor: view creation and the view notifications, the GUI root
// across views and rebuilds, the drawing caches the instances' views share, the GUI-visible state
// and the parameter-names export.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"

#include <GUI/JucedBaseView.h>
#include <GUI/JucedViewComp.h>
#include <PathFunctions.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <VST3/host/NKSColorUpdaterTimer.h>
#include <VST3/keyboard/ReservedParamNames.h>

#include "vst2/Vst2Types.h"

#include <fstream>
#include <sstream>
#include <optional>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
using Korvane::JuceKorvaneLib::PresetBrowserController;

/// A preset browser that notes, when the editor reaches it, whether the main GUI is marked as
/// reloading (slot 0's mark, the mapping manager's).
class MarkNotingBrowser : public PresetBrowserController
{
public:
    explicit MarkNotingBrowser(TestController& controller) : mController(controller) {}
    void DetachViews() override { mAtDetach.push_back(Marks()); }
    void StartTimer(int32_t id, int32_t intervalMs) override
    {
        mTimers.emplace_back(id, intervalMs);
        mAtTimer.push_back(Marks());
    }
    std::pair<bool, bool> Marks() const
    {
        return {mController.GetGuiState().IsSlotGuiReloading(0), mController.GetParamMappingMgr().IsGuiReloading()};
    }
    std::vector<std::pair<bool, bool>> mAtDetach;
    std::vector<std::pair<bool, bool>> mAtTimer;
    std::vector<std::pair<int32_t, int32_t>> mTimers;

private:
    TestController& mController;
};

/// A VST2 host that answers the NKS capability.
intptr_t NksAwareHost(Korvane::Vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    return opcode == Korvane::Vst2::audioMasterCanDo && ptr != nullptr
        && std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0;
}

class EditorControllerTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!EditorTests::PrepareDisplay())
            GTEST_SKIP() << "no X display";
    }
    /// Releases a view the way the host does (its last reference).
    static void Release(IPlugView* view)
    {
        if (view != nullptr)
            view->release();
    }
    /// A main layout of one size with the product's three resolutions.
    void WriteSmallLayout()
    {
        std::ofstream(mFolder / "Quartonyx Connect_gui.xml", std::ios::trunc)
            << "<rootnode><resolutions><resolution name=\"75%\" w=\"954\" h=\"640\"/>"
               "<resolution name=\"90%\" w=\"1144\" h=\"768\"/><resolution name=\"100%\" w=\"1272\" h=\"854\"/>"
               "</resolutions><components x=\"0\" y=\"0\" w=\"954\" h=\"640\"/></rootnode>";
    }
    /// Takes the "GUI Size" parameter (one entry per resolution) out of slot 0's instrument.
    void RemoveGuiSizeParameter()
    {
        const auto file = mFolder / "Quartonyx Connect.xml";
        std::string xml = ReadFile(file);
        const std::size_t at = xml.find("<param name=\"GUI Size\"");
        ASSERT_NE(at, std::string::npos);
        const std::string end = "</param>";
        xml.erase(at, xml.find(end, at) + end.size() - at);
        std::ofstream(file, std::ios::trunc) << xml;
    }
    MarkNotingBrowser& InstallBrowser(TestController& c)
    {
        auto browser = std::make_unique<MarkNotingBrowser>(c);
        MarkNotingBrowser& installed = *browser;
        // On the message thread, where the browser it replaces is freed.
        OnMessageThread([&] { c.GetPresetManager()->SetPresetBrowserController(std::move(browser)); });
        return installed;
    }
    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};
} // namespace

TEST_F(EditorControllerTest, AnyViewNameGivesAnX11ViewAroundTheControllersRoot)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    for (const char* name : {static_cast<const char*>(nullptr), "editor", "something else"})
    {
        IPlugView* view = c->createView(name);
        ASSERT_NE(view, nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
        ViewRect size;
        EXPECT_EQ(view->getSize(&size), kResultOk);
        EXPECT_GT(size.getWidth(), 0);
        EXPECT_EQ(c->GetPlugView(), view);
        EXPECT_EQ(c->GetPlugView()->GetRootComponent(), c->GetViewComp());
        Release(view);
        EXPECT_EQ(c->GetPlugView(), nullptr) << "the controller forgets a destroyed view";
        EXPECT_EQ(c->GetViewComp()->GetBaseView(), nullptr);
    }
}

TEST_F(EditorControllerTest, ASecondViewTakesTheRootAndTheFirstGoingLeavesItAlone)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* first = c->createView("editor");
    ASSERT_NE(first, nullptr);
    Korvane::WrapperLib::JucedViewComp* root = c->GetViewComp();
    IPlugView* second = c->createView("editor");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(c->GetPlugView(), second);
    EXPECT_EQ(c->GetViewComp(), root) << "the root outlives views and is reused";
    EXPECT_EQ(root->GetBaseView(), c->GetPlugView());

    ViewRect size;
    EXPECT_EQ(first->getSize(&size), kResultFalse) << "the first view no longer shows the root";
    Release(first);
    EXPECT_EQ(c->GetPlugView(), second) << "an older view going must not clear the newer one";
    EXPECT_EQ(root->GetBaseView(), c->GetPlugView());

    Release(second);
    EXPECT_EQ(c->GetPlugView(), nullptr);
    IPlugView* third = c->createView("editor");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(c->GetViewComp(), root);
    Release(third);
}

TEST_F(EditorControllerTest, EditorDestroyedWithoutAViewOnlyLogsAndWithOneForgetsIt)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { c->editorDestroyed(nullptr); });
    EXPECT_EQ(c->GetPlugView(), nullptr);

    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] { c->editorDestroyed(nullptr); });
    EXPECT_EQ(c->GetPlugView(), nullptr);
    EXPECT_EQ(c->GetViewComp()->GetBaseView(), nullptr);
    Release(view); // the view's own notification finds nothing to forget
    EXPECT_EQ(c->GetPlugView(), nullptr);
}

TEST_F(EditorControllerTest, LoadingTheGuiAgainMovesTheOpenViewToTheNewRoot)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    juce::Component::SafePointer<juce::Component> oldRoot;
    OnMessageThread([&] {
        oldRoot = c->GetViewComp();
        c->LoadGui(false);
    });
    EXPECT_EQ(oldRoot.getComponent(), nullptr) << "the old root is gone";
    ASSERT_NE(c->GetViewComp(), nullptr);
    EXPECT_EQ(c->GetPlugView()->GetRootComponent(), c->GetViewComp());
    EXPECT_EQ(c->GetViewComp()->GetBaseView(), c->GetPlugView());
    ViewRect size;
    EXPECT_EQ(view->getSize(&size), kResultOk);

    // The browser belongs to the message thread: the one replaced is freed there.
    OnMessageThread([&] {
        c->GetPresetManager()->SetPresetBrowserController(
            std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>());
    });
    EXPECT_EQ(c->RebuildEditor(), 0u) << "this fixture has no layout file";
    EXPECT_FALSE(c->GetGuiState().GuiError().empty());
    EXPECT_EQ(c->GetPlugView()->GetRootComponent(), c->GetViewComp());
    Release(view);
    EXPECT_EQ(c->RebuildEditor(), 0u);
}

TEST_F(EditorControllerTest, TerminatingWithAnOpenViewLeavesTheViewWithoutRoot)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    c->terminate();
    EXPECT_EQ(c->GetViewComp(), nullptr);
    ViewRect size;
    EXPECT_EQ(view->getSize(&size), kResultFalse);
    Release(view);
    // Terminated here: the fixture only releases it.
    mControllers.pop_back();
    c->release();
}

TEST_F(EditorControllerTest, VisibilityIsSwappedAndAnswersThePreviousState)
{
    auto* early = new TestController();
    EXPECT_TRUE(early->SetGuiVisible(true) == false) << "flags start hidden";
    EXPECT_TRUE(early->SetGuiVisible(false)) << "before initialize only the flag changes";
    early->release();

    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    bool previous = true;
    OnMessageThread([&] { previous = c->SetGuiVisible(true); });
    EXPECT_FALSE(previous);
    OnMessageThread([&] { previous = c->SetGuiVisible(false); });
    EXPECT_TRUE(previous);
}

TEST_F(EditorControllerTest, ParamNamesExportWritesTheSlotsInstrumentOrRefuses)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const auto path = mFolder / "names.xml";
    EXPECT_FALSE(c->ExportParamNames(path.string(), 3));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(c->ExportParamNames(path.string(), 1)) << "no instrument in slot 1";

    ASSERT_TRUE(c->ExportParamNames(path.string(), 0));
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("<rootnode>", 0), 0u);
    EXPECT_NE(text.find("<param name=\"Morph\""), std::string::npos);
    EXPECT_NE(text.find("</internal>\n</rootnode>\n\n"), std::string::npos);

    // The desktop is written only in developer mode.
    std::string desktop;
    ASSERT_TRUE(Korvane::GetSpecialFolder(Korvane::kFolderDesktop, desktop));
    std::filesystem::create_directories(desktop);
    EXPECT_FALSE(c->ExportParamNames("", 0));
    EXPECT_TRUE(std::filesystem::is_empty(desktop));
}

TEST_F(EditorControllerTest, KeyboardNotesWithoutNoteParametersAreSilent)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    float value = 0.0f;
    OnMessageThread([&] {
        value = c->GetKeyboardNoteValue(60);
        c->SetKeyboardNoteValue(60, 1.0f);
    });
    EXPECT_LT(value, 0.0f);
}

TEST_F(EditorControllerTest, APresetChangeBecomesOneUndoStepAndRecordingComesBack)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    auto& undo = c->GetUndoSystemImpl();
    OnMessageThread([&] { c->SetUndoEnabled(true, false); });
    OnMessageThread([&] {
        c->GetPresetUndo().Begin(1);
        c->GetPresetUndo().Begin(2); // nested: one record
        EXPECT_TRUE(c->GetPresetUndo().IsOpen());
        EXPECT_FALSE(undo.IsEnabled()) << "single parameter steps are not recorded inside";
        c->SetParamValue(kOriginController, morph, 0.75f);
        c->GetPresetManager()->GetCurrentPreset().mId.mName = "Bright";
        c->GetPresetUndo().End();
        EXPECT_FALSE(c->GetPresetUndo().IsOpen());
        EXPECT_TRUE(undo.IsEnabled());
        EXPECT_TRUE(undo.CanUndo());
        undo.Undo();
    });
    EXPECT_TRUE(WaitFor([&] { return c->getParamNormalized(morph) == 0.0; })) << "the undo reloads the preset";
    OnMessageThread([&] { EXPECT_FALSE(undo.CanUndo()) << "the whole load was one step"; });
}

TEST_F(EditorControllerTest, TheBracketClosesOnEveryPathOfItsEnd)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto& undo = c->GetUndoSystemImpl();
    OnMessageThread([&] {
        // Undo switched off while a load runs: nothing is recorded, recording comes back.
        c->SetUndoEnabled(true, false);
        c->GetPresetUndo().Begin(1);
        c->SetUndoEnabled(false, false);
        c->GetPresetUndo().End();
        EXPECT_FALSE(c->GetPresetUndo().IsOpen());
        EXPECT_TRUE(undo.IsEnabled());

        // Without undo wanted, no bracket opens at all.
        c->GetPresetUndo().Begin(1);
        EXPECT_FALSE(c->GetPresetUndo().IsOpen());
        c->GetPresetUndo().End();
        EXPECT_TRUE(undo.IsEnabled());

        // Switching undo off with clear empties the history.
        c->SetUndoEnabled(true, false);
        c->SetUndoEnabled(false, true);
        EXPECT_FALSE(undo.CanUndo());
    });
}

TEST_F(EditorControllerTest, ViewCreationMarksTheMainGuiAsReloadingUntilTheViewIsReady)
{
    WriteSmallLayout();
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    MarkNotingBrowser& browser = InstallBrowser(*c);
    IPlugView* first = c->createView("editor");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(browser.mAtTimer.size(), 1u) << "the GUI was loaded inside the view creation";
    EXPECT_EQ(browser.mAtTimer[0], std::make_pair(true, true));
    EXPECT_EQ(browser.mTimers[0], std::make_pair(2, 50)) << "each main GUI starts the browser's timer 2";
    EXPECT_FALSE(c->GetGuiState().IsSlotGuiReloading(0));
    EXPECT_FALSE(c->GetParamMappingMgr().IsGuiReloading());

    IPlugView* second = c->createView("editor");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(browser.mAtTimer.size(), 1u) << "the second view reuses the GUI";
    EXPECT_FALSE(c->GetGuiState().IsSlotGuiReloading(0));
    EXPECT_FALSE(c->GetParamMappingMgr().IsGuiReloading());
    Release(first);
    Release(second);
}

TEST_F(EditorControllerTest, RebuildingTheEditorGoesThroughTheViewAndGivesTheMarkBackOnEveryWayOut)
{
    WriteSmallLayout();
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    MarkNotingBrowser& browser = InstallBrowser(*c);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    juce::Component::SafePointer<juce::Component> oldRoot;
    OnMessageThread([&] { oldRoot = c->GetViewComp(); });

    EXPECT_EQ(c->RebuildEditor(), 1u);
    ASSERT_EQ(browser.mAtDetach.size(), 1u);
    EXPECT_EQ(browser.mAtDetach[0], std::make_pair(true, true)) << "the browser lets go while the GUI reloads";
    EXPECT_EQ(browser.mTimers.size(), 2u);
    EXPECT_EQ(oldRoot.getComponent(), nullptr);
    EXPECT_EQ(c->GetPlugView()->GetRootComponent(), c->GetViewComp());
    EXPECT_EQ(c->GetPlugView()->GetBuilder(), c->GetMainUIBuilder());
    EXPECT_FALSE(c->GetGuiState().IsSlotGuiReloading(0));
    EXPECT_FALSE(c->GetParamMappingMgr().IsGuiReloading());

    // Without a preset browser the rebuild stops before anything is torn down. The browser goes
    // on the message thread, where the GUI that shows it runs.
    OnMessageThread([&] { c->GetPresetManager()->SetPresetBrowserController(nullptr); });
    Korvane::WrapperLib::JucedViewComp* root = c->GetViewComp();
    try
    {
        c->RebuildEditor();
        ADD_FAILURE() << "the rebuild went on without a preset browser";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
    }
    EXPECT_EQ(c->GetViewComp(), root);
    EXPECT_EQ(c->GetPlugView()->GetRootComponent(), root);
    EXPECT_FALSE(c->GetGuiState().IsSlotGuiReloading(0));
    EXPECT_FALSE(c->GetParamMappingMgr().IsGuiReloading());
    Release(view);
}

namespace
{
/// The GUI stands at "75%" when the view is created; the display (Xvfb's 1280 x 1024) fits "100%".
struct GuiSizeCase
{
    const char* what;
    std::optional<float> preference;
    bool parameter;
    int width;
};
class EditorGuiSizeTest : public EditorControllerTest, public ::testing::WithParamInterface<GuiSizeCase>
{
};
} // namespace

TEST_P(EditorGuiSizeTest, TheFirstGuiSizeComesFromThePreferenceOrElseFromTheDisplay)
{
    const GuiSizeCase& row = GetParam();
    SCOPED_TRACE(row.what);
    WriteSmallLayout();
    if (!row.parameter)
        RemoveGuiSizeParameter();
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    if (row.preference)
        c->GetSlotPreferences(0).SetParamValue("GUI Size", *row.preference);
    OnMessageThread([&] {
        ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError();
        c->GetSlotUIBuilder(0).SetResolution("75%");
    });
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] { EXPECT_EQ(c->GetViewComp()->getWidth(), row.width); });
    const uint32_t id = c->GetProductParamId(Korvane::WrapperLib::kProductGuiSize, 0);
    EXPECT_EQ(id != kNoParamId, row.parameter);
    if (row.parameter && row.preference)
    {
        EXPECT_FLOAT_EQ(c->GetParamFloatValue(id), *row.preference);
    }
    Release(view);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditorGuiSizeTest,
    ::testing::Values(GuiSizeCase {"no preference: the display decides", std::nullopt, false, 1272},
                      GuiSizeCase {"a preference sets the parameter, which sets the size", 0.5f, true, 1144},
                      GuiSizeCase {"a preference without the parameter leaves the size", 0.5f, false, 954}));

TEST_F(EditorControllerTest, TheRendererPreferenceReachesTheViewWhenTheEditorOpens)
{
    using Korvane::JuceKorvaneLib::RendererRequest;
    WriteSmallLayout();
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const std::vector<std::pair<const char*, RendererRequest>> rows = {
        {"opengl", RendererRequest::OpenGL}, {"software", RendererRequest::Software},
        {"no such renderer", RendererRequest::Automatic}, {"", RendererRequest::Automatic}};
    for (const auto& [text, request] : rows)
    {
        if (*text != '\0')
            c->GetSlotPreferences(0).SetString("Renderer", text);
        else
            c->GetSlotPreferences(0).RemoveString("Renderer");
        IPlugView* view = c->createView("editor");
        ASSERT_NE(view, nullptr);
        OnMessageThread([&, request = request, text = text] {
            EXPECT_EQ(c->GetViewComp()->GetRendererPreference(), request) << '"' << text << '"';
        });
        Release(view);
    }
}

TEST_F(EditorControllerTest, AnNksAwareHostGetsOneColourRefreshHalfASecondAfterEachViewCreation)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    Korvane::Vst2::AEffect effect {};
    const uint32_t morph = Id("Morph");
    RecordingListener listener;
    OnMessageThread([&] { c->AddParamListener(morph, &listener); });

    IPlugView* plain = c->createView("editor");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(c->GetNKSColorUpdater(), nullptr) << "a host without NKS gets none";
    Release(plain);

    c->setVst2Host(&effect, reinterpret_cast<void*>(&NksAwareHost));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first view" : "the next view replaces the updater");
        IPlugView* view = c->createView("editor");
        ASSERT_NE(view, nullptr);
        OnMessageThread([&] {
            auto* updater = c->GetNKSColorUpdater();
            ASSERT_NE(updater, nullptr);
            EXPECT_TRUE(updater->isTimerRunning());
            EXPECT_EQ(updater->getTimerInterval(), 500);
            listener.mSeen.clear();
            updater->timerCallback();
            EXPECT_FALSE(updater->isTimerRunning()) << "it fires once";
            ASSERT_EQ(listener.mSeen.size(), 1u);
            EXPECT_EQ(listener.mSeen[0].origin, kOriginController);
        });
        Release(view);
    }
    Close(); // before the listener goes
}

TEST_F(EditorControllerTest, TheEditedPartShowsAndHidesWithTheEditor)
{
    std::ofstream(mFolder / "Quartonyx Connect_gui.xml")
        << "<rootnode><components x=\"0\" y=\"0\" w=\"800\" h=\"600\">"
           "<smartcomponent title=\"Slot 1 View\" x=\"0\" y=\"0\" w=\"600\" h=\"400\"/></components></rootnode>";
    std::ofstream(mFolder / "TestPart_gui.xml")
        << "<rootnode><components x=\"0\" y=\"0\" w=\"600\" h=\"400\"/></rootnode>";
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    auto partVisible = [&] {
        const auto id = c->GetReservedParamId(1, "GUI Visible");
        return id ? c->GetParamFloatValue(*id) : -1.0f;
    };
    OnMessageThread([&] {
        c->CreateSlotParams(1, c->GetSlotInstrument(0));
        ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError();
        ASSERT_TRUE(c->LoadSlotGui(1, "TestPart", false, false));
        ASSERT_TRUE(c->GetGuiState().IsSlotGuiVisible(1));

        // The main slot is edited: the part keeps its state.
        c->SetGuiVisible(false);
        EXPECT_TRUE(c->GetGuiState().IsSlotGuiVisible(1));
        EXPECT_FLOAT_EQ(partVisible(), 1.0f);

        // The part is edited: it follows the editor.
        c->GetPresetManager()->SetCurrentSlot(1);
        c->SetGuiVisible(false);
        EXPECT_FALSE(c->GetGuiState().IsSlotGuiVisible(1));
        EXPECT_FLOAT_EQ(partVisible(), 0.0f);
        c->SetGuiVisible(true);
        EXPECT_TRUE(c->GetGuiState().IsSlotGuiVisible(1));
        EXPECT_FLOAT_EQ(partVisible(), 1.0f);
    });

    // A rebuild unloads the part's GUI before the main GUI is built again.
    InstallBrowser(*c);
    IPlugView* view = c->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(c->RebuildEditor(), 1u);
    EXPECT_FALSE(c->GetGuiState().HasSlotUIBuilder(1));
    EXPECT_TRUE(c->GetGuiState().SlotGuiName(1).empty());
    EXPECT_FALSE(c->GetGuiState().IsSlotGuiVisible(1));
    EXPECT_FLOAT_EQ(partVisible(), 0.0f);
    Release(view);
}

TEST_F(EditorControllerTest, TheModulesLastViewGoingEmptiesTheGlyphsAndAReopenDrawsTheSameEditor)
{
    CopyProductGui();
    TestController* first = Open();
    TestController* second = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const uint32_t cutoff = Id("Steiner_Cutoff");
    auto snapshot = [&](TestController* c) {
        juce::Image shot;
        OnMessageThread([&] { shot = c->GetViewComp()->createComponentSnapshot(c->GetViewComp()->getLocalBounds(), true, 1.0f); });
        return shot;
    };
    auto same = [](const juce::Image& a, const juce::Image& b) {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    // A glyph of the software renderer's shared cache, held here too: the cache's own reference
    // shows whether the cache still holds it.
    using Glyphs = juce::RenderingHelpers::SoftwareRendererSavedState::GlyphCacheType;
    juce::ReferenceCountedObjectPtr<juce::RenderingHelpers::CachedGlyphEdgeTable<juce::RenderingHelpers::SoftwareRendererSavedState>> glyph;
    auto cacheHoldsGlyph = [&] { return glyph->getReferenceCount() > 1; };

    IPlugView* firstView = first->createView("editor");
    IPlugView* secondView = second->createView("editor");
    ASSERT_NE(firstView, nullptr);
    ASSERT_NE(secondView, nullptr);
    Korvane::WrapperLib::JucedViewComp* firstRoot = first->GetViewComp();
    OnMessageThread([&] {
        ASSERT_TRUE(first->SetParamValue(kOriginUser, cutoff, 0.3f));
        ASSERT_TRUE(second->SetParamValue(kOriginUser, cutoff, 0.8f));
        const juce::Font font(14.0f);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getTypefacePtr()->getGlyphPositions("Q", glyphs, offsets);
        glyph = Glyphs::getInstance().findOrCreateGlyph(font, glyphs[0]);
    });
    ASSERT_NE(glyph, nullptr);
    const juce::Image firstBefore = snapshot(first);
    const juce::Image secondBefore = snapshot(second);
    EXPECT_TRUE(cacheHoldsGlyph());

    // Another instance's editor stays open: nothing it draws with goes.
    Release(firstView);
    EXPECT_TRUE(cacheHoldsGlyph()) << "an editor of another instance is still open";
    EXPECT_TRUE(same(snapshot(second), secondBefore));

    // The module's last view goes: the shared glyphs go, the built GUIs stay.
    Release(secondView);
    EXPECT_FALSE(cacheHoldsGlyph()) << "no editor is open in the module";
    EXPECT_EQ(first->GetViewComp(), firstRoot);

    // Reopened, the editor is the same one, in the same state, drawn the same.
    firstView = first->createView("editor");
    ASSERT_NE(firstView, nullptr);
    EXPECT_EQ(first->GetViewComp(), firstRoot) << "the GUI built before is shown again";
    EXPECT_FLOAT_EQ(first->GetParamFloatValue(cutoff), 0.3f);
    EXPECT_TRUE(same(snapshot(first), firstBefore));
    Release(firstView);
}
