#include "SSLContextInitializer.h"

#include "TlsClientContext.h"
#include "UpdateSettings.h"

#include "CLog.h"

#include <Poco/Crypto/OpenSSLInitializer.h>
#include <Poco/Crypto/X509Certificate.h>
#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/Net/InvalidCertificateHandler.h>
#include <Poco/Net/PrivateKeyFactory.h>
#include <Poco/Net/PrivateKeyPassphraseHandler.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/VerificationErrorArgs.h>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

namespace Poco::Korvane
{

/// Answers every private-key pass-phrase request with an empty pass phrase.
class MyEmptyPassphraseHandler : public Poco::Net::PrivateKeyPassphraseHandler
{
public:
    explicit MyEmptyPassphraseHandler(bool onServerSide) : PrivateKeyPassphraseHandler(onServerSide) {}
    void onPrivateKeyRequested(const void*, std::string& passphrase) override { passphrase.clear(); }
};

namespace
{
/// The handshake runs on the thread that asked for the connection: its client reads the reason.
thread_local std::string tCertificateRefusal;
} // namespace

std::string TakeCertificateRefusal()
{
    std::string reason;
    reason.swap(tCertificateRefusal);
    return reason;
}

/// Logs a certificate that fails verification and rejects it.
class MyRejectCertificateHandler : public Poco::Net::InvalidCertificateHandler
{
public:
    explicit MyRejectCertificateHandler(bool onServerSide) : InvalidCertificateHandler(onServerSide) {}
    void onInvalidCertificate(const void*, Poco::Net::VerificationErrorArgs& arguments) override
    {
        const Poco::Net::X509Certificate& certificate = arguments.certificate();
        const auto date = [](const Poco::DateTime& time) {
            return Poco::DateTimeFormatter::format(time, Poco::DateTimeFormat::HTTP_FORMAT);
        };
        KLOG("web", ::Korvane::kLogError, "Certificate rejected: ", arguments.errorMessage(),
             " (error ", arguments.errorNumber(), ", depth ", arguments.errorDepth(), "), issuer ",
             certificate.issuerName(), ", subject ", certificate.subjectName(), ", common name ",
             certificate.commonName(), ", valid from ", date(certificate.validFrom()), ", expires ",
             date(certificate.expiresOn()), ", now ", date(Poco::DateTime()));
        tCertificateRefusal = arguments.errorMessage();
        arguments.setIgnoreError(false);
    }
};

namespace
{
constexpr const char* kFactoryName = "MyEmptyPassphraseHandler";
std::mutex gSetUpMutex;
bool gSetUpDone = false;
int gSetUpCount = 0;
Poco::Net::Context::Ptr gClientContext;

/// Adds every certificate of the PEM text to the context's trust store; answers how many.
int AddTrustedCertificates(Poco::Net::Context& context, const std::string& pem)
{
    if (pem.empty())
        return 0;
    std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    X509_STORE* store = SSL_CTX_get_cert_store(context.sslContext());
    int added = 0;
    while (bio && store != nullptr)
    {
        X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
        if (certificate == nullptr)
            break;
        if (X509_STORE_add_cert(store, certificate) == 1)
            ++added;
        X509_free(certificate);
    }
    return added;
}

void SetUpClient()
{
    KLOG("init", ::Korvane::kLogDebug, "Setting up the TLS client");
    Poco::Net::SSLManager& manager = Poco::Net::SSLManager::instance();
    Poco::SharedPtr<Poco::Net::PrivateKeyPassphraseHandler> passphrase = new MyEmptyPassphraseHandler(false);
    Poco::SharedPtr<Poco::Net::InvalidCertificateHandler> rejecter = new MyRejectCertificateHandler(false);
    manager.privateKeyFactoryMgr().setFactory(kFactoryName,
                                              new Poco::Net::PrivateKeyFactoryImpl<MyEmptyPassphraseHandler>());
    try
    {
        Poco::Net::Context::Params params;
        params.verificationMode = Poco::Net::Context::VERIFY_RELAXED;
        params.verificationDepth = 9;
        params.loadDefaultCAs = true;
        params.cipherList = "DEFAULT";
        Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
        context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
        context->enableExtendedCertificateVerification(true);
        const std::string pem = ::Korvane::UpdateManager::ReadTrustedCertificates(
            ::Korvane::UpdateManager::ReadUpdateSettings());
        const int added = AddTrustedCertificates(*context, pem);
        manager.initializeClient(passphrase, rejecter, context);
        gClientContext = context;
        KLOG("init", ::Korvane::kLogInfo, "TLS client ready (", added, " trusted certificates besides the system's)");
    }
    catch (const Poco::Exception& exception)
    {
        KLOG("init", ::Korvane::kLogError, "TLS client set-up failed: ", exception.displayText());
    }
    catch (const std::exception& exception)
    {
        KLOG("init", ::Korvane::kLogError, "TLS client set-up failed: ", exception.what());
    }
}
} // namespace

SSLContextInitializer::SSLContextInitializer() : mOpenSSL(std::make_unique<Poco::Crypto::OpenSSLInitializer>())
{
    std::lock_guard<std::mutex> lock(gSetUpMutex);
    if (gSetUpDone)
        return;
    gSetUpDone = true;
    ++gSetUpCount;
    try
    {
        SetUpClient();
    }
    catch (...)
    {
        KLOG("init", ::Korvane::kLogError, "TLS client set-up failed");
    }
}

SSLContextInitializer::~SSLContextInitializer() = default;

int SSLContextInitializer::GetSetUpCount()
{
    std::lock_guard<std::mutex> lock(gSetUpMutex);
    return gSetUpCount;
}

Poco::Net::Context::Ptr GetClientContext()
{
    std::lock_guard<std::mutex> lock(gSetUpMutex);
    return gClientContext;
}

} // namespace Poco::Korvane
