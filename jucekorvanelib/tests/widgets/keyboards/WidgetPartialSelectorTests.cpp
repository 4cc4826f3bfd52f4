// The row of partial buttons: the look each flag gives an item (active, selected, dimmed by the
// dim or exclusive flags, hover), the active partial and the selection written as host edits,
// the image names of image mode, blinking, and the layout errors.

#include "widgets/sliders/SliderTestSupport.h"

#include "widgets/sequencers/PartialSelector.h"

#include <boost/signals2.hpp>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;
using KJ::PartialLook;

constexpr uint32_t kActive = 30;
constexpr uint32_t kSelection = 31; // 31 … 34
constexpr uint32_t kDim = 35;       // 35 … 38
constexpr uint32_t kExclusive = 39; // 39 … 42

class PartialSelectorTest : public SliderTest::SliderFixture
{
protected:
    PartialSelectorTest()
    {
        P(kActive).name = "Active";
        P(kActive).items = {"None", "P1", "P2", "P3", "P4"};
        for (uint32_t c = 0; c < 4; ++c)
        {
            P(kSelection + c).name = "Sel" + std::to_string(c + 1);
            P(kDim + c).name = "Dim" + std::to_string(c + 1);
            P(kExclusive + c).name = "Excl" + std::to_string(c + 1);
        }
    }
    std::string Layout(const std::string& attributes)
    {
        std::string xml = "<partialselector title=\"PS\" x=\"0\" y=\"0\" w=\"200\" h=\"30\" nb-partial=\"4\" " + attributes + ">";
        xml += "<multiple_params param=\"Active\"/>";
        for (const char* block : {"Sel", "Dim", "Excl"})
            for (int c = 1; c <= 4; ++c)
                xml += "<multiple_params param=\"" + std::string(block) + std::to_string(c) + "\"/>";
        for (int c = 1; c <= 4; ++c)
            xml += "<button title=\"PS_Item_" + std::to_string(c) + "\" x=\"" + std::to_string(c * 40 - 40)
                   + "\" y=\"0\" w=\"36\" h=\"30\"/>";
        return xml + "</partialselector>";
    }
    KJ::PartialSelector* BuildSelector(const std::string& attributes)
    {
        EXPECT_NE(Build(Layout(attributes)), 0) << mBuilder->GetLastError();
        return Find<KJ::PartialSelector>("PS");
    }
    static std::vector<PartialLook> Looks(KJ::PartialSelector& s)
    {
        std::vector<PartialLook> looks;
        for (int i = 0; i < 4; ++i)
            looks.push_back(s.GetLook(i));
        return looks;
    }
    static constexpr const char* kColours = "partial-default-color=\"#FF101010\" partial-hover-color=\"#FF202020\" "
                                            "partial-selected-color=\"#FF303030\" partial-active-color=\"#FF404040\"";
};

TEST_F(PartialSelectorTest, EachItemTakesTheLookItsFlagsCallForInTheirOrder)
{
    auto* s = BuildSelector(kColours);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Looks(*s), std::vector<PartialLook>(4, PartialLook::kNormal)) << "item 0 of the active partial: none active";

    P(kActive).value = 0.5f; // item 2: partial 1
    s->UpdateViewFromModel(kActive);
    P(kSelection + 2).value = 1.0f;
    s->UpdateViewFromModel(kSelection + 2);
    EXPECT_EQ(Looks(*s), (std::vector<PartialLook> {PartialLook::kNormal, PartialLook::kActive, PartialLook::kSelected,
                                                    PartialLook::kNormal}));
    auto* item = s->GetItems()[1].component;
    EXPECT_EQ(item->mBackgroundColour, juce::Colour(0xFF404040u)) << "the active colour";
    EXPECT_EQ(s->GetItems()[2].component->mBackgroundColour, juce::Colour(0xFF303030u));

    // An exclusive flag on partial 2 dims every partial without one, after active and selected.
    P(kExclusive + 2).value = 1.0f;
    s->UpdateViewFromModel(kExclusive + 2);
    EXPECT_TRUE(s->IsExclusivePresent());
    P(kSelection + 2).value = 0.0f;
    s->UpdateViewFromModel(kSelection + 2);
    EXPECT_EQ(Looks(*s)[2], PartialLook::kNormal) << "its own exclusive flag keeps partial 2 lit";
    EXPECT_EQ(s->GetItems()[3].component->mBackgroundColour, juce::Colour(0xFF101010u)) << "dimmed: the default colour";
}

TEST_F(PartialSelectorTest, ImageModeNamesTheImageOfEachLook)
{
    auto* s = BuildSelector("partial-img-path=\"img/partials\" partial-default-img=\"_off\" partial-selected-img=\"_sel\" "
                            "partial-disabled-img=\"_dis\" partial-active-img=\"_on\"");
    ASSERT_NE(s, nullptr);
    P(kActive).value = 0.75f; // partial 2
    P(kDim + 0).value = 1.0f;
    P(kSelection + 3).value = 1.0f;
    s->UpdateViewFromModel(kDim);
    EXPECT_EQ(s->GetItemImage(2), "img/partials/3_on.png");
    EXPECT_EQ(s->GetItemImage(0), "img/partials/1_dis.png");
    EXPECT_EQ(s->GetItemImage(1), "img/partials/2_off.png");
    EXPECT_EQ(s->GetItemImage(3), "img/partials/4_sel.png");
}

TEST_F(PartialSelectorTest, TheActivePartialAndTheSelectionAreWrittenAsHostEdits)
{
    auto* s = BuildSelector(kColours);
    ASSERT_NE(s, nullptr);
    for (auto& [id, p] : mBuilder->params)
        p.edits = p.writes = p.writesOutsideGestures = 0;
    s->SetLastActive(5);
    EXPECT_EQ(P(kActive).writes, 0) << "a partial beyond the four does nothing";

    std::vector<int> reported;
    DUI::SignalInfo info;
    ASSERT_TRUE(s->GetSignal("PartialSelect_LastActiveSignal", info));
    boost::signals2::scoped_connection connection =
        boost::any_cast<DUI::SignalOf<DUI::e_void_int>*>(info.value)->connect([&](int item) { reported.push_back(item); });
    s->ActivateItem(2, false);
    KJ::Tests::CallSlot(*s, "PartialSelect_LastActive", std::string("PS"), 2);
    EXPECT_EQ(reported, std::vector<int> {2});
    EXPECT_FLOAT_EQ(P(kActive).value, 0.75f) << "(2 + 1) / (5 − 1)";
    EXPECT_EQ(P(kActive).edits, 1);
    EXPECT_FLOAT_EQ(P(kSelection + 2).value, 1.0f);
    EXPECT_EQ(P(kSelection + 0).writes, 0) << "unchanged flags are not written again";
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(P(kSelection + c).writesOutsideGestures, 0);
    s->SetLastActive(-1);
    EXPECT_FLOAT_EQ(P(kActive).value, 0.0f) << "none";
}

TEST_F(PartialSelectorTest, SendAllStatusReportsEveryPartialAndABlinkEndsOnTheNormalLook)
{
    auto* s = BuildSelector("partial-img-path=\"img\" partial-default-img=\"_off\" partial-disabled-img=\"_dis\" "
                            "partial-active-img=\"_on\" flash-partial=\"1\"");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetFlasher(), nullptr);
    std::vector<std::pair<int, int>> statuses;
    DUI::SignalInfo info;
    ASSERT_TRUE(s->GetSignal("PartialSelect_ItemStatus", info));
    boost::signals2::scoped_connection connection = boost::any_cast<DUI::SignalOf<DUI::e_void_int_int>*>(info.value)->connect(
        [&](int item, int look) { statuses.emplace_back(item, look); });
    KJ::Tests::CallSlot(*s, "PartialSelect_SendAllStatus");
    EXPECT_EQ(statuses, (std::vector<std::pair<int, int>> {{0, 0}, {1, 0}, {2, 0}, {3, 0}}));

    // 800 ms at 200 ms: disabled, active, disabled, active, then the normal look.
    KJ::Tests::CallSlot(*s, "PartialSelect_Blink", 1);
    EXPECT_EQ(s->GetBlinkPeriod(), 200);
    std::vector<std::string> shown;
    for (int step = 0; step < 5; ++step)
    {
        s->BlinkStep();
        shown.push_back(s->GetItemImage(1));
    }
    EXPECT_EQ(shown, (std::vector<std::string> {"img/2_dis.png", "img/2_on.png", "img/2_dis.png", "img/2_on.png", "img/2_off.png"}));
    EXPECT_EQ(s->GetBlinkPeriod(), 0) << "the timer stops once nothing blinks";
    KJ::Tests::CallSlot(*s, "PartialSelect_Blink", 40);
    EXPECT_EQ(s->GetBlinkPeriod(), 0) << "an item beyond the twelve blink counters is ignored";
}

TEST_F(PartialSelectorTest, AMissingDefaultSuffixOrABadBooleanFailsTheLayout)
{
    EXPECT_EQ(Build(Layout("partial-img-path=\"img\"")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Partial Editor - Missing default image suffix"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_EQ(Build(Layout("uses-alphas=\"yes please\"")), 0);
}
} // namespace
