// The tutorial files read into tutorials: what a file holds, which faults drop it, the order
// and categories of the tutorials, and the parameter ids the tutorials set.

#include "DeclarativeUI/BuilderTestLayouts.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Tutorials/TutorialAction.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Korvane::JuceKorvaneLib;
using Tutorial = TutorialAction::Tutorial;

namespace
{
class TutorialReaderTest : public ::testing::Test
{
protected:
    TutorialReaderTest()
    {
        mShared.mParamIdLookup = [](const std::string&, const std::string& name, bool&) -> uint32_t {
            if (name == "Cutoff")
                return 11;
            if (name == "Shape")
                return 12;
            return 0xFFFFFFFFu;
        };
    }
    /// Writes the files (name → body inside "rootnode") and reads them all.
    std::vector<Tutorial> Read(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::vector<TutorialAction::TutorialFile> list;
        for (const auto& [name, body] : files)
            list.push_back({std::filesystem::path(name).stem().string(),
                            mFolder.Write("tutorials/" + name, "<rootnode>" + body + "</rootnode>")});
        std::vector<Tutorial> tutorials;
        mIds.clear();
        TutorialAction::GetTutosAndParams(list, tutorials, mCategoryFound, mIds, mShared);
        return tutorials;
    }
    Tutorial ReadOne(const std::string& body)
    {
        const auto tutorials = Read({{"t.xml", body}});
        EXPECT_EQ(tutorials.size(), 1u);
        return tutorials.empty() ? Tutorial() : tutorials.front();
    }

    BuilderTest::TempFolder mFolder;
    Korvane::JuceKorvaneLib::DeclarativeUI::SShared mShared;
    std::vector<uint32_t> mIds;
    bool mCategoryFound = false;
};

TEST_F(TutorialReaderTest, AStepHoldsItsTextsSlotCallsZonesAndTooltipsInOrder)
{
    const Tutorial t = ReadOne(R"(<category title="Filters"/>
        <set><multiple_params param="Cutoff" title="SetToMapped:0.25"/><multiple_params param="Shape" title="Set:0.5"/>
             <multiple_params param="Shape" title="0.75"/><signal dest="Panel" slot="Open"/></set>
        <screen cond="next" title="Hello" text="Body text" components="A;B" preset="">
          <body style="tips" text="A tip"/><body style="image" path="pic.png"/><body style="body" text="gone" hide="1"/>
          <signal dest="Panel" slot="SetText" value="x|y"/>
          <zone id="1" x="10" y="20" w="30" h="40"/><zone x="1" y="2" w="3" h="4" hide="-1"/>
          <zone id="2" x="5" y="6" w="7" h="8" parent="Box" offset-y="12"/>
          <tooltip id="1" text="two\nlines"/><tooltip id="1" text="placed" x="1" y="2" w="3"/>
          <tooltip id="2" text="no width" x="1" y="2"/>
        </screen>)");
    EXPECT_EQ(t.category, "Filters");
    EXPECT_TRUE(mCategoryFound);
    ASSERT_EQ(t.actions.size(), 1u);
    const auto& step = t.actions[0];
    ASSERT_EQ(step.paramSettings.size(), 2u);
    EXPECT_EQ(step.paramSettings[0].paramId, 11u);
    EXPECT_FLOAT_EQ(step.paramSettings[0].value, 0.25f);
    EXPECT_TRUE(step.paramSettings[0].mapped);
    EXPECT_FALSE(step.paramSettings[1].mapped);
    EXPECT_EQ(mIds, (std::vector<uint32_t> {11, 12, 12}));
    ASSERT_EQ(step.preSignals.size(), 2u);
    EXPECT_EQ(step.preSignals[1].value, "x|y");
    const auto& screen = step.screen;
    ASSERT_EQ(screen.texts.size(), 4u);
    EXPECT_EQ(screen.texts[0].style, 0);
    EXPECT_EQ(screen.texts[1].text, "Body text");
    EXPECT_EQ(screen.texts[2].style, 7);
    EXPECT_EQ(screen.texts[3].style, 8);
    EXPECT_EQ(screen.texts[3].text, "pic.png");
    EXPECT_EQ(screen.components, "A;B");
    // A zone "hide" of -1 drops the zone (a body's "hide" of -1 would keep the body).
    ASSERT_EQ(screen.zones.size(), 2u);
    EXPECT_EQ(screen.zones[0].rect, juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_EQ(screen.zones[1].parent, "Box");
    EXPECT_EQ(screen.zones[1].offsetY, 12);
    const auto& first = screen.tooltips.at("1");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text, "two\nlines");
    EXPECT_TRUE(first[0].noCoords);
    EXPECT_EQ(first[1].rect, juce::Rectangle<int>(1, 2, 3, 1));
    EXPECT_TRUE(screen.tooltips.at("2")[0].noCoords);
    EXPECT_TRUE(screen.tooltips.at("2")[0].rect.isEmpty());
}

TEST_F(TutorialReaderTest, EveryFaultDropsOnlyItsOwnFile)
{
    const std::pair<const char*, const char*> cases[] = {
        {"no condition", R"(<screen title="a"/>)"},
        {"unknown condition", R"(<screen cond="later"/>)"},
        {"set without screen", R"(<set/><category title="x"/><screen cond="next"/>)"},
        {"unknown style", R"(<screen cond="next"><body style="Title" text="x"/></screen>)"},
        {"zone without width", R"(<screen cond="next"><zone x="1" y="1" h="1" hide="1"/></screen>)"},
        {"tooltip without text", R"(<screen cond="next"><tooltip id="1"/></screen>)"},
        {"two tooltips without coordinates", R"(<screen cond="next"><tooltip id="1" text="a"/><tooltip id="1" text="b"/></screen>)"},
        {"offset not a number", R"(<screen cond="next"><zone x="1" y="1" w="1" h="1" parent="P" offset-y="up"/></screen>)"},
        {"signal without slot", R"(<screen cond="next"><signal dest="P"/></screen>)"},
        {"missing preset", R"(<screen cond="next" preset="nowhere/none.qpreset"/>)"},
        {"broken XML", R"(<screen cond="next">)"},
    };
    for (const auto& [what, body] : cases)
    {
        const auto tutorials = Read({{"bad.xml", body}, {"good.xml", R"(<screen cond="next"/>)"}});
        ASSERT_EQ(tutorials.size(), 1u) << what;
        EXPECT_EQ(tutorials[0].name, "good") << what;
    }
}

TEST_F(TutorialReaderTest, AFileWithoutRootnodeOrAnEmptyOneYieldsNothing)
{
    mFolder.Write("tutorials/empty.xml", "");
    std::vector<TutorialAction::TutorialFile> list {{"empty", mFolder.path + "/tutorials/empty.xml"},
                                                    {"other", mFolder.Write("tutorials/other.xml", "<other/>")}};
    std::vector<Tutorial> tutorials;
    TutorialAction::GetTutosAndParams(list, tutorials, mCategoryFound, mIds, mShared);
    EXPECT_TRUE(tutorials.empty());
}

TEST_F(TutorialReaderTest, TutorialsAreSortedByNameAndInheritTheCategoryBeforeThem)
{
    const auto tutorials = Read({{"c.xml", R"(<screen cond="next"/>)"},
                                 {"b.xml", R"(<category title="Filters"/><screen cond="next"/>)"},
                                 {"a.xml", R"(<screen cond="next"/>)"},
                                 {"sub/a.xml", R"(<screen cond="next"/>)"}});
    ASSERT_EQ(tutorials.size(), 4u);
    EXPECT_EQ(tutorials[0].name, "a");
    EXPECT_EQ(tutorials[1].name, "a");
    EXPECT_LT(tutorials[0].path, tutorials[1].path);
    EXPECT_EQ(tutorials[0].category, "Main Panel");
    EXPECT_EQ(tutorials[2].category, "Filters");
    EXPECT_EQ(tutorials[3].category, "Filters");
}

TEST_F(TutorialReaderTest, SkippedElementsAndTrailingElementsShapeTheSteps)
{
    Tutorial t = ReadOne(R"(<screen cond="next" skip="1"/><screen cond="next" title="kept"/><category title="x"/>)");
    ASSERT_EQ(t.actions.size(), 2u);
    EXPECT_EQ(t.actions[0].screen.title, "kept");
    EXPECT_EQ(t.actions[1].screen.condition, TutorialAction::None);
    t = ReadOne(R"(<screen cond="next"/><set><multiple_params param="Cutoff" title="SetToMapped:3"/></set>)");
    ASSERT_EQ(t.actions.size(), 2u);
    EXPECT_EQ(t.actions[1].paramSettings.size(), 1u);
}

TEST_F(TutorialReaderTest, AStepPresetMustLieInsideThePresetsRoot)
{
    const std::string root = mFolder.path + "/presets/";
    mFolder.Write("presets/Factory/Lead.qpreset", "x");
    mFolder.Write("elsewhere.qpreset", "x");
    std::string full;
    EXPECT_TRUE(TutorialAction::ResolveStepPreset("Factory/Lead.qpreset", root, full));
    EXPECT_TRUE(TutorialAction::ResolveStepPreset(root + "Factory/Lead.qpreset", root, full));
    EXPECT_FALSE(TutorialAction::ResolveStepPreset("../elsewhere.qpreset", root, full));
    EXPECT_FALSE(TutorialAction::ResolveStepPreset(mFolder.path + "/elsewhere.qpreset", root, full));
    EXPECT_FALSE(TutorialAction::ResolveStepPreset("Factory/None.qpreset", root, full));
}

TEST(TutorialNamesTest, DisplayTitlesListingAndGroups)
{
    const std::pair<const char*, const char*> titles[] = {
        {"03_Filter Basics", "Filter Basics"}, {"Oscillators_2", "Oscillators"}, {"12_Oscillators_x", "Oscillators"},
        {"12", "12"}, {"Plain", "Plain"}, {"-4_Neg", "Neg"}};
    for (const auto& [name, title] : titles)
        EXPECT_EQ(TutorialAction::GetDisplayTitle(name), title) << name;

    BuilderTest::TempFolder folder;
    folder.Write("t/a.xml", "<rootnode/>");
    folder.Write("t/sub/b.xml", "<rootnode/>");
    folder.Write("t/C.XML", "<rootnode/>");
    auto files = TutorialAction::ListTutorialFiles(folder.path + "/t");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(TutorialAction::ListTutorialFiles(folder.path + "/missing").empty());

    std::vector<Tutorial> tutorials(3);
    tutorials[0].name = "x";
    tutorials[0].category = "A";
    tutorials[1].name = "y";
    tutorials[1].category = "B";
    tutorials[2].name = "z";
    tutorials[2].category = "A";
    const auto groups = TutorialAction::GroupByCategory(tutorials);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].names, (std::vector<std::string> {"x", "z"}));
}
} // namespace
