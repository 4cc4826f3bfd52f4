#include "Tutorials/TutoEditor/TutoParserRun.h"

#include <juce_core/juce_core.h>

#include <chrono>

namespace Korvane::JuceKorvaneLib::TutoEditor
{

TutoParserRun::Result TutoParserRun::Run(const std::vector<std::string>& arguments, int timeoutMs,
                                         const std::atomic<bool>* cancel)
{
    Result result;
    if (arguments.empty())
        return result;
    juce::StringArray vector;
    for (const std::string& argument : arguments)
        vector.add(juce::String::fromUTF8(argument.c_str(), static_cast<int>(argument.size())));
    // No stream is read: the program's output goes nowhere, so a program that writes much can
    // never block on a full pipe, and nothing here blocks on a program that writes nothing.
    juce::ChildProcess process;
    if (!process.start(vector, 0))
        return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (process.isRunning())
    {
        if (cancel != nullptr && cancel->load())
        {
            process.kill();
            process.waitForProcessToFinish(1000);
            result.outcome = Result::kCancelled;
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            process.kill();
            process.waitForProcessToFinish(1000);
            result.outcome = Result::kTimedOut;
            return result;
        }
        juce::Thread::sleep(10);
    }
    result.outcome = Result::kFinished;
    result.exitCode = static_cast<int>(process.getExitCode());
    return result;
}

TutoParserRun::TutoParserRun(std::vector<std::string> arguments, int timeoutMs, std::function<void(Result)> finished)
{
    mWorker = std::thread([this, arguments = std::move(arguments), timeoutMs, finished = std::move(finished)] {
        const Result result = Run(arguments, timeoutMs, &mCancel);
        if (finished)
            finished(result);
    });
}

TutoParserRun::~TutoParserRun()
{
    mCancel = true;
    if (mWorker.joinable())
        mWorker.join();
}

} // namespace Korvane::JuceKorvaneLib::TutoEditor
