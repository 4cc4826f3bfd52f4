#include "namechecks/CheckConfigName.h"

namespace Korvane::JuceKorvaneLib
{
namespace
{
bool IsAllowed(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c)
    {
        case '.': case '_': case '-': case ' ': case '(': case ')':
        case '{': case '}': case '[': case ']': case '&': case '\'':
            return true;
        default:
            return false;
    }
}
} // namespace

bool CheckConfigName(const std::string& name, int32_t maximumLength, std::string& message)
{
    if (static_cast<int64_t>(name.size()) > static_cast<int64_t>(maximumLength))
    {
        message = "The name's length cannot exceed " + std::to_string(maximumLength) + " characters";
        return false;
    }
    if (name.empty())
    {
        message = "Please enter a name for this config";
        return false;
    }
    for (char c : name)
        if (!IsAllowed(static_cast<unsigned char>(c)))
        {
            message = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
            return false;
        }
    return true;
}

} // namespace Korvane::JuceKorvaneLib
