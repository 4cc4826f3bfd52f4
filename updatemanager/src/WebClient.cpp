#include "WebClient.h"

#include "TlsClientContext.h"
#include "UpdatePaths.h"

#include "CLog.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/X509Certificate.h>
#include <Poco/NumberParser.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include "PropertyTreeJson.h"
#include <boost/property_tree/ptree.hpp>

#include <openssl/x509v3.h>

#include <ostream>
#include <sstream>
#include <vector>

namespace Korvane::UpdateManager
{
namespace
{
constexpr const char* kWebCategory = "web";

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (std::size_t i = 0; prefix[i] != '\0'; ++i)
    {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

/// A scheme written before "://" (and before any "/", "?" or "#").
bool HasScheme(const std::string& url)
{
    const std::size_t separator = url.find("://");
    return separator != std::string::npos && url.find_first_of("/?#") > separator;
}

bool IsRedirect(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

/// The first byte of a "bytes S-E/T" Content-Range value; false when it has another form.
bool ContentRangeStart(const std::string& value, int64_t& start)
{
    if (value.compare(0, 6, "bytes ") != 0)
        return false;
    const std::size_t dash = value.find('-', 6);
    if (dash == std::string::npos || dash == 6)
        return false;
    const std::string digits = value.substr(6, dash - 6);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 18)
        return false;
    start = std::stoll(digits);
    return true;
}

/// The time a server has to take a connection and finish the TLS handshake, and to answer each
/// read and write after that.
constexpr int kConnectSeconds = 10;
constexpr int kTransferSeconds = 30;

/// What the user reads of a server that took the connection and did not answer in time.
std::string SilentServerText(int seconds)
{
    return "the server did not answer within " + std::to_string(seconds) + " s";
}

/// An HTTPS session that also checks, right after each handshake and before any request goes out,
/// that the server's certificate was issued for the host (a name or an IP address) it was asked
/// for: the TLS layer alone does not check an address against the certificate's names.
class HostCheckedHttpsSession : public Poco::Net::HTTPSClientSession
{
public:
    using HTTPSClientSession::HTTPSClientSession;

protected:
    void connect(const Poco::Net::SocketAddress& address) override
    {
        HTTPSClientSession::connect(address);
        // The handshake runs within the connection's time: a server that took the connection and
        // sent nothing back within it leaves the handshake unfinished, without a certificate.
        if (!Poco::Net::SecureStreamSocket(socket()).havePeerCertificate())
        {
            abort();
            throw Poco::TimeoutException(SilentServerText(kConnectSeconds));
        }
        const Poco::Net::X509Certificate certificate = serverCertificate();
        X509* x509 = const_cast<X509*>(certificate.certificate());
        const std::string& host = getHost();
        Poco::Net::IPAddress ip;
        const bool matches = Poco::Net::IPAddress::tryParse(host, ip)
                                 ? X509_check_ip_asc(x509, host.c_str(), 0) == 1
                                 : X509_check_host(x509, host.data(), host.size(), 0, nullptr) == 1;
        if (!matches)
        {
            abort();
            throw Poco::Net::CertificateValidationException("the certificate was not issued for " + host);
        }
    }
};

/// Printable text of a server's body for a log line.
std::string LoggableBody(const std::string& body, std::size_t limit)
{
    std::string text = body.substr(0, limit);
    for (char& c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7f)
            c = '?';
    if (body.size() > limit)
        text += "...";
    return text;
}

/// Bytes read into a string until `limit`; answers whether the stream ended within it.
bool ReadAtMost(std::istream& stream, std::string& out, std::size_t limit)
{
    std::array<char, 8192> block {};
    while (out.size() <= limit)
    {
        stream.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (stream.gcount() <= 0)
            break;
        out.append(block.data(), static_cast<std::size_t>(stream.gcount()));
    }
    if (out.size() > limit)
        return false;
    return stream.eof();
}
} // namespace

WebClient::WebClient() = default;

WebClient::~WebClient() = default;

void WebClient::SetRangeStart(int64_t offset)
{
    rangeStart.exchange(offset);
}

void WebClient::CloseSession()
{
    responseStream = nullptr;
    if (session)
    {
        try
        {
            session->reset();
        }
        catch (...)
        {
        }
    }
    sessionDirty = false;
}

void WebClient::Fail(int32_t failedStatus, std::string cause)
{
    status = failedStatus;
    ok = false;
    failure = std::move(cause);
}

std::string WebClient::ConnectionFailure(const std::string& description)
{
    const std::string refusal = Poco::Korvane::TakeCertificateRefusal();
    if (!refusal.empty())
        return "certificate refused: " + refusal;
    return "server out of reach: " + description;
}

void WebClient::SendRequest(const std::string& url, const std::map<std::string, std::string>& headers)
{
    status = kWebStatusNone;
    failure.clear();
    Poco::Korvane::TakeCertificateRefusal();
    progress.exchange(0.0);
    bytesRead = 0;
    ok = false;
    if (responseStream != nullptr)
        sessionDirty = true; // the previous body was left unread
    responseStream = nullptr;
    std::string current = url;
    for (int redirects = 0;; ++redirects)
    {
        std::string next;
        if (!SendOne(current, headers, next))
            return;
        if (redirects == kMaxRedirects)
        {
            KLOG(kWebCategory, kLogError, "Too many redirects for ", RedactUrl(url));
            Fail(kWebStatusFailed, "too many redirects");
            return;
        }
        current = next;
    }
}

bool WebClient::SendOne(const std::string& url, const std::map<std::string, std::string>& headers,
                        std::string& redirect)
{
    std::string text = url;
    if (!StartsWithNoCase(text, "https://"))
    {
        if (HasScheme(text))
        {
            KLOG(kWebCategory, kLogError, "Refused to fetch ", RedactUrl(url), ": only https is allowed");
            Fail(kWebStatusFailed, "only https is allowed (" + RedactUrl(url, true) + ")");
            return false;
        }
        text = "https://" + text;
    }
    Poco::URI uri;
    try
    {
        uri = Poco::URI(text);
    }
    catch (const Poco::Exception& exception)
    {
        KLOG(kWebCategory, kLogError, "Bad URL ", RedactUrl(url), ": ", exception.displayText());
        Fail(kWebStatusFailed, "bad address: " + exception.displayText());
        return false;
    }
    std::vector<std::string> segments;
    uri.getPathSegments(segments);
    extension = segments.empty() ? std::string() : InstallerExtensionOf(segments.back());

    try
    {
        const uint16_t port = uri.getPort();
        if (!session || !sessionIsSecure || session->getHost() != uri.getHost() || session->getPort() != port)
        {
            Poco::Net::Context::Ptr context = Poco::Korvane::GetClientContext();
            if (context.isNull())
            {
                KLOG(kWebCategory, kLogError, "Error connecting to ", RedactUrl(url), ": no TLS client context");
                Fail(kWebStatusConnectionFailed, "the TLS client could not be set up");
                return false;
            }
            session = std::make_unique<HostCheckedHttpsSession>(uri.getHost(), port, context);
            session->setTimeout(Poco::Timespan(kConnectSeconds, 0), Poco::Timespan(kTransferSeconds, 0),
                                Poco::Timespan(kTransferSeconds, 0));
            session->setKeepAlive(true);
            sessionIsSecure = true;
            sessionDirty = false;
        }
        else if (sessionDirty)
        {
            session->reset();
            sessionDirty = false;
        }

        std::string target = uri.getPathAndQuery();
        if (target.empty())
            target = "/";
        std::string encoded;
        Poco::URI::encode(target, ";,", encoded);
        // Queries may carry tokens: logs show the path alone.
        const std::string shown = encoded.substr(0, encoded.find('?'));
        KLOG(kWebCategory, kLogInfo, "Request URI: ", shown);

        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, encoded, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setKeepAlive(true);
        const std::string& userInfo = uri.getUserInfo();
        if (!userInfo.empty())
        {
            const std::size_t colon = userInfo.find(':');
            const std::string user = userInfo.substr(0, colon);
            const std::string password = colon == std::string::npos ? std::string() : userInfo.substr(colon + 1);
            KLOG(kWebCategory, kLogDebug, "Authenticate with ", user);
            Poco::Net::HTTPBasicCredentials(user, password).authenticate(request);
        }
        for (const auto& [name, value] : headers)
            request.set(name, value);
        const int64_t start = rangeStart.load();
        if (start > 0)
            request.set("Range", "bytes=" + std::to_string(start) + "-");

        session->sendRequest(request);
        response = std::make_unique<Poco::Net::HTTPResponse>();
        std::istream& stream = session->receiveResponse(*response);
        if (stream.fail() || stream.bad())
        {
            CloseSession();
            Fail(kWebStatusConnectionFailed, "the connection failed");
            KLOG(kWebCategory, kLogError, "Connection failed.");
            return false;
        }
        if (CLog::GetInstance()->IsEnabled(kWebCategory, 3, kLogDebug))
        {
            std::ostringstream head;
            response->write(head);
            KLOG(kWebCategory, kLogDebug, "Response Header: ", head.str());
        }

        const std::string lengthText = response->get("Content-Length", "");
        if (lengthText.empty())
        {
            contentLength.exchange(-1);
            KLOG(kWebCategory, kLogWarning, "ContentLength not found in response of request ", shown);
        }
        else
        {
            const int64_t length = Poco::NumberParser::parse64(lengthText, ',');
            if (length < 0)
                throw Poco::DataFormatException("negative Content-Length");
            contentLength.exchange(length);
        }

        const int code = static_cast<int>(response->getStatus());
        if (IsRedirect(code))
        {
            sessionDirty = true;
            const std::string location = response->get("Location", "");
            Poco::URI next(uri);
            next.resolve(location);
            if (location.empty() || next.getScheme() != "https")
            {
                KLOG(kWebCategory, kLogError, "Refused redirect of ", RedactUrl(url), " to ", RedactUrl(location));
                Fail(kWebStatusFailed, "redirected elsewhere than to an https address");
                return false;
            }
            redirect = next.toString();
            KLOG(kWebCategory, kLogInfo, "Redirected to ", RedactUrl(redirect, true));
            return true;
        }

        ok = code == 200 || code == 201 || code == 202 || code == 206;
        if (ok && start > 0)
        {
            int64_t served = -1;
            const std::string range = response->get("Content-Range", "");
            if (code == 206 && (!ContentRangeStart(range, served) || served != start))
            {
                KLOG(kWebCategory, kLogError, "Bad response header: Content-Range: ", range);
                ok = false;
            }
            else if (code == 200)
            {
                KLOG(kWebCategory, kLogInfo, "The server answered ", shown, " with the whole resource");
                rangeStart.exchange(0);
            }
        }
        if (!ok && code == 416)
        {
            const std::string range = response->get("Content-Range");
            const std::size_t slash = range.rfind('/');
            const std::string total = slash == std::string::npos ? std::string() : range.substr(slash + 1);
            uint64_t size = 0;
            if (total.empty() || total.find_first_not_of("0123456789") != std::string::npos ||
                !Poco::NumberParser::tryParseUnsigned64(total, size))
            {
                KLOG(kWebCategory, kLogError, "Bad response header: Content-Range: ", range);
            }
            else
            {
                contentLength.exchange(static_cast<int64_t>(size) - start);
                ok = contentLength.load() == 0;
                if (ok)
                    sessionDirty = true; // the answer's own body is not wanted
            }
        }
        if (ok)
            responseStream = &stream;
        else
        {
            ReadRefusedBody(stream, shown);
            Fail(kWebStatusFailed, code == 416 || (code >= 200 && code < 300)
                                       ? "the server answered a wrong byte range"
                                       : "the server answered " + std::to_string(code) + " " + response->getReason());
        }

        if (response->has("Content-Disposition"))
        {
            std::string value = response->get("Content-Disposition");
            for (char& c : value)
                if (c == ';')
                    c = ' ';
            std::istringstream tokens(value);
            std::string token;
            while (tokens >> token)
            {
                if (token.compare(0, 9, "filename=") != 0)
                    continue;
                std::string fileName = token.substr(9);
                const std::size_t first = fileName.find_first_not_of('"');
                const std::size_t last = fileName.find_last_not_of('"');
                fileName = first == std::string::npos ? std::string() : fileName.substr(first, last - first + 1);
                if (fileName.find('.') != std::string::npos)
                    extension = InstallerExtensionOf(fileName);
                break;
            }
        }
        const int64_t length = contentLength.load();
        if (length != -1 && rangeStart.load() + length > 0)
            progress.exchange(static_cast<double>(position.load()) / static_cast<double>(rangeStart.load() + length));
    }
    catch (const Poco::TimeoutException& exception)
    {
        // The handshake's own text, else a read or write that the server left unanswered.
        const std::string text = exception.message().empty() ? SilentServerText(kTransferSeconds) : exception.message();
        KLOG(kWebCategory, kLogError, "Error connecting to ", RedactUrl(url), ": ", text);
        CloseSession();
        Fail(kWebStatusConnectionFailed, text);
    }
    catch (const Poco::Exception& exception)
    {
        KLOG(kWebCategory, kLogError, "Error connecting to ", RedactUrl(url), ": ", exception.displayText());
        CloseSession();
        Fail(kWebStatusConnectionFailed, ConnectionFailure(exception.displayText()));
    }
    catch (const std::exception& exception)
    {
        KLOG(kWebCategory, kLogError, "Error connecting to ", RedactUrl(url), ": ", exception.what());
        CloseSession();
        Fail(kWebStatusConnectionFailed, ConnectionFailure(exception.what()));
    }
    return false;
}

void WebClient::ReadRefusedBody(std::istream& stream, const std::string& target)
{
    // Read within bounds; what is left is dropped with the connection.
    std::string body;
    if (!ReadAtMost(stream, body, kMaxErrorBody))
        sessionDirty = true;
    responseStream = nullptr;
    KLOG(kWebCategory, kLogError, "Request ", target, " failed,\n  response:\n", LoggableBody(body, kMaxLoggedErrorBody));
}

int64_t WebClient::ReadChunk(std::ostream& output)
{
    if (responseStream == nullptr)
        return 0;
    responseStream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const int64_t count = responseStream->gcount();
    if (count > 0)
    {
        output.write(buffer.data(), count);
        if (output.fail() || output.bad())
            position.exchange(-1);
        else
            position.exchange(static_cast<int64_t>(output.tellp()));
        const int64_t length = contentLength.load();
        if (length != -1 && rangeStart.load() + length > 0)
            progress.exchange(static_cast<double>(position.load()) / static_cast<double>(rangeStart.load() + length));
        bytesRead += count;
    }
    if (responseStream->bad())
        CloseSession();
    return count;
}

bool WebClient::CanRead()
{
    if (responseStream == nullptr)
        return false;
    const int64_t length = contentLength.load();
    const bool endedEarly = responseStream->eof() && length != -1 && bytesRead < length;
    if (!endedEarly && (responseStream->eof() || (length != -1 && bytesRead >= length)))
    {
        status = kWebStatusComplete;
        if (!responseStream->eof() && length != -1 && bytesRead > length)
            sessionDirty = true;
        responseStream = nullptr;
        return false;
    }
    if (responseStream->good() && !endedEarly)
        return true;
    // The body broke off (the connection ended before the announced length counts as broken).
    responseStream = nullptr;
    CloseSession();
    status = (length != -1 && position.load() < rangeStart.load() + length) ? kWebStatusInterrupted : kWebStatusFailed;
    failure = "the answer broke off";
    return false;
}

bool WebClient::GetJsonResponse(const std::string& url, boost::property_tree::ptree& tree,
                                const std::map<std::string, std::string>& headers)
{
    SendRequest(url, headers);
    if (!ok)
        return false;
    std::ostringstream body;
    while (CanRead())
    {
        ReadChunk(body);
        if (static_cast<std::size_t>(body.tellp()) > kMaxJsonBytes)
        {
            KLOG(kWebCategory, kLogError, "Failed to get resources, answer larger than ", kMaxJsonBytes, " bytes.");
            responseStream = nullptr;
            CloseSession();
            failure = "the answer is larger than " + std::to_string(kMaxJsonBytes) + " bytes";
            return false;
        }
    }
    switch (status)
    {
    case kWebStatusComplete:
        break;
    case kWebStatusInterrupted:
        KLOG(kWebCategory, kLogError, "Failed to get resources, connection interrupted.");
        return false;
    case kWebStatusConnectionFailed:
        KLOG(kWebCategory, kLogError, "Failed to get resources, connection failed.");
        return false;
    default:
        KLOG(kWebCategory, kLogError, "Failed to get resources. Unknown error.");
        if (failure.empty())
            failure = "no complete answer";
        return false;
    }
    const std::string text = body.str();
    try
    {
        std::istringstream input(text);
        boost::property_tree::read_json(input, tree);
    }
    catch (const boost::property_tree::json_parser_error& error)
    {
        KLOG(kWebCategory, kLogError, "Invalid json format Response: ", error.message());
        KLOG(kWebCategory, kLogDebug, "Received:\n", LoggableBody(text, kMaxLoggedErrorBody));
        failure = "the answer is not JSON (" + error.message() + ")";
        return false;
    }
    catch (...)
    {
        KLOG(kWebCategory, kLogError, "Fatal error reading json response.");
        KLOG(kWebCategory, kLogDebug, "Received:\n", LoggableBody(text, kMaxLoggedErrorBody));
        failure = "the answer cannot be read";
        return false;
    }
    return true;
}

} // namespace Korvane::UpdateManager
