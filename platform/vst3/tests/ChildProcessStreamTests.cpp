// JUCE's child processes (which JUCE starts by itself for the theme and the display scale) close
// only their own descriptors when they end; any other caller of fdopen in the same program gets
// the C library's stream, which owns the descriptor it is given.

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

TEST(ChildProcessStreamTest, AnotherCallerOfFdopenGetsAStreamThatOwnsAndClosesTheDescriptor)
{
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    std::FILE* stream = ::fdopen(ends[0], "r");
    ASSERT_NE(stream, nullptr) << std::strerror(errno);
    EXPECT_EQ(::fileno(stream), ends[0]) << "the stream reads a duplicate, which its fclose leaves the original beside";
    EXPECT_EQ(::fcntl(ends[0], F_GETFD) & FD_CLOEXEC, 0) << "the descriptor's flags changed";
    std::fclose(stream);
    errno = 0;
    const int flags = ::fcntl(ends[0], F_GETFD);
    const int error = errno;
    EXPECT_EQ(flags, -1) << "the descriptor stays open after the stream's fclose";
    EXPECT_EQ(error, EBADF);
    if (flags != -1)
        ::close(ends[0]);
    ::close(ends[1]);
}
} // namespace
