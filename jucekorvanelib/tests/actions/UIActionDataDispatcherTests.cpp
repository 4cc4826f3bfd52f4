// The data dispatcher: a data block cut into pieces that set parameters, rebuilt from them, and
// the forward form that copies one parameter to another.

#include "UIActionTestSupport.h"

#include "actions/dispatch/DataDispatcher.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::DataDispatcher;
using UIActionTest::ActionWindow;
using UIActionTest::ModelParam;

namespace
{
std::vector<uint8_t> BytesOfFloat(float value)
{
    std::vector<uint8_t> bytes(sizeof(value));
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

float FloatAt(const std::vector<uint8_t>& block, std::size_t position)
{
    float value = 0.0f;
    std::memcpy(&value, block.data() + position, sizeof(value));
    return value;
}

class DataDispatcherTest : public ::testing::Test
{
protected:
    DataDispatcherTest()
    {
        ModelParam& source = mWindow.Model().Add(1, "Block");
        source.isData = true;
        mWindow.Model().Add(2, "A");
        mWindow.Model().Add(3, "B");
        mWindow.Model().Add(4, "C");
    }
    ModelParam& Param(uint32_t id) { return *mWindow.Model().Find(id); }
    int Build(const std::string& element) { return mWindow.Build("", element); }
    ActionWindow mWindow;
};
} // namespace

TEST_F(DataDispatcherTest, PiecesOfTheBlockSetTheirTargets)
{
    ASSERT_EQ(Build(R"~(<data_dispatcher title="D" param="Block"><data_block forward_to="A"/><data_block skip="4"/>
                         <data_block forward_to="B" block_size="1"/></data_dispatcher>)~"),
              1)
        << mWindow.Error();
    std::vector<uint8_t> block = BytesOfFloat(0.75f);
    block.insert(block.end(), {9, 9, 9, 9, 255});
    mWindow.Model().SetData(1, block);
    EXPECT_FLOAT_EQ(Param(2).value, 0.75f);
    EXPECT_FLOAT_EQ(Param(3).value, 1.0f);
    block[8] = 51;
    mWindow.Model().SetData(1, block);
    EXPECT_FLOAT_EQ(Param(3).value, 0.2f);
}

TEST_F(DataDispatcherTest, CheckValueSkipsAnUnchangedFloat)
{
    for (const char* check : {"1", "0"})
    {
        ActionWindow window;
        window.Model().Add(1, "Block").isData = true;
        window.Model().Add(2, "A", {}, 0.5f);
        ASSERT_EQ(window.Build("", std::string(R"~(<data_dispatcher title="D" param="Block"><data_block forward_to="A"
                  check_value=")~") + check + "\"/></data_dispatcher>"),
                  1)
            << window.Error();
        window.Model().SetData(1, BytesOfFloat(0.5f));
        EXPECT_EQ(window.Model().Find(2)->writes, std::string(check) == "1" ? 0 : 1) << check;
    }
}

TEST_F(DataDispatcherTest, PiecesPastTheEndOfTheBlockAreLoggedOnceAndNotRead)
{
    ASSERT_EQ(Build(R"~(<data_dispatcher title="D" param="Block"><data_block forward_to="A"/><data_block forward_to="B"/>
                         <data_block forward_to="C"/></data_dispatcher>)~"),
              1)
        << mWindow.Error();
    Korvane::JuceKorvaneLib::Tests::LogCapture log({"parameters"});
    std::vector<uint8_t> block = BytesOfFloat(0.25f);
    const std::vector<uint8_t> second = BytesOfFloat(0.5f);
    block.insert(block.end(), second.begin(), second.end());
    mWindow.Model().SetData(1, block);
    EXPECT_FLOAT_EQ(Param(2).value, 0.25f);
    EXPECT_FLOAT_EQ(Param(3).value, 0.5f);
    EXPECT_EQ(Param(4).writes, 0);
    EXPECT_EQ(log.Count("Data Dispatcher : there is more target blocks than available data !"), 1) << log.All();
}

TEST_F(DataDispatcherTest, RebuildWritesTargetsBackAndKeepsTheBytesNoPieceOwns)
{
    ModelParam& wide = mWindow.Model().Add(5, "Wide");
    wide.isData = true;
    // The data target holds more than its piece: only the piece's 2 bytes may be copied.
    wide.data = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8};
    ASSERT_EQ(Build(R"~(<data_dispatcher title="D" param="Block" build_data_when_children_changed="1">
                         <data_block forward_to="A"/><data_block skip="2"/><data_block forward_to="Wide" block_size="2"/>
                       </data_dispatcher>)~"),
              1)
        << mWindow.Error();
    Param(1).data = {0, 0, 0, 0, 7, 7, 0, 0, 0x55, 0x66};
    mWindow.Model().Set(2, 0.125f);
    const std::vector<uint8_t>& block = Param(1).data;
    ASSERT_EQ(block.size(), 10u) << "the block keeps its size";
    EXPECT_FLOAT_EQ(FloatAt(block, 0), 0.125f);
    EXPECT_EQ(block[4], 7) << "a skipped piece keeps the source's bytes";
    EXPECT_EQ(block[6], 0xA1);
    EXPECT_EQ(block[7], 0xA2);
    EXPECT_EQ(block[8], 0x55) << "bytes after the last piece keep the source's bytes";
    EXPECT_EQ(block[9], 0x66);
    EXPECT_FLOAT_EQ(Param(2).value, 0.125f) << "the rebuild does not dispatch again";
}

TEST_F(DataDispatcherTest, WithoutRebuildTargetChangesLeaveTheBlock)
{
    ASSERT_EQ(Build(R"~(<data_dispatcher title="D" param="Block"><data_block forward_to="A"/></data_dispatcher>)~"), 1)
        << mWindow.Error();
    Param(1).data = BytesOfFloat(0.5f);
    mWindow.Model().Set(2, 0.9f);
    EXPECT_FLOAT_EQ(FloatAt(Param(1).data, 0), 0.5f);
}

TEST_F(DataDispatcherTest, ForwardCopiesItemIndexesWithOffsetAndCondition)
{
    mWindow.Model().Add(6, "Src", {"a", "b", "c", "d", "e"}, 0.5f);   // item 2
    mWindow.Model().Add(7, "Dst", {"a", "b", "c", "d", "e"}, 0.0f);   // item 0
    mWindow.Model().Add(8, "Dst2", {"a", "b", "c", "d", "e"}, 0.0f);
    ASSERT_EQ(Build(R"~(<data_dispatcher title="D" param="Src" forward_to="Dst" dest_offset="1"/>
                       <data_dispatcher title="E" param="Src" forward_to="Dst2" if_dest_equals="1"/>)~"),
              1)
        << mWindow.Error();
    mWindow.Model().Set(6, 0.5f);
    EXPECT_FLOAT_EQ(Param(7).value, 0.75f) << "item 2 + 1";
    EXPECT_EQ(Param(8).writes, 0) << "Dst2 is not at item 1";
    // Item 4 + 1 would be past the last item: the target stays within its items.
    mWindow.Model().Set(6, 1.0f);
    EXPECT_FLOAT_EQ(Param(7).value, 1.0f);
}

TEST_F(DataDispatcherTest, ForwardCopiesContinuousValuesOneWay)
{
    ASSERT_EQ(Build(R"~(<data_dispatcher title="D" param="A" forward_to="B"/>)~"), 1) << mWindow.Error();
    mWindow.Model().Set(2, 0.3f);
    EXPECT_FLOAT_EQ(Param(3).value, 0.3f);
    mWindow.Model().Set(3, 0.8f);
    EXPECT_FLOAT_EQ(Param(2).value, 0.3f) << "a change of the target alone never changes the source";
}

TEST_F(DataDispatcherTest, BadBlocksAreRefused)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {R"~(<data_dispatcher title="D" param="Block"><block forward_to="A"/></data_dispatcher>)~",
         "[DATA DISPATCHER] Unknown node block"},
        {R"~(<data_dispatcher title="D" param="Block"><data_block forward_to="A" block_size="0"/></data_dispatcher>)~",
         "block_size must be at least 1"},
        {R"~(<data_dispatcher title="D" param="Block"><data_block forward_to="A" block_size="-4"/></data_dispatcher>)~",
         "block_size must be at least 1"},
        {R"~(<data_dispatcher title="D" param="Block"><data_block skip="-8"/></data_dispatcher>)~", "skip must not be negative"},
        {R"~(<data_dispatcher title="D" param="Block"><data_block/></data_dispatcher>)~", "No parameter attribute for node data_block"},
        {R"~(<data_dispatcher title="D" param="Block"><data_block forward_to="Nothing"/></data_dispatcher>)~",
         "Param id not found Nothing"},
        {R"~(<data_dispatcher title="D" param="A"/>)~", "No parameter attribute for node data_dispatcher"},
        {R"~(<data_dispatcher title="D" param="A" forward_to="B" if_dest_equals="x1"/>)~", "if_dest_equals is not a number"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Build(c.element), 0) << c.element;
        EXPECT_NE(mWindow.Error().find(c.message), std::string::npos) << c.element << "\n" << mWindow.Error();
    }
}
