#include "InstallThread.h"

#include "BackgroundDownloader.h"
#include "InstallHelperClient.h"
#include "Installer.h"
#include "InstallerFileOperations.h"
#include "ProductState.h"
#include "UpdatePaths.h"
#include "digest/FileDescriptorMd5.h"

#include "CLog.h"

#include <chrono>
#include <filesystem>

namespace Korvane::UpdateManager
{
namespace
{
constexpr const char* kInstallCategory = "install";

/// Removes a file that failed its check, and its confirm file, so that the next run fetches it again.
void DiscardInstallerFile(const std::string& file)
{
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(Installer::ConfirmFileOf(file), ec);
}

/// The file's checksum matches the expected one (required). Logged when not; a file that does not
/// match is removed with its confirm file, so that the next run fetches it again.
bool InstallerChecksumMatches(const std::string& file, const std::string& expected)
{
    if (expected.empty())
    {
        KLOG(kInstallCategory, kLogError, "No expected checksum for installer ", file);
        return false;
    }
    if (!Platform::SameHexDigest(FileMd5(file), expected))
    {
        KLOG(kInstallCategory, kLogError, "Invalid checksum of installer ", file);
        DiscardInstallerFile(file);
        return false;
    }
    return true;
}
} // namespace

InstallThread::InstallThread() : worker([this] { Run(); }) {}

InstallThread::~InstallThread()
{
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        stop.exchange(true);
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

bool InstallThread::Push(Installer* installer)
{
    if (installer == nullptr)
        return false;
    if (!commands.Put(installer))
    {
        KLOG(kInstallCategory, kLogError, "Installer command for ", installer->GetInstallerFile(),
             " failed to be pushed in the queue.");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
    }
    wake.notify_all();
    return true;
}

Installer* InstallThread::PopResult()
{
    Installer* installer = nullptr;
    if (!results.Take(installer) || installer == nullptr)
        return nullptr;
    // Queued just before the thread hands it back: that is its very next step.
    while (installer->IsLent())
        std::this_thread::yield();
    return installer;
}

void InstallThread::Run()
{
    KLOG(kInstallCategory, kLogInfo, "Start install thread");
    while (!stop.load())
    {
        Installer* installer = nullptr;
        while (!stop.load() && commands.Take(installer))
        {
            if (installer == nullptr)
                continue;
            const int32_t incoming = installer->GetState();
            try
            {
                if (incoming == kStateUninstallInProgress)
                    RunUninstall(*installer);
                else if (incoming == kStateInstallInProgress)
                    RunInstall(*installer);
            }
            catch (const std::exception& exception)
            {
                KLOG(kInstallCategory, kLogError, "Failed to run installer: ", exception.what());
                installer->SetState(incoming == kStateUninstallInProgress ? kStateError : kStateInstallError);
            }
            catch (...)
            {
                KLOG(kInstallCategory, kLogError, "Failed to run installer: unknown error");
                installer->SetState(incoming == kStateUninstallInProgress ? kStateError : kStateInstallError);
            }
            // The result is queued before the installer is handed back, so that whoever sees it
            // back finds its result waiting; it is never dropped. From here on the thread does not
            // touch the installer.
            installer->SetCommandOutcome(installer->GetState());
            while (!results.Put(installer) && !stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            installer->SetLent(false);
        }
        std::unique_lock<std::mutex> lock(wakeMutex);
        wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return stop.load() || !commands.IsEmpty(); });
    }
}

void InstallThread::RunUninstall(Installer& installer)
{
    KLOG(kInstallCategory, kLogInfo, "Open", installer.IsSilent() ? " silent" : "", " uninstaller ",
         installer.GetUninstallerPath());
    if (!HasInstallHelper())
    {
        KLOG(kInstallCategory, kLogError, "Uninstall on Mac is not supported because InstallHelper was not built.");
        installer.SetState(kStateUninstallComplete);
        return;
    }
    const std::string request = MakeUninstallRequest(installer.GetUninstallerPath());
    bool done = false;
    if (request.empty())
        KLOG(kInstallCategory, kLogError, "Failed to execute ", "UNINSTA ", installer.GetUninstallerPath());
    else
        done = RunHelperCommand(request);
    // A failed uninstall ends in "error" rather than staying "uninstall in progress" for ever.
    installer.SetState(done ? kStateUninstallComplete : kStateError);
}

void InstallThread::RunInstall(Installer& installer)
{
    const std::string& selected = installer.GetSelectedComponent();
    if (!installer.UsesComponentInstallers() && selected.empty())
    {
        InstallSingleFile(installer);
        return;
    }
    if (selected.empty())
    {
        for (InstallerComponent& component : installer.GetComponents())
            if (!InstallComponent(selected, installer, component))
                return;
        installer.SetState(kStateInstallComplete);
        return;
    }
    for (InstallerComponent& component : installer.GetComponents())
    {
        if (component.name != selected)
            continue;
        if (InstallComponent(selected, installer, component))
            installer.SetState(kStateInstallComplete);
        return;
    }
    KLOG(kInstallCategory, kLogError, "Component ", selected, " not found in the installer of ",
         installer.GetProductKey().identifier);
    installer.SetState(kStateInstallError);
}

void InstallThread::InstallSingleFile(Installer& installer)
{
    const std::string file = installer.GetInstallerFile();
    KLOG(kInstallCategory, kLogInfo, "Run ", file, " ", installer.GetArguments());
    try
    {
        if (!std::filesystem::exists(file))
        {
            KLOG(kInstallCategory, kLogError, QuotedPath(file), " does not exist");
            installer.SetState(kStateUpdateNeeded);
            return;
        }
        if (!InstallerChecksumMatches(file, installer.GetChecksum()))
        {
            installer.SetState(kStateInstallError);
            return;
        }
        const std::string extension = GetInstallerExtension(file);
        const InstallRecordRequest record {installer.GetExtractFolder(), installer.GetProductKey().identifier,
                                           installer.GetTargetVersion(), installer.GetChecksum()};
        if (extension == ".dmg")
        {
            KLOG(kInstallCategory, kLogError, "Disk images cannot be installed here: ", file);
            installer.SetState(kStateInstallError);
        }
        else if (extension == ".zip")
            installer.SetState(ExtractZipInstaller(installer, file, record) ? kStateInstallComplete : kStateError);
        else if (OpenInstaller(file, installer.IsSilent(), record))
            installer.SetState(kStateInstallComplete);
        else
        {
            KLOG(kInstallCategory, kLogError, "Error during install of ", file);
            installer.SetState(kStateInstallError);
        }
    }
    catch (const std::filesystem::filesystem_error& error)
    {
        KLOG(kInstallCategory, kLogError, "Failed to run installer: ", error.what());
        installer.SetState(kStateInstallError);
    }
}

bool InstallThread::InstallComponent(const std::string& selected, Installer& installer, InstallerComponent& component)
{
    if (selected.empty() && component.state != kStateInstallerAvailable)
        return true;
    const std::string& file = component.file;
    KLOG(kInstallCategory, kLogInfo, "Run ", file, " ", installer.GetArguments());
    try
    {
        if (!std::filesystem::exists(file))
        {
            KLOG(kInstallCategory, kLogError, QuotedPath(file), " does not exist");
            installer.SetState(kStateUpdateNeeded);
            return false;
        }
        if (!InstallerChecksumMatches(file, component.checksum))
        {
            installer.SetState(kStateInstallError);
            return false;
        }
        const std::string extension = GetInstallerExtension(file);
        const InstallRecordRequest record {installer.GetExtractFolder(), component.name, component.requiredVersion,
                                           component.checksum};
        if (extension == ".zip")
        {
            const bool done = ExtractZipInstaller(installer, file, record);
            component.state = done ? kStateInstallComplete : kStateError;
            installer.SetState(done ? kStateInstallInProgress : kStateError);
            return done;
        }
        if (extension != ".dmg" && OpenInstaller(file, installer.IsSilent(), record))
        {
            component.state = kStateInstallComplete;
            installer.SetState(kStateInstallInProgress);
            return true;
        }
        KLOG(kInstallCategory, kLogError, "Error during install of ", file);
        installer.SetState(kStateInstallError);
        return false;
    }
    catch (const std::filesystem::filesystem_error& error)
    {
        KLOG(kInstallCategory, kLogError, "Failed to run installer: ", error.what());
        installer.SetState(kStateInstallError);
        return false;
    }
}

bool QueueInstallerCommand(Installer& installer)
{
    if (HasInstallHelper())
    {
        std::error_code ec;
        if (!std::filesystem::exists(SoftwareCenterFolder(), ec) && !RunHelperCommand("CREAKSC"))
            KLOG(kInstallCategory, kLogError, "Failed to create folder ");
    }
    installer.SetUninstallCommand(installer.GetState() == kStateUninstallInProgress);
    installer.SetLent(true);
    if (!InstallThread::GetInstance()->Push(&installer))
    {
        installer.SetLent(false);
        return false;
    }
    return true;
}

} // namespace Korvane::UpdateManager
