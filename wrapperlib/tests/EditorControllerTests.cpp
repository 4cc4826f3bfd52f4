// The controller's side of the editor: view creation and the view notifications, the GUI root
// across views and rebuilds, the GUI-visible state and the parameter-names export.

#include "ControllerTestSupport.h"
#include "EditorTestSupport.h"

#include <GUI/JucedBaseView.h>
#include <GUI/JucedViewComp.h>
#include <PathFunctions.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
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

    EXPECT_EQ(c->RebuildEditor(), 0u) << "this fixture has no layout file";
    EXPECT_FALSE(c->GetGuiError().empty());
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
        c->BeginPresetUndoRecord(1);
        c->BeginPresetUndoRecord(2); // nested: one record
        EXPECT_TRUE(c->IsPresetUndoRecordOpen());
        EXPECT_FALSE(undo.IsEnabled()) << "single parameter steps are not recorded inside";
        c->SetParamValue(kOriginController, morph, 0.75f);
        c->GetPresetManager()->GetCurrentPreset().mId.mName = "Bright";
        c->EndPresetUndoRecord();
        EXPECT_FALSE(c->IsPresetUndoRecordOpen());
        EXPECT_TRUE(undo.IsEnabled());
        EXPECT_TRUE(undo.CanUndo());
        undo.Undo();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Drain();
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.0);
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
        c->BeginPresetUndoRecord(1);
        c->SetUndoEnabled(false, false);
        c->EndPresetUndoRecord();
        EXPECT_FALSE(c->IsPresetUndoRecordOpen());
        EXPECT_TRUE(undo.IsEnabled());

        // Without undo wanted, no bracket opens at all.
        c->BeginPresetUndoRecord(1);
        EXPECT_FALSE(c->IsPresetUndoRecordOpen());
        c->EndPresetUndoRecord();
        EXPECT_TRUE(undo.IsEnabled());

        // Switching undo off with clear empties the history.
        c->SetUndoEnabled(true, false);
        c->SetUndoEnabled(false, true);
        EXPECT_FALSE(undo.CanUndo());
    });
}
