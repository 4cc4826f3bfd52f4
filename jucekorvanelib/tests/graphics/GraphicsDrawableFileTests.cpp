// The files of drawings (SVG) read from a layout's folders: only a regular file of a drawing's size
// is read, and the message thread that asks for one never waits on what is at the name.

#include "images/KorvaneImageManager.h"
#include "lookandfeel/LookTestMain.h"
#include "xml/OutsideXml.h"
#include "testing/LogCapture.h"
#include "testing/NamedPipe.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
class DrawableFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LookTest::EnsureJuce();
        mManager = KorvaneImageManager::GetInstance();
        mManager->ClearCache();
    }
    void TearDown() override
    {
        mManager->ClearCache();
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    fs::path mFolder = QnxTest::UniqueTempFolder("qnx_drawables_");
    KorvaneImageManager* mManager = nullptr;
};

TEST_F(DrawableFiles, ANamedPipeOrAHugeFileIsRefusedAtOnceWithItsReason)
{
    const fs::path pipe = mFolder / "pipe.svg";
    QnxTest::MakeNamedPipe(pipe);
    // 100 MB the disk does not hold: its size says it is no drawing.
    const fs::path huge = mFolder / "huge.svg";
    std::ofstream(huge) << "<svg>";
    ASSERT_EQ(::truncate(huge.c_str(), 100 << 20), 0);
    std::ofstream(mFolder / "good.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)"
                                           R"(<rect width="4" height="4" fill="red"/></svg>)";
    QnxTest::LogCapture log({"gui"});
    {
        // The watch lets a reader that waits on the pipe go after a second, so that the test
        // ends and tells it (the message thread waited for good).
        QnxTest::NamedPipeWatch watch(pipe);
        EXPECT_EQ(mManager->GetDrawable(pipe.string()), nullptr);
        EXPECT_EQ(mManager->GetDrawable(huge.string()), nullptr);
        EXPECT_NE(mManager->GetDrawable((mFolder / "good.svg").string()), nullptr);
        watch.Done();
        EXPECT_FALSE(watch.Waited()) << "the message thread waited on the named pipe";
    }
    EXPECT_EQ(log.Count("drawable image was not found : " + pipe.string() + " (" + pipe.string() +
                        " is not a file (a named pipe))"),
              1)
        << log.All();
    EXPECT_EQ(log.Count("drawable image was not found : " + huge.string() + " (" + huge.string() +
                        " is too large (more than " + std::to_string(kMaxOutsideXmlBytes) + " bytes))"),
              1)
        << log.All();
}
} // namespace
