#pragma once
// Images read from files: the toolkit's own PNG, JPEG and GIF readers cannot survive a damaged
// file (its GIF reader takes the LZW code size from the file unbounded and writes past its table),
// so every image file the GUI reads is decoded here instead, by the system libraries with their
// own error protocols and checks (ImageDecoding.c). A damaged file is refused with a reason, never
// decoded half-way.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The image of the encoded bytes: ARGB when the file has transparency, RGB otherwise. Invalid,
/// with `error` saying why, for a damaged, truncated, oversized or unknown image. Any thread.
juce::Image DecodeImageSafely(const void* data, std::size_t size, std::string& error);
/// The same for a whole file (`error` also tells a file that cannot be read).
juce::Image LoadImageFileSafely(const std::string& path, std::string& error);
/// The same through the toolkit's image cache, under the key its own file look-up uses (the
/// file's path and time of last change): a refused file is not cached and is logged (category
/// "gui") once per call.
juce::Image LoadCachedImageFileSafely(const std::string& path);
/// Whether the bytes decode as an image (what DecodeImageSafely would accept).
bool IsDecodableImage(const void* data, std::size_t size, std::string& error);
} // namespace Korvane::JuceKorvaneLib
