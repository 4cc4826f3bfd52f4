#include "Relaunch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace Korvane::Updater
{

const char* const kDisableAutoUpdate = "--disable-auto-update";

RelaunchState& GetRelaunchState()
{
    static RelaunchState state;
    return state;
}

void RelaunchProcess(const std::vector<std::string>& command)
{
    if (command.empty())
        return;
    std::vector<char*> argv;
    std::vector<std::string> copies = command;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::cout.flush();
    std::fflush(nullptr);
    ::execv(copies.front().c_str(), argv.data());
    const int error = errno;
    std::cerr << "updater: the product cannot be relaunched: \"" << copies.front() << "\": " << std::strerror(error)
              << std::endl;
}

} // namespace Korvane::Updater
