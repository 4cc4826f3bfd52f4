#include "widgets/displays/DisplayNames.h"

#include <cctype>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib::EnvelopeWidgetNames
{
std::optional<std::vector<float>> ParseNumberList(std::string_view text)
{
    std::vector<float> numbers;
    std::size_t at = 0;
    const auto isDigit = [&text](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    };
    while (true)
    {
        // One number: digits, optionally a point and more digits.
        const std::size_t start = at;
        if (!isDigit(at))
            return std::nullopt;
        while (isDigit(at))
            ++at;
        if (at < text.size() && text[at] == '.')
        {
            ++at;
            if (!isDigit(at))
                return std::nullopt;
            while (isDigit(at))
                ++at;
        }
        numbers.push_back(std::strtof(std::string(text.substr(start, at - start)).c_str(), nullptr));
        if (at == text.size())
            return numbers;
        if (text[at] != ',')
            return std::nullopt;
        ++at;
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0)
            ++at;
    }
}

std::string ExclusiveZoomAttributesMessage(const std::string& rulerTitle)
{
    return "TimeRuler '" + rulerTitle + "': " + std::string(TimeRuler::kMaxZoomFactor) + " and "
        + std::string(TimeRuler::kMinTimeInterval) + " are mutually exclusive.";
}
} // namespace Korvane::JuceKorvaneLib::EnvelopeWidgetNames
