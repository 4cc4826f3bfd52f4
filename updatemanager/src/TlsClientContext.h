#pragma once
// The client context made by SSLContextInitializer, for the sources that open HTTPS sessions.

#include <Poco/Net/Context.h>

#include <string>

namespace Poco::Korvane
{

/// The default client context, or null when the set-up has not run or has failed (HTTPS requests
/// are then refused).
Poco::Net::Context::Ptr GetClientContext();

/// Why the last server certificate this thread refused was refused ("unable to get local issuer
/// certificate"), then forgotten; empty when none was refused since.
std::string TakeCertificateRefusal();

} // namespace Poco::Korvane
