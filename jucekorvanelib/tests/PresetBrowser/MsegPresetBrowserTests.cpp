// The MSEG preset buttons in a built GUI over real factory presets: the visible window and its
// scroll buttons (also with fewer buttons than slots), a load into the selected MSEG as an undo
// step that announces itself when undone, the refused target, undo after the GUI has gone, and
// the layout's errors.

#include "actions/LocalPresetGuiFixture.h"
#include "actions/PresetActionTestSupport.h"

#include "actions/presets/LocalPresetManager.h"
#include "dialogs/MessagePopup.h"
#include "widgets/presets/MsegPresetBrowser.h"

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace MsegPresetBrowserTests
{
constexpr uint32_t kMsegSize = 7;
constexpr uint32_t kMsegSelector = 8;

class MsegBrowserTest : public PopupTest::LocalPresetGuiTest<Tests::UndoingPresetManager>
{
protected:
    MsegBrowserTest() : LocalPresetGuiTest("mseg") {}
    void WriteFactory(const std::string& name, float value)
    {
        const fs::path path = mPresets / "Factory" / (name + ".mseg");
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "<rootnode><protection flag=\"Factory\"/><size nb-params=\"1\"/><param id=\"0\" value=\""
                            << value << "\"/></rootnode>";
    }
    /// A browser of `slots` slots and `buttons` preset buttons (without a manager when asked).
    int Build(int slots, int buttons, const std::string& attributes = "scroll-step=\"2\"", bool manager = true,
              bool rightScroll = true)
    {
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresetManager, &mRootComponent, 0);
        mBuilder->parameters[kMsegSize] = {"Size", {"0", "1"}, 0.5f};
        mBuilder->parameters[kMsegSelector] = {"Selector", {"Off", "Mseg 1", "Mseg 2"}, 0.5f}; // item 1
        std::string children = R"(<button title="Mseg_ScrollLeft" x="0" y="0" w="20" h="20"/>)";
        if (rightScroll)
            children += R"(<button title="Mseg_ScrollRight" x="280" y="0" w="20" h="20"/>)";
        for (int n = 1; n <= slots; ++n)
            children += "<smartcomponent title=\"Mseg_Slot" + std::to_string(n) + "\" x=\"" + std::to_string(30 * n) +
                        "\" y=\"0\" w=\"25\" h=\"20\"/>";
        for (int n = 1; n <= buttons; ++n)
            children += "<button title=\"Mseg_Preset" + std::to_string(n) + "\" x=\"0\" y=\"30\" w=\"25\" h=\"20\"/>";
        const std::string layout =
            "<components x=\"0\" y=\"0\"><msegpresetbrowser title=\"Mseg\" x=\"0\" y=\"0\" w=\"300\" h=\"60\" param=\"Selector\" " +
            attributes + ">" + children + "</msegpresetbrowser>" + PopupTest::kSharedPopupsLayout +
            "</components><actions><localpresetmanager title=\"MsegPresets\" extension=\"mseg\" path=\"" + mPresets.string() +
            "\"" + (manager ? " handler=\"Mseg\"" : "") +
            "><controlled-block><controlled param=\"Size\"/></controlled-block></localpresetmanager></actions>";
        const int built = mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(layout)));
        mBrowser = built == 1 ? dynamic_cast<MsegPresetBrowser*>(mBuilder->GetShared().FindComponent("Mseg")) : nullptr;
        return built;
    }
    SmartComponent& Child(const std::string& suffix) { return *mBuilder->GetShared().FindComponent("Mseg_" + suffix); }
    void Click(const std::string& suffix)
    {
        SmartComponent& child = Child(suffix);
        mBrowser->onSmartComponentClicked(&child, Tests::MouseEventOn(child));
    }
    /// The visible preset buttons by number, and whether the left and right scroll buttons are on.
    std::string Window()
    {
        std::string shown;
        for (std::size_t i = 0; i < mBrowser->GetPresetButtons().size(); ++i)
            if (mBrowser->GetPresetButtons()[i]->isVisible())
                shown += std::to_string(i + 1);
        return shown + (Child("ScrollLeft").isEnabled() ? " <" : " -") + (Child("ScrollRight").isEnabled() ? ">" : "-");
    }

    MsegPresetBrowser* mBrowser = nullptr;
};

TEST_F(MsegBrowserTest, TheWindowScrollsByItsStepAndStopsAtBothEnds)
{
    for (const char* name : {"Default", "A", "B", "C", "D"})
        WriteFactory(name, 0.1f);
    ASSERT_EQ(Build(2, 5), 1) << mBuilder->GetLastError();
    ASSERT_NE(mBrowser, nullptr);
    EXPECT_EQ(Window(), "12 ->");
    EXPECT_EQ(mBrowser->GetPresetButtons()[1]->getBounds(), Child("Slot2").getBounds());
    Click("ScrollRight");
    EXPECT_EQ(Window(), "34 <>");
    EXPECT_EQ(mBrowser->GetPresetButtons()[2]->getBounds(), Child("Slot1").getBounds());
    Click("ScrollRight"); // a step past the end stops at n - s
    EXPECT_EQ(mBrowser->GetScrollPosition(), 3u);
    EXPECT_EQ(Window(), "45 <-");
    Click("ScrollLeft");
    EXPECT_EQ(Window(), "23 <>");
    Click("ScrollLeft"); // a step larger than the position clamps to 0
    EXPECT_EQ(Window(), "12 ->");
}

TEST_F(MsegBrowserTest, WithFewerButtonsThanSlotsAllAreShownAndTheRightScrollDoesNotRunOff)
{
    WriteFactory("Default", 0.1f);
    WriteFactory("A", 0.2f);
    ASSERT_EQ(Build(3, 2), 1) << mBuilder->GetLastError();
    EXPECT_EQ(Window(), "12 --");
    Click("ScrollRight");
    EXPECT_EQ(mBrowser->GetScrollPosition(), 0u);
    EXPECT_EQ(Window(), "12 --");
}

TEST_F(MsegBrowserTest, AButtonLoadsItsPresetAsOneUndoStepThatOutlivesTheGui)
{
    WriteFactory("Default", 0.1f);
    WriteFactory("A", 0.8f);
    ASSERT_EQ(Build(2, 2), 1) << mBuilder->GetLastError();
    int loaded = 0;
    SignalInfo info;
    ASSERT_TRUE(mBrowser->GetSignal("PresetLoaded", info));
    boost::any_cast<VoidSignal*>(info.value)->connect([&] { ++loaded; });
    mBrowser->UpdateViewFromModel(kMsegSelector);
    ASSERT_EQ(mBrowser->GetTarget(), 0) << "item 1 is the first MSEG";

    auto& undo = mPresetManager.mUndo;
    const std::size_t before = undo.GetTransactionCount();
    Click("Preset2");
    EXPECT_FLOAT_EQ(mBuilder->parameters[kMsegSize].value, 0.8f);
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(undo.IsTransactionOpen());
    ASSERT_GT(undo.GetTransactionCount(), before);
    EXPECT_EQ(undo.GetTransactionName(static_cast<unsigned>(before + 1)), MsegPresetBrowser::kTransactionName);
    undo.Undo();
    EXPECT_GE(loaded, 2) << "undoing the load announces it";

    // Inside an open transaction the load records none of its own and announces itself once.
    undo.Redo();
    loaded = 0;
    undo.BeginTransaction("Outer", false);
    Click("Preset1");
    undo.EndTransaction(false);
    EXPECT_EQ(loaded, 1);

    // The selector's item 0 is no MSEG: the manager refuses it.
    mBuilder->parameters[kMsegSelector].value = 0.0f;
    mBrowser->UpdateViewFromModel(kMsegSelector);
    EXPECT_EQ(mBrowser->GetTarget(), -1);
    Click("Preset2");
    EXPECT_TRUE(mBrowser->mMessagePopup->isVisible());
    EXPECT_EQ(mBrowser->mMessagePopup->GetMessageComponent()->GetText(), "Could not load/save parameters.");
    EXPECT_FALSE(undo.IsTransactionOpen());

    // The editor goes; the history stays and is walked without reaching the widget.
    mBuilder.reset();
    mRootComponent.RemoveAllChildComponents();
    while (undo.CanUndo())
        undo.Undo();
    while (undo.CanRedo())
        undo.Redo();
    SUCCEED();
}

TEST_F(MsegBrowserTest, TheLayoutsErrors)
{
    WriteFactory("Default", 0.1f);
    const auto error = [&](int slots, int buttons, bool manager, bool right) {
        Build(slots, buttons, "", manager, right);
        return mBuilder->GetLastError();
    };
    EXPECT_NE(error(1, 1, false, true).find("Mseg Preset Browser : no manager linked."), std::string::npos);
    EXPECT_NE(error(1, 2, true, true).find("Mseg Preset Browser : Number of buttons and presets don't match."),
              std::string::npos);
    EXPECT_NE(error(1, 1, true, false).find("Mseg Preset Browser : No right scroll button defined"), std::string::npos);
}
} // namespace MsegPresetBrowserTests
