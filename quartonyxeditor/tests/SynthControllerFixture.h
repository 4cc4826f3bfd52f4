#pragma once
// The fixture of the synthesizer controller tests: controllers on the product's resources, in
// a folder of their own, with the simulated synthesizer in process.

#include "HardwareTestSupport.h"

#include "controller/QuartonyxController.h"

#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Params/InstrumentParamDescArray.h"
#include "VST3/controller/BaseController.h"
#include "vst3/MessageThread.h"
#include "testing/UniqueFolder.h"

#include <NrpnMap.h>
#include <Resources.h>

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace SynthTest
{
using namespace Korvane;
using namespace Korvane::QuartonyxEditor;

/// A one-shot timer of the start-up exchange's delay: started on the message thread after an
/// instance-state change, it runs after the exchange's own callback (same delay, same thread).
struct AfterStartupExchange : juce::Timer
{
    std::atomic<bool> ran {false};
    void timerCallback() override
    {
        stopTimer();
        ran = true;
    }
};

/// Product controllers on a private copy of the product's resources, beside the simulated
/// synthesizer; the controllers opened are terminated and released at the end.
class SynthControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_synthctrl_");
        std::filesystem::create_directories(mFolder / "home");
        std::filesystem::create_directories(mFolder / "controllers");
        setenv("HOME", (mFolder / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (mFolder / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (mFolder / "home").c_str(), 1);
        const std::string resources = std::string(QNX_SOURCE_DIR) + "/resources/";
        for (const char* file : {"Quartonyx Connect.xml", "Quartonyx Connect_actions.xml"})
            std::filesystem::copy_file(resources + file, mFolder / file);
        std::filesystem::copy_file(resources + "controllers/controllers.prefmidi.xml",
                                   mFolder / "controllers" / "controllers.prefmidi.xml");
        std::filesystem::copy_file(QNX_PROCESSOR_LIBRARY, mFolder / "libquartonyxeditorProcessor.so");
        Resources::GetInstance()->AddNewResourcesPath(mFolder.string());
        WrapperLib::ProcessorDescriptors::DestroyInstance();
        WrapperLib::InstrumentParamDescArray::DestroyInstance();
        mMessageThread = Platform::MessageThread::Acquire();
    }
    void TearDown() override
    {
        for (QuartonyxController* controller : mControllers)
        {
            controller->terminate();
            controller->release();
        }
        mControllers.clear();
        WrapperLib::ProcessorDescriptors::DestroyInstance();
        WrapperLib::InstrumentParamDescArray::DestroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    QuartonyxController* Open()
    {
        auto* controller = new QuartonyxController();
        controller->SetResourceFileNames("Quartonyx Connect");
        mControllers.push_back(controller);
        return controller->initialize(nullptr) == Steinberg::kResultOk ? controller : nullptr;
    }
    /// A controller opened with its processing set up as a host's first set-up does (512 samples
    /// at 44.1 kHz); null (with the failure reported) when either fails.
    QuartonyxController* OpenProcessing()
    {
        QuartonyxController* controller = Open();
        Steinberg::Vst::ProcessSetup setup {Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, 44100.0};
        if (controller == nullptr
            || static_cast<WrapperLib::BaseController&>(*controller).setupProcessing(setup) != Steinberg::kResultOk)
        {
            ADD_FAILURE() << "no controller with its processing set up";
            return nullptr;
        }
        return controller;
    }
    /// A controller made the active instance beside the connected synthesizer, its start-up
    /// exchange done; null (with the failure reported) when it gets there.
    QuartonyxController* OpenActiveConnected()
    {
        QuartonyxController* controller = Open();
        if (controller == nullptr || !mSynth.Connect())
        {
            ADD_FAILURE() << "no controller beside a connected synthesizer";
            return nullptr;
        }
        Set(controller, "Activate Instance", 1.0f, 11);
        if (controller->GetInstanceState() != Utils::InstanceState::ActiveConnected
            || !WaitFor([&] { return controller->IsStartupExchangeDone(); }, 4000))
        {
            ADD_FAILURE() << "the instance did not become the active connected one";
            return nullptr;
        }
        return controller;
    }
    void OnMessageThread(const std::function<void()>& call) { ASSERT_TRUE(mMessageThread->CallSync(call)); }
    /// The header's exchange status text of `c`, read on the message thread.
    std::string ExchangeStatusText(QuartonyxController* c)
    {
        std::string text;
        OnMessageThread([&] { text = c->GetExchangeStatus().GetText(); });
        return text;
    }
    /// The active connected instance once its connection's exchanges are over: its edit buffer's
    /// writes settled and the header empty (the settings read follows the write); null otherwise.
    QuartonyxController* OpenActiveConnectedAtRest()
    {
        QuartonyxController* controller = OpenActiveConnected();
        if (controller == nullptr)
            return nullptr;
        if (!SettleEditBufferWrites(*controller->GetQuartonyxBrowser())
            || !WaitFor([&] { return ExchangeStatusText(controller).empty(); }, 20000))
        {
            ADD_FAILURE() << "the connection's exchanges did not end: " << ExchangeStatusText(controller);
            return nullptr;
        }
        return controller;
    }
    uint32_t Id(QuartonyxController* c, const std::string& name) { return c->GetFunParamNameToId(0)(name); }
    float Value(QuartonyxController* c, const std::string& name)
    {
        float value = -1.0f;
        OnMessageThread([&] { value = c->GetParamFloatValue(Id(c, name)); });
        return value;
    }
    void Set(QuartonyxController* c, const std::string& name, float value, uint32_t origin)
    {
        OnMessageThread([&] { c->SetParamValue(origin, Id(c, name), value); });
    }
    /// The synthesizer's edit-buffer word of a parameter (its NRPN) as a normalised value.
    float SynthValue(int nrpn)
    {
        const auto slot = mSynth.Slot(127, 127);
        const auto offset = static_cast<std::size_t>(Korvane::Simulator::NrpnMap::WordOffset(nrpn));
        const int word = slot.data[offset] | (slot.data[offset + 1] << 8);
        return static_cast<float>(word >> 2) / 16383.0f;
    }
    /// The controller's state saved with Steiner Cutoff A at `cutoff`, the stream rewound.
    void SaveWithCutoff(QuartonyxController* c, float cutoff, Steinberg::MemoryStream& saved)
    {
        Set(c, "Steiner_Cutoff_A", cutoff, 2);
        OnMessageThread([&] { ASSERT_EQ(c->getState(&saved), Steinberg::kResultOk); });
        saved.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    }
    /// Terminates and releases a controller opened here before the test ends.
    void Close(QuartonyxController* c)
    {
        ASSERT_EQ(c->terminate(), Steinberg::kResultOk);
        mControllers.erase(std::find(mControllers.begin(), mControllers.end(), c));
        c->release();
    }
    /// Waits (letting the message thread run) until `done` holds; false after `ms`.
    bool WaitFor(const std::function<bool()>& done, int ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline)
        {
            bool ok = false;
            OnMessageThread([&] { ok = done(); });
            if (ok)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    /// Waits until the edit buffer's writes of `browser` have ended and their answers (posted
    /// before the writer went idle) have run on the message thread, a minute at most; false when
    /// they had not.
    bool SettleEditBufferWrites(const QuartonyxEditor::QuartonyxPresetBrowserController& browser)
    {
        if (!WaitFor([&] { return !browser.GetEditBufferWriter().IsBusy(); }, 60000))
            return false;
        // Queued behind every answer the writer posted before it went idle.
        bool idle = false;
        OnMessageThread([&] { idle = !browser.GetEditBufferWriter().IsBusy(); });
        return idle;
    }

    HardwareTest::InProcessSynth mSynth;
    std::filesystem::path mFolder;
    std::shared_ptr<Platform::MessageThread> mMessageThread;
    std::vector<QuartonyxController*> mControllers;
};
} // namespace SynthTest
