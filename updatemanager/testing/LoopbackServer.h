#pragma once
// A resources server on 127.0.0.1 for the tests and benchmarks: HTTPS with a certificate made for
// the run, JSON answers by path, and files served with lengths, ranges (206, 416) and scripted
// faults (a cut mid-body, a wrong length, 200 to a range, a mismatching Content-Range, redirects,
// refusals, slow bodies). It records every request it was sent.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QnxTest
{

/// How the loopback server serves a file.
struct ServedFileOptions
{
    int64_t cutAfter = -1;          ///< close the connection after this many body bytes ...
    int cutTimes = 1;               ///< ... for this many requests
    bool ignoreRange = false;       ///< answer a range request with 200 and the whole file
    bool wrongContentRange = false; ///< answer 206 with a range that starts elsewhere
    bool noContentLength = false;   ///< no Content-Length (the body ends with the connection)
    std::string redirectTo;         ///< answer 302 with this Location
    int status = 0;                 ///< answer this refusal with the content as body
    std::string contentDisposition;
    int64_t bytesPerSecond = 0;     ///< send the body slowly
};

class LoopbackServer
{
public:
    /// Which certificate the server shows.
    enum class Identity
    {
        Trusted,   ///< the test authority's certificate for 127.0.0.1
        Foreign,   ///< another authority's certificate for 127.0.0.1
        OtherHost  ///< the test authority's certificate for another host name
    };

    using FileOptions = ServedFileOptions;

    struct Request
    {
        std::string path;   ///< decoded, without the query
        std::string target; ///< as sent
        std::string query;
        std::string range;
        std::map<std::string, std::string> headers;
        std::string method;
    };

    explicit LoopbackServer(Identity identity = Identity::Trusted);
    /// A server showing the certificate of the PEM files (for a server process of its own, whose
    /// test made its authority).
    LoopbackServer(const std::string& certificateFile, const std::string& keyFile);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const;
    /// "https://127.0.0.1:<port>".
    std::string BaseUrl() const;

    /// Answers requests of `path` (the decoded path, without query) with the JSON text.
    void SetJson(const std::string& path, const std::string& json);
    void SetFile(const std::string& path, std::string content, FileOptions options = {});
    std::vector<Request> Requests() const;
    /// Called with each request as it arrives, on the server's threads (one call at a time).
    void SetRequestObserver(std::function<void(const Request&)> observer);
    /// The requests of one path.
    std::vector<Request> RequestsOf(const std::string& path) const;

    struct State;

private:
    void Start(const std::string& certificateFile, const std::string& keyFile);

    std::shared_ptr<State> mState;
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

/// A description of one product for the resources answer.
struct ServedProduct
{
    std::string sku;
    std::string version;
    std::string permalink;
    std::string checksum;
    std::string size;
    std::string extraMembers; ///< further JSON members, each followed by ","
};

/// {"resources": [ {...}, ... ]} for the products.
std::string ResourcesJson(const std::vector<ServedProduct>& products);

/// The MD5 of a text in hexadecimal.
std::string Md5Hex(const std::string& data);

/// One entry of a test tar archive: a file ('0', a name ending in "/" makes a folder) or a symbolic
/// link ('2', to `content`).
struct TarEntry
{
    std::string name;
    std::string content;
    char type = '0';
};

/// A gzip-compressed tar archive of the entries, written by our own small writer so that tests may
/// also craft unsafe entry names and links.
std::string MakeTarGz(const std::vector<TarEntry>& entries);

} // namespace QnxTest
