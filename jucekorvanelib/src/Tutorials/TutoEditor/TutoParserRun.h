#pragma once
// One run of the outside tutorial parser on a worker thread: the program and its arguments as
// an argument vector (no shell), a time-out after which the program is killed, and the outcome
// handed to a callback on that worker.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korvane::JuceKorvaneLib::TutoEditor
{

class TutoParserRun
{
public:
    struct Result
    {
        enum Outcome
        {
            kFinished,     ///< the program ended by itself; see exitCode
            kTimedOut,     ///< killed at the time-out
            kNotStarted,   ///< the program could not be started
            kCancelled     ///< killed because the run was destroyed
        };
        Outcome outcome = kNotStarted;
        int exitCode = -1;
    };

    /// Starts `arguments` (the program first) on a worker thread. `finished` is called once on
    /// that worker when the program has ended or was killed; it must only post work elsewhere.
    TutoParserRun(std::vector<std::string> arguments, int timeoutMs, std::function<void(Result)> finished);
    /// Kills a program still running and waits for the worker.
    ~TutoParserRun();
    TutoParserRun(const TutoParserRun&) = delete;
    TutoParserRun& operator=(const TutoParserRun&) = delete;

    /// The same run on the calling thread; `cancel` (when given) set from elsewhere kills it.
    static Result Run(const std::vector<std::string>& arguments, int timeoutMs,
                      const std::atomic<bool>* cancel = nullptr);

private:
    std::atomic<bool> mCancel {false};
    std::thread mWorker;
};

} // namespace Korvane::JuceKorvaneLib::TutoEditor
