// Loading an instrument's parameters into a part: from the message thread into the current set,
// from the preset loader's worker into the set being loaded, and a parameter file that does not
// read, which leaves the part as it was.

#include "controller/ControllerTestSupport.h"
#include "params/ParamsLogCapture.h"

#include <Preset/PresetManager.h>
#include <Preset/manager/PresetLoaderThread.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace ControllerTest;
using Korvane::WrapperLib::InternalParamIds::MakeSlotId;

namespace
{
/// Records what the controller asks of the mapping manager.
class RecordingMappingMgr : public ParamMappingMgr
{
public:
    void InitializeSlot(uint32_t slot) override { mCalls.push_back("init " + std::to_string(slot)); }
    void UnloadSlot(uint32_t slot, bool noInstrument) override
    {
        mCalls.push_back("unload " + std::to_string(slot) + (noInstrument ? " empty" : ""));
    }
    std::vector<std::string> mCalls;
};

class ControllerSlotInstrumentTest : public ControllerFixture
{
protected:
    TestController* OpenRecording()
    {
        return Open([this](TestController& c) {
            auto mapping = std::make_unique<RecordingMappingMgr>();
            mMapping = mapping.get();
            c.SetParamMappingMgr(std::move(mapping));
        });
    }
    RecordingMappingMgr* mMapping = nullptr;
};
} // namespace

TEST_F(ControllerSlotInstrumentTest, APartTakesAnInstrumentOnceAndGivesItUpForNone)
{
    TestController* c = OpenRecording();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const uint32_t instrument = c->GetSlotInstrument(0);
        const uint32_t morphOfPart = MakeSlotId(Id("Morph"), 1);
        ASSERT_TRUE(c->SetSlotInstrument(1, instrument));
        EXPECT_EQ(c->GetSlotInstrument(1), instrument);
        EXPECT_TRUE(c->GetPresetManager()->IsPartGuiRebuildWanted()) << "the part's GUI is to be built";
        BaseParameter* parameter = c->FindParamInterface(morphOfPart);
        ASSERT_NE(parameter, nullptr);
        EXPECT_TRUE(c->HasReservedInternalParam(kReservedInternalMidiAssign, 1));
        EXPECT_EQ(mMapping->mCalls, (std::vector<std::string> {"unload 1", "init 1"}));
        // The host's controllers bind to the instrument's own controller parameters in the part.
        const auto& bindings = c->GetLiveSlot(1).mVst3ControllerBindings;
        EXPECT_EQ(bindings[0], MakeSlotId(Id("VST3_PitchBend"), 1));
        EXPECT_EQ(bindings[1], MakeSlotId(Id("VST3_AfterTouch"), 1));
        EXPECT_EQ(bindings[2], kNoParamId) << "no sustain parameter";
        EXPECT_EQ(bindings[6], MakeSlotId(Id("VST3_CtrlModWheel"), 1));

        // The same instrument again: nothing is reloaded.
        mMapping->mCalls.clear();
        ASSERT_TRUE(c->SetSlotInstrument(1, instrument));
        EXPECT_EQ(c->FindParamInterface(morphOfPart), parameter);
        EXPECT_TRUE(mMapping->mCalls.empty());

        // No instrument: the part is emptied and the mapping manager told so.
        ASSERT_TRUE(c->SetSlotInstrument(1, 0));
        EXPECT_EQ(c->GetSlotInstrument(1), 0u);
        EXPECT_FALSE(c->GetPresetManager()->IsPartGuiRebuildWanted());
        EXPECT_EQ(c->FindParamInterface(morphOfPart), nullptr);
        EXPECT_TRUE(c->GetSlotParamActions(1).mActions.empty());
        EXPECT_FALSE(c->HasReservedInternalParam(kReservedInternalMidiAssign, 1));
        EXPECT_EQ(mMapping->mCalls, (std::vector<std::string> {"unload 1 empty", "init 1"}));
        for (uint32_t binding : c->GetLiveSlot(1).mVst3ControllerBindings)
            EXPECT_EQ(binding, kNoParamId);

        EXPECT_FALSE(c->SetSlotInstrument(3, instrument)) << "no such slot";
    });
}

TEST_F(ControllerSlotInstrumentTest, AParameterFileThatDoesNotReadLeavesThePartAsItWasAndSaysSo)
{
    std::ofstream(mFolder / "Broken.xml") << "<rootnode><vst><param name=\"A\"";
    TestController* c = OpenRecording();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const uint32_t instrument = c->GetSlotInstrument(0);
        ASSERT_TRUE(c->SetSlotInstrument(1, instrument));
        BaseParameter* parameter = c->FindParamInterface(MakeSlotId(Id("Morph"), 1));
        mMapping->mCalls.clear();

        ParamsLogCapture log;
        CLog::GetInstance()->SetCategoryLevel("param", 0);
        c->mInstrumentName = "Broken";
        EXPECT_FALSE(c->SetSlotInstrument(1, 4242));
        const std::string path = (mFolder / "Broken.xml").string();
        EXPECT_EQ(log.Count("The parameter file '" + path + "' has not been parsed correctly"), 1);
        EXPECT_EQ(c->GetSlotInstrument(1), instrument);
        EXPECT_EQ(c->FindParamInterface(MakeSlotId(Id("Morph"), 1)), parameter);
        EXPECT_TRUE(mMapping->mCalls.empty()) << "the mapping tables stay";
    });
}

TEST_F(ControllerSlotInstrumentTest, OnlyASuccessfulReadOfThePartsParameterFileClearsTheReadMarkOfItsDescriptors)
{
    std::ofstream(mFolder / "Broken.xml") << "<rootnode><vst><param name=\"A\"";
    TestController* c = OpenRecording();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const uint32_t instrument = c->GetSlotInstrument(0);
        ParameterDescriptors* table = InstrumentParamDescArray::FindDescriptors(instrument);
        ASSERT_NE(table, nullptr);
        // Marks every descriptor of the instrument; answers how many there are.
        auto markAll = [&] {
            std::size_t count = 0;
            for (auto* list : {&table->mVstParamDescriptors, &table->mInternalParamDescriptors})
                for (ParamDescriptor& d : *list)
                {
                    d.mReadMarks |= kAwaitsParameterFileRead;
                    ++count;
                }
            return count;
        };
        auto marked = [&] {
            std::size_t count = 0;
            for (auto* list : {&table->mVstParamDescriptors, &table->mInternalParamDescriptors})
                for (const ParamDescriptor& d : *list)
                    count += (d.mReadMarks & kAwaitsParameterFileRead) != 0 ? 1 : 0;
            return count;
        };
        const std::size_t all = markAll();
        ASSERT_GT(all, 0u);

        // The instrument's file does not read: the marks stay.
        ParamsLogCapture log;
        c->mInstrumentName = "Broken";
        EXPECT_FALSE(c->SetSlotInstrument(1, instrument));
        EXPECT_EQ(c->GetSlotInstrument(1), 0u);
        EXPECT_EQ(marked(), all);

        // It reads: every descriptor of the instrument loses its mark.
        c->mInstrumentName.clear();
        ASSERT_TRUE(c->SetSlotInstrument(1, instrument));
        EXPECT_EQ(c->GetSlotInstrument(1), instrument);
        EXPECT_EQ(marked(), 0u);
    });
}

TEST_F(ControllerSlotInstrumentTest, ThePresetLoadersWorkerLoadsIntoTheSetItFillsUntilTheExchange)
{
    TestController* c = OpenRecording();
    ASSERT_NE(c, nullptr);
    auto* manager = dynamic_cast<Korvane::WrapperLib::PresetManager*>(c->GetPresetManager());
    ASSERT_NE(manager, nullptr);
    const uint32_t instrument = c->GetSlotInstrument(0);
    manager->SetFillingBackground(true);
    bool loaded = false;
    std::thread worker([&] {
        Korvane::JuceKorvaneLib::MarkPresetLoaderThread(true);
        loaded = c->SetSlotInstrument(1, instrument);
    });
    worker.join();
    manager->SetFillingBackground(false);
    EXPECT_TRUE(loaded);
    OnMessageThread([&] {
        EXPECT_EQ(c->GetSlotInstrument(1), 0u) << "the current set is untouched";
        EXPECT_EQ(c->GetBackgroundSlot(1).mInstrumentId, instrument);
        EXPECT_TRUE(std::find(mMapping->mCalls.begin(), mMapping->mCalls.end(), "unload 1") == mMapping->mCalls.end())
            << "the current mapping tables stay while loading";
        c->ExchangeBackgroundSlot(1, true);
        EXPECT_EQ(c->GetSlotInstrument(1), instrument);
        EXPECT_NE(c->FindParamInterface(MakeSlotId(Id("Morph"), 1)), nullptr);
    });
}

namespace
{
/// A controller whose maker folder lies in the test's folder.
class MakerFolderController : public TestController
{
public:
    std::string mMakerFolder;
    std::string GetMakerFolder() const override { return mMakerFolder; }
};

/// Writes a part instrument: the product's own without its mod-wheel parameter.
void WritePartInstrument(const std::filesystem::path& folder)
{
    std::ifstream in(folder / "Quartonyx Connect.xml");
    std::ofstream out(folder / "PartSynth.xml");
    for (std::string line; std::getline(in, line);)
        if (line.find("\"VST3_CtrlModWheel\"") == std::string::npos)
            out << line << "\n";
}

/// A MIDI definition that gives controller 1 (the mod wheel) to the part's parameter `index`.
std::string ModWheelDefinition(int index)
{
    return "<rootnode><midiconfig name=\"Generic\" factory=\"1\"><assignment controller=\"1\" channel=\"0\" "
           "paramid=\""
        + std::to_string(index) + "\"/></midiconfig></rootnode>";
}
} // namespace

TEST_F(ControllerSlotInstrumentTest, HostControllersOfTheMainInstrumentReachThePartThroughItsMidiDefinition)
{
    WritePartInstrument(mFolder);
    const std::filesystem::path maker = mFolder / "maker";
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, int>> files; // path under the maker folder, index
        uint32_t modWheel;                              // the binding's index in the part, or none
    };
    const Case cases[] = {
        {"no definition", {}, kNoParamId},
        {"installed definition", {{"PartSynth/resources/plugin.prefmidi.xml", 1}}, 1},
        {"the user's copy first",
         {{"PartSynth/tmp/plugin.prefmidi.xml", 0}, {"PartSynth/resources/plugin.prefmidi.xml", 1}},
         0},
        {"an index beyond the part's parameters", {{"PartSynth/resources/plugin.prefmidi.xml", 99999}}, kNoParamId},
    };
    auto* c = new MakerFolderController();
    c->mMakerFolder = maker.string() + "/";
    c->SetResourceFileNames("Quartonyx Connect");
    mControllers.push_back(c);
    ASSERT_EQ(c->initialize(nullptr), Steinberg::kResultOk);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        std::filesystem::remove_all(maker);
        for (const auto& [path, index] : k.files)
        {
            std::filesystem::create_directories((maker / path).parent_path());
            std::ofstream(maker / path) << ModWheelDefinition(index);
        }
        OnMessageThread([&] {
            // The part takes the instrument again: its bindings are made anew from the files there now.
            ASSERT_TRUE(c->SetSlotInstrument(1, 0));
            c->mInstrumentName = "PartSynth";
            ASSERT_TRUE(c->SetSlotInstrument(1, 60));
            c->mInstrumentName.clear();
            const auto& bindings = c->GetLiveSlot(1).mVst3ControllerBindings;
            EXPECT_EQ(bindings[6], k.modWheel == kNoParamId ? kNoParamId : MakeSlotId(k.modWheel, 1)) << "mod wheel";
            EXPECT_NE(bindings[0], kNoParamId) << "the part's own pitch bend";
        });
    }
}

TEST_F(ControllerSlotInstrumentTest, APartKeepsItsPreferencesInAFileOfItsOwn)
{
    WritePartInstrument(mFolder);
    TestController* c = OpenRecording();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const uint32_t instrument = c->GetSlotInstrument(0);
        ASSERT_TRUE(c->SetSlotInstrument(1, instrument));
        c->mInstrumentName = "PartSynth";
        ASSERT_TRUE(c->SetSlotInstrument(2, 60));
        const std::string main = c->GetLiveSlot(0).mPreferences.GetFilePath();
        const std::string first = c->GetLiveSlot(1).mPreferences.GetFilePath();
        const std::string second = c->GetLiveSlot(2).mPreferences.GetFilePath();
        EXPECT_NE(first, main) << "a part's preferences never overwrite the main instrument's";
        EXPECT_NE(second, main);
        EXPECT_NE(first, second);
        EXPECT_NE(second.find("/PartSynth/"), std::string::npos) << second;
    });
}

TEST_F(ControllerSlotInstrumentTest, APartsDescriptionDeclaresNeitherProcessorsNorMidiHelpers)
{
    WritePartInstrument(mFolder);
    TestController* c = OpenRecording();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        const std::size_t processors = ProcessorDescriptors::GetInstance()->GetDescriptors().size();
        const char* helper = "MIDI CC helper 1 [1]";
        c->mInstrumentName = "PartSynth";
        ASSERT_TRUE(c->SetSlotInstrument(1, 60)) << "its processor line names the main processor again";
        EXPECT_EQ(ProcessorDescriptors::GetInstance()->GetDescriptors().size(), processors);
        const ParameterDescriptors* part = InstrumentParamDescArray::FindDescriptors(60);
        ASSERT_NE(part, nullptr);
        EXPECT_FALSE(part->FindParamId(helper).has_value()) << "the host's MIDI helpers belong to the main instrument";
        EXPECT_TRUE(InstrumentParamDescArray::FindDescriptors(c->GetSlotInstrument(0))->FindParamId(helper));
        EXPECT_NE(c->FindParamInterface(MakeSlotId(Id("Morph"), 1)), nullptr);
    });
}
