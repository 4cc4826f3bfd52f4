// VST2 state containers as hosts hand them over after a move from the VST2 plug-in.

#include "vst3/Vst2StateReader.h"

#include <gtest/gtest.h>

using Korvane::Platform::ReadVst2State;
using Korvane::Platform::Vst2State;

namespace
{
/// Big-endian container builder.
struct Bytes
{
    std::string data;
    Bytes& Tag(const char* t) { data.append(t, 4); return *this; }
    Bytes& Int(int32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            data.push_back(static_cast<char>((static_cast<uint32_t>(v) >> shift) & 0xFF));
        return *this;
    }
    Bytes& Raw(const std::string& s) { data += s; return *this; }
    Bytes& Zeros(std::size_t n) { data.append(n, '\0'); return *this; }
};

const std::string kArchive = "22 serialization::archive 10 0 7";

std::string Program(const char* name, const std::string& chunk)
{
    Bytes b;
    std::string n(name);
    n.resize(28, '\0');
    b.Tag("CcnK").Int(static_cast<int32_t>(chunk.size() + 52)).Tag("FPCh").Int(1).Tag("Qtnx").Int(1).Int(0).Raw(n)
        .Int(static_cast<int32_t>(chunk.size())).Raw(chunk);
    return b.data;
}

std::string ChunkBank(const std::string& chunk, bool withWrapperHeader)
{
    Bytes b;
    if (withWrapperHeader)
        b.Tag("VstW").Int(8).Int(1).Int(0);
    b.Tag("CcnK").Int(0).Tag("FBCh").Int(2).Tag("Qtnx").Int(1).Int(1).Int(0).Zeros(124)
        .Int(static_cast<int32_t>(chunk.size())).Raw(chunk);
    return b.data;
}
} // namespace

TEST(Vst2StateReader, ReadsTheChunkOfABank)
{
    for (bool header : {true, false})
    {
        Vst2State state;
        ASSERT_TRUE(ReadVst2State(ChunkBank(kArchive, header), state)) << header;
        EXPECT_TRUE(state.isBank);
        EXPECT_EQ(state.fxId, 0x51746E78); // 'Qtnx'
        EXPECT_EQ(state.chunk, kArchive);
    }
}

TEST(Vst2StateReader, ReadsProgramsAndTheCurrentProgramsChunk)
{
    Vst2State single;
    ASSERT_TRUE(ReadVst2State(Program("Init", kArchive), single));
    EXPECT_EQ(single.chunk, kArchive);
    EXPECT_EQ(single.programs.at(0).name, "Init");

    Bytes bank;
    bank.Tag("CcnK").Int(0).Tag("FxBk").Int(2).Tag("Qtnx").Int(1).Int(2).Int(1).Zeros(124)
        .Raw(Program("A", "first")).Raw(Program("B", kArchive));
    Vst2State state;
    ASSERT_TRUE(ReadVst2State(bank.data, state));
    ASSERT_EQ(state.programs.size(), 2u);
    EXPECT_EQ(state.currentProgram, 1);
    EXPECT_EQ(state.chunk, kArchive);
}

TEST(Vst2StateReader, RefusesWhatIsNoContainerOrDoesNotFit)
{
    const std::string good = ChunkBank(kArchive, true);
    std::string hugeChunk = ChunkBank(kArchive, false);
    hugeChunk.replace(hugeChunk.size() - kArchive.size() - 4, 4, std::string("\x7F\xFF\xFF\xFF", 4));
    Bytes hugeParams;
    hugeParams.Tag("CcnK").Int(0).Tag("FxCk").Int(1).Tag("Qtnx").Int(1).Int(0x40000000).Zeros(28);
    for (const std::string& bytes : {kArchive, std::string(), std::string("VstW"), good.substr(0, good.size() - 1),
                                     hugeChunk, hugeParams.data})
    {
        Vst2State state;
        state.fxId = 7;
        EXPECT_FALSE(ReadVst2State(bytes, state));
        EXPECT_EQ(state.fxId, 7) << "untouched";
    }
}
