#pragma once
// The remote console: a text command interpreter served on a local endpoint while the plug-in
// runs in the maker's standalone host.

#include "DeclarativeUI/Signals.h"
#include "messaging/IPCServer.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Korvane::WrapperLib
{

class BaseController;

/// Serves command lines on an endpoint of the local socket transport. Each message is one line;
/// it runs on the message thread and, when the sender waits, the command's text answers it. A
/// line holding "--complete" and a token index asks for completions instead. Commands reach the
/// plug-in only through the controller.
class RemoteController : public JuceKorvaneLib::DeclarativeUI::Signals
{
public:
    /// The tokens of one command line; token 0 is the command. Reading past the end gives the
    /// empty string.
    class Tokens : public std::vector<std::string>
    {
    public:
        using std::vector<std::string>::vector;
        const std::string& operator[](std::size_t index) const;
    };

    /// One entry of the command table.
    struct Command
    {
        std::string usage;
        std::string help;
        std::string longHelp;
        std::function<std::string(const Tokens&)> executor;
        std::function<std::string(const Tokens&, unsigned long)> completer;
    };

    /// Builds the command table and starts serving the endpoint (socket transport). While another
    /// server holds the endpoint, the server keeps trying and takes it over once it is free.
    RemoteController(BaseController* controller, std::string_view endpointName);
    /// Stops serving. A command waiting for the message thread is abandoned, never waited for,
    /// so destroying the console on the message thread cannot deadlock.
    ~RemoteController() override;

    /// Tokenises and runs or completes one command line; answers the reply text. Message thread.
    std::string ExecuteCommand(std::string_view line);
    /// The table entry of a name; std::out_of_range "Command <name> not found." when unknown.
    const Command& GetCommand(std::string_view name) const;
    /// The command names that begin with the prefix, one per line.
    std::string CompleteCommandName(std::string_view prefix) const;
    /// The candidates that begin with the prefix (case ignored), one per line; all of them for the
    /// empty prefix, and for no match all of them or nothing as `allWhenNoMatch` says.
    static std::string CompleteFromList(std::string_view prefix, const std::vector<std::string>& candidates,
                                        bool allWhenNoMatch);

    /// The names of the slot's (0 to 2) parameters that begin with the prefix (case ignored), one
    /// per line in case-insensitive order; all of them for the empty prefix. The names are read
    /// from the slot's instrument once and cached until ClearParamNames. Message thread.
    std::string CompleteParamName(unsigned slot, std::string_view prefix);
    /// Forgets the parameter names cached for a slot (0 to 2); the controller calls it after it
    /// reloads the slot's parameters. Other slots are ignored. Message thread.
    void ClearParamNames(unsigned slot);
    /// The parameter names cached for a slot (empty for other slots).
    std::size_t GetParamNameCount(unsigned slot) const;

    /// The endpoint served.
    const std::string& GetEndpointName() const { return mServer.name; }
    /// True while this console owns its endpoint.
    bool IsListening() const { return mServer.IsListening(); }

    /// The controller the commands act on (null: commands answer an error).
    BaseController* GetController() const { return mController; }

    /// perf: starts, stops and writes recordings of the controller's performance manager, and
    /// reads or clears its named values. Reports are written only into `GetPerformanceReportFolder`.
    std::string Perf(const Tokens& tokens);
    /// Where perf dump writes: the performance folder of the user's data folder, made on demand.
    static std::string GetPerformanceReportFolder();
    /// The report path for a requested file: its file name inside the report folder (folder parts
    /// of the request are dropped; no name, "." or ".." give "perflog.json").
    static std::string PerformanceReportPath(const std::string& requested);

private:
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Gate;

    void OnMessage(std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& text, bool reply);
    std::string RunOnMessageThread(const std::string& text);
    std::string RunCommandJob(const std::string& text);
    void BuildCommandTable();

    std::map<std::string, Command> mCommands;
    BaseController* mController = nullptr;
    IPC::IPCServer mServer;
    std::multiset<std::string, CaseInsensitiveLess> mParamNames[3];
    std::unordered_map<std::string, int> mNoteNames;
    std::shared_ptr<Gate> mGate;
};

} // namespace Korvane::WrapperLib
