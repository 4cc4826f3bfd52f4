#pragma once
// The process-wide TLS client set-up of the HTTPS connections to the maker's resources server; a
// base of the update manager.

#include <memory>
#include <string>

namespace Poco::Crypto
{
class OpenSSLInitializer;
}

namespace Poco::Korvane
{

/// Holds OpenSSL's initialisation for its lifetime; the first instance of the process also sets up
/// the client side of POCO's TLS layer: a pass-phrase handler that answers an empty pass phrase, a
/// certificate handler that logs and rejects, and the default client context (TLS 1.2 at least,
/// OpenSSL's default cipher list, the peer's certificate and host name verified against the
/// system's certification authorities and the trusted certificates of the update settings, loaded
/// from memory). Later instances only count. When the context cannot be made, HTTPS requests fail:
/// nothing falls back to another context. Thread-safe.
class SSLContextInitializer
{
public:
    SSLContextInitializer();
    virtual ~SSLContextInitializer();
    SSLContextInitializer(const SSLContextInitializer&) = delete;
    SSLContextInitializer& operator=(const SSLContextInitializer&) = delete;

    /// Number of set-ups this process has run (0 or 1).
    static int GetSetUpCount();

private:
    std::unique_ptr<Poco::Crypto::OpenSSLInitializer> mOpenSSL;
};

} // namespace Poco::Korvane
