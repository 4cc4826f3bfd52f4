#include "Remote/RemoteController.h"

#include "Params/InstrumentParamDescArray.h"
#include "VST3/BaseController.h"

#include <CLog.h>
#include <StlUtils.h>

#include <juce_events/juce_events.h>

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace Korvane::WrapperLib
{

namespace
{
constexpr const char* kCompleteToken = "--complete";
constexpr const char* kCompletionError = "Error: internal autocompletion error.";

std::string Trimmed(std::string_view line)
{
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string(line); // only spaces: kept as they are
    const auto last = line.find_last_not_of(' ');
    return std::string(line.substr(first, last - first + 1));
}
} // namespace

/// Lets a command that waits for the message thread be abandoned when the console goes.
struct RemoteController::Gate
{
    std::mutex runLock;        // held while a command runs on the message thread
    std::atomic<bool> closed {false};
    std::mutex waitLock;
    std::condition_variable finished;
};

const std::string& RemoteController::Tokens::operator[](std::size_t index) const
{
    static const std::string empty;
    return index < size() ? std::vector<std::string>::operator[](index) : empty;
}

bool RemoteController::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

RemoteController::RemoteController(BaseController* controller, std::string_view endpointName)
    : mController(controller), mServer(std::string(endpointName), IPC::TransportKind::Socket),
      mGate(std::make_shared<Gate>())
{
    BuildCommandTable();
    mServer.RunServer([this](std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& text,
                             bool reply) { OnMessage(std::move(session), text, reply); });
}

RemoteController::~RemoteController()
{
    {
        // Waits for a command that runs right now; later ones find the gate closed.
        std::lock_guard<std::mutex> run(mGate->runLock);
        mGate->closed = true;
    }
    {
        std::lock_guard<std::mutex> wait(mGate->waitLock);
    }
    mGate->finished.notify_all();
    mServer.StopServer();
}

void RemoteController::OnMessage(std::shared_ptr<IPC::IMessageServer::Session> session, const std::string& text,
                                 bool reply)
{
    try
    {
        if (mController == nullptr)
            return;
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        {
            if (reply)
                session->Reply("Error: Can't execute command: message manager not created.");
            return;
        }
        const std::string answer = RunOnMessageThread(text);
        if (reply)
            session->Reply(answer);
    }
    catch (...)
    {
        // Nothing may leave the server's thread; the sender's own timeout ends its wait.
    }
}

std::string RemoteController::RunOnMessageThread(const std::string& text)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && manager->isThisTheMessageThread())
        return RunCommandJob(text);
    struct Job
    {
        bool done = false;
        std::string reply;
    };
    auto job = std::make_shared<Job>();
    std::shared_ptr<Gate> gate = mGate;
    const bool posted = juce::MessageManager::callAsync([this, job, gate, text] {
        std::string reply;
        {
            std::lock_guard<std::mutex> run(gate->runLock);
            if (!gate->closed)
                reply = RunCommandJob(text);
        }
        {
            std::lock_guard<std::mutex> wait(gate->waitLock);
            job->reply = std::move(reply);
            job->done = true;
        }
        gate->finished.notify_all();
    });
    if (!posted)
        return {}; // the message manager is shutting down
    std::unique_lock<std::mutex> wait(gate->waitLock);
    gate->finished.wait(wait, [&] { return job->done || gate->closed; });
    return job->done ? job->reply : std::string();
}

std::string RemoteController::RunCommandJob(const std::string& text)
{
    std::string reply;
    try
    {
        KLOG("krc", kLogInfo, "Received:\n", text);
        reply = ExecuteCommand(text);
    }
    catch (const std::exception& e)
    {
        reply = std::string("Error: ") + e.what();
    }
    catch (...)
    {
        reply = "Error: unknown failure";
    }
    KLOG("krc", kLogDebug, "Replied:\n", reply);
    return reply;
}

std::string RemoteController::ExecuteCommand(std::string_view line)
{
    const std::string trimmed = Trimmed(line);
    Tokens tokens;
    if (!trimmed.empty())
    {
        try
        {
            boost::escaped_list_separator<char> separator('\\', ' ', '"');
            boost::tokenizer<boost::escaped_list_separator<char>> tokenizer(trimmed, separator);
            tokens.assign(tokenizer.begin(), tokenizer.end());
        }
        catch (const std::exception& e)
        {
            return std::string("Error: can't parse command: ") + e.what();
        }
    }
    if (tokens.empty())
        return "Error: empty command";

    bool completing = false;
    unsigned long index = 0;
    const auto marker = std::find(tokens.begin(), tokens.end(), kCompleteToken);
    if (marker != tokens.end())
    {
        if (marker + 1 == tokens.end())
            return kCompletionError;
        const auto at = tokens.erase(marker);
        int value = 0;
        try
        {
            value = std::stoi(*at);
        }
        catch (const std::logic_error&)
        {
            return kCompletionError;
        }
        if (value < 0 || static_cast<std::size_t>(value) > tokens.size())
            return kCompletionError;
        tokens.erase(at);
        completing = true;
        index = static_cast<unsigned long>(value);
    }

    if (completing && index == 0)
        return CompleteCommandName(tokens[0]);
    if (mController == nullptr)
        return completing ? std::string() : std::string("Error: no access to controller.");
    const std::string& name = tokens[0];
    const auto entry = mCommands.find(name);
    if (entry == mCommands.end())
        return completing ? std::string()
                          : "Error: command '" + name + "' not found. Type 'help' for a list of commands.";
    if (completing)
        return entry->second.completer ? entry->second.completer(tokens, index) : std::string();
    if (!entry->second.executor)
        return "Error: Command '" + name + "' not implemented.";
    return entry->second.executor(tokens);
}

const RemoteController::Command& RemoteController::GetCommand(std::string_view name) const
{
    const auto entry = mCommands.find(std::string(name));
    if (entry == mCommands.end())
        throw std::out_of_range("Command " + std::string(name) + " not found.");
    return entry->second;
}

std::string RemoteController::CompleteCommandName(std::string_view prefix) const
{
    std::vector<std::string> names;
    names.reserve(mCommands.size());
    for (const auto& entry : mCommands)
        names.push_back(entry.first);
    return CompleteFromList(prefix, names, false);
}

std::string RemoteController::CompleteFromList(std::string_view prefix, const std::vector<std::string>& candidates,
                                               bool allWhenNoMatch)
{
    if (prefix.empty())
        return stlutils::join(candidates.begin(), candidates.end(), "\n");
    std::vector<std::string> kept;
    for (const std::string& candidate : candidates)
    {
        if (candidate.size() < prefix.size())
            continue;
        const bool matches = std::equal(prefix.begin(), prefix.end(), candidate.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
        if (matches)
            kept.push_back(candidate);
    }
    if (!kept.empty())
        return stlutils::join(kept.begin(), kept.end(), "\n");
    return allWhenNoMatch ? stlutils::join(candidates.begin(), candidates.end(), "\n") : std::string();
}

std::string RemoteController::CompleteParamName(unsigned slot, std::string_view prefix)
{
    if (slot >= 3 || mController == nullptr)
        return {};
    auto& names = mParamNames[slot];
    if (names.empty())
    {
        const uint32_t instrument = mController->GetSlotInstrument(slot);
        if (instrument == 0)
            return {};
        if (const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetOrCreateDescriptors(instrument))
        {
            for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
                names.insert(descriptor.mName);
            for (const ParamDescriptor& descriptor : descriptors->mInternalParamDescriptors)
                names.insert(descriptor.mName);
        }
    }
    const std::string key(prefix);
    std::vector<std::string> kept;
    for (auto it = names.lower_bound(key); it != names.end(); ++it)
    {
        const bool begins = it->size() >= key.size()
                            && std::equal(key.begin(), key.end(), it->begin(), [](char a, char b) {
                                   return std::tolower(static_cast<unsigned char>(a))
                                          == std::tolower(static_cast<unsigned char>(b));
                               });
        if (!begins)
            break;
        kept.push_back(*it);
    }
    return stlutils::join(kept.begin(), kept.end(), "\n");
}

void RemoteController::ClearParamNames(unsigned slot)
{
    if (slot < 3)
        mParamNames[slot].clear();
}

std::size_t RemoteController::GetParamNameCount(unsigned slot) const
{
    return slot < 3 ? mParamNames[slot].size() : 0;
}

void RemoteController::BuildCommandTable()
{
    // The commands' work is added as each family of commands arrives; until then an entry answers
    // that it is not implemented, and completion of its name works.
    struct Entry
    {
        const char* name;
        const char* usage;
        const char* help;
    };
    static const Entry kEntries[] = {
        {"help", "help [command] :", "this help. Type 'help <command>' for more info on a specific commmand."},
        {"cc", "cc channel number value [number value ...] :", "send one or more MIDI CCs on a channel."},
        {"note", "note on|off channel note velo [note velo ...] :\nnote off channel all :",
         "Press or release MIDI notes on a channel."},
        {"midi", "midi message :", "Send any kind of MIDI message."},
        {"set", "set param value [param value ...] :", "set a parameter's value in the main slot."},
        {"set1", "set1 param value [param value ...] :", "set a parameter's value in Part 1."},
        {"set2", "set2 param value [param value ...] :", "set a parameter's value in Part 2."},
        {"get", "get param [param ...] :", "get a parameter's value in the main slot."},
        {"get1", "get1 param [param ...] :", "get a parameter's value in Part 1."},
        {"get2", "get2 param [param ...] :", "get a parameter's value in Part 2."},
        {"next", "next :", "load the next preset in the main slot."},
        {"prev", "prev :", "load the previous preset in the main slot."},
        {"load", "load preset [bank] [instrument] :", "load a preset in the main slot."},
        {"load1", "load1 preset [bank] [instrument] :", "load a preset in Part 1."},
        {"load2", "load2 preset [bank] [instrument] :", "load a preset in Part 2."},
        {"is_loading_preset", "is_loading_preset:", "Returns 'true' if we are currently loading a preset or its samples."},
        {"smooth_preset_transition", "smooth_preset_transition on|off:", "Enabled or disables smooth preset transitions."},
        {"list", "list [factory_only]:", "List all presets, with their bank and instrument."},
        {"import", "import path_to_file :", "Import a preset, bank or playlist."},
        {"show_macro", "show_macro [param_name] [depth] :",
         "Display the mappings of a macro or mirrored param from the ParamMappingMgr."},
        {"perf",
         "perf start [recording name]\n\tperf stop\n\tperf dump [filename] [no_named_dps] [only_named_dps]\n\tperf "
         "clean_named_dps",
         "Controls the recording of performance statistics."},
        {"debug_repaint", "debug_repaint [0|1] :", "Enable or disable showing repaint zones."},
        {"deletebank", "deletebank bank :", "Delete a bank in the Preset Browser."},
        {"mouse", "mouse up|down component :\nmouse hover true|false component :",
         "Simulate a mouse event on a component."},
        {"click",
         "click comp_name :\nclick playlist [0-9] :\nclick smartfilled sc_name index :\nclick smartfilledchild sc_name "
         "index :\nclick textbox textbox_name text :",
         "Simulate a mouse click on a component."},
        {"signal", "signal slot_name comp_name :", "Send a signal to the slot slot_name of component comp_name."},
    };
    std::map<std::string, Command> table;
    for (const Entry& entry : kEntries)
        table.emplace(entry.name, Command {entry.usage, entry.help, {}, {}, {}});
    Command& perf = table.at("perf");
    perf.longHelp = "dump no_named_dps: Do not dump named datapoints\ndump only_named_dps: Dump only the named "
                    "datapoints\nclean_named_dps: Clean the named datapoints, in case you want to discard previous "
                    "values.\nExample:\n    perf start \"Mucho Bello\"\n    #More commands?\n    perf stop\n    perf "
                    "dump \"Perf record - Mucho Bello.json\" no_named_dps";
    perf.executor = [this](const Tokens& tokens) { return Perf(tokens); };
    mCommands = std::move(table);
}

} // namespace Korvane::WrapperLib
