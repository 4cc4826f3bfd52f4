// Test host commands for the simulated controller keyboard (keyboard-simulator) beside the
// plug-in, and the routing of the keyboard's MIDI to the instance, as a host routes the MIDI of
// its input device: the keyboard's control changes go into the instance's next block, where the
// plug-in's MIDI mapping turns them into parameter changes.
//
// The keyboard's socket comes from the environment (QNX_KBD_SOCKET, set by
// tests/lib/with_keyboard.sh).

#include "TestHost.h"
#include "TestHostSockets.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace Korvane::Tools
{
namespace
{
using Sockets::Env;
using Sockets::ReadFrame;

/// One control command to the keyboard; its reply ("error: ..." on failure).
std::string KeyboardCommand(const std::string& command)
{
    return Sockets::ControlCommand("QNX_KBD_SOCKET", "keyboard", command);
}
} // namespace

/// The keyboard's MIDI on its way to the instance: a reader thread collects it, and an audio
/// thread of the route's own hands it to the next block, as a host's audio thread does. The
/// blocks never run on the message thread: the toolkit turns the block's mapped controllers into
/// parameter changes for the edit controller from inside the block, and a restart the controller
/// asks for then (a learnt controller) is handled at once on the message thread, where it waits
/// for the lock the block holds.
class TestHost::KeyboardRoute
{
public:
    KeyboardRoute(juce::AudioPluginInstance& instance, int blockSize, double sampleRate, int fd)
        : mInstance(&instance)
        , mBlockSize(blockSize)
        , mPeriod(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(blockSize / sampleRate)))
        , mFd(fd)
    {
        mAudio = std::thread([this] { Play(); });
        mReader = std::thread([this] { Read(); });
    }
    ~KeyboardRoute()
    {
        mStop = true;
        ::shutdown(mFd, SHUT_RDWR);
        if (mReader.joinable())
            mReader.join();
        {
            std::lock_guard<std::mutex> lock(mLock);
            mStopAudio = true;
        }
        mArrived.notify_all();
        if (mAudio.joinable())
            mAudio.join();
        ::close(mFd);
    }

    /// Runs `change` (the instance replaced, prepared again) while no block of the route runs;
    /// the following blocks go to the instance it answers.
    void WithoutBlocks(const std::function<juce::AudioPluginInstance*()>& change)
    {
        std::lock_guard<std::mutex> block(mBlockLock);
        mInstance = change();
    }

    /// The number of the keyboard's messages that blocks have processed so far.
    uint64_t Processed() const
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mProcessed;
    }

    /// Waits, without running the message loop, until blocks have processed `count` messages
    /// in all; false when the bound passed first.
    bool AwaitProcessed(uint64_t count, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mDone.wait_for(lock, bound, [&] { return mProcessed >= count || mStopAudio; }) && mProcessed >= count;
    }

private:
    void Read()
    {
        uint8_t type = 0;
        std::string payload;
        while (!mStop && ReadFrame(mFd, type, payload))
            if (type == 'M' && !payload.empty())
            {
                {
                    std::lock_guard<std::mutex> lock(mLock);
                    mPending.emplace_back(payload);
                }
                mArrived.notify_one();
            }
    }
    void Play()
    {
        for (;;)
        {
            std::vector<std::string> messages;
            {
                // As a host's audio clock does, the block takes what came during the period its
                // first message began: the messages of one gesture (the steps of a turn) reach the
                // plug-in in one block.
                std::unique_lock<std::mutex> lock(mLock);
                mArrived.wait(lock, [this] { return mStopAudio || !mPending.empty(); });
                mArrived.wait_until(lock, std::chrono::steady_clock::now() + mPeriod, [this] { return mStopAudio; });
                if (mStopAudio)
                    return;
                messages.swap(mPending);
            }
            std::lock_guard<std::mutex> block(mBlockLock);
            if (mInstance == nullptr)
                continue;
            juce::MidiBuffer midi;
            int position = 0;
            for (const std::string& message : messages)
                midi.addEvent(juce::MidiMessage(message.data(), static_cast<int>(message.size())), position++);
            const int channels =
                std::max(mInstance->getTotalNumInputChannels(), mInstance->getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer(channels, mBlockSize);
            buffer.clear();
            mInstance->processBlock(buffer, midi);
            {
                std::lock_guard<std::mutex> lock(mLock);
                mProcessed += messages.size();
            }
            mDone.notify_all();
        }
    }

    std::mutex mBlockLock; ///< held by a block, and by a change of the instance
    juce::AudioPluginInstance* mInstance;
    const int mBlockSize;
    const std::chrono::steady_clock::duration mPeriod;
    int mFd;
    std::atomic<bool> mStop {false};
    mutable std::mutex mLock; ///< guards mPending, mStopAudio and mProcessed
    std::condition_variable mArrived;
    std::condition_variable mDone; ///< told when a block has processed its messages
    uint64_t mProcessed = 0;
    std::vector<std::string> mPending;
    bool mStopAudio = false;
    std::thread mAudio;
    std::thread mReader;
};

void TestHost::StartKeyboardRouting()
{
    mKeyboardRoute.reset();
    const std::string path = Env("QNX_KBD_SOCKET");
    if (path.empty())
        return;
    const int fd = Sockets::Connect(path, 'I');
    if (fd < 0)
    {
        mErr << "kbd: cannot reach the keyboard at " << path << "\n";
        return;
    }
    mKeyboardRoute = std::make_shared<KeyboardRoute>(*mInstance, mBlockSize, mSampleRate, fd);
}

void TestHost::StopKeyboardRouting()
{
    mKeyboardRoute.reset();
}

void TestHost::ChangeInstance(const std::function<void()>& change)
{
    if (mKeyboardRoute == nullptr)
        change();
    else
        mKeyboardRoute->WithoutBlocks([&] {
            change();
            return mInstance.get();
        });
}

int TestHost::KeyboardArgCount(const std::string& command)
{
    if (command == "kbd-burst")
        return 2;
    return command == "kbd" || command == "kbd-screen" || command == "kbd-led" ? 1 : -1;
}

const char* TestHost::KeyboardUsage()
{
    return "  kbd <command>           send a command to the simulated keyboard (QNX_KBD_SOCKET): turn <n>,\n"
           "                          press|release|click <1-8|validate|back|shift|save|undo|redo>,\n"
           "                          knob <1-8> <0-127>, field <name>, fields, mark\n"
           "  kbd-burst <n> <command>  send the keyboard command n times while the message thread is held\n"
           "                          up (it runs nothing meanwhile, as under a busy editor), each\n"
           "                          message in a block of its own, awaited (20 s each) before the next\n"
           "  kbd-screen <field>=<text>  wait up to 20 s until the keyboard's screen field shows the text\n"
           "  kbd-led <name>=<value>  wait up to 20 s until the keyboard's LED (led.<name>) has the value\n";
}

int TestHost::RunKeyboardCommand(const std::vector<std::string>& args)
{
    const std::string& command = args[0];
    if (KeyboardArgCount(command) < 0)
        return -1;
    if (command == "kbd")
    {
        const std::string reply = KeyboardCommand(args[1]);
        mOut << "kbd\t" << reply << "\n";
        if (reply.rfind("error", 0) == 0)
        {
            mErr << "kbd: " << reply << "\n";
            return 0;
        }
        // The control changes reach the instance with its next block.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return 1;
    }
    if (command == "kbd-burst")
    {
        const int count = std::atoi(args[1].c_str());
        if (count < 1 || mKeyboardRoute == nullptr)
        {
            mErr << "kbd-burst: needs a count of 1 or more and the keyboard's route\n";
            return 0;
        }
        uint64_t wanted = mKeyboardRoute->Processed();
        for (int k = 0; k < count; ++k)
        {
            const std::string reply = KeyboardCommand(args[2]);
            if (reply.rfind("error", 0) == 0)
            {
                mErr << "kbd-burst: " << reply << "\n";
                return 0;
            }
            // One message a command: its own block takes it before the next is sent.
            ++wanted;
            if (!mKeyboardRoute->AwaitProcessed(wanted, std::chrono::milliseconds(20000)))
            {
                mErr << "kbd-burst: message " << (k + 1) << " of " << count << " reached no block within 20 s\n";
                return 0;
            }
        }
        mOut << "kbd-burst\t" << count << " x " << args[2] << "\n";
        return 1;
    }
    const auto eq = args[1].find('=');
    if (eq == std::string::npos)
    {
        mErr << command << ": expected <name>=<value>, got " << args[1] << "\n";
        return 0;
    }
    const std::string field = (command == "kbd-led" ? "led." : "") + args[1].substr(0, eq);
    const std::string wanted = args[1].substr(eq + 1);
    // The bound is for a loaded machine: a field that shows the text ends the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20000);
    std::string shown;
    for (;;)
    {
        shown = KeyboardCommand("field " + field);
        if (shown == wanted)
        {
            mOut << command << "\t" << field << "=" << shown << "\n";
            return 1;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    mErr << command << ": " << field << " is \"" << shown << "\", expected \"" << wanted << "\"\n";
    return 0;
}
} // namespace Korvane::Tools
