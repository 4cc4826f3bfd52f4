// qnx-rawhost: a VST3 host made of the SDK's interfaces alone, with no run loop of its own and
// none offered to the plug-in (no toolkit, no editor), as a command-line or server host is. It
// keeps its own table of the parameters' values, as hosts do, and learns what the plug-in changes
// only by the host's roads: performEdit, restartComponent (values changed: it reads them all
// again) and the output parameter changes of the blocks it runs.
//
// Usage: qnx-rawhost <bundle.vst3> [command]...
//   set <name>=<value>     the host's edit: setParamNormalized, and the value goes in the next block
//   process <blocks>       run blocks of 512 samples (the first one prepares processing)
//   play-until <name>=<lo>:<hi>  blocks at the pace of real time until the host's own table shows
//                          the parameter within the range (within 10 s)
//   expect-told            every parameter the host holds in its table is what the plug-in answers
//                          (within 5 s, no block run meanwhile: a delivery the plug-in could not
//                          make before its block ended reaches the table by a restart request)
//   round-trip             the state into a new instance: every parameter the new instance answers
//                          is what the first answers (and the first's table), within 10 s
//   expect <name>=<value>  the plug-in answers the value (within 1e-4)
//   print <name>           the value the plug-in answers
//   ignore-restarts        from now on a restart request reads nothing again (a host that would
//                          read the values on a loop of its own it does not run)
// '_' in a name matches a space. Exit status 1 at the first failed command.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/common/memorystream.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr int32 kBlock = 512;
constexpr double kRate = 48000.0;

/// A value as the messages print it: enough digits that two values that differ show different.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

std::string Ascii(const String128 text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += static_cast<char>(text[i] < 128 ? text[i] : '?');
    return out;
}

/// One parameter's points of one block.
class Queue : public IParamValueQueue
{
public:
    explicit Queue(ParamID id) : mId(id) {}
    ParamID PLUGIN_API getParameterId() override { return mId; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(mPoints.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        offset = mPoints[static_cast<std::size_t>(index)].first;
        value = mPoints[static_cast<std::size_t>(index)].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override
    {
        mPoints.emplace_back(offset, value);
        index = getPointCount() - 1;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    ParamID mId;
    std::vector<std::pair<int32, ParamValue>> mPoints;
};

/// The parameter changes of one block, in or out.
class Changes : public IParameterChanges
{
public:
    void Clear() { mQueues.clear(); }
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(mQueues.size()); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? mQueues[static_cast<std::size_t>(index)].get() : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override
    {
        for (std::size_t i = 0; i < mQueues.size(); ++i)
            if (mQueues[i]->getParameterId() == id)
            {
                index = static_cast<int32>(i);
                return mQueues[i].get();
            }
        mQueues.push_back(std::make_unique<Queue>(id));
        index = getParameterCount() - 1;
        return mQueues.back().get();
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<std::unique_ptr<Queue>> mQueues;
};

/// The host's side of one instance: its application context, its component handler and its
/// table of the parameters' values (any thread may tell it something: a lock).
class Instance : public IHostApplication, public IComponentHandler
{
public:
    explicit Instance(IPluginFactory& factory) : mFactory(factory) {}
    ~Instance()
    {
        if (mProcessing)
            mProcessor->setProcessing(false);
        if (mActive)
            mComponent->setActive(false);
        if (mController)
            mController->setComponentHandler(nullptr);
        if (mComponent)
        {
            mComponent->terminate();
            mComponent->release();
        }
        if (mController)
            mController->release();
        if (mProcessor)
            mProcessor->release();
    }

    bool Create()
    {
        for (int32 i = 0; i < mFactory.countClasses(); ++i)
        {
            PClassInfo info {};
            if (mFactory.getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
                continue;
            if (mFactory.createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&mComponent)) != kResultOk)
                return false;
            break;
        }
        if (mComponent == nullptr || mComponent->initialize(static_cast<IHostApplication*>(this)) != kResultOk)
            return false;
        if (mComponent->queryInterface(IEditController::iid, reinterpret_cast<void**>(&mController)) != kResultOk
            || mComponent->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor)) != kResultOk)
            return false;
        mController->setComponentHandler(this);
        for (int32 i = 0; i < mController->getParameterCount(); ++i)
        {
            ParameterInfo info {};
            if (mController->getParameterInfo(i, info) != kResultOk)
                continue;
            mIds.push_back(info.id);
            mNames[info.id] = Ascii(info.title);
        }
        ReadAll();
        return true;
    }

    /// The id of a parameter by name ('_' matches a space); false when none has it.
    bool Find(std::string name, ParamID& id) const
    {
        std::replace(name.begin(), name.end(), '_', ' ');
        for (const auto& [key, title] : mNames)
            if (title == name)
            {
                id = key;
                return true;
            }
        return false;
    }

    void Set(ParamID id, double value)
    {
        mController->setParamNormalized(id, value);
        const std::lock_guard<std::mutex> lock(mMutex);
        mTable[id] = value;
        mPending[id] = value;
    }

    bool Process(int blocks)
    {
        if (!Prepare())
            return false;
        std::vector<float> left(kBlock), right(kBlock);
        float* channels[2] = {left.data(), right.data()};
        AudioBusBuffers out {};
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        for (int b = 0; b < blocks; ++b)
        {
            Changes in;
            Changes outChanges;
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                for (const auto& [id, value] : mPending)
                {
                    int32 index = 0;
                    int32 point = 0;
                    in.addParameterData(id, index)->addPoint(0, value, point);
                }
                mPending.clear();
            }
            ProcessData data {};
            data.processMode = kRealtime;
            data.symbolicSampleSize = kSample32;
            data.numSamples = kBlock;
            data.numOutputs = 1;
            data.outputs = &out;
            data.inputParameterChanges = &in;
            data.outputParameterChanges = &outChanges;
            if (mProcessor->process(data) != kResultOk)
            {
                std::cerr << "process failed\n";
                return false;
            }
            // What the plug-in reports: the host's table takes it (the host's own road).
            const std::lock_guard<std::mutex> lock(mMutex);
            for (int32 i = 0; i < outChanges.getParameterCount(); ++i)
            {
                IParamValueQueue* queue = outChanges.getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0;
                if (queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                {
                    mTable[queue->getParameterId()] = value;
                    ++mOutputChanges;
                }
            }
        }
        return true;
    }

    /// The host's table and what the plug-in answers: the parameters that differ.
    std::vector<std::string> Untold()
    {
        std::vector<std::string> differ;
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const ParamID id : mIds)
        {
            const double answer = mController->getParamNormalized(id);
            if (std::fabs(answer - mTable[id]) > 1e-6)
                differ.push_back(mNames[id] + ": the host holds " + Number(mTable[id]) + ", the plug-in answers "
                                 + Number(answer));
        }
        return differ;
    }

    double Answer(ParamID id) { return mController->getParamNormalized(id); }
    /// Whether the host's own table holds the parameter within [low, high].
    bool HostShows(ParamID id, double low, double high)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mTable[id] >= low && mTable[id] <= high;
    }
    const std::vector<ParamID>& Ids() const { return mIds; }
    const std::string& Name(ParamID id) { return mNames[id]; }
    bool GetState(MemoryStream& stream) { return mComponent->getState(&stream) == kResultOk; }
    bool SetState(MemoryStream& stream)
    {
        // As hosts restore a single-component effect: the component, then the controller.
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        if (mComponent->setState(&stream) != kResultOk)
            return false;
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        mController->setComponentState(&stream);
        ReadAll();
        return true;
    }
    int OutputChanges() const { return mOutputChanges; }
    int Edits() const { return mEdits; }
    int Restarts() const { return mRestarts; }

    // IHostApplication
    tresult PLUGIN_API getName(String128 name) override
    {
        const char* text = "qnx-rawhost";
        for (int i = 0; i < 128; ++i)
        {
            name[i] = static_cast<char16>(text[i]);
            if (text[i] == 0)
                break;
        }
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
    // IComponentHandler
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mTable[id] = value;
        mPending[id] = value;
        ++mEdits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        ++mRestarts;
        // A host that reads the values again only from its own loop, which it does not run for
        // the plug-in, never gets to it: the values asked for from another thread stay unread.
        if ((flags & kParamValuesChanged) != 0 && mReadsOnRestart)
            ReadAll();
        return kResultOk;
    }
    void ReadOnRestart(bool read) { mReadsOnRestart = read; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IHostApplication*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid))
        {
            *obj = static_cast<IComponentHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    bool Prepare()
    {
        if (mProcessing)
            return true;
        for (int32 i = 0; i < mComponent->getBusCount(kAudio, kOutput); ++i)
            mComponent->activateBus(kAudio, kOutput, i, i == 0);
        for (int32 i = 0; i < mComponent->getBusCount(kEvent, kInput); ++i)
            mComponent->activateBus(kEvent, kInput, i, true);
        SpeakerArrangement stereo = SpeakerArr::kStereo;
        mProcessor->setBusArrangements(nullptr, 0, &stereo, 1);
        ProcessSetup setup {kRealtime, kSample32, kBlock, kRate};
        if (mProcessor->setupProcessing(setup) != kResultOk || mComponent->setActive(true) != kResultOk)
        {
            std::cerr << "the plug-in refused to be set up for processing\n";
            return false;
        }
        mActive = true;
        mProcessor->setProcessing(true);
        mProcessing = true;
        return true;
    }
    void ReadAll()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        for (const ParamID id : mIds)
            mTable[id] = mController->getParamNormalized(id);
    }

    IPluginFactory& mFactory;
    IComponent* mComponent = nullptr;
    IEditController* mController = nullptr;
    IAudioProcessor* mProcessor = nullptr;
    std::vector<ParamID> mIds;
    std::map<ParamID, std::string> mNames;
    std::mutex mMutex;
    std::map<ParamID, double> mTable;
    std::map<ParamID, double> mPending;
    bool mActive = false;
    bool mProcessing = false;
    int mOutputChanges = 0;
    int mEdits = 0;
    int mRestarts = 0;
    bool mReadsOnRestart = true;
};

bool SplitAssignment(const std::string& text, std::string& name, double& value)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        return false;
    name = text.substr(0, eq);
    value = std::atof(text.c_str() + eq + 1);
    return true;
}

/// The state of `first` into a new instance: what the first answers when its state is taken is
/// what the state holds, so every parameter of the new one answers it once the new one has
/// applied the state (bounded: 10 s), and the first goes on answering it (nothing it still
/// derived after the state was taken).
bool RoundTrip(IPluginFactory& factory, Instance& first)
{
    MemoryStream stream;
    if (!first.GetState(stream))
    {
        std::cerr << "round-trip: getState failed\n";
        return false;
    }
    std::map<ParamID, double> saved;
    for (const ParamID id : first.Ids())
        saved[id] = first.Answer(id);
    Instance second(factory);
    if (!second.Create() || !second.SetState(stream))
    {
        std::cerr << "round-trip: the new instance did not take the state\n";
        return false;
    }
    const auto compare = [&](Instance& instance, const char* who) {
        std::vector<std::string> differ;
        for (const ParamID id : first.Ids())
            if (const double now = instance.Answer(id); std::fabs(now - saved[id]) > 1e-6)
                differ.push_back(first.Name(id) + ": the first instance answered " + Number(saved[id])
                                 + " when saved, " + who + " answers " + Number(now));
        return differ;
    };
    std::vector<std::string> differ;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(differ = compare(second, "the restored one")).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& line : compare(first, "now it"))
        differ.push_back(line);
    if (!differ.empty())
    {
        for (const auto& line : differ)
            std::cerr << "round-trip: " << line << "\n";
        std::cerr << "round-trip: " << differ.size() << " differences among " << first.Ids().size()
                  << " parameters\n";
        return false;
    }
    std::cout << "round-trip\t" << first.Ids().size() << " parameters alike\n";
    return true;
}

const char* const kUsage
    = "usage: qnx-rawhost <bundle.vst3> [command]...\n"
      "A host of the SDK's interfaces alone: no run loop of its own and none offered to the plug-in.\n"
      "commands:\n"
      "  set <name>=<value>      the host's edit: setParamNormalized, and the value goes in the next block\n"
      "  process <blocks>        run blocks of 512 samples (the first one prepares processing)\n"
      "  play-until <name>=<lo>:<hi>\n"
      "                          blocks at the pace of real time until the host's own table shows the\n"
      "                          parameter within the range (within 10 s)\n"
      "  expect-told             every parameter the host holds in its table is what the plug-in answers\n"
      "                          (within 5 s, running no block meanwhile)\n"
      "  round-trip              the state into a new instance: every parameter the new instance answers\n"
      "                          is what the first answers (and the first's table), within 10 s\n"
      "  expect <name>=<value>   the plug-in answers the value (within 1e-4)\n"
      "  print <name>            the value the plug-in answers\n"
      "  ignore-restarts         from now on a restart request reads nothing again\n"
      "  help                    this text\n"
      "'_' in a name matches a space. Exit status 1 at the first failed command, 2 for a command it\n"
      "does not know.\n";

bool IsHelp(const std::string& word)
{
    return word == "--help" || word == "-h" || word == "help";
}
} // namespace

int main(int argc, char** argv)
{
    // The failure messages print values with all the digits that tell them apart.
    std::cerr.precision(9);
    if (argc < 2)
    {
        std::cerr << kUsage;
        return 2;
    }
    if (IsHelp(argv[1]))
    {
        std::cout << kUsage;
        return 0;
    }
    const std::filesystem::path bundle = argv[1];
    const std::filesystem::path library
        = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::cerr << "cannot load " << library << ": " << dlerror() << "\n";
        return 1;
    }
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
    auto exitModule = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
    if (entry == nullptr || exitModule == nullptr || getFactory == nullptr || !entry(module))
    {
        std::cerr << "no VST3 module: " << library << "\n";
        return 1;
    }
    IPluginFactory* factory = getFactory();
    int status = 0;
    {
        Instance instance(*factory);
        if (!instance.Create())
        {
            std::cerr << "cannot create an instance\n";
            status = 1;
        }
        for (int i = 2; status == 0 && i < argc; ++i)
        {
            const std::string command = argv[i];
            const std::string argument = i + 1 < argc ? argv[i + 1] : "";
            std::string name;
            double value = 0.0;
            ParamID id = 0;
            if ((command == "set" || command == "expect") && SplitAssignment(argument, name, value))
            {
                ++i;
                if (!instance.Find(name, id))
                {
                    std::cerr << command << ": no parameter " << name << "\n";
                    status = 1;
                }
                else if (command == "set")
                    instance.Set(id, value);
                else if (std::fabs(instance.Answer(id) - value) > 1e-4)
                {
                    std::cerr << "expect: " << name << " is " << instance.Answer(id) << ", not " << value << "\n";
                    status = 1;
                }
            }
            else if (command == "process" && !argument.empty())
            {
                ++i;
                if (!instance.Process(std::atoi(argument.c_str())))
                    status = 1;
            }
            else if (command == "print" && !argument.empty())
            {
                ++i;
                if (!instance.Find(argument, id))
                {
                    std::cerr << "print: no parameter " << argument << "\n";
                    status = 1;
                }
                else
                    std::cout << argument << "\t" << instance.Answer(id) << "\n";
            }
            else if (command == "play-until" && argument.find(':') != std::string::npos
                     && SplitAssignment(argument, name, value))
            {
                // Blocks at the pace of real time until the host's own table shows the parameter
                // within the range (what a user waits for in the host's display), within 10 s.
                ++i;
                const double high = std::atof(argument.c_str() + argument.find(':') + 1);
                if (!instance.Find(name, id))
                {
                    std::cerr << command << ": no parameter " << name << "\n";
                    status = 1;
                    continue;
                }
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (status == 0 && !instance.HostShows(id, value, high) && std::chrono::steady_clock::now() < end)
                {
                    if (!instance.Process(1))
                        status = 1;
                    std::this_thread::sleep_for(std::chrono::microseconds(1000000 * kBlock / static_cast<int>(kRate)));
                }
                if (status == 0 && !instance.HostShows(id, value, high))
                {
                    std::cerr << "play-until: after 10 s the host still shows " << name << " outside " << value << ":"
                              << high << " (the plug-in answers " << instance.Answer(id) << ")\n";
                    status = 1;
                }
            }
            else if (command == "ignore-restarts")
                instance.ReadOnRestart(false);
            else if (command == "expect-told")
            {
                // Told as the last block returned, unless the plug-in's message thread could not
                // deliver within the block's share of time (the plug-in logs it late): then its
                // restart request tells the table, which is waited for (and the wait said).
                const auto start = std::chrono::steady_clock::now();
                std::vector<std::string> untold = instance.Untold();
                while (!untold.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    untold = instance.Untold();
                }
                for (const auto& line : untold)
                    std::cerr << "expect-told: after 5 s " << line << "\n";
                if (!untold.empty())
                    status = 1;
                else if (const auto waited = std::chrono::steady_clock::now() - start; waited > std::chrono::milliseconds(1))
                    std::cout << "told after "
                              << std::chrono::duration_cast<std::chrono::microseconds>(waited).count() << " us\n";
                std::cout << "told\t" << instance.OutputChanges() << " output changes, " << instance.Edits()
                          << " edits, " << instance.Restarts() << " restarts\n";
            }
            else if (command == "round-trip")
            {
                if (!RoundTrip(*factory, instance))
                    status = 1;
            }
            else if (IsHelp(command))
                std::cout << kUsage;
            else
            {
                std::cerr << "unknown command: " << command << "\n" << kUsage;
                status = 2;
            }
        }
    }
    factory->release();
    exitModule();
    dlclose(module);
    return status;
}
