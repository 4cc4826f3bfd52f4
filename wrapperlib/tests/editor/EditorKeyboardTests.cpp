// The note keyboard, the macOS key positions of JUCE key presses and the standalone host notifier.

#include "editor/EditorTestSupport.h"

#include "GUI/ComputerKeyboard.h"
#include "GUI/MacKeyCodes.h"
#include "GUI/StandaloneHostNotifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace Korvane::WrapperLib;
using EditorTests::FakeOwner;

namespace
{
juce::KeyPress Key(char c)
{
    return juce::KeyPress(c, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c));
}

bool Down(ComputerKeyboard& keyboard, char c)
{
    return keyboard.NoteKeyDown(Key(c), MacVirtualKeyCodeOfChar(c));
}

/// The keyboard's release timer is a JUCE timer: the first one started makes JUCE's timer thread,
/// whose start goes through the message queue. Without a toolkit that start is lost and the thread
/// stays made but never runs, so no timer of a later test would fire until the next toolkit goes.
/// The toolkit held here is shut down with the test and takes the thread with it; its message
/// thread is the test's, which dispatches nothing, so the release timer never fires meanwhile.
struct ComputerKeyboardTest : ::testing::Test
{
    void SetUp() override { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
    void TearDown() override { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
    juce::ScopedJuceInitialiser_GUI mToolkit;
};
} // namespace

TEST(MacKeyCodes, LettersDigitsAndControlKeysByPosition)
{
    const std::pair<int, int> cases[] = {{'a', 0x00}, {'A', 0x00}, {'w', 0x0D}, {'z', 0x06}, {'x', 0x07}, {'l', 0x25},
                                         {'k', 0x28}, {'o', 0x1F}, {'1', 0x12}, {'5', 0x17}, {'=', 0x18}, {'-', 0x1B}};
    for (const auto& [ch, code] : cases)
        EXPECT_EQ(MacVirtualKeyCodeOfChar(ch), code) << static_cast<char>(ch);
    EXPECT_EQ(MacVirtualKeyCode(juce::KeyPress(juce::KeyPress::escapeKey)), 0x35);
    EXPECT_EQ(MacVirtualKeyCode(juce::KeyPress(juce::KeyPress::returnKey)), 0x24);
    EXPECT_EQ(MacVirtualKeyCode(juce::KeyPress(juce::KeyPress::F1Key)), -1);
}

TEST_F(ComputerKeyboardTest, PlaysOneNotePerHeldKeyFromNote48)
{
    FakeOwner owner;
    ComputerKeyboard keyboard(&owner);
    ASSERT_TRUE(keyboard.IsActive());
    EXPECT_TRUE(Down(keyboard, 'a'));
    EXPECT_TRUE(Down(keyboard, 'a')) << "a second press is consumed";
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(owner.sent[0].first, 48);
    EXPECT_FLOAT_EQ(owner.sent[0].second, 100.0f / 127.0f);
    EXPECT_TRUE(Down(keyboard, 'l'));
    EXPECT_EQ(owner.sent.back().first, 62);
    EXPECT_FALSE(Down(keyboard, 'q')) << "not a note key";
}

TEST_F(ComputerKeyboardTest, OctaveShiftReleasesHeldNotesAtTheOldOctaveFirst)
{
    FakeOwner owner;
    ComputerKeyboard keyboard(&owner);
    Down(keyboard, 'a');
    EXPECT_TRUE(Down(keyboard, 'x'));
    EXPECT_EQ(keyboard.GetOctave(), 1);
    ASSERT_EQ(owner.sent.size(), 2u);
    EXPECT_EQ(owner.sent[1], std::make_pair(48, 0.0f));
    Down(keyboard, 'a');
    EXPECT_EQ(owner.sent.back().first, 60);
    Down(keyboard, 'x');
    EXPECT_FALSE(Down(keyboard, 'x')) << "at octave 2, X is only looked up in the note table";
    EXPECT_EQ(keyboard.GetOctave(), 2);
    Down(keyboard, 'l');
    EXPECT_EQ(owner.sent.back().first, 86);
    for (int i = 0; i < 6; ++i)
        Down(keyboard, 'z');
    EXPECT_EQ(keyboard.GetOctave(), -3);
    Down(keyboard, 'a');
    EXPECT_EQ(owner.sent.back().first, 12);
}

TEST_F(ComputerKeyboardTest, SilentOutsideTheStandaloneHostWithModifiersOrWithoutNoteParameters)
{
    FakeOwner other;
    other.hostName = "Bitwig Studio";
    ComputerKeyboard offHost(&other);
    EXPECT_FALSE(Down(offHost, 'a'));

    FakeOwner owner;
    ComputerKeyboard keyboard(&owner);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    EXPECT_FALSE(Down(keyboard, 'a'));
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

    owner.hasNotes = false;
    EXPECT_TRUE(Down(keyboard, 'a'));
    EXPECT_TRUE(owner.sent.empty()) << "no keyboard-note parameters: silent";
    EXPECT_TRUE(other.sent.empty());
}

TEST_F(ComputerKeyboardTest, ReleaseAllSendsForcedNoteOffs)
{
    FakeOwner owner;
    ComputerKeyboard keyboard(&owner);
    Down(keyboard, 'a');
    Down(keyboard, 's');
    owner.sent.clear();
    keyboard.ReleaseAll();
    ASSERT_EQ(owner.sent.size(), 2u);
    EXPECT_EQ(owner.sent[0], std::make_pair(48, 0.0f));
    EXPECT_EQ(owner.sent[1], std::make_pair(50, 0.0f));
    owner.sent.clear();
    keyboard.SendNote(50, false, false);
    EXPECT_TRUE(owner.sent.empty()) << "a note already off is not sent again unless forced";
}

namespace
{
struct Receiver : IStandaloneHostReceiver
{
    std::vector<std::pair<int32_t, std::string>> got;
    int64_t batchCount = -1;
    void ReceiveMessage(int32_t id, const void* data) override
    {
        if (id == StandaloneHostNotifier::kBatch)
        {
            batchCount = static_cast<const StandaloneHostNotifier::Batch*>(data)->count;
            got.emplace_back(id, "");
        }
        else
            got.emplace_back(id, data ? static_cast<const char*>(data) : "<null>");
    }
};
} // namespace

TEST(StandaloneHostNotifier, MessagesWaitForTheListenerAndAreDeliveredOnce)
{
    StandaloneHostNotifier notifier;
    Receiver receiver;
    notifier.Notify(StandaloneHostNotifier::kOpenAudioSettings, nullptr, 0);
    notifier.Notify(StandaloneHostNotifier::kOpenAudioSettings, nullptr, 0);
    notifier.Notify(5, "old", 4);
    notifier.Notify(5, "new", 4);
    notifier.AddBatchRecord("r1", 3);
    notifier.AddBatchRecord("r2", 3);
    notifier.SetListener(nullptr);
    EXPECT_EQ(notifier.GetPendingCount(), 2u) << "a null listener leaves everything waiting";

    notifier.SetListener(&receiver);
    ASSERT_EQ(receiver.got.size(), 3u);
    std::map<int32_t, std::string> byId(receiver.got.begin(), receiver.got.end());
    EXPECT_EQ(byId[0], "<null>");
    EXPECT_EQ(byId[5], "new");
    EXPECT_EQ(receiver.batchCount, 2);
    EXPECT_EQ(notifier.GetPendingCount(), 0u);

    notifier.Notify(7, "now", 4);
    EXPECT_EQ(receiver.got.back().second, "now");
}
