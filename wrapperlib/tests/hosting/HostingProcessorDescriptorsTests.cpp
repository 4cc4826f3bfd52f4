#include "hosting/HostingLogCapture.h"

#include <KorvaneProcessor/content/ProcessorDescriptors.h>

#include <gtest/gtest.h>

using Korvane::WrapperLib::ProcessorDescriptor;
using Korvane::WrapperLib::ProcessorDescriptors;

namespace
{
class HostingProcessorDescriptorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProcessorDescriptors::DestroyInstance();
        mTable = ProcessorDescriptors::GetInstance();
    }
    void TearDown() override { ProcessorDescriptors::DestroyInstance(); }

    void Fill()
    {
        mTable->AddDescriptor("./libquartonyxeditorProcessor.so", "QuartonyxEditor", false);
        mTable->AddDescriptor("engines/libother.so", "Other", true);
        mTable->AddDescriptor("engines/libthird.so", "Other", true);
    }

    ProcessorDescriptors* mTable = nullptr;
    HostingTest::LogCapture mLog;
};

bool IsDefault(const ProcessorDescriptor& d)
{
    return d.mLibPath.empty() && d.mProcessorInstanceName.empty() && d.mProcessorId == -1 && !d.mIsMainProcessor;
}
} // namespace

TEST_F(HostingProcessorDescriptorsTest, RecordsTakeTheirPositionAsIdAndStayValidWhileAppending)
{
    const ProcessorDescriptor& first = mTable->AddDescriptor("a.so", "A", true);
    for (int i = 0; i < 100; ++i)
        mTable->AddDescriptor("x.so", "X" + std::to_string(i), false);
    EXPECT_EQ(first.mProcessorInstanceName, "A");
    ASSERT_EQ(mTable->GetCount(), 101u);
    for (std::size_t i = 0; i < mTable->GetCount(); ++i)
        EXPECT_EQ(mTable->GetDescriptors()[i].mProcessorId, static_cast<int32_t>(i));
    EXPECT_TRUE(IsDefault(mTable->GetDefaultDescriptor()));
}

TEST_F(HostingProcessorDescriptorsTest, LookupsByIdNameAndMain)
{
    Fill();
    EXPECT_EQ(mTable->GetDescriptorById(1).mProcessorInstanceName, "Other");
    EXPECT_EQ(mTable->GetMainDescriptor().mProcessorId, 1);
    // Two records with one name: the first answers.
    EXPECT_EQ(mTable->GetDescriptorByName("Other").mProcessorId, 1);
    EXPECT_FALSE(mLog.Contains("not found"));

    // An id equal to the count misses.
    EXPECT_TRUE(IsDefault(mTable->GetDescriptorById(3)));
    EXPECT_TRUE(mLog.Contains("parameter not found"));
    // The name must match exactly, length included.
    EXPECT_TRUE(IsDefault(mTable->GetDescriptorByName("Othe")));
    EXPECT_TRUE(mLog.Contains("ProcessorDescriptors: processor not found: Othe"));
}

TEST_F(HostingProcessorDescriptorsTest, MissingMainProcessorAnswersTheDefault)
{
    mTable->AddDescriptor("a.so", "A", false);
    EXPECT_EQ(mTable->GetMainDescriptor().mProcessorId, -1);
    EXPECT_TRUE(mLog.Contains("ProcessorDescriptors: main processor not found."));
}

TEST_F(HostingProcessorDescriptorsTest, LibPathLookupBySubstring)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"", 0},
        {"quartonyxeditor", 0},
        {"./libquartonyx", 0},
        {"libother", 1},
        {"third.so", 2},
        {"engines/libthird.so.but.longer.than.any.path", -1},
        {"missing", -1},
    };
    Fill();
    for (const Case& c : cases)
        EXPECT_EQ(mTable->GetLibPathForProcessor(std::string_view(c.text)).mProcessorId, c.expected) << c.text;
    EXPECT_TRUE(mLog.Contains("The processor fullname has not been found in any libpath xml tags for missing"));
}

TEST_F(HostingProcessorDescriptorsTest, EmptyTableMissesEvenForEmptyText)
{
    EXPECT_EQ(mTable->GetLibPathForProcessor(std::string_view()).mProcessorId, -1);
    EXPECT_TRUE(IsDefault(mTable->GetDescriptorById(0)));
}

TEST_F(HostingProcessorDescriptorsTest, LogProcessorNotFoundWritesOnlyWhenEnabled)
{
    CLog::GetInstance()->SetCategoryLevel("description", Korvane::kLogExcept);
    ProcessorDescriptors::LogProcessorNotFound(*CLog::GetInstance(), "Quiet");
    EXPECT_FALSE(mLog.Contains("Quiet"));
    CLog::GetInstance()->SetCategoryLevel("description", Korvane::kLogWarning);
    ProcessorDescriptors::LogProcessorNotFound(*CLog::GetInstance(), "Loud");
    EXPECT_TRUE(mLog.Contains("ProcessorDescriptors: processor not found: Loud"));
}
