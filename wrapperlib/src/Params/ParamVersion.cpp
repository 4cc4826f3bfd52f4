#include "Params/ParamVersion.h"

#include <climits>
#include <tuple>

namespace Korvane::WrapperLib
{
namespace
{
// Reads the leading decimal digits of text from `position` (an optional sign first);
// saturates instead of overflowing.
int32_t ReadPart(const std::string& text, std::size_t position)
{
    if (position >= text.size())
        return 0;
    bool negative = false;
    if (text[position] == '-' || text[position] == '+')
    {
        negative = text[position] == '-';
        ++position;
    }
    int64_t value = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position)
    {
        value = value * 10 + (text[position] - '0');
        if (value > INT32_MAX)
        {
            value = INT32_MAX;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}
} // namespace

ParamVersion ParamVersion::FromString(const std::string& text)
{
    ParamVersion version;
    version.mMajor = ReadPart(text, 0);
    const auto firstDot = text.find('.');
    if (firstDot != std::string::npos)
    {
        version.mMinor = ReadPart(text, firstDot + 1);
        const auto secondDot = text.find('.', firstDot + 1);
        if (secondDot != std::string::npos)
            version.mBugfix = ReadPart(text, secondDot + 1);
    }
    return version;
}

bool ParamVersion::operator<(const ParamVersion& other) const
{
    return std::tie(mMajor, mMinor, mBugfix) < std::tie(other.mMajor, other.mMinor, other.mBugfix);
}

bool ParamVersion::operator==(const ParamVersion& other) const
{
    return mMajor == other.mMajor && mMinor == other.mMinor && mBugfix == other.mBugfix;
}

bool IsVersionLower(const std::string& text, const ParamVersion& version)
{
    return ParamVersion::FromString(text) < version;
}

bool IsVersionLower(const std::string& a, const std::string& b)
{
    return ParamVersion::FromString(a) < ParamVersion::FromString(b);
}

} // namespace Korvane::WrapperLib
