// qnx-testhost: loads a VST3 bundle and runs test commands against it (see --help).

#include "TestHost.h"
#include "TestHostX11.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) == "--help")
    {
        std::cout << Korvane::Tools::TestHost::Usage();
        return argc < 2 ? 2 : 0;
    }
    // JUCE opens the display as it starts, and would wait there for as long as the server keeps
    // a connection without answering it.
    std::string why;
    if (!Korvane::Tools::X11DisplayAnswers(Korvane::Tools::X11DisplayAnswerSeconds(), why))
    {
        std::cerr << "qnx-testhost: " << why << "\n";
        std::cerr.flush();
        std::_Exit(1);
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
