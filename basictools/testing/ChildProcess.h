#pragma once
// Test helper shared by tests and benchmarks (header only): a program started as a child process
// with an argument vector, stopped with SIGTERM and reaped when the helper goes.

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace QnxTest
{
class ChildProcess
{
public:
    /// Starts `program` with `arguments` (argv[0] is the program itself).
    ChildProcess(const std::string& program, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (auto& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&mPid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            mPid = -1;
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return mPid > 0; }

    /// Terminates the child and waits for it; does nothing once stopped.
    void Stop()
    {
        if (mPid <= 0)
            return;
        ::kill(mPid, SIGTERM);
        int status = 0;
        ::waitpid(mPid, &status, 0);
        mPid = -1;
    }

private:
    pid_t mPid = -1;
};
} // namespace QnxTest
