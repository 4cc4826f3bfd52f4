// The preset search bar and its quick suggestions in a built GUI over a seeded library: matching
// names per category with their limits, the dialog's sections and height, applying a suggestion
// as a filter, the keys between the field and the suggestions, and the spoken sentences.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "PresetBrowserTestSupport.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/SearchFilters.h"
#include "PresetBrowser/panel/SearchResultDialog.h"
#include "PresetBrowser/filters/SimpleFilledComponent.h"
#include "PresetBrowser/panel/SmartSearchBarPresetBrowser.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Category = SearchFilters::FiltersCategories;

namespace
{
std::string DialogLayout()
{
    static const char* const sections[] = {"Instrument", "Type", "Subtype", "Style", "Banks", "Designer", "Artist"};
    std::string layout = R"(<search-result-dialog title="SearchResultDialog" x="0" y="40" w="600" h="350" hide="1">)";
    int y = 0;
    for (const char* section : sections)
    {
        layout += std::string("<smartcomponent title=\"") + section + " Filter Zone\" x=\"0\" y=\"" + std::to_string(y) +
                  "\" w=\"600\" h=\"50\">" + "<smartcomponent title=\"" + section +
                  " Filter Result\" x=\"100\" y=\"0\" w=\"500\" h=\"50\"/></smartcomponent>";
        y += 50;
    }
    return layout + "</search-result-dialog>";
}

class PresetSearchBar : public QnxTest::PresetBrowserTest
{
protected:
    void SetUp() override
    {
        Tests::IgnoreXErrors();
        PresetBrowserTest::SetUp();
        mManager.SetPresetBrowserController(std::move(mBrowser));
        mRootComponent.setSize(640, 600);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mManager, &mRootComponent, 0);
        const std::string layout = "<components x=\"0\" y=\"0\">"
                                   "<smartsearchbarpresetbrowser title=\"searchbar\" x=\"0\" y=\"0\" w=\"300\" h=\"30\" "
                                   "refresh-delay=\"20\"/>" +
                                   DialogLayout() + "</components>";
        ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(layout))), 1) << mBuilder->GetLastError();
        mBar = dynamic_cast<SmartSearchBarPresetBrowser*>(mBuilder->GetShared().FindComponent("searchbar"));
        ASSERT_NE(mBar, nullptr);
        mDialog = mBar->GetResultDialog();
        ASSERT_NE(mDialog, nullptr);
        mDialog->setSize(600, 350);
    }
    void TearDown() override
    {
        mBuilder.reset();
        PresetBrowserTest::TearDown();
    }
    PresetBrowserController& Browser() { return mManager.GetPresetBrowserController(); }
    std::vector<std::string> Shown(int section) const
    {
        std::vector<std::string> texts;
        SmartComponent* container = mDialog->GetResultContainer(section);
        for (int i = 0; i < container->getNumChildComponents(); ++i)
            texts.push_back(dynamic_cast<SmartComponent*>(container->getChildComponent(i))->GetText());
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    IPresetManager mManager;
    BuilderTest::TempFolder mFolder;
    ViewComp mRootComponent {"JUCED_VIEW_COMP"};
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    SmartSearchBarPresetBrowser* mBar = nullptr;
    SearchResultDialog* mDialog = nullptr;
};
} // namespace

TEST_F(PresetSearchBar, SuggestionsFillTheirSectionsWithinTheLimits)
{
    const int zone = mDialog->GetZone(0)->getHeight();
    mDialog->ShowResults("bas", 0, 30, 300);
    EXPECT_TRUE(mDialog->IsOpen());
    EXPECT_EQ(Shown(1), (std::vector<std::string> {"Bass"}));
    // Two subtypes match, the limit is two; the second shows when it fits beside the first.
    const std::vector<std::string> subtypes = Shown(2);
    ASSERT_FALSE(subtypes.empty());
    EXPECT_LE(subtypes.size(), 2u);
    for (const std::string& subtype : subtypes)
        EXPECT_TRUE(subtype == "Sub Bass" || subtype == "Hard Bass") << subtype;
    EXPECT_EQ(Shown(4), (std::vector<std::string> {"Bass"}));
    EXPECT_TRUE(Shown(0).empty());
    EXPECT_EQ(mDialog->GetVisibleZones(), 3);
    EXPECT_EQ(mDialog->getHeight(), 3 * zone);
    EXPECT_FALSE(mDialog->GetZone(3)->isVisible());
    EXPECT_EQ(mDialog->GetSuggestions().size(), 2u + subtypes.size());
    for (std::size_t i = 0; i < mDialog->GetSuggestions().size(); ++i)
        EXPECT_EQ(mDialog->GetSuggestions()[i]->mIndex, static_cast<int>(i));

    // A quote is a plain character; nothing matches and the dialog hides.
    mDialog->ShowResults("it's x", 0, 30, 300);
    EXPECT_FALSE(mDialog->IsOpen());
    EXPECT_FALSE(mDialog->isVisible());
    mDialog->ShowResults("dark", 0, 30, 300);
    EXPECT_EQ(Shown(3), (std::vector<std::string> {"Dark"}));
    EXPECT_EQ(mDialog->getHeight(), zone);
}

TEST_F(PresetSearchBar, ApplyingASuggestionTogglesItsFilterAndClearsTheText)
{
    int validated = 0;
    SignalInfo info;
    ASSERT_TRUE(mBar->GetSignal("FilterValidatedVoid", info));
    boost::any_cast<VoidSignal*>(info.value)->connect([&validated] { ++validated; });
    mBar->SetTextBoxText("pads");
    mDialog->ShowResults("pads", 0, 30, 300);
    ASSERT_EQ(mDialog->GetSuggestions().size(), 1u);
    SearchResultComponent& bank = *mDialog->GetSuggestions()[0];
    EXPECT_EQ(bank.GetComponentName(), "Bank Pads Filter Result");
    mBar->ApplyResult(bank);
    EXPECT_EQ(validated, 1);
    EXPECT_EQ(mBar->GetText(), "");
    EXPECT_FALSE(mDialog->IsOpen());
    EXPECT_EQ(Browser().GetPacksController().mSelectedItems.count("Pads"), 1u);

    // Applying it again removes the filter.
    mDialog->ShowResults("pads", 0, 30, 300);
    mBar->ApplyResult(*mDialog->GetSuggestions()[0]);
    EXPECT_EQ(Browser().GetPacksController().mSelectedItems.count("Pads"), 0u);
}

TEST_F(PresetSearchBar, DownMovesIntoTheSuggestionsAndUpFromTheFirstSectionLeavesThem)
{
    mDialog->ShowResults("bas", 0, 30, 300);
    ASSERT_TRUE(mDialog->IsOpen());
    mDialog->MoveDown();
    ASSERT_TRUE(mDialog->mSelection.has_value());
    EXPECT_EQ(*mDialog->mSelection, 0u);
    EXPECT_EQ(mDialog->GetSelectedSection(), 1);
    mDialog->MoveDown();
    EXPECT_EQ(mDialog->GetSelectedSection(), 2);
    mDialog->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(mDialog->GetSelectedSection(), 1);
    mDialog->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_FALSE(mDialog->mSelection.has_value());
    EXPECT_EQ(mDialog->GetSelectedSection(), SearchResultDialog::kNoSection);
    mDialog->CloseDialog();
    EXPECT_FALSE(mDialog->isVisible());
}

TEST(SearchBarSentences, ActiveFiltersTexts)
{
    EXPECT_EQ(SmartSearchBarPresetBrowser::GetActiveFiltersText(nullptr), "Currently no active filters.");
    SimpleFilledComponent bar("Active Filters", {});
    EXPECT_EQ(SmartSearchBarPresetBrowser::GetActiveFiltersText(&bar), "Currently  no active filters.");
    bar.FillWithNames({"Bass", "Analog"}, false, true);
    EXPECT_EQ(SmartSearchBarPresetBrowser::GetActiveFiltersText(&bar), "Currently 2 Active filters : Analog, Bass, ");
}
