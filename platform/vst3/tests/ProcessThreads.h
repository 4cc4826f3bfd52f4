#pragma once
// Test helper: the threads of this process, as the kernel lists them.

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace QnxTest
{
/// Id and name of each thread of this process.
inline std::vector<std::pair<std::string, std::string>> ProcessThreads()
{
    std::vector<std::pair<std::string, std::string>> threads;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
    {
        std::string name;
        std::getline(std::ifstream(it->path() / "comm"), name);
        threads.emplace_back(it->path().filename().string(), name);
    }
    return threads;
}
} // namespace QnxTest
