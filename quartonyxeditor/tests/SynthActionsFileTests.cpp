// The product's parameter actions file, built against the product's parameter description:
// global settings, performance links and a morph link for every panel parameter.

#include "ProductInstrument.h"
#include "SynthLogCapture.h"

#include "controller/QuartonyxContentLoader.h"
#include "synth/SynthParamActions.h"

#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "actions/ParamActionBuilder.h"
#include "actions/SlotParamActions.h"
#include "DeclarativeUI/Builder/SShared.h"

#include <Processor/QuartonyxEditorParameterNames.h>
#include <Processor/QuartonyxEditorMorph.h>

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using WrapperLib::ParamValue;

namespace
{
const std::string kResources = std::string(QNX_SOURCE_DIR) + "/resources/";
constexpr uint32_t kInstrument = 7048;

/// The product's parameters as the actions see them; records sends of the global settings.
class ProductHost : public WrapperLib::IParamActionHost
{
public:
    const WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t id) const override
    {
        return WrapperLib::InstrumentParamDescArray::GetDescriptors(kInstrument).GetDescriptor(id);
    }
    WrapperLib::ParamInterface* AddParamListener(uint32_t id, WrapperLib::IParamListener* listener) override
    {
        listened[id].insert(listener);
        return nullptr;
    }
    bool SetParamValue(uint32_t, uint32_t id, ParamValue& value) override
    {
        values[id] = value.GetFloat();
        return true;
    }
    bool GetParamValue(uint32_t id, ParamValue& value) const override
    {
        const auto found = values.find(id);
        value = ParamValue(found == values.end() ? 0.0f : found->second);
        return true;
    }
    void BeginParamEdit(uint32_t, uint32_t) override {}
    void EndParamEdit(uint32_t, uint32_t) override {}
    uint32_t TakeNextOriginId() override { return 12; }
    WrapperLib::ParamNameToIdFunction GetFunParamNameToId(uint32_t) const override
    {
        return [](const std::string& name) {
            const auto id = WrapperLib::InstrumentParamDescArray::FindParamIdByName(kInstrument, name);
            return id ? *id : WrapperLib::kNoParamId;
        };
    }
    std::unique_ptr<WrapperLib::IParamAction> CreateProductParamAction(
        WrapperLib::SlotParamActions&, const rapidxml::xml_node<char>& node, JuceKorvaneLib::DeclarativeUI::SShared& shared,
        const WrapperLib::ParamNameToIdFunction& nameToId) override
    {
        const std::string name(node.name(), node.name_size());
        return CreateSynthParamAction(name, node, nameToId, *this, shared.mStringConstants, context);
    }

    std::map<uint32_t, std::set<WrapperLib::IParamListener*>> listened;
    std::map<uint32_t, float> values;
    SynthParamActionContext context;
};

/// An output that keeps what is sent.
class KeptOutput : public MidiOutputPort
{
public:
    std::string GetName() const override { return "Quartonyx VST"; }
    std::vector<std::vector<uint8_t>> sent;

protected:
    bool SendNow(const juce::MidiMessage& message) override
    {
        sent.emplace_back(message.getRawData(), message.getRawData() + message.getRawDataSize());
        return true;
    }
};

class SynthActionsFileTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The descriptor tables are the process's: another suite may have loaded this instrument
        // already, and a table is loaded once. The suite starts from none.
        WrapperLib::InstrumentParamDescArray::DestroyInstance();
        WrapperLib::ProcessorDescriptors::DestroyInstance();
        ASSERT_EQ(QnxTest::LoadProductInstrument(kInstrument), 1);
    }
    void SetUp() override
    {
        host.context.port.output = [this] { return output; };
        host.context.port.usable = [] { return true; };
        host.context.globalSettings = &settings;
    }
    uint32_t Id(const std::string& name) const { return host.GetFunParamNameToId(0)(name); }

    juce::ScopedJuceInitialiser_GUI juce;
    ProductHost host;
    std::shared_ptr<KeptOutput> output = std::make_shared<KeptOutput>();
    GlobalSettings* settings = nullptr;
    WrapperLib::SlotParamActions slot;
};
} // namespace

TEST_F(SynthActionsFileTest, EveryActionOfTheFileIsBuilt)
{
    SynthLogCapture log;
    WrapperLib::ParamActionBuilder builder(host, slot);
    ASSERT_NO_THROW(builder.BuildFromFile(kResources + "Quartonyx Connect_actions.xml"));
    using Korvane::Processor::QuartonyxEditor::kPanelCount;
    // One global-settings link, ten performance links, one morph link per panel parameter.
    EXPECT_EQ(slot.mActions.size(), 1u + 10u + kPanelCount);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetSettings().size(), 6u);
    EXPECT_EQ(settings->GetSettings().at(Id("Split_Point_Internal")), 2);

    for (uint32_t k = 0; k < kPanelCount; ++k)
    {
        const std::string base = Korvane::Processor::QuartonyxEditor::PanelBaseName(k);
        EXPECT_EQ(host.listened.count(Id(base + "_M")), 1u) << base;
        EXPECT_EQ(host.listened.count(Id(base + "_A")), 1u) << base;
    }
    EXPECT_EQ(host.listened.at(Id("Hold")).size(), 1u);
}

TEST_F(SynthActionsFileTest, AGlobalSettingChangeLeavesAsItsSetMessage)
{
    WrapperLib::ParamActionBuilder builder(host, slot);
    builder.BuildFromFile(kResources + "Quartonyx Connect_actions.xml");
    ASSERT_NE(settings, nullptr);
    settings->onParamChanged(Id("Seq_Mode"), ParamValue(1.0f), 11);
    ASSERT_TRUE(settings->WaitUntilIdle(std::chrono::seconds(5)));
    ASSERT_EQ(output->sent.size(), 1u);
    const std::vector<uint8_t>& message = output->sent[0];
    ASSERT_EQ(message.size(), 12u);
    EXPECT_EQ(message[8], 0x42);
    EXPECT_EQ(message[9], 0x04);
    settings->onParamChanged(Id("Seq_Mode"), ParamValue(1.0f), 10);
    ASSERT_TRUE(settings->WaitUntilIdle(std::chrono::seconds(5)));
    EXPECT_EQ(output->sent.size(), 1u) << "changes below origin 11 are not sent";
}

TEST_F(SynthActionsFileTest, TheProductAnswersItsFiveActionNamesAndNoOther)
{
    const SynthParamActionRegistry& table = SynthParamActionRegistry::GetInstance();
    for (const char* name :
         {"morph_param_link", "simple_abm_link", "singletomultiparamlink", "auto_param_link", "global_settings_link"})
        EXPECT_NE(table.Find(name), nullptr) << name;
    // The framework's own names are not the product's; a near miss is nobody's.
    for (const char* name : {"param_forcer", "morph_param_link ", "Morph_param_link", ""})
        EXPECT_EQ(table.Find(name), nullptr) << name;

    const auto file = std::filesystem::temp_directory_path() / "qnx_product_unknown_actions.xml";
    std::ofstream(file) << "<rootnode><morph_param_links/></rootnode>";
    WrapperLib::ParamActionBuilder builder(host, slot);
    try
    {
        builder.BuildFromFile(file.string());
        ADD_FAILURE() << "an unknown action was accepted";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("Unknown action: morph_param_links"), std::string::npos) << error.what();
    }
    std::filesystem::remove(file);
}

TEST_F(SynthActionsFileTest, OnlyTheLayersReachTheProcessorInItsLayerEncoding)
{
    namespace Editor = Korvane::Processor::QuartonyxEditor;
    for (uint32_t k = 0; k < Editor::kPanelCount; ++k)
    {
        const std::string base = Editor::PanelBaseName(k);
        for (const char* suffix : {"_A", "_B", "_M", ""})
        {
            const WrapperLib::ParamDescriptor& d = host.GetParamDescriptor(Id(base + suffix));
            const bool layer = std::string(suffix) == "_A" || std::string(suffix) == "_B";
            EXPECT_EQ(d.mProcessorScale, layer ? Editor::kLayerScale : 1.0f) << base << suffix;
            EXPECT_EQ(d.mProcessorOffset, layer ? Editor::kLayerOffset : 0.0f) << base << suffix;
        }
    }
    EXPECT_EQ(host.GetParamDescriptor(Id("Morph")).mProcessorScale, 1.0f);
}
