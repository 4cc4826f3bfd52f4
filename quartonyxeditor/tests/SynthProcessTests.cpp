// End to end against the simulator running as its own process: the product's own parameters
// (parameter XML, controller definitions, actions file) through the preset transfer and the
// global settings, as the plug-in meets the synthesizer.

#include "../../usb/tests/DeviceLinkTestSupport.h"

#include "ProductInstrument.h"
#include "SynthLogCapture.h"

#include "controller/PresetConverter.h"
#include "controller/QuartonyxContentLoader.h"
#include "hardware/HardwarePresetIO.h"
#include "synth/GlobalSettings.h"

#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "Params/ParamSteps.h"

#include <juce_events/juce_events.h>

#include <rapidxml.hpp>

#include <fstream>
#include <map>
#include <sstream>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using JuceKorvaneLib::PresetData;
using WrapperLib::ParamValue;

namespace
{
const std::string kResources = std::string(QNX_SOURCE_DIR) + "/resources/";
constexpr uint32_t kInstrument = 7049;

uint32_t Id(const std::string& name)
{
    const auto id = WrapperLib::InstrumentParamDescArray::FindParamIdByName(kInstrument, name);
    return id ? *id : WrapperLib::kNoParamId;
}

const WrapperLib::ParamDescriptor& Descriptor(uint32_t id)
{
    return WrapperLib::InstrumentParamDescArray::GetDescriptors(kInstrument).GetDescriptor(id);
}

/// The product's parameters for the global settings; records the values the replies set.
class ProcessSettingsHost : public WrapperLib::IParamActionHost
{
public:
    const WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t id) const override { return Descriptor(id); }
    WrapperLib::ParamInterface* AddParamListener(uint32_t, WrapperLib::IParamListener*) override { return nullptr; }
    bool SetParamValue(uint32_t, uint32_t id, ParamValue& value) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        values[id] = value.GetFloat();
        return true;
    }
    bool GetParamValue(uint32_t, ParamValue& value) const override
    {
        value = ParamValue(0.0f);
        return true;
    }
    void BeginParamEdit(uint32_t, uint32_t) override {}
    void EndParamEdit(uint32_t, uint32_t) override {}
    uint32_t TakeNextOriginId() override { return 12; }
    WrapperLib::ParamNameToIdFunction GetFunParamNameToId(uint32_t) const override { return &Id; }
    std::map<uint32_t, float> Values()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return values;
    }

private:
    std::mutex mLock;
    std::map<uint32_t, float> values;
};

class SynthProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh copy of the instrument for each test, whatever ran before in this program.
        WrapperLib::ProcessorDescriptors::DestroyInstance();
        WrapperLib::InstrumentParamDescArray::DestroyInstance();
        ASSERT_EQ(QnxTest::LoadProductInstrument(kInstrument), 1);
        // The process's folder, not the environment: the device threads list it meanwhile.
        VirtualMidi::SetProcessFolder(mFolder.Path() + "/ports");
        std::string error;
        ASSERT_TRUE(VirtualMidi::EnsurePrivateFolder(mFolder.Path() + "/ports", error)) << error;
        DeviceLinkTest::UseShortTimeouts();
        MidiPorts::Get().ResetBackends();
        mSimulator = std::make_unique<DeviceLinkTest::SimulatorProcess>(
            mFolder.Path() + "/ports", "sim",
            std::vector<std::string> {"--controllers", kResources + "controllers/controllers.prefmidi.xml"});
        ASSERT_TRUE(mSimulator->Ready()) << "the simulator did not come up";
        mIo = std::make_unique<HardwarePresetIO>("Quartonyx");
        ASSERT_TRUE(mDevices->WaitForConnection("Quartonyx VST", true, 5000)) << "no detection";
        mIo->Subscribe();
    }
    void TearDown() override
    {
        mIo.reset();
        mSimulator.reset();
        VirtualMidi::SetProcessFolder("");
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeviceLinkTest::TempDir mFolder;
    CRefCountedSingleton<MidiDevices>::Ref mDevices;
    std::unique_ptr<DeviceLinkTest::SimulatorProcess> mSimulator;
    std::unique_ptr<HardwarePresetIO> mIo;
};
} // namespace

TEST_F(SynthProcessTest, AProductPresetWrittenToTheLastSlotIsReadBackEqual)
{
    JuceKorvaneLib::BasicMidiAssignmentManager assignments;
    ASSERT_TRUE(assignments.LoadFallbackMIDIConfigs(kResources + "controllers/controllers.prefmidi.xml",
                                                    [](const std::string& name) { return static_cast<int32_t>(Id(name)); },
                                                    false));
    PresetConverter converter([](uint32_t id) -> const WrapperLib::ParamDescriptor* { return &Descriptor(id); });
    ASSERT_TRUE(converter.BuildParameterMap(assignments.GetCurrentMIDIConfig(true)));

    PresetData preset;
    preset.mId.mName = "Slot 7/95";
    preset.mId.mIsInitPreset = 0;
    int k = 0;
    for (const auto& [nrpn, name] : converter.GetParameterMap())
        if (!name.empty() && (Descriptor(Id(name)).mFlags & WrapperLib::kSavedInPreset) != 0)
            preset.mValues[name] = static_cast<float>((++k * 37) % 101) / 100.0f;
    ASSERT_GE(preset.mValues.size(), 300u) << "both layers of every panel parameter";

    std::vector<uint8_t> sent;
    ASSERT_TRUE(mIo->SendPreset(7, 95, preset, converter, sent, "")) << mIo->GetLastError();
    EXPECT_NE(mSimulator->Command("status").find("\"commits\":1"), std::string::npos);

    PresetData back;
    std::vector<uint8_t> received;
    ASSERT_TRUE(mIo->ReceivePreset(7, 95, back, converter, received, false)) << mIo->GetLastError();
    EXPECT_EQ(received, sent);
    EXPECT_EQ(back.mId.mName, "Slot 7/95");
    for (const auto& [name, value] : preset.mValues)
    {
        ASSERT_EQ(back.mValues.count(name), 1u) << name;
        // Discrete parameters come back on the item their value selects, continuous ones within
        // one 14-bit step.
        const WrapperLib::ParamDescriptor& d = Descriptor(Id(name));
        const float item = d.mIsDiscrete ? WrapperLib::StoredStepValue(value, static_cast<int64_t>(d.GetItems().size())) : value;
        EXPECT_NEAR(back.mValues.at(name), item, 1.0f / 16383.0f + 1e-6f) << name;
    }
    // A slot past the last program is refused before anything is sent.
    EXPECT_FALSE(mIo->SendPreset(7, 96, preset, converter, sent, ""));
}

TEST_F(SynthProcessTest, GlobalSettingsAreWrittenThenReadBackAndRepliesStayInRange)
{
    std::ifstream in(kResources + "Quartonyx Connect_actions.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string document = text.str();
    rapidxml::xml_document<char> xml;
    xml.parse<0>(document.data());
    const rapidxml::xml_node<char>* node = xml.first_node("rootnode")->first_node("global_settings_link");
    ASSERT_NE(node, nullptr);

    ProcessSettingsHost host;
    const std::unique_ptr<GlobalSettings> settings = GlobalSettings::Create(*node, &Id, host, {});
    mDevices->SubscribeMidiCallback(settings.get(), "Quartonyx VST");

    // Written: the last item of Timbrality, the second of Seq_Mode.
    const uint32_t timbrality = Id("Timbrality");
    const uint32_t seqMode = Id("Seq_Mode");
    const uint32_t seqItems = static_cast<uint32_t>(Descriptor(seqMode).mItemList->size());
    settings->onParamChanged(timbrality, ParamValue(1.0f), 11);
    settings->onParamChanged(seqMode, ParamValue(1.5f / static_cast<float>(seqItems)), 12);
    // A setting stored by someone else beyond the parameter's items (Midi_Input_Channel is 0).
    const std::vector<uint8_t> beyond = {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x42, 0x00, 100, 0xF7};
    {
        MidiDeviceEntry* entry = mDevices->FindDevice("Quartonyx VST");
        ASSERT_NE(entry, nullptr);
        mDevices->GetOutput(entry)->Send(beyond.data(), beyond.size());
    }

    // Read: every setting is asked for on the connection and applied.
    settings->InstanceStateChanged(Utils::InstanceState::ActiveConnected);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The replies are applied on the message thread, which is this one.
    while (host.Values().size() < settings->GetSettings().size() && std::chrono::steady_clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    const std::map<uint32_t, float> values = host.Values();
    ASSERT_EQ(values.size(), settings->GetSettings().size());
    EXPECT_FLOAT_EQ(values.at(timbrality), 1.0f);
    EXPECT_FLOAT_EQ(values.at(seqMode), 1.0f / static_cast<float>(seqItems - 1));
    EXPECT_FLOAT_EQ(values.at(Id("Midi_Input_Channel")), 1.0f) << "a reply beyond the items reads as the last item";
    for (const auto& [id, value] : values)
    {
        EXPECT_GE(value, 0.0f) << Descriptor(id).mName;
        EXPECT_LE(value, 1.0f) << Descriptor(id).mName;
    }
    mDevices->UnsubscribeMidiCallback(settings.get(), "Quartonyx VST");
}
