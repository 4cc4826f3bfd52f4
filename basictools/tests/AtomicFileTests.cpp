// Whole files written so that a reader, or the disk after a crash, sees the old content or the
// new one: the data flushed before the rename, the folder's entry flushed after it.

#include "AtomicFile.h"
#include "CoreTestSupport.h"
#include "FileContents.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
/// What the flushes of this process were for, in order: "file", or "folder <path>".
std::mutex gSyncsLock;
std::vector<std::string>* gSyncs = nullptr;

std::string FolderOf(int fd)
{
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}
} // namespace

// The test program's fsync stands before the C library's: each call is noted, then passed on.
extern "C" int fsync(int fd)
{
    {
        std::lock_guard<std::mutex> lock(gSyncsLock);
        struct stat info {};
        if (gSyncs != nullptr && ::fstat(fd, &info) == 0)
            gSyncs->push_back(S_ISDIR(info.st_mode) ? "folder " + FolderOf(fd) : "file");
    }
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

namespace
{
class SyncLog
{
public:
    SyncLog()
    {
        std::lock_guard<std::mutex> lock(gSyncsLock);
        gSyncs = &mSyncs;
    }
    ~SyncLog()
    {
        std::lock_guard<std::mutex> lock(gSyncsLock);
        gSyncs = nullptr;
    }
    std::vector<std::string> Syncs()
    {
        std::lock_guard<std::mutex> lock(gSyncsLock);
        return mSyncs;
    }

private:
    std::vector<std::string> mSyncs;
};

TEST(AtomicFileTest, TheDataThenTheFolderWithItsNewEntryAreFlushedToTheDisk)
{
    CoreTest::TempFolder temp;
    const std::string path = temp.Write("settings.json", "old");
    ::chmod(path.c_str(), 0640);
    {
        SyncLog log;
        ASSERT_TRUE(Korvane::WriteFileAtomically(path, "new"));
        EXPECT_EQ(log.Syncs(), (std::vector<std::string> {"file", "folder " + temp.Path()}))
            << "a rename the folder does not hold yet can be lost in a crash";
    }
    EXPECT_EQ(Korvane::ReadFileContents(path).bytes, "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path(), error))
        EXPECT_EQ(entry.path().filename(), "settings.json") << "no temporary file is left";
}

TEST(AtomicFileTest, AFailedWriteLeavesTheFileAsItWas)
{
    CoreTest::TempFolder temp;
    const std::string path = temp.Write("settings.json", "old");
    // The target is a folder: the rename fails after the data was written.
    EXPECT_FALSE(Korvane::WriteFileAtomically(temp.Path(), "new"));
    EXPECT_FALSE(Korvane::WriteFileAtomically(temp / "missing/settings.json", "new"));
    EXPECT_EQ(Korvane::ReadFileContents(path).bytes, "old");
}
} // namespace
