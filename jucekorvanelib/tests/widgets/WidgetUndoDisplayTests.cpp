// The undo and redo buttons and the undo history list over the plug-in's undo history: built
// from their elements, following the history on the message thread, and moving it.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "GeneralWidgetTestSupport.h"

#include "widgets/buttons/Button.h"
#include "widgets/undo/UndoSystemDisplay.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using GeneralWidgetTest::MouseAt;

namespace
{
constexpr const char* kUndoLook =
    R"(title-color="#FF000000" header-color="#FF000000" bar-color="#FF000000" font="Inter" fontsize="12"
       fontsize-title="14" scrollbar-width="8" row-height="20" bg-hover-color="#FF202020"
       bg-active-color="#FF404040" text-hover-color="#FFFFFFFF" text-active-color="#FFFFFF00"
       text-color-grey="#FF808080")";

class UndoDisplayTest : public GeneralWidgetTest::LayoutFixture<GeneralWidgetTest::PresetsWithUndo>
{
protected:
    int Build(const std::string& attributes = {})
    {
        return LayoutFixture::Build(R"(
              <undosystemdisplay title="UndoDisplay" x="0" y="0" w="300" h="40" )" + attributes + R"(>
                <button title="Undo" x="0" y="0" w="100" h="40"/>
                <button title="Redo" x="100" y="0" w="100" h="40"/>
                <button title="ShowHistory" x="200" y="0" w="100" h="40"/>
              </undosystemdisplay>
              <undosystemdisplaylist title="History" x="0" y="50" w="300" h="300" )" +
                                    std::string(kUndoLook) + "/>");
    }
    Button& UndoButton() { return *Get<Button>("Undo"); }
    Button& RedoButton() { return *Get<Button>("Redo"); }
    UndoSystemDisplayList& History() { return *Get<UndoSystemDisplayList>("History"); }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < History().GetNbRows(); ++i)
            rows.push_back(History().GetRowText(i, 0));
        return rows;
    }
    GeneralWidgetTest::UndoHistory& Undo() { return mPresets.history; }

    float mCutoff = 0.0f;
    float mResonance = 0.0f;
};
} // namespace

TEST_F(UndoDisplayTest, ButtonsFollowTheHistoryWithTheStepNamesAsTooltips)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    EXPECT_FALSE(UndoButton().isEnabled());
    EXPECT_FALSE(RedoButton().isEnabled());
    EXPECT_EQ(UndoButton().mTooltip, "Undo");
    EXPECT_EQ(RedoButton().mTooltip, "Redo");
    EXPECT_EQ(Rows(), std::vector<std::string>({"Initial State"}));
    EXPECT_EQ(History().GetSelection(), std::vector<int>({0}));

    Undo().Record("Cutoff", mCutoff, 0.0f, 0.7f);
    EXPECT_TRUE(UndoButton().isEnabled());
    EXPECT_EQ(UndoButton().mTooltip, "Undo \"Cutoff\"");

    UndoButton().SetToggleState(true);
    dynamic_cast<ISmartComponentListener*>(mRoot.GetChildComponent("UndoDisplay", true))
        ->onSmartComponentClicked(&UndoButton(), MouseAt(UndoButton(), {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ(mCutoff, 0.0f);
    EXPECT_FALSE(UndoButton().GetToggleState()) << "the button never stays latched";
    EXPECT_FALSE(UndoButton().isEnabled());
    EXPECT_TRUE(RedoButton().isEnabled());
    EXPECT_EQ(RedoButton().mTooltip, "Redo \"Cutoff\"");
    EXPECT_EQ(Rows(), std::vector<std::string>({"Initial State", "Cutoff"})) << "the redo step is still listed";
    EXPECT_EQ(History().GetSelection(), std::vector<int>({0}));
}

TEST_F(UndoDisplayTest, LongTooltipsAreCutOnCharacterBoundaries)
{
    ASSERT_EQ(Build("tooltip-max-length=\"20\""), 1) << mBuilder->GetLastError();
    Undo().Record("A rather long transaction name", mCutoff, 0.0f, 1.0f);
    EXPECT_EQ(UndoButton().mTooltip, "Undo \"A rather lo...");
    EXPECT_EQ(UndoButton().mTooltip.size(), 20u);

    const struct
    {
        const char* text;
        std::size_t max;
        const char* expected;
    } cases[] = {
        {"abcdefghij", 8, "abcde..."},
        {"abcdefg", 8, "abcdefg"},
        {"abcd\xC3\xA9\xC3\xA9z", 8, "abcd..."},  // the cut would fall inside the first é
        {"abc\xC3\xA9\xC3\xA9zz", 8, "abc\xC3\xA9..."},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC..."},
        {"anything at all", 3, "anything at all"},  // no room for the ellipsis: no cut
        {"anything at all", 0, "anything at all"},
    };
    for (const auto& c : cases)
    {
        const std::string cut = CutTooltipText(c.text, c.max, c.max > 3 ? c.max - 3 : 3, "...");
        EXPECT_EQ(cut, c.expected) << c.text << " at " << c.max;
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(cut.c_str(), static_cast<int>(cut.size())));
    }
}

TEST_F(UndoDisplayTest, TheHistoryListShowsEveryStateAndAClickMovesTheHistoryThere)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    Undo().Record("Cutoff", mCutoff, 0.0f, 0.7f);
    Undo().Record("Resonance", mResonance, 0.0f, 0.3f);
    Undo().Record("Cutoff again", mCutoff, 0.7f, 0.9f);
    EXPECT_EQ(Rows(), std::vector<std::string>({"Initial State", "Cutoff", "Resonance", "Cutoff again"}));
    EXPECT_EQ(History().GetSelection(), std::vector<int>({3}));

    auto& list = History();
    list.mouseUp(MouseAt(list, {10.0f, 5.0f}, {}, juce::Time(1000000)));
    EXPECT_FLOAT_EQ(mCutoff, 0.0f);
    EXPECT_FLOAT_EQ(mResonance, 0.0f);
    EXPECT_EQ(Rows().size(), 4u) << "the undone steps stay for redo";
    EXPECT_EQ(list.GetSelection(), std::vector<int>({0}));
    EXPECT_TRUE(RedoButton().isEnabled());

    // A Ctrl-click (Cmd on macOS) on the current row would empty a multiple selection: the
    // history keeps its one current state and nothing throws.
    list.mouseUp(MouseAt(list, {10.0f, 5.0f}, juce::ModifierKeys::commandModifier, juce::Time(2000000)));
    EXPECT_EQ(list.GetSelection(), std::vector<int>({0}));
    list.mouseUp(MouseAt(list, {10.0f, 45.0f}, juce::ModifierKeys::shiftModifier, juce::Time(3000000)));
    EXPECT_EQ(list.GetSelection(), std::vector<int>({2})) << "the clicked row, not the start of a range";
    EXPECT_FLOAT_EQ(mCutoff, 0.7f);
    EXPECT_FLOAT_EQ(mResonance, 0.3f);
}

TEST_F(UndoDisplayTest, RowTextsBrightenTowardsTheLastRowUnlessTheGradientIsOff)
{
    const float factors[] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    for (int row = 0; row < 5; ++row)
        EXPECT_NEAR(UndoSystemDisplayList::GradientFactor(row, 5), factors[row], 1e-6f);
    EXPECT_FLOAT_EQ(UndoSystemDisplayList::GradientFactor(0, 1), 1.0f);

    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    for (int i = 0; i < 4; ++i)
        Undo().Record("Step " + std::to_string(i), mCutoff, 0.0f, 1.0f);
    juce::Colour text(0xFFC0C0C0), second(0xFF808080);
    History().GetRowColours(text, second, 0);
    EXPECT_NEAR(text.getBrightness(), juce::Colour(0xFFC0C0C0).getBrightness() * 0.6f, 0.01f);
    EXPECT_EQ(second, juce::Colour(0xFF808080)) << "the second colour is left alone";

    History().SetTextGradient(false);
    text = juce::Colour(0xFFC0C0C0);
    History().GetRowColours(text, second, 0);
    EXPECT_EQ(text, juce::Colour(0xFFC0C0C0));
}

TEST_F(UndoDisplayTest, ChangesMadeOnAnotherThreadReachTheWidgetsOnTheMessageThread)
{
    ASSERT_EQ(Build(), 1) << mBuilder->GetLastError();
    std::thread worker([&] { Undo().Record("From a worker", mCutoff, 0.0f, 0.5f); });
    worker.join();
    EXPECT_FALSE(UndoButton().isEnabled()) << "not before the message thread runs";
    for (int i = 0; i < 50 && !UndoButton().isEnabled(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_TRUE(UndoButton().isEnabled());
    EXPECT_EQ(Rows().back(), "From a worker");
}

TEST_F(UndoDisplayTest, APostedChangeForAGoneWidgetIsDropped)
{
    auto history = std::make_unique<GeneralWidgetTest::UndoHistory>();
    int calls = 0;
    {
        MessageThreadUndoListener listener(history.get(), [&] { ++calls; });
        std::thread worker([&] { history->Record("Late", mCutoff, 0.0f, 1.0f); });
        worker.join();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(calls, 0);
}
