#include "InstallHelperRequest.h"

namespace Korvane::Platform
{

bool TokeniseHelperRequest(const std::string& request, std::vector<RequestToken>& tokens)
{
    tokens.clear();
    std::size_t at = 0;
    while (at < request.size())
    {
        if (request[at] == ' ')
        {
            ++at;
            continue;
        }
        RequestToken token;
        if (request[at] == '"')
        {
            const std::size_t end = request.find('"', at + 1);
            if (end == std::string::npos)
                return false;
            token.text = request.substr(at + 1, end - at - 1);
            token.quoted = true;
            at = end + 1;
        }
        else
        {
            std::size_t end = request.find(' ', at);
            if (end == std::string::npos)
                end = request.size();
            token.text = request.substr(at, end - at);
            at = end;
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

std::string QuoteHelperValue(const std::string& value)
{
    if (value.find('"') != std::string::npos)
        return std::string();
    return "\"" + value + "\"";
}

} // namespace Korvane::Platform
