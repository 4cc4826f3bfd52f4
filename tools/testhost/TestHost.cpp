#include "TestHost.h"
#include "TestHostEditorWindow.h"
#include "TestHostInterfaces.h"

#include "vst3/IScriptedAnswers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

namespace Korvane::Tools
{
namespace
{
bool SplitAssignment(const std::string& text, std::string& name, float& value)
{
    const auto eq = text.rfind('=');
    if (eq == std::string::npos)
        return false;
    name = text.substr(0, eq);
    try
    {
        value = std::stof(text.substr(eq + 1));
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}

juce::File Absolute(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
}
} // namespace

TestHost::TestHost(std::ostream& out, std::ostream& err)
    : mOut(out)
    , mErr(err)
{
}

TestHost::~TestHost()
{
    mValueWatch.reset();
    StopPlaying();
    StopKeyboardRouting();
    mEditorWindow.reset();
    CloseInstances();
    DetachStandalone();
    CloseInstance(mInstance);
}

const char* TestHost::Usage()
{
    static const std::string text = std::string("usage: qnx-testhost <bundle.vst3> [command]...\n"
           "commands:\n"
           "  info                    name, vendor, category and bus layout\n"
           "  list                    parameters: index, name, normalised value, text\n"
           "  set <name>=<value>      set a parameter (normalised 0..1; '_' in a name matches a space)\n"
           "  expect <name>=<value>   fail unless the parameter is within 1e-4 of the value\n"
           "  process <blocks>        run blocks of 512 samples, print the output peak\n"
           "  sample-rate <hz>        prepare the instance again at another sample rate\n"
           "  start-audio             keep processing blocks on an audio thread of its own, in real\n"
           "                          time, while the following commands run\n"
           "  stop-audio              stop that audio thread\n"
           "  cc <ch>,<cc>,<value>    run one block carrying a MIDI controller (channel 1-16)\n"
           "  note <ch>,<note>,<vel>  run one block carrying a note on (velocity 0: a note off)\n"
           "  expect-peak <value>     fail unless the last peak is within 1e-4 of the value\n"
           "  save <file>             write the instance state to a file\n"
           "  load <file>             restore the instance state from a file\n"
           "  truncate <in> <out> <n> write the first n bytes of a file (for corrupt states)\n"
           "  reopen                  close the instance and create a new one\n"
           "  wait <ms>               run the host's message loop (deferred plug-in notifications)\n"
           "  wait-until <file>       run the message loop until the file exists (at most 60 s)\n"
           "  sync                    run the message loop until a marker posted to it now has run (so has\n"
           "                          whatever the plug-in posted before it), within 20 s\n"
           "  expect-file-line <file> <regex>  a line of the file matches, within 20 s (the message\n"
           "                          loop runs meanwhile); after file-mark, a line past the mark\n"
           "  expect-file-line-within <ms> <file> <regex>  the same within that bound (a user's patience)\n"
           "  file-mark <file>        later expect-file-line checks of the file look only at what is\n"
           "                          written after its present end\n"
           "  stall <ms>              hold the message thread up for that long, running nothing (a\n"
           "                          loaded machine); other threads go on\n"
           "  editor <file.png>       open the editor in a host window and write a screenshot\n"
           "  editor-now <file.png>   open the editor and write a screenshot as soon as its window shows\n"
           "                          in the host's (the first picture a host can take), without waiting\n"
           "  close-editor            close the editor\n"
           "  expect-threads <n>      fail when the process (host and plug-in) runs more than n threads\n"
           "  editor-window           editors open from now on in an ordinary window (title bar, close\n"
           "                          button) for a person to use\n"
           "  wait-editor-closed      open the editor if needed and wait until a person closes its window\n"
           "  drag <x>,<y> <dx>,<dy>  drag with the left button in the editor (window pixels)\n"
           "  right-drag <x>,<y> <dx>,<dy>  the same with the right button\n"
           "  ctrl-drag <x>,<y> <dx>,<dy>  the same with the control key held\n"
           "  focus-away              the display's keyboard focus leaves the editor's window (as when the\n"
           "                          user goes to another program's window); a click brings it back\n"
           "  click <x>,<y>           click in the editor\n"
           "  ctrl-click <x>,<y>      click with the control key held\n"
           "  double-click <x>,<y>    double-click in the editor\n"
           "  right-double-click <x>,<y>  double-click there with the right button\n"
           "  pointer-move <x>,<y>    move the pointer there (the button stays as it is), then run the\n"
           "                          message loop a while: hover, or one step of a slow drag\n"
           "  pointer-down <x>,<y>    move there and press the left button (pointer-up releases it)\n"
           "  pointer-up <x>,<y>      move there and release the left button\n"
           "  clicks <x>,<y> <n>      click n times there, back to back (quick repeated clicks)\n"
           "  wheel <x>,<y> <n>       turn the mouse wheel by n notches there (negative: down)\n"
           "  type <text>             type the text's characters (to the control under the pointer)\n"
           "  key <name>              press one key: return, escape, tab, backspace, up, ... or an X key name;\n"
           "                          ctrl+, shift+ and alt+ hold those keys, pressed in the order written\n"
           "                          (ctrl+1, shift+ctrl+b)\n"
           "  expect-pixel <x>,<y>=<RRGGBB>  the editor shows that colour there (small tolerance), within 20 s\n"
           "  expect-pixel-now <x>,<y>=<RRGGBB>  the same, on the editor as it is now (no wait)\n"
           "  expect-same <a.png> <b.png> <x>,<y>,<w>,<h>[,<dx>,<dy>]  fail unless two screenshots are alike in\n"
           "                          every pixel of the area, two levels a channel (in b.png shifted by dx, dy)\n"
           "  expect-alike <a.png> <b.png> <x>,<y>,<w>,<h>  the same, eight levels a channel (a live picture)\n"
           "  expect-different <a.png> <b.png> <x>,<y>,<w>,<h>  fail unless they differ there somewhere\n"
           "  expect-as <a.png> <x>,<y>,<w>,<h>  the editor shows the area as in that screenshot, within 20 s\n"
           "  expect-not-pixel <x>,<y>=<RRGGBB>  the editor shows another colour there, within 20 s\n"
           "  mark-screen             keep the editor's picture as it is now (for expect-changed)\n"
           "  expect-changed <x>,<y>,<w>,<h>  the area differs from the kept picture, within 20 s\n"
           "  expect-still <x>,<y>,<w>,<h> <ms>  two pictures of the area <ms> apart are alike (two levels a\n"
           "                          channel): what moved has come to rest, within 20 s\n"
           "  expect-text <x>,<y>,<w>,<h> <n>  the area holds at least n pixels brighter than 150 on every\n"
           "                          channel (text and marks), within 20 s\n"
           "  expect-popup            a pop-up window (a menu) shows over the editor, within 20 s\n"
           "  expect-no-popup         no pop-up window shows, within 20 s (the menu answered or closed)\n"
           "  click-in-menu <x>,<y>   choose a menu's item by a click: once a pop-up menu shows at x,y\n"
           "                          (within 20 s), click there; once the click was handled, click again\n"
           "                          while that menu still shows there (the toolkit's menu drops a\n"
           "                          release that comes within a quarter second of its opening), until it\n"
           "                          has closed; fails when it still shows after 20 s. What the item does\n"
           "                          is then waited for on its own pixel, line or window\n"
           "  click-if-pixel <x>,<y>=<shown>/<absent> <cx>,<cy>  once the editor shows either colour there\n"
           "                          (within 20 s): on <shown> (a question over the panel) click at cx,cy\n"
           "                          and wait until <absent> shows again; on <absent> do nothing\n"
           "  expect-window <w>x<h>   the host's window around the editor has that size (the plug-in asks\n"
           "                          for its size through IPlugFrame::resizeView), within 20 s\n"
           "  window <title>          input, pixels and screenshots go to the plug-in's window of that title\n"
           "                          ('_' for a blank; \"editor\": the editor again); keys typed for such\n"
           "                          a window first move the pointer into its corner\n"
           "  menu-item <text>        the next pop-up menu the plug-in shows chooses its item of that text\n"
           "                          (submenus first, separated by '|': \"Help|Manual\") instead of opening\n"
           "  hold <key>, release <key>  press or release alt, shift or ctrl for the following input\n"
           "  expect-between <name>=<lo>:<hi>  the parameter's normalised value lies in the range, within 20 s\n"
           "  add-instance            create another instance (numbered from 1; the first is 0)\n"
           "  use <n>                 run the following commands on instance n\n"
           "  write <file> <text>     write a text file (\\n for line breaks), e.g. a corrupt state\n"
           "  expect-edited <name>    fail unless the plug-in reported a change of the parameter\n"
           "  raw-state <in> <out>    write the plug-in's own bytes of a saved state\n"
           "  wrap-state <in> <out>   write plug-in state bytes as a state the host loads\n") + SynthUsage()
        + NksUsage() + CheckUsage() + StandaloneUsage() + KeyboardUsage();
    return text.c_str();
}

bool TestHost::Open(const std::string& bundlePath)
{
    const juce::File bundle = Absolute(bundlePath);
    if (!bundle.exists())
    {
        mErr << "no such bundle: " << bundlePath << "\n";
        return false;
    }
    mFormat.findAllTypesForFile(mTypes, bundle.getFullPathName());
    if (mTypes.isEmpty())
    {
        mErr << "no VST3 class found in " << bundlePath << "\n";
        return false;
    }
    for (const auto* type : mTypes)
        mOut << "class\t" << type->name << "\t" << type->category << "\t" << type->manufacturerName << "\n";
    return CreateInstance();
}

bool TestHost::CreateInstance()
{
    juce::String error;
    mInstance = mFormat.createInstanceFromDescription(*mTypes[0], mSampleRate, mBlockSize, error);
    if (mInstance == nullptr)
    {
        mErr << "cannot create instance: " << error << "\n";
        return false;
    }
    mInstance->enableAllBuses();
    mInstance->prepareToPlay(mSampleRate, mBlockSize);
    WatchEdits(*mInstance);
    StartKeyboardRouting();
    // The scripts give the plug-in's file choosers their answers in QNX_FILE_CHOOSER_ANSWER
    // ("<path>[:<path>...]"); the host hands them over, the plug-in reads no environment.
    if (const char* answers = std::getenv("QNX_FILE_CHOOSER_ANSWER"); answers != nullptr && *answers != 0)
        (void)AnswerInPlugin(false, answers);
    return true;
}

bool TestHost::AnswerInPlugin(bool menu, const std::string& answer)
{
    return WithComponentInterface<ScriptedAnswers::IScriptedAnswers>(
        InstanceComponent(), ScriptedAnswers::IScriptedAnswers_iid, [&](ScriptedAnswers::IScriptedAnswers& link) {
            if (menu)
                link.answerNextMenu(answer.c_str());
            else
                link.answerFileChoosers(answer.c_str());
        });
}

juce::AudioProcessorParameter* TestHost::FindParameter(const std::string& name) const
{
    for (auto* parameter : mInstance->getParameters())
        if (parameter->getName(256).toStdString() == name)
            return parameter;
    // Names with spaces are written with underscores on the command line.
    std::string spaced = name;
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    for (auto* parameter : mInstance->getParameters())
        if (parameter->getName(256).toStdString() == spaced)
            return parameter;
    return nullptr;
}

int TestHost::ProcessBlocks(int blocks, const juce::MidiBuffer& firstBlockMidi)
{
    const int channels = std::max(mInstance->getTotalNumInputChannels(), mInstance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, mBlockSize);
    juce::MidiBuffer midi;
    mLastPeak = 0.0f;
    int played = 0;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();
        if (b == 0)
            midi.addEvents(firstBlockMidi, 0, mBlockSize, 0);
        played += PlayStandaloneMidi(midi);
        mInstance->processBlock(buffer, midi);
        for (int ch = 0; ch < mInstance->getTotalNumOutputChannels(); ++ch)
            mLastPeak = std::max(mLastPeak, buffer.getMagnitude(ch, 0, mBlockSize));
    }
    return played;
}

void TestHost::StartPlaying()
{
    if (mPlaying.exchange(true))
        return;
    juce::AudioPluginInstance* instance = mInstance.get();
    const int channels = std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    const auto period = std::chrono::duration<double>(mBlockSize / mSampleRate);
    const int blockSize = mBlockSize;
    mPlayer = std::thread([this, instance, channels, period, blockSize] {
        juce::AudioBuffer<float> buffer(channels, blockSize);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        while (mPlaying.load())
        {
            buffer.clear();
            instance->processBlock(buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    });
}

void TestHost::StopPlaying()
{
    mPlaying.store(false);
    if (mPlayer.joinable())
        mPlayer.join();
}

int TestHost::Run(const std::vector<std::string>& commands)
{
    std::size_t next = 0;
    while (next < commands.size())
    {
        const std::string command = commands[next++];
        std::vector<std::string> args {command};
        const int editorArgs = EditorCommandArgCount(command);
        const int instanceArgs = InstanceCommandArgCount(command);
        const int argCount = editorArgs >= 0 ? editorArgs
            : instanceArgs >= 0 ? instanceArgs
            : command == "set" || command == "expect" || command == "process" || command == "expect-peak" || command == "cc" || command == "note"
                || command == "save" || command == "load" || command == "wait" || command == "wait-until" || command == "stall" || command == "editor" || command == "expect-threads"
                || command == "sample-rate"
            ? 1
            : command == "expect-file-line"    ? 2
            : command == "expect-file-line-within" ? 3
            : command == "file-mark"           ? 1
            : command == "truncate"            ? 3
            : CheckArgCount(command) >= 0      ? CheckArgCount(command)
            : StandaloneArgCount(command) >= 0 ? StandaloneArgCount(command)
            : KeyboardArgCount(command) >= 0   ? KeyboardArgCount(command)
                                               : SynthArgCount(command);
        for (int i = 0; i < argCount; ++i)
        {
            if (next >= commands.size())
            {
                mErr << command << ": missing argument\n";
                return 1;
            }
            args.push_back(commands[next++]);
        }
        const bool ok = RunCommand(args, next, commands);
        // What a command printed is out before the next one runs (a check may wait for it).
        mOut.flush();
        if (!ok)
            return 1;
    }
    return 0;
}

bool TestHost::RunCommand(const std::vector<std::string>& args, std::size_t&, const std::vector<std::string>&)
{
    const std::string& command = args[0];
    if (command == "info")
    {
        mOut << "name\t" << mInstance->getName() << "\n";
        mOut << "inputs\t" << mInstance->getTotalNumInputChannels() << "\toutputs\t" << mInstance->getTotalNumOutputChannels() << "\n";
        mOut << "midi\t" << (mInstance->acceptsMidi() ? "yes" : "no") << "\n";
        return true;
    }
    if (command == "list")
    {
        for (auto* parameter : mInstance->getParameters())
            mOut << parameter->getParameterIndex() << "\t" << parameter->getName(256) << "\t" << parameter->getValue()
                 << "\t" << parameter->getCurrentValueAsText() << "\n";
        return true;
    }
    if (command == "set" || command == "expect")
    {
        std::string name;
        float value = 0.0f;
        if (!SplitAssignment(args[1], name, value))
        {
            mErr << command << ": expected <name>=<value>, got " << args[1] << "\n";
            return false;
        }
        auto* parameter = FindParameter(name);
        if (parameter == nullptr)
        {
            mErr << command << ": no parameter " << name << "\n";
            return false;
        }
        if (command == "set")
        {
            // Set at once, as a host's automation does: JUCE's hosting may still hold the
            // plug-in's own earlier value of the parameter, which it tells the plug-in after this
            // one, and the plug-in keeps the host's word whatever that order.
            parameter->setValue(value);
            return true;
        }
        const float actual = parameter->getValue();
        if (std::fabs(actual - value) > 1e-4f)
        {
            mErr << "expect: " << name << " is " << actual << ", expected " << value << "\n";
            return false;
        }
        mOut << "ok\t" << name << "=" << actual << "\n";
        return true;
    }
    if (command == "sample-rate")
    {
        const double rate = std::atof(args[1].c_str());
        if (!(rate >= 8000.0 && rate <= 384000.0))
        {
            mErr << "sample-rate: " << args[1] << " is no sample rate\n";
            return false;
        }
        StopPlaying();
        mSampleRate = rate;
        ChangeInstance([this] {
            mInstance->releaseResources();
            mInstance->prepareToPlay(mSampleRate, mBlockSize);
        });
        return true;
    }
    if (command == "start-audio")
    {
        StartPlaying();
        return true;
    }
    if (command == "stop-audio")
    {
        StopPlaying();
        return true;
    }
    if (command == "process")
    {
        ProcessBlocks(std::max(0, std::atoi(args[1].c_str())));
        mOut << "peak\t" << mLastPeak << "\n";
        return true;
    }
    if (command == "cc" || command == "note")
    {
        // <channel 1-16>,<controller 0-127>,<value 0-127> (a note: <channel>,<note>,<velocity>,
        // velocity 0 releasing it): one block carrying the message, as from the host's MIDI track.
        const bool note = command == "note";
        int channel = 0, number = -1, value = -1;
        if (std::sscanf(args[1].c_str(), "%d,%d,%d", &channel, &number, &value) != 3 || channel < 1
            || channel > 16 || number < 0 || number > 127 || value < 0 || value > 127)
        {
            mErr << command << ": expected <channel 1-16>,<" << (note ? "note" : "controller") << " 0-127>,<"
                 << (note ? "velocity" : "value") << " 0-127>, got " << args[1] << "\n";
            return false;
        }
        juce::MidiBuffer midi;
        midi.addEvent(!note ? juce::MidiMessage::controllerEvent(channel, number, value)
                          : value > 0 ? juce::MidiMessage::noteOn(channel, number, static_cast<juce::uint8>(value))
                                      : juce::MidiMessage::noteOff(channel, number),
                      0);
        // The block runs on an audio thread of its own, as in a host: the toolkit hands a mapped
        // controller to the edit controller from inside the block, and what the controller does
        // with it on the message thread (learn, a new mapping) must not wait for the block.
        std::atomic<bool> done {false};
        std::thread audio([&] {
            ProcessBlocks(1, midi);
            done = true;
        });
        while (!done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        audio.join();
        return true;
    }
    if (command == "expect-peak")
    {
        const float expected = std::stof(args[1]);
        if (std::fabs(mLastPeak - expected) > 1e-4f)
        {
            mErr << "expect-peak: peak is " << mLastPeak << ", expected " << expected << "\n";
            return false;
        }
        return true;
    }
    if (command == "save")
    {
        juce::MemoryBlock state;
        mInstance->getStateInformation(state);
        if (state.isEmpty() || !Absolute(args[1]).replaceWithData(state.getData(), state.getSize()))
        {
            mErr << "save: no state written to " << args[1] << "\n";
            return false;
        }
        mOut << "saved\t" << state.getSize() << "\n";
        return true;
    }
    if (command == "load")
    {
        juce::MemoryBlock state;
        if (!Absolute(args[1]).loadFileAsData(state))
        {
            mErr << "load: cannot read " << args[1] << "\n";
            return false;
        }
        mInstance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        return true;
    }
    if (command == "truncate")
    {
        juce::MemoryBlock data;
        if (!Absolute(args[1]).loadFileAsData(data))
        {
            mErr << "truncate: cannot read " << args[1] << "\n";
            return false;
        }
        const auto size = std::min<std::size_t>(data.getSize(), static_cast<std::size_t>(std::max(0, std::atoi(args[3].c_str()))));
        return Absolute(args[2]).replaceWithData(data.getData(), size);
    }
    if (command == "expect-file-line" || command == "expect-file-line-within")
    {
        // expect-file-line-within: the bound first, then the arguments of expect-file-line.
        const bool bounded = command == "expect-file-line-within";
        const std::string& file = args[bounded ? 2 : 1];
        const std::string& regex = args[bounded ? 3 : 2];
        const int boundMs = bounded ? std::atoi(args[1].c_str()) : 20000;
        if (boundMs <= 0)
        {
            mErr << command << ": bad bound " << args[1] << "\n";
            return false;
        }
        std::regex pattern;
        try
        {
            pattern = std::regex(regex);
        }
        catch (const std::regex_error& e)
        {
            mErr << command << ": bad pattern " << regex << ": " << e.what() << "\n";
            return false;
        }
        const std::string path = Absolute(file).getFullPathName().toStdString();
        const auto mark = mFileMarks.find(path);
        const std::uintmax_t from = mark == mFileMarks.end() ? 0 : mark->second;
        const auto matches = [&] {
            std::ifstream in(path, std::ios::binary);
            in.seekg(static_cast<std::streamoff>(from));
            for (std::string line; std::getline(in, line);)
                if (std::regex_search(line, pattern))
                    return true;
            return false;
        };
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::milliseconds(boundMs);
        while (!matches())
        {
            if (std::chrono::steady_clock::now() >= until)
            {
                mErr << command << ": no line of " << file << " matched " << regex << " within " << boundMs
                     << " ms\n";
                return false;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        mOut << "ok\tline of " << file << (bounded ? "\tafter " + std::to_string(took.count()) + " ms" : std::string()) << "\n";
        return true;
    }
    if (command == "file-mark")
    {
        const std::string path = Absolute(args[1]).getFullPathName().toStdString();
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        mFileMarks[path] = error ? 0 : size;
        return true;
    }
    if (command == "wait")
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(std::max(0, std::atoi(args[1].c_str())));
        return true;
    }
    if (command == "wait-until")
    {
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(args[1]));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!file.existsAsFile())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                mErr << "wait-until: no file " << args[1] << " within 60 s\n";
                return false;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return true;
    }
    if (command == "sync")
    {
        if (!RoundTrip(juce::Time::getMillisecondCounter() + 20000u))
        {
            mErr << "sync: the marker posted to the message thread did not run within 20 s\n";
            return false;
        }
        return true;
    }
    if (command == "expect-threads")
    {
        // The threads of this process (the host's and the plug-in's), as the kernel lists them.
        std::error_code error;
        int threads = 0;
        for (auto it = std::filesystem::directory_iterator("/proc/self/task", error); !error && it != std::filesystem::directory_iterator();
             it.increment(error))
            ++threads;
        const int most = std::atoi(args[1].c_str());
        if (error || threads > most)
        {
            mErr << "expect-threads: " << threads << " threads, expected at most " << most << "\n";
            return false;
        }
        mOut << "ok\t" << threads << " threads\n";
        return true;
    }
    if (command == "stall")
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, std::atoi(args[1].c_str()))));
        return true;
    }
    bool editorCommand = false;
    const bool editorResult = RunEditorCommand(args, editorCommand);
    if (editorCommand)
        return editorResult;
    if (command == "editor")
        return WriteEditorScreenshot(args[1]);
    if (command == "close-editor")
        return CloseEditor();
    bool handled = false;
    const bool instanceCommandOk = RunInstanceCommand(args, handled);
    if (handled)
        return instanceCommandOk;
    if (command == "reopen")
    {
        StopPlaying();
        mEditorWindow.reset();
        StopKeyboardRouting();
        DetachStandalone();
        CloseInstance(mInstance);
        return CreateInstance();
    }
    if (const int synth = RunSynthCommand(args); synth >= 0)
        return synth == 1;
    if (const int nks = RunNksCommand(args); nks >= 0)
        return nks == 1;
    if (const int check = RunCheckCommand(args); check >= 0)
        return check == 1;
    if (const int standalone = RunStandaloneCommand(args); standalone >= 0)
        return standalone == 1;
    if (const int keyboard = RunKeyboardCommand(args); keyboard >= 0)
        return keyboard == 1;
    mErr << "unknown command: " << command << "\n" << Usage();
    return false;
}
} // namespace Korvane::Tools
