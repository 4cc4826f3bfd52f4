#pragma once
// The update manager: the products a program keeps track of, what the resources server offers for
// them, their downloads and installs, and the events that tell listeners about them.

#include "EventSource.h"
#include "ProductInfo.h"
#include "ProductKey.h"
#include "SSLContextInitializer.h"
#include "UpdateEvents.h"
#include "scanner/Scanner.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Korvane::UpdateManager
{

/// A product waiting in the download queue of the sequential-download mode.
struct DownloadQueueEntry
{
    ProductKey key;
    int32_t flags = 0;
};

/// Launch flags of LaunchDownload.
enum LaunchFlags : int32_t
{
    kLaunchRestart = 1,      ///< cancel what was downloaded and download again, whatever the state
    kLaunchOutsideQueue = 2, ///< start at once even in sequential-download mode
    kLaunchToFront = 4       ///< in sequential-download mode, go first and stop the current download
};

/// Keeps a set of products: what is installed, what the resources server offers, whether an update
/// is needed, and the download and installation of the update. An ordinary object without a lock:
/// every operation runs on its owner's thread (the updater's message thread). Operations that take
/// a key first replace it by its alias; they answer a missing product or an impossible state with
/// a log line and false, and throw nothing (GetProduct excepted). The downloads and the install
/// thread run on threads of their own.
///
/// Two builds: the updater's, and the plug-in's, which has no LaunchInstall, no
/// ProcessInstallResults, no Scanner::CompleteScan and no install helper.
class UpdateManager : public EventSource<ProductListChangedEvent>,
                      public EventSource<ProductChangedEvent>,
                      public EventSource<DownloadProgressEvent>,
                      public EventSource<InstallFinishedEvent>,
                      public Poco::Korvane::SSLContextInitializer
{
public:
    using EventSource<ProductListChangedEvent>::AddListener;
    using EventSource<ProductChangedEvent>::AddListener;
    using EventSource<DownloadProgressEvent>::AddListener;
    using EventSource<InstallFinishedEvent>::AddListener;
    using EventSource<ProductListChangedEvent>::RemoveListener;
    using EventSource<ProductChangedEvent>::RemoveListener;
    using EventSource<DownloadProgressEvent>::RemoveListener;
    using EventSource<InstallFinishedEvent>::RemoveListener;

    using ProductMap = std::map<ProductKey, ProductInfo>;

    /// `platform` is the platform segment of the server requests ("linux" in the updater, empty in
    /// the plug-in); `sequentialMode` 1 downloads one product at a time.
    UpdateManager(const std::string& scannerPath, const std::string& serverUrl, const std::string& platform,
                  int32_t sequentialMode);
    /// Stops and joins the install thread when it exists, then the downloads.
    ~UpdateManager() override;

    /// The product's record; throws std::out_of_range for an unknown key. The reference stays valid
    /// as long as the manager (products are never removed).
    ProductInfo& GetProduct(const ProductKey& key);
    bool HasProduct(const ProductKey& key) const { return products.count(Resolve(key)) != 0; }
    const ProductMap& GetProducts() const { return products; }

    /// Replaces the headers sent with every server request.
    void SetRequestHeaders(const std::map<std::string, std::string>& headers);
    const std::map<std::string, std::string>& GetRequestHeaders() const { return requestHeaders; }
    void SetAlias(const ProductKey& key, const ProductKey& alias) { aliases[key] = alias; }

    // Products and the resources server.
    void AddProduct(const ProductDescription& description);
    /// Asks the server again about the product (its description from the scanner when it holds it,
    /// else its own with the installed version of its install record); false for an unknown key.
    bool RefreshProduct(const ProductKey& key);
    void ProcessProductInfo(const std::vector<ProductDescription>& descriptions);
    void RequestProductDescriptions(const std::map<std::string, std::vector<std::string>>& groups,
                                    const std::string& platformSegment);

    // The state machine.
    /// Advances every product's state by one step (the owner calls it periodically).
    void UpdateStates();

    // Downloads and installs.
    bool LaunchDownload(const ProductKey& key, int32_t flags, const std::string& componentKind,
                        const std::string& componentName);
    bool StopDownload(const ProductKey& key);
    bool CancelDownload(const ProductKey& key);
    /// Removes the product's downloaded component files and installer file with their confirm files.
    bool RemoveDownloadedFiles(const ProductInfo& product);
    /// Arms the installer of a product in "installer available" or "install error" (updater build).
    bool LaunchInstall(const ProductKey& key, bool silent, const std::string& arguments,
                       const std::string& extractFolder, const std::string& selectedComponent);
    /// Collects the results of finished installs (updater build).
    void ProcessInstallResults();

    // Local data.
    void ComputeLocalData(ProductMap::iterator first, ProductMap::iterator end);
    void ReadInstallRecords(ProductInfo& product);
    /// The download folder joined with the URL's file name; empty when the URL names no plain
    /// file name (it ends in "/", or its name is "." or "..").
    std::string LocalPathForUrl(const std::string& url) const;
    /// The installed version of an install record named `recordName` (looked for beside the
    /// product folder, then in the shared folder), or empty. `shared` tells where it was found.
    static std::string ReadInstallRecordVersion(const std::string& productFolder, const std::string& recordName,
                                                bool* shared = nullptr);
    /// What is installed of the product `identifier`: the version record
    /// (Contents/Resources/version.json) of the bundle its install record lists, else the version on
    /// the install record; without an install record, the version record of a bundle in the
    /// user's plug-in folder that names the product as its "sku". Empty when nothing is found;
    /// `source` tells which file answered.
    static std::string ReadInstalledVersion(const std::string& productFolder, const std::string& identifier,
                                            std::string* source = nullptr);

    const std::string& GetDownloadFolder() const { return downloadFolder; }
    void SetDownloadFolder(const std::string& folder) { downloadFolder = folder; }
    const std::string& GetServerUrl() const { return serverUrl; }
    /// Why the last request to the resources server gave no description of a product asked for
    /// (the cause in a few words), or empty when every product was described.
    const std::string& GetLastRequestFailure() const { return lastRequestFailure; }
    Scanner& GetScanner() { return scanner; }
    const std::deque<DownloadQueueEntry>& GetDownloadQueue() const { return downloadQueue; }

    static void LogComponentNotFound(const std::string& text, const std::string& productName);
    static void LogComponentInstallerNotFound(const std::string& text, const std::string& productName);

private:
    ProductKey Resolve(const ProductKey& key) const;
    ProductMap::iterator Find(const ProductKey& key);
    void StepProduct(ProductInfo& product);
    /// After an install completed: the product's local version becomes the version it installed.
    void AdoptInstalledVersion(ProductInfo& product);
    void FinishDownload(ProductInfo& product);
    void HandOverQueue(const ProductKey& key);
    void ComputeOneProduct(ProductInfo& product);

    Scanner scanner;
    std::string serverUrl;
    std::string lastRequestFailure;
    std::map<std::string, std::string> requestHeaders;
    ProductMap products;
    std::map<ProductKey, ProductKey> aliases;
    std::string scannerPath;
    bool queryServer = true;
    bool defaultSilent = false;
    std::string platform;
    std::string downloadFolder;
    int32_t sequentialMode = 0;
    std::deque<DownloadQueueEntry> downloadQueue;
};

/// The request URL of a group: server (without its trailing slashes) + "/api/resources/" + type +
/// "/" + identifiers joined by ";" (+ "/" + platform) + "/" + version.
std::string BuildResourcesUrl(const std::string& server, const std::string& type,
                              const std::vector<std::string>& identifiers, const std::string& platform,
                              const std::string& version);

/// The architecture query of every resources request ("?architecture=intel": there is no second,
/// translated architecture here).
std::string ArchitectureQuery();

/// Copies one server description into a product's details; false (and the details untouched)
/// when it is not the product's, a required key is missing or malformed, or the version does not
/// begin with a number.
bool AddResourceServerInfo(ProductDetails& details, const boost::property_tree::ptree& description);

/// The running system's version: VERSION_ID of /etc/os-release, else the kernel release.
std::string GetOperatingSystemVersion();

/// A product's phrase in log lines: name (type/identifier).
std::string ProductPhrase(const ProductDescription& description);

} // namespace Korvane::UpdateManager
