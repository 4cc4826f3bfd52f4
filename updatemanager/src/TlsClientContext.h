#pragma once
// The client context made by SSLContextInitializer, for the sources that open HTTPS sessions.

#include <Poco/Net/Context.h>

namespace Poco::Korvane
{

/// The default client context, or null when the set-up has not run or has failed (HTTPS requests
/// are then refused).
Poco::Net::Context::Ptr GetClientContext();

} // namespace Poco::Korvane
