// The sample widgets: the loader's checks and clears, the drop target's filters and signals, the
// waveform's display data, the markers' rules and gestures, the memory and its viewer, and the
// mini file browser's folders.

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "widgets/GeneralWidgetTestSupport.h"
#include "SampleTestFiles.h"
#include "SampleWidgetTestSupport.h"

#include "Samples/sndfile_wrapper.h"
#include "widgets/MenuRunner.h"
#include "widgets/samples/FileDropTarget.h"
#include "widgets/samples/MiniFileBrowser.h"
#include "widgets/samples/MultiSampleMemory.h"
#include "widgets/samples/SampleLoader.h"
#include "widgets/samples/SampleMarker.h"
#include "widgets/samples/SampleViewer.h"
#include "widgets/samples/SampleWaveformViewer.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Korvane::JuceKorvaneLib;
using namespace SampleWidgetSupport;
namespace fs = std::filesystem;

namespace
{
juce::MouseEvent GeneralMouse(juce::Component& component, int x, int y)
{
    return GeneralWidgetTest::MouseAt(component, {static_cast<float>(x), static_cast<float>(y)});
}

std::vector<std::string> GetMenuTexts(MiniFileBrowser& browser)
{
    return GetMenuItemTexts(browser.BuildMenu());
}

class SampleWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tests::EnsureJuce();
        mFolder = QnxTest::UniqueTempFolder("qnx_samplewidgets_");
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        sndfile_library::SetLibraryPath("");
        std::error_code ec;
        fs::remove_all(mFolder, ec);
    }
    std::string Wav(const std::string& name, int channels, int64_t frames, int rate = 48000)
    {
        SampleTestFiles::WriteSineWav(mFolder / name, channels, frames, rate);
        return (mFolder / name).string();
    }
    std::unique_ptr<SampleLoader> Loader(RecordingSamples& samples, bool shortName = false)
    {
        DUI::ParamAttributesWithExpectedNames attributes;
        attributes.expectedNames = {"sample-object", "sample-short-name"};
        attributes.ids = shortName ? std::vector<uint32_t> {1, 2} : std::vector<uint32_t> {1};
        attributes.names = shortName ? std::vector<std::string> {"sample-object", "sample-short-name"}
                                     : std::vector<std::string> {"sample-object"};
        attributes.generator = &mParams;
        mParams.params[1] = DataParam("Sample", 256);
        mParams.params[2] = DataParam("Short", 8);
        mParams.params[2].data.assign(8, '\0');
        auto loader = std::make_unique<SampleLoader>("Loader", &samples, std::move(attributes));
        loader->mShowMessagePopup = false;
        return loader;
    }

    fs::path mFolder;
    Generator mParams;
};
} // namespace

TEST_F(SampleWidgetTest, ACheckedFileIsLoadedOnlyWithinItsDurationLimits)
{
    RecordingSamples samples;
    auto loader = Loader(samples);
    loader->mMaxDuration = 2000;
    EXPECT_FALSE(loader->LoadCheckedSample(Wav("long.wav", 1, 3 * 48000)));
    EXPECT_EQ(loader->GetLastRefusal(), "Sample is longer than 2 seconds ");
    EXPECT_TRUE(samples.loads.empty()) << "a refused file changes nothing";
    EXPECT_TRUE(loader->LoadCheckedSample(Wav("exact.wav", 1, 2 * 48000)));
    ASSERT_EQ(samples.loads.size(), 1u);

    // Nothing is checked on the description of the file checked before.
    EXPECT_FALSE(loader->LoadCheckedSample(""));
    EXPECT_EQ(samples.loads.size(), 1u);
    std::ofstream(mFolder / "empty.wav") << "";
    EXPECT_FALSE(loader->LoadCheckedSample((mFolder / "empty.wav").string()));
    EXPECT_EQ(loader->GetLastRefusal().rfind("An error happened while opening the sample. ", 0), 0u);

    // Without libsndfile the check refuses, and nothing leaves the slot.
    sndfile_library::SetLibraryPath((mFolder / "none.so").string());
    EXPECT_NO_THROW(EXPECT_FALSE(loader->LoadCheckedSample(Wav("ok.wav", 1, 100))));
    EXPECT_NE(loader->GetLastRefusal().find("unable to load libsndfile"), std::string::npos);

    const std::tuple<uint64_t, uint64_t, uint64_t, const char*> texts[] = {
        {100, 1500, 9000, "Sample is shorter than 1.5 seconds "}, {100, 500, 9000, "Sample is shorter than 0.5 seconds "},
        {100, 1000, 9000, "Sample is shorter than 1 seconds "},   {20000, 0, 10000, "Sample is longer than 10 seconds "},
        {3000, 0, 2500, "Sample is longer than 2 seconds "}};
    for (const auto& [duration, min, max, text] : texts)
        EXPECT_EQ(ISampleLoader::DurationRefusal(duration, min, max), text);
}

TEST_F(SampleWidgetTest, TheLoaderNamesItsSampleAndClearsItOnlyForItsOwnFileOrFolder)
{
    RecordingSamples samples;
    auto loader = Loader(samples, true);
    loader->SetSample("/x/Kick/longer name.wav", 1);
    EXPECT_EQ(mParams.params[2].data, std::string("longer n")) << "cut to the parameter's size";
    loader->SetSample("/x/Kick/bd.wav", 1);
    EXPECT_EQ(mParams.params[2].data, std::string("bd\0\0\0\0\0\0", 8));

    // A deleted folder clears the sample inside it, never one whose path only contains its text.
    loader->ClearIfMatch("/y/Kick", true, 1);
    loader->ClearIfMatch("/x/Kic", true, 1);
    loader->ClearIfMatch("/x/Kick/bd", false, 1);
    EXPECT_EQ(samples.stored[1], "/x/Kick/bd.wav");
    loader->ClearIfMatch("/x", true, 1);
    EXPECT_EQ(samples.stored[1], "");
    loader->SetSample("/x/Kick/bd.wav", 1);
    loader->ClearIfMatch("/x/Kick/bd.wav", false, 1);
    EXPECT_EQ(samples.stored[1], "");

    // A replacement manager takes the loader; the old one no longer holds it.
    RecordingSamples other;
    loader->SamplesManagerReplaced(&samples, &other);
    EXPECT_FALSE(samples.HasListener(loader.get()));
    EXPECT_TRUE(other.HasListener(loader.get()));
}

TEST_F(SampleWidgetTest, TheDropTargetFiltersItsDragsAndTellsItsDrops)
{
    EXPECT_EQ(FileDropTarget::WildcardToRegex("*.wav;*.aif"), ".*\\.wav|.*\\.aif");
    fs::create_directories(mFolder / "Kit");
    const std::string kick = Wav("Kit/kick.wav", 1, 10), loud = Wav("Kit/LOUD.WAV", 1, 10);
    FileDropTargetAttributes attributes;
    attributes.filter = std::regex(FileDropTarget::WildcardToRegex("*.wav"));
    FileDropTarget target("Drop", attributes);
    const auto list = [](std::initializer_list<std::string> paths) {
        juce::StringArray array;
        for (const auto& p : paths)
            array.add(juce::String(p));
        return array;
    };
    EXPECT_TRUE(target.isInterestedInFileDrag(list({kick})));
    EXPECT_FALSE(target.isInterestedInFileDrag(list({loud}))) << "the match is case-sensitive";
    EXPECT_FALSE(target.isInterestedInFileDrag(list({kick, kick}))) << "one item only";
    EXPECT_FALSE(target.isInterestedInFileDrag(list({(mFolder / "Kit").string()}))) << "no folder";
    EXPECT_FALSE(target.isInterestedInFileDrag(list({"/dev/null"})));
    // A path whose status cannot be read is refused without throwing out of the callback.
    fs::create_directories(mFolder / "locked");
    fs::permissions(mFolder / "locked", fs::perms::none);
    EXPECT_NO_THROW(EXPECT_FALSE(target.isInterestedInFileDrag(list({(mFolder / "locked" / "x.wav").string()}))));
    fs::permissions(mFolder / "locked", fs::perms::owner_all);

    target.SetText("Drop here");
    target.UpdateAfterChildrenLoading();
    target.fileDragEnter(list({kick}), 0, 0);
    EXPECT_EQ(target.GetText(), "");
    target.filesDropped(list({kick, loud}), 3, 4);
    EXPECT_EQ(target.GetText(), "Drop here") << "the text before the drag comes back";
}

TEST_F(SampleWidgetTest, TheWaveformKeepsItsDisplayWithinTheSampleAndTheWidth)
{
    const std::string file = Wav("wave.wav", 2, 4800);
    mParams.params[5] = DataParam("Path", 260);
    SampleWaveformViewer viewer("Wave", &mParams, 5);
    viewer.setSize(0, 50);
    // The processor path ends with a zero byte: the path stops there.
    mParams.params[5].data = file + std::string(1, '\0');
    viewer.UpdateViewFromModel(5);
    EXPECT_EQ(viewer.GetPath(), file);
    viewer.timerCallback(SampleWaveformViewer::kLoadTimer);
    EXPECT_EQ(viewer.GetSampleLength(), 4800.0);
    EXPECT_TRUE(viewer.GetDisplay().upper.empty()) << "nothing is sized from a width of 0";
    viewer.setSize(100, 50);
    viewer.UpdateDisplayData();
    EXPECT_EQ(viewer.GetDisplay().upper.size(), 99u);
    EXPECT_FALSE(viewer.GetDisplay().lineMode);
    viewer.SetZoom(0.01, 0.5);
    EXPECT_TRUE(viewer.GetDisplay().lineMode);
    viewer.SetZoom(3.0, -1.0);
    EXPECT_FALSE(viewer.GetDisplay().lineMode) << "a window outside the sample is brought back into it";
    EXPECT_EQ(viewer.GetDisplay().upper.size(), 99u);

    // A file of three channels is refused and shows nothing.
    mParams.params[5].data = Wav("three.wav", 3, 100);
    viewer.UpdateViewFromModel(5);
    viewer.timerCallback(SampleWaveformViewer::kLoadTimer);
    EXPECT_TRUE(viewer.GetDisplay().upper.empty());
}

TEST(SamplePeakPyramidTest, EveryRangeHasTheExtremesOfItsFrames)
{
    // Lengths around the block sizes of the levels, a peak in a partial last block, ranges that
    // start and end inside, on and across block edges.
    for (const std::size_t count : {1u, 15u, 16u, 17u, 255u, 256u, 4097u, 70000u})
    {
        std::vector<float> frames(count);
        for (std::size_t i = 0; i < count; ++i)
            frames[i] = static_cast<float>((i * 7919u) % 1009u) / 1009.0f - 0.5f;
        frames[count - 1] = 2.0f;
        frames[count / 2] = -3.0f;
        PeakPyramid peaks;
        peaks.Build(frames);
        std::vector<std::pair<std::size_t, std::size_t>> ranges = {{0, count}, {count - 1, count}, {0, 1}};
        for (std::size_t first = 0; first < count; first += 1 + first / 3)
            for (const std::size_t length : {1u, 2u, 15u, 16u, 17u, 31u, 257u, 4096u, 4111u})
                if (first + length <= count)
                    ranges.emplace_back(first, first + length);
        for (const auto& [first, last] : ranges)
        {
            const auto [low, high] = std::minmax_element(frames.begin() + static_cast<std::ptrdiff_t>(first),
                                                         frames.begin() + static_cast<std::ptrdiff_t>(last));
            const auto found = peaks.Range(frames, first, last);
            ASSERT_EQ(found.first, *low) << count << ": " << first << ".." << last;
            ASSERT_EQ(found.second, *high) << count << ": " << first << ".." << last;
        }
    }
}

TEST_F(SampleWidgetTest, AMarkerDragIsOneGesturePerParameterAndKeepsTheMarkersApart)
{
    for (uint32_t id = 11; id <= 14; ++id)
        mParams.params[id] = FloatParam(id == 12 || id == 14 ? 1.0f : 0.0f);
    auto marker = std::make_unique<SampleMarker>("Marker", &mParams, std::vector<uint32_t> {11, 12, 13, 14});
    for (int role = 0; role < 4; ++role)
        marker->mRoles[static_cast<std::size_t>(role)] = role;
    marker->mMinLoopFrames = 100;
    marker->SetSampleLength(1000);
    EXPECT_FLOAT_EQ(marker->GetMinimumGap(), 0.1f);
    marker->SetSampleLength(50);
    EXPECT_FLOAT_EQ(marker->GetMinimumGap(), 1.0f);
    marker->SetSampleLength(0);
    EXPECT_FLOAT_EQ(marker->GetMinimumGap(), 0.0f);
    marker->SetSampleLengthAndRate(44100.0, 44100.0);
    EXPECT_NEAR(marker->GetMinimumGap(), 0.001f, 1e-6f);
    marker->mMinLoopFrames = 0;
    marker->SetSampleLength(1000);

    marker->setSize(1000, 100);
    marker->UpdateLayout();
    // Hover the sample start, drag it past the loop start: the loop start goes with it.
    marker->mouseMove(GeneralMouse(*marker, 2, 5));
    ASSERT_EQ(marker->GetHovered(), SampleMarker::kSampleStart);
    marker->mouseDown(GeneralMouse(*marker, 2, 5));
    EXPECT_EQ(mParams.params[11].openEdits, 1);
    marker->mouseDrag(GeneralMouse(*marker, 300, 5));
    marker->mouseDrag(GeneralMouse(*marker, 400, 5));
    EXPECT_NEAR(mParams.params[11].value, 0.4f, 1e-3f);
    EXPECT_NEAR(mParams.params[13].value, 0.4f, 1e-3f);
    marker->mouseUp(GeneralMouse(*marker, 400, 5));
    for (uint32_t id = 11; id <= 14; ++id)
    {
        EXPECT_EQ(mParams.params[id].openEdits, 0) << id;
        EXPECT_EQ(mParams.params[id].edits, 1) << id;
    }
    // A zoom window of zero width moves nothing and divides nothing.
    marker->SetZoom(0.0, 0.5);
    EXPECT_TRUE(std::isfinite(marker->PixelOf(0.7f)));
    // A gesture still open when the widget goes is ended.
    marker->mouseMove(GeneralMouse(*marker, 500, 5));
    marker->mouseDown(GeneralMouse(*marker, 500, 5));
    marker.reset();
    for (uint32_t id = 11; id <= 14; ++id)
        EXPECT_EQ(mParams.params[id].openEdits, 0) << id;
}

namespace
{
/// A marker 1000 × 100 over parameters 11 … 14 (sample start, end, loop start, loop end at 0, 1,
/// 0, 1) and a sample of 1000 frames whose shortest loop is `minLoopFrames` of them.
std::unique_ptr<SampleMarker> LaidOutMarker(Generator& params, int minLoopFrames)
{
    for (uint32_t id = 11; id <= 14; ++id)
        params.params[id] = FloatParam(id == 12 || id == 14 ? 1.0f : 0.0f);
    auto marker = std::make_unique<SampleMarker>("Marker", &params, std::vector<uint32_t> {11, 12, 13, 14});
    for (int role = 0; role < 4; ++role)
        marker->mRoles[static_cast<std::size_t>(role)] = role;
    marker->mMinLoopFrames = minLoopFrames;
    marker->SetSampleLength(1000);
    marker->setSize(1000, 100);
    marker->UpdateLayout();
    return marker;
}
} // namespace

// x(P) = (P − zoom start) × 1000 ÷ zoom length; s = 0.15 × 100 = 15. The start handle points right
// from the top, the end handle left; the loop handles sit in the bottom corners ("half") or point
// into the sample at (1 − 0.15 ÷ 2) × 100 = 92.5 ("full").
TEST_F(SampleWidgetTest, MarkerHandlesLieAtTheMarkersPixelsScaledByTheHeightRatio)
{
    auto marker = LaidOutMarker(mParams, 0);
    marker->ApplyMarkerValue(11, false, 0.2f);
    marker->ApplyMarkerValue(13, false, 0.3f);
    using T = SampleMarker::Triangle;
    const std::pair<int, T> half[] = {
        {SampleMarker::kSampleStart, T {{{200.0f, 15.0f}, {215.0f, 7.5f}, {200.0f, 0.0f}}}},
        {SampleMarker::kSampleEnd, T {{{1000.0f, 15.0f}, {985.0f, 7.5f}, {1000.0f, 0.0f}}}},
        {SampleMarker::kLoopStart, T {{{300.0f, 85.0f}, {300.0f, 100.0f}, {315.0f, 100.0f}}}},
        {SampleMarker::kLoopEnd, T {{{1000.0f, 85.0f}, {1000.0f, 100.0f}, {985.0f, 100.0f}}}},
    };
    for (const auto& [m, triangle] : half)
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            EXPECT_NEAR(marker->GetHandle(m)[corner].x, triangle[corner].x, 1e-3f) << "marker " << m << " corner " << corner;
            EXPECT_NEAR(marker->GetHandle(m)[corner].y, triangle[corner].y, 1e-3f) << "marker " << m << " corner " << corner;
        }
    marker->mLoopShape = 1;
    marker->RebuildHandles();
    EXPECT_NEAR(marker->GetHandle(SampleMarker::kLoopStart)[2].y, 92.5f, 1e-3f);
    EXPECT_NEAR(marker->GetHandle(SampleMarker::kLoopEnd)[2].x, 985.0f, 1e-3f);
    // Zoomed on 0.25 … 0.75: a position moves by 2000 pixels per sample.
    marker->SetZoom(0.5, 0.25);
    EXPECT_NEAR(marker->PixelOf(0.5f), 500.0f, 1e-3f);
    EXPECT_NEAR(marker->PixelOf(0.2f), -100.0f, 1e-3f);
    EXPECT_NEAR(marker->GetHandle(SampleMarker::kSampleStart)[0].x, -100.0f, 1e-3f);
}

// Gap 0.1 (100 of 1000 frames). Each case starts from 0, 1, 0, 1.
TEST_F(SampleWidgetTest, AMarkerValueKeepsTheMarkersInOrderAndTheGapApart)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        float value;
        std::array<float, 4> positions; // S, E, LS, LE afterwards
    };
    const Case cases[] = {
        {"the start stops a gap before the end and carries the loop start", 11, 0.95f, {0.9f, 1.0f, 0.9f, 1.0f}},
        {"a start below 0 is 0", 11, -0.5f, {0.0f, 1.0f, 0.0f, 1.0f}},
        {"the end stops a gap after the start and carries the loop end", 12, 0.05f, {0.0f, 0.1f, 0.0f, 0.1f}},
        {"the loop start stops a gap before the loop end", 13, 0.95f, {0.0f, 1.0f, 0.9f, 1.0f}},
        {"the loop end stops a gap after the loop start", 14, 0.02f, {0.0f, 1.0f, 0.0f, 0.1f}},
        {"the loop end stops at the sample end", 14, 1.5f, {0.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        auto marker = LaidOutMarker(mParams, 100);
        ASSERT_FLOAT_EQ(marker->GetMinimumGap(), 0.1f);
        marker->ApplyMarkerValue(c.id, false, c.value);
        for (int m = 0; m < 4; ++m)
        {
            EXPECT_NEAR(marker->GetPosition(m), c.positions[static_cast<std::size_t>(m)], 1e-6f) << c.name << ", marker " << m;
            EXPECT_NEAR(mParams.params[11 + static_cast<uint32_t>(m)].value, c.positions[static_cast<std::size_t>(m)], 1e-6f)
                << c.name << ", parameter of marker " << m;
        }
    }
    auto marker = LaidOutMarker(mParams, 100);
    Tests::CallSlot(*marker, "DeactivateConstraints");
    marker->ApplyMarkerValue(11, false, 0.5f);
    EXPECT_EQ(marker->GetPosition(SampleMarker::kSampleStart), 0.0f) << "constraints off: nothing moves";
    EXPECT_EQ(mParams.params[11].value, 0.0f);
}

TEST_F(SampleWidgetTest, MarkerDragsPushTheLoopAndCarryItsSize)
{
    // The start dragged to 0.4 with the loop end at 0.45: the loop start goes to 0.4, the loop end
    // to 0.4 + the gap 0.1.
    auto marker = LaidOutMarker(mParams, 100);
    marker->ApplyMarkerValue(14, false, 0.45f);
    marker->mouseMove(GeneralMouse(*marker, 2, 5));
    ASSERT_EQ(marker->GetHovered(), SampleMarker::kSampleStart);
    marker->mouseDown(GeneralMouse(*marker, 2, 5));
    marker->mouseDrag(GeneralMouse(*marker, 400, 5));
    marker->mouseUp(GeneralMouse(*marker, 400, 5));
    EXPECT_NEAR(mParams.params[11].value, 0.4f, 1e-6f);
    EXPECT_NEAR(mParams.params[13].value, 0.4f, 1e-6f);
    EXPECT_NEAR(mParams.params[14].value, 0.5f, 1e-6f);

    // Preserve loop size: a loop of 0.3 from 0.2 dragged to 0.4 ends at 0.7; dragged to 0.9 its end
    // stops at the sample end 1 and its start a gap before that.
    marker = LaidOutMarker(mParams, 100);
    marker->mPreserveLoopSize = true;
    mParams.params[13].value = 0.2f;
    mParams.params[14].value = 0.5f;
    marker->UpdateViewFromModel(14);
    marker->mouseMove(GeneralMouse(*marker, 202, 95));
    ASSERT_EQ(marker->GetHovered(), SampleMarker::kLoopStart);
    marker->mouseDown(GeneralMouse(*marker, 202, 95));
    marker->mouseDrag(GeneralMouse(*marker, 400, 95));
    EXPECT_NEAR(mParams.params[13].value, 0.4f, 1e-6f);
    EXPECT_NEAR(mParams.params[14].value, 0.7f, 1e-6f);
    marker->mouseDrag(GeneralMouse(*marker, 900, 95));
    EXPECT_NEAR(mParams.params[13].value, 0.9f, 1e-6f);
    EXPECT_NEAR(mParams.params[14].value, 1.0f, 1e-6f);
    marker->mouseUp(GeneralMouse(*marker, 900, 95));
}

TEST_F(SampleWidgetTest, MarkersOnTopOfEachOtherHoverTheOneThatCanMoveAway)
{
    // Start and end both at 0 (no gap): the end is picked, so dragging right separates them.
    auto marker = LaidOutMarker(mParams, 0);
    marker->ApplyMarkerValue(12, false, 0.0f);
    marker->mouseMove(GeneralMouse(*marker, 2, 5));
    EXPECT_EQ(marker->GetHovered(), SampleMarker::kSampleEnd);
    // The loop start on the loop end and on the sample start: the loop end is picked.
    marker = LaidOutMarker(mParams, 0);
    marker->ApplyMarkerValue(14, false, 0.0f);
    marker->mouseMove(GeneralMouse(*marker, 2, 95));
    EXPECT_EQ(marker->GetHovered(), SampleMarker::kLoopEnd);
    // Apart, each marker is itself: the line test within 0.15 × 100 pixels of it.
    marker = LaidOutMarker(mParams, 0);
    marker->ApplyMarkerValue(13, false, 0.5f);
    marker->mouseMove(GeneralMouse(*marker, 510, 60));
    EXPECT_EQ(marker->GetHovered(), SampleMarker::kLoopStart);
    marker->mouseMove(GeneralMouse(*marker, 516, 60));
    EXPECT_EQ(marker->GetHovered(), SampleMarker::kNone) << "16 pixels away";
}

TEST_F(SampleWidgetTest, AMemoryKeepsItsSampleWhenALoadFailsAndReadersKeepTheirSnapshot)
{
    mParams.params[21] = DataParam("sample-path-1", 256);
    MultiSampleMemory memory(&mParams, {21}, {21}, 0, 60000, nullptr);
    struct Counter : MultiSampleMemory::Listener
    {
        using Listener::Listener;
        void SampleChanged(uint64_t) override { ++changes; }
        int changes = 0;
    } listener(&memory, 0);
    const std::string stereo = Wav("stereo.wav", 2, 4800);
    mParams.params[21].data = stereo;
    memory.UpdateViewFromModel(21);
    const auto taken = memory.GetSampleSnapshot(0);
    ASSERT_EQ(taken->channels, 2);
    EXPECT_EQ(taken->frameCount, 4800u);

    // A file that does not load leaves the slot, its path and its listeners as they were.
    mParams.params[21].data = Wav("three.wav", 3, 4800);
    memory.UpdateViewFromModel(21);
    EXPECT_EQ(memory.GetPath(0), stereo);
    EXPECT_EQ(memory.GetSampleSnapshot(0)->channels, 2);
    EXPECT_NE(memory.GetLastError().find("3 channels"), std::string::npos) << memory.GetLastError();
    mParams.params[21].data = Wav("short.wav", 1, 20, 44100);
    memory.UpdateViewFromModel(21);
    EXPECT_EQ(memory.GetLastError(), (mFolder / "short.wav").string() + " length is less than 1ms.");
    EXPECT_EQ(listener.changes, 1);

    // Clearing notifies once; the snapshot a reader holds is still whole.
    mParams.params[21].data.clear();
    memory.UpdateViewFromModel(21);
    memory.UpdateViewFromModel(21);
    EXPECT_EQ(listener.changes, 2);
    EXPECT_EQ(memory.GetSampleSnapshot(0)->channels, 0);
    EXPECT_EQ(taken->left.size(), 4800u);
}

TEST_F(SampleWidgetTest, TheViewerDrawsOneColumnPerPixelWithinTheSample)
{
    mParams.params[21] = DataParam("sample-path-1", 256);
    MultiSampleMemory memory(&mParams, {21}, {21}, 0, 60000, nullptr);
    SampleViewer viewer("Viewer", &memory, 0);
    viewer.setSize(500, 100);
    viewer.UpdateLayout();
    EXPECT_TRUE(viewer.GetOutlines().empty());
    mParams.params[21].data = Wav("mono.wav", 1, 48000);
    memory.UpdateViewFromModel(21);
    ASSERT_EQ(viewer.GetOutlines().size(), 1u);
    EXPECT_EQ(viewer.GetOutlines()[0].size(), 2000u);
    viewer.SetZoom(0.0001, 0.5);
    ASSERT_EQ(viewer.GetOutlines().size(), 1u) << "interpolated between frames";
    viewer.SetZoom(0.5, 0.9);
    EXPECT_DOUBLE_EQ(viewer.GetZoomEnd(), 1.0) << "the window stays within the sample";
    const auto outlines = viewer.GetOutlines();
    ASSERT_FALSE(outlines.empty());
    for (const float v : outlines[0])
        EXPECT_TRUE(std::isfinite(v) && std::abs(v) < 1000.0f);
    EXPECT_EQ(SampleViewer::ParseCurveColour("80FF0000"), 0x80FF0000u);
    EXPECT_EQ(SampleViewer::ParseCurveColour("zz"), 0x00FFFFFFu);
}

TEST_F(SampleWidgetTest, TheMiniBrowserNeverLeavesItsFolders)
{
    fs::create_directories(mFolder / "takes");
    fs::create_directories(mFolder / "factory");
    std::ofstream(mFolder / "takes" / "a.xml") << "a";
    std::ofstream(mFolder / "takes" / "b.xml") << "b";
    std::ofstream(mFolder / "factory" / "f.xml") << "f";
    std::ofstream(mFolder / "secret.xml") << "s";
    DUI::SShared shared;
    std::vector<MiniFileBrowser::Entry> entries {
        {MiniFileBrowser::Entry::kFolder, (mFolder / "takes").string(), "", 0},
        {MiniFileBrowser::Entry::kFolder, (mFolder / "factory").string(), "", MiniFileBrowser::Entry::kReadOnly},
        {MiniFileBrowser::Entry::kSave, "Save", "", 0},
        {MiniFileBrowser::Entry::kDelete, "Delete", "", 0}};
    MiniFileBrowser browser("Files", entries, {".xml"}, shared);
    browser.RefreshFiles();
    EXPECT_EQ(browser.GetKnownFiles().size(), 3u);

    browser.SetFile("a.xml");
    EXPECT_EQ(browser.GetCurrentFile(), (mFolder / "takes" / "a.xml").string());
    browser.SetFile("next");
    EXPECT_EQ(browser.GetCurrentFile(), (mFolder / "takes" / "b.xml").string());
    for (const std::string& text : {std::string("../secret.xml"), std::string("../../x"), (mFolder / "secret.xml").string()})
    {
        browser.SetFile(text);
        EXPECT_EQ(browser.GetCurrentFile(), (mFolder / "takes" / "b.xml").string()) << text;
    }
    EXPECT_FALSE(browser.SetCurrentFile((mFolder / "secret.xml").string()));
    EXPECT_FALSE(browser.SetCurrentFile((mFolder / "takes" / ".." / "secret.xml").string()));
    EXPECT_TRUE(browser.SetCurrentFile((mFolder / "factory" / "f.xml").string()));
    EXPECT_EQ(GetMenuTexts(browser), (std::vector<std::string> {"a", "b", "f"})) << "no save or delete in a read-only folder";
    EXPECT_TRUE(browser.SetCurrentFile((mFolder / "takes" / "a.xml").string()));
    EXPECT_EQ(GetMenuTexts(browser), (std::vector<std::string> {"a", "b", "f", "Save", "Delete"}));

    EXPECT_EQ(browser.ValidateSaveAsName("take", ".xml"), (mFolder / "takes" / "take.xml").string());
    for (const std::string& typed : {std::string("../take"), std::string("a/b"), std::string(""), std::string("CON")})
        EXPECT_EQ(browser.ValidateSaveAsName(typed, ".xml"), "") << typed;
}
