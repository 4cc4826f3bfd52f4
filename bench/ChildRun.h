#pragma once
// A measurement in a process of its own: the benchmark program runs again with only its child
// benchmark and a few variables of its own, and the child writes its figures into a file, one
// "name value" a line. Memory figures then start from a process that nothing before has touched.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace QnxBench
{
/// Runs this program again with `--benchmark_filter=<filter>` and this process's environment, in
/// which each of `variables` ("NAME=value") takes the place of a variable of that name, plus
/// `outVariable` naming a file of a new temporary folder; answers the figures the child wrote there
/// (none when it could not start or wrote nothing). A child that takes over `limit` is ended and
/// told on stderr under `label`. The folder goes afterwards.
inline std::map<std::string, double> RunChild(const std::string& filter, const std::vector<std::string>& variables,
                                              const std::string& outVariable, const std::string& label,
                                              std::chrono::seconds limit = std::chrono::seconds(120))
{
    std::map<std::string, double> figures;
    char folder[] = "/tmp/qnx-bench-child-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return figures;
    const std::string out = std::string(folder) + "/figures.txt";
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry(*e);
        bool replaced = entry.rfind(outVariable + "=", 0) == 0;
        for (const std::string& v : variables)
            replaced = replaced || entry.rfind(v.substr(0, v.find('=') + 1), 0) == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    environment.push_back(outVariable + "=" + out);
    std::vector<char*> envp;
    for (auto& v : environment)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filterArgument = "--benchmark_filter=" + filter;
    char* argv[] = {self.data(), filterArgument.data(), nullptr};
    // The child's own console table goes to the standard error: only this row, with the child's
    // figures, is in the program's table.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0)
    {
        // The child's end wakes the wait (its process descriptor turns readable), within the limit.
        int status = 0;
        const int exited = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        pollfd end {exited, POLLIN, 0};
        const bool ended = exited >= 0 &&
            ::poll(&end, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count())) > 0;
        if (!ended)
        {
            ::kill(child, SIGKILL);
            std::fprintf(stderr, "%s: the child took over %lld s and was ended\n", label.c_str(),
                         static_cast<long long>(limit.count()));
        }
        ::waitpid(child, &status, 0);
        if (exited >= 0)
            ::close(exited);
        std::ifstream in(out);
        std::string name;
        double value = 0.0;
        while (in >> name >> value)
            figures[name] = value;
    }
    std::remove(out.c_str());
    ::rmdir(folder);
    return figures;
}
} // namespace QnxBench
