#include "images/SafeImageLoader.h"

#include "images/ImageDecoding.h"

#include <CLog.h>

#include <memory>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Owns a decoded image of ImageDecoding.c.
struct DecodedImageHolder
{
    QnxDecodedImage image {};
    ~DecodedImageHolder() { QnxFreeDecodedImage(&image); }
};

juce::Image ToJuceImage(const QnxDecodedImage& decoded)
{
    const bool alpha = decoded.hasAlpha != 0;
    juce::Image image(alpha ? juce::Image::ARGB : juce::Image::RGB, decoded.width, decoded.height, false);
    juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    const unsigned char* source = decoded.pixels;
    for (int y = 0; y < decoded.height; ++y)
    {
        uint8_t* line = bitmap.getLinePointer(y);
        for (int x = 0; x < decoded.width; ++x, source += 4)
        {
            uint8_t* target = line + x * bitmap.pixelStride;
            if (alpha)
            {
                juce::PixelARGB pixel(source[3], source[0], source[1], source[2]);
                pixel.premultiply();
                *reinterpret_cast<juce::PixelARGB*>(target) = pixel;
            }
            else
                reinterpret_cast<juce::PixelRGB*>(target)->setARGB(0xFF, source[0], source[1], source[2]);
        }
    }
    return image;
}

juce::Image DecodeOrCheck(const void* data, std::size_t size, std::string& error, bool convert)
{
    error.clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    DecodedImageHolder holder;
    int decoded = 0;
    switch (QnxImageKindOf(bytes, size))
    {
    case kQnxImagePng:
        decoded = QnxDecodePng(bytes, size, &holder.image);
        break;
    case kQnxImageJpeg:
        decoded = QnxDecodeJpeg(bytes, size, &holder.image);
        break;
    case kQnxImageGif:
        decoded = QnxDecodeGif(bytes, size, &holder.image);
        break;
    case kQnxImageUnknown:
        error = "not a PNG, JPEG or GIF image";
        return {};
    }
    if (decoded == 0)
    {
        error = holder.image.message;
        return {};
    }
    // A check only: any valid one-pixel image says "decodable".
    return convert ? ToJuceImage(holder.image) : juce::Image(juce::Image::RGB, 1, 1, false);
}
} // namespace

juce::Image DecodeImageSafely(const void* data, std::size_t size, std::string& error)
{
    return DecodeOrCheck(data, size, error, true);
}

bool IsDecodableImage(const void* data, std::size_t size, std::string& error)
{
    return DecodeOrCheck(data, size, error, false).isValid();
}

juce::Image LoadImageFileSafely(const std::string& path, std::string& error)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData(bytes))
    {
        error = "the file cannot be read";
        return {};
    }
    return DecodeImageSafely(bytes.getData(), bytes.getSize(), error);
}

juce::Image LoadCachedImageFileSafely(const std::string& path)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    const juce::int64 key = file.hashCode64() + file.getLastModificationTime().toMilliseconds();
    juce::Image image = juce::ImageCache::getFromHashCode(key);
    if (image.isValid())
        return image;
    std::string error;
    image = LoadImageFileSafely(path, error);
    if (!image.isValid())
    {
        KLOG("gui", kLogError, "The image ", path, " is refused: ", error);
        return {};
    }
    juce::ImageCache::addImageToCache(image, key);
    return image;
}
} // namespace Korvane::JuceKorvaneLib
