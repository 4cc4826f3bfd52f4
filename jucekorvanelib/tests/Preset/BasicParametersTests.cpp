// The stand-alone widget editor's parameters: the store and its default record, the preset
// wrapper over it, the widgets' controller, and records copied with their own bytes.

#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "Preset/standalone/BasicParameters.h"
#include "Preset/standalone/BasicPresetManager.h"
#include "Preset/records/PresetData.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
class StoreGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParamController(uint32_t id, SmartComponent*, IViewControlled* view) override
    {
        return std::make_unique<BasicParameterController>(id, view);
    }
    void RetargetParamController(IParameterController* controller, uint32_t id) override
    {
        if (auto* basic = dynamic_cast<BasicParameterController*>(controller))
            basic->Retarget(id);
    }
};

class StoreCountingView : public SmartComponent, public IViewControlled
{
public:
    StoreCountingView(IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : SmartComponent("view"), IViewControlled(generator, ids, this)
    {
    }
    void UpdateViewFromModel(uint32_t id) override { updates.push_back(id); }
    std::string GetValueText(uint32_t id) override { return "owner " + std::to_string(id); }
    std::vector<uint32_t> updates;
};

class BasicParametersTest : public ::testing::Test
{
protected:
    BasicParametersTest() { Tests::EnsureJuce(); }
    ~BasicParametersTest() override { BasicParametersDescriptors::GetInstance().Clear(); }
    BasicParametersDescriptors& Store() { return BasicParametersDescriptors::GetInstance(); }
};
} // namespace

TEST_F(BasicParametersTest, AnEmptyStoreAnswersFromTheDefaultRecord)
{
    BasicParameterController controller(77, nullptr);
    EXPECT_EQ(controller.GetValue(), 0.5f);
    EXPECT_EQ(controller.GetDefaultValue(), 0.5f);
    EXPECT_EQ(controller.GetDescription(), "Hello world !");
    EXPECT_EQ(controller.GetDiscreteIndex(), 0);
    EXPECT_EQ(controller.GetValueText(), "");
    EXPECT_EQ(controller.GetParamIndex(), -1);
    controller.SetValue(true, 0.9f);
    controller.SetData("ab", 2, true);
    EXPECT_EQ(controller.GetValue(), 0.5f) << "the default record is never written";
    EXPECT_EQ(controller.GetDataSize(), 0u);
    EXPECT_EQ(BasicPresetParamWrapper().GetVersionText(7), "");
    EXPECT_EQ(BasicPresetParamWrapper().GetVersionText(60), "1.1.1.1");
}

TEST_F(BasicParametersTest, TheControllerReadsItsRecordAndTellsItsOwner)
{
    BasicParameterRecord record;
    record.name = "Shape";
    record.displayName = "Wave Shape";
    record.valueNames = {"Sine", "Saw", "Square"};
    record.value = 1.0f;
    record.unit = "form";
    Store().SetRecord(5, record);
    StoreGenerator generator;
    StoreCountingView view(&generator, {5});
    IParameterController* controller = view.GetParamController(5);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetDiscreteIndex(), 2);
    EXPECT_EQ(controller->GetValueText(), "Square form");
    controller->SetValue(true, 0.0f);
    EXPECT_EQ(Store().Get(5).value, 0.0f);
    EXPECT_EQ(view.updates, std::vector<uint32_t> {5});
    controller->SetValue(false, 0.4f);
    EXPECT_EQ(view.updates.size(), 1u);

    // Beyond the names the owner gives the text.
    Store().Find(5)->valueNames.clear();
    EXPECT_EQ(controller->GetValueText(), "owner 5 form");
}

TEST_F(BasicParametersTest, PresetsMoveTextsAndValuesByTheRecordsNames)
{
    BasicParameterRecord cutoff;
    cutoff.name = "Cutoff";
    Store().SetRecord(1, cutoff);
    BasicParameterRecord sample;
    sample.name = "Sample";
    Store().SetRecord(2, sample);
    BasicPresetManager& manager = BasicPresetManager::GetInstance();
    PresetData preset;
    preset.mValues = {{"Cutoff", 0.25f}, {"Sample", 0.75f}};
    preset.mTextValues = {{"Sample", std::string("a\0b", 3)}};
    PresetToLoadInfo info;
    ASSERT_TRUE(manager.Load(preset, info));
    EXPECT_EQ(Store().Get(1).value, 0.25f);
    EXPECT_TRUE(Store().Get(2).isData) << "the text wins over the value";
    EXPECT_EQ(Store().Get(2).data, (std::vector<uint8_t> {'a', 0, 'b'}));

    const PresetData read = manager.GetCurrentPresetDataOfPart(0);
    EXPECT_EQ(read.mValues.at("Cutoff"), 0.25f);
    EXPECT_EQ(read.mTextValues.at("Sample"), std::string("a\0b", 3));
}

TEST_F(BasicParametersTest, CopiedRecordsOwnTheirBytes)
{
    std::map<uint32_t, BasicParameterRecord> copies;
    {
        BasicParameterRecord record;
        record.isData = true;
        record.data = {1, 2, 3};
        copies[1] = record;
        copies[2] = copies[1];
        copies[1].data[0] = 9;
    }
    EXPECT_EQ(copies[2].data, (std::vector<uint8_t> {1, 2, 3}));
    copies.clear(); // each record frees its own bytes once
    SUCCEED();
}
