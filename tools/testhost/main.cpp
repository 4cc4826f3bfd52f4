// qnx-testhost: loads a VST3 bundle and runs test commands against it (see --help).

#include "TestHost.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) == "--help")
    {
        std::cout << Korvane::Tools::TestHost::Usage();
        return argc < 2 ? 2 : 0;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    int failures = 0;
    {
        Korvane::Tools::TestHost host(std::cout, std::cerr);
        if (!host.Open(argv[1]))
            return 1;
        failures = host.Run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::cout << (failures == 0 ? "all commands succeeded" : "a command failed") << "\n";
    return failures == 0 ? 0 : 1;
}
