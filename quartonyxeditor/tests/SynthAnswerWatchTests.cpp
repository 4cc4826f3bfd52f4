// The watch of the synthesizer's answers: an unanswered exchange is kept and asked again a
// period later, one at a time, until the synthesizer answers; then the rest go at once. The clock
// is the test's.

#include "hardware/SynthAnswerWatch.h"
#include "hardware/SynthExchangeStatus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Korvane::QuartonyxEditor;
using Exchange = SynthAnswerWatch::Exchange;

namespace
{
class AnswerWatchFixture : public ::testing::Test
{
protected:
    static constexpr std::chrono::milliseconds kPeriod {2000};

    void Advance(std::chrono::milliseconds by)
    {
        now += by;
        watch.Tick();
    }

    std::chrono::steady_clock::time_point now {};
    std::vector<Exchange> asked;
    bool askable = true;
    int told = 0;
    SynthAnswerWatch watch {[this](Exchange e) {
                                if (askable)
                                    asked.push_back(e);
                                return askable;
                            },
                            [this] { ++told; }, [this] { return now; }, kPeriod};
};
} // namespace

TEST_F(AnswerWatchFixture, AnUnansweredWriteIsAskedAgainAfterThePeriodAndNotBefore)
{
    watch.Unanswered(Exchange::WriteEditBuffer);
    EXPECT_FALSE(watch.IsAnswering());
    EXPECT_TRUE(watch.IsKept(Exchange::WriteEditBuffer));
    EXPECT_EQ(told, 1);
    Advance(kPeriod - std::chrono::milliseconds(1));
    EXPECT_TRUE(asked.empty());
    Advance(std::chrono::milliseconds(1));
    ASSERT_EQ(asked, std::vector<Exchange>({Exchange::WriteEditBuffer}));
    // One ask at a time: nothing more while it runs, however long.
    Advance(kPeriod * 10);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(watch.GetAsking(), Exchange::WriteEditBuffer);
}

TEST_F(AnswerWatchFixture, AnAskThatGoesUnansweredAgainWaitsAnotherPeriod)
{
    watch.Unanswered(Exchange::WriteEditBuffer);
    Advance(kPeriod);
    watch.Unanswered(Exchange::WriteEditBuffer);
    EXPECT_FALSE(watch.GetAsking());
    EXPECT_EQ(told, 1) << "the state did not change";
    Advance(kPeriod / 2);
    EXPECT_EQ(asked.size(), 1u);
    Advance(kPeriod / 2);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(AnswerWatchFixture, OnceTheSynthesizerAnswersTheRestIsAskedAtOnceInOrder)
{
    watch.Unanswered(Exchange::GlobalSettings);
    watch.Unanswered(Exchange::ReadEditBuffer);
    Advance(kPeriod);
    ASSERT_EQ(asked, std::vector<Exchange>({Exchange::ReadEditBuffer})) << "reads go first";
    watch.Answered(Exchange::ReadEditBuffer);
    EXPECT_TRUE(watch.IsAnswering());
    ASSERT_EQ(asked, std::vector<Exchange>({Exchange::ReadEditBuffer, Exchange::GlobalSettings}))
        << "the settings did not wait for another period";
    watch.Answered(Exchange::GlobalSettings);
    EXPECT_FALSE(watch.HasKept());
    Advance(kPeriod * 3);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(AnswerWatchFixture, AnExchangeNotAskableNowIsTriedAtTheNextPeriod)
{
    watch.Unanswered(Exchange::WriteEditBuffer);
    askable = false;
    Advance(kPeriod);
    EXPECT_FALSE(watch.GetAsking());
    EXPECT_EQ(watch.GetAskCount(), 1u);
    askable = true;
    Advance(kPeriod / 2);
    EXPECT_TRUE(asked.empty());
    Advance(kPeriod / 2);
    EXPECT_EQ(asked, std::vector<Exchange>({Exchange::WriteEditBuffer}));
}

TEST_F(AnswerWatchFixture, AnAnswerOfAnotherExchangeEndsTheSilenceAndAsksWhatIsKept)
{
    watch.Unanswered(Exchange::WriteEditBuffer);
    // A newer load's write, asked by the user, went through.
    watch.Answered(Exchange::GlobalSettings);
    EXPECT_TRUE(watch.IsAnswering());
    EXPECT_EQ(asked, std::vector<Exchange>({Exchange::WriteEditBuffer}));
}

TEST_F(AnswerWatchFixture, ResetAndForgetLeaveNothingToAsk)
{
    watch.Unanswered(Exchange::WriteEditBuffer);
    watch.Unanswered(Exchange::ReadEditBuffer);
    watch.Forget(Exchange::WriteEditBuffer);
    EXPECT_FALSE(watch.IsKept(Exchange::WriteEditBuffer));
    watch.Reset();
    EXPECT_TRUE(watch.IsAnswering());
    EXPECT_FALSE(watch.HasKept());
    Advance(kPeriod * 2);
    EXPECT_TRUE(asked.empty());
}

// A write left unanswered behind a newer one that runs in its place (quick loads): the header is
// told at once, with what is owed, not once the newer one has run to its own bound too; told
// again, nothing changes; an ask under way goes on (the newer write stands for it), and the
// newer write's own end tells the rest.
TEST_F(AnswerWatchFixture, AnAttemptLeftUnansweredBehindANewerOneIsToldAtOnce)
{
    using Phase = SynthExchangeStatus::Phase;
    const std::string unanswered = "The synthesizer does not answer: the panel's sound is not on it yet";
    watch.AttemptUnanswered(Exchange::WriteEditBuffer);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch), unanswered);
    watch.AttemptUnanswered(Exchange::WriteEditBuffer);
    EXPECT_EQ(told, 1) << "the state did not change";
    // The newer write ends unanswered too: asked again a period after that end.
    Advance(kPeriod / 2);
    watch.Unanswered(Exchange::WriteEditBuffer);
    Advance(kPeriod - std::chrono::milliseconds(1));
    EXPECT_TRUE(asked.empty());
    Advance(std::chrono::milliseconds(1));
    ASSERT_EQ(asked, std::vector<Exchange>({Exchange::WriteEditBuffer}));
    // The ask's write, replaced by a load's and left unanswered: still one ask at a time.
    watch.AttemptUnanswered(Exchange::WriteEditBuffer);
    EXPECT_EQ(watch.GetAsking(), Exchange::WriteEditBuffer);
    Advance(kPeriod * 3);
    EXPECT_EQ(asked.size(), 1u);
    watch.Answered(Exchange::WriteEditBuffer);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch), "");
    // Where the synthesizer answered something else meanwhile, it is told again.
    watch.Unanswered(Exchange::GlobalSettings);
    watch.Answered(Exchange::ReadReportedSound);
    const int before = told;
    watch.AttemptUnanswered(Exchange::WriteEditBuffer);
    EXPECT_EQ(told, before + 1);
    EXPECT_FALSE(watch.IsAnswering());
}

// A write that never went out (another exchange held the link past its wait) is owed, asked
// again a period later, but says nothing of the synthesizer: it still counts as answering, and
// the header says the link is busy, not that the synthesizer does not answer. Where the
// synthesizer had left the write unanswered, with nothing answered since, it still does not.
TEST_F(AnswerWatchFixture, AWriteHeldBackByTheLinkIsAskedAgainWithoutCountingAsUnanswered)
{
    using Phase = SynthExchangeStatus::Phase;
    watch.HeldBack(Exchange::WriteEditBuffer);
    EXPECT_TRUE(watch.IsAnswering());
    EXPECT_TRUE(watch.IsKept(Exchange::WriteEditBuffer));
    EXPECT_EQ(told, 1);
    for (const Phase phase : {Phase::None, Phase::WritingSound, Phase::ReadingSettings})
        EXPECT_EQ(SynthExchangeStatus::TextFor(true, phase, watch), SynthExchangeStatus::kLinkBusyText)
            << "phase " << static_cast<int>(phase);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::ReadingSound, watch), SynthExchangeStatus::kReadingText);
    Advance(kPeriod - std::chrono::milliseconds(1));
    EXPECT_TRUE(asked.empty());
    Advance(std::chrono::milliseconds(1));
    ASSERT_EQ(asked, std::vector<Exchange>({Exchange::WriteEditBuffer}));
    watch.HeldBack(Exchange::WriteEditBuffer);
    EXPECT_EQ(told, 1) << "the state did not change";
    EXPECT_FALSE(watch.GetAsking());
    Advance(kPeriod);
    ASSERT_EQ(asked.size(), 2u);
    watch.Answered(Exchange::WriteEditBuffer);
    EXPECT_FALSE(watch.HasKept());
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch), "");

    watch.Unanswered(Exchange::WriteEditBuffer);
    watch.HeldBack(Exchange::WriteEditBuffer);
    EXPECT_FALSE(watch.IsAnswering());
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch),
              "The synthesizer does not answer: the panel's sound is not on it yet");
    // It answers something else: the write asked at once meets the busy link again.
    watch.Answered(Exchange::GlobalSettings);
    watch.HeldBack(Exchange::WriteEditBuffer);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch), SynthExchangeStatus::kLinkBusyText);
    watch.Unanswered(Exchange::WriteEditBuffer);
    EXPECT_FALSE(watch.IsHeldBack(Exchange::WriteEditBuffer));
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch),
              "The synthesizer does not answer: the panel's sound is not on it yet");
}

// The settings' request and the settings changed here held back by the link: each is asked
// again a period later and the header says which waits for the link; the synthesizer still
// counts as answering. The changes sent need no answer: once they went out they are no longer
// kept, their ask is over, and what else is kept is asked at once.
TEST_F(AnswerWatchFixture, SettingsHeldBackByTheLinkAreAskedAgainAndTheChangesEndOnceTheyWentOut)
{
    using Phase = SynthExchangeStatus::Phase;
    const struct
    {
        Exchange exchange;
        const char* text;
    } cases[] {{Exchange::GlobalSettings, SynthExchangeStatus::kLinkBusySettingsReadText},
               {Exchange::SendGlobalSettings, SynthExchangeStatus::kLinkBusySettingsSentText}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.text);
        watch.Reset();
        asked.clear();
        watch.HeldBack(test.exchange);
        EXPECT_TRUE(watch.IsAnswering());
        EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch), test.text);
        Advance(kPeriod);
        ASSERT_EQ(asked, std::vector<Exchange>({test.exchange}));
    }
    // The changes' ask ends as they go out, and the request held back with them is asked at once.
    watch.HeldBack(Exchange::GlobalSettings);
    ASSERT_EQ(watch.GetAsking(), Exchange::SendGlobalSettings);
    watch.WentOut(Exchange::SendGlobalSettings);
    EXPECT_FALSE(watch.IsKept(Exchange::SendGlobalSettings));
    EXPECT_EQ(asked.back(), Exchange::GlobalSettings);
    EXPECT_EQ(watch.GetAsking(), Exchange::GlobalSettings);
    EXPECT_TRUE(watch.IsAnswering());
    watch.Answered(Exchange::GlobalSettings);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch), "");
    // While the synthesizer does not answer, changes that went out do not say it does.
    watch.Unanswered(Exchange::GlobalSettings);
    watch.HeldBack(Exchange::SendGlobalSettings);
    watch.WentOut(Exchange::SendGlobalSettings);
    EXPECT_FALSE(watch.IsAnswering());
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch),
              "The synthesizer does not answer: its settings are not read yet");
}

// What the header says over "Synthesizer connected": nothing before or without the connection,
// what the connection's exchange does until it is over (the sound read or sent, then the
// settings read), and, while the synthesizer does not answer, what it still owes (the read first:
// the panel's sound is not its own yet).
TEST_F(AnswerWatchFixture, TheHeaderSaysWhatTheSynthesizerStillOwes)
{
    using Phase = SynthExchangeStatus::Phase;
    const struct
    {
        bool connected;
        Phase phase;
        const char* text;
    } answering[] = {
        {false, Phase::ReadingSound, ""},
        {true, Phase::None, ""},
        {true, Phase::ReadingSound, SynthExchangeStatus::kReadingText},
        {true, Phase::WritingSound, SynthExchangeStatus::kWritingText},
        {true, Phase::ReadingSettings, SynthExchangeStatus::kReadingSettingsText},
    };
    for (const auto& row : answering)
        EXPECT_EQ(SynthExchangeStatus::TextFor(row.connected, row.phase, watch), row.text)
            << "connected " << row.connected << ", phase " << static_cast<int>(row.phase);
    watch.Unanswered(Exchange::GlobalSettings);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch),
              "The synthesizer does not answer: its settings are not read yet");
    // The settings' request ended unanswered while the connection's sound is still exchanged:
    // that sound is owed first.
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::WritingSound, watch),
              "The synthesizer does not answer: the panel's sound is not on it yet");
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::ReadingSound, watch),
              "The synthesizer does not answer: its sound is not read yet");
    watch.Unanswered(Exchange::WriteEditBuffer);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch),
              "The synthesizer does not answer: the panel's sound is not on it yet");
    watch.Unanswered(Exchange::ReadEditBuffer);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::ReadingSound, watch),
              "The synthesizer does not answer: its sound is not read yet");
    EXPECT_EQ(SynthExchangeStatus::TextFor(false, Phase::None, watch), "") << "another instance holds it now";
    // Back: the sound's read is answered; the settings left unanswered are asked again and are
    // not in yet: still connecting.
    watch.Answered(Exchange::ReadEditBuffer);
    watch.Answered(Exchange::WriteEditBuffer);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch), SynthExchangeStatus::kReadingSettingsText);
    watch.Answered(Exchange::GlobalSettings);
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch), "");
    watch.Unanswered(Exchange::ReadEditBuffer);
    watch.Reset();
    EXPECT_EQ(SynthExchangeStatus::TextFor(true, Phase::None, watch), "");
}
