// Test-host commands that count what the plug-in reports to the host, restore a state the way a
// DAW restores a session, and run the two checks of an outside plug-in validator that hosts meet
// most: host changes from two threads at once, and states read back after a restore.

#include "TestHost.h"
#include "TestHostStream.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace Korvane::Tools
{
namespace
{
// The SDK's interface ids, given here so that the host needs none of the SDK's sources.
const Steinberg::TUID kEditControllerIid = INLINE_UID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

/// The plug-in's component and edit controller behind a JUCE instance (referenced while the
/// object lives).
struct PluginInterfaces
{
    explicit PluginInterfaces(juce::AudioPluginInstance& instance)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            Steinberg::Vst::IComponent* component = nullptr;
            void visitVST3Client(const VST3Client& client) override
            {
                component = static_cast<Steinberg::Vst::IComponent*>(client.getIComponentPtr());
            }
        } visitor;
        instance.getExtensions(visitor);
        component = visitor.component;
        if (component != nullptr)
            component->queryInterface(kEditControllerIid, reinterpret_cast<void**>(&controller));
    }
    ~PluginInterfaces()
    {
        if (controller != nullptr)
            controller->release();
    }
    PluginInterfaces(const PluginInterfaces&) = delete;
    PluginInterfaces& operator=(const PluginInterfaces&) = delete;

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
};

/// The parameters a validator automates: automatable, not the bypass.
juce::Array<juce::AudioProcessorParameter*> AutomatableParameters(juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::AudioProcessorParameter* bypass = instance.getBypassParameter();
    for (auto* parameter : instance.getParameters())
        if (parameter->isAutomatable() && parameter != bypass)
            parameters.add(parameter);
    return parameters;
}

Steinberg::Vst::ParamID IdOf(juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(&parameter))
        return static_cast<Steinberg::Vst::ParamID>(hosted->getParameterID().getIntValue());
    return static_cast<Steinberg::Vst::ParamID>(parameter.getParameterIndex());
}

std::string BytesOf(const juce::MemoryBlock& block)
{
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

/// The IComponent bytes of a state that `save` wrote.
bool ComponentStateOf(const juce::MemoryBlock& saved, juce::MemoryBlock& component, juce::MemoryBlock& controller)
{
    auto document = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    const auto* part = document != nullptr ? document->getChildByName("IComponent") : nullptr;
    if (part == nullptr || !component.fromBase64Encoding(part->getAllSubText()))
        return false;
    if (const auto* own = document->getChildByName("IEditController"))
        controller.fromBase64Encoding(own->getAllSubText());
    return true;
}

/// Runs the host's message loop for a while (deferred notifications, the plug-in's refreshes).
void Settle(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// A parameter on which the host and the plug-in's controller differ.
struct Difference
{
    juce::String name;
    double own;
    float host;
};

std::vector<Difference> Differences(juce::AudioPluginInstance& instance, Steinberg::Vst::IEditController& controller)
{
    std::vector<Difference> differences;
    for (auto* parameter : instance.getParameters())
    {
        const double own = controller.getParamNormalized(IdOf(*parameter));
        if (std::fabs(own - static_cast<double>(parameter->getValue())) > 1e-5)
            differences.push_back({parameter->getName(256), own, parameter->getValue()});
    }
    return differences;
}

/// Whether the host and the plug-in agree on every parameter; what differs is logged under `step`.
bool Agree(juce::AudioPluginInstance& instance, Steinberg::Vst::IEditController& controller, std::ostream& err,
           const std::string& step)
{
    const std::vector<Difference> differences = Differences(instance, controller);
    for (std::size_t i = 0; i < differences.size() && i < 10; ++i)
        err << step << ": " << differences[i].name << " is " << differences[i].own << " in the plug-in, "
            << differences[i].host << " in the host\n";
    if (!differences.empty())
        err << step << ": " << differences.size() << " parameters differ between host and plug-in\n";
    return differences.empty();
}

/// Runs the host's message loop until the host and the plug-in agree on every parameter; at
/// `deadline` false, with what still differs logged under `step`.
bool AwaitAgreement(juce::AudioPluginInstance& instance, Steinberg::Vst::IEditController& controller,
                    std::ostream& err, const std::string& step, juce::uint32 deadline)
{
    while (!Differences(instance, controller).empty())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return Agree(instance, controller, err, step + " (not within the bound)");
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return true;
}
} // namespace

/// Samples the value the host holds for a parameter once a turn of the message loop, as a paint
/// would find it there (the plug-in's editor repaints on the same loop): a value the plug-in
/// reports and replaces within one turn is never shown, one that stays a turn is. Keeps the
/// values in the order they were seen, each once until another came.
class TestHost::ValueWatch : private juce::Timer
{
public:
    explicit ValueWatch(std::function<float()> read) : mRead(std::move(read))
    {
        Sample();
        startTimer(1);
    }
    ~ValueWatch() override { stopTimer(); }
    ValueWatch(const ValueWatch&) = delete;
    ValueWatch& operator=(const ValueWatch&) = delete;

    const std::vector<float>& Seen()
    {
        Sample();
        return mSeen;
    }

private:
    void timerCallback() override { Sample(); }
    void Sample()
    {
        const float value = mRead();
        if (mSeen.empty() || mSeen.back() != value)
            mSeen.push_back(value);
    }

    std::function<float()> mRead;
    std::vector<float> mSeen;
};

TestHost::EditRecorder* TestHost::GetEditRecorder() const
{
    const auto it = mEditRecorders.find(mInstance.get());
    return it != mEditRecorders.end() ? it->second.get() : nullptr;
}

int TestHost::CheckArgCount(const std::string& command)
{
    if (command == "count-edits" || command == "check-state-restoration" || command == "hand-over-all"
        || command == "watched")
        return 0;
    if (command == "restore" || command == "check-thread-safety" || command == "expect-peak-edit"
        || command == "gesture-value" || command == "save-preset" || command == "load-preset" || command == "watch")
        return 1;
    if (command == "expect-edits")
        return 3;
    return -1;
}

const char* TestHost::CheckUsage()
{
    return "  count-edits             count from here what the plug-in reports: gestures, edits, refreshes\n"
           "  expect-edits <b> <p> <e>  fail unless the plug-in reported b gesture begins, p edits and e\n"
           "                          gesture ends since count-edits ('-': any number); counts again from 0\n"
           "  expect-peak-edit <name>=<lo>:<hi>  fail unless the highest value the plug-in reported for\n"
           "                          the parameter since count-edits lies in lo ... hi\n"
           "  gesture-value <name>    print the last value the plug-in reported for the parameter inside\n"
           "                          a gesture of its own since count-edits (a drag's end value)\n"
           "  watch <name>            from here, look at the value the host holds for the parameter at\n"
           "                          every turn of the message loop (what a paint there finds)\n"
           "  watched                 print the values watched, in the order seen, and stop watching\n"
           "  restore <file>          restore a saved state as a DAW reopens a session: the component's\n"
           "                          state, then the controller's (setComponentState, setState)\n"
           "  hand-over-all           hand every parameter the value the host holds for it, then run a\n"
           "                          block: what a JUCE-based host does at its first block\n"
           "  save-preset <file>      write the instance's preset file (.vstpreset) as a host's preset menu does\n"
           "  load-preset <file>      load a preset file (.vstpreset) as a host's preset menu does\n"
           "  check-thread-safety <n> n rounds of host changes of every automatable parameter from the\n"
           "                          message thread while another thread sets them too and processes;\n"
           "                          then, after a last change of each from the message thread, host\n"
           "                          and plug-in hold the same values with no loop run and once it ran\n"
           "  check-state-restoration each automatable parameter changed, the saved state restored: the\n"
           "                          parameter reads its value back, the state reads back unchanged; then\n"
           "                          random values saved, changed and restored read back\n";
}

int TestHost::RunCheckCommand(const std::vector<std::string>& args)
{
    const std::string& command = args[0];
    if (CheckArgCount(command) < 0)
        return -1;
    EditRecorder* recorder = GetEditRecorder();
    if (command == "count-edits")
    {
        Settle(50);
        if (recorder != nullptr)
        {
            recorder->TakeCounts();
            recorder->ForgetPeaks();
        }
        return 1;
    }
    if (command == "expect-peak-edit")
    {
        Settle(100);
        const auto equals = args[1].find('=');
        const auto colon = args[1].find(':', equals == std::string::npos ? 0 : equals);
        auto* parameter = equals != std::string::npos ? FindParameter(args[1].substr(0, equals)) : nullptr;
        if (parameter == nullptr || colon == std::string::npos)
        {
            mErr << "expect-peak-edit: expected <parameter>=<lo>:<hi>, got " << args[1] << "\n";
            return 0;
        }
        const float low = std::strtof(args[1].substr(equals + 1, colon - equals - 1).c_str(), nullptr);
        const float high = std::strtof(args[1].substr(colon + 1).c_str(), nullptr);
        float peak = 0.0f;
        if (recorder == nullptr || !recorder->GetPeak(parameter->getParameterIndex(), peak))
        {
            mErr << "expect-peak-edit: the plug-in reported no value of " << args[1].substr(0, equals) << "\n";
            return 0;
        }
        mOut << "peak\t" << args[1].substr(0, equals) << "=" << peak << "\n";
        if (!(peak >= low && peak <= high))
        {
            mErr << "expect-peak-edit: the highest reported value is " << peak << ", expected " << low << " to " << high << "\n";
            return 0;
        }
        return 1;
    }
    if (command == "gesture-value")
    {
        Settle(100);
        auto* parameter = FindParameter(args[1]);
        float last = 0.0f;
        if (parameter == nullptr || recorder == nullptr || !recorder->GetGestureValue(parameter->getParameterIndex(), last))
        {
            mErr << "gesture-value: the plug-in reported no value of " << args[1] << " inside a gesture\n";
            return 0;
        }
        mOut << "gesture-value\t" << args[1] << "=" << last << "\n";
        return 1;
    }
    if (command == "watch")
    {
        auto* parameter = FindParameter(args[1]);
        if (parameter == nullptr)
        {
            mErr << "watch: no parameter " << args[1] << "\n";
            return 0;
        }
        // Found again at each look: the instance may be replaced meanwhile (reopen, use).
        const int index = parameter->getParameterIndex();
        mValueWatch = std::make_shared<ValueWatch>([this, index] {
            const auto& parameters = mInstance != nullptr ? mInstance->getParameters() : juce::Array<juce::AudioProcessorParameter*>();
            return index < parameters.size() ? parameters[index]->getValue() : -1.0f;
        });
        return 1;
    }
    if (command == "watched")
    {
        if (mValueWatch == nullptr)
        {
            mErr << "watched: nothing is watched\n";
            return 0;
        }
        mOut << "watched\t";
        const char* gap = "";
        for (const float value : mValueWatch->Seen())
        {
            mOut << gap << value;
            gap = " ";
        }
        mOut << "\n";
        mValueWatch.reset();
        return 1;
    }
    if (command == "expect-edits")
    {
        // What the plug-in reports on its own thread reaches the host's listeners at once; what
        // it asks the host to refresh is read on the host's message loop.
        Settle(100);
        const EditRecorder::Counts counts = recorder != nullptr ? recorder->TakeCounts() : EditRecorder::Counts();
        mOut << "edits\tbegins " << counts.begins << "\tperforms " << counts.performs << "\tends " << counts.ends
             << "\trefreshes " << counts.refreshes << "\n";
        const int actual[] = {counts.begins, counts.performs, counts.ends};
        const char* names[] = {"gesture begins", "edits", "gesture ends"};
        for (int i = 0; i < 3; ++i)
            if (args[static_cast<std::size_t>(i) + 1] != "-" && std::atoi(args[static_cast<std::size_t>(i) + 1].c_str()) != actual[i])
            {
                mErr << "expect-edits: the plug-in reported " << actual[i] << " " << names[i] << ", expected "
                     << args[static_cast<std::size_t>(i) + 1] << "\n";
                return 0;
            }
        return 1;
    }
    if (command == "restore")
    {
        juce::MemoryBlock saved;
        juce::MemoryBlock component;
        juce::MemoryBlock controller;
        if (!juce::File::getCurrentWorkingDirectory().getChildFile(args[1]).loadFileAsData(saved)
            || !ComponentStateOf(saved, component, controller))
        {
            mErr << "restore: no saved state in " << args[1] << "\n";
            return 0;
        }
        PluginInterfaces plugin(*mInstance);
        if (plugin.component == nullptr)
        {
            mErr << "restore: no VST3 component\n";
            return 0;
        }
        ByteStream componentStream(BytesOf(component));
        const Steinberg::tresult result = plugin.component->setState(&componentStream);
        if (plugin.controller != nullptr)
        {
            componentStream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
            plugin.controller->setComponentState(&componentStream);
            if (controller.getSize() > 0)
            {
                ByteStream controllerStream(BytesOf(controller));
                plugin.controller->setState(&controllerStream);
            }
        }
        mOut << "restored\t" << (result == Steinberg::kResultOk ? "ok" : "refused") << "\n";
        return result == Steinberg::kResultOk ? 1 : 0;
    }
    if (command == "hand-over-all")
    {
        // The host writes each parameter (the edit controller at once, the processor at the next
        // block) with what it holds, whether or not it ever changed.
        for (auto* parameter : mInstance->getParameters())
            parameter->setValue(parameter->getValue());
        ProcessBlocks(1);
        mOut << "handed over\t" << mInstance->getParameters().size() << " parameters\n";
        return 1;
    }
    if (command == "save-preset")
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            juce::MemoryBlock preset;
            void visitVST3Client(const VST3Client& client) override { preset = client.getPreset(); }
        } visitor;
        mInstance->getExtensions(visitor);
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);
        if (visitor.preset.getSize() == 0 || !file.replaceWithData(visitor.preset.getData(), visitor.preset.getSize()))
        {
            mErr << "save-preset: no preset file written to " << args[1] << "\n";
            return 0;
        }
        mOut << "preset saved\t" << visitor.preset.getSize() << " bytes\n";
        return 1;
    }
    if (command == "load-preset")
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            juce::MemoryBlock preset;
            bool taken = false;
            void visitVST3Client(const VST3Client& client) override { taken = client.setPreset(preset); }
        } visitor;
        if (!juce::File::getCurrentWorkingDirectory().getChildFile(args[1]).loadFileAsData(visitor.preset)
            || (mInstance->getExtensions(visitor), !visitor.taken))
        {
            mErr << "load-preset: the plug-in took no preset from " << args[1] << "\n";
            return 0;
        }
        mOut << "preset loaded\n";
        return 1;
    }
    if (command == "check-thread-safety")
        return CheckThreadSafety(std::max(1, std::atoi(args[1].c_str()))) ? 1 : 0;
    return CheckStateRestoration() ? 1 : 0;
}

bool TestHost::CheckThreadSafety(int rounds)
{
    const auto parameters = AutomatableParameters(*mInstance);
    constexpr int kBlockSize = 32;
    mInstance->releaseResources();
    mInstance->prepareToPlay(44100.0, kBlockSize);
    const int channels = std::max(mInstance->getTotalNumInputChannels(), mInstance->getTotalNumOutputChannels());
    const bool instrument = mInstance->acceptsMidi();
    std::atomic<bool> processing {true};
    const auto start = std::chrono::steady_clock::now();
    // Another thread of the host sets every parameter and processes a block, round after round.
    std::thread audio([&] {
        juce::Random random(1);
        juce::AudioBuffer<float> buffer(channels, kBlockSize);
        juce::MidiBuffer midi;
        if (instrument)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
        for (int round = 0; round < rounds; ++round)
        {
            if (instrument && round == rounds - 1)
                midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
            for (auto* parameter : parameters)
                parameter->setValue(random.nextFloat());
            buffer.clear();
            mInstance->processBlock(buffer, midi);
            midi.clear();
        }
        processing = false;
    });
    // The message thread changes every parameter as a host's automation or its own controls do.
    juce::Random random(2);
    for (int round = 0; round < rounds; ++round)
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost(random.nextFloat());
    const double hostSeconds = SecondsSince(start);
    while (processing)
        Settle(5);
    audio.join();
    const double seconds = SecondsSince(start);
    mOut << "thread-safety\tparameters " << parameters.size() << "\trounds " << rounds << "\thost changes "
         << static_cast<long long>(parameters.size()) * rounds * 2 << "\tmessage thread " << hostSeconds << " s\ttotal "
         << seconds << " s\n";

    PluginInterfaces plugin(*mInstance);
    if (plugin.controller == nullptr)
    {
        mErr << "check-thread-safety: no edit controller\n";
        return false;
    }
    const auto deadline = [] { return juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kSettleBoundMs); };
    // The host hands the other thread's values to the plug-in's controller, and with them what
    // the plug-in's blocks reported (JUCE's host hands every output change of a block to the
    // controller), on a turn of its timer, or at once when the state is read: read now, they go
    // before the last values, and so does the work the host's loop has waiting.
    juce::MemoryBlock handedOn;
    mInstance->getStateInformation(handedOn);
    if (!RunPendingWork(deadline()))
    {
        mErr << "check-thread-safety: the message loop still had work after " << kSettleBoundMs << " ms\n";
        return false;
    }
    // Last values from the message thread alone. A host that runs no loop for the plug-in holds
    // the values the plug-in answers as soon as its calls return: what the plug-in changed of
    // them on its side (a stepped parameter's item) it has told within the call.
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost(random.nextFloat());
    if (!Agree(*mInstance, *plugin.controller, mErr, "check-thread-safety: with no loop run"))
        return false;
    // Nor does what comes later set either side back: processing set up again, the host's loop.
    mInstance->releaseResources();
    mInstance->prepareToPlay(mSampleRate, mBlockSize);
    if (!RunPendingWork(deadline()))
    {
        mErr << "check-thread-safety: the message loop still had work after " << kSettleBoundMs << " ms\n";
        return false;
    }
    return Agree(*mInstance, *plugin.controller, mErr, "check-thread-safety: once the loop ran");
}

bool TestHost::CheckStateRestoration()
{
    const auto parameters = AutomatableParameters(*mInstance);
    juce::Random random(3);
    const auto start = std::chrono::steady_clock::now();
    juce::MemoryBlock original;
    mInstance->getStateInformation(original);
    int failures = 0;
    const auto report = [&](const juce::String& text) {
        if (++failures <= 10)
            mErr << "check-state-restoration: " << text << "\n";
    };
    // Each parameter alone: changed, then the state restored, as a validator checks it.
    for (auto* parameter : parameters)
    {
        const float before = parameter->getValue();
        parameter->setValue(random.nextFloat());
        mInstance->setStateInformation(original.getData(), static_cast<int>(original.getSize()));
        if (std::fabs(parameter->getValue() - before) > 0.1f)
            report(parameter->getName(256) + " not restored: " + juce::String(parameter->getValue()) + " instead of "
                   + juce::String(before));
    }
    juce::MemoryBlock again;
    mInstance->getStateInformation(again);
    if (again != original)
        report("the state read back differs from the one the host set (" + juce::String(again.getSize()) + " bytes, "
               + juce::String(original.getSize()) + " set)");
    const double singleSeconds = SecondsSince(start);

    // Every parameter at once: random values saved, others set, the saved state restored; every
    // parameter reads back what the plug-in held when the state was saved.
    PluginInterfaces plugin(*mInstance);
    if (plugin.controller == nullptr)
    {
        mErr << "check-state-restoration: no edit controller\n";
        return false;
    }
    // Each wait below is for the plug-in to have handled the host's values and told what it
    // changed of them: the host and the plug-in agree.
    const auto agree = [&](const std::string& step) {
        const juce::uint32 deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(kSettleBoundMs);
        if (AwaitAgreement(*mInstance, *plugin.controller, mErr, "check-state-restoration: " + step, deadline))
            return true;
        ++failures;
        return false;
    };
    for (auto* parameter : parameters)
        parameter->setValue(random.nextFloat());
    agree("the values to save");
    std::vector<double> held;
    for (auto* parameter : mInstance->getParameters())
        held.push_back(plugin.controller->getParamNormalized(IdOf(*parameter)));
    juce::MemoryBlock saved;
    mInstance->getStateInformation(saved);
    for (auto* parameter : parameters)
        parameter->setValue(random.nextFloat());
    agree("the values before the restore");
    mInstance->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    agree("the restored values");
    int index = 0;
    for (auto* parameter : mInstance->getParameters())
    {
        const double expected = held[static_cast<std::size_t>(index++)];
        if (!parameter->isAutomatable())
            continue;
        const double own = plugin.controller->getParamNormalized(IdOf(*parameter));
        if (std::fabs(own - expected) > 1e-5 || std::fabs(static_cast<double>(parameter->getValue()) - expected) > 1e-5)
            report(parameter->getName(256) + " reads " + juce::String(own) + " (host " + juce::String(parameter->getValue())
                   + ") after the restore, saved " + juce::String(expected));
    }
    mOut << "state-restoration\tparameters " << parameters.size() << "\tfailures " << failures << "\tsingle checks "
         << singleSeconds << " s\n";
    return failures == 0;
}
} // namespace Korvane::Tools
