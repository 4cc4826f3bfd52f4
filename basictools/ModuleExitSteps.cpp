#include "ModuleExitSteps.h"

#include <CLog.h>

#include <mutex>
#include <vector>

namespace Korvane
{
namespace
{
struct Steps
{
    std::mutex lock; // the list and the count
    std::vector<std::function<bool()>> steps;
    int users = 0;
    /// One run at a time; a step may add steps (taken at the next run).
    std::mutex running;
};

Steps& TheSteps()
{
    static Steps steps;
    return steps;
}
} // namespace

void ModuleExitSteps::Add(std::function<bool()> step)
{
    Steps& all = TheSteps();
    std::lock_guard<std::mutex> lock(all.lock);
    all.steps.push_back(std::move(step));
}

void ModuleExitSteps::Enter()
{
    Steps& all = TheSteps();
    std::lock_guard<std::mutex> lock(all.lock);
    ++all.users;
}

bool ModuleExitSteps::Leave()
{
    Steps& all = TheSteps();
    {
        std::lock_guard<std::mutex> lock(all.lock);
        if (all.users <= 0)
        {
            KLOG("internal", kLogWarning, "The module was left more often than entered");
            return true;
        }
        if (--all.users > 0)
            return true;
    }
    return RunAll();
}

bool ModuleExitSteps::RunAll()
{
    Steps& all = TheSteps();
    std::lock_guard<std::mutex> run(all.running);
    std::vector<std::function<bool()>> steps;
    {
        std::lock_guard<std::mutex> lock(all.lock);
        steps = all.steps;
    }
    bool clean = true;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    {
        try
        {
            clean = (*it)() && clean;
        }
        catch (...)
        {
            KLOG("internal", kLogError, "A step of the module's exit ended on an error");
            clean = false;
        }
    }
    return clean;
}
} // namespace Korvane
