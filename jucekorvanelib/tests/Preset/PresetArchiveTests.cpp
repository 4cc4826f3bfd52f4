// The preset archive: the stored text form, older class versions, and corrupt input.

#include "Preset/files/PresetArchive.h"
#include "Preset/files/PresetTextArchive.h"

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <cmath>
#include <cstring>
#include <utility>
#include <fstream>
#include <limits>
#include <sstream>

using namespace Korvane::JuceKorvaneLib;

namespace
{
std::string ReadFile(const std::string& name)
{
    std::ifstream in(std::string(QNX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The record whose archive is the fixture preset_v7.txt.
PresetData MakeLeadPreset()
{
    PresetData preset;
    preset.mId.mName = "Lead";
    preset.mId.mPackName = "User";
    preset.mId.mInstrumentId = 48;
    preset.mId.mSoundDesigner = "Me";
    preset.mId.mIsLiked = true;
    preset.mId.mTimeLastSave = 1700000000;
    preset.mId.mInstrumentVersion = "1.0";
    preset.mId.mProductIds = {3};
    preset.mId.mType = "Bass";
    preset.mValues = {{"Cutoff", 0.25f}, {"Res", 0.1f}};
    preset.mTextValues = {{"__STATE__RESERVED__MODIFIED", "1"}};
    return preset;
}

/// Identity body of class version 7 with an empty metadata map, after `name`.
const std::string kIdV7Tail = "4 Pack 48 2 SD 7 Unknown 0 0 0 0 0 0 0  0 0  0 0 0 0 -1 0 0 0  ";
} // namespace

TEST(PresetArchive, WritesTheStoredFormWithLibraryVersion10AndEightDigitFloats)
{
    PresetData preset = MakeLeadPreset();
    const std::string text = WritePresetDataToString(preset);
    EXPECT_EQ(text, ReadFile("preset_v7.txt"));
    EXPECT_EQ(text.substr(0, 31), "22 serialization::archive 10 0 ");
}

TEST(PresetArchive, ReadsTheStoredForm)
{
    PresetData read;
    ReadPresetDataFromString(read, ReadFile("preset_v7.txt"));
    const PresetData expected = MakeLeadPreset();
    EXPECT_EQ(read.mId, expected.mId);
    EXPECT_EQ(read.mId.mProductIds, expected.mId.mProductIds);
    EXPECT_EQ(read.mId.mVariationIdx, -1);
    EXPECT_EQ(read.mId.mLegacyCategory, "Custom");
    EXPECT_EQ(read.mValues, expected.mValues);
    EXPECT_EQ(read.mTextValues, expected.mTextValues);
}

TEST(PresetArchive, ReadsWhatNewerBoostReleasesWrite)
{
    // Library version 18 and scientific floats, as boost 1.74's own text archive writes them.
    std::string text = ReadFile("preset_v7.txt");
    text.replace(text.find(" 10 "), 4, " 18 ");
    text.replace(text.find("0.25"), 4, "2.500000000e-01");
    PresetData read;
    ReadPresetDataFromString(read, text);
    EXPECT_FLOAT_EQ(read.mValues.at("Cutoff"), 0.25f);
}

TEST(PresetArchive, RoundTripsEveryMember)
{
    PresetData preset = MakeLeadPreset();
    preset.mId.mAuxByte1 = 200;
    preset.mId.mMode = 1;
    preset.mId.mVariationIdx = 4;
    preset.mId.mLegacyList = {"a b", ""};
    preset.mId.mComment = "two\nlines";
    preset.mId.mPlaylistPreset = 2;
    preset.mId.mInstrumentPart1 = 48;
    preset.mId.mInstrumentPart2VariationIdx = 1;
    preset.mId.mOriginalFactory = true;
    preset.mId.mCharacteristics = {{"Mood", {"Dark", "Warm"}}, {"Timbre", {}}};
    preset.mId.mMetadata["Foreign"] = "kept";
    preset.mChildren = {PresetDataId("P", "Child", "Pad", "X", 0)};
    preset.mChildGroups = {{PresetDataId("P", "G", "", "", 0)}, {}};
    preset.mValues["Tiny"] = 1.17549435e-38f;
    preset.mValues["Third"] = 1.0f / 3.0f;
    preset.mValues["NinthDigit"] = 0.110185266f; // 8 digits, 0.11018527, read as the next float

    PresetData read;
    ReadPresetDataFromString(read, WritePresetDataToString(preset));
    EXPECT_EQ(read.mId, preset.mId);
    EXPECT_EQ(read.mId.mLegacyList, preset.mId.mLegacyList);
    EXPECT_EQ(read.mId.mPlaylistPreset, 2);
    EXPECT_EQ(read.mId.mInstrumentPart1, 48);
    EXPECT_EQ(read.mId.mInstrumentPart2VariationIdx, 1);
    EXPECT_TRUE(read.mId.mOriginalFactory);
    EXPECT_EQ(read.mId.mMetadata, preset.mId.mMetadata);
    EXPECT_EQ(read.mChildren, preset.mChildren);
    EXPECT_EQ(read.mChildren[0].mType, "Pad");
    EXPECT_EQ(read.mChildGroups, preset.mChildGroups);
    EXPECT_EQ(read.mValues, preset.mValues); // 8 digits, or 9, give floats back exactly
}

TEST(PresetArchive, PartInstrumentsOfAnyValueSurviveSaveAndLoadAgain)
{
    // What a preset file or the plug-in state holds is read, saved and read again: every part
    // id has to come back, as written (unsigned decimal) and as a signed decimal.
    const int32_t values[] = {-1, -5, -48, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1, 48};
    for (const int32_t value : values)
    {
        SCOPED_TRACE(value);
        const int32_t negated = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
        PresetData preset = MakeLeadPreset();
        preset.mId.mMode = 1;
        preset.mId.mInstrumentPart1 = value;
        preset.mId.mInstrumentPart2 = negated;
        PresetDataId child("P", "Child", "", "", 0);
        child.mInstrumentPart1 = value;
        preset.mChildren = {child};
        const std::string saved = WritePresetDataToString(preset);

        std::string signedForm = saved;
        for (const auto& [key, part] : {std::pair(" InstrumentPart1 ", value), std::pair(" InstrumentPart2 ", negated)})
        {
            const std::string signedText = std::to_string(part);
            const std::string unsignedText = std::to_string(static_cast<uint32_t>(part));
            const std::string from = std::to_string(unsignedText.size()) + " " + unsignedText;
            const std::string to = std::to_string(signedText.size()) + " " + signedText;
            for (std::size_t at = 0; (at = signedForm.find(key, at)) != std::string::npos; ++at)
            {
                const std::size_t number = at + std::strlen(key);
                ASSERT_EQ(signedForm.compare(number, from.size(), from), 0) << signedForm.substr(number, 20);
                signedForm.replace(number, from.size(), to);
            }
        }

        for (const std::string& text : {saved, signedForm})
        {
            PresetData loaded;
            ASSERT_NO_THROW(ReadPresetDataFromString(loaded, text));
            const std::string savedAgain = WritePresetDataToString(loaded);
            EXPECT_EQ(savedAgain, saved);
            PresetData reloaded;
            ASSERT_NO_THROW(ReadPresetDataFromString(reloaded, savedAgain));
            EXPECT_EQ(reloaded.mId.mInstrumentPart1, value);
            EXPECT_EQ(reloaded.mId.mInstrumentPart2, negated);
            ASSERT_EQ(reloaded.mChildren.size(), 1u);
            EXPECT_EQ(reloaded.mChildren[0].mInstrumentPart1, value);
        }
    }
}

TEST(PresetArchive, SavingZeroesNonFiniteValuesAndDropsTags)
{
    PresetData preset;
    preset.mValues = {{"Nan", std::numeric_limits<float>::quiet_NaN()}, {"Inf", -std::numeric_limits<float>::infinity()}};
    preset.mId.mMetadata["Tags"] = "x";
    preset.mId.mPlaylistPreset = -5;
    const std::string text = WritePresetDataToString(preset);
    EXPECT_EQ(preset.mValues.at("Nan"), 0.0f);
    EXPECT_EQ(preset.mValues.at("Inf"), 0.0f);
    EXPECT_EQ(text.find("Tags"), std::string::npos);
    EXPECT_EQ(text.find("PlaylistPreset"), std::string::npos);
    PresetData read;
    ReadPresetDataFromString(read, text);
    EXPECT_EQ(read.mValues.at("Nan"), 0.0f);
    EXPECT_EQ(read.mId.mPlaylistPreset, 0);
}

TEST(PresetArchive, ReadKeepsTagsInMemory)
{
    const std::string text = "22 serialization::archive 10 0 7 0 7 4 Name " + kIdV7Tail
        + "0 0 1 0 0 0 4 Tags 3 a|b 0 0 0 7 0 0 0 0 0 0 0 0 1 0 0 0";
    PresetData read;
    ReadPresetDataFromString(read, text);
    EXPECT_EQ(read.mId.mMetadata.at("Tags"), "a|b");
}

TEST(PresetArchive, ReadsVersionZeroPresets)
{
    const std::string text = "22 serialization::archive 10 0 0 0 1 0 5 1 0 0 4 Name 2 SD 7 Unknown 1 "
                             "0 0 0 0 0 0 0 0 0 0 2 0 0 0 3 Cut 4 0.25 4 Name 3 abc\n";
    PresetData read;
    ReadPresetDataFromString(read, text);
    EXPECT_EQ(read.mId.mAuxByte2, 0);
    EXPECT_EQ(read.mId.mAuxByte1, 1);
    EXPECT_EQ(read.mId.mAuxByte3, 0);
    EXPECT_EQ(read.mId.mMode, 1);
    EXPECT_EQ(read.mId.mPackName, "Factory");
    EXPECT_EQ(read.mValues.at("Cut"), 0.25f);
    EXPECT_EQ(read.mTextValues.size(), 1u);
    EXPECT_EQ(read.mTextValues.at("Name"), "abc");
}

TEST(PresetArchive, ReadsIdVersionSixSampleDuration)
{
    for (const auto& [duration, expected] : std::vector<std::pair<std::string, std::string>> {{"0", ""}, {"1500", "1500"}})
    {
        const std::string text = "22 serialization::archive 10 0 7 0 6 4 Name 4 Pack 48 2 SD 7 Unknown 0 0 0 0 0 0 0  0 0  0 0 0 0 -1 0 0 0  "
            + duration + " 0 0 0 6 0 0 0 0 0 0 0 0 0 0 0 0";
        PresetData read;
        ReadPresetDataFromString(read, text);
        const auto it = read.mId.mMetadata.find("SampleDuration");
        EXPECT_EQ(it == read.mId.mMetadata.end() ? "" : it->second, expected) << duration;
    }
}

TEST(PresetArchive, IdVersionNinePlaylistFieldOverridesTheMap)
{
    const std::string text = "22 serialization::archive 10 0 7 0 9 4 Name " + kIdV7Tail
        + "0 0 1 0 0 0 14 PlaylistPreset 1 3 1 0 3 foo 0 0 0 0 9 0 0 0 0 0 0 0 0 1 0 0 0";
    PresetData read;
    ReadPresetDataFromString(read, text);
    EXPECT_EQ(read.mId.mPlaylistPreset, 0);
}

TEST(PresetArchive, RefusesClassVersionsAboveNine)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {"22 serialization::archive 10 0 10 0 7 4 Name", "PresetData version 10 is too high. Can't read preset."},
        {"22 serialization::archive 10 0 7 0 12 4 Name", "PresetDataId version 12 is too high. Can't read preset."},
    };
    for (const auto& [text, message] : cases)
    {
        PresetData read = MakeLeadPreset();
        try
        {
            ReadPresetDataFromString(read, text);
            ADD_FAILURE() << text;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(read.mId.mName, "Lead") << "a failed read leaves the record unchanged";
    }
}

TEST(PresetArchive, MetadataIntegerThatIsNoNumberFailsTheRead)
{
    const std::string text = "22 serialization::archive 10 0 7 0 7 4 Name " + kIdV7Tail
        + "0 0 1 0 0 0 14 PlaylistPreset 3 abc 0 0 0 7 0 0 0 0 0 0 0 0 1 0 0 0";
    PresetData read;
    EXPECT_THROW(ReadPresetDataFromString(read, text), std::invalid_argument);
}

TEST(PresetArchive, EveryTruncationFailsAndLeavesTheRecordUnchanged)
{
    const std::string text = ReadFile("preset_v7.txt");
    // Cut inside the last token at the latest: a shorter text must never read as a preset.
    const std::size_t lastToken = text.rfind(' ');
    for (std::size_t length = 0; length <= lastToken; ++length)
    {
        PresetData read;
        read.mId.mName = "untouched";
        EXPECT_ANY_THROW(ReadPresetDataFromString(read, text.substr(0, length))) << length;
        EXPECT_EQ(read.mId.mName, "untouched");
        EXPECT_TRUE(read.mValues.empty());
    }
}

TEST(PresetArchive, OneReaderReadsTextAfterTextAsEachReadOnItsOwnWould)
{
    // The answer or the failure of each text, whatever the reader read or failed on before.
    PresetData other = MakeLeadPreset();
    other.mId.mName = "Other";
    other.mId.mCharacteristics = {{"Mood", {"Dark"}}};
    other.mValues = {{"Cutoff", 1.0f / 3.0f}};
    const std::string lead = ReadFile("preset_v7.txt");
    const std::string newer = "22 serialization::archive 10 0 10 0 7 4 Name";
    std::string scientific = lead;
    scientific.replace(scientific.find("0.25"), 4, "2.500000000e-01");
    const std::vector<std::string> texts {
        lead, lead.substr(0, lead.size() / 2), WritePresetDataToString(other), "", newer, scientific,
        std::string("\x01\xFE\x7Fnot a preset", 15), "22 serialization::archive 10 0 7 0 7 4 Name " + kIdV7Tail
            + "0 0 1 0 0 0 14 PlaylistPreset 3 abc 0 0 0 7 0 0 0 0 0 0 0 0 1 0 0 0",
        lead + " trailing bytes", lead};
    const auto outcome = [](const auto& read) {
        PresetData preset;
        preset.mId.mName = "untouched";
        std::string answer;
        try
        {
            answer = "read, version " + std::to_string(read(preset));
        }
        catch (const std::exception& e)
        {
            answer = std::string("failed: ") + e.what();
        }
        return std::make_pair(answer, preset);
    };
    PresetTextReader reader;
    PresetTextReader inPlace; // reads each text into a new record, after what it read before
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            const std::string& text = texts[round == 0 ? i : texts.size() - 1 - i];
            SCOPED_TRACE(text.substr(0, 60));
            const auto alone = outcome([&](PresetData& preset) { return ReadPresetDataFromString(preset, text); });
            const auto inTurn = outcome([&](PresetData& preset) { return reader.Read(preset, text); });
            EXPECT_EQ(inTurn.first, alone.first);
            EXPECT_EQ(inTurn.second.mId, alone.second.mId);
            EXPECT_EQ(inTurn.second.mId.mMetadata, alone.second.mId.mMetadata);
            EXPECT_EQ(inTurn.second.mValues, alone.second.mValues);
            EXPECT_EQ(inTurn.second.mTextValues, alone.second.mTextValues);
            // Read into a new record in place: the same answer, and when it reads the same record
            // (after a failure its record is dropped).
            PresetData made;
            std::string answer;
            try
            {
                answer = "read, version " + std::to_string(inPlace.ReadIntoNew(made, text));
            }
            catch (const std::exception& e)
            {
                answer = std::string("failed: ") + e.what();
            }
            EXPECT_EQ(answer, alone.first);
            if (answer.rfind("read", 0) == 0)
            {
                EXPECT_EQ(made.mId, alone.second.mId);
                EXPECT_EQ(made.mId.mMetadata, alone.second.mId.mMetadata);
                EXPECT_EQ(made.mValues, alone.second.mValues);
                EXPECT_EQ(made.mTextValues, alone.second.mTextValues);
                EXPECT_EQ(made.mChildren, alone.second.mChildren);
            }
        }
    PresetData read;
    reader.Read(read, lead);
    EXPECT_EQ(read.mId, MakeLeadPreset().mId);
}

TEST(PresetArchive, HugeCountsAndLengthsAreRefusedBeforeAllocation)
{
    const std::vector<std::string> cases {
        // children count
        "22 serialization::archive 10 0 7 0 7 4 Name " + kIdV7Tail + "0 0 0 0 0 4000000000 7",
        // string length
        "22 serialization::archive 10 0 7 0 7 18446744073709551615 Name",
        // values count
        "22 serialization::archive 10 0 7 0 7 4 Name " + kIdV7Tail + "0 0 0 0 0 0 7 0 0 0 0 0 0 999999999 0",
        // signature length
        "999999999999 serialization::archive 10",
    };
    for (const std::string& text : cases)
    {
        PresetData read;
        EXPECT_THROW(ReadPresetDataFromString(read, text), boost::archive::archive_exception) << text;
    }
}

namespace
{
/// Reads `body` after the archive's `header` with the archive and as a stream in the classic
/// locale reads it (`readPlain`): a text the stream fails on fails the archive's read, any other
/// reads the same (`expectSame`).
template <class Record, class ReadPlain, class ExpectSame>
void ExpectArchiveReadsAsTheStream(const std::string& header, const std::string& body, ReadPlain readPlain,
                                   ExpectSame expectSame)
{
    SCOPED_TRACE(body);
    Record expected;
    std::istringstream plain(body);
    plain.imbue(std::locale::classic());
    readPlain(plain, expected);
    Record read;
    const std::string text = header + body;
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    if (plain.fail())
    {
        EXPECT_THROW(
            {
                PresetTextIArchive archive(is, text.size());
                archive >> read;
            },
            boost::archive::archive_exception);
        return;
    }
    PresetTextIArchive archive(is, text.size());
    EXPECT_NO_THROW(archive >> read);
    expectSame(read, expected);
}

/// The archive's integer members, one of each type it reads from its own buffer.
struct ArchiveNumbers
{
    unsigned int u = 0;
    unsigned long ul = 0;
    int i = 0;
    bool b = false;
    template <class Archive>
    void serialize(Archive& ar, unsigned int)
    {
        ar & u & ul & i & b;
    }
};
} // namespace

TEST(PresetArchive, NumbersReadAsTheStreamReadsThemOrFailAsIt)
{
    // The archive's header for the record, then each case's numbers: what the archive reads must
    // be what a stream in the classic locale reads, and a text the stream fails on must fail.
    std::ostringstream written;
    {
        PresetTextOArchive archive(written);
        const ArchiveNumbers numbers {7, 8, 9, true};
        archive << numbers;
    }
    const std::string header = written.str().substr(0, written.str().rfind("7 8 9 1"));
    ASSERT_NE(header.size(), written.str().size());
    const std::vector<std::string> bodies {
        "7 18446744073709551615 -5 1", "+7 0 +3 0", "-1 0 0 0", "\t\n 1\r\n2\v3\f1", "0 0 -2147483648 0",
        "4294967295 0 2147483647 0", "4294967296 0 0 0", "0 18446744073709551616 0 0", "0 0 2147483648 0",
        "0 0 0 2", "0 0 0 01", "1 2 3", "1x 2 3 1", "1 2 3 1x", "007 0 0 0", "",
    };
    for (const std::string& body : bodies)
        ExpectArchiveReadsAsTheStream<ArchiveNumbers>(
            header, body,
            [](std::istream& plain, ArchiveNumbers& expected) {
                plain >> expected.u >> expected.ul >> expected.i >> expected.b;
            },
            [](const ArchiveNumbers& read, const ArchiveNumbers& expected) {
                EXPECT_EQ(read.u, expected.u);
                EXPECT_EQ(read.ul, expected.ul);
                EXPECT_EQ(read.i, expected.i);
                EXPECT_EQ(read.b, expected.b);
            });
}

namespace
{
/// A record holding the archive's small numbers beside an unsigned one.
struct ArchiveShortNumbers
{
    unsigned short us = 0;
    unsigned char uc = 0;
    unsigned int u = 0;
    template <class Archive>
    void serialize(Archive& ar, unsigned int)
    {
        ar & us & uc & u;
    }
};
} // namespace

TEST(PresetArchive, ShortNumbersReadAsTheStreamReadsThemOrFailAsIt)
{
    std::ostringstream written;
    {
        PresetTextOArchive archive(written);
        const ArchiveShortNumbers numbers {7, 8, 9};
        archive << numbers;
    }
    const std::string header = written.str().substr(0, written.str().rfind("7 8 9"));
    ASSERT_NE(header.size(), written.str().size());
    // An unsigned char is read as the stream reads an unsigned short, then narrowed.
    const std::vector<std::string> bodies {"65535 255 1", "65536 0 1", "0 0 0",   "-1 -1 0",       "+5 +5 0",
                                           "007 300 3",   "1 65535 2", "1 65536 2", "99999999999 0 0", "1x 2 0",
                                           "1 2x 0",      " \t12\n3 4", ""};
    for (const std::string& body : bodies)
        ExpectArchiveReadsAsTheStream<ArchiveShortNumbers>(
            header, body,
            [](std::istream& plain, ArchiveShortNumbers& expected) {
                unsigned short small = 0;
                plain >> expected.us >> small >> expected.u;
                expected.uc = static_cast<unsigned char>(small);
            },
            [](const ArchiveShortNumbers& read, const ArchiveShortNumbers& expected) {
                EXPECT_EQ(read.us, expected.us);
                EXPECT_EQ(read.uc, expected.uc);
                EXPECT_EQ(read.u, expected.u);
            });
}

namespace
{
/// One member of each primitive type a record may hold, and texts.
struct ArchivePrimitives
{
    char c = 0;
    signed char sc = 0;
    unsigned char uc = 0;
    short s = 0;
    unsigned short us = 0;
    long l = 0;
    long long ll = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    std::string text;
    std::vector<std::string> texts;
    template <class Archive>
    void serialize(Archive& ar, unsigned int)
    {
        ar & c & sc & uc & s & us & l & ll & f & d & b & text & texts;
    }
    bool operator==(const ArchivePrimitives& o) const
    {
        return c == o.c && sc == o.sc && uc == o.uc && s == o.s && us == o.us && l == o.l && ll == o.ll &&
               (f == o.f || (std::isnan(f) && std::isnan(o.f))) && (d == o.d || (std::isnan(d) && std::isnan(o.d))) &&
               b == o.b && text == o.text && texts == o.texts;
    }
};
} // namespace

TEST(PresetArchive, ReadsEveryPrimitiveAsBoostsTextArchiveAndLeavesTheStreamAsItWas)
{
    // Each record written by boost's own text archive reads the same through this archive as
    // through boost's, or fails as it; the stream keeps its locale, flags and precision.
    ArchivePrimitives extremes;
    extremes.c = -128;
    extremes.sc = 127;
    extremes.uc = 255;
    extremes.s = -32768;
    extremes.us = 65535;
    extremes.l = std::numeric_limits<long>::min();
    extremes.ll = std::numeric_limits<long long>::max();
    extremes.f = -1.5e-38f;
    extremes.d = 1.0 / 3.0;
    extremes.b = true;
    extremes.text = std::string("a \0b\n\xff", 6);
    extremes.texts = {"", " ", "two words"};
    ArchivePrimitives zeros;
    ArchivePrimitives special = extremes;
    special.f = std::numeric_limits<float>::infinity();
    special.d = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::string> texts;
    for (const ArchivePrimitives& record : {extremes, zeros, special})
    {
        std::ostringstream os;
        {
            boost::archive::text_oarchive archive(os);
            archive << record;
        }
        texts.push_back(os.str());
    }
    texts.push_back(texts.front().substr(0, texts.front().size() - 20)); // cut short
    texts.push_back(texts.front().substr(0, texts.front().find(" 127 ")) + " x"); // no number
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        ArchivePrimitives expected;
        bool expectedFails = false;
        {
            std::istringstream is(text);
            try
            {
                boost::archive::text_iarchive archive(is);
                archive >> expected;
            }
            catch (const boost::archive::archive_exception&)
            {
                expectedFails = true;
            }
        }
        std::istringstream is(text);
        is.imbue(std::locale::classic());
        is.setf(std::ios::boolalpha | std::ios::showpos);
        is.precision(3);
        const std::locale before = is.getloc();
        ArchivePrimitives read;
        bool fails = false;
        try
        {
            PresetTextIArchive archive(is, text.size());
            archive >> read;
        }
        catch (const boost::archive::archive_exception&)
        {
            fails = true;
        }
        EXPECT_EQ(fails, expectedFails);
        if (!expectedFails)
        {
            EXPECT_TRUE(read == expected);
        }
        EXPECT_EQ(is.flags(), std::ios::boolalpha | std::ios::showpos | std::ios::skipws | std::ios::dec);
        EXPECT_EQ(is.precision(), 3);
        EXPECT_TRUE(is.getloc() == before);
    }
}

TEST(PresetArchive, ReadsOnlyTheIdentityThroughTheParseHelper)
{
    std::istringstream is(ReadFile("preset_v7.txt"));
    const PresetDataId id = ReadPresetIdFromStream(is);
    EXPECT_EQ(id.mName, "Lead");
    EXPECT_EQ(id.mType, "Bass");
}

TEST(PresetArchive, CompanionRecordsRoundTrip)
{
    const std::string liked = WriteFactoryModifiedToString(PresetDataFactoryModified {true});
    EXPECT_EQ(liked, "22 serialization::archive 10 0 7 1\n");
    EXPECT_TRUE(ReadFactoryModifiedFromString(liked).mIsLiked);

    const std::vector<FileToImport> files {{"Samples/a.wav", std::string("RI\0FF", 5)}, {"b", ""}};
    const std::string text = WriteFilesToImportToString(files);
    EXPECT_EQ(text.substr(0, 40), std::string("22 serialization::archive 10 0 0 2 1 0 1", 40));
    const std::vector<FileToImport> read = ReadFilesToImportFromString(text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].mPath, "Samples/a.wav");
    EXPECT_EQ(read[0].mData, files[0].mData);
    EXPECT_EQ(read[1].mPath, "b");
}

TEST(PresetArchive, FindsTheArchiveAfterLeadingBytes)
{
    const std::string archive = "22 serialization::archive 10 0 7";
    EXPECT_EQ(FindPresetArchive(archive), 0u);
    EXPECT_EQ(FindPresetArchive("xx" + archive), 2u);
    EXPECT_EQ(FindPresetArchive("x" + archive + "y" + archive), 2u + archive.size()) << "the second of several";
    EXPECT_EQ(FindPresetArchive("no archive"), std::string::npos);
}
