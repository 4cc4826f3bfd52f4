#pragma once
// The remote console: a text command interpreter served on a local endpoint while the plug-in
// runs in the maker's standalone host.

#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "messaging/IPCServer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;
namespace DeclarativeUI
{
class SmartComponent;
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{

class BaseController;
class JucedUIBuilder;
struct ParamDescriptor;

/// Serves command lines on an endpoint of the local socket transport. Each message is one line;
/// it runs on the message thread and, when the sender waits, the command's text answers it. A
/// line holding "--complete" and a token index asks for completions instead. Commands reach the
/// plug-in only through the controller. No command turns the message loop: one that waits for
/// another thread (a playlist import) answers when that thread's result is posted back, and a
/// line that arrives while a command runs on the message thread is refused.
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

    /// Receives the reply of a command line.
    using ReplyCallback = std::function<void(const std::string&)>;

    /// The console's own signal (fired by the signal command) and its key in the signal table.
    static constexpr const char* kSignalKey = "__Internal_PreActionVoid";
    /// show_macro prints at most this many levels of mappings.
    static constexpr int kMaxMacroDepth = 16;
    /// The reply to a line that arrives while another command runs on the message thread.
    static constexpr const char* kBusyReply = "Error: another command is still running.";

    /// Builds the command table and starts serving the endpoint (socket transport). While another
    /// server holds the endpoint, the server keeps trying and takes it over once it is free.
    RemoteController(BaseController* controller, std::string_view endpointName);
    /// Stops serving. A command waiting for the message thread, or for the result of another
    /// thread, is abandoned, never waited for, so destroying the console on the message thread
    /// cannot deadlock.
    ~RemoteController() override;

    /// Tokenises and runs or completes one command line; answers the reply text. A command that
    /// answers later (see RunCommand) answers the empty string here. Message thread.
    std::string ExecuteCommand(std::string_view line);
    /// Runs one line and hands its reply to `done`: at once, or, for a command that waits for
    /// another thread, later on the message thread (never after the console has gone). Errors
    /// thrown by the command become "Error: " + their text. Message thread.
    void RunCommand(std::string_view line, ReplyCallback done);
    /// True while a command runs on the message thread (its executor is on the stack).
    bool IsRunningCommand() const;
    /// The table entry of a name; std::out_of_range "Command <name> not found." when unknown.
    const Command& GetCommand(std::string_view name) const;
    /// The command names that begin with the prefix, one per line.
    std::string CompleteCommandName(std::string_view prefix) const;
    /// The candidates that begin with the prefix (case ignored), one per line; all of them for the
    /// empty prefix, and for no match all of them or nothing as `allWhenNoMatch` says.
    static std::string CompleteFromList(std::string_view prefix, const std::vector<std::string>& candidates,
                                        bool allWhenNoMatch);

    // ----- Support of the commands (message thread) -----

    /// The names of the slot's (0 to 2) parameters that begin with the prefix (case ignored), one
    /// per line in case-insensitive order; all of them for the empty prefix. The names are read
    /// from the slot's instrument once and cached until ClearParamNames.
    std::string CompleteParamName(unsigned slot, std::string_view prefix);
    /// Forgets the parameter names cached for a slot (0 to 2); the controller calls it after it
    /// reloads the slot's parameters. Other slots are ignored.
    void ClearParamNames(unsigned slot);
    /// The parameter names cached for a slot (empty for other slots).
    std::size_t GetParamNameCount(unsigned slot) const;
    /// The name the console shows for a parameter id: slots other than 0 carry their prefix
    /// ("_Slot1___Macro1").
    std::string GetParamDisplayName(unsigned paramId) const;
    /// A MIDI number of a token, at most `max` (127 when `max` is 127 or more). Throws
    /// std::invalid_argument or std::out_of_range (also "must be between 0 and <limit>.").
    static unsigned char ParseMidiValue(const std::string& text, unsigned char max);
    /// Checks the bytes as a sequence of MIDI messages (status bytes, lengths, SysEx framing,
    /// data bytes below 0x80) and, when all are sound, hands each message to the standalone host
    /// (nothing when none is attached). Answers the empty string or the error; on an error
    /// nothing is sent.
    std::string SendMidiBytes(const std::vector<unsigned char>& bytes);
    /// The display names of the macro parameters (no particular order).
    void GetMacroParamNames(std::vector<std::string>& names);
    /// Appends the mapping tree of a parameter: its line, then each target indented, `depth`
    /// levels deep (at most kMaxMacroDepth). A target already on the path is marked "[cycle]" and
    /// not followed again.
    void DumpMacroMapping(std::string& out, unsigned paramId, int depth, const std::string& indent);
    /// A mouse click on a component (forced hover, button down, button up); "MouseClick " + its
    /// name. The component may go inside its own handlers: it is not touched after that.
    std::string ClickComponent(JuceKorvaneLib::DeclarativeUI::SmartComponent* component);
    /// signal: connects the console's signal to a slot of a named component or action, fires it
    /// once and disconnects again.
    std::string SendSignal(const Tokens& tokens);
    /// Creates the console's signal for kSignalKey (once: the table keeps the first signal).
    bool RegisterSignalImpl(const std::string& key) override;

    // ----- MIDI and parameters -----
    std::string Help(const Tokens& tokens);
    std::string CompleteHelp(const Tokens& tokens, unsigned long index);
    std::string SendCc(const Tokens& tokens);
    std::string CompleteCc(const Tokens& tokens, unsigned long index);
    std::string SendNote(const Tokens& tokens);
    std::string CompleteNote(const Tokens& tokens, unsigned long index);
    std::string SendMidi(const Tokens& tokens);
    /// set, set1, set2: each value is one complete host edit (begin, perform, end) of its own.
    std::string SetParams(const Tokens& tokens);
    std::string CompleteSetParams(const Tokens& tokens, unsigned long index);
    std::string GetParams(const Tokens& tokens);
    std::string CompleteGetParams(const Tokens& tokens, unsigned long index);

    // ----- Presets, banks and playlists -----
    std::string StepPreset(const Tokens& tokens);
    std::string LoadPreset(const Tokens& tokens);
    std::string CompleteLoadPreset(const Tokens& tokens, unsigned long index);
    std::string IsLoadingPreset(const Tokens& tokens);
    std::string SetSmoothPresetTransition(const Tokens& tokens);
    std::string ListPresets(const Tokens& tokens);
    /// import: an absolute path to a regular file; a playlist answers once its import has ended.
    std::string ImportFile(const Tokens& tokens);
    /// deletebank: one user bank, by its plain name.
    std::string DeleteBank(const Tokens& tokens);

    // ----- GUI and diagnostics -----
    std::string ShowMacro(const Tokens& tokens);
    std::string CompleteShowMacro(const Tokens& tokens, unsigned long index);
    /// perf: starts, stops and writes recordings of the controller's performance manager, and
    /// reads or clears its named values. Reports are written only into `GetPerformanceReportFolder`.
    std::string Perf(const Tokens& tokens);
    std::string DebugRepaint(const Tokens& tokens);
    std::string CompleteDebugRepaint(const Tokens& tokens, unsigned long index);
    std::string SimulateMouse(const Tokens& tokens);
    std::string SimulateClick(const Tokens& tokens);

    /// Where perf dump writes: the performance folder of the user's data folder, made on demand.
    static std::string GetPerformanceReportFolder();
    /// The report path for a requested file: its file name inside the report folder (folder parts
    /// of the request are dropped; no name, "." or ".." give "perflog.json").
    static std::string PerformanceReportPath(const std::string& requested);

    /// The endpoint served.
    const std::string& GetEndpointName() const { return mServer.name; }
    /// True while this console owns its endpoint.
    bool IsListening() const { return mServer.IsListening(); }
    /// The controller the commands act on (null: commands answer an error).
    BaseController* GetController() const { return mController; }

    /// Binds a member function of the console as an executor or a completer.
    template <typename R, typename... A>
    static std::function<R(A...)> CommandHandler(RemoteController* console, R (RemoteController::*member)(A...))
    {
        return [console, member](A... args) { return (console->*member)(args...); };
    }

protected:
    /// For an executor: its reply is given later through the returned callback (message thread);
    /// whatever the executor returns is then ignored. The callback does nothing once the console
    /// has gone.
    ReplyCallback DeferReply();

private:
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Gate;
    /// A parameter found by name for a command of a part.
    struct ParamTarget
    {
        uint32_t id = 0;
        const ParamDescriptor* descriptor = nullptr;
    };

    void OnMessage(std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& text, bool reply);
    std::string RunOnMessageThread(const std::string& text);
    /// Runs a line when the gate lets it in (the console exists and runs no command).
    static void RunThroughGate(RemoteController* console, Gate& gate, std::string_view line, const ReplyCallback& done);
    /// RunCommand once the gate has marked the command as running.
    void RunEntered(std::string_view line, ReplyCallback done);
    void BuildCommandTable();
    /// The part (0 to 2) of a command word's final digit.
    static unsigned PartOf(const std::string& word);
    std::optional<ParamTarget> FindParam(const std::string& name, unsigned part) const;
    /// The shown value of a float parameter (discrete: the item index).
    float ShownValue(const ParamDescriptor& descriptor, float normalized) const;
    std::string SetOneParam(const std::string& name, const std::string& value, unsigned part);
    void DumpMacroMappingOnPath(std::string& out, unsigned paramId, int depth, const std::string& indent,
                                std::vector<unsigned>& path);
    /// The UI builder of the main GUI; null before the GUI is built.
    JucedUIBuilder* GetUIBuilder() const;
    /// A named component of the GUI; null without GUI or component.
    JuceKorvaneLib::DeclarativeUI::SmartComponent* FindComponent(const std::string& name) const;
    JuceKorvaneLib::IPresetManager* GetPresetManager() const;
    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet".
    JuceKorvaneLib::PresetBrowserController& GetBrowser() const;
    /// The instrument of a load token: 0 for none, -1 when unknown.
    static int32_t InstrumentOfToken(const std::string& token);

    std::unique_ptr<JuceKorvaneLib::DeclarativeUI::VoidSignal> mSignal;
    std::map<std::string, Command> mCommands;
    BaseController* mController = nullptr;
    IPC::IPCServer mServer;
    std::multiset<std::string, CaseInsensitiveLess> mParamNames[3];
    std::unordered_map<std::string, int> mNoteNames;
    std::shared_ptr<Gate> mGate;
    /// The reply of the line RunCommand runs (empty while none runs); DeferReply takes it.
    ReplyCallback mCurrentReply;
    bool mReplyDeferred = false;
};

} // namespace Korvane::WrapperLib
