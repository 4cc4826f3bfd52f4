#pragma once
// Reader of image-strip files (".astr"): the frames of one widget graphic in one file, each a
// complete PNG, JPEG or GIF image found through a table of offsets.
//
// Layout (unsigned 32-bit little-endian): "ASTR", reserved, frame count N, frame width, frame
// height, then N absolute frame offsets, then the encoded frames.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Size of the strip header before the offset table.
constexpr uint32_t kImageStripHeaderSize = 20;

/// Decodes frame `index` (from 0) of the strip file; an invalid image when the file cannot be
/// read, is not a strip, has no such frame, or the frame is not a decodable image. Failures are
/// logged in category "gui". Only the header, one table entry and the frame are read.
juce::Image ReadImageStripFrame(const std::string& path, uint32_t index);

/// Width and height of an image file (PNG, JPEG, GIF or strip) read from its header only.
std::optional<std::pair<uint32_t, uint32_t>> ReadImageFileSize(const std::string& path);

} // namespace Korvane::JuceKorvaneLib
