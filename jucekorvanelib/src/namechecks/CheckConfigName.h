#pragma once
// Validation of the name a user types for a configuration to be saved.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// True when `name` (UTF-8) is not empty, at most `maximumLength` bytes long and made of ASCII
/// letters, digits and the characters ' _-.&(){}[]'; otherwise false with the sentence to show
/// in `message` (left unchanged on success).
bool CheckConfigName(const std::string& name, int32_t maximumLength, std::string& message);

} // namespace Korvane::JuceKorvaneLib
