#include "firmware/FirmwareServerSession.h"

#include "firmware/BackgroundThreads.h"

#include "LatestVersionLookup.h"
#include "ProductState.h"
#include "UpdateManager.h"

#include <digest/FileDescriptorMd5.h>

#include <CLog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane::QuartonyxEditor
{
namespace um = Korvane::UpdateManager;

namespace
{
bool IsKnownVersion(const std::string& version) { return !version.empty() && version != "0.0.0"; }

/// Copies the checked download into a new folder of this user alone; empty on failure.
std::string Stage(const std::string& downloaded, std::string& error)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/qxfwpkg-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (::mkdtemp(buffer.data()) == nullptr)
    {
        error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return {};
    }
    const std::string target = std::string(buffer.data()) + "/firmware.qxf";
    std::error_code ec;
    std::filesystem::copy_file(downloaded, target, ec);
    if (ec)
    {
        error = "cannot copy the package: " + ec.message();
        std::filesystem::remove_all(buffer.data(), ec);
        return {};
    }
    return target;
}
} // namespace

std::shared_ptr<FirmwareServerSession> FirmwareServerSession::Start(Config config, CheckSink checked,
                                                                    DownloadSink downloaded)
{
    std::shared_ptr<FirmwareServerSession> session(
        new FirmwareServerSession(std::move(config), std::move(checked), std::move(downloaded)));
    session->mThread = BackgroundThreads::Start("FirmwareServer", [session] { session->Run(); });
    return session;
}

FirmwareServerSession::FirmwareServerSession(Config config, CheckSink checked, DownloadSink downloaded)
    : mConfig(std::move(config))
    , mChecked(std::move(checked))
    , mDownloaded(std::move(downloaded))
    , mSchedule(std::chrono::milliseconds(mConfig.checkPeriodMs))
{
}

FirmwareServerSession::~FirmwareServerSession() = default;

void FirmwareServerSession::SetChecking(bool active, const std::string& currentVersion, bool updating)
{
    std::lock_guard<std::mutex> lock(mLock);
    const bool changed = active != mActive || currentVersion != mVersion;
    mActive = active;
    mVersion = currentVersion;
    mUpdating = updating;
    if (changed && active)
        mCheckDue = true;
    mSignal.notify_all();
}

void FirmwareServerSession::StartDownload()
{
    std::lock_guard<std::mutex> lock(mLock);
    mCancel = false;
    mDownloadWanted = true;
    mSignal.notify_all();
}

void FirmwareServerSession::CancelDownload()
{
    mCancel = true;
    std::lock_guard<std::mutex> lock(mLock);
    mSignal.notify_all();
}

void FirmwareServerSession::Stop()
{
    std::lock_guard<std::mutex> lock(mLock);
    mStopping = true;
    mChecked = nullptr;
    mDownloaded = nullptr;
    mSignal.notify_all();
}

bool FirmwareServerSession::StopAndJoin(std::chrono::milliseconds bound)
{
    Stop();
    return BackgroundThreads::Join(mThread, bound);
}

void FirmwareServerSession::ClockStepped()
{
    std::lock_guard<std::mutex> lock(mLock);
    mSignal.notify_all();
}

bool FirmwareServerSession::IsIdle() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mWaiting && !mStopping && !mDownloadWanted && !CheckIsDue(Now());
}

std::chrono::steady_clock::time_point FirmwareServerSession::Now() const
{
    return mConfig.clock ? mConfig.clock() : std::chrono::steady_clock::now();
}

bool FirmwareServerSession::CheckIsDue(std::chrono::steady_clock::time_point now) const
{
    const bool checking = mActive && !mUpdating && IsKnownVersion(mVersion);
    return checking && (mCheckDue || now >= mNextCheck);
}

void FirmwareServerSession::RemoveStagedPackage(const std::string& packagePath)
{
    if (packagePath.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(packagePath).parent_path(), ec);
}

bool FirmwareServerSession::Pause(int ms)
{
    std::unique_lock<std::mutex> lock(mLock);
    mSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return mStopping.load() || mCancel.load(); });
    return !mStopping;
}

void FirmwareServerSession::Run()
{
    // Made for the first look-up or download, outside the lock: its construction sets the TLS
    // client up (the system's certificate store, the TLS library's code), which a session that
    // never holds a synthesizer does not need.
    std::optional<um::UpdateManager> made;
    const auto manager = [&]() -> um::UpdateManager& {
        if (!made)
        {
            made.emplace("", mConfig.serverUrl, "", 0);
            made->SetRequestHeaders(mConfig.headers);
        }
        return *made;
    };
    std::unique_lock<std::mutex> lock(mLock);
    while (!mStopping)
    {
        const bool checking = mActive && !mUpdating && IsKnownVersion(mVersion);
        if (mDownloadWanted)
        {
            mDownloadWanted = false;
            const std::string version = mVersion;
            lock.unlock();
            const DownloadResult result = Download(manager(), version);
            lock.lock();
            DownloadSink sink = mDownloaded;
            if (sink == nullptr || mStopping)
            {
                RemoveStagedPackage(result.packagePath);
                continue;
            }
            lock.unlock();
            sink(result);
            lock.lock();
            continue;
        }
        if (CheckIsDue(Now()))
        {
            mCheckDue = false;
            const std::string version = mVersion;
            lock.unlock();
            std::string failure;
            const std::string latest = um::LookUpLatestVersion(manager(), um::FirmwareProductKey(), version, &failure);
            lock.lock();
            mNextCheck = Now() + mSchedule.After(failure);
            CheckSink sink = mChecked;
            if (sink != nullptr && !mStopping)
            {
                lock.unlock();
                sink(latest, failure);
                lock.lock();
            }
            continue;
        }
        mWaiting = true;
        if (checking && !mConfig.clock)
            mSignal.wait_until(lock, mNextCheck);
        else
            mSignal.wait(lock);
        mWaiting = false;
    }
}

FirmwareServerSession::DownloadResult FirmwareServerSession::Download(um::UpdateManager& manager,
                                                                      const std::string& localVersion)
{
    DownloadResult result;
    const um::ProductKey key = um::FirmwareProductKey();
    std::string failure;
    if (!manager.HasProduct(key) || manager.GetProduct(key).details.latestVersion.empty())
        um::LookUpLatestVersion(manager, key, localVersion, &failure);
    if (!manager.HasProduct(key) || manager.GetProduct(key).details.latestVersion.empty())
    {
        KLOG("update", kLogError, "Can't update to latest firmware: ", failure.empty() ? "not offered" : failure);
        const std::string cause = failure.empty() ? std::string("the server does not offer it") : failure;
        result.message = "Firmware download failed: " + cause + ".";
        return result;
    }
    if (!manager.LaunchDownload(key, 0, "", ""))
    {
        KLOG("update", kLogError, "FW download failed.");
        result.message = "Firmware download failed: the download cannot start.";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mConfig.downloadTimeoutMs);
    for (;;)
    {
        manager.UpdateStates();
        const int32_t state = manager.GetProduct(key).installer.GetState();
        if (state != um::kStateDownloadInProgress && state != um::kStateWaitingForDownloads)
            break;
        if (mCancel || std::chrono::steady_clock::now() >= deadline || !Pause(100))
        {
            manager.CancelDownload(key);
            manager.RemoveDownloadedFiles(manager.GetProduct(key));
            result.message = mCancel ? "Firmware download cancelled." : "Firmware download failed: it took too long.";
            return result;
        }
    }
    const um::ProductInfo copy = manager.GetProduct(key);
    manager.UpdateStates();
    const std::string file = copy.installer.GetInstallerFile();
    if (copy.installer.GetState() != um::kStateInstallerAvailable)
    {
        KLOG("update", kLogError, "FW download failed.");
        const std::string cause = copy.downloader ? copy.downloader->GetFailure() : std::string();
        result.message =
            "Firmware download failed: " + (cause.empty() ? std::string("the transfer did not end") : cause) + ".";
    }
    else if (file.empty() || !std::filesystem::is_regular_file(file))
    {
        KLOG("update", kLogError, "FW file missing, ths download may have failed.");
        result.message = "Firmware download failed: the downloaded file is missing.";
    }
    else
    {
        // Flashed only when it is what the server described: its size and its checksum.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        const bool sized = fd >= 0 && ::fstat(fd, &info) == 0 && copy.details.installerSize != 0 &&
                           static_cast<uint64_t>(info.st_size) == copy.details.installerSize;
        const bool summed = sized && Platform::SameHexDigest(Platform::Md5HexOfDescriptor(fd), copy.details.installerChecksum);
        if (fd >= 0)
            ::close(fd);
        std::string error;
        if (!sized || !summed)
            result.message = std::string("Firmware download failed: ") + (sized ? "bad checksum." : "wrong size.");
        else if ((result.packagePath = Stage(file, error)).empty())
            result.message = "Firmware download failed: the package cannot be kept (" + error + ").";
        else
            result.ok = true;
    }
    if (!manager.RemoveDownloadedFiles(copy))
        KLOG("update", kLogWarning, "The downloaded firmware files could not all be removed");
    return result;
}
} // namespace Korvane::QuartonyxEditor
