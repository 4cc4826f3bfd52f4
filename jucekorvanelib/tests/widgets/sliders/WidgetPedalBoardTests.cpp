// The pedal board, the stomp row, the module manager and the voice indicators: what each shows
// for its parameters, the fix-ups that keep an effect or a module in one place (and never run
// while a preset loads), the refresh that changes nothing, and layouts they cannot read refused
// or survived without reading past their lists.

#include "widgets/keyboards/KeyboardWidgetTestSupport.h"
#include "graphics/OpenGLTestSupport.h"
#include "actions/UIActionTestSupport.h"

#include "widgets/buttons/Button.h"
#include "widgets/pedals/EffectPedals.h"
#include "widgets/pedals/ModuleManager.h"
#include "widgets/pedals/Stomps.h"
#include "widgets/pedals/VoiceModulator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using UIActionTest::ActionWindow;
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
std::vector<std::string> Items(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back("I" + std::to_string(i));
    return items;
}

/// The value that selects item `index` of `count` items.
float Pick(int index, int count) { return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f; }

/// The names of the visible children of a component.
std::set<std::string> Shown(const DUI::SmartComponent& parent)
{
    std::set<std::string> names;
    for (const auto& entry : parent.GetChildEntries())
        if (entry.child != nullptr && entry.child->isVisible())
            names.insert(entry.name);
    return names;
}

// ----- The pedal board -------------------------------------------------------------------------

/// A 600 x 200 board of 100-pixel slots: routing (id 1, 2 items), pedal (2, 3 items: 3 "Pedal"
/// children) and four slots (3 … 6, 6 items: 6 "Effect" children); every cable image in a
/// folder of its own.
class PedalBoard : public ::testing::Test
{
protected:
    PedalBoard()
    {
        auto* manager = KJ::KorvaneImageManager::GetInstance();
        manager->ClearCache();
        manager->SetCaseCheckEnabled(false);
        window.Model().Add(1, "Routing", Items(2), 1.0f);
        window.Model().Add(2, "Pedal", Items(3), 0.0f);
        for (uint32_t id = 3; id <= 6; ++id)
            window.Model().Add(id, "Slot" + std::to_string(id - 2), Items(6), 0.0f);
    }

    std::string Images(bool withLinks = true)
    {
        const std::string dir = folder.path + "/";
        const auto png = [&](const std::string& name) { KeyboardTest::WritePng(dir + name + ".png", KeyboardTest::Filled(juce::Colours::red, 30, 12)); };
        png("in1");
        for (int i = 1; i <= 5; ++i)
        {
            png("out" + std::to_string(i));
            png("dout" + std::to_string(i));
            if (withLinks && i < 5)
                png("link" + std::to_string(i));
        }
        png("nostomp");
        png("nostompd");
        return " cable-in-img-path=\"" + dir + "in\" cable-out-img-path=\"" + dir + "out\" cable-direct-out-img-path=\"" + dir +
               "dout\" cable-link-img-path=\"" + dir + "link\" cable-nostomp-img-path=\"" + dir +
               "nostomp\" cable-nostomp-direct-img-path=\"" + dir + "nostompd\"";
    }

    KJ::EffectPedals* Build(const std::string& attributes, int pedals = 3, int effects = 6, int slots = 4)
    {
        std::string xml = R"(<effect-pedals title="Board" x="0" y="0" w="600" h="200" slot-width="100" )" + attributes + ">";
        xml += R"(<multiple_params param="Routing"/><multiple_params param="Pedal"/>)";
        for (int s = 1; s <= slots; ++s)
            xml += R"(<multiple_params param="Slot)" + std::to_string(s) + R"("/>)";
        for (int p = 0; p < pedals; ++p)
            xml += R"(<smartcomponent title="Pedal )" + std::to_string(p) + R"(" x="10" y="60" w="80" h="80"/>)";
        for (int e = 0; e < effects; ++e)
            xml += R"(<smartcomponent title="Effect )" + std::to_string(e) + R"(" x="0" y="60" w="80" h="80"/>)";
        xml += "</effect-pedals>";
        if (window.Build(xml, "") != 1)
            return nullptr;
        auto* board = dynamic_cast<KJ::EffectPedals*>(window.Find("Board"));
        if (board != nullptr)
            board->UpdateLayout();
        return board;
    }

    /// The visible cables.
    static std::set<std::string> Cables(const KJ::EffectPedals& board)
    {
        std::set<std::string> cables;
        for (const std::string& name : Shown(board))
            if (name.find("Cable") != std::string::npos)
                cables.insert(name);
        return cables;
    }

    BuilderTest::TempFolder folder;
    ActionWindow window;
};

TEST_F(PedalBoard, EveryCableOfEveryChainIsMadeOnceAndOnlyTheChainsCablesShow)
{
    auto* board = Build("nb-slots=\"5\"" + Images());
    ASSERT_NE(board, nullptr) << window.Error();
    ASSERT_EQ(board->GetPositionCount(), 5);
    for (int p = 0; p < 5; ++p)
    {
        EXPECT_NE(board->GetInCable(p), nullptr) << p;
        EXPECT_NE(board->GetOutCable(p), nullptr) << p;
        EXPECT_NE(board->GetDirectOutCable(p), nullptr) << p;
        for (int q = p + 1; q < 5; ++q)
            ASSERT_NE(board->GetLinkCable(p, q), nullptr) << p << " to " << q;
    }
    EXPECT_EQ(board->GetLinkCable(0, 3)->getName(), "Link Cable 0 to 3");
    EXPECT_TRUE(board->GetLinkCable(1, 3)->GetImagePathOf("bg-image").find("link2.png") != std::string::npos);
    EXPECT_TRUE(board->GetLinkCable(0, 3)->GetImagePathOf("bg-image").find("link3.png") != std::string::npos);
    EXPECT_EQ(board->GetInCable(2)->getX(), 200) << "a slot's fraction of the width";

    struct Case
    {
        float routing;
        int pedal;
        std::vector<int> slots;
        std::vector<int> chain;
        std::set<std::string> cables;
    };
    const std::vector<Case> cases {
        {1.0f, 2, {0, 3, 0, 5}, {0, 2, 4}, {"In Cable 0", "Link Cable 0 to 2", "Link Cable 2 to 4", "Out Cable 4"}},
        {0.0f, 2, {0, 3, 0, 5}, {0, 2, 4}, {"In Cable 0", "Link Cable 0 to 2", "Link Cable 2 to 4", "Out Cable 4"}},
        {1.0f, 0, {0, 0, 0, 0}, {}, {"No Stomp Cable"}},
        {0.0f, 0, {0, 0, 0, 0}, {}, {"No Stomp Direct Cable"}},
        {1.0f, 0, {1, 0, 0, 0}, {1}, {"In Cable 1", "Out Cable 1"}},
    };
    for (const Case& c : cases)
    {
        window.Model().Set(1, c.routing);
        for (std::size_t s = 0; s < 4; ++s)
            window.Model().Set(static_cast<uint32_t>(3 + s), Pick(c.slots[s], 6));
        window.Model().Set(2, Pick(c.pedal, 3));
        EXPECT_EQ(board->GetChain(), c.chain);
        EXPECT_EQ(Cables(*board), c.cables);
        if (!c.chain.empty())
        {
            // The out and direct-out cables share a name: which of the two shows is the routing's.
            const int last = c.chain.back();
            EXPECT_EQ(board->GetOutCable(last)->isVisible(), c.routing > 0.5f);
            EXPECT_EQ(board->GetDirectOutCable(last)->isVisible(), c.routing < 0.5f);
        }
        EXPECT_TRUE(board->GetPedals()[static_cast<std::size_t>(c.pedal)]->isVisible());
    }
}

TEST_F(PedalBoard, AnEffectStandsInOneSlotExceptWhileAPresetLoadsAndARefreshResetsNothing)
{
    auto* board = Build("nb-slots=\"5\"" + Images());
    ASSERT_NE(board, nullptr) << window.Error();
    window.Model().Set(3, Pick(3, 6));
    window.Model().Set(4, Pick(2, 6));
    // Slot 2 (id 5) takes slot 0's effect: slot 0 is emptied, the effect stands in slot 2.
    window.Model().Set(5, Pick(3, 6));
    EXPECT_FLOAT_EQ(window.Model().Find(3)->value, 0.0f);
    EXPECT_FLOAT_EQ(window.Model().Find(4)->value, Pick(2, 6));
    juce::Component* effect = board->GetEffects()[3];
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(effect->getX(), static_cast<int>(3.0f * (100.0f / 600.0f) * 600.0f) + 10);

    const int writes = window.Model().Find(3)->writes + window.Model().Find(4)->writes + window.Model().Find(5)->writes;
    board->UpdateLayout();
    board->UpdateViewFromModel(DUI::IViewControlled::kNoParam);
    EXPECT_EQ(window.Model().Find(3)->writes + window.Model().Find(4)->writes + window.Model().Find(5)->writes, writes)
        << "a refresh writes nothing";

    // A preset brings its slots one by one: a slot that repeats another's effect for a moment
    // empties nothing.
    window.Presets().loading = true;
    window.Model().Set(3, Pick(2, 6));
    EXPECT_FLOAT_EQ(window.Model().Find(4)->value, Pick(2, 6));
    window.Model().Set(4, Pick(4, 6));
    window.Presets().loading = false;
    EXPECT_FLOAT_EQ(window.Model().Find(3)->value, Pick(2, 6));
}

TEST_F(PedalBoard, MissingImagesChildrenAndItemsLeaveGapsNotCrashes)
{
    // No link images: every link is missing (logged), the others are made; a chain still shows.
    auto* board = Build("nb-slots=\"5\"" + Images(false));
    ASSERT_NE(board, nullptr) << window.Error();
    EXPECT_EQ(board->GetLinkCable(0, 1), nullptr);
    EXPECT_NE(board->GetOutCable(4), nullptr);
    window.Model().Set(3, Pick(1, 6));
    window.Model().Set(6, Pick(5, 6));
    EXPECT_EQ(Cables(*board), (std::set<std::string> {"In Cable 1", "Out Cable 4"}));
}

TEST_F(PedalBoard, FewerChildrenThanItemsShowNothingForTheOthers)
{
    // Two pedals for three items, two effects for six.
    auto* board = Build("nb-slots=\"5\"" + Images(), 2, 2);
    ASSERT_NE(board, nullptr) << window.Error();
    window.Model().Set(2, Pick(2, 3));
    window.Model().Set(3, Pick(5, 6));
    EXPECT_EQ(board->GetChain(), (std::vector<int> {0, 1}));
    for (juce::Component* pedal : board->GetPedals())
        EXPECT_FALSE(pedal->isVisible());
}

TEST_F(PedalBoard, NoPedalMeansNoCablesAndNoneOfItsListsIsReadPastItsEnd)
{
    auto* board = Build("nb-slots=\"5\"" + Images(), 0);
    ASSERT_NE(board, nullptr) << window.Error();
    EXPECT_EQ(board->GetInCable(0), nullptr);
    window.Model().Set(3, Pick(1, 6));
    board->UpdateViewFromModel(3);
    EXPECT_TRUE(Cables(*board).empty());
}

TEST_F(PedalBoard, LayoutsItCannotReadAreRefused)
{
    for (const std::string& broken : {std::string(R"(<effect-pedals title="B" x="0" y="0" w="600" h="200" slot-width="100" nb-slots="2"><multiple_params param="Routing"/></effect-pedals>)"),
                                      std::string(R"(<effect-pedals title="B" x="0" y="0" w="600" h="200" slot-width="100"><multiple_params param="Routing"/><multiple_params param="Pedal"/></effect-pedals>)"),
                                      std::string(R"(<effect-pedals title="B" x="0" y="0" w="600" h="200" nb-slots="2"><multiple_params param="Routing"/><multiple_params param="Pedal"/></effect-pedals>)"),
                                      std::string(R"(<effect-pedals title="B" x="0" y="0" w="600" h="200" slot-width="100" nb-slots="x"><multiple_params param="Routing"/><multiple_params param="Pedal"/></effect-pedals>)")})
    {
        ActionWindow other;
        other.Model().Add(1, "Routing", Items(2));
        other.Model().Add(2, "Pedal", Items(3));
        EXPECT_NE(other.Build(broken, ""), 1) << broken;
    }
    // Out images for two slots over four positions would read past the list.
    EXPECT_NE(window.Build(R"(<effect-pedals title="B" x="0" y="0" w="600" h="200" slot-width="100" nb-slots="2" cable-out-img-path="o"><multiple_params param="Routing"/><multiple_params param="Pedal"/><multiple_params param="Slot1"/><multiple_params param="Slot2"/><multiple_params param="Slot3"/></effect-pedals>)", ""), 1);
    EXPECT_NE(window.Error().find("nb-slots"), std::string::npos) << window.Error();
}

// ----- The stomp row -----------------------------------------------------------------------------

/// Three slots (ids 1 … 3, four effects each, effect 0 the empty one), "Start Loading Stomps"
/// (4) and "Stop Loading Stomps" (5); each slot has four modules "Effect <i> <slot>", the last
/// child of each a button, the first child of each a bound control (id 10 + effect).
class StompRow : public ::testing::Test
{
protected:
    StompRow()
    {
        for (uint32_t id = 1; id <= 3; ++id)
            window.Model().Add(id, "Slot" + std::to_string(id), Items(4), 0.0f);
        window.Model().Add(4, "Start", {}, 0.0f);
        window.Model().Add(5, "Stop", {}, 0.0f);
        for (uint32_t e = 0; e < 4; ++e)
        {
            auto& control = window.Model().Add(10 + e, "Control" + std::to_string(e), {}, 0.9f);
            control.defaultValue = 0.1f;
        }
    }

    KJ::Stomps* Build(const std::string& extra = R"( empty-index="0")", bool loadingParams = true, const std::string& children = {})
    {
        std::string xml = R"(<stomps title="Stomps" x="0" y="0" w="600" h="200" nb-effects="3")" + extra + ">";
        for (int s = 1; s <= 3; ++s)
            xml += R"(<multiple_params title="S)" + std::to_string(s) + R"(" param="Slot)" + std::to_string(s) + R"("/>)";
        if (loadingParams)
            xml += R"(<multiple_params title="Start Loading Stomps" param="Start"/><multiple_params title="Stop Loading Stomps" param="Stop"/>)";
        for (int s = 1; s <= 3; ++s)
            for (int e = 0; e < 4; ++e)
                xml += R"(<smartcomponent title="Effect )" + std::to_string(e) + " " + std::to_string(s) +
                       R"(" x="0" y="0" w="100" h="100"><led title="Knob )" + std::to_string(e) + std::to_string(s) +
                       R"(" param="Control)" + std::to_string(e) + R"(" x="0" y="0" w="20" h="20"/><button title="On )" +
                       std::to_string(e) + std::to_string(s) + R"(" x="0" y="50" w="20" h="20"/></smartcomponent>)";
        xml += children + "</stomps>";
        if (window.Build(xml, "") != 1)
            return nullptr;
        return dynamic_cast<KJ::Stomps*>(window.Find("Stomps"));
    }

    float V(uint32_t id) { return window.Model().Find(id)->value; }
    BuilderTest::TempFolder folder;
    ActionWindow window;
};

TEST_F(StompRow, ChoosingAnotherSlotsEffectSwapsTheTwoAndOnlyTheSelectionShows)
{
    KJ::Stomps* stomps = Build();
    ASSERT_NE(stomps, nullptr) << window.Error();
    window.Model().Set(1, Pick(2, 4));
    window.Model().Set(2, Pick(3, 4));
    EXPECT_TRUE(stomps->GetSlotModules(1)[2]->isVisible());
    EXPECT_FALSE(stomps->GetSlotModules(1)[3]->isVisible());
    // Slot 1 takes slot 2's effect 3: slot 2 gets slot 1's previous one, effect 2.
    window.Model().Set(1, Pick(3, 4));
    EXPECT_FLOAT_EQ(V(1), Pick(3, 4));
    EXPECT_FLOAT_EQ(V(2), Pick(2, 4));
    EXPECT_TRUE(stomps->GetSlotModules(1)[3]->isVisible());
    EXPECT_TRUE(stomps->GetSlotModules(2)[2]->isVisible());
    EXPECT_FALSE(stomps->GetSlotModules(2)[3]->isVisible());
    auto* on = dynamic_cast<KJ::Button*>(stomps->GetSlotModules(1)[3]->GetChildComponent("On 31", false));
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->GetToggleState()) << "the chosen module's last child, a button, is switched on";

    // The empty index changes no other slot; a resize and a refresh write nothing.
    window.Model().Set(3, 0.0f);
    stomps->UpdateLayout();
    stomps->UpdateViewFromModel(DUI::IViewControlled::kNoParam);
    EXPECT_FLOAT_EQ(V(1), Pick(3, 4));
    EXPECT_FLOAT_EQ(V(2), Pick(2, 4));
    EXPECT_FLOAT_EQ(V(3), 0.0f);
}

TEST_F(StompRow, TheEndOfABulkLoadFillsEmptySlotsAndResetsTheFreeEffects)
{
    KJ::Stomps* stomps = Build();
    ASSERT_NE(stomps, nullptr) << window.Error();
    window.Model().Set(4, 1.0f);
    EXPECT_TRUE(stomps->IsLoading());
    window.Model().Set(1, Pick(2, 4));
    auto* on = dynamic_cast<KJ::Button*>(stomps->GetSlotModules(1)[2]->GetChildComponent("On 21", false));
    ASSERT_NE(on, nullptr);
    EXPECT_FALSE(on->GetToggleState()) << "no button switched while loading";
    window.Model().Set(5, 1.0f);
    EXPECT_FALSE(stomps->IsLoading());
    // Slots 2 and 3 were empty: the smallest free effects, 1 and 3, as j / (count - 1).
    EXPECT_FLOAT_EQ(V(2), Pick(1, 4));
    EXPECT_FLOAT_EQ(V(3), Pick(3, 4));
    // Every effect now in a slot was reset once filled; none is free.
    EXPECT_FLOAT_EQ(V(11), 0.1f);
    EXPECT_FLOAT_EQ(V(13), 0.1f);
    EXPECT_FLOAT_EQ(V(12), 0.9f) << "slot 1's own effect is not reset";
}

TEST_F(StompRow, WithoutLoadingParametersARefreshIsNoEndOfLoadAndAPresetLoadSwapsNothing)
{
    KJ::Stomps* stomps = Build(R"( empty-index="0")", false);
    ASSERT_NE(stomps, nullptr) << window.Error();
    // Every resize refreshed with the id the missing parameters have: the fill ran each time.
    stomps->UpdateLayout();
    stomps->UpdateViewFromModel(DUI::IViewControlled::kNoParam);
    EXPECT_FLOAT_EQ(V(1), 0.0f);
    EXPECT_FLOAT_EQ(V(11), 0.9f) << "no unused effect reset by a resize";

    window.Model().Set(1, Pick(2, 4));
    window.Presets().loading = true;
    window.Model().Set(2, Pick(2, 4));
    EXPECT_FLOAT_EQ(V(1), Pick(2, 4)) << "no swap while a preset loads";
    window.Model().Set(1, Pick(3, 4));
    window.Presets().loading = false;
    EXPECT_TRUE(stomps->GetSlotModules(1)[3]->isVisible());
    EXPECT_TRUE(stomps->GetSlotModules(2)[2]->isVisible());
}

TEST_F(StompRow, ModulesWithoutTheirSlotsDigitAreSkippedAndShortListsRefused)
{
    KJ::Stomps* stomps = Build(R"( empty-index="0")", true,
                               R"(<smartcomponent title="EffectX" x="0" y="0" w="10" h="10"/><smartcomponent title="Effect 9" x="0" y="0" w="10" h="10"/>)");
    ASSERT_NE(stomps, nullptr) << window.Error();
    EXPECT_EQ(stomps->GetSlotModules(1).size(), 4u);
    EXPECT_TRUE(window.Find("EffectX")->isVisible()) << "no slot's: left as the layout made it";
    EXPECT_TRUE(window.Find("Effect 9")->isVisible());

    ActionWindow other;
    other.Model().Add(1, "Slot1", Items(4));
    EXPECT_NE(other.Build(R"(<stomps title="S" x="0" y="0" w="10" h="10" nb-effects="2"><multiple_params param="Slot1"/></stomps>)", ""), 1);
    EXPECT_NE(other.Build(R"(<stomps title="S2" x="0" y="0" w="10" h="10"><multiple_params param="Slot1"/></stomps>)", ""), 1);
    EXPECT_NE(other.Build(R"(<stomp-cable title="C" x="0" y="0" w="10" h="10" from-slot="1"/>)", ""), 1);
    ASSERT_EQ(other.Build(R"(<stomp-cable title="C" x="0" y="0" w="10" h="10" from-slot="1" to-slot="3"/>)", ""), 1) << other.Error();
    auto* cable = dynamic_cast<KJ::StompCable*>(other.Find("C"));
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(cable->mFromSlot, 1);
    EXPECT_EQ(cable->mToSlot, 3);
}

// ----- The module manager ------------------------------------------------------------------------

/// Three positions (ids 1 … 3, four items) over modules Blank, A, B, C (0 … 3) in a 300-wide row.
class ModuleRow : public ::testing::Test
{
protected:
    ModuleRow()
    {
        for (uint32_t id = 1; id <= 3; ++id)
            window.Model().Add(id, "Position" + std::to_string(id), Items(4), 0.0f);
    }
    KJ::ModuleManager* Build(std::vector<int> start, int modules = 4)
    {
        for (uint32_t id = 1; id <= 3; ++id)
            window.Model().Find(id)->value = Pick(start[id - 1], 4);
        std::string xml = R"(<modulemanager title="Modules" x="0" y="0" w="300" h="100">)";
        for (uint32_t id = 1; id <= 3; ++id)
            xml += R"(<multiple_params param="Position)" + std::to_string(id) + R"("/>)";
        const char* names[] {"Blank", "A", "B", "C"};
        for (int m = 0; m < modules; ++m)
            xml += std::string(R"(<smartcomponent title=")") + names[m] + R"(" x="200" y="5" w="90" h="90"/>)";
        xml += "</modulemanager>";
        const std::string actions = R"(<qnxtest-recorder title="Rec"/><connect signal="ModuleChanged" src="Modules" slot="intint_Changed" dest="Rec"/>)";
        if (window.Build(xml, actions) != 1)
            return nullptr;
        return dynamic_cast<KJ::ModuleManager*>(window.Find("Modules"));
    }
    std::vector<std::string>& Got() { return window.ActionOf<UIActionTest::RecorderAction>("Rec")->got; }

    ActionWindow window;
};

TEST_F(ModuleRow, EachChosenModuleStandsAtItsPositionAndTheOthersHide)
{
    KJ::ModuleManager* manager = Build({1, 3, 0});
    ASSERT_NE(manager, nullptr) << window.Error();
    const auto& modules = manager->GetModules();
    EXPECT_EQ(modules[1]->getX(), 0);
    EXPECT_EQ(modules[3]->getX(), static_cast<int>(1.0f / 3.0f * 300.0f));
    EXPECT_TRUE(modules[1]->isVisible());
    EXPECT_TRUE(modules[3]->isVisible());
    EXPECT_FALSE(modules[2]->isVisible());
    EXPECT_TRUE(modules[0]->isVisible()) << "the empty one keeps what the layout gave it";
    EXPECT_EQ(modules[0]->getX(), 200);

    // C for position 0 while position 1 holds it: position 1 empties, A (position 0's) hides.
    Got().clear();
    window.Model().Set(1, Pick(3, 4));
    EXPECT_FLOAT_EQ(window.Model().Find(2)->value, 0.0f);
    EXPECT_EQ(modules[3]->getX(), 0);
    EXPECT_TRUE(modules[3]->isVisible());
    EXPECT_FALSE(modules[1]->isVisible());
    EXPECT_EQ(Got(), (std::vector<std::string> {"intint_Changed 1 0", "intint_Changed 3 1"}));

    // The same module again: nothing else changes, its state is told again.
    Got().clear();
    window.Model().Set(1, Pick(3, 4));
    EXPECT_EQ(Got(), (std::vector<std::string> {"intint_Changed 3 1"}));
    EXPECT_FLOAT_EQ(window.Model().Find(2)->value, 0.0f);
}

TEST_F(ModuleRow, APresetLoadEmptiesNothingAndBadIndexesChangeNothing)
{
    KJ::ModuleManager* manager = Build({1, 2, 0});
    ASSERT_NE(manager, nullptr) << window.Error();
    window.Presets().loading = true;
    window.Model().Set(1, Pick(2, 4));
    window.Presets().loading = false;
    EXPECT_FLOAT_EQ(window.Model().Find(2)->value, Pick(2, 4)) << "the preset fills position 2 itself";
    EXPECT_TRUE(manager->GetModules()[2]->isVisible());

    // A parameter of more items than modules: the index past the last module is refused.
    window.Model().Find(3)->items = Items(8);
    window.Model().Set(3, Pick(6, 8));
    EXPECT_EQ(manager->GetPreviousModules()[2], 0);
}

TEST_F(ModuleRow, OneModuleOrOnePositionIsRefused)
{
    EXPECT_EQ(Build({0, 0, 0}, 1), nullptr);
    EXPECT_NE(window.Error().find("two modules"), std::string::npos) << window.Error();
    ActionWindow other;
    other.Model().Add(1, "Position1", Items(2));
    EXPECT_NE(other.Build(R"(<modulemanager title="M" x="0" y="0" w="10" h="10"><multiple_params param="Position1"/><smartcomponent title="A" x="0" y="0" w="5" h="5"/><smartcomponent title="B" x="0" y="0" w="5" h="5"/></modulemanager>)", ""), 1);
    EXPECT_NE(other.Error().find("Module Manager - This component must contain at least two modules"), std::string::npos) << other.Error();
}

// ----- The voice indicators ----------------------------------------------------------------------

class VoiceRow : public ::testing::Test
{
protected:
    KJ::VoiceModulator* Build(bool list, int voices = 8)
    {
        std::string xml = R"(<voicemodulator title="Voices" x="0" y="0" w="400" h="20" active-color="#FFFF0000")";
        if (list)
        {
            xml += ">";
            for (uint32_t i = 0; i < 12; ++i)
            {
                window.Model().Add(20 + i * 2, "Gate" + std::to_string(i), {}, 0.0f);
                xml += R"(<multiple_params param="Gate)" + std::to_string(i) + R"("/>)";
            }
        }
        else
        {
            window.Model().Add(1, "Voice", {}, 0.0f);
            xml += R"( param="Voice">)";
        }
        for (int v = 0; v < voices; ++v)
            xml += R"(<smartcomponent title="V)" + std::to_string(v) + R"(" x=")" + std::to_string(v * 40) +
                   R"(" y="0" w="30" h="20" fg-color="#FF202020"/>)";
        xml += "</voicemodulator>";
        if (window.Build(xml, "") != 1)
            return nullptr;
        if (!GLTest::HasDisplay())
            return nullptr;
        GLTest::IgnoreXErrors();
        window.Root().addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.Root().setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return dynamic_cast<KJ::VoiceModulator*>(window.Find("Voices"));
    }
    juce::Colour Fg(int voice) { return window.Find("V" + std::to_string(voice))->mForegroundColour; }
    ~VoiceRow() override { window.Root().removeFromDesktop(); }

    ActionWindow window;
};

TEST_F(VoiceRow, OneParameterLightsTheVoiceItsValuePointsAt)
{
    KJ::VoiceModulator* voices = Build(false);
    ASSERT_NE(voices, nullptr) << window.Error();
    for (const auto& [value, voice] : std::vector<std::pair<float, int>> {{0.5f, 4}, {0.0f, 0}, {1.0f, 7}})
    {
        window.Model().Set(1, value);
        EXPECT_EQ(voices->GetActiveIndex(), voice) << value;
        EXPECT_EQ(Fg(voice), juce::Colour(0xFFFF0000u));
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ(voices->IsLit(v), v == voice) << "a new value darkens the previous voice first";
    }
    voices->EndHold();
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(Fg(v), juce::Colour(0xFF202020u)) << v;
}

TEST_F(VoiceRow, AListLightsAVoiceAtFullValueByItsPlaceWhateverTheIds)
{
    KJ::VoiceModulator* voices = Build(true);
    ASSERT_NE(voices, nullptr) << window.Error();
    // The ids run 20, 22, 24, ...: the fourth parameter is voice 3.
    window.Model().Set(26, 1.0f);
    EXPECT_TRUE(voices->IsLit(3));
    EXPECT_TRUE(voices->IsHolding());
    window.Model().Set(26, 0.7f);
    EXPECT_TRUE(voices->IsLit(3)) << "the active voice only holds on";
    // The twelfth parameter (of 8 voices) addresses voice 11 mod 8 = 3.
    EXPECT_EQ(voices->VoiceOf(42, 1.0f), 3);
    window.Model().Set(28, 1.0f);
    EXPECT_EQ(voices->GetActiveIndex(), 4);
    window.Model().Set(26, 0.2f);
    EXPECT_FALSE(voices->IsLit(3)) << "a lit voice that is not the active one darkens";
    EXPECT_TRUE(voices->IsLit(4));
    voices->EndHold();
    EXPECT_FALSE(voices->IsLit(4));
    EXPECT_FALSE(voices->IsHolding());
}

TEST_F(VoiceRow, AFlashPaintedLateIsShownForItsWholeHold)
{
    KJ::VoiceModulator* voices = Build(false);
    ASSERT_NE(voices, nullptr) << window.Error();
    juce::uint32 now = 1000;
    voices->SetClock([&now] { return now; });
    window.Model().Set(1, 0.5f);
    // The message thread is held up past the hold before it paints the lit voice (a busy host):
    // the timer comes first.
    now += KJ::VoiceModulator::kHoldMs + 200;
    voices->timerCallback();
    EXPECT_TRUE(voices->IsLit(4)) << "no frame has shown the voice yet";
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_TRUE(voices->IsLit(4)) << "the 300 ms count from the first frame that shows the voice";
    EXPECT_TRUE(voices->IsHolding());
    now += KJ::VoiceModulator::kHoldMs - 1;
    voices->timerCallback();
    EXPECT_TRUE(voices->IsLit(4)) << "within 300 ms of its first frame";
    EXPECT_TRUE(voices->IsHolding());
    now += 1;
    voices->timerCallback();
    EXPECT_FALSE(voices->IsLit(4)) << "then the voice returns to its colour";
    EXPECT_EQ(Fg(4), juce::Colour(0xFF202020u));
    EXPECT_FALSE(voices->IsHolding());
}

TEST_F(VoiceRow, WithoutVoicesOrWhileHiddenNothingChanges)
{
    KJ::VoiceModulator* none = Build(false, 0);
    ASSERT_NE(none, nullptr) << window.Error();
    window.Model().Set(1, 0.5f);
    EXPECT_EQ(none->GetActiveIndex(), -1);
    EXPECT_EQ(none->VoiceOf(1, 0.5f), -1);

    ActionWindow other;
    other.Model().Add(1, "Voice", {}, 0.0f);
    ASSERT_EQ(other.Build(R"(<voicemodulator title="Hidden" x="0" y="0" w="40" h="20" param="Voice"><smartcomponent title="H0" x="0" y="0" w="10" h="10"/><smartcomponent title="H1" x="10" y="0" w="10" h="10"/></voicemodulator>)", ""), 1)
        << other.Error();
    auto* hidden = dynamic_cast<KJ::VoiceModulator*>(other.Find("Hidden"));
    ASSERT_NE(hidden, nullptr);
    other.Model().Set(1, 1.0f);
    EXPECT_EQ(hidden->GetActiveIndex(), -1) << "an editor not on screen lights nothing";
}
} // namespace
