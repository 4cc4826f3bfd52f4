// qnx-console: the local tool of the plug-in's remote console. Sends command lines to a running
// instance (in the maker's standalone host) and prints the replies.

#include "messaging/IPCClient.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace
{
constexpr const char* kUsage =
    "usage: qnx-console [--endpoint <name>] [--timeout <ms>] [--complete] [<line>...]\n"
    "Sends each line (the arguments, or else the lines of standard input) to the remote console\n"
    "and prints each reply. With --complete each line asks for the completions of its last word\n"
    "(a line ending with a space: of a new word). The exit status is 1 when a reply begins with\n"
    "\"Error\" or the console cannot be reached (standard error then says why), else 0.\n";

/// The index of the word a completion request completes: the last one of the line (quotes
/// keep spaces inside a word; a line ending with a space starts a new, empty word).
int LastWordIndex(const std::string& line)
{
    int words = 1;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        else if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ' ' && !quoted)
            ++words;
    }
    return words - 1;
}

/// Why a request got no reply, in words.
std::string Reason(const Korvane::IPC::IPCErrorCode& result, uint32_t timeout)
{
    using Korvane::IPC::IPCErrorCode;
    if (!result.message.empty())
        return result.message;
    if (result == IPCErrorCode::Timeout)
        return "no answer within " + std::to_string(timeout) + " ms";
    if (result == IPCErrorCode::ConnectionError)
        return "the server closed the connection";
    return "the request was refused";
}
} // namespace

int main(int argc, char** argv)
{
    std::string endpoint = "Quartonyx Connect.control";
    uint32_t timeout = 10000;
    bool complete = false;
    std::vector<std::string> lines;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--help")
        {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--endpoint" && i + 1 < argc)
            endpoint = argv[++i];
        else if (argument == "--timeout" && i + 1 < argc)
            timeout = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (argument == "--complete")
            complete = true;
        else
            lines.push_back(argument);
    }
    const bool fromInput = lines.empty();
    Korvane::IPC::IPCClient client("qnx-console", endpoint, Korvane::IPC::TransportKind::Socket, {}, timeout, false,
                                   false);
    int status = 0;
    std::string line;
    for (std::size_t next = 0;; ++next)
    {
        if (fromInput)
        {
            if (!std::getline(std::cin, line))
                break;
        }
        else if (next < lines.size())
            line = lines[next];
        else
            break;
        const std::string request = complete ? line + " --complete " + std::to_string(LastWordIndex(line)) : line;
        std::string reply;
        const Korvane::IPC::IPCErrorCode result = client.Request(request, reply);
        if (result != Korvane::IPC::IPCErrorCode::Success)
        {
            std::cerr << "qnx-console: no reply from \"" << endpoint << "\" (transport error " << result.code
                      << "): " << Reason(result, timeout) << "\n";
            status = 1;
            continue;
        }
        std::cout << reply << std::endl;
        if (reply.compare(0, 5, "Error") == 0)
            status = 1;
    }
    return status;
}
