// The font service: installed families, font files of the resources' "fonts/" folder resolved
// once, typeface aliases, and errors for unknown names.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "DeclarativeUI/AFont.h"
#include "support/GlibcHeap.h"

#include <CException.h>
#include <Resources.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;

namespace
{
const char* const kInter = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";

class FontTest : public ::testing::Test
{
protected:
    FontTest()
    {
        Tests::EnsureJuce();
        mSaved = Resources::GetInstance()->GetResourcesFolder();
        Resources::GetInstance()->SetResourcesFolder(mFolder.path);
        std::filesystem::create_directories(mFolder.path + "/fonts");
    }
    ~FontTest() override { Resources::GetInstance()->SetResourcesFolder(mSaved); }
    /// Copies the system's Inter font under a file name of the resources; false when not installed.
    bool AddFont(const std::string& fileName)
    {
        if (!std::filesystem::exists(kInter))
            return false;
        std::filesystem::copy_file(kInter, mFolder.path + "/fonts/" + fileName);
        return true;
    }
    BuilderTest::TempFolder mFolder;
    std::string mSaved;
};

TEST_F(FontTest, FontFileIsLoadedOnceAndShared)
{
    const std::string name = "qnxtest-" + std::to_string(std::rand()) + "-Inter.ttf";
    if (!AddFont(name))
        GTEST_SKIP() << "fonts-inter is not installed";
    Tests::LogCapture log;
    const juce::Font first = AFont::GetInstance()->GetFont(name);
    EXPECT_EQ(log.Count("Font " + name + " not available on the system"), 1);
    EXPECT_EQ(first.getTypefaceName(), "Inter");
    EXPECT_FLOAT_EQ(first.getHeight(), 14.0f);
    // The file is gone: the second request is answered from the cache.
    std::filesystem::remove(mFolder.path + "/fonts/" + name);
    const juce::Font second = AFont::GetInstance()->GetFont(name);
    EXPECT_EQ(second.getTypefaceName(), "Inter");
    EXPECT_EQ(first.getTypefacePtr(), second.getTypefacePtr());
}

TEST_F(FontTest, AFontAskedForWithTheOtherOpenTypeExtensionIsReadFromTheFileThatShips)
{
    const std::string stem = "qnxtest-" + std::to_string(std::rand()) + "-Inter";
    if (!AddFont(stem + ".otf"))
        GTEST_SKIP() << "fonts-inter is not installed";
    Tests::LogCapture log;
    const juce::Font asked = AFont::GetInstance()->GetFont(stem + ".ttf");
    EXPECT_EQ(asked.getTypefaceName(), "Inter");
    EXPECT_EQ(log.Count("not existing on folder fonts/"), 0) << log.All();
    // The file's own name is another name of the same file: its typeface (the file's data and
    // its FreeType face) is made once and shared.
    const juce::Font own = AFont::GetInstance()->GetFont(stem + ".otf");
    EXPECT_EQ(own.getTypefacePtr(), asked.getTypefacePtr());
    EXPECT_EQ(log.Count("Font " + stem + ".otf not available on the system"), 1) << "each name is resolved once";
    // Only the two OpenType extensions stand in for each other.
    EXPECT_THROW(AFont::GetInstance()->GetFont(stem + ".woff"), CException);
}

TEST_F(FontTest, TwoFilesOfOneFamilyKeepTheFirstRequestedNameAsAlias)
{
    const std::string a = "qnxtest-a" + std::to_string(std::rand()) + ".ttf";
    const std::string b = "qnxtest-b" + std::to_string(std::rand()) + ".ttf";
    if (!AddFont(a) || !AddFont(b))
        GTEST_SKIP() << "fonts-inter is not installed";
    const std::size_t before = AFont::GetInstance()->GetCachedCount();
    const std::string alias = AFont::GetInstance()->GetRegisteredName("Inter");
    AFont::GetInstance()->GetFont(a);
    AFont::GetInstance()->GetFont(b);
    EXPECT_EQ(AFont::GetInstance()->GetCachedCount(), before + 2);
    EXPECT_EQ(AFont::GetInstance()->GetRegisteredName("Inter"), alias.empty() ? a : alias);
}

TEST_F(FontTest, GenericAndInstalledNamesNeedNoFile)
{
    Tests::LogCapture log;
    const juce::Font font = AFont::GetInstance()->GetFont("<Sans-Serif>");
    EXPECT_EQ(font.getTypefaceName(), "<Sans-Serif>");
    EXPECT_EQ(log.Count("not available on the system"), 0);
    EXPECT_TRUE(AFont::GetInstance()->IsAvailableName("<Monospaced>"));
    // The generic names are compared with their case: another spelling is looked for as a file.
    EXPECT_FALSE(AFont::GetInstance()->IsAvailableName("<sans-serif>"));
}

TEST_F(FontTest, UnknownNameThrowsOnEveryRequestAndIsNotCached)
{
    const std::size_t before = AFont::GetInstance()->GetCachedCount();
    for (int i = 0; i < 2; ++i)
    {
        Tests::LogCapture log;
        EXPECT_EQ(BuilderTest::ErrorText([] { AFont::GetInstance()->GetFont("qnx-no-such-font.ttf"); }),
                  "Font qnx-no-such-font.ttf not existing on folder fonts/");
        EXPECT_EQ(log.Count("Font qnx-no-such-font.ttf not available on the system"), 1);
    }
    EXPECT_EQ(AFont::GetInstance()->GetCachedCount(), before);
}

TEST_F(FontTest, TheProductsIconFontHasItsIcons)
{
    Resources::GetInstance()->SetResourcesFolder(std::string(QNX_SOURCE_DIR) + "/resources");
    const juce::Font font = AFont::GetInstance()->GetFont("Korvane.ttf");
    EXPECT_EQ(font.getTypefaceName(), "Korvane");
    // The player icons and the glyphs the library page, popups and lists name by code point.
    for (const int code : {0xE000, 0xE900, 0xE905, 0xE908, 0xE90E, 0xE90F, 0xE913, 0xE914, 0xE97D, 0xE982, 0xE9F1,
                           0xE9F2, 0xE9F5, 0xE9FE, 0xEA0A, 0xEA12, 0xEA16, 0xEA1A, 0xEA1B, 0xEA1C, 0xEA46, 0xEA48,
                           0xEA4A, 0xEA82, 0xEAAC, 0xEAAD})
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getTypefacePtr()->getGlyphPositions(juce::String::charToString(static_cast<juce::juce_wchar>(code)),
                                                 glyphs, offsets);
        ASSERT_EQ(glyphs.size(), 1) << std::hex << code;
        EXPECT_GT(glyphs[0], 0) << std::hex << code;
        juce::Path outline;
        ASSERT_TRUE(font.getTypefacePtr()->getOutlineForGlyph(glyphs[0], outline)) << std::hex << code;
        EXPECT_FALSE(outline.isEmpty()) << std::hex << code;
        EXPECT_TRUE(juce::Rectangle<float>(0.0f, -1.0f, 1.0f, 1.2f).contains(outline.getBounds())) << std::hex << code;
    }
}

TEST_F(FontTest, AFileThatIsNoFontIsAnError)
{
    mFolder.Write("fonts/qnxtest-broken.ttf", "not a font");
    mFolder.Write("fonts/qnxtest-empty.ttf", "");
    for (const char* name : {"qnxtest-broken.ttf", "qnxtest-empty.ttf"})
        EXPECT_NE(BuilderTest::ErrorText([name] { AFont::GetInstance()->GetFont(name); }), "") << name;
}

TEST_F(FontTest, AFontFileIsReadWithoutAHeapBlockOfItsSize)
{
    const std::string name = "qnxtest-" + std::to_string(std::rand()) + "-Inter.otf";
    if (!AddFont(name))
        GTEST_SKIP() << "fonts-inter is not installed";
    if (!GlibcHeap::ServesMalloc())
        GTEST_SKIP() << "malloc is not glibc's (a sanitizer's allocator): no threshold to measure";
    // In a new process (the test program again): the file (250 KiB) read into a heap block
    // that glibc maps and frees would raise the size from which glibc maps blocks, for the rest
    // of the process (a host's), above it. (The toolkit's own look over the installed fonts,
    // made first, leaves it at FreeType's largest block, about 160 KiB.)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AFont::GetInstance()->GetFont("<Sans-Serif>");
            const juce::Font font = AFont::GetInstance()->GetFont(name);
            std::_Exit(font.getTypefaceName() == "Inter" && GlibcHeap::MapsABlockOf(200 * 1024) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
