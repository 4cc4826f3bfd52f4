// qnx-module-exit-probe <module> <cycles>: loads a VST3 module, enters it, takes and releases its
// factory, then exits and unloads it, as a host does, `cycles` times. Prints each cycle's end.

#include "pluginterfaces/base/ipluginbase.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: qnx-module-exit-probe <module> <cycles>\n");
        return 2;
    }
    const int cycles = std::atoi(argv[2]);
    for (int cycle = 1; cycle <= cycles; ++cycle)
    {
        void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
        {
            std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
            return 1;
        }
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
        auto exit = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit"));
        auto factory = reinterpret_cast<Steinberg::IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
        if (entry == nullptr || exit == nullptr || factory == nullptr || !entry(module))
        {
            std::fprintf(stderr, "the module's entry points do not answer\n");
            return 1;
        }
        if (Steinberg::IPluginFactory* made = factory())
            made->release();
        const bool exited = exit();
        dlclose(module);
        std::printf("cycle %d: exit %s, unloaded\n", cycle, exited ? "true" : "false");
        std::fflush(stdout);
    }
    return 0;
}
