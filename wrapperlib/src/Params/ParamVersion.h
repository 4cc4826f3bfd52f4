#pragma once
// Versions of the parameter XML ("major.minor.bugfix") and their comparison.

#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{

/// A version of the parameter XML; parts that are missing read as 0.
struct ParamVersion
{
    int32_t mMajor = 0;
    int32_t mMinor = 0;
    int32_t mBugfix = 0;

    /// "1.2" -> 1.2.0, "3" -> 3.0.0, "1.10.4" -> 1.10.4; each part is the decimal integer at
    /// its start (0 when there is none).
    static ParamVersion FromString(const std::string& text);

    bool operator<(const ParamVersion& other) const;
    bool operator==(const ParamVersion& other) const;
};

/// The version in `text` is lower than `version` (numeric comparison, major first).
bool IsVersionLower(const std::string& text, const ParamVersion& version);
/// Version a is lower than version b.
bool IsVersionLower(const std::string& a, const std::string& b);

} // namespace Korvane::WrapperLib
