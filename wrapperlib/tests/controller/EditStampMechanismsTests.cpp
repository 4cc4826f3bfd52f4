// The edit stamps' mechanisms alone: what each answers, step by step.

#include "KorvaneProcessor/editstamps/HostControllerNotes.h"
#include "KorvaneProcessor/editstamps/HostHandOverPairing.h"
#include "KorvaneProcessor/editstamps/OutputOrder.h"
#include "KorvaneProcessor/editstamps/PerformedCopies.h"
#include "Params/InternalParamIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Korvane::WrapperLib;

namespace
{
/// An id in slot 3 is outside every table.
uint32_t Unfollowed() { return InternalParamIds::MakeSlotId(1, kSlotCount); }
} // namespace

// Each hand-over takes the oldest edit waiting; the edit answered (to be acknowledged) is the
// latest told, with the last hand-over of those waiting; 0 while any still waits.
TEST(HostHandOverPairing, AnswersTheLatestEditWithTheLastHandOverOfThoseWaiting)
{
    enum Step
    {
        kTell1,
        kTell2,
        kTell3,
        kHeld, // a value the controller held already
        kHand,
        kForget,
        kBegin,      // a block begins judging a hand-over (it takes the round)
        kHandBegun,  // that block notes its hand-over
        kTellMerged, // edit 2, standing for two tells of the host's merged into one
    };
    const struct
    {
        const char* what;
        std::vector<std::pair<Step, uint32_t>> steps; // step, the edit it answers
    } cases[] = {
        {"one told, one handed", {{kTell1, 0}, {kHand, 1}}},
        {"handed first", {{kHand, 0}, {kTell1, 1}}},
        {"three told, three handed", {{kTell1, 0}, {kTell2, 0}, {kTell3, 0}, {kHand, 0}, {kHand, 0}, {kHand, 3}}},
        {"a held value takes the waiting hand-over", {{kHand, 0}, {kHeld, 0}, {kTell2, 0}, {kHand, 2}}},
        {"a held value with nothing waiting changes nothing", {{kHeld, 0}, {kTell1, 0}, {kHand, 1}}},
        {"forgotten, the pairing starts afresh", {{kTell1, 0}, {kTell2, 0}, {kForget, 0}, {kTell3, 0}, {kHand, 3}}},
        {"hand-overs beyond the words told pair with nothing", {{kHand, 0}, {kHand, 0}, {kTell1, 1}, {kTell2, 0}, {kHand, 2}}},
        {"merged, told before its second word is handed", {{kHand, 0}, {kTellMerged, 0}, {kHand, 2}}},
        {"merged, both words handed first", {{kHand, 0}, {kHand, 0}, {kTellMerged, 2}}},
        {"merged, told first", {{kTellMerged, 0}, {kHand, 0}, {kHand, 2}}},
        {"a hand-over begun before a forget waits for no later edit",
         {{kTell1, 0}, {kBegin, 0}, {kForget, 0}, {kHandBegun, 0}, {kTell2, 0}, {kHand, 2}}},
        {"a hand-over begun and noted in one round pairs", {{kBegin, 0}, {kHandBegun, 0}, {kTell1, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostHandOverPairing pairing;
        const uint32_t id = 9;
        uint32_t round = 0;
        for (const auto& [step, answered] : c.steps)
        {
            uint32_t answer = 0;
            switch (step)
            {
            case kTell1: answer = pairing.Expect(id, 1); break;
            case kTell2: answer = pairing.Expect(id, 2); break;
            case kTell3: answer = pairing.Expect(id, 3); break;
            case kHeld: answer = pairing.Expect(id, 0); break;
            case kHand: answer = pairing.NoteHandOver(id); break;
            case kForget: pairing.Forget(id); break;
            case kBegin: round = pairing.Round(id); break;
            case kHandBegun: answer = pairing.NoteHandOver(id, 0, round); break;
            case kTellMerged: answer = pairing.Expect(id, 2, nullptr, 2); break;
            }
            EXPECT_EQ(answer, answered) << "step " << step;
        }
    }
    HostHandOverPairing pairing;
    EXPECT_EQ(pairing.NoteHandOver(Unfollowed()), 0u);
    EXPECT_EQ(pairing.Expect(Unfollowed(), 5), 0u) << "an id the table does not follow is never paired";
}

// The host's hand-over of a parameter is its copy of a performed edit when its last point is the
// value of an edit still owed, whatever the number of edits (A-B-A) and however the host hands them
// on (one by one, coalesced to the latest); any other value is the host's word, so that a copy the
// host never hands on (automation in read mode, an edit dropped while stopped) drops none of the
// host's points. The host's own edit told ends the owed copies; told at the value of a hand-over
// taken for a copy, it is answered (the processor may not have it: it goes through the queue), and
// the host's next hand-over, which may bring it again, is applied without pairing.
TEST(PerformedCopies, TakesAHandOverForACopyOnlyWhenItCarriesAnOwedEditsValue)
{
    using HandOver = PerformedCopies::HandOver;
    constexpr int kWord = static_cast<int>(HandOver::kHostsWord);
    constexpr int kCopy = static_cast<int>(HandOver::kCopy);
    constexpr int kAgain = static_cast<int>(HandOver::kHostsWordAgain);
    enum Kind
    {
        kPerform, // the controller performs an edit of that value on the host
        kHand,    // the host hands the parameter on in a block, last point that value: answers what it is
        kTell,    // the host tells its own edit of that value: answers whether it goes through the queue (1)
        kForget,  // the host refused the edit
    };
    struct Step
    {
        Kind kind;
        float value;
        int answer;
    };
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"the copy, then the host's word", {{kPerform, .2f, 0}, {kHand, .2f, kCopy}, {kHand, .5f, kWord}, {kHand, .2f, kWord}}},
        {"a copy never handed on takes none of the host's points",
         {{kPerform, .2f, 0}, {kHand, .6f, kWord}, {kHand, .7f, kWord}, {kTell, .7f, 0}, {kHand, .2f, kWord}}},
        {"A-B handed one by one", {{kPerform, .5f, 0}, {kPerform, 1.f, 0}, {kHand, .5f, kCopy}, {kHand, 1.f, kCopy}, {kHand, 1.f, kWord}}},
        {"A-B coalesced to the latest hands the older back",
         {{kPerform, .5f, 0}, {kPerform, 1.f, 0}, {kHand, 1.f, kCopy}, {kHand, .5f, kWord}}},
        {"A-B-A coalesced into one copy, then the host's own B told before its hand-over",
         {{kPerform, .5f, 0}, {kPerform, 1.f, 0}, {kPerform, .5f, 0}, {kHand, .5f, kCopy}, {kTell, 1.f, 0}, {kHand, 1.f, kWord}}},
        {"A-B-A coalesced, the host's own B handed before it is told",
         {{kPerform, .5f, 0}, {kPerform, 1.f, 0}, {kPerform, .5f, 0}, {kHand, .5f, kCopy}, {kHand, 1.f, kCopy},
          {kTell, 1.f, 1}, {kHand, .3f, kAgain}, {kHand, .3f, kWord}}},
        {"A-B-A, a copy per block", {{kPerform, .5f, 0}, {kHand, .5f, kCopy}, {kPerform, 1.f, 0}, {kHand, 1.f, kCopy},
                                     {kPerform, .5f, 0}, {kHand, .5f, kCopy}, {kHand, .5f, kWord}}},
        {"the host's edit told before the copy comes: its hand-overs are the host's",
         {{kPerform, .2f, 0}, {kTell, .7f, 0}, {kHand, .2f, kWord}, {kHand, .7f, kWord}}},
        {"the host's edit of the copy's value coalesced with it, told after",
         {{kPerform, .3f, 0}, {kHand, .3f, kCopy}, {kTell, .3f, 1}, {kHand, .3f, kAgain}, {kHand, .3f, kWord}}},
        {"the host's edit of another value told after a copy was handed",
         {{kPerform, .3f, 0}, {kHand, .3f, kCopy}, {kTell, .7f, 0}, {kHand, .7f, kWord}}},
        {"a later edit told ends the turn of the one sent again",
         {{kPerform, .3f, 0}, {kHand, .3f, kCopy}, {kTell, .3f, 1}, {kTell, .7f, 0}, {kHand, .7f, kWord}}},
        {"a hand-over of the host's between ends the turn",
         {{kPerform, .3f, 0}, {kHand, .3f, kCopy}, {kHand, .6f, kWord}, {kTell, .3f, 0}}},
        {"a performed edit after one sent again owes its copy",
         {{kPerform, .3f, 0}, {kHand, .3f, kCopy}, {kTell, .3f, 1}, {kPerform, .4f, 0}, {kHand, .4f, kCopy}}},
        {"a refused edit owes no copy", {{kPerform, .3f, 0}, {kForget, 0.f, 0}, {kHand, .3f, kWord}, {kTell, .3f, 0}}},
        {"nothing performed", {{kHand, .3f, kWord}, {kTell, .3f, 0}, {kHand, .3f, kWord}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PerformedCopies copies;
        const uint32_t id = 9;
        int index = 0;
        for (const Step& step : c.steps)
        {
            int answer = 0;
            switch (step.kind)
            {
            case kPerform: copies.Expect(id, step.value); break;
            case kHand: answer = static_cast<int>(copies.Take(id, step.value)); break;
            case kTell: answer = copies.NoteHostEdit(id, step.value) ? 1 : 0; break;
            case kForget: copies.Forget(id); break;
            }
            EXPECT_EQ(answer, step.answer) << "step " << index++;
        }
    }
    PerformedCopies copies;
    copies.Expect(9, 0.25f);
    EXPECT_EQ(copies.Take(10, 0.25f), HandOver::kHostsWord) << "each parameter has its own copies";
    EXPECT_EQ(copies.Take(9, 0.25f), HandOver::kCopy);
    copies.Expect(Unfollowed(), 0.25f);
    EXPECT_EQ(copies.Take(Unfollowed(), 0.25f), HandOver::kHostsWord) << "an id the table does not follow has no copy";
}

// Only the latest edits are remembered as owed: an edit the ring's later edits took the place of
// is forgotten by count (its copy, should it still come, is the host's word), the latest owed.
// The host hands its told edits on in the order it told them. A told edit whose value the host
// handed on before the controller took the tell (Morph 1), followed by the host's word of another
// value (Morph 0, its tell not yet taken): the told copy is never to come, and the host's later
// move back (Morph 1 again) is its word, applied, not that copy, which would leave the processor
// at 0 while the host and the controller hold 1. A copy of the controller's own edit stays owed
// past a word (the host may hand it on later).
TEST(PerformedCopies, AToldCopyGivesWayToTheHostsLaterWordOfAnotherValue)
{
    using HandOver = PerformedCopies::HandOver;
    const struct
    {
        const char* what;
        bool told;
        std::vector<std::pair<float, HandOver>> hands; // after the edit of 1: the host's hand-overs
    } cases[] = {
        {"told, its copy handed on", true, {{1.f, HandOver::kCopy}, {1.f, HandOver::kHostsWord}}},
        {"told, passed by a word of another value", true,
         {{0.f, HandOver::kHostsWord}, {1.f, HandOver::kHostsWord}}},
        {"performed, a word of another value between", false,
         {{0.f, HandOver::kHostsWord}, {1.f, HandOver::kCopy}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PerformedCopies copies;
        const uint32_t id = 9;
        copies.Expect(id, 1.f, c.told);
        int index = 0;
        for (const auto& [value, what] : c.hands)
            EXPECT_EQ(copies.Take(id, value), what) << "hand-over " << index++;
    }
}

TEST(PerformedCopies, RemembersTheLatestEditsByCount)
{
    PerformedCopies copies;
    const uint32_t id = 9;
    for (uint32_t i = 0; i <= PerformedCopies::kCapacity; ++i)
        copies.Expect(id, static_cast<float>(i) / 1000.0f);
    EXPECT_EQ(copies.Take(id, 0.0f), PerformedCopies::HandOver::kHostsWord) << "the oldest edit was forgotten";
    EXPECT_EQ(copies.Take(id, static_cast<float>(PerformedCopies::kCapacity) / 1000.0f),
              PerformedCopies::HandOver::kCopy);
}

TEST(OutputOrder, TakesAParametersValuesInTheirOrderAcrossTheCountersWrap)
{
    OutputOrder order;
    EXPECT_TRUE(order.TakeInOrder(4, 10));
    EXPECT_FALSE(order.TakeInOrder(4, 9)) << "produced before the value taken";
    EXPECT_TRUE(order.TakeInOrder(4, 10)) << "the same output again";
    EXPECT_TRUE(order.TakeInOrder(5, 1)) << "each parameter has its own order";
    EXPECT_TRUE(order.TakeInOrder(6, 0xFFFFFFFEu));
    EXPECT_TRUE(order.TakeInOrder(6, 3)) << "after the wrap";
    EXPECT_FALSE(order.TakeInOrder(6, 0xFFFFFFFDu));
    EXPECT_TRUE(order.TakeInOrder(Unfollowed(), 0)) << "an id the table does not follow is never refused";
    const uint32_t before = order.Count();
    EXPECT_EQ(order.Advance(), before + 1);
}

TEST(HostControllerNotes, RecognisesOnlyTheLatestNotedValueAndOnlyOnce)
{
    HostControllerNotes notes;
    notes.Note(3, 0.25f);
    notes.Note(3, 0.5f);
    EXPECT_FALSE(notes.Take(3, 0.25f)) << "an older value";
    EXPECT_FALSE(notes.Take(4, 0.5f)) << "another parameter";
    EXPECT_TRUE(notes.Take(3, 0.5f));
    EXPECT_FALSE(notes.Take(3, 0.5f)) << "used up";
    notes.Note(Unfollowed(), 0.5f);
    EXPECT_FALSE(notes.Take(Unfollowed(), 0.5f));
}

// The controller finds the note as it takes the read-back and answers it once it has applied the
// value: until then the note stays (the audio side decides from its own mirror), the answer is
// counted before the note is used up, and a value the processor took meanwhile stays noted.
TEST(HostControllerNotes, ANoteStaysUntilTheControllerAnswersItsValue)
{
    HostControllerNotes notes;
    EXPECT_FALSE(notes.IsNoted(3));
    const uint32_t answers = notes.Answers();
    notes.Note(3, 0.25f);
    ASSERT_TRUE(notes.Holds(3, 0.25f));
    EXPECT_TRUE(notes.Holds(3, 0.25f)) << "found, not used up";
    EXPECT_FALSE(notes.Holds(3, 0.5f));
    EXPECT_TRUE(notes.IsNoted(3));
    EXPECT_FALSE(notes.IsNoted(4));
    notes.Note(3, 0.5f); // the processor takes the next turn while the first is applied
    notes.Answer(3, 0.25f);
    EXPECT_EQ(notes.Answers(), answers + 1);
    EXPECT_TRUE(notes.IsNoted(3)) << "the later value waits for its own answer";
    EXPECT_TRUE(notes.Holds(3, 0.5f));
    notes.Answer(3, 0.5f);
    EXPECT_EQ(notes.Answers(), answers + 2);
    EXPECT_FALSE(notes.IsNoted(3));
    EXPECT_FALSE(notes.Take(3, 0.5f)) << "used up by the answer";
}
