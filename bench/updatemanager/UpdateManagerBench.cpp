// The update manager's hot paths: a large download over loopback HTTPS, the MD5 of an installer,
// one state-machine step over many products, and a scan of many products.
#include "BackgroundDownloader.h"
#include "LoopbackServer.h"
#include "ProductState.h"
#include "TestCertificates.h"
#include "UpdateManager.h"
#include "WebClient.h"
#include "scanner/Scanner.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace um = Korvane::UpdateManager;
namespace fs = std::filesystem;

namespace
{
/// The benchmark's own HOME and XDG folders, trusting the test authority; made before anything
/// sets up TLS.
const std::string& Root()
{
    static const std::string root = [] {
        const std::string folder = QnxTest::MakeTemporaryFolder("qnx-um-bench");
        setenv("HOME", folder.c_str(), 1);
        QnxTest::UseTestUserFolders(folder);
        return folder;
    }();
    return root;
}

std::string Bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    uint64_t state = 88172645463325252ull;
    auto* words = reinterpret_cast<uint64_t*>(bytes.data());
    for (std::size_t i = 0; i < size / 8; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        words[i] = state;
    }
    return bytes;
}

constexpr std::size_t kDownloadSize = 256u << 20;

void BM_HttpsDownload256MiB(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Root();
    Poco::Korvane::SSLContextInitializer tls;
    QnxTest::LoopbackServer server;
    const std::string content = Bytes(kDownloadSize);
    const std::string md5 = QnxTest::Md5Hex(content);
    server.SetFile("/Setup.tar.gz", content);
    const std::string path = Root() + "/Setup.tar.gz";
    for (auto _ : state)
    {
        fs::remove(path);
        um::BackgroundDownloader downloader;
        downloader.StartDownload({server.BaseUrl() + "/Setup.tar.gz", path, md5, static_cast<int64_t>(kDownloadSize), 0, ""},
                                 true);
        while (downloader.GetStatus() == um::BackgroundDownloader::Idle ||
               downloader.GetStatus() == um::BackgroundDownloader::Downloading)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (downloader.GetStatus() != um::BackgroundDownloader::Complete)
            QnxBench::FailRow(state, row, "download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadSize));
    fs::remove(path);
}
BENCHMARK(BM_HttpsDownload256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

/// The transfer alone: the web client reads the 256 MiB body in its 8 KiB chunks and drops them.
void BM_HttpsTransfer256MiB(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Root();
    Poco::Korvane::SSLContextInitializer tls;
    QnxTest::LoopbackServer server;
    server.SetFile("/Setup.tar.gz", Bytes(kDownloadSize));
    struct Discard : std::streambuf
    {
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    } discard;
    std::ostream sink(&discard);
    for (auto _ : state)
    {
        um::WebClient client;
        client.SendRequest(server.BaseUrl() + "/Setup.tar.gz", {});
        int64_t bytes = 0;
        while (client.CanRead())
            bytes += client.ReadChunk(sink);
        if (bytes != static_cast<int64_t>(kDownloadSize))
            QnxBench::FailRow(state, row, "short transfer");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadSize));
}
BENCHMARK(BM_HttpsTransfer256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FileMd5(benchmark::State& state)
{
    const std::string path = Root() + "/md5.bin";
    std::ofstream(path, std::ios::binary) << Bytes(kDownloadSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(um::FileMd5(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadSize));
    fs::remove(path);
}
BENCHMARK(BM_FileMd5)->Unit(benchmark::kMillisecond)->Iterations(5);

/// 50 products whose installers are downloaded and confirmed ("installer available"), each with
/// three candidate paths, as the updater's 50 ms timer steps them.
void BM_UpdateStates50Products(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    Root();
    QnxTest::LoopbackServer server;
    std::vector<QnxTest::ServedProduct> served;
    std::vector<um::ProductDescription> descriptions;
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i)
    {
        const std::string sku = "P" + std::to_string(i);
        ids.push_back(sku);
        served.push_back({sku, "2.0.0", server.BaseUrl() + "/files/" + sku + ".tar.gz", QnxTest::Md5Hex("x"), "1", ""});
        um::ProductDescription description(um::ProductKey(sku, "soft"), sku, "1.0.0", "");
        description.candidatePaths = {Root() + "/a/" + sku, Root() + "/b/" + sku, Root() + "/c/" + sku};
        descriptions.push_back(description);
    }
    std::string path = "/api/resources/soft/";
    for (std::size_t i = 0; i < ids.size(); ++i)
        path += (i == 0 ? "" : ";") + ids[i];
    server.SetJson(path + "/linux/latest", QnxTest::ResourcesJson(served));
    um::UpdateManager manager("", server.BaseUrl(), "linux", 0);
    manager.SetDownloadFolder(Root() + "/downloads");
    fs::create_directories(Root() + "/downloads");
    for (const std::string& sku : ids)
    {
        std::ofstream(Root() + "/downloads/" + sku + ".tar.gz") << "x";
        std::ofstream(Root() + "/downloads/" + sku + ".tar.gz.confirm") << "{\"size\": \"1\"}";
    }
    manager.ProcessProductInfo(descriptions);
    um::UpdateManager::ProductMap& products = const_cast<um::UpdateManager::ProductMap&>(manager.GetProducts());
    manager.ComputeLocalData(products.begin(), products.end());
    for (const std::string& sku : ids)
        if (manager.GetProduct(um::ProductKey(sku, "soft")).installer.GetState() != um::kStateInstallerAvailable)
            QnxBench::FailRow(state, row, "products are not in state 8");
    for (auto _ : state)
        manager.UpdateStates();
}
BENCHMARK(BM_UpdateStates50Products)->Unit(benchmark::kMicrosecond);

/// A scanner definition of 200 products with two rules each (a JSON version file that exists and
/// a bundle that does not).
void BM_CompleteScan200Products(benchmark::State& state)
{
    Root();
    const std::string folder = Root() + "/scan";
    fs::create_directories(folder);
    std::ofstream definition(folder + "/scanner.json");
    definition << "{\"macros\": {\"p\": {\"type\": \"soft\", \"rules_linux\": [{\"json\": \"" << folder
               << "/<sku>.json\"}], \"rules\": [{\"file\": \"" << folder << "/<sku>.vst3\"}]}}, \"scanner\": [";
    for (int i = 0; i < 200; ++i)
    {
        definition << (i == 0 ? "" : ",") << "{\"macro\": \"p\", \"sku\": \"S" << i << "\", \"name\": \"S" << i << "\"}";
        std::ofstream(folder + "/S" + std::to_string(i) + ".json") << "{\"version\": \"1." << i << ".0\"}";
    }
    definition << "]}";
    definition.close();
    um::Scanner scanner(folder + "/scanner.json", "linux");
    for (auto _ : state)
        benchmark::DoNotOptimize(scanner.CompleteScan().size());
}
BENCHMARK(BM_CompleteScan200Products)->Unit(benchmark::kMillisecond);
} // namespace
