// The editor's window-sized, short-lived buffers (its first frame and the frame's read-back) come
// from blocks mapped for each of them, not from the process's heap: no free of theirs changes
// the size from which glibc maps blocks, which would keep the next ones in the heap.

#include "support/GlibcHeap.h"
#include "lookandfeel/LookTestMain.h"

#include "graphics/MappedMemory.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace KJ = Korvane::JuceKorvaneLib;

TEST(MappedMemory, AWindowSizedPictureAndFrameLeaveTheHeapAsItWasAndHoldWhatIsDrawn)
{
    LookTest::EnsureJuce();
    constexpr int kWidth = 1184, kHeight = 920;
    const std::size_t before = GlibcHeap::InUse();
    juce::Image picture = KJ::MakeMappedImage(kWidth, kHeight);
    KJ::MappedPixels frame(static_cast<std::size_t>(kWidth) * kHeight, 0xFF112233u);
    const std::size_t held = GlibcHeap::InUse() - before;
    // Each is 4.2 MiB; what the heap gives for them is their small handles. Only glibc's heap
    // tells what it holds (a sanitizer's allocator leaves every figure at zero).
    if (GlibcHeap::ServesMalloc())
    {
        EXPECT_LT(held, std::size_t {64} * 1024);
    }

    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getWidth(), kWidth);
    EXPECT_EQ(picture.getHeight(), kHeight);
    EXPECT_EQ(picture.getPixelAt(kWidth - 1, kHeight - 1).getARGB(), 0u) << "a new picture is clear";
    {
        juce::Graphics g(picture);
        g.fillAll(juce::Colour(0xFF204060u));
        g.setColour(juce::Colours::white);
        g.fillRect(10, 20, 5, 5);
    }
    EXPECT_EQ(picture.getPixelAt(0, 0).getARGB(), 0xFF204060u);
    EXPECT_EQ(picture.getPixelAt(12, 22).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(picture.getPixelAt(kWidth - 1, kHeight - 1).getARGB(), 0xFF204060u);
    // A copy is an ordinary picture, apart from the original.
    juce::Image copy = picture.createCopy();
    picture.clear(picture.getBounds());
    EXPECT_EQ(copy.getPixelAt(12, 22).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(frame.front(), 0xFF112233u);
    EXPECT_EQ(frame.back(), 0xFF112233u);
}
