#include "CException.h"
#include "images/ImageStripFile.h"
#include "images/KorvaneImageManager.h"
#include "lookandfeel/LookTestMain.h"
#include "Resources.h"
#include "images/SafeImageLoader.h"
#include "testing/HostileInputs.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;

namespace
{
juce::File TempFolder()
{
    static const juce::File folder = [] {
        juce::File f = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("qnx_look_images_" + juce::String(juce::Time::currentTimeMillis()));
        f.createDirectory();
        return f;
    }();
    return folder;
}

juce::Colour FrameColour(int i)
{
    static const juce::uint32 colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    return juce::Colour(colours[i % 4]);
}

void WriteImage(const juce::File& file, juce::Colour colour, int w, int h, bool jpeg = false)
{
    juce::Image image(juce::Image::RGB, w, h, false);
    image.clear(image.getBounds(), colour);
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (jpeg)
    {
        juce::JPEGImageFormat format;
        format.setQuality(1.0f);
        format.writeImageToStream(image, out);
    }
    else
        juce::PNGImageFormat().writeImageToStream(image, out);
}

/// Runs the project's packer with an argument vector.
void Pack(const juce::File& output, const juce::StringArray& frames)
{
    juce::StringArray args;
    args.add(QNX_ASTRPACK);
    args.add(output.getFullPathName());
    args.addArray(frames);
    juce::ChildProcess packer;
    ASSERT_TRUE(packer.start(args));
    packer.waitForProcessToFinish(10000);
    ASSERT_EQ(packer.getExitCode(), 0u);
}

std::vector<uint8_t> Bytes(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return {static_cast<const uint8_t*>(block.getData()), static_cast<const uint8_t*>(block.getData()) + block.getSize()};
}

void Write(const juce::File& file, const std::vector<uint8_t>& bytes)
{
    file.replaceWithData(bytes.data(), bytes.size());
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}

class Images : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        LookTest::EnsureJuce();
        const juce::File dir = TempFolder();
        juce::StringArray frames;
        for (int i = 0; i < 3; ++i)
        {
            const juce::File frame = dir.getChildFile("frame" + juce::String(i) + ".png");
            WriteImage(frame, FrameColour(i), 8, 6);
            frames.add(frame.getFullPathName());
        }
        Pack(dir.getChildFile("knob.astr"), frames);
        const juce::File jpeg = dir.getChildFile("frame.jpg");
        WriteImage(jpeg, juce::Colours::white, 16, 4, true);
        Pack(dir.getChildFile("mixed.astr"), {jpeg.getFullPathName(), frames[1]});
        // A numbered series beside its base image.
        WriteImage(dir.getChildFile("btn.png"), juce::Colours::grey, 4, 4);
        for (int i = 1; i <= 2; ++i)
            WriteImage(dir.getChildFile("btn" + juce::String(i) + ".png"), FrameColour(i + 1), 4, 4);
        dir.getChildFile("big").createDirectory();
        WriteImage(dir.getChildFile("big/a.png"), juce::Colours::orange, 5, 5);
        WriteImage(dir.getChildFile("knob.png"), juce::Colours::grey, 3, 3);
        dir.getChildFile("bad.svg").replaceWithText("<svg><this is not xml");
    }

    void SetUp() override
    {
        manager = KorvaneImageManager::GetInstance();
        manager->ClearCache();
        manager->SetCaseCheckEnabled(false);
        static int runs = 0;
        mRunFolder = TempFolder().getChildFile("run" + juce::String(runs++));
        // The images' folder is the resources folder while a test runs; the next fixture finds
        // its own again.
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        Resources::GetInstance()->SetResourcesFolder(TempFolder().getFullPathName().toStdString());
    }
    void TearDown() override { Resources::GetInstance()->SetResourcesFolder(mSavedResources); }

    static std::string Path(const char* name) { return TempFolder().getChildFile(name).getFullPathName().toStdString(); }

    /// A file of this run of the test: the manager remembers every drawing it read by its path,
    /// for the process's life, so a repeated test reads its drawings under new paths.
    juce::File RunFile(const char* name) const
    {
        mRunFolder.createDirectory();
        return mRunFolder.getChildFile(name);
    }

    juce::File mRunFolder;
    std::string mSavedResources;
    KorvaneImageManager* manager = nullptr;
};

TEST_F(Images, StripFramesDecodeAlone)
{
    for (uint32_t i = 0; i < 3; ++i)
    {
        const juce::Image frame = ReadImageStripFrame(Path("knob.astr"), i);
        ASSERT_TRUE(frame.isValid()) << i;
        EXPECT_EQ(frame.getPixelAt(2, 2).getARGB(), FrameColour(static_cast<int>(i)).getARGB());
    }
    const juce::Image jpeg = ReadImageStripFrame(Path("mixed.astr"), 0);
    ASSERT_TRUE(jpeg.isValid());
    EXPECT_EQ(jpeg.getWidth(), 16);
    EXPECT_EQ(ReadImageStripFrame(Path("mixed.astr"), 1).getPixelAt(0, 0).getARGB(), 0xFF00FF00u);
    QnxTest::LogCapture log({"gui"});
    EXPECT_FALSE(ReadImageStripFrame(Path("knob.astr"), 3).isValid());
    EXPECT_EQ(log.Count("Trying to read bad strip index 3 in file '" + Path("knob.astr") + "' containing 3 images."), 1);
    EXPECT_FALSE(ReadImageStripFrame(Path("nothing.astr"), 0).isValid());
    EXPECT_EQ(log.Count("Failed to read image strip file '" + Path("nothing.astr") + "': "), 1);
}

TEST_F(Images, DamagedStripsGiveNoFrameAndNeverReadOutside)
{
    const std::vector<uint8_t> good = Bytes(TempFolder().getChildFile("knob.astr"));
    const juce::File damaged = TempFolder().getChildFile("damaged.astr");
    auto check = [&](std::vector<uint8_t> bytes, uint32_t frame) {
        Write(damaged, bytes);
        return ReadImageStripFrame(damaged.getFullPathName().toStdString(), frame).isValid();
    };
    std::vector<uint8_t> empty12(good.begin(), good.begin() + 12);
    Put32(empty12, 8, 0);
    EXPECT_FALSE(check(empty12, 0));
    EXPECT_FALSE(check({good.begin(), good.begin() + 22}, 0)); // offset table cut short
    {
        QnxTest::LogCapture log({"gui"});
        EXPECT_FALSE(check({good.begin(), good.begin() + 6}, 0)); // header cut short
        EXPECT_EQ(log.Count("Failed to read image strip file '" + damaged.getFullPathName().toStdString() +
                            "': truncated header"),
                  1);
    }
    std::vector<uint8_t> hugeCount = good;
    Put32(hugeCount, 8, 0xFFFFFFFFu);
    EXPECT_FALSE(check(hugeCount, 0x40000000u)); // 20 + 4 * i must not wrap into the header
    EXPECT_TRUE(check(hugeCount, 0));
    std::vector<uint8_t> pastEnd = good;
    Put32(pastEnd, 20, static_cast<uint32_t>(good.size() + 100));
    EXPECT_FALSE(check(pastEnd, 0));
    std::vector<uint8_t> intoHeader = good;
    Put32(intoHeader, 20, 4);
    EXPECT_FALSE(check(intoHeader, 0));
    std::vector<uint8_t> garbage = good;
    for (size_t i = 32; i < garbage.size(); ++i)
        garbage[i] = 0x5A;
    EXPECT_FALSE(check(garbage, 0));
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[0] = 'X';
    QnxTest::LogCapture quiet({"gui"});
    EXPECT_FALSE(check(wrongMagic, 0));
    EXPECT_EQ(quiet.Count("image strip"), 0); // a foreign file is not this reader's error
}

TEST_F(Images, DamagedImagesAreRefusedWithAReasonWhereverTheyAreRead)
{
    QnxTest::LogCapture log({"gui"});
    // A GIF whose LZW code size is 13 wrote past the toolkit's 4,096-entry table: the host crashed.
    for (const char* damaged : {"png_refused.png", "png_bad_zlib_check.png", "jpeg_refused.jpg", "gif_lzw_code_size_13.gif"})
    {
        const std::string bytes = QnxTest::ReadHostileInput(damaged);
        ASSERT_FALSE(bytes.empty()) << damaged;
        std::string error;
        EXPECT_FALSE(DecodeImageSafely(bytes.data(), bytes.size(), error).isValid()) << damaged;
        EXPECT_EQ(error.rfind("damaged ", 0), 0u) << damaged << ": " << error;
        // Through the image manager, as a skin or a pack image is read.
        EXPECT_FALSE(manager->LoadImage(QnxTest::HostileInputPath(damaged)).isValid()) << damaged;
        EXPECT_EQ(log.Count("The image " + QnxTest::HostileInputPath(damaged) + " is refused: damaged"), 1)
            << log.All();
    }
    for (const char* strip :
         {"imagestrip_truncated_png.astr", "imagestrip_damaged_jpeg.astr", "imagestrip_gif_lzw_code_size_13.astr"})
    {
        EXPECT_FALSE(ReadImageStripFrame(QnxTest::HostileInputPath(strip), 0).isValid()) << strip;
        EXPECT_EQ(log.Count("Failed to read image strip file '" + QnxTest::HostileInputPath(strip) +
                            "': frame 0 is refused: damaged"),
                  1)
            << log.All();
    }
    // An image a drawing embeds goes to the toolkit's decoders: a damaged one is left out.
    const juce::String png = juce::Base64::toBase64(QnxTest::ReadHostileInput("png_refused.png").data(), 5);
    RunFile("embeds.svg").replaceWithText(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"4\" "
        "height=\"4\"><g><image width=\"4\" height=\"4\" xlink:href=\"data:image/png;base64," + png +
        "\"/></g><rect width=\"4\" height=\"4\" fill=\"red\"/></svg>");
    const std::string embeds = RunFile("embeds.svg").getFullPathName().toStdString();
    EXPECT_NE(manager->GetDrawable(embeds), nullptr);
    EXPECT_EQ(log.Count("An image of " + embeds + " is refused: damaged PNG"), 1) << log.All();
    // Drawings go through the checked reader: bytes that are not UTF-8 and a declaration inside
    // the root element (on which the toolkit's own parser never returned) are refused, once.
    RunFile("hangs.svg").replaceWithText("<svg><?xml a?>x");
    const char cut[] = "<svg><text>\xE2\x82</text></svg>";
    RunFile("cut.svg").replaceWithData(cut, sizeof(cut) - 1);
    for (const char* refused : {"hangs.svg", "cut.svg"})
    {
        const std::string path = RunFile(refused).getFullPathName().toStdString();
        EXPECT_EQ(manager->GetDrawable(path), nullptr) << refused;
        EXPECT_EQ(manager->GetDrawable(path), nullptr) << refused;
        EXPECT_EQ(log.Count("drawable image was not found : " + path), 1) << log.All();
    }
    EXPECT_EQ(log.Count("not valid UTF-8"), 1) << log.All();
}

TEST_F(Images, DrawingsTheToolkitsReaderWouldNotSurviveAreRefusedOnce)
{
    // A "use" naming itself overflowed the stack; a long dashed line took gigabytes; coordinates
    // beyond the int range, and a transform whose inverse takes the clip beyond it (also through
    // a factor that is no number), overflowed the toolkit's rectangles; text stretched 25 times
    // made its edge table copy a line onto itself.
    QnxTest::LogCapture log({"gui"});
    const std::pair<const char*, const char*> cases[] = {
        {"svg_use_refers_to_itself.svg", "the reference to \"#u\" leads back to itself"},
        {"svg_long_dashed_line_memory.svg", "of \"x1\" in <line> is beyond"},
        {"svg_text_x_1e10.svg", "of \"x\" in <text> is beyond"},
        {"svg_rect_width_1e12.svg", "of \"width\" in <rect> is beyond"},
        {"svg_singular_transform_text.svg", "<g> is squeezed by a factor of 0"},
        {"svg_transform_non_numeric_scale_factor.svg", "<g> is squeezed by a factor of 0"},
        {"svg_text_scale_25_edgetable_memcpy_overlap.svg", "<text> is stretched 25 times"},
    };
    for (const auto& [name, why] : cases)
    {
        const std::string bytes = QnxTest::ReadHostileInput(name);
        ASSERT_FALSE(bytes.empty()) << name;
        const juce::File copy = RunFile(name);
        ASSERT_TRUE(copy.replaceWithData(bytes.data(), bytes.size())) << name;
        const std::string path = copy.getFullPathName().toStdString();
        const int told = log.Count(why); // two drawings may be refused for the same reason
        EXPECT_EQ(manager->GetDrawable(path), nullptr) << name;
        EXPECT_EQ(manager->GetDrawable(path), nullptr) << name;
        EXPECT_EQ(log.Count("drawable image was not found : " + path + " (the drawing is refused: "), 1) << log.All();
        EXPECT_EQ(log.Count(why), told + 1) << name << ": " << log.All();
    }
}

TEST_F(Images, GoodImagesDecodeAsTheToolkitDecodesThem)
{
    juce::Image translucent(juce::Image::ARGB, 3, 2, true);
    translucent.setPixelAt(0, 0, juce::Colour(0x80FF4020));
    translucent.setPixelAt(2, 1, juce::Colour(0xFF10E0A0));
    juce::Image opaque(juce::Image::RGB, 5, 3, false);
    opaque.clear(opaque.getBounds(), juce::Colour(0xFF3366CC));
    struct Case
    {
        const char* name;
        const juce::Image& image;
        bool jpeg;
    };
    for (const Case& c : {Case {"translucent png", translucent, false}, Case {"opaque png", opaque, false},
                          Case {"jpeg", opaque, true}})
    {
        juce::MemoryOutputStream encoded;
        if (c.jpeg)
            juce::JPEGImageFormat().writeImageToStream(c.image, encoded);
        else
            juce::PNGImageFormat().writeImageToStream(c.image, encoded);
        std::string error;
        const juce::Image ours = DecodeImageSafely(encoded.getData(), encoded.getDataSize(), error);
        const juce::Image toolkit = juce::ImageFileFormat::loadFrom(encoded.getData(), encoded.getDataSize());
        ASSERT_TRUE(ours.isValid()) << c.name << ": " << error;
        ASSERT_TRUE(toolkit.isValid()) << c.name;
        EXPECT_EQ(ours.getFormat(), toolkit.getFormat()) << c.name;
        ASSERT_EQ(ours.getBounds(), toolkit.getBounds()) << c.name;
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                EXPECT_EQ(ours.getPixelAt(x, y).getARGB(), toolkit.getPixelAt(x, y).getARGB())
                    << c.name << " at " << x << "," << y;
    }
    // GIFs (opaque, with a transparent colour, interlaced) decode as the toolkit's reader decodes
    // the files it survives.
    for (const char* base64 :
         {"R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7",
          "R0lGODlhBQADAPEAAP9AIDNmzBDgoAAAACH5BAAAAAAALAAAAAAFAAMAAAIEjA+nUgA7",
          "R0lGODlhBAAEAPEAAP8AAAD/AAAA/wAAACH5BAEAAAMALAAAAAAEAAQAAAIFxH6CO1EAOw==",
          "R0lGODlhCQARAPMAAPcACNcAKLcASJcAaGgAl0gAtygA1wgA94AAgAAAAAAAAAAAAAAAAAAAAAAAAAAAACH5BAAAAAAALAAAAAAJABEA"
          "QAQ0EMg5ybD4ns25CEIIhkZhmqURrCw7vDBMzDRt3DhO7W0vDKFfMEasGQknZGGWa24MnYMhAgA7"})
    {
        juce::MemoryBlock gif;
        juce::MemoryOutputStream gifStream(gif, false);
        ASSERT_TRUE(juce::Base64::convertFromBase64(gifStream, base64));
        gifStream.flush();
        std::string error;
        const juce::Image ours = DecodeImageSafely(gif.getData(), gif.getSize(), error);
        const juce::Image toolkit = juce::ImageFileFormat::loadFrom(gif.getData(), gif.getSize());
        ASSERT_TRUE(ours.isValid()) << base64 << ": " << error;
        ASSERT_TRUE(toolkit.isValid()) << base64;
        EXPECT_EQ(ours.getFormat(), toolkit.getFormat()) << base64;
        ASSERT_EQ(ours.getBounds(), toolkit.getBounds()) << base64;
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                EXPECT_EQ(ours.getPixelAt(x, y).getARGB(), toolkit.getPixelAt(x, y).getARGB())
                    << base64 << " at " << x << "," << y;
    }
    // What is no image is refused.
    std::string error;
    EXPECT_FALSE(DecodeImageSafely("BM\x01\x02", 4, error).isValid());
    EXPECT_EQ(error, "not a PNG, JPEG or GIF image");
}

TEST_F(Images, AGifWithAnyCodeSizeOrAnyDamagedByteIsDecodedOrRefusedNeverOverrun)
{
    juce::MemoryBlock good;
    juce::MemoryOutputStream goodStream(good, false);
    ASSERT_TRUE(juce::Base64::convertFromBase64(
        goodStream, "R0lGODlhCQARAPMAAPcACNcAKLcASJcAaGgAl0gAtygA1wgA94AAgAAAAAAAAAAAAAAAAAAAAAAAAAAAACH5BAAAAAAALAAAAAAJ"
                    "ABEAQAQ0EMg5ybD4ns25CEIIhkZhmqURrCw7vDBMzDRt3DhO7W0vDKFfMEasGQknZGGWa24MnYMhAgA7"));
    goodStream.flush();
    const auto* begin = static_cast<const uint8_t*>(good.getData());
    const std::vector<uint8_t> bytes(begin, begin + good.getSize());
    // The LZW code size stands right behind the 10 bytes of the image descriptor (',' ...).
    const std::size_t descriptor = 0x45;
    ASSERT_EQ(bytes[descriptor], ',');
    ASSERT_EQ(bytes[descriptor + 10], 4);
    std::string error;
    for (const uint8_t codeSize : {9, 11, 12, 13, 14, 16, 20, 30, 255})
    {
        std::vector<uint8_t> damaged = bytes;
        damaged[descriptor + 10] = codeSize;
        EXPECT_FALSE(DecodeImageSafely(damaged.data(), damaged.size(), error).isValid()) << int(codeSize);
        EXPECT_EQ(error.rfind("damaged GIF: ", 0), 0u) << int(codeSize) << ": " << error;
    }
    // Every byte changed and every length cut: a damaged file is refused or decodes, whole.
    for (std::size_t at = 0; at < bytes.size(); ++at)
    {
        for (const uint8_t value : {0x00, 0x01, 0x0C, 0x7F, 0x80, 0xFF})
        {
            std::vector<uint8_t> damaged = bytes;
            damaged[at] = value;
            const juce::Image image = DecodeImageSafely(damaged.data(), damaged.size(), error);
            if (image.isValid())
            {
                EXPECT_TRUE(image.getWidth() > 0 && image.getHeight() > 0);
            }
            else
            {
                EXPECT_FALSE(error.empty());
            }
        }
        // Only the trailer after the image may be missing.
        if (at + 1 < bytes.size())
        {
            EXPECT_FALSE(DecodeImageSafely(bytes.data(), at, error).isValid()) << at;
        }
    }
}

TEST_F(Images, HeaderSizes)
{
    EXPECT_EQ(ReadImageFileSize(Path("frame0.png")), std::make_pair(8u, 6u));
    EXPECT_EQ(ReadImageFileSize(Path("frame.jpg")), std::make_pair(16u, 4u));
    EXPECT_EQ(ReadImageFileSize(Path("knob.astr")), std::make_pair(8u, 6u));
    const juce::File gif = TempFolder().getChildFile("tiny.gif");
    std::vector<uint8_t> gifBytes = {'G', 'I', 'F', '8', '9', 'a', 0x20, 0x01, 0x10, 0x00};
    gifBytes.resize(30, 0);
    Write(gif, gifBytes);
    EXPECT_EQ(ReadImageFileSize(gif.getFullPathName().toStdString()), std::make_pair(288u, 16u));
    const juce::File tiny = TempFolder().getChildFile("tiny.png");
    const std::vector<uint8_t> png = Bytes(TempFolder().getChildFile("frame0.png"));
    Write(tiny, std::vector<uint8_t>(png.begin(), png.begin() + 23));
    EXPECT_FALSE(ReadImageFileSize(tiny.getFullPathName().toStdString()).has_value());
    std::vector<uint8_t> jpeg = Bytes(TempFolder().getChildFile("frame.jpg"));
    // Progressive frame marker: still found.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            jpeg[i + 1] = 0xC2;
            break;
        }
    const juce::File progressive = TempFolder().getChildFile("progressive.jpg");
    Write(progressive, jpeg);
    EXPECT_EQ(ReadImageFileSize(progressive.getFullPathName().toStdString()), std::make_pair(16u, 4u));
    std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + 40);
    Write(progressive, cut);
    EXPECT_FALSE(ReadImageFileSize(progressive.getFullPathName().toStdString()).has_value());
}

TEST_F(Images, StripReferencesAndNumberedSeries)
{
    // Widgets name images by their resolved paths (folder + name as written).
    std::string resolved;
    ASSERT_TRUE(manager->ResolveImagePath("knob.png[3]", resolved, true, true));
    EXPECT_EQ(resolved, Path("knob.png[3]"));
    const juce::Image third = manager->LoadImage(resolved);
    ASSERT_TRUE(third.isValid());
    EXPECT_EQ(third.getPixelAt(1, 1).getARGB(), FrameColour(2).getARGB());
    const juce::Image numbered = manager->LoadImage(Path("btn.png[2]"));
    ASSERT_TRUE(numbered.isValid());
    EXPECT_EQ(numbered.getPixelAt(1, 1).getARGB(), FrameColour(3).getARGB());
    QnxTest::LogCapture log({"gui"});
    EXPECT_FALSE(manager->LoadImage(Path("knob.png[0]")).isValid());
    EXPECT_EQ(log.Count("image was not found : " + Path("knob.astr") + "(" + Path("knob.png") + ")"), 1);
    EXPECT_FALSE(manager->LoadImage(Path("knob.png[0]")).isValid()); // a miss is not remembered
    EXPECT_EQ(log.Count("image was not found : " + Path("knob.astr")), 2);
    EXPECT_FALSE(manager->LoadImage(Path("knob.png[abc]")).isValid());
    EXPECT_EQ(log.Count("[KorvaneImageManager] Cannot load specific image from strip file defined as " +
                        Path("knob.png[abc]")),
              1);
    EXPECT_FALSE(manager->LoadImage(Path("knob.png[99999999999999999999]")).isValid());
    EXPECT_FALSE(manager->LoadImage("knob.png]").isValid());
    EXPECT_TRUE(manager->LoadImage("knob.png").isValid());
    EXPECT_GE(manager->GetTotalLoadTime(), 0);
}

TEST_F(Images, HandedOutImagesOutliveTheCache)
{
    juce::Image frame = manager->GetImageFromStrip(Path("knob.png"), 1);
    ASSERT_TRUE(frame.isValid());
    EXPECT_EQ(manager->GetImageFromStrip(Path("knob.png"), 1).getPixelData(), frame.getPixelData());
    manager->ReloadImage("knob.png");
    juce::Image single = *manager->FindImage("knob.png");
    manager->ClearCache(); // another instance rebuilding its view
    EXPECT_FALSE(manager->FindImage("knob.png").has_value());
    EXPECT_TRUE(frame.isValid());
    EXPECT_EQ(frame.getPixelAt(1, 1).getARGB(), FrameColour(0).getARGB());
    EXPECT_EQ(single.getWidth(), 3);
}

TEST_F(Images, SizeSubstitutionAndResolution)
{
    manager->SetSize("big");
    std::string path;
    ASSERT_TRUE(manager->ResolveImagePath("__SIZE__/a.png", path, false, true));
    EXPECT_EQ(path, TempFolder().getFullPathName().toStdString() + "/__SIZE__/a.png");
    manager->ReloadImage("__SIZE__/a.png");
    EXPECT_EQ(manager->FindImage("__SIZE__/a.png")->getWidth(), 5);
    std::string stripPath;
    ASSERT_TRUE(manager->ResolveImagePath("knob.png", stripPath, true, true));
    EXPECT_EQ(manager->GetStripFileName("skin/knob.png"), "skin/knob.astr");
    EXPECT_EQ(manager->GetStripFileName("skin/knob.astr"), "skin/knob.astr");
    std::string missing = "unchanged";
    EXPECT_FALSE(manager->ResolveImagePath("nothing.png", missing, true, false));
    EXPECT_EQ(missing, "unchanged");
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(manager->GetImageSize(Path("knob.png"), 1, w, h));
    EXPECT_EQ(w, 8u);
    manager->SetSize("");
}

TEST_F(Images, CaseCheck)
{
    manager->SetCaseCheckEnabled(true);
    std::string path;
    try
    {
        manager->ResolveImagePath(Path("Knob.png"), path, false, true);
        // The file system may be case-insensitive; on Linux it is not and the file is not found.
    }
    catch (const CException&)
    {
    }
    EXPECT_NO_THROW(manager->ResolveImagePath("knob.png", path, false, true));
    EXPECT_EQ(manager->GetCheckedCount(), 1u);
    try
    {
        CaseChecker::CheckPathCase(Path("KNOB.png"));
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("doesn't have the right case: expected knob.png"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(CaseChecker::CheckPathCase(Path("none.png")), CException);
    manager->SetCaseCheckEnabled(false);
    EXPECT_EQ(manager->GetCheckedCount(), 0u);
}

TEST_F(Images, RemoveAndDrawables)
{
    manager->ReloadImage("knob.png");
    manager->ReloadImage(Path("knob.png"));
    manager->ReloadImage("btn1.png");
    manager->RemoveImage("a/b/knob.png");
    EXPECT_FALSE(manager->FindImage("knob.png").has_value());
    EXPECT_FALSE(manager->FindImage(Path("knob.png")).has_value());
    EXPECT_TRUE(manager->FindImage("btn1.png").has_value());
    EXPECT_EQ(manager->GetDrawable("bad.svg"), nullptr);
    EXPECT_EQ(manager->GetDrawable("bad.svg"), nullptr);
    EXPECT_EQ(manager->GetDrawable("missing.svg"), nullptr);
}
} // namespace
