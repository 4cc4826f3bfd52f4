#pragma once
// Certificates made for one test run with the openssl program (no key lives in the repository):
// a test certification authority with a certificate for 127.0.0.1, a foreign authority with its
// own certificate for 127.0.0.1, and a certificate of the test authority for another host.

#include <string>

namespace QnxTest
{

struct TestCertificates
{
    std::string folder;
    std::string caCertificate;
    std::string serverCertificate;
    std::string serverKey;
    std::string foreignCertificate;
    std::string foreignKey;
    std::string otherHostCertificate;
    std::string otherHostKey;
    bool ok = false;
};

/// Made once per process in a temporary folder (removed at exit).
const TestCertificates& GetTestCertificates();

/// Writes the update settings file below `configHome` (as $XDG_CONFIG_HOME) so that the update
/// manager trusts the test authority, with `server` as its default server when not empty.
/// Answers the settings file's path.
std::string WriteTestUpdateSettings(const std::string& configHome, const std::string& server = "");

/// Points $XDG_CONFIG_HOME, $XDG_CACHE_HOME and $XDG_DATA_HOME of this process at folders below
/// `root` and writes the test settings there; for test programs, before the first update manager.
void UseTestUserFolders(const std::string& root);

/// A new empty temporary folder.
std::string MakeTemporaryFolder(const std::string& prefix);

} // namespace QnxTest
