// JUCE's child processes (which JUCE starts by itself for the theme and the display scale) close
// only their own descriptors when they end.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// The test program links with --wrap=fclose: this stands for another thread that opens a file
// at the moment a stream has just been closed, and so gets the number the stream had.
namespace
{
std::atomic<bool> gOpenAfterNextClose {false};
std::string gBystanderPath;
int gBystander = -1;
} // namespace

extern "C" int __real_fclose(std::FILE* stream);

extern "C" int __wrap_fclose(std::FILE* stream)
{
    const int result = __real_fclose(stream);
    if (gOpenAfterNextClose.exchange(false))
        gBystander = ::open(gBystanderPath.c_str(), O_RDONLY | O_CLOEXEC);
    return result;
}

namespace
{
TEST(ChildProcessStreamTest, AChildProcessThatEndsLeavesAFileOpenedAsItsStreamClosedOpen)
{
    char folder[] = "/tmp/qnx-childstream.XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    gBystanderPath = std::string(folder) + "/bystander.txt";
    std::ofstream(gBystanderPath) << "bystander";
    {
        juce::ChildProcess child;
        ASSERT_TRUE(child.start("/bin/echo hello", juce::ChildProcess::wantStdOut));
        EXPECT_EQ(child.readAllProcessOutput().trim(), "hello");
        gOpenAfterNextClose = true;
    }
    ASSERT_GE(gBystander, 0) << "the child's output stream was closed through fclose";
    char text[16] = {};
    const ssize_t count = ::read(gBystander, text, sizeof(text));
    const int error = errno;
    EXPECT_EQ(count, 9) << "the file opened meanwhile was closed with the child: " << std::strerror(error);
    EXPECT_STREQ(text, "bystander");
    ::close(gBystander);
    gBystander = -1;
    std::remove(gBystanderPath.c_str());
    ::rmdir(folder);
}
} // namespace
