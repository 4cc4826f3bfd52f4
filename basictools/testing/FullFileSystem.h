#pragma once
// Test helper shared by the tests of every library (header only): a small file system of its own
// mounted at a folder (a tmpfs: needs the right to mount, as root in a container has), which the
// test fills so that the next write meets a full disk.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace QnxTest
{
class FullFileSystem
{
public:
    /// Mounts a tmpfs of `kilobytes` at `folder` (made when missing). Mounted() says whether it
    /// could; Error() why not.
    FullFileSystem(std::filesystem::path folder, unsigned kilobytes) : mFolder(std::move(folder))
    {
        std::error_code ignored;
        std::filesystem::create_directories(mFolder, ignored);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0777";
        if (::mount("tmpfs", mFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            mMounted = true;
        else
            mError = std::string("cannot mount a tmpfs at ") + mFolder.string() + ": " + std::strerror(errno);
    }
    ~FullFileSystem()
    {
        if (mMounted)
            ::umount2(mFolder.c_str(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool Mounted() const { return mMounted; }
    const std::string& Error() const { return mError; }
    const std::filesystem::path& Folder() const { return mFolder; }

    /// Writes a filler file until the file system has no block left.
    void Fill()
    {
        std::ofstream filler(mFolder / ".filler", std::ios::binary | std::ios::app);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush())
        {
        }
        filler.clear();
        while (filler.put('f') && filler.flush())
        {
        }
    }
    /// Removes the filler: the space is there again.
    void Free()
    {
        std::error_code ignored;
        std::filesystem::remove(mFolder / ".filler", ignored);
    }

private:
    std::filesystem::path mFolder;
    bool mMounted = false;
    std::string mError;
};
} // namespace QnxTest
