#pragma once
// Small helpers over standard containers.

#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Korvane::stlutils
{

/// Joins the strings of [begin, end) with the separator between them; an empty range gives the
/// empty string. Throws std::invalid_argument when end lies before begin.
template <typename Iterator>
std::string join(Iterator begin, Iterator end, const std::string& separator)
{
    if (begin == end)
        return {};
    using Category = typename std::iterator_traits<Iterator>::iterator_category;
    if constexpr (std::is_base_of_v<std::random_access_iterator_tag, Category>)
    {
        if (end < begin)
            throw std::invalid_argument("stlutils::join : end must be reachable from begin");
    }
    std::size_t size = 0;
    std::size_t count = 0;
    for (Iterator it = begin; it != end; ++it, ++count)
        size += it->size();
    std::string joined;
    joined.reserve(size + separator.size() * (count - 1));
    joined += *begin;
    for (Iterator it = std::next(begin); it != end; ++it)
    {
        joined += separator;
        joined += *it;
    }
    return joined;
}

template <typename Iterator>
std::string join(Iterator begin, Iterator end, const char* separator)
{
    return join(begin, end, std::string(separator != nullptr ? separator : ""));
}

} // namespace Korvane::stlutils
