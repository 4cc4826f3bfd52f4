#pragma once
// Whole-buffer reads and writes on a host's state stream (IBStream), with the shortfalls that
// host streams may have reported as failures.

#include "pluginterfaces/base/ibstream.h"

#include <cstddef>
#include <string>

namespace Korvane::Platform
{
/// Largest state that is read from a host stream.
inline constexpr std::size_t kMaxStateBytes = 256u * 1024u * 1024u;

/// Writes all `size` bytes (several writes when the stream takes less at once). False when the
/// stream fails or stops taking bytes: the state is then incomplete and must be reported.
bool WriteAll(Steinberg::IBStream* stream, const void* data, std::size_t size);
bool WriteAll(Steinberg::IBStream* stream, const std::string& bytes);

/// Reads everything from the current position to the end, at most `maxBytes`. False when the
/// stream fails, holds more than `maxBytes`, or delivers fewer bytes than it announced.
bool ReadRemaining(Steinberg::IBStream* stream, std::string& bytes, std::size_t maxBytes = kMaxStateBytes);
} // namespace Korvane::Platform
