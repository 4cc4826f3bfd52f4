#pragma once
// The update manager's one HTTPS client: one GET at a time, the body handed out in chunks.

#include <boost/property_tree/ptree_fwd.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

namespace Poco::Net
{
class HTTPClientSession;
class HTTPResponse;
} // namespace Poco::Net

namespace Korvane::UpdateManager
{

/// How the current request ended so far (the numbers are what the downloader compares).
enum WebStatus : int32_t
{
    kWebStatusNone = 0,
    kWebStatusComplete = 1,
    kWebStatusFailed = 3,
    kWebStatusInterrupted = 4,
    kWebStatusConnectionFailed = 5
};

/// Issues one GET request at a time over HTTPS (plain HTTP and other schemes are refused; an
/// address without a scheme is taken as https) with optional Basic credentials from the URL, extra
/// headers and a byte-range start for resuming, then hands the body out in chunks of at most 8192
/// bytes. A resumed request is accepted only as a 206 answer whose Content-Range starts at the
/// range start; a 200 answer to it resets the range start to 0 (the body is the whole file). HTTPS
/// redirects are followed, five at most, never to another scheme. Sessions have time-outs; the
/// session is kept between requests to the same host and port. One thread drives a client; the
/// progress, position, content length and range start may be read from any thread.
class WebClient
{
public:
    WebClient();
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    /// Byte offset from which the next request asks for the resource; 0 for all of it.
    void SetRangeStart(int64_t offset);
    /// The range start the answer serves: the offset asked for, or 0 after a 200 answer to it.
    int64_t GetRangeStart() const { return rangeStart.load(); }

    /// Performs the request; the outcome is left in the status, ok, content length, extension and
    /// response stream. Never throws.
    void SendRequest(const std::string& url, const std::map<std::string, std::string>& headers);

    /// Reads up to 8192 body bytes and writes them to `output`; answers the number read.
    int64_t ReadChunk(std::ostream& output);

    /// True while more body bytes may come; otherwise settles the status and answers false.
    bool CanRead();

    /// Fetches `url` and parses its body (at most kMaxJsonBytes) as JSON into `tree`; true only
    /// when the request was accepted, the body read completely and the JSON parsed.
    bool GetJsonResponse(const std::string& url, boost::property_tree::ptree& tree,
                         const std::map<std::string, std::string>& headers);

    bool IsOk() const { return ok; }
    double GetProgress() const { return progress.load(); }
    /// Range start plus content length (the content length counts -1 when not announced).
    int64_t GetTotalSize() const { return rangeStart.load() + contentLength.load(); }
    int64_t GetPosition() const { return position.load(); }
    int32_t GetStatus() const { return status; }
    std::string GetExtension() const { return extension; }
    /// Why the current request failed, in a few words that stand alone ("only https is allowed",
    /// "the server answered 404 Not Found", "certificate refused: ..."); empty while nothing
    /// failed. Read by the driving thread, or after it finished.
    const std::string& GetFailure() const { return failure; }

    /// Largest JSON answer read into memory.
    static constexpr std::size_t kMaxJsonBytes = 4 << 20;
    /// Largest part of a refused answer's body that is read, and the part of it that is logged.
    static constexpr std::size_t kMaxErrorBody = 64 << 10;
    static constexpr std::size_t kMaxLoggedErrorBody = 4 << 10;
    /// Redirects followed per request.
    static constexpr int kMaxRedirects = 5;

private:
    bool SendOne(const std::string& url, const std::map<std::string, std::string>& headers, std::string& redirect);
    void ReadRefusedBody(std::istream& stream, const std::string& target);
    void CloseSession();
    /// Ends the request with `failedStatus` and its cause.
    void Fail(int32_t failedStatus, std::string cause);
    /// The cause of an exception met while talking to the server.
    static std::string ConnectionFailure(const std::string& description);

    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    std::unique_ptr<Poco::Net::HTTPResponse> response;
    std::istream* responseStream = nullptr;
    std::array<char, 8192> buffer {};
    int64_t bytesRead = 0;
    std::atomic<double> progress {0.0};
    std::atomic<int64_t> position {0};
    int32_t status = kWebStatusNone;
    bool ok = false;
    bool sessionIsSecure = false;
    /// The previous answer's body was not read to its end: the connection cannot serve another.
    bool sessionDirty = false;
    std::atomic<int64_t> contentLength {0};
    std::atomic<int64_t> rangeStart {0};
    std::string extension;
    std::string failure;
};

} // namespace Korvane::UpdateManager
