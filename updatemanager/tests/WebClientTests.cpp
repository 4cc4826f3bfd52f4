// The HTTPS client and the TLS client set-up, against the loopback server.
#include "SSLContextInitializer.h"
#include "TlsClientContext.h"
#include "WebClient.h"

#include "UpdateManagerTestSupport.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace um = Korvane::UpdateManager;
using QnxTest::LoopbackServer;

namespace
{
class WebClientTest : public ::testing::Test
{
protected:
    /// Fetches the whole body; answers the client's final status.
    int32_t Fetch(const std::string& url, std::string& body, int64_t rangeStart = 0)
    {
        client.SetRangeStart(rangeStart);
        client.SendRequest(url, headers);
        std::ostringstream out;
        while (client.CanRead())
            if (client.ReadChunk(out) == 0)
                break;
        body = out.str();
        return client.GetStatus();
    }

    Poco::Korvane::SSLContextInitializer tls;
    QnxTest::LogCapture log {{"web", "init"}};
    LoopbackServer server;
    um::WebClient client;
    std::map<std::string, std::string> headers;
    const std::string content = QnxTest::PatternBytes(100000);
};

TEST_F(WebClientTest, FetchesOverHttpsWithHeadersAndEncodedTarget)
{
    server.SetFile("/api/resources/soft/A;B/linux/latest", content);
    headers["Qnx-Affinity"] = "staging";
    std::string body;
    EXPECT_EQ(Fetch(server.BaseUrl() + "/api/resources/soft/A;B/linux/latest?architecture=intel", body),
              um::kWebStatusComplete);
    EXPECT_EQ(body, content);
    EXPECT_EQ(client.GetTotalSize(), 100000);
    EXPECT_DOUBLE_EQ(client.GetProgress(), 1.0);
    const auto seen = server.RequestsOf("/api/resources/soft/A;B/linux/latest");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/api/resources/soft/A%3BB/linux/latest?architecture=intel");
    EXPECT_EQ(seen[0].headers.at("Qnx-Affinity"), "staging");
    EXPECT_EQ(seen[0].headers.count("Authorization"), 0u);
    EXPECT_EQ(seen[0].range, "");
    EXPECT_FALSE(log.Contains("Certificate rejected"));
}

TEST_F(WebClientTest, ResumesOnlyFromAMatchingPartialAnswer)
{
    server.SetFile("/file", content);
    std::string body;
    EXPECT_EQ(Fetch(server.BaseUrl() + "/file", body, 1000), um::kWebStatusComplete);
    EXPECT_EQ(server.RequestsOf("/file").back().range, "bytes=1000-");
    EXPECT_EQ(body, content.substr(1000));
    EXPECT_EQ(client.GetRangeStart(), 1000);
    EXPECT_EQ(client.GetTotalSize(), 100000);

    QnxTest::ServedFileOptions wrong;
    wrong.wrongContentRange = true;
    server.SetFile("/wrong", content, wrong);
    EXPECT_EQ(Fetch(server.BaseUrl() + "/wrong", body, 1000), um::kWebStatusFailed);
    EXPECT_FALSE(client.IsOk());
    EXPECT_TRUE(log.Contains("Bad response header: Content-Range: bytes 1001-"));

    // A whole answer to a range request is taken from the start, not written at the offset.
    QnxTest::ServedFileOptions whole;
    whole.ignoreRange = true;
    server.SetFile("/whole", content, whole);
    EXPECT_EQ(Fetch(server.BaseUrl() + "/whole", body, 1000), um::kWebStatusComplete);
    EXPECT_EQ(client.GetRangeStart(), 0);
    EXPECT_EQ(body, content);
}

TEST_F(WebClientTest, TakesA416AsCompleteOnlyAtTheEnd)
{
    server.SetFile("/file", content);
    std::string body;
    EXPECT_EQ(Fetch(server.BaseUrl() + "/file", body, 100000), um::kWebStatusComplete);
    EXPECT_TRUE(client.IsOk());
    EXPECT_EQ(Fetch(server.BaseUrl() + "/file", body, 150000), um::kWebStatusFailed);
    EXPECT_FALSE(client.IsOk());
}

TEST_F(WebClientTest, FollowsHttpsRedirectsWithinBounds)
{
    server.SetFile("/real", content);
    QnxTest::ServedFileOptions moved;
    moved.redirectTo = "/real";
    server.SetFile("/moved", "", moved);
    std::string body;
    EXPECT_EQ(Fetch(server.BaseUrl() + "/moved", body), um::kWebStatusComplete);
    EXPECT_EQ(body, content);

    QnxTest::ServedFileOptions plain;
    plain.redirectTo = "http://127.0.0.1:" + std::to_string(server.Port()) + "/real";
    server.SetFile("/downgrade", "", plain);
    EXPECT_EQ(Fetch(server.BaseUrl() + "/downgrade", body), um::kWebStatusFailed);
    EXPECT_TRUE(log.Contains("Refused redirect of"));

    QnxTest::ServedFileOptions loop;
    loop.redirectTo = "/loop";
    server.SetFile("/loop", "", loop);
    EXPECT_EQ(Fetch(server.BaseUrl() + "/loop", body), um::kWebStatusFailed);
    EXPECT_TRUE(log.Contains("Too many redirects"));
    EXPECT_EQ(server.RequestsOf("/loop").size(), 1u + um::WebClient::kMaxRedirects);
}

TEST_F(WebClientTest, RefusesEverySchemeButHttps)
{
    server.SetFile("/file", content);
    std::string body;
    const std::string hostAndPath = "127.0.0.1:" + std::to_string(server.Port()) + "/file";
    for (const std::string scheme : {"http://", "HTTP://", "ftp://", "FTP://", "file://"})
    {
        EXPECT_EQ(Fetch(scheme + hostAndPath, body), um::kWebStatusFailed) << scheme;
        EXPECT_TRUE(log.Contains("only https is allowed"));
    }
    EXPECT_TRUE(server.RequestsOf("/file").empty());
    EXPECT_EQ(Fetch(hostAndPath, body), um::kWebStatusComplete);
    EXPECT_EQ(Fetch("HTTPS://" + hostAndPath, body), um::kWebStatusComplete);
    EXPECT_EQ(server.RequestsOf("/file").size(), 2u);
}

TEST_F(WebClientTest, AuthenticatesWithoutLoggingTheSecret)
{
    server.SetFile("/file", content);
    std::string body;
    EXPECT_EQ(Fetch("https://ann:s3cr:et@127.0.0.1:" + std::to_string(server.Port()) + "/file", body),
              um::kWebStatusComplete);
    EXPECT_EQ(server.RequestsOf("/file").at(0).headers.at("Authorization"), "Basic YW5uOnMzY3I6ZXQ=");
    EXPECT_EQ(Fetch("https://ann:s3cr:et@127.0.0.1:1/file", body), um::kWebStatusConnectionFailed);
    EXPECT_TRUE(log.Contains("Error connecting to https://127.0.0.1:1/file: "));
    EXPECT_FALSE(log.Contains("s3cr"));
}

TEST_F(WebClientTest, BoundsWhatIsReadAndLoggedOfAnswers)
{
    QnxTest::ServedFileOptions refused;
    refused.status = 404;
    server.SetFile("/missing", std::string(1 << 20, 'e'), refused);
    std::string body;
    EXPECT_EQ(Fetch(server.BaseUrl() + "/missing", body), um::kWebStatusFailed);
    const std::string line = log.LineWith("failed,\n  response:\n");
    EXPECT_GT(line.size(), um::WebClient::kMaxLoggedErrorBody);
    EXPECT_LT(line.size(), um::WebClient::kMaxLoggedErrorBody + 300);

    boost::property_tree::ptree tree;
    server.SetFile("/big.json", "{\"a\": \"" + std::string(um::WebClient::kMaxJsonBytes, 'x') + "\"}");
    EXPECT_FALSE(client.GetJsonResponse(server.BaseUrl() + "/big.json", tree, {}));
    EXPECT_TRUE(log.Contains("answer larger than"));
    server.SetFile("/bad.json", "{\"a\": ");
    EXPECT_FALSE(client.GetJsonResponse(server.BaseUrl() + "/bad.json", tree, {}));
    EXPECT_TRUE(log.Contains("Invalid json format Response: "));
    server.SetFile("/good.json", "{\"a\": {\"b\": \"1\"}}");
    EXPECT_TRUE(client.GetJsonResponse(server.BaseUrl() + "/good.json", tree, {}));
    EXPECT_EQ(tree.get<std::string>("a.b"), "1");
}

TEST_F(WebClientTest, TellsAnInterruptedBodyFromAnUnannouncedOne)
{
    QnxTest::ServedFileOptions cut;
    cut.cutAfter = 30000;
    server.SetFile("/cut", content, cut);
    std::string body;
    EXPECT_EQ(Fetch(server.BaseUrl() + "/cut", body), um::kWebStatusInterrupted);
    EXPECT_EQ(body.size(), 30000u);

    QnxTest::ServedFileOptions unannounced;
    unannounced.noContentLength = true;
    server.SetFile("/open", content, unannounced);
    EXPECT_EQ(Fetch(server.BaseUrl() + "/open", body), um::kWebStatusComplete);
    EXPECT_EQ(body, content);
    EXPECT_TRUE(log.Contains("ContentLength not found in response of request /open"));
}

TEST_F(WebClientTest, TakesTheExtensionFromTheAnswersFileName)
{
    QnxTest::ServedFileOptions named;
    named.contentDisposition = "attachment; filename=\"Setup.pkg\"";
    server.SetFile("/download", content, named);
    std::string body;
    EXPECT_EQ(Fetch(server.BaseUrl() + "/download", body), um::kWebStatusComplete);
    EXPECT_EQ(client.GetExtension(), ".pkg");
    EXPECT_EQ(Fetch(server.BaseUrl() + "/api/x.tar.gz", body), um::kWebStatusFailed);
    EXPECT_EQ(client.GetExtension(), ".tar.gz");
}

TEST_F(WebClientTest, AnswersABadAddressWithoutThrowing)
{
    std::string body;
    EXPECT_EQ(Fetch("https://[::1/x", body), um::kWebStatusFailed);
    EXPECT_TRUE(log.Contains("Bad URL "));
}

/// The client trusts the test authority and nothing it does not know.
class TlsContextTest : public WebClientTest
{
};

TEST_F(TlsContextTest, RefusesACertificateOfAnotherAuthority)
{
    LoopbackServer foreign(LoopbackServer::Identity::Foreign);
    foreign.SetFile("/file", content);
    std::string body;
    EXPECT_EQ(Fetch(foreign.BaseUrl() + "/file", body), um::kWebStatusConnectionFailed);
    EXPECT_TRUE(body.empty());
    EXPECT_TRUE(foreign.RequestsOf("/file").empty());
    const std::string line = log.LineWith("Certificate rejected: ");
    EXPECT_NE(line.find("(error 20, depth 0)"), std::string::npos) << line;
    EXPECT_TRUE(log.Contains("Error connecting to " + foreign.BaseUrl() + "/file: "));
}

TEST_F(TlsContextTest, RefusesACertificateOfAnotherHost)
{
    LoopbackServer other(LoopbackServer::Identity::OtherHost);
    other.SetFile("/file", content);
    std::string body;
    EXPECT_EQ(Fetch(other.BaseUrl() + "/file", body), um::kWebStatusConnectionFailed);
    EXPECT_TRUE(other.RequestsOf("/file").empty());
}

TEST_F(TlsContextTest, AServerThatTakesTheConnectionAndNeverAnswersIsSaidToBeSilent)
{
    // A listening socket that the kernel completes connections for and nobody ever reads.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string body;
    EXPECT_EQ(Fetch("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/file", body),
              um::kWebStatusConnectionFailed);
    ::close(listener);
    EXPECT_EQ(client.GetFailure(), "the server did not answer within 10 s");
}

TEST_F(TlsContextTest, IsSetUpOnceWithTls12AtLeast)
{
    Poco::Korvane::SSLContextInitializer second;
    EXPECT_EQ(Poco::Korvane::SSLContextInitializer::GetSetUpCount(), 1);
    const auto context = Poco::Korvane::GetClientContext();
    ASSERT_FALSE(context.isNull());
    EXPECT_EQ(SSL_CTX_get_min_proto_version(context->sslContext()), TLS1_2_VERSION);
    EXPECT_EQ(SSL_CTX_get_verify_mode(context->sslContext()) & SSL_VERIFY_PEER, SSL_VERIFY_PEER);
}
} // namespace
