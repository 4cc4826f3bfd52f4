// The watch over the synthesizer's own moves while its edit buffer is written: what arrived
// inside a write's window is given back once the panel has taken it all, whatever the order of
// the write's end and the panel's drain.

#include "controller/EditBufferWriteWatch.h"

#include "Midi/MidiRpnOutput.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Korvane::QuartonyxEditor;

namespace
{
/// One step of a case: a message arrives (moving `id`, or nothing), the panel takes the oldest
/// message not taken yet, the write's window opens or closes, or the settled moves are taken.
struct Step
{
    enum Kind
    {
        kArrive,
        kTake,
        kOpen,
        kClose,
        kSettle
    } kind;
    int64_t id = EditBufferWriteWatch::kNothing;
    std::set<uint32_t> settled = {};
};

struct Case
{
    std::string name;
    std::vector<Step> steps;
    size_t openAtEnd = 0;
};
} // namespace

TEST(EditBufferWriteWatch, WhatArrivesInsideAWriteIsGivenBackOnceThePanelTookIt)
{
    using S = Step;
    const std::vector<Case> cases = {
        {"a move taken before the values were read was written",
         {{S::kArrive, 7}, {S::kTake}, {S::kOpen}, {S::kClose}, {S::kSettle, -1, {}}}},
        {"a move arriving after the write's end came after it",
         {{S::kOpen}, {S::kClose}, {S::kArrive, 7}, {S::kTake}, {S::kSettle, -1, {}}}},
        {"a move arriving during the write, taken after its end",
         {{S::kOpen}, {S::kArrive, 7}, {S::kClose}, {S::kTake}, {S::kSettle, -1, {7}}}},
        {"a move taken during the write waits for the write's end",
         {{S::kOpen}, {S::kArrive, 7}, {S::kTake}, {S::kSettle, -1, {}}, {S::kClose}, {S::kSettle, -1, {7}}},
         0},
        {"a move that arrived before the values were read but was taken after",
         {{S::kArrive, 7}, {S::kOpen}, {S::kTake}, {S::kClose}, {S::kSettle, -1, {7}}}},
        {"the write has ended but the panel has not taken all that arrived before",
         {{S::kOpen},
          {S::kArrive, 7},
          {S::kArrive, 8},
          {S::kClose},
          {S::kTake},
          {S::kSettle, -1, {}},
          {S::kTake},
          {S::kSettle, -1, {7, 8}}}},
        {"messages that move nothing count but give nothing back",
         {{S::kOpen}, {S::kArrive}, {S::kArrive, 9}, {S::kClose}, {S::kTake}, {S::kTake}, {S::kSettle, -1, {9}}}},
        {"a write still under way gives nothing back",
         {{S::kOpen}, {S::kArrive, 7}, {S::kTake}, {S::kSettle, -1, {}}},
         1},
    };
    for (const Case& c : cases)
    {
        auto watch = std::make_shared<EditBufferWriteWatch>();
        std::vector<int64_t> ring;
        size_t taken = 0;
        std::shared_ptr<void> window;
        for (const Step& step : c.steps)
        {
            switch (step.kind)
            {
            case Step::kArrive:
                ring.push_back(step.id);
                watch->Arrived();
                break;
            case Step::kTake:
                ASSERT_LT(taken, ring.size()) << c.name;
                watch->Taken(ring[taken++]);
                break;
            case Step::kOpen:
                window = watch->Open();
                break;
            case Step::kClose:
                window.reset();
                break;
            case Step::kSettle:
                EXPECT_EQ(watch->TakeSettled(), step.settled) << c.name;
                break;
            }
        }
        EXPECT_EQ(watch->GetOpenCount(), c.openAtEnd) << c.name;
    }
}

// Two writes whose windows overlap: each gives back what arrived inside it, once; a window
// dropped before its write ran (a superseded load) closes as well. The watch outlives its owner
// while a window is held.
TEST(EditBufferWriteWatch, OverlappingWindowsAndAWatchKeptByItsWindow)
{
    auto watch = std::make_shared<EditBufferWriteWatch>();
    std::shared_ptr<void> first = watch->Open();
    watch->Arrived();
    watch->Taken(1);
    std::shared_ptr<void> second = watch->Open();
    watch->Arrived();
    watch->Taken(2);
    first.reset();
    EXPECT_EQ(watch->TakeSettled(), (std::set<uint32_t> {1, 2}));
    EXPECT_EQ(watch->GetOpenCount(), 1u);
    std::weak_ptr<EditBufferWriteWatch> kept = watch;
    watch.reset();
    ASSERT_FALSE(kept.expired()) << "the open window keeps the watch";
    second.reset();
    EXPECT_TRUE(kept.expired());
}

// A read's window counts what the plug-in sent while it ran and the user's edits, never the
// synthesizer's own moves (they wait in the ring and come after the read's load). Once it closed,
// the edits come back with the last value of each, to be made again over the load, and what was
// sent besides them comes back to go again, unless a newer read follows; a write's window beside
// it is not concerned by that.
TEST(EditBufferWriteWatch, AReadsWindowGivesBackItsEditsAndWhatWasSentUnlessANewerReadFollows)
{
    struct ReadCase
    {
        std::string name;
        bool readFollows;
        std::set<uint32_t> sent;
        std::map<uint32_t, float> edits;
    };
    for (const ReadCase& c : {ReadCase {"the last read", false, {9}, {{3, 0.3f}, {5, 0.7f}}},
                              ReadCase {"a newer read follows", true, {}, {}}})
    {
        auto watch = std::make_shared<EditBufferWriteWatch>();
        std::shared_ptr<void> read = watch->OpenForRead();
        std::shared_ptr<void> write = watch->Open();
        watch->Edited(3, 0.2f);
        watch->Sent(3);
        watch->Arrived();
        watch->Taken(7);
        write.reset();
        watch->Edited(3, 0.3f); // the last value of an edit counts
        watch->Sent(3);
        watch->Edited(5, 0.7f); // not sent yet when the load is in
        watch->Sent(9);
        std::set<uint32_t> sent;
        std::map<uint32_t, float> edits;
        EXPECT_EQ(watch->TakeSettled(&sent, c.readFollows, &edits), (std::set<uint32_t> {7})) << c.name;
        EXPECT_EQ(sent, (std::set<uint32_t> {3})) << c.name << ": the write's only, the read is still open";
        EXPECT_TRUE(edits.empty()) << c.name << ": a write keeps no edit";
        read.reset();
        watch->Edited(4, 0.5f); // after the read's load: an edit like any other
        sent.clear();
        EXPECT_EQ(watch->TakeSettled(&sent, c.readFollows, &edits), (std::set<uint32_t> {})) << c.name << ": no move";
        EXPECT_EQ(sent, c.sent) << c.name;
        EXPECT_EQ(edits, c.edits) << c.name;
        EXPECT_EQ(watch->GetOpenCount(), 0u) << c.name;
    }
}

// Two reads one after the other: each gives back its own edits; an edit made while both ran
// comes back with the later window's value.
TEST(EditBufferWriteWatch, EditsOfOverlappingReadsComeBackWithTheLastValue)
{
    auto watch = std::make_shared<EditBufferWriteWatch>();
    std::shared_ptr<void> first = watch->OpenForRead();
    watch->Edited(3, 0.1f);
    std::shared_ptr<void> second = watch->OpenForRead();
    watch->Edited(3, 0.4f);
    watch->Edited(6, 0.6f);
    first.reset();
    std::map<uint32_t, float> edits;
    watch->TakeSettled(nullptr, true, &edits);
    EXPECT_TRUE(edits.empty()) << "the newer read still runs";
    second.reset();
    watch->TakeSettled(nullptr, false, &edits);
    EXPECT_EQ(edits, (std::map<uint32_t, float> {{3, 0.4f}, {6, 0.6f}}));
}

// After a read's load, a kept edit that the load holds already at the synthesizer's 14-bit
// resolution (the synthesizer had it when it sent its values) is not made again (that step would
// only go from the value read back to the value set, and its undo would keep the edit); one the
// load lacks is, with its own value.
TEST(EditBufferWriteWatch, KeptEditsTheLoadHoldsAreNotMadeAgain)
{
    struct Case
    {
        std::string name;
        float edit;
        float shown;
        bool held;
    };
    using Korvane::WrapperLib::NormalisedFrom14Bit;
    using Korvane::WrapperLib::NormalisedTo14Bit;
    const float sixTenths = NormalisedFrom14Bit(NormalisedTo14Bit(0.6f)); // 0.6 as the synthesizer gives it back
    const float between = (8191.0f + 0.4f) / 16384.0f; // nearer the step 8191 than 8192
    for (const Case& c : {Case {"the value set, as read back", 0.6f, sixTenths, true},
                          Case {"the very value set", 0.6f, 0.6f, true},
                          Case {"a value of the wire, read back as it was set", sixTenths, sixTenths, true},
                          Case {"the program's value: the read missed the edit", 0.6f, NormalisedFrom14Bit(5400), false},
                          Case {"one step of the wire away", 0.6f,
                                NormalisedFrom14Bit(static_cast<uint16_t>(NormalisedTo14Bit(0.6f) + 1)), false},
                          Case {"between two steps, the nearer one", between, NormalisedFrom14Bit(8191), true},
                          Case {"between two steps, not the farther one", between, NormalisedFrom14Bit(8192), false}})
    {
        const std::map<uint32_t, float> edits = {{3, c.edit}, {9, 0.25f}};
        const auto sorted = EditBufferWriteWatch::SortEditsAfterLoad(
            edits, [&](uint32_t id) { return id == 3 ? c.shown : 0.75f; });
        EXPECT_EQ(sorted.held, c.held ? std::vector<uint32_t> {3} : std::vector<uint32_t> {}) << c.name;
        std::vector<std::pair<uint32_t, float>> again;
        if (!c.held)
            again.emplace_back(3, c.edit);
        again.emplace_back(9, 0.25f); // the load lacks it: made again
        EXPECT_EQ(sorted.again, again) << c.name;
    }
}

// A read asked for the synthesizer's report of a program change, as the panel takes that report
// from the ring: the edits made once the report had arrived (while it waited to be taken) came
// after the change on the synthesizer too, and the read's window keeps them; edits made before it
// arrived, or for a read that no report asked, are not its.
TEST(EditBufferWriteWatch, AReportsReadKeepsTheEditsMadeSinceTheReportArrived)
{
    enum Event
    {
        kArrive, ///< a message of the synthesizer's enters the ring
        kTake,   ///< the panel takes the oldest one (moving nothing)
        kEdit,   ///< the user edits parameter 3 (to 0.25, then 0.5, ...)
        kRead    ///< the panel takes the oldest message, a report that asks for a read
    };
    struct Case
    {
        std::string name;
        std::vector<Event> events;
        bool forReport;
        std::map<uint32_t, float> kept;
    };
    const std::vector<Case> cases = {
        {"an edit made while the report waited", {kArrive, kEdit, kRead}, true, {{3, 0.25f}}},
        {"the last of two edits made while it waited", {kArrive, kEdit, kEdit, kRead}, true, {{3, 0.5f}}},
        {"an edit made before the report arrived", {kEdit, kArrive, kRead}, true, {}},
        {"an edit made while an earlier message waited", {kArrive, kEdit, kTake, kArrive, kRead}, true, {}},
        {"an edit made after the earlier message, while the report waited",
         {kArrive, kArrive, kTake, kEdit, kRead},
         true,
         {{3, 0.25f}}},
        {"a read no report asked", {kArrive, kEdit, kRead}, false, {}},
    };
    for (const Case& c : cases)
    {
        auto watch = std::make_shared<EditBufferWriteWatch>();
        std::shared_ptr<void> read;
        float value = 0.0f;
        for (const Event event : c.events)
            switch (event)
            {
            case kArrive:
                watch->Arrived();
                break;
            case kTake:
                watch->Taken(EditBufferWriteWatch::kNothing);
                break;
            case kEdit:
                value += 0.25f;
                watch->Edited(3, value);
                break;
            case kRead:
                // The read is asked while the report is applied, before the panel counts it.
                read = watch->OpenForRead(c.forReport);
                watch->Taken(EditBufferWriteWatch::kNothing);
                break;
            }
        read.reset();
        std::map<uint32_t, float> edits;
        watch->TakeSettled(nullptr, false, &edits);
        EXPECT_EQ(edits, c.kept) << c.name;
        EXPECT_EQ(watch->GetOpenCount(), 0u) << c.name;
    }
}

// A load's window is a write's that also keeps the user's edits: the synthesizer's moves inside
// it come back as moved, the edits with their last value, what was sent besides them to go
// again; a newer read that follows drops none of it (that read concerns its own window only).
TEST(EditBufferWriteWatch, ALoadsWindowGivesBackItsEditsBesideTheSynthesizersMoves)
{
    for (const bool readFollows : {false, true})
    {
        auto watch = std::make_shared<EditBufferWriteWatch>();
        std::shared_ptr<void> load = watch->OpenForLoad();
        watch->Edited(3, 0.2f);
        watch->Sent(3);
        watch->Edited(3, 0.6f);
        watch->Sent(9);
        watch->Arrived();
        watch->Taken(7);
        load.reset();
        watch->Edited(4, 0.5f); // after the load's write: an edit like any other
        std::set<uint32_t> sent;
        std::map<uint32_t, float> edits;
        std::set<uint32_t> fromLoad;
        EXPECT_EQ(watch->TakeSettled(&sent, readFollows, &edits, &fromLoad), (std::set<uint32_t> {7})) << readFollows;
        EXPECT_EQ(sent, (std::set<uint32_t> {9})) << readFollows;
        EXPECT_EQ(edits, (std::map<uint32_t, float> {{3, 0.6f}})) << readFollows;
        EXPECT_EQ(fromLoad, (std::set<uint32_t> {3})) << readFollows;
        EXPECT_EQ(watch->GetOpenCount(), 0u);
    }
}

// A load's edits taken as the load ends: the last value of each, once; from then on the window
// keeps no edit (what is edited later stands over the load) but still counts what is sent, which
// goes again once its write has ended. Edits made again over the load are kept by no window: a
// window opened since (the next step's) keeps only what the user edits after it.
TEST(EditBufferWriteWatch, ALoadsEditsAreTakenAtItsEndAndWhatIsSentAfterStillCounts)
{
    auto watch = std::make_shared<EditBufferWriteWatch>();
    std::shared_ptr<void> load = watch->OpenForLoad();
    watch->Edited(3, 0.2f);
    watch->Edited(3, 0.6f);
    std::shared_ptr<void> next = watch->OpenForLoad();
    EXPECT_EQ(watch->TakeLoadEdits(load), (std::map<uint32_t, float> {{3, 0.6f}}));
    EXPECT_TRUE(watch->TakeLoadEdits(load).empty()) << "taken twice";
    {
        const EditBufferWriteWatch::MakingAgain making(*watch);
        watch->Edited(3, 0.6f);
    }
    watch->Sent(3);
    watch->Edited(4, 0.5f);
    EXPECT_EQ(watch->TakeLoadEdits(next), (std::map<uint32_t, float> {{4, 0.5f}})) << "the next step kept an edit made again";
    load.reset();
    next.reset();
    std::set<uint32_t> sent;
    std::map<uint32_t, float> edits;
    std::set<uint32_t> fromLoad;
    EXPECT_TRUE(watch->TakeSettled(&sent, false, &edits, &fromLoad).empty());
    EXPECT_EQ(sent, (std::set<uint32_t> {3}));
    EXPECT_TRUE(edits.empty()) << "an edit came back after it was taken";
    EXPECT_TRUE(fromLoad.empty());
    EXPECT_EQ(watch->GetOpenCount(), 0u);
}

// A read's load and a load of a preset beside each other: each edit is told by the window that
// kept its last value (a later window's edit is the later one), and is sorted by its kind. A read
// brings back what the synthesizer holds, so an edit it holds at the wire's resolution is held;
// a preset comes from its file and holds no edit of the user's: its edits are made again, but
// for one whose very value the panel still holds (made after the load was applied), which goes
// again with what was sent, as the load's write overwrote it.
TEST(EditBufferWriteWatch, ALoadsEditsAreMadeAgainOrSentWhereAReadsAreHeld)
{
    using Korvane::WrapperLib::NormalisedFrom14Bit;
    using Korvane::WrapperLib::NormalisedTo14Bit;
    struct Order
    {
        std::string name;
        bool readFirst;
        std::set<uint32_t> fromLoad; ///< parameter 3 is edited in both windows, 5 in the later one only
    };
    for (const Order& o : {Order {"the read opened first", true, {3, 5}}, Order {"the load opened first", false, {}}})
    {
        auto watch = std::make_shared<EditBufferWriteWatch>();
        std::shared_ptr<void> first = o.readFirst ? watch->OpenForRead() : watch->OpenForLoad();
        watch->Edited(3, 0.25f);
        std::shared_ptr<void> second = o.readFirst ? watch->OpenForLoad() : watch->OpenForRead();
        watch->Edited(3, 0.5f);
        first.reset();
        watch->Edited(5, 0.75f);
        second.reset();
        std::map<uint32_t, float> edits;
        std::set<uint32_t> fromLoad;
        watch->TakeSettled(nullptr, false, &edits, &fromLoad);
        EXPECT_EQ(edits, (std::map<uint32_t, float> {{3, 0.5f}, {5, 0.75f}})) << o.name;
        EXPECT_EQ(fromLoad, o.fromLoad) << o.name;
    }

    enum Kind
    {
        kHeld,
        kAgain,
        kResend
    };
    struct Case
    {
        std::string name;
        float shown;
        Kind read; ///< what becomes of the edit kept by a read's window
        Kind load; ///< by a load's window
    };
    const float sixTenths = NormalisedFrom14Bit(NormalisedTo14Bit(0.6f)); // 0.6 as the synthesizer gives it back
    for (const Case& c : {Case {"the very value set", 0.6f, kHeld, kResend},
                          Case {"the value set, at the wire's resolution", sixTenths, kHeld, kAgain},
                          Case {"the program's or the preset's value", NormalisedFrom14Bit(5400), kAgain, kAgain}})
        for (const bool load : {false, true})
        {
            const std::map<uint32_t, float> edits = {{3, 0.6f}};
            const auto sorted = EditBufferWriteWatch::SortEditsAfterLoad(
                edits, [&](uint32_t) { return c.shown; }, load ? std::set<uint32_t> {3} : std::set<uint32_t> {});
            const Kind kind = load ? c.load : c.read;
            EXPECT_EQ(sorted.held, kind == kHeld ? std::vector<uint32_t> {3} : std::vector<uint32_t> {})
                << c.name << (load ? ", a load's" : ", a read's");
            std::vector<std::pair<uint32_t, float>> again;
            if (kind == kAgain)
                again.emplace_back(3, 0.6f);
            EXPECT_EQ(sorted.again, again)
                << c.name << (load ? ", a load's" : ", a read's");
            EXPECT_EQ(sorted.resend, kind == kResend ? std::vector<uint32_t> {3} : std::vector<uint32_t> {})
                << c.name << (load ? ", a load's" : ", a read's");
        }
}
