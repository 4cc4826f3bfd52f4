#include "CException.h"

#include <cstring>

namespace Korvane
{

CException::CException(const std::string& message, const char* location, int line)
{
    mText.reserve(message.size() + 24);
    mText += message;
    mText += '(';
    mText += location ? location : "";
    mText += ':';
    mText += std::to_string(line);
    mText += ')';
}

const char* FileNameFromPath(const char* text, const char* separators, std::size_t count)
{
    if (text == nullptr || count == 0)
        return text;
    for (std::size_t i = std::strlen(text); i > 0; --i)
        if (std::memchr(separators, text[i - 1], count) != nullptr)
            return text + i;
    return text;
}

} // namespace Korvane
