#include "TestCertificates.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace QnxTest
{
namespace
{
bool RunOpenssl(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "openssl");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MakeAuthority(const std::string& folder, const std::string& name, const std::string& subject)
{
    return RunOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", folder + "/" + name + ".key", "-out", folder + "/" + name + ".pem", "-days", "3",
                       "-subj", subject, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign"});
}

bool MakeLeaf(const std::string& folder, const std::string& name, const std::string& authority,
              const std::string& commonName, const std::string& altNames)
{
    const std::string extensions = folder + "/" + name + ".ext";
    std::ofstream(extensions) << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" << altNames
                              << "\n";
    return RunOpenssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       folder + "/" + name + ".key", "-out", folder + "/" + name + ".csr", "-subj", "/CN=" + commonName}) &&
           RunOpenssl({"x509", "-req", "-in", folder + "/" + name + ".csr", "-CA", folder + "/" + authority + ".pem",
                       "-CAkey", folder + "/" + authority + ".key", "-CAcreateserial", "-out",
                       folder + "/" + name + ".pem", "-days", "2", "-extfile", extensions});
}

TestCertificates Make()
{
    TestCertificates made;
    made.folder = MakeTemporaryFolder("qnx-test-ca");
    const std::string& f = made.folder;
    made.ok = MakeAuthority(f, "ca", "/CN=Quartonyx Test CA") &&
              MakeAuthority(f, "foreign-ca", "/CN=Somebody Else CA") &&
              MakeLeaf(f, "server", "ca", "127.0.0.1", "IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost") &&
              MakeLeaf(f, "foreign", "foreign-ca", "127.0.0.1", "IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost") &&
              MakeLeaf(f, "otherhost", "ca", "other.example", "DNS:other.example");
    made.caCertificate = f + "/ca.pem";
    made.serverCertificate = f + "/server.pem";
    made.serverKey = f + "/server.key";
    made.foreignCertificate = f + "/foreign.pem";
    made.foreignKey = f + "/foreign.key";
    made.otherHostCertificate = f + "/otherhost.pem";
    made.otherHostKey = f + "/otherhost.key";
    return made;
}

struct Holder
{
    TestCertificates certificates = Make();
    ~Holder()
    {
        std::error_code ec;
        std::filesystem::remove_all(certificates.folder, ec);
    }
};
} // namespace

const TestCertificates& GetTestCertificates()
{
    static Holder holder;
    return holder.certificates;
}

std::string MakeTemporaryFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        return std::string();
    return pattern;
}

std::string WriteTestUpdateSettings(const std::string& configHome, const std::string& server)
{
    const std::filesystem::path folder = std::filesystem::path(configHome) / "Korvane";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "UpdateManager.json").string();
    std::ofstream file(path);
    file << "{\n";
    if (!server.empty())
        file << "    \"server\": \"" << server << "\",\n";
    file << "    \"affinity_header\": \"Qnx-Affinity\",\n";
    file << "    \"trusted_certificates\": [\"" << GetTestCertificates().caCertificate << "\"]\n}\n";
    return path;
}

void UseTestUserFolders(const std::string& root)
{
    const std::string config = root + "/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    WriteTestUpdateSettings(config);
}

} // namespace QnxTest
