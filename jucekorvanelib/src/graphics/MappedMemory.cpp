#include "graphics/MappedMemory.h"

#include <algorithm>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{

namespace
{
/// ARGB pixels in a mapped block (zeroed by the system), drawn as the toolkit's software images.
class MappedPixelData : public juce::ImagePixelData
{
public:
    MappedPixelData(int w, int h, void* block, std::size_t bytes)
        : juce::ImagePixelData(juce::Image::ARGB, w, h), mPixels(static_cast<juce::uint8*>(block)), mBytes(bytes)
    {
    }
    ~MappedPixelData() override { UnmapBlock(mPixels, mBytes); }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
    }
    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(y) * LineStride();
        bitmap.data = mPixels + offset;
        bitmap.size = static_cast<std::size_t>(height) * LineStride() - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = static_cast<int>(LineStride());
        bitmap.pixelStride = 4;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }
    juce::ImagePixelData::Ptr clone() override
    {
        juce::Image copy(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData to(copy, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < height; ++row)
            std::memcpy(to.getLinePointer(row), mPixels + static_cast<std::size_t>(row) * LineStride(), LineStride());
        return copy.getPixelData();
    }
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    std::size_t LineStride() const { return static_cast<std::size_t>(std::max(1, width)) * 4; }

    juce::uint8* mPixels;
    std::size_t mBytes;
};
} // namespace

juce::Image MakeMappedImage(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    const std::size_t bytes = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
    void* block = nullptr;
    try
    {
        block = MapBlock(bytes);
    }
    catch (const std::bad_alloc&)
    {
        return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    }
    try
    {
        return juce::Image(new MappedPixelData(width, height, block, bytes));
    }
    catch (...)
    {
        UnmapBlock(block, bytes);
        throw;
    }
}

} // namespace Korvane::JuceKorvaneLib
