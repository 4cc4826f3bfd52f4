// Global settings of the synthesizer: set messages for changes, the request pass when the
// instance becomes connected, and replies written into the parameters.

#include "HeldTransferLock.h"
#include "SynthLogCapture.h"

#include "synth/GlobalSettings.h"

#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"

#include <CException.h>
#include <sysex/SysexSettings.h>

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using Utils::InstanceState;
using WrapperLib::ParamValue;

namespace
{
/// Parameters with item lists; records what the settings set.
class SettingsHost : public WrapperLib::IParamActionHost
{
public:
    const WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t id) const override { return descriptors.at(id); }
    WrapperLib::ParamInterface* AddParamListener(uint32_t id, WrapperLib::IParamListener*) override
    {
        listened.push_back(id);
        return nullptr;
    }
    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override
    {
        if (!juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
        values[id] = value.GetFloat();
        origins.push_back(origin);
        return true;
    }
    bool GetParamValue(uint32_t, ParamValue&) const override { return false; }
    void BeginParamEdit(uint32_t, uint32_t id) override { edits.push_back("begin " + std::to_string(id)); }
    void EndParamEdit(uint32_t, uint32_t id) override { edits.push_back("end " + std::to_string(id)); }
    uint32_t TakeNextOriginId() override { return 12; }
    WrapperLib::ParamNameToIdFunction GetFunParamNameToId(uint32_t) const override
    {
        return [this](const std::string& name) {
            const auto found = ids.find(name);
            return found == ids.end() ? WrapperLib::kNoParamId : found->second;
        };
    }
    void Add(const std::string& name, uint32_t id, std::size_t items)
    {
        ids[name] = id;
        itemLists[id] = std::vector<std::string>(items, "item");
        descriptors[id].mName = name;
        descriptors[id].mItemList = items > 0 ? &itemLists[id] : nullptr;
    }

    std::map<std::string, uint32_t> ids;
    std::map<uint32_t, std::vector<std::string>> itemLists;
    std::map<uint32_t, WrapperLib::ParamDescriptor> descriptors;
    std::map<uint32_t, float> values;
    std::vector<uint32_t> origins;
    std::vector<uint32_t> listened;
    std::vector<std::string> edits;
    std::atomic<int> offMessageThread {0};
};

/// The synthesizer's output; answers requests through `answer` when set.
/// The messages leave on the settings' own thread; the test reads `sent` once they are idle.
class SynthOutput : public MidiOutputPort
{
public:
    std::string GetName() const override { return "Quartonyx VST"; }
    std::vector<std::vector<uint8_t>> sent;
    std::function<void(const std::vector<uint8_t>&)> answer;

protected:
    bool SendNow(const juce::MidiMessage& message) override
    {
        sent.emplace_back(message.getRawData(), message.getRawData() + message.getRawDataSize());
        const std::vector<uint8_t> last = sent.back();
        if (answer)
            answer(last);
        return true;
    }
};

juce::MidiMessage Reply(uint8_t setting, uint8_t value, uint8_t sequence = 0x1B)
{
    const uint8_t bytes[] = {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x7F, sequence, 0x02, 0x42, setting, value, 0xF7};
    return juce::MidiMessage(bytes, static_cast<int>(sizeof bytes));
}

struct ParsedNode
{
    explicit ParsedNode(std::string xml) : text(std::move(xml)) { document.parse<0>(text.data()); }
    const rapidxml::xml_node<char>& Node() const { return *document.first_node(); }
    std::string text;
    rapidxml::xml_document<char> document;
};

class SynthGlobalSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.Add("Two", 1, 2);
        host.Add("Four", 2, 4);
        host.Add("One", 3, 1);
        host.Add("Also Four", 4, 4);
    }
    std::unique_ptr<GlobalSettings> Make(const std::string& settings)
    {
        ParsedNode node("<global_settings_link>" + settings + "</global_settings_link>");
        GlobalSettings::SynthPort port;
        port.output = [this] { return output; };
        port.usable = [this] { return usable; };
        return GlobalSettings::Create(node.Node(), host.GetFunParamNameToId(0), host, constants, port);
    }
    std::unique_ptr<GlobalSettings> MakeDefault()
    {
        return Make("<setting param=\"Two\" sysex-id=\"0A\"/><setting param=\"Four\" sysex-id=\"SEQ\"/>"
                    "<setting param=\"One\" sysex-id=\"0c\"/><setting param=\"Also Four\" sysex-id=\"1B\"/>");
    }

    /// Runs the message loop (this thread is the message thread) until `done` holds; false after 5 s.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return done();
    }
    /// Lets the settings' thread send what it has, then applies the replies it got.
    static void Settle(GlobalSettings& settings)
    {
        ASSERT_TRUE(settings.WaitUntilIdle(std::chrono::seconds(5)));
        std::atomic<bool> marker {false};
        juce::MessageManager::callAsync([&] { marker = true; });
        ASSERT_TRUE(PumpUntil([&] { return marker.load(); }));
    }
    static std::vector<uint8_t> SetBytes(uint8_t setting, uint8_t item)
    {
        return {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x42, setting, item, 0xF7};
    }

    juce::ScopedJuceInitialiser_GUI juce;
    SettingsHost host;
    std::shared_ptr<SynthOutput> output = std::make_shared<SynthOutput>();
    bool usable = true;
    std::map<std::string, std::string> constants {{"SEQ", "1B"}};
};
} // namespace

TEST_F(SynthGlobalSettingsTest, ChangesLeaveAsTheItemOfTheirSetting)
{
    const auto settings = MakeDefault();
    EXPECT_EQ(host.listened, (std::vector<uint32_t> {1, 2, 3, 4}));
    const std::vector<std::pair<float, uint8_t>> cases {{0.5f, 1}, {1.0f, 1}, {0.49f, 0}, {-0.2f, 0}};
    for (const auto& [value, item] : cases)
    {
        output->sent.clear();
        settings->onParamChanged(1, ParamValue(value), 11);
        Settle(*settings);
        ASSERT_EQ(output->sent.size(), 1u) << value;
        EXPECT_EQ(output->sent[0], SetBytes(0x0A, item)) << value;
    }
    output->sent.clear();
    settings->onParamChanged(1, ParamValue(1.0f), 10);
    settings->onParamChanged(99, ParamValue(1.0f), 11);
    Settle(*settings);
    EXPECT_TRUE(output->sent.empty());
    output.reset();
    settings->onParamChanged(1, ParamValue(1.0f), 11);
    Settle(*settings);
}

// A set message taken from the queue but still being sent keeps the settings busy: a wait for
// them to be idle does not end before it has left.
TEST_F(SynthGlobalSettingsTest, AMessageOnItsWayOutKeepsTheSettingsBusy)
{
    const auto settings = MakeDefault();
    std::promise<void> sending;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    output->answer = [&](const std::vector<uint8_t>&) {
        sending.set_value();
        released.wait();
    };
    settings->onParamChanged(1, ParamValue(1.0f), 11);
    ASSERT_EQ(sending.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready) << "nothing was sent";
    EXPECT_FALSE(settings->WaitUntilIdle(std::chrono::milliseconds(200))) << "idle while the message was on its way";
    release.set_value();
    ASSERT_TRUE(settings->WaitUntilIdle(std::chrono::seconds(5)));
    EXPECT_EQ(output->sent.size(), 1u);
    output->answer = nullptr;
}

// Another instance's exchange holds the transfer lock while a set message waits for it. The wait
// ends, with nothing sent, when the settings go (their destructor does not wait for the other
// exchange) and, while they live, when its bound passes (logged; the settings are idle again).
TEST_F(SynthGlobalSettingsTest, ASetWaitingForTheTransferLockEndsWhenTheSettingsGoOrItsBoundPasses)
{
    struct Restore
    {
        SysexSettings kept = GetSysexSettings();
        ~Restore() { SetSysexSettings(kept); }
    } restore;
    for (const bool settingsGo : {true, false})
    {
        SCOPED_TRACE(settingsGo ? "the settings go" : "the bound passes");
        SysexSettings sysex = restore.kept;
        sysex.transferLockWaitMs = settingsGo ? 60000 : 300;
        SetSysexSettings(sysex);
        QnxTest::LogCapture log({"midi", "preset"});
        HeldTransferLock other(std::chrono::seconds(60));
        ASSERT_TRUE(other.Held());
        output->sent.clear();
        auto settings = MakeDefault();
        settings->onParamChanged(1, ParamValue(1.0f), 11);
        if (settingsGo)
        {
            // The message is on its way (at the lock) before the settings go.
            EXPECT_FALSE(settings->WaitUntilIdle(std::chrono::milliseconds(200)));
            auto gone = std::async(std::launch::async, [&settings] { settings.reset(); });
            EXPECT_EQ(gone.wait_for(std::chrono::seconds(10)), std::future_status::ready)
                << "the settings waited for the other exchange as they went";
            EXPECT_FALSE(other.Released()) << "the other exchange let the lock go before the settings had gone";
            other.Release();
            gone.get();
        }
        else
        {
            EXPECT_TRUE(settings->WaitUntilIdle(std::chrono::seconds(10))) << "the set went on waiting for the lock";
            EXPECT_TRUE(log.Contains("the transfer lock was not free within 300 ms")) << log.All();
            EXPECT_TRUE(log.Contains("was not sent: the transfer lock was not had")) << log.All();
            EXPECT_FALSE(other.Released()) << "the other exchange let the lock go before the wait ended";
        }
        EXPECT_TRUE(output->sent.empty()) << "a set message went out without the transfer lock";
    }
}

TEST_F(SynthGlobalSettingsTest, RepliesSetEveryParameterOfTheirSetting)
{
    const auto settings = MakeDefault();
    settings->handleIncomingMidiMessage(nullptr, Reply(0x1B, 3, 0x55));
    EXPECT_FLOAT_EQ(host.values.at(2), 1.0f);
    EXPECT_FLOAT_EQ(host.values.at(4), 1.0f);
    EXPECT_EQ(host.edits, (std::vector<std::string> {"begin 2", "end 2", "begin 4", "end 4"}));
    settings->handleIncomingMidiMessage(nullptr, Reply(0x0C, 5));
    EXPECT_FLOAT_EQ(host.values.at(3), 0.0f);
    settings->handleIncomingMidiMessage(nullptr, Reply(0x0A, 9));
    EXPECT_FLOAT_EQ(host.values.at(1), 1.0f) << "a reply beyond the last item reads as the last item";
    const std::size_t before = host.values.size();
    const uint8_t shortReply[] = {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x7F, 0x1B, 0x02, 0x42, 0x0A, 0xF7};
    settings->handleIncomingMidiMessage(nullptr, juce::MidiMessage(shortReply, 11));
    EXPECT_EQ(host.values.size(), before);
}

TEST_F(SynthGlobalSettingsTest, TheConnectedStateRequestsEverySettingOnce)
{
    const auto settings = MakeDefault();
    output->answer = [&](const std::vector<uint8_t>& request) {
        if (request.size() == 11 && request[8] == 0x43)
            settings->handleIncomingMidiMessage(nullptr, Reply(request[9], 1));
    };
    settings->InstanceStateChanged(InstanceState::ActiveConnected);
    Settle(*settings);
    ASSERT_EQ(output->sent.size(), 4u);
    EXPECT_EQ(output->sent[0], (std::vector<uint8_t> {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x43, 0x0A, 0xF7}));
    EXPECT_FLOAT_EQ(host.values.at(2), 1.0f / 3.0f);
    EXPECT_EQ(host.offMessageThread.load(), 0) << "the replies came on another thread and are set on this one";
    settings->InstanceStateChanged(InstanceState::ActiveConnected);
    Settle(*settings);
    EXPECT_EQ(output->sent.size(), 4u) << "no second pass without a state in between";
    settings->InstanceStateChanged(InstanceState::Inactive);
    settings->InstanceStateChanged(InstanceState::ActiveConnected);
    Settle(*settings);
    EXPECT_EQ(output->sent.size(), 8u);
}

// The synthesizer holds its reply: the message thread neither waits for it nor stops running
// what is posted to it meanwhile; the reply, once it comes, is set there.
TEST_F(SynthGlobalSettingsTest, AHeldReplyKeepsTheMessageThreadRunning)
{
    const auto settings = MakeDefault();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> requested {false};
    std::atomic<bool> answerReturned {false};
    output->answer = [&, released](const std::vector<uint8_t>& request) {
        if (request.size() != 11 || request[8] != 0x43)
            return;
        requested = true;
        // Bounded: without the sending thread this holds the caller, then lets it go.
        released.wait_for(std::chrono::seconds(3));
        // The synthesizer's MIDI output has a thread of its own.
        std::thread midi([&, setting = request[9]] { settings->handleIncomingMidiMessage(nullptr, Reply(setting, 1)); });
        midi.join();
        answerReturned = true;
    };
    settings->InstanceStateChanged(InstanceState::ActiveConnected);
    EXPECT_FALSE(answerReturned.load()) << "the message thread waited for the synthesizer's reply";
    std::atomic<bool> marker {false};
    juce::MessageManager::callAsync([&] { marker = true; });
    EXPECT_TRUE(PumpUntil([&] { return marker.load() && requested.load(); }));
    EXPECT_FALSE(answerReturned.load()) << "the marker ran while the reply was held";
    release.set_value();
    Settle(*settings);
    EXPECT_EQ(output->sent.size(), 4u);
    EXPECT_FLOAT_EQ(host.values.at(1), 1.0f);
    EXPECT_EQ(host.offMessageThread.load(), 0) << "a reply was set on the MIDI input thread";
}

// A change the user makes while the request for its setting is out wins over the reply, which
// tells the value from before it: the synthesizer receives the change, the parameter keeps it.
TEST_F(SynthGlobalSettingsTest, AChangeMadeWhileItsSettingIsRequestedWinsOverTheReply)
{
    const auto settings = Make("<setting param=\"Four\" sysex-id=\"0A\"/>");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> asked;
    output->answer = [&, released](const std::vector<uint8_t>& request) {
        if (request.size() != 11 || request[8] != 0x43)
            return;
        asked.set_value();
        released.wait_for(std::chrono::seconds(3));
        settings->handleIncomingMidiMessage(nullptr, Reply(0x0A, 0));
    };
    settings->InstanceStateChanged(InstanceState::ActiveConnected);
    ASSERT_EQ(asked.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    host.values[2] = 1.0f; // the user's change, as the parameter holds it
    settings->onParamChanged(2, ParamValue(1.0f), 11);
    release.set_value();
    Settle(*settings);
    EXPECT_FLOAT_EQ(host.values.at(2), 1.0f) << "the older reply overwrote the user's change";
    ASSERT_EQ(output->sent.size(), 2u);
    EXPECT_EQ(output->sent[1], SetBytes(0x0A, 3));
}

TEST_F(SynthGlobalSettingsTest, ASilentSynthesizerEndsThePassAfterOneRequest)
{
    SynthLogCapture log;
    CLog::GetInstance()->SetCategoryLevel("preset", 0);
    const auto settings = MakeDefault();
    settings->InstanceStateChanged(InstanceState::ActiveConnected);
    Settle(*settings);
    EXPECT_EQ(output->sent.size(), 1u);
    EXPECT_EQ(log.Count("[Global Settings] Hardware never responded when requesting setting 'Two' sysex number 10"), 1);
}

TEST_F(SynthGlobalSettingsTest, NoUsablePortNoRequests)
{
    usable = false;
    const auto settings = MakeDefault();
    settings->InstanceStateChanged(InstanceState::ActiveConnected);
    Settle(*settings);
    EXPECT_TRUE(output->sent.empty());
}

TEST_F(SynthGlobalSettingsTest, ConfigurationErrors)
{
    EXPECT_THROW(Make("<other param=\"Two\" sysex-id=\"1\"/>"), CException);
    EXPECT_THROW(Make("<setting sysex-id=\"1\"/>"), CException);
    EXPECT_THROW(Make("<setting param=\"Two\"/>"), CException);
    EXPECT_THROW(Make("<setting param=\"Nothing\" sysex-id=\"1\"/>"), CException);
    const auto twice = Make("<setting param=\"Two\" sysex-id=\"01\"/><setting param=\"Two\" sysex-id=\"02\"/>");
    EXPECT_EQ(twice->GetSettings().at(1), 1) << "the first setting number stays";
}

// The link to the synthesizer is busy (another exchange keeps the transfer lock past the wait
// for it): a change is held back and told so, a newer change of its setting takes its place, and
// SendHeldBack sends it once the link is free, which is told too. A request pass ends as one
// that did not go out, not as one the synthesizer left unanswered.
TEST_F(SynthGlobalSettingsTest, WhatTheLinkHoldsBackIsToldAndSentOnceItIsFree)
{
    struct Restore
    {
        SysexSettings kept = GetSysexSettings();
        ~Restore() { SetSysexSettings(kept); }
    } restore;
    SysexSettings sysex = restore.kept;
    sysex.transferLockWaitMs = 200;
    SetSysexSettings(sysex);
    const auto settings = MakeDefault();
    std::mutex lock;
    std::vector<std::string> told;
    const auto record = [&](const std::string& what) {
        std::lock_guard<std::mutex> guard(lock);
        told.push_back(what);
    };
    const auto toldSoFar = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return told;
    };
    settings->SetHeldBackListener([&](bool heldBack) { record(heldBack ? "held back" : "gone out"); });
    settings->SetPassEndedListener([&](GlobalSettings::Heard heard) {
        record(heard == GlobalSettings::Heard::LinkBusy ? "pass: link busy"
                                                        : heard == GlobalSettings::Heard::Answered ? "pass: answered"
                                                                                                   : "pass: unanswered");
    });
    EXPECT_FALSE(settings->SendHeldBack()) << "nothing is held back yet";
    {
        HeldTransferLock other(std::chrono::seconds(60));
        ASSERT_TRUE(other.Held());
        settings->onParamChanged(1, ParamValue(0.0f), 11);
        ASSERT_TRUE(settings->WaitUntilIdle(std::chrono::seconds(10)));
        settings->onParamChanged(1, ParamValue(1.0f), 11); // takes the held one's place
        ASSERT_TRUE(settings->WaitUntilIdle(std::chrono::seconds(10)));
        settings->InstanceStateChanged(InstanceState::ActiveConnected);
        ASSERT_TRUE(settings->WaitUntilIdle(std::chrono::seconds(10)));
        EXPECT_FALSE(other.Released());
    }
    EXPECT_EQ(toldSoFar(), (std::vector<std::string> {"held back", "held back", "held back", "pass: link busy"}));
    EXPECT_TRUE(output->sent.empty()) << "a message went out without the transfer lock";
    ASSERT_TRUE(settings->SendHeldBack());
    ASSERT_TRUE(settings->WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(output->sent, (std::vector<std::vector<uint8_t>> {SetBytes(0x0A, 1)})) << "only the newest change goes";
    EXPECT_EQ(toldSoFar().back(), "gone out");
    EXPECT_FALSE(settings->SendHeldBack());
}
