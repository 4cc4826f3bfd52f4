#include "LoopbackServer.h"

#include "TestCertificates.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/ThreadPool.h>
#include <Poco/URI.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace QnxTest
{

struct LoopbackServer::State
{
    mutable std::mutex mutex;
    std::map<std::string, std::string> json;
    struct Served
    {
        std::shared_ptr<const std::string> content;
        FileOptions options;
        int cutsLeft = 0;
    };
    std::map<std::string, Served> files;
    std::vector<Request> requests;
    std::function<void(const Request&)> observer;
};

namespace
{
using State = LoopbackServer::State;

class Handler : public Poco::Net::HTTPRequestHandler
{
public:
    explicit Handler(std::shared_ptr<State> state) : mState(std::move(state)) {}

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
    {
        const Poco::URI uri(request.getURI());
        LoopbackServer::Request seen {uri.getPath(), request.getURI(), uri.getRawQuery(), request.get("Range", ""), {},
                                      request.getMethod()};
        for (const auto& [name, value] : request)
            seen.headers[name] = value;
        std::string json;
        bool isJson = false;
        State::Served file;
        bool isFile = false;
        bool cut = false;
        {
            std::lock_guard<std::mutex> lock(mState->mutex);
            mState->requests.push_back(seen);
            if (mState->observer)
                mState->observer(seen);
            if (const auto it = mState->json.find(seen.path); it != mState->json.end())
            {
                json = it->second;
                isJson = true;
            }
            else if (const auto served = mState->files.find(seen.path); served != mState->files.end())
            {
                file = served->second;
                isFile = true;
                if (served->second.options.cutAfter >= 0 && served->second.cutsLeft > 0)
                {
                    --served->second.cutsLeft;
                    cut = true;
                }
            }
        }
        if (isJson)
        {
            response.setContentType("application/json");
            response.sendBuffer(json.data(), json.size());
            return;
        }
        if (!isFile)
        {
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
            response.send() << "no such resource";
            return;
        }
        const ServedFileOptions& options = file.options;
        const std::string& content = *file.content;
        if (!options.redirectTo.empty())
        {
            response.set("Location", options.redirectTo);
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_FOUND);
            response.send() << "moved";
            return;
        }
        if (options.status != 0)
        {
            response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(options.status));
            response.sendBuffer(content.data(), content.size());
            return;
        }
        if (!options.contentDisposition.empty())
            response.set("Content-Disposition", options.contentDisposition);
        const int64_t size = static_cast<int64_t>(content.size());
        int64_t start = 0;
        if (!seen.range.empty() && !options.ignoreRange && seen.range.compare(0, 6, "bytes=") == 0)
        {
            start = std::stoll(seen.range.substr(6));
            if (start >= size)
            {
                response.set("Content-Range", "bytes */" + std::to_string(size));
                response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_REQUESTED_RANGE_NOT_SATISFIABLE);
                response.setContentLength(0);
                response.send();
                return;
            }
            const int64_t shown = options.wrongContentRange ? start + 1 : start;
            response.set("Content-Range", "bytes " + std::to_string(shown) + "-" + std::to_string(size - 1) + "/" +
                                              std::to_string(size));
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_PARTIAL_CONTENT);
        }
        const int64_t length = size - start;
        if (options.noContentLength)
            response.setKeepAlive(false);
        else
            response.setContentLength64(length);
        int64_t limit = length;
        if (cut)
        {
            limit = std::min(length, options.cutAfter);
            response.setKeepAlive(false);
        }
        if (!cut && options.bytesPerSecond == 0 && !options.noContentLength)
        {
            // In one piece: the TLS layer then writes full records.
            response.sendBuffer(content.data() + start, static_cast<std::size_t>(length));
            return;
        }
        std::ostream& out = response.send();
        const int64_t piece = options.bytesPerSecond > 0 ? std::max<int64_t>(1024, options.bytesPerSecond / 20) : 65536;
        for (int64_t at = 0; at < limit && out;)
        {
            const int64_t count = std::min(piece, limit - at);
            out.write(content.data() + start + at, static_cast<std::streamsize>(count));
            at += count;
            if (options.bytesPerSecond > 0)
            {
                out.flush();
                std::this_thread::sleep_for(std::chrono::microseconds(count * 1000000 / options.bytesPerSecond));
            }
        }
        out.flush();
    }

private:
    std::shared_ptr<State> mState;
};

class Factory : public Poco::Net::HTTPRequestHandlerFactory
{
public:
    explicit Factory(std::shared_ptr<State> state) : mState(std::move(state)) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
    {
        return new Handler(mState);
    }

private:
    std::shared_ptr<State> mState;
};
} // namespace

struct LoopbackServer::Impl
{
    Poco::Net::SecureServerSocket socket;
    /// The server's own threads (not Poco's process-wide pool): the server's end joins them, so
    /// no connection is still closing its socket or its TLS session once the server is gone.
    std::unique_ptr<Poco::ThreadPool> threads;
    std::unique_ptr<Poco::Net::HTTPServer> server;
};

LoopbackServer::LoopbackServer(Identity identity) : mState(std::make_shared<State>())
{
    const TestCertificates& certificates = GetTestCertificates();
    const std::string& certificate = identity == Identity::Trusted   ? certificates.serverCertificate
                                     : identity == Identity::Foreign ? certificates.foreignCertificate
                                                                     : certificates.otherHostCertificate;
    const std::string& key = identity == Identity::Trusted   ? certificates.serverKey
                             : identity == Identity::Foreign ? certificates.foreignKey
                                                             : certificates.otherHostKey;
    Start(certificate, key);
}

LoopbackServer::LoopbackServer(const std::string& certificateFile, const std::string& keyFile)
    : mState(std::make_shared<State>())
{
    Start(certificateFile, keyFile);
}

void LoopbackServer::Start(const std::string& certificate, const std::string& key)
{
    Poco::Net::Context::Ptr context =
        new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, key, certificate, "", Poco::Net::Context::VERIFY_NONE);
    mImpl = std::make_unique<Impl>(Impl {Poco::Net::SecureServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context), {}, {}});
    Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(8);
    params->setKeepAlive(true);
    // Room for every connection thread and the dispatcher.
    mImpl->threads = std::make_unique<Poco::ThreadPool>(2, 16);
    mImpl->server = std::make_unique<Poco::Net::HTTPServer>(new Factory(mState), *mImpl->threads, mImpl->socket, params);
    mImpl->server->start();
}

LoopbackServer::~LoopbackServer()
{
    // Stops accepting, then waits for every thread that served a connection: each ends its
    // connection and closes its socket itself, before the server's socket and TLS context go.
    // No connection is shut down from here (HTTPServer::stopAll): that shutdown writes the TLS
    // close notify on a socket its connection's thread may be closing at that moment. A client
    // still holding a kept-alive connection ends it by closing, or the server's keep-alive
    // timeout does.
    mImpl->server->stop();
    mImpl->threads->joinAll();
    mImpl->server.reset();
}

uint16_t LoopbackServer::Port() const
{
    return mImpl->socket.address().port();
}

std::string LoopbackServer::BaseUrl() const
{
    return "https://127.0.0.1:" + std::to_string(Port());
}

void LoopbackServer::SetJson(const std::string& path, const std::string& json)
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->json[path] = json;
}

void LoopbackServer::SetFile(const std::string& path, std::string content, FileOptions options)
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->files[path] = State::Served {std::make_shared<const std::string>(std::move(content)), options,
                                         options.cutTimes};
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->requests;
}

void LoopbackServer::SetRequestObserver(std::function<void(const Request&)> observer)
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->observer = std::move(observer);
}

std::vector<LoopbackServer::Request> LoopbackServer::RequestsOf(const std::string& path) const
{
    std::vector<Request> found;
    for (const Request& request : Requests())
        if (request.path == path)
            found.push_back(request);
    return found;
}

std::string ResourcesJson(const std::vector<ServedProduct>& products)
{
    std::ostringstream json;
    json << "{\"resources\": [";
    for (std::size_t i = 0; i < products.size(); ++i)
    {
        const ServedProduct& product = products[i];
        json << (i == 0 ? "" : ",") << "{" << product.extraMembers << "\"product_sku\": \"" << product.sku
             << "\", \"name\": \"" << product.sku << "\", \"version\": \"" << product.version
             << "\", \"permalink\": \"" << product.permalink << "\", \"checksum\": \"" << product.checksum
             << "\", \"size\": \"" << product.size << "\", \"resources_site_link\": \"https://example.invalid/"
             << product.sku << "\"}";
    }
    json << "]}";
    return json.str();
}

std::string Md5Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i)
    {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    return text;
}

std::string MakeTarGz(const std::vector<TarEntry>& entries)
{
    std::string tar;
    for (const TarEntry& entry : entries)
    {
        const std::string& name = entry.name;
        const bool link = entry.type == '2';
        const std::string content = link ? std::string() : entry.content;
        char header[512] = {};
        const bool folder = !name.empty() && name.back() == '/';
        std::snprintf(header, 100, "%s", name.c_str());
        std::snprintf(header + 100, 8, "%07o", folder ? 0755 : 0644);
        std::snprintf(header + 108, 8, "%07o", 0);
        std::snprintf(header + 116, 8, "%07o", 0);
        std::snprintf(header + 124, 12, "%011llo", static_cast<unsigned long long>(folder ? 0 : content.size()));
        std::snprintf(header + 136, 12, "%011o", 0);
        header[156] = folder ? '5' : entry.type;
        if (link)
            std::snprintf(header + 157, 100, "%s", entry.content.c_str());
        std::memcpy(header + 257, "ustar", 6);
        std::memcpy(header + 263, "00", 2);
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : header)
            sum += c;
        std::snprintf(header + 148, 8, "%06o", sum);
        tar.append(header, sizeof header);
        if (!folder)
        {
            tar += content;
            tar.append((512 - content.size() % 512) % 512, '\0');
        }
    }
    tar.append(1024, '\0');

    z_stream stream {};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string compressed(deflateBound(&stream, tar.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(tar.data());
    stream.avail_in = static_cast<uInt>(tar.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    deflate(&stream, Z_FINISH);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return compressed;
}

} // namespace QnxTest
