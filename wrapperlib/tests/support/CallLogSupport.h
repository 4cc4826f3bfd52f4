#pragma once
// The calls a fake of a collaborator's host receives, written down one line of text per call, so
// that a test states them as literals.

#include <sstream>
#include <string>
#include <vector>

namespace CallLogTest
{
/// Every call as one line of text, in order.
using CallLog = std::vector<std::string>;

/// The parts of one call, each written as a stream writes it, separated by single spaces.
template <typename... Parts>
std::string Line(const Parts&... parts)
{
    std::ostringstream out;
    ((out << parts << ' '), ...);
    std::string text = out.str();
    if (!text.empty())
        text.pop_back();
    return text;
}
} // namespace CallLogTest
