// The bytes of the controller keyboards' screens: command, header, button-bar and line messages
// of the compact and line-screen keyboards, the property messages of the third-generation
// keyboard, its list messages, and the 7-bit screen texts.

#include <Midi/Controllers/Clavix3/CX3Format.h>
#include <Midi/MidiActionHandlers.h>
#include <Midi/OutputMidiManager.h>
#include <Midi/ScreenMessages.h>
#include <Midi/ScreenText.h>
#include <PresetBrowser/controller/PresetBrowserController.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Korvane::WrapperLib;
using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string Hex(const Bytes& bytes)
{
    std::string out;
    char pair[4];
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", bytes[i]);
        out += pair;
    }
    return out;
}

std::string Hex(const std::string& text)
{
    return Hex(BytesOf(text));
}

TEST(KeyboardScreenMessages, BuildersGiveTheBytesOfTheirExamples)
{
    EXPECT_EQ(Hex(BuildCommandMessage(23, {{1, "A"}, {2, ""}, {3, ByteField(0)}}, false)), "17 01 41 00 02 00 03 00 00");
    EXPECT_EQ(Hex(BuildHeaderMessage(0, "")), "01 01 00 00 02 00");
    EXPECT_EQ(Hex(BuildButtonBarMessage({})),
              "03 10 00 00 11 00 12 00 00 20 00 00 21 00 22 00 00 30 00 00 31 00 32 00 00 40 00 00 41 00 42 00 00");
    // A readout is terminated.
    EXPECT_EQ(Hex(BuildCommandMessage(21, {{1, "X"}}, true)), "15 01 58 00 01");
    // Lines 1 and 2 are cut to 16 bytes, others sent whole.
    const std::string twenty(20, 'a');
    const std::string line = BuildLineMessage({{1, twenty}, {3, twenty}});
    EXPECT_EQ(line, "\x01" + std::string(16, 'a') + std::string(1, '\0') + "\x03" + twenty + std::string(1, '\0'));
}

TEST(KeyboardScreenMessages, CentredTextsNotesAndCategoryIcons)
{
    EXPECT_EQ(CenterText("ab", 5), " ab  ");
    EXPECT_EQ(CenterText("abcdef", 4), "abcd");
    EXPECT_EQ(CenterText("", 3), "   ");
    EXPECT_EQ(NoteName(0), "C-2");
    EXPECT_EQ(NoteName(60), "C3");
    EXPECT_EQ(NoteName(61), "C#3");
    EXPECT_EQ(NoteName(127), "G8");
    EXPECT_EQ(NoteName(128), "");
    const CategoryIcons icons = MakeCategoryIcons();
    EXPECT_EQ(icons.size(), 15u);
    EXPECT_EQ(FindCategoryIcons(icons, "Template").mB, 0);
    EXPECT_EQ(FindCategoryIcons(icons, "Bass").mA, 3);
    EXPECT_EQ(FindCategoryIcons(icons, "Nothing").mA, 0);
}

TEST(KeyboardScreenMessages, FilterLinesRepeatTheCategoryAndBracketAsAsked)
{
    Korvane::JuceKorvaneLib::FilterInfo filter {"Types", "Bass", "", true};
    // The value in brackets, the entry centred; an empty third text repeats line 1.
    EXPECT_EQ(BuildFilterLines(filter, true, false, 0),
              "\x01<" + CenterText("Types", 14) + ">" + std::string(1, '\0') + "\x02" + CenterText("*Bass", 16)
                  + std::string(1, '\0') + "\x03<" + CenterText("Types", 14) + ">" + std::string(1, '\0'));
    // The Pellorn's form: the entry in brackets and an indicator.
    const std::string pellorn = BuildFilterLines({"Types", "Bass", "third", false}, false, true, 2);
    EXPECT_NE(pellorn.find("\x02<" + CenterText("Bass", 14) + ">"), std::string::npos);
    EXPECT_NE(pellorn.find(std::string("\x04i\x02", 3)), std::string::npos);
    EXPECT_NE(pellorn.find("\x03third"), std::string::npos);
}

TEST(KeyboardScreenMessages, TextsBecomeSevenBitAndAreCutAtCharacters)
{
    struct Case
    {
        const char* text;
        std::size_t maxChars;
        const char* shown;
    };
    const Case cases[] = {
        {"Plain", std::string::npos, "Plain"},
        {"\xC3\x87" "ello d\xC3\xA9j\xC3\xA0", std::string::npos, "Cello deja"},
        {"Stra\xC3\x9F" "e", std::string::npos, "Strasse"},
        {"\xE2\x9C\x93 ok", std::string::npos, "? ok"},
        {"\xFF\xF7\x80 x", std::string::npos, "??? x"},
        {"tab\there", std::string::npos, "tab here"},
        {"line\nfeed", std::string::npos, "line\nfeed"},
        // 13 characters of a name, never half of one.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 13,
         "eeeeeeeeeeeee"},
        // A replacement that does not fit any more ends the text.
        {"abc\xC3\x9F", 4, "abc"},
    };
    for (const Case& c : cases)
    {
        const std::string shown = ToScreenText(c.text, c.maxChars);
        EXPECT_EQ(shown, c.shown) << c.text;
        for (const char ch : shown)
            EXPECT_LT(static_cast<uint8_t>(ch), 0x80) << c.text;
    }
    // The message builders clear every high bit: no byte can end the frame.
    const std::string message = BuildCommandMessage(28, {{1, "\xF7\x80"}, {3, ByteField(0x8A)}}, false);
    for (const char ch : message)
        EXPECT_LT(static_cast<uint8_t>(ch), 0x80);
    EXPECT_EQ(Hex(message), "1C 01 77 00 00 03 0A 00");
}

TEST(KeyboardPropertyMessages, SerialisationGivesTheBytesOfTheExamples)
{
    EXPECT_EQ(Hex(BuildColourMessage(0xFFFF792Fu)), "00 00 7F 3C 18 00");
    PropertyMessage message;
    message.mCommand = 3;
    message.mProperties[0] = PropertyValue::Byte(2);
    EXPECT_EQ(Hex(SerializePropertyMessage(message)), "03 00 02 00");
    // An empty text keeps its key and end; a wide 200 is 01 48; a text byte loses its high bit.
    message.mProperties.clear();
    message.mProperties[1] = PropertyValue::Text("");
    message.mProperties[2] = PropertyValue::Wide(200);
    message.mProperties[3] = PropertyValue::Text("\xC1");
    EXPECT_EQ(Hex(SerializePropertyMessage(message)), "03 01 00 02 01 48 00 03 41 00");
    EXPECT_EQ(ScaleColourChannel(0), 1);
    EXPECT_EQ(ScaleColourChannel(128), 64);
    EXPECT_EQ(ScaleColourChannel(255), 127);
    // A count beyond 14 bits is sent as the largest value.
    message.mProperties.clear();
    message.mProperties[2] = PropertyValue::Wide(20000);
    EXPECT_EQ(Hex(SerializePropertyMessage(message)), "03 02 7F 7F 00");
}

TEST(KeyboardPropertyMessages, LinesPopupsAndIcons)
{
    const TextLine plain {"A", 0, false};
    const TextLine coloured {"B", 0xFF000000u, true};
    EXPECT_EQ(Hex(BuildTwoLineMessage(plain, coloured)), "18 00 41 00 01 00 00 03 42 00 04 01 00 05 01 01 01 00");
    EXPECT_EQ(Hex(BuildTwoLineIconMessage(plain, plain, 83)), "1B 00 41 00 01 00 00 03 41 00 04 00 00 06 53 00");
    ParamValueRecord record;
    record.mValueText = "A\nB";
    record.mName = "Cut";
    record.mValue = 64;
    record.mCommand = 29;
    EXPECT_EQ(Hex(BuildParamValueMessage(record)), "1D 00 41 00 01 43 75 74 00 02 40 00 03 00 00");
    EXPECT_EQ(GetFilterTypeIcon("Bass"), 1);
    EXPECT_EQ(GetFilterTypeIcon("Vocal"), 14);
    EXPECT_EQ(GetFilterTypeIcon(""), 15);
    EXPECT_FALSE(GetInstrumentIcon(0).has_value());
    EXPECT_EQ(GetInstrumentIcon(1), 18);
    EXPECT_EQ(GetInstrumentIcon(94), 39);
    EXPECT_EQ(GetInstrumentIcon(95), 59);
    EXPECT_EQ(GetInstrumentIcon(60), 18);
}

/// A list of `count` rows whose messages are collected.
struct RecordedList
{
    explicit RecordedList(std::size_t count, uint64_t selected = 0)
    {
        for (std::size_t i = 0; i < count; ++i)
            mState.mItems.push_back({"Row" + std::to_string(i), 0, std::nullopt});
        mState.mSelectedIndex = selected;
        mState.mTitle = "T";
        mState.mSend = [this](const SysexBytes& bytes) { mSent.push_back(bytes); };
    }
    /// The messages as "command:row:selected" (row and selected -1 when absent).
    std::vector<std::string> Summary() const
    {
        std::vector<std::string> out;
        for (const SysexBytes& bytes : mSent)
        {
            std::string row = "-";
            std::string selected = "-";
            for (std::size_t i = 1; i + 1 < bytes.size(); ++i)
                if (bytes[i] == 'R' && bytes[i + 1] == 'o')
                    row = std::string(1, static_cast<char>(bytes[i + 3])) + (bytes[i + 4] != 0 ? std::string(1, static_cast<char>(bytes[i + 4])) : "");
            if (bytes.size() >= 4 && bytes[bytes.size() - 4] == 0x03)
                selected = std::to_string(bytes[bytes.size() - 3] * 128 + bytes[bytes.size() - 2]);
            out.push_back(std::to_string(bytes[0]) + ":" + row + ":" + selected);
        }
        return out;
    }
    Korvane::WrapperLib::CX3ListState<int> mState;
    std::vector<SysexBytes> mSent;
};

TEST(KeyboardListMessages, FullRefreshShowsTheWindowAroundTheSelection)
{
    RecordedList five(5);
    FullRefresh(five.mState);
    EXPECT_EQ(five.Summary(), (std::vector<std::string> {"20:-:-", "21:0:0", "21:1:0", "21:2:0", "21:3:0", "21:4:0"}));
    EXPECT_EQ(Hex(five.mSent[0]), "14 00 54 00 02 00 05 00");

    RecordedList middle(20, 10);
    FullRefresh(middle.mState);
    ASSERT_EQ(middle.mSent.size(), 8u);
    EXPECT_EQ(middle.Summary()[1], "21:7:10");
    EXPECT_EQ(middle.Summary()[7], "21:13:10");
    RecordedList end(20, 18);
    FullRefresh(end.mState);
    EXPECT_EQ(end.Summary()[1], "21:13:18");
    EXPECT_EQ(end.Summary()[7], "21:19:18");
    RecordedList disabled(3);
    disabled.mState.mEnabled = false;
    FullRefresh(disabled.mState);
    EXPECT_TRUE(disabled.mSent.empty());
}

TEST(KeyboardListMessages, MovesSendOneMessageInsideTheWindowAndRowsAtItsEdges)
{
    struct Case
    {
        uint64_t from;
        uint64_t to;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {2, 3, {"21:-:3"}},
        {3, 4, {"21:7:4"}},
        {4, 3, {"22:0:3"}},
        {4, 7, {"21:8:7", "21:9:-", "21:10:-"}},
        {0, 10, {"20:-:-", "21:7:10", "21:8:10", "21:9:10", "21:10:10", "21:11:10", "21:12:10", "21:13:10"}},
        {5, 5, {}},
    };
    for (const Case& c : cases)
    {
        RecordedList list(20, c.to);
        MoveSelection(list.mState, c.from, c.to);
        EXPECT_EQ(list.Summary(), c.sent) << c.from << " -> " << c.to;
    }
}

TEST(KeyboardListMessages, TitleCommandFollowsTheIcons)
{
    RecordedList list(2);
    EXPECT_EQ(TitleMsg(list.mState)[0], 20);
    list.mState.mDefaultItemIcon = 4;
    EXPECT_EQ(TitleMsg(list.mState)[0], 40);
    // The default icon stands for rows without their own.
    EXPECT_EQ(Hex(AppendMsg(list.mState, 0)), "15 00 52 6F 77 30 00 01 04 00 02 00 00");
}

/// The old screen text of a line-screen keyboard copied bytes unmasked: a byte 0xF7 of a name
/// ended the SysEx frame early.
TEST(KeyboardScreenText, TheTextFormOfTheScreenMessageClearsHighBits)
{
    SMidiControllerAction action;
    action.mKind = 3;
    action.mProtocolVersion = 2;
    const std::string text = "A\xF7\xC3\xA9";
    ParamValue value(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<Bytes> sent;
    const Bytes frame = BuildDisplayStringFrame(action, value, 5);
    ASSERT_GE(frame.size(), 10u);
    for (std::size_t i = 1; i + 1 < frame.size(); ++i)
        EXPECT_LT(frame[i], 0x80) << i;
    EXPECT_EQ(frame.back(), 0xF7);
    EXPECT_EQ(Hex(frame), "F0 00 20 6B 7F 42 04 05 60 41 77 43 29 F7");
}
} // namespace
