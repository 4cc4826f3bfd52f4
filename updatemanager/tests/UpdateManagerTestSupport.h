#pragma once
// Shared by the update manager's tests: the process's user folders below a temporary root (set
// once, before the first update manager sets up its TLS client with the test authority), a fresh
// folder per test, and waiting for a condition.

#include "LoopbackServer.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "testing/LogCapture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace QnxTest
{

/// The temporary root of this test process's HOME and XDG folders.
const std::string& TestRoot();

/// Polls `condition` every 5 ms for at most `seconds`.
inline bool WaitFor(const std::function<bool()>& condition, double seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/// Bytes that differ from one position to the next, so that a shifted resume shows.
inline std::string PatternBytes(std::size_t size, unsigned seed = 1)
{
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 12345u;
    for (char& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

/// A folder of its own for one test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder() : mPath(MakeTemporaryFolder("qnx-um")) {}
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

} // namespace QnxTest
