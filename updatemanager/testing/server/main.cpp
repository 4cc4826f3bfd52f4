// The loopback resources server as a process of its own, for end-to-end runs of programs that
// reach the resources server over HTTPS: it shows the certificate it is given (the run makes its
// own authority), answers JSON texts and serves files by path, and writes one line per request to
// a log the run counts ("<ms since the epoch> GET /path", with the range when one was asked).
// "{base}" in a JSON text
// becomes the server's address. Once it listens it prints "ready <address>"; it ends on SIGTERM or
// SIGINT.
//
//   qnx-loopback-server --certificate server.pem --key server.key --request-log requests.log
//       [--json /path=answer.json]... [--file /path=package.bin]...
#include "LoopbackServer.h"
#include "StringFunctions.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Served
{
    std::string path;
    std::string file;
};

struct Options
{
    std::string certificate;
    std::string key;
    std::string requestLog;
    std::vector<Served> json;
    std::vector<Served> files;
};

bool ReadFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    content = text.str();
    return true;
}

bool ParseServed(const std::string& argument, std::vector<Served>& into)
{
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0 || argument[0] != '/' || equals + 1 == argument.size())
        return false;
    into.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
    return true;
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--certificate")
            options.certificate = value;
        else if (name == "--key")
            options.key = value;
        else if (name == "--request-log")
            options.requestLog = value;
        else if (name == "--json" ? !ParseServed(value, options.json)
                 : name == "--file" ? !ParseServed(value, options.files)
                                    : true)
            return false;
    }
    return !options.certificate.empty() && !options.key.empty() && !options.requestLog.empty();
}

int Serve(const Options& options)
{
    // The server's threads inherit the blocked signals; only sigwait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::ofstream log(options.requestLog, std::ios::app);
    if (!log)
    {
        std::cerr << "qnx-loopback-server: cannot write " << options.requestLog << "\n";
        return 1;
    }
    QnxTest::LoopbackServer server(options.certificate, options.key);
    for (const Served& served : options.json)
    {
        std::string text;
        if (!ReadFile(served.file, text))
        {
            std::cerr << "qnx-loopback-server: cannot read " << served.file << "\n";
            return 1;
        }
        Korvane::ReplaceAll(text, "{base}", server.BaseUrl());
        server.SetJson(served.path, text);
    }
    for (const Served& served : options.files)
    {
        std::string content;
        if (!ReadFile(served.file, content))
        {
            std::cerr << "qnx-loopback-server: cannot read " << served.file << "\n";
            return 1;
        }
        server.SetFile(served.path, std::move(content));
    }
    server.SetRequestObserver([&log](const QnxTest::LoopbackServer::Request& request) {
        // The server calls its observer one request at a time.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        log << std::chrono::duration_cast<std::chrono::milliseconds>(now).count() << " " << request.method << " "
            << request.path << (request.range.empty() ? "" : " " + request.range) << std::endl;
    });
    std::cout << "ready " << server.BaseUrl() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    server.SetRequestObserver(nullptr);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options))
    {
        std::cerr << "usage: qnx-loopback-server --certificate PEM --key PEM --request-log FILE "
                     "[--json /path=FILE]... [--file /path=FILE]...\n";
        return 2;
    }
    try
    {
        return Serve(options);
    }
    catch (const std::exception& exception)
    {
        std::cerr << "qnx-loopback-server: " << exception.what() << "\n";
        return 1;
    }
}
