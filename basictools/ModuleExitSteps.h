#pragma once
// What the plug-in's module does before its code goes: at the host's last exit from it (the VST3
// module exit, the close of a VST2 host's last effect), each library whose threads no instance
// waits for joins them in a step of its own. Not in a static object's destructor: those run under
// the system loader's lock (dlclose, exit), which a thread that is ending may wait for itself
// (its thread-local objects' registration and destruction).

#include <functional>

namespace Korvane
{
class ModuleExitSteps
{
public:
    /// Adds `step`, run at every last exit from then on (the latest added first). The step
    /// answers whether it left nothing of its own running (and logs what it left). Any thread.
    static void Add(std::function<bool()> step);
    /// A host starts using the module (a VST3 host's module entry, a VST2 host's effect).
    static void Enter();
    /// A host stops using it: the last one runs the steps, on its thread. False when a step left
    /// something running; true otherwise (also while other users remain).
    static bool Leave();
    /// Runs the steps now (the last Leave; tests). False when one left something running.
    static bool RunAll();
};
} // namespace Korvane
