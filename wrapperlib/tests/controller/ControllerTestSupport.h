#pragma once
// A controller instance on the product's parameter XML and processor library, in a private
// resources folder, and memory streams for its state.

#include <KorvaneProcessor/content/ContentLoader.h>
#include <KorvaneProcessor/content/ProcessorDescriptors.h>
#include <Params/ParameterDescriptors.h>
#include <math/mapping/IPotardMapping.h>
#include <Params/InstrumentParamDescArray.h>
#include <Resources.h>
#include <VST3/controller/BaseController.h>
#include <VST3/undo/ControllerPresetUndo.h>
#include <VST3/keyboard/ReservedReactions.h>
#include <Remote/RemoteController.h>
#include <controller/QuartonyxContentLoader.h>

#include "vst3/MessageThread.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "testing/UniqueFolder.h"

#include <DeclarativeUI/Builder/SShared.h>
#include <GUI/JucedUIBuilder.h>
#include <actions/IParamAction.h>
#include <actions/SlotParamActions.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <functional>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

namespace ControllerTest
{
using namespace Korvane::WrapperLib;

/// An action of the test's own element "probe": it records the values of the parameter named
/// in its "param" attribute.
class ProbeAction : public IParamAction
{
public:
    void ParamChangedNotification(uint32_t id, const ParamValue& value, int) override
    {
        mSeen.emplace_back(id, value.IsFloat() ? value.GetFloat() : 0.0f);
    }
    std::vector<std::pair<uint32_t, float>> mSeen;
};

/// Records every change it hears, with its origin (message thread only).
class RecordingListener : public IParamListener
{
public:
    void onParamChanged(uint32_t id, const ParamValue& value, int origin) override
    {
        mSeen.push_back({id, value.IsFloat() ? value.GetFloat() : 0.0f, origin});
    }
    struct Seen
    {
        uint32_t id;
        float value;
        int origin;
    };
    std::vector<Seen> mSeen;
};

class TestController : public BaseController
{
public:
    using BaseController::ApplyParamValue;
    using BaseController::CreateSlotParams;
    using BaseController::GetMidiControllerNames;
    using BaseController::SetParamMappingMgr;

    /// The MIDI controller model the test pretends is current.
    std::string mModel;
    std::string GetControllerModelName() const override { return mModel; }
    /// The controller models the instrument's model choice lists (empty: none).
    std::vector<std::string> mControllerNames;
    void SetHostKind(const std::string& kind) { mHostKind = kind; }
    /// The name every instrument goes by (empty: the controller's own names).
    std::string mInstrumentName;
    std::string GetInstrumentName(uint32_t id) const override
    {
        return mInstrumentName.empty() ? BaseController::GetInstrumentName(id) : mInstrumentName;
    }
    void SetGuiXml(const std::string& path) { mGUIXML = path; }
    /// Makes the remote console in place of the controller's own (empty: the controller's).
    std::function<std::unique_ptr<RemoteController>(BaseController&)> mMakeConsole;
    std::unique_ptr<RemoteController> CreateRemoteController() override
    {
        return mMakeConsole ? mMakeConsole(*this) : BaseController::CreateRemoteController();
    }
    /// The presets root the test gives (empty: none).
    std::string mPresetsRoot;
    std::string GetPresetsRootFolder() const override { return mPresetsRoot; }
    /// How the test wants RPN values read.
    int32_t mRpnMode = 1;
    int32_t GetRpnValueMode() const override { return mRpnMode; }
    /// The ids of the changes that became undo steps, in order.
    std::vector<uint32_t> mRecordedForUndo;
    void OnParamChangeRecorded(uint32_t origin, uint32_t id, const ParamValue& value) override
    {
        mRecordedForUndo.push_back(id);
        BaseController::OnParamChangeRecorded(origin, id, value);
    }

    std::unique_ptr<IParamAction> CreateProductParamAction(SlotParamActions&, const rapidxml::xml_node<char>& node,
                                                           Korvane::JuceKorvaneLib::DeclarativeUI::SShared&,
                                                           const ParamNameToIdFunction& nameToId) override
    {
        if (std::string(node.name(), node.name_size()) != "probe")
            return nullptr;
        auto action = std::make_unique<ProbeAction>();
        if (const auto* attribute = node.first_attribute("param"))
            AddParamListener(nameToId(attribute->value()), action.get());
        return action;
    }

    /// Every float value sent to the processors, in order (id, value).
    std::vector<std::pair<uint32_t, float>> mSentToProcessor;
    bool SendParamDataToProcessor(uint32_t id, const ParamValue& value) override
    {
        if (value.IsFloat())
            mSentToProcessor.emplace_back(id, value.GetFloat());
        return BaseController::SendParamDataToProcessor(id, value);
    }

    /// Makes the UI builder of a part's GUI in place of the controller's (empty: the controller's).
    std::function<std::unique_ptr<JucedUIBuilder>(uint32_t, Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent*)>
        mMakePartBuilder;

protected:
    std::unique_ptr<JucedUIBuilder> CreatePartUIBuilder(uint32_t slot,
                                                        Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent* root) override
    {
        if (mMakePartBuilder)
            return mMakePartBuilder(slot, root);
        return BaseController::CreatePartUIBuilder(slot, root);
    }
    std::unique_ptr<ContentLoader> CreateContentLoader(uint32_t instrumentId, bool isMainContent) override
    {
        return std::make_unique<Korvane::QuartonyxEditor::QuartonyxContentLoader>(
            instrumentId, isMainContent, mControllerNames.empty() ? GetMidiControllerNames() : mControllerNames);
    }
};

/// The host's component handler: records edits and restart requests.
class RecordingHandler : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        mCalls.push_back("begin " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        mCalls.push_back("perform " + std::to_string(id));
        mLastValue = value;
        return mPerformAnswer;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        mCalls.push_back("end " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        mRestarts.push_back(flags);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler::iid, Steinberg::Vst::IComponentHandler)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefs; }
    Steinberg::uint32 PLUGIN_API release() override { return --mRefs; }

    std::vector<std::string> mCalls;
    std::vector<Steinberg::int32> mRestarts;
    double mLastValue = -1.0;
    Steinberg::tresult mPerformAnswer = Steinberg::kResultOk; ///< what performEdit answers

private:
    Steinberg::uint32 mRefs = 1;
};

/// Hands the host's handler to a controller, on the message thread where the host sets it, and
/// takes it back at Reset or when the scope ends, however the test ends (a failed ASSERT returns
/// early): no later step or test meets a handler that is gone.
class ScopedComponentHandler
{
public:
    ScopedComponentHandler(Korvane::Platform::MessageThread& thread, Steinberg::Vst::IEditController* controller,
                           Steinberg::Vst::IComponentHandler& handler)
        : mThread(thread), mController(controller)
    {
        EXPECT_TRUE(mThread.CallSync([&] { mController->setComponentHandler(&handler); }));
    }
    ~ScopedComponentHandler() { Reset(); }
    ScopedComponentHandler(const ScopedComponentHandler&) = delete;
    ScopedComponentHandler& operator=(const ScopedComponentHandler&) = delete;
    void Reset()
    {
        if (mController == nullptr)
            return;
        EXPECT_TRUE(mThread.CallSync([this] { mController->setComponentHandler(nullptr); }));
        mController = nullptr;
    }

private:
    Korvane::Platform::MessageThread& mThread;
    Steinberg::Vst::IEditController* mController;
};

/// A stream that takes at most `limit` bytes in all (a full disk) and reports what it took.
class ShortStream : public Steinberg::MemoryStream
{
public:
    explicit ShortStream(Steinberg::int32 limit) : mLimit(limit) {}
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        const Steinberg::int32 take = std::max<Steinberg::int32>(0, std::min(numBytes, mLimit));
        mLimit -= take;
        return Steinberg::MemoryStream::write(buffer, take, numBytesWritten);
    }

private:
    Steinberg::int32 mLimit;
};

/// A stereo output block of 32-bit samples, ready to hand to process().
struct StereoBlock
{
    explicit StereoBlock(int32_t samples) : mLeft(samples), mRight(samples)
    {
        mOutput.numChannels = 2;
        mOutput.channelBuffers32 = mChannels;
        mData.symbolicSampleSize = Steinberg::Vst::kSample32;
        mData.numSamples = samples;
        mData.numOutputs = 1;
        mData.outputs = &mOutput;
    }
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    std::vector<float> mLeft, mRight;
    float* mChannels[2] = {mLeft.data(), mRight.data()};
    Steinberg::Vst::AudioBusBuffers mOutput {};
    Steinberg::Vst::ProcessData mData {};
};

class ControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_ctrl_");
        std::filesystem::create_directories(mFolder / "home");
        setenv("HOME", (mFolder / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (mFolder / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (mFolder / "home").c_str(), 1);
        std::filesystem::copy_file(std::string(QNX_SOURCE_DIR) + "/resources/Quartonyx Connect.xml",
                                   mFolder / "Quartonyx Connect.xml");
        std::filesystem::copy_file(QNX_PROCESSOR_LIBRARY, mFolder / "libquartonyxeditorProcessor.so");
        Korvane::Resources::GetInstance()->AddNewResourcesPath(mFolder.string());
        // Every test reads its own copy of the instrument.
        ProcessorDescriptors::DestroyInstance();
        InstrumentParamDescArray::DestroyInstance();
        mMessageThread = Korvane::Platform::MessageThread::Acquire();
    }
    void TearDown() override
    {
        Close();
        ProcessorDescriptors::DestroyInstance();
        InstrumentParamDescArray::DestroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    /// Copies a panel of the product's parameters built from the library's own knobs (the product's
    /// layout needs the product's widgets, which only the product's builder knows) and the
    /// product's fonts beside the parameter file.
    void CopyProductGui()
    {
        const std::filesystem::path resources = std::string(QNX_SOURCE_DIR) + "/resources";
        std::filesystem::copy_file(std::string(QNX_SOURCE_DIR) + "/wrapperlib/tests/data/KnobPanel_gui.xml",
                                   mFolder / "Quartonyx Connect_gui.xml");
        std::filesystem::copy(resources / "fonts", mFolder / "fonts");
    }
    /// Creates and initialises a controller (with the host's context, when given); null when
    /// initialise fails.
    TestController* Open(const std::function<void(TestController&)>& prepare = {},
                         Steinberg::FUnknown* hostContext = nullptr)
    {
        auto* controller = new TestController();
        controller->SetResourceFileNames("Quartonyx Connect");
        if (prepare)
            prepare(*controller);
        mControllers.push_back(controller);
        return controller->initialize(hostContext) == Steinberg::kResultOk ? controller : nullptr;
    }
    void Close()
    {
        for (TestController* controller : mControllers)
        {
            controller->terminate();
            controller->release();
        }
        mControllers.clear();
    }
    /// Runs on the message thread and waits.
    void OnMessageThread(const std::function<void()>& call) { ASSERT_TRUE(mMessageThread->CallSync(call)); }
    /// `handler` set on `c` by the host until the returned scope ends or is reset.
    ScopedComponentHandler HandTo(Steinberg::Vst::IEditController* c, Steinberg::Vst::IComponentHandler& handler)
    {
        return ScopedComponentHandler(*mMessageThread, c, handler);
    }
    /// Lets the message thread run everything posted so far.
    void Drain() { OnMessageThread([] {}); }
    /// Polls `condition` on the message thread every 10 ms, `bound` worth of polls (two seconds
    /// unless told).
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = std::chrono::seconds(2))
    {
        constexpr std::chrono::milliseconds kPoll(10);
        for (auto polls = bound / kPoll; polls > 0; --polls)
        {
            bool met = false;
            OnMessageThread([&] { met = condition(); });
            if (met)
                return true;
            std::this_thread::sleep_for(kPoll);
        }
        return false;
    }
    /// Sets the controller up for real-time blocks of 256 samples at 48 kHz, active and processing.
    void StartProcessing(TestController* controller)
    {
        Steinberg::Vst::ProcessSetup setup {Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, 48000.0};
        ASSERT_EQ(controller->setupProcessing(setup), Steinberg::kResultOk);
        ASSERT_EQ(controller->setActive(true), Steinberg::kResultOk);
        controller->setProcessing(true);
    }
    uint32_t Id(const std::string& name)
    {
        auto id = mControllers.back()->FindParamId(name);
        EXPECT_TRUE(id.has_value()) << name;
        return id.value_or(0);
    }
    static std::string Bytes(Steinberg::MemoryStream& stream)
    {
        return std::string(stream.getData(), static_cast<std::size_t>(stream.getSize()));
    }
    static Steinberg::IPtr<Steinberg::MemoryStream> StreamOf(const std::string& bytes)
    {
        auto stream = Steinberg::owned(new Steinberg::MemoryStream());
        Steinberg::int32 written = 0;
        stream->write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), &written);
        stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        return stream;
    }

    std::filesystem::path mFolder;
    std::shared_ptr<Korvane::Platform::MessageThread> mMessageThread;
    std::vector<TestController*> mControllers;
};
} // namespace ControllerTest
