#include "Remote/RemoteController.h"

#include "Params/InstrumentParamDescArray.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "VST3/controller/BaseController.h"

#include <CLog.h>
#include <StlUtils.h>

#include <juce_events/juce_events.h>

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Korvane::WrapperLib
{

namespace
{
constexpr const char* kCompleteToken = "--complete";
constexpr const char* kCompletionError = "Error: internal autocompletion error.";

std::string TrimmedLine(std::string_view line)
{
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string(line); // only spaces: kept as they are
    const auto last = line.find_last_not_of(' ');
    return std::string(line.substr(first, last - first + 1));
}

/// tolower of the C locale.
constexpr unsigned char Folded(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

bool BeginsWithIgnoringCase(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size()
           && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return Folded(a) == Folded(b); });
}
} // namespace

/// What the server's thread, the message thread and the console's destruction share: whether a
/// command runs on the message thread, and whether the console has gone.
struct RemoteController::Gate
{
    enum class Entry
    {
        Entered,
        Busy,
        Closed
    };
    /// Marks a command as running on this thread, unless the console has gone or one runs.
    Entry Enter()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (closed)
            return Entry::Closed;
        if (running)
            return Entry::Busy;
        running = true;
        runningThread = std::this_thread::get_id();
        return Entry::Entered;
    }
    void Leave()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            running = false;
        }
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
    bool running = false;
    std::thread::id runningThread;
};

const std::string& RemoteController::Tokens::operator[](std::size_t index) const
{
    static const std::string empty;
    return index < size() ? std::vector<std::string>::operator[](index) : empty;
}

bool RemoteController::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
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
        // A command running on another thread is waited for; one on this thread's stack (which
        // only a turned message loop could give) is not, and nothing queued runs any more.
        std::unique_lock<std::mutex> lock(mGate->lock);
        mGate->closed = true;
        if (mGate->running && mGate->runningThread != std::this_thread::get_id())
            mGate->changed.wait(lock, [this] { return !mGate->running; });
    }
    mGate->changed.notify_all();
    mServer.StopServer();
}

bool RemoteController::IsRunningCommand() const
{
    std::lock_guard<std::mutex> lock(mGate->lock);
    return mGate->running;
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
    struct Job
    {
        bool done = false;
        std::string reply;
    };
    auto job = std::make_shared<Job>();
    std::shared_ptr<Gate> gate = mGate;
    ReplyCallback finish = [gate, job](const std::string& reply) {
        {
            std::lock_guard<std::mutex> lock(gate->lock);
            job->reply = reply;
            job->done = true;
        }
        gate->changed.notify_all();
    };
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && manager->isThisTheMessageThread())
    {
        // Cannot wait here for a reply that comes later: such a reply is dropped.
        RunCommand(text, finish);
        std::lock_guard<std::mutex> lock(gate->lock);
        return job->reply;
    }
    // The job may run after the console has gone: it reaches the console through the gate only.
    const bool posted = juce::MessageManager::callAsync(
        [console = this, job, gate, text, finish] { RunThroughGate(console, *gate, text, finish); });
    if (!posted)
        return {}; // the message manager is shutting down
    KLOG("krc", kLogDebug, "Waits for the message thread:\n", text);
    std::unique_lock<std::mutex> lock(gate->lock);
    gate->changed.wait(lock, [&] { return job->done || gate->closed; });
    return job->done ? job->reply : std::string();
}

void RemoteController::RunCommand(std::string_view line, ReplyCallback done)
{
    RunThroughGate(this, *mGate, line, done);
}

void RemoteController::RunThroughGate(RemoteController* console, Gate& gate, std::string_view line,
                                      const ReplyCallback& done)
{
    // The console is touched only once the gate says it still exists; while the command runs,
    // its destruction waits.
    switch (gate.Enter())
    {
    case Gate::Entry::Closed:
        gate.changed.notify_all();
        return;
    case Gate::Entry::Busy:
        // Only a turned message loop lets a line in while a command runs: it must wait.
        KLOG("krc", kLogWarning, "Refused while a command runs:\n", line);
        done(kBusyReply);
        return;
    case Gate::Entry::Entered:
        console->RunEntered(line, done);
        return;
    }
}

void RemoteController::RunEntered(std::string_view line, ReplyCallback done)
{
    mCurrentReply = done;
    mReplyDeferred = false;
    std::string reply;
    try
    {
        KLOG("krc", kLogInfo, "Received:\n", line);
        reply = ExecuteCommand(line);
    }
    catch (const JuceKorvaneLib::DatabaseError& e)
    {
        JuceKorvaneLib::ReportDatabaseFailure("RemoteController::RunEntered", e, JuceKorvaneLib::DatabaseCaller::kBackground);
        reply = std::string("Error: ") + e.what();
    }
    catch (const std::exception& e)
    {
        reply = std::string("Error: ") + e.what();
    }
    catch (...)
    {
        reply = "Error: unknown failure";
    }
    const bool deferred = mReplyDeferred;
    mCurrentReply = nullptr;
    mReplyDeferred = false;
    mGate->Leave();
    if (deferred)
        return;
    KLOG("krc", kLogDebug, "Replied:\n", reply);
    done(reply);
}

RemoteController::ReplyCallback RemoteController::DeferReply()
{
    if (!mCurrentReply)
        return [](const std::string&) {};
    mReplyDeferred = true;
    std::weak_ptr<Gate> weakGate = mGate;
    return [weakGate, done = mCurrentReply](const std::string& reply) {
        const std::shared_ptr<Gate> gate = weakGate.lock();
        if (gate == nullptr)
            return;
        {
            std::lock_guard<std::mutex> lock(gate->lock);
            if (gate->closed)
                return;
        }
        KLOG("krc", kLogDebug, "Replied:\n", reply);
        done(reply);
    };
}

std::string RemoteController::ExecuteCommand(std::string_view line)
{
    const std::string trimmed = TrimmedLine(line);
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
    try
    {
        if (completing)
            return entry->second.completer ? entry->second.completer(tokens, index) : std::string();
        if (!entry->second.executor)
            return "Error: Command '" + name + "' not implemented.";
        return entry->second.executor(tokens);
    }
    catch (const std::exception& e)
    {
        return std::string("Error: ") + e.what();
    }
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
        if (BeginsWithIgnoringCase(candidate, prefix))
            kept.push_back(candidate);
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
        KLOG("krc", kLogDebug, "Creating param names set.");
        if (const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetOrCreateDescriptors(instrument))
        {
            // Sorted once (equal names keep their order: host-visible ones first), then taken in
            // at the set's end.
            std::vector<std::string> sorted;
            sorted.reserve(descriptors->mVstParamDescriptors.size() + descriptors->mInternalParamDescriptors.size());
            for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
                sorted.push_back(descriptor.mName);
            for (const ParamDescriptor& descriptor : descriptors->mInternalParamDescriptors)
                sorted.push_back(descriptor.mName);
            std::stable_sort(sorted.begin(), sorted.end(), CaseInsensitiveLess());
            for (std::string& name : sorted)
                names.insert(names.end(), std::move(name));
        }
    }
    const std::string key(prefix);
    std::string found;
    for (auto it = names.lower_bound(key); it != names.end() && BeginsWithIgnoringCase(*it, key); ++it)
    {
        if (!found.empty())
            found += '\n';
        found += *it;
    }
    return found;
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

} // namespace Korvane::WrapperLib
