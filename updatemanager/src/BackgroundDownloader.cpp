#include "BackgroundDownloader.h"

#include "UpdatePaths.h"
#include "digest/FileDescriptorMd5.h"

#include "CLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Korvane::UpdateManager
{
namespace
{
constexpr const char* kDownloadCategory = "download";

/// An output stream buffer over an open file descriptor that writes in blocks of 256 KiB (the
/// chunks of a download are 8 KiB); the stream's position counts what is still buffered.
class DownloadFileBuf : public std::streambuf
{
public:
    DownloadFileBuf(int fd, Platform::Md5Digest& digest) : mFd(fd), mDigest(digest), mBuffer(256 * 1024)
    {
        setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
    }
    ~DownloadFileBuf() override { Flush(); }

    /// Writes what is buffered; false when the file refused it.
    bool Flush()
    {
        const char* data = pbase();
        std::size_t length = static_cast<std::size_t>(pptr() - pbase());
        while (length > 0)
        {
            const ssize_t written = ::write(mFd, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
            {
                setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
                return false;
            }
            mDigest.Update(data, static_cast<std::size_t>(written));
            data += written;
            length -= static_cast<std::size_t>(written);
        }
        setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
        return true;
    }

protected:
    int sync() override { return Flush() ? 0 : -1; }
    int_type overflow(int_type c) override
    {
        if (!Flush())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
        {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override
    {
        if (direction == std::ios_base::cur && offset == 0)
        {
            const off_t at = ::lseek(mFd, 0, SEEK_CUR);
            return at < 0 ? pos_type(off_type(-1)) : pos_type(static_cast<off_type>(at) + (pptr() - pbase()));
        }
        if (!Flush())
            return pos_type(off_type(-1));
        const int whence = direction == std::ios_base::beg ? SEEK_SET : direction == std::ios_base::cur ? SEEK_CUR : SEEK_END;
        const off_t at = ::lseek(mFd, static_cast<off_t>(offset), whence);
        return at < 0 ? pos_type(off_type(-1)) : pos_type(static_cast<off_type>(at));
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override
    {
        return seekoff(off_type(position), std::ios_base::beg, mode);
    }

private:
    int mFd;
    /// Fed with every byte written, so that the finished file needs no second reading.
    Platform::Md5Digest& mDigest;
    std::vector<char> mBuffer;
};

bool IsHttpsUrl(const std::string& url)
{
    const std::size_t separator = url.find("://");
    if (separator == std::string::npos || url.find_first_of("/?#") < separator)
        return true; // no scheme: the web client asks over https
    std::string scheme = url.substr(0, separator);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "https";
}

std::runtime_error SystemError(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}
} // namespace

int64_t FileSize(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<int64_t>(info.st_size);
}

std::string FileMd5(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "d41d8cd98f00b204e9800998ecf8427e"; // the digest of empty input
    std::string digest = Platform::Md5HexOfDescriptor(fd);
    ::close(fd);
    return digest;
}

BackgroundDownloader::BackgroundDownloader() = default;

BackgroundDownloader::~BackgroundDownloader()
{
    running.store(false);
    WaitForTask();
}

void BackgroundDownloader::WaitForTask()
{
    if (task.valid())
        task.wait();
}

void BackgroundDownloader::StartDownload(const Data& data, bool single)
{
    running.store(false);
    WaitForTask();
    completed.clear();
    if (single)
        index.store(-1);
    Data copy = data;
    struct stat info {};
    if (::lstat(copy.path.c_str(), &info) == 0)
    {
        if (S_ISREG(info.st_mode))
            copy.downloaded = static_cast<int64_t>(info.st_size);
        else
            KLOG(kDownloadCategory, kLogError, "Error while reading file size for", copy.path, " : not a regular file");
    }
    status.store(Idle);
    SetFailure({});
    progress.store(copy.size < 1 ? 0.0 : std::min(1.0, static_cast<double>(copy.downloaded) / static_cast<double>(copy.size)));
    running.store(true);
    task = std::async(std::launch::async, [this, copy, single]() {
        try
        {
            if (single)
            {
                HttpDownload(copy);
                return;
            }
            for (;;)
            {
                const int32_t at = index.load();
                const int32_t now = status.load();
                if (at < 0 || at >= static_cast<int32_t>(queue.size()) || (now != Idle && now != Downloading))
                    break;
                HttpDownload(queue[static_cast<std::size_t>(at)]);
            }
        }
        catch (...)
        {
            SetFailure("the download stopped on an error");
            status.store(Failed);
        }
    });
}

void BackgroundDownloader::StartDownloads(const std::vector<Data>& list)
{
    if (list.empty())
        return;
    running.store(false);
    WaitForTask();
    queue.clear();
    checksums.assign(list.size(), std::string());
    extensions.assign(list.size(), std::string());
    total = 0;
    for (const Data& entry : list)
    {
        if (std::find(completed.begin(), completed.end(), entry.id) != completed.end())
            continue;
        queue.push_back(entry);
        total += entry.size;
    }
    if (queue.empty())
    {
        // Every file is already there: nothing to fetch, nothing to read out of bounds.
        index.store(-1);
        progress.store(1.0);
        status.store(Complete);
        return;
    }
    index.store(0);
    StartDownload(queue.front(), false);
}

void BackgroundDownloader::StopDownload(bool wait)
{
    running.store(false);
    if (wait)
        WaitForTask();
    completed.clear();
}

std::string BackgroundDownloader::GetFailure() const
{
    std::lock_guard<std::mutex> lock(failureLock);
    return failure;
}

void BackgroundDownloader::SetFailure(const std::string& text)
{
    std::lock_guard<std::mutex> lock(failureLock);
    failure = text;
}

double BackgroundDownloader::GetOverallProgress() const
{
    const int32_t at = index.load();
    if (at < 0 || at >= static_cast<int32_t>(queue.size()) || total <= 0)
        return progress.load();
    double done = 0;
    for (int32_t i = 0; i < at; ++i)
        done += static_cast<double>(queue[static_cast<std::size_t>(i)].size);
    done += static_cast<double>(queue[static_cast<std::size_t>(at)].size) * progress.load();
    return done / static_cast<double>(total);
}

void BackgroundDownloader::HttpDownload(const Data& data)
{
    const std::string shownUrl = RedactUrl(data.url, true);
    int fd = -1;
    // How the transfer ended, told once the file holds every byte that arrived: a status of
    // Interrupted or Paused seen before the buffer reached the file would have its owner find a
    // shorter file than the transfer left (and resume from there).
    int32_t outcome = Downloading;
    try
    {
        if (!IsHttpsUrl(data.url))
        {
            KLOG(kDownloadCategory, kLogError, "Refused to download ", shownUrl, ": only https downloads are allowed");
            SetFailure("only https downloads are allowed");
            status.store(Failed);
            return;
        }
        KLOG(kDownloadCategory, kLogInfo, "HttpDownload Start ", shownUrl, " -> ", QuotedPath(data.path),
             " (expected size: ", data.size, ", checksum: ", data.checksum);
        status.store(Downloading);

        // The last kResumeOverlap bytes already on disk are always fetched again.
        struct stat info {};
        const bool exists = ::lstat(data.path.c_str(), &info) == 0;
        const int64_t onDisk = exists && S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : 0;
        int64_t offset = 0;
        if (data.downloaded != onDisk)
        {
            if (exists && ::unlink(data.path.c_str()) != 0)
                throw SystemError("cannot remove " + data.path);
        }
        else if (data.downloaded > 0)
            offset = data.downloaded > kResumeOverlap ? data.downloaded - kResumeOverlap : 0;
        progress.store(data.size < 1 || data.downloaded < 0
                           ? 0.0
                           : std::min(1.0, static_cast<double>(data.downloaded) / static_cast<double>(data.size)));
        currentSize = offset;

        fd = ::open(data.path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw SystemError("cannot open " + data.path);
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid())
            throw std::runtime_error(data.path + " is not a regular file of this user");
        if (::ftruncate(fd, static_cast<off_t>(offset)) != 0 || ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0)
            throw SystemError("cannot prepare " + data.path);
        Platform::Md5Digest digest;
        DownloadFileBuf buffer(fd, digest);
        std::ostream output(&buffer);
        {
            CTiming timing("Download " + data.path, kLogNotice, true, kDownloadCategory, std::strlen(kDownloadCategory));
            webClient.SetRangeStart(offset);
            webClient.SendRequest(data.url, {});
            if (offset > 0 && webClient.GetRangeStart() == 0)
            {
                // The server sent the whole file: it is written again from its start.
                if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) < 0)
                    throw SystemError("cannot rewrite " + data.path);
                currentSize = 0;
            }
            // The digest covers the bytes already on disk before the ones that arrive.
            digest.UpdateFromFile(fd, static_cast<off_t>(webClient.GetRangeStart() > 0 ? offset : 0));
            expectedTotal = webClient.GetTotalSize();
            const int32_t slot = index.load();
            if (webClient.IsOk())
            {
                if (slot < 0)
                    extension = webClient.GetExtension();
                else if (static_cast<std::size_t>(slot) < extensions.size())
                    extensions[static_cast<std::size_t>(slot)] = webClient.GetExtension();
                progress.store(webClient.GetProgress());
                while (webClient.CanRead())
                {
                    if (webClient.ReadChunk(output) == 0)
                    {
                        if (webClient.CanRead())
                            outcome = Interrupted;
                        break;
                    }
                    progress.store(webClient.GetProgress());
                    currentSize = webClient.GetPosition();
                    if (!running.exchange(true))
                    {
                        outcome = Paused;
                        break;
                    }
                }
                if (outcome == Downloading)
                {
                    const int32_t web = webClient.GetStatus();
                    if (web != kWebStatusComplete)
                        SetFailure(webClient.GetFailure().empty() ? "the transfer broke off" : webClient.GetFailure());
                    if (web == kWebStatusInterrupted)
                        outcome = Interrupted;
                    else if (web != kWebStatusComplete)
                        outcome = currentSize <= kResumeOverlap ? Failed : Interrupted;
                }
                else if (outcome == Interrupted)
                    SetFailure("the transfer broke off");
            }
            else
            {
                SetFailure(webClient.GetFailure().empty() ? "the server refused the download" : webClient.GetFailure());
                if (webClient.GetStatus() == kWebStatusConnectionFailed)
                    outcome = Interrupted;
                else
                    outcome = currentSize <= kResumeOverlap ? Failed : Interrupted;
            }
        }
        if (!buffer.Flush())
            throw SystemError("cannot write " + data.path);
        if (outcome == Downloading)
            Verify(data, fd, digest.Hex());
        else
            status.store(outcome);
    }
    catch (const std::exception& exception)
    {
        KLOG(kDownloadCategory, kLogError, "Error while downloading ", shownUrl, " to ", data.path, " : ", exception.what());
        SetFailure(exception.what());
        status.store(currentSize <= kResumeOverlap ? Failed : Interrupted);
    }
    if (fd >= 0)
        ::close(fd);
}

void BackgroundDownloader::Verify(const Data& data, int fd, const std::string& digest)
{
    KLOG(kDownloadCategory, kLogInfo, "Download complete (", QuotedPath(data.path), ")");
    bool good = true;
    if (expectedTotal < 1)
        KLOG(kDownloadCategory, kLogError, "Invalid expected size for ", data.path, " (", expectedTotal, ")");
    else
    {
        struct stat info {};
        currentSize = ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
        if (currentSize != expectedTotal)
        {
            KLOG(kDownloadCategory, kLogError, "The size of ", data.path, " is ", currentSize, " while ", expectedTotal,
                 " is expected");
            SetFailure("wrong size (" + std::to_string(currentSize) + " bytes where " + std::to_string(expectedTotal) +
                       " are announced)");
            good = false;
        }
    }
    const int32_t slot = index.load();
    std::string* computed = slot < 0 ? &checksum
                            : static_cast<std::size_t>(slot) < checksums.size() ? &checksums[static_cast<std::size_t>(slot)]
                                                                                 : nullptr;
    if (computed != nullptr)
        computed->clear();
    if (data.checksum.empty())
    {
        // Nothing unverified is ever handed on.
        KLOG(kDownloadCategory, kLogError, "No expected checksum for ", data.path, ". Can't verify download.");
        SetFailure("no checksum to verify it with");
        good = false;
    }
    else
    {
        if (computed != nullptr)
            *computed = digest;
        KLOG(kDownloadCategory, kLogDebug, "Checksum : '", digest, "'. Expected: '", data.checksum, "'");
        if (!Platform::SameHexDigest(digest, data.checksum))
        {
            KLOG(kDownloadCategory, kLogError, "Bad checksum for ", data.path);
            SetFailure("bad checksum");
            good = false;
        }
    }
    if (!good)
    {
        status.store(Failed);
        return;
    }
    if (slot < 0)
    {
        status.store(Complete);
        return;
    }
    if (slot < static_cast<int32_t>(queue.size()) - 1)
    {
        index.store(slot + 1);
        status.store(Downloading);
    }
    else
    {
        index.store(-1);
        status.store(Complete);
    }
}

} // namespace Korvane::UpdateManager
