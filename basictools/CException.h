#pragma once
// The one exception type of the system, and the helper that shortens source paths in messages.

#include <cstddef>
#include <exception>
#include <string>

namespace Korvane
{

/// Exception thrown for bad configuration, bad input and programming errors.
/// what() answers the message immediately followed by "(location:line)".
class CException : public std::exception
{
public:
    CException(const std::string& message, const char* location, int line);
    ~CException() override = default;

    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

/// Pointer just behind the last character of `text` that is one of the `count` separators;
/// `text` itself when there is none or when count is 0. Allocates nothing.
const char* FileNameFromPath(const char* text, const char* separators, std::size_t count);

/// The short name of the current source file.
#define KORVANE_FILE ::Korvane::FileNameFromPath(__FILE__, "/", 1)

/// Throws a CException with the short source-file name and line of the call site.
#define KORVANE_THROW(message) throw ::Korvane::CException((message), KORVANE_FILE, __LINE__)

} // namespace Korvane
