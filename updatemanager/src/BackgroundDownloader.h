#pragma once
// Downloads of a product's installer files on a task thread of their own, with resume, size and
// MD5 checks; status and progress are published in atomic fields for the owner to poll.

#include "WebClient.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::UpdateManager
{

/// The size of the regular file at `path`, or 0 (missing, unreadable, not a regular file).
int64_t FileSize(const std::string& path);

/// The MD5 of the file at `path` as 32 lower-case hexadecimal characters; empty when it does not
/// exist, the digest of empty input when it cannot be opened. Never throws.
std::string FileMd5(const std::string& path);

/// Fetches one file or a list of files into local files. Each start runs one task thread; only
/// one task runs at a time (a new start stops and waits for the previous one). Only https
/// addresses are fetched; a file passes only with the size the server announced and its expected
/// MD5 (required; letter case does not matter). The destination is opened without following a
/// link. Owned by its product record through a shared pointer; driven from the owner's thread.
class BackgroundDownloader
{
public:
    /// One file to fetch.
    struct Data
    {
        std::string url;
        std::string path;     ///< local destination file
        std::string checksum; ///< expected MD5 of the whole file (hexadecimal)
        int64_t size = 0;     ///< size announced by the server's description
        int64_t downloaded = 0; ///< bytes of this file already on disk, as last recorded
        std::string id;       ///< the component whose file this is
    };

    enum Status : int32_t
    {
        Idle = 0,
        Downloading = 1,
        Interrupted = 2,
        Paused = 3,
        Complete = 4,
        Failed = 5
    };

    /// Bytes of a partial file that are always fetched again when it is resumed.
    static constexpr int64_t kResumeOverlap = 32768;

    BackgroundDownloader();
    /// Clears `running` and waits for a running task.
    ~BackgroundDownloader();
    BackgroundDownloader(const BackgroundDownloader&) = delete;
    BackgroundDownloader& operator=(const BackgroundDownloader&) = delete;

    /// Starts fetching `data` (`single`), or the prepared queue from its current entry. Returns at
    /// once; the transfer runs on a new thread.
    void StartDownload(const Data& data, bool single);

    /// Prepares the queue from `list` (entries whose id is in `completed` are left out) and starts
    /// it. An empty list changes nothing; a list that leaves nothing to fetch ends Complete at once.
    void StartDownloads(const std::vector<Data>& list);

    /// Asks the transfer to stop after its current chunk and, with `wait`, waits for it; then
    /// empties `completed`.
    void StopDownload(bool wait);

    Status GetStatus() const { return static_cast<Status>(status.load()); }
    double GetProgress() const { return progress.load(); }
    int32_t GetIndex() const { return index.load(); }
    const std::vector<Data>& GetQueue() const { return queue; }
    int64_t GetTotal() const { return total; }
    /// The MD5 computed for the file of a single download, after it ended.
    const std::string& GetChecksum() const { return checksum; }
    /// The MD5 computed for each queue entry, by position, after the list ended.
    const std::vector<std::string>& GetChecksums() const { return checksums; }
    const std::string& GetExtension() const { return extension; }
    const std::vector<std::string>& GetExtensions() const { return extensions; }
    /// Ids of component files another product's download delivered (the owner appends to it).
    std::vector<std::string>& GetCompleted() { return completed; }

    /// Why the last download failed or broke off, in a few words ("bad checksum", "the server
    /// answered 404 Not Found"); empty while nothing failed. Any thread.
    std::string GetFailure() const;

    /// The fraction done of the whole download: `progress` for a single file, otherwise the sizes
    /// of the finished queue entries and the current one's part of its size, over `total`.
    double GetOverallProgress() const;

private:
    void HttpDownload(const Data& data);
    void Verify(const Data& data, int fd, const std::string& digest);
    void WaitForTask();
    void SetFailure(const std::string& text);

    std::future<void> task;
    std::atomic<bool> running {false};
    std::atomic<double> progress {0.0};
    std::atomic<int32_t> status {Idle};
    WebClient webClient;
    int64_t currentSize = 0;
    int64_t expectedTotal = 0;
    std::string checksum;
    std::vector<std::string> checksums;
    std::string extension;
    std::vector<std::string> extensions;
    std::vector<Data> queue;
    std::atomic<int32_t> index {-1};
    int64_t total = 0;
    std::vector<std::string> completed;
    mutable std::mutex failureLock;
    std::string failure;
};

} // namespace Korvane::UpdateManager
