// The test host as the maker's standalone host: it sends the plug-in its events (the remote
// console's among them) and receives the plug-in's messages, of which it plays the MIDI messages
// into the instance's next block.

#include "TestHost.h"
#include "TestHostInterfaces.h"

#include "vst3/IStandaloneHostLink.h"

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <thread>

namespace Korvane::Tools
{
/// Records every MIDI message the plug-in hands over; each is played once into a block. The
/// plug-in calls from its message thread, the host reads on its own.
class TestHost::StandaloneReceiver : public StandaloneHost::IStandaloneHostReceiver
{
public:
    void ReceiveMessage(int32_t messageId, const void* data) override
    {
        if (messageId != StandaloneHost::kMidiMessage || data == nullptr)
            return;
        const auto* block = static_cast<const StandaloneHost::MidiBlock*>(data);
        if (block->length <= 0 || block->bytes == nullptr)
            return;
        std::vector<uint8_t> bytes(block->bytes, block->bytes + block->length);
        std::lock_guard<std::mutex> lock(mLock);
        mRecorded.push_back(bytes);
        mToPlay.push_back(std::move(bytes));
    }
    /// Takes a recorded message out; false when it was not recorded.
    bool TakeRecorded(const std::vector<uint8_t>& bytes)
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (auto it = mRecorded.begin(); it != mRecorded.end(); ++it)
            if (*it == bytes)
            {
                mRecorded.erase(it);
                return true;
            }
        return false;
    }
    /// The recorded messages not yet taken out.
    std::vector<std::vector<uint8_t>> Recorded()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mRecorded;
    }
    /// The messages not yet played, into a block's MIDI buffer.
    int PlayInto(juce::MidiBuffer& midi)
    {
        std::lock_guard<std::mutex> lock(mLock);
        int played = 0;
        for (const auto& bytes : mToPlay)
        {
            midi.addEvent(bytes.data(), static_cast<int>(bytes.size()), 0);
            ++played;
        }
        mToPlay.clear();
        return played;
    }

private:
    std::mutex mLock;
    std::vector<std::vector<uint8_t>> mRecorded;
    std::vector<std::vector<uint8_t>> mToPlay;
};

namespace
{
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text << (i > 0 ? " " : "") << std::uppercase << std::hex << std::setw(2) << std::setfill('0')
             << static_cast<int>(bytes[i]);
    return text.str();
}

bool ParseHex(const std::string& text, std::vector<uint8_t>& bytes)
{
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    if (digits.empty() || digits.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < digits.size(); i += 2)
    {
        char* end = nullptr;
        const std::string pair = digits.substr(i, 2);
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2)
            return false;
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return true;
}
} // namespace

void TestHost::DetachStandalone()
{
    if (mInstance != nullptr && mStandaloneAttached)
        WithStandaloneLink([](StandaloneHost::IStandaloneHostLink& link) { link.setStandaloneHostReceiver(nullptr); });
    mStandaloneAttached = false;
}

const char* TestHost::StandaloneUsage()
{
    return "  console-event           as the standalone host: send the plug-in event 1 (its remote console);\n"
           "                          the first use attaches the host's receiver of the plug-in's messages\n"
           "  expect-midi <hex>       the plug-in handed the host that MIDI message (\"90 3C 64\"), within 5 s;\n"
           "                          \"none\": no message the host received is left unchecked\n"
           "  play <ms>               run the message loop and a block every 512 samples for that long; the\n"
           "                          MIDI messages the host received are played into the next block\n"
           "  play-until <file>       the same until the file exists (at most 60 s)\n"
           "  hold-until <file>       block the message loop until the file exists (at most 60 s)\n";
}

int TestHost::StandaloneArgCount(const std::string& command)
{
    if (command == "console-event")
        return 0;
    if (command == "expect-midi" || command == "play" || command == "play-until" || command == "hold-until")
        return 1;
    return -1;
}

bool TestHost::WithStandaloneLink(const std::function<void(StandaloneHost::IStandaloneHostLink&)>& call)
{
    return WithComponentInterface<StandaloneHost::IStandaloneHostLink>(InstanceComponent(),
                                                                       StandaloneHost::IStandaloneHostLink_iid, call);
}

int TestHost::PlayStandaloneMidi(juce::MidiBuffer& midi)
{
    return mStandalone != nullptr ? mStandalone->PlayInto(midi) : 0;
}

int TestHost::RunStandaloneCommand(const std::vector<std::string>& args)
{
    const std::string& command = args[0];
    if (command == "console-event")
    {
        if (mStandalone == nullptr)
            mStandalone = std::make_shared<StandaloneReceiver>();
        bool sent = WithStandaloneLink([this](StandaloneHost::IStandaloneHostLink& link) {
            if (!mStandaloneAttached)
                link.setStandaloneHostReceiver(mStandalone.get());
            mStandaloneAttached = true;
            link.sendStandaloneHostEvent(StandaloneHost::kRemoteConsoleEvent, nullptr);
        });
        if (!sent)
        {
            mErr << "console-event: the plug-in offers no standalone host link\n";
            return 0;
        }
        mOut << "console-event\tsent\n";
        return 1;
    }
    if (command == "expect-midi" && args[1] == "none")
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        const auto recorded = mStandalone != nullptr ? mStandalone->Recorded() : std::vector<std::vector<uint8_t>>();
        for (const auto& bytes : recorded)
            mErr << "expect-midi: the host received " << Hex(bytes) << "\n";
        return recorded.empty() ? 1 : 0;
    }
    if (command == "expect-midi")
    {
        std::vector<uint8_t> bytes;
        if (!ParseHex(args[1], bytes))
        {
            mErr << "expect-midi: not hex bytes: " << args[1] << "\n";
            return 0;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mStandalone == nullptr || !mStandalone->TakeRecorded(bytes))
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                mErr << "expect-midi: the host received no " << Hex(bytes) << "\n";
                return 0;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        mOut << "midi\t" << Hex(bytes) << "\n";
        return 1;
    }
    if (command == "play" || command == "play-until")
    {
        const bool untilFile = command == "play-until";
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(args[1]));
        const auto end = std::chrono::steady_clock::now()
            + std::chrono::milliseconds(untilFile ? 60000 : std::max(0, std::atoi(args[1].c_str())));
        const auto period = std::chrono::microseconds(static_cast<int64_t>(1.0e6 * mBlockSize / mSampleRate));
        int played = 0;
        while (!(untilFile && file.existsAsFile()))
        {
            if (std::chrono::steady_clock::now() >= end)
            {
                if (!untilFile)
                    break;
                mErr << "play-until: no file " << args[1] << "\n";
                return 0;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(period).count()));
            played += ProcessBlocks(1);
        }
        mOut << "played\t" << played << "\n";
        return 1;
    }
    if (command == "hold-until")
    {
        // The message loop stands still: what the plug-in posts to it waits meanwhile.
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(args[1]));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!file.existsAsFile())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                mErr << "hold-until: no file " << args[1] << "\n";
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 1;
    }
    return -1;
}
} // namespace Korvane::Tools
