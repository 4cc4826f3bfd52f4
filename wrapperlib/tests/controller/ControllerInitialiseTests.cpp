// Steps of initialise around the resource files: the preset database (the instruments of the GUI
// XML's "database" element, the database file in the presets root, the browser controller that
// comes out of it) and the MIDI controller choices of the controllers XML.

#include "controller/ControllerTestSupport.h"
#include <VST3/collaborators/ControllerInstances.h>
#include <VST3/presets/DatabaseInstrumentNames.h>
#include <VST3/keyboard/MidiControllerChoice.h>
#include <VST3/collaborators/ParamEditPath.h>

#include <Midi/OutputMidiManager.h>
#include <Params/Preferences.h>
#include <Preset/PresetManager.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <testing/HostileInputs.h>
#include <testing/LogCapture.h>
#include "lookandfeel/ALookAndFeel.h"
#include <PathFunctions.h>
#include <VST3/host/HostType.h>
#include <CLog.h>

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <optional>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::PresetBrowserController;

namespace
{
class OutputController;

class ControllerInitialiseTest : public ControllerFixture
{
protected:
    /// A product with its own MIDI output manager on an empty GUI XML and the test folder's
    /// presets, not yet initialised; the fixture owns it.
    OutputController* NewOutputController();
    std::string WriteGui(const std::string& text, const std::string& name = "layout_gui.xml")
    {
        const std::string path = (mFolder / name).string();
        std::ofstream(path) << text;
        return path;
    }
    /// Opens a controller on the given GUI XML with a presets root in the test folder.
    TestController* OpenWithGui(const std::string& guiPath)
    {
        std::filesystem::create_directories(mFolder / "presets");
        return Open([&](TestController& c) {
            c.SetGuiXml(guiPath);
            c.mPresetsRoot = (mFolder / "presets").string();
        });
    }
    static PresetBrowserController* Browser(TestController* c)
    {
        return c->GetPresetManager() != nullptr ? c->GetPresetManager()->FindPresetBrowserController() : nullptr;
    }
};

/// A product with a MIDI output manager of its own.
class OutputController : public TestController, private Korvane::WrapperLib::IOutputMidiOwner
{
public:
    Korvane::WrapperLib::OutputMidiManager* GetOutputMidiManagerForProcessing() override { return &mOutput; }

private:
    const Korvane::WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t id) const override
    {
        return BaseController::GetParamDescriptor(id);
    }
    Korvane::WrapperLib::ParamInterface* AddParamListener(uint32_t id, Korvane::WrapperLib::IParamListener* listener) override
    {
        return BaseController::AddParamListener(id, listener);
    }
    Korvane::WrapperLib::ParamInterface* GetParamInterface(uint32_t id) override { return FindParamInterface(id); }
    bool IsApplyingHostEdit(uint32_t id) const override { return GetEditPath().IsApplyingHostEdit(id); }
    std::string GetMidiControllerPreference() const override { return {}; }
    void MidiControllerChanged(const std::string&) override {}

public:
    Korvane::WrapperLib::OutputMidiManager mOutput {this, 1};
};

OutputController* ControllerInitialiseTest::NewOutputController()
{
    std::filesystem::create_directories(mFolder / "presets");
    auto* controller = new OutputController();
    mControllers.push_back(controller);
    controller->SetResourceFileNames("Quartonyx Connect");
    controller->SetGuiXml(WriteGui("<rootnode/>"));
    controller->mPresetsRoot = (mFolder / "presets").string();
    return controller;
}

/// A product whose browser creation makes nothing.
class NoBrowserController : public TestController
{
public:
    void CreatePresetBrowserController(const std::string&, const std::vector<std::string>&) override {}
};
} // namespace

TEST_F(ControllerInitialiseTest, InstrumentsOfTheGuiXmlReachTheBrowserWithTheDatabaseFile)
{
    struct Case
    {
        const char* layout;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"<rootnode/>", {"Quartonyx Connect"}},
        {"<rootnode><database/></rootnode>", {"Quartonyx Connect"}},
        {"<rootnode><database instruments=\"Quartonyx Connect,Tesserine\"/></rootnode>",
         {"Quartonyx Connect", "Tesserine"}},
        {"<?xml version=\"1.0\"?><rootnode><view/><database instruments=\"Tesserine\"/></rootnode>", {"Tesserine"}},
    };
    for (const Case& c : cases)
    {
        TestController* controller = OpenWithGui(WriteGui(c.layout));
        ASSERT_NE(controller, nullptr) << c.layout;
        PresetBrowserController* browser = Browser(controller);
        ASSERT_NE(browser, nullptr) << c.layout;
        EXPECT_EQ(browser->GetInstrumentNames(), c.names) << c.layout;
        EXPECT_EQ(browser->GetDatabasePath(), (mFolder / "presets" / "db.db3").string());
        EXPECT_FALSE(browser->DatabaseExisted());
        Close();
        // Initialise created the database file; the next case starts without one.
        EXPECT_TRUE(std::filesystem::remove(mFolder / "presets" / "db.db3")) << c.layout;
    }
}

TEST_F(ControllerInitialiseTest, AnUnknownInstrumentNameFailsInitialise)
{
    struct Case
    {
        const char* list;
        const char* unknown;
    };
    for (const Case& c : {Case {"Quartonyx Connect,Nowhere", "Nowhere"}, Case {"quartonyx connect", "quartonyx connect"},
                          Case {"Tesserine, Quartonyx Connect", " Quartonyx Connect"}})
    {
        QnxTest::LogCapture log({"internal", "init"});
        EXPECT_EQ(OpenWithGui(WriteGui(std::string("<rootnode><database instruments=\"") + c.list + "\"/></rootnode>")),
                  nullptr)
            << c.list;
        Close();
        EXPECT_EQ(log.Count(std::string("assert fail  => Error: Unknown instrument name '") + c.unknown + "' in gui xml. "),
                  1)
            << log.All();
    }
}

TEST_F(ControllerInitialiseTest, MissingResourcesAreNamedWithTheFoldersSearched)
{
    // A copy of the library outside its bundle: the host only sees initialise fail.
    QnxTest::LogCapture log({"description"});
    auto* controller = new TestController();
    mControllers.push_back(controller);
    controller->SetResourceFileNames("No Such Instrument");
    ::testing::internal::CaptureStderr();
    EXPECT_NE(controller->initialize(nullptr), Steinberg::kResultOk);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("No Such Instrument: its resources were not found (No Such Instrument.xml, looked in: "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("/Resources/"), std::string::npos) << said;
    EXPECT_EQ(log.Count("No Such Instrument: its resources were not found"), 1) << log.All();
}

TEST_F(ControllerInitialiseTest, EmptyPiecesOfTheInstrumentListAreSkipped)
{
    TestController* controller =
        OpenWithGui(WriteGui("<rootnode><database instruments=\",Quartonyx Connect,,\"/></rootnode>"));
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(Browser(controller), nullptr);
    EXPECT_EQ(Browser(controller)->GetInstrumentNames(), std::vector<std::string> {"Quartonyx Connect"});
    Close();
    // No instrument at all: a browser without a database.
    controller = OpenWithGui(WriteGui("<rootnode><database instruments=\"\"/></rootnode>"));
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(Browser(controller), nullptr);
    EXPECT_TRUE(Browser(controller)->GetInstrumentNames().empty());
    EXPECT_EQ(Browser(controller)->GetDatabasePath(), "");
}

TEST_F(ControllerInitialiseTest, AnExistingDatabaseFileIsNotedAndAMissingRootLeavesNoDatabase)
{
    std::filesystem::create_directories(mFolder / "presets");
    std::ofstream(mFolder / "presets" / "db.db3") << "x";
    TestController* controller = OpenWithGui(WriteGui("<rootnode/>"));
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(Browser(controller), nullptr);
    EXPECT_TRUE(Browser(controller)->DatabaseExisted());
    Close();
    // The existing file, no database, is kept beside as it was (a new database took its place).
    std::ifstream kept(mFolder / "presets" / "db.db3.damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x");

    // Without a presets root the browser gets no database file (never one relative to the
    // host's working folder).
    const std::string gui = WriteGui("<rootnode/>");
    controller = Open([&](TestController& c) { c.SetGuiXml(gui); });
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(Browser(controller), nullptr);
    EXPECT_EQ(Browser(controller)->GetDatabasePath(), "");
    EXPECT_FALSE(Browser(controller)->DatabaseExisted());
    EXPECT_EQ(Browser(controller)->GetInstrumentNames(), std::vector<std::string> {"Quartonyx Connect"});
}

TEST_F(ControllerInitialiseTest, AGuiXmlThatDoesNotReadCreatesNoBrowserButInitialiseGoesOn)
{
    const std::string missing = (mFolder / "absent_gui.xml").string();
    const std::string cases[] = {missing, WriteGui("<rootnode><unclosed></rootnode>", "broken_gui.xml"),
                                 WriteGui("<other/>", "foreign_gui.xml"), WriteGui("", "empty_gui.xml")};
    for (const std::string& path : cases)
    {
        QnxTest::LogCapture log({"init"});
        TestController* controller = OpenWithGui(path);
        ASSERT_NE(controller, nullptr) << path;
        EXPECT_EQ(Browser(controller), nullptr) << path;
        EXPECT_EQ(log.Count("GUI XML file not found for database initialization " + path), 1) << path;
        Close();
    }
}

TEST_F(ControllerInitialiseTest, ABrowserCreationThatMakesNothingFailsInitialise)
{
    QnxTest::LogCapture log({"internal"});
    const std::string gui = WriteGui("<rootnode/>");
    auto* controller = new NoBrowserController();
    controller->SetResourceFileNames("Quartonyx Connect");
    controller->SetGuiXml(gui);
    EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultFalse);
    controller->terminate();
    controller->release();
    EXPECT_EQ(log.Count("assert fail  => The preset Browser Controller hasn't been created yet"), 1);
}

TEST(DatabaseInstrumentNames, PiecesAreCheckedAgainstTheInstrumentTable)
{
    struct Case
    {
        const char* layout;
        bool known;
    };
    const Case cases[] = {
        {"<rootnode><database instruments=\"Tesserine,Quartonyx Connect\"/></rootnode>", true},
        {"<rootnode><database instruments=\"Tesserine, Quartonyx Connect\"/></rootnode>", false}, // no trimming
        {"<rootnode><database instruments=\"Tesserine,Nowhere\"/></rootnode>", false},
        {"<rootnode><database other=\"x\"/></rootnode>", true},
    };
    for (const Case& c : cases)
    {
        std::string text = c.layout;
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        const auto* root = document.first_node("rootnode");
        ASSERT_NE(root, nullptr);
        if (c.known)
            EXPECT_NO_THROW(ReadDatabaseInstrumentNames(*root)) << c.layout;
        else
            EXPECT_THROW(ReadDatabaseInstrumentNames(*root), Korvane::CException) << c.layout;
    }
}

TEST_F(ControllerInitialiseTest, WithoutAControllersFileTheMidiControllerChoiceIsNone)
{
    TestController* controller = Open();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->GetMidiControllerNames().empty());
    std::vector<std::string> items;
    OnMessageThread([&] { items = controller->GetParamDescriptor(Id("MIDI Controller")).GetItems(); });
    EXPECT_EQ(items, std::vector<std::string> {"None"});
}

TEST_F(ControllerInitialiseTest, TheControllersFileGivesTheMidiControllerChoices)
{
    auto items = [&](TestController* c) {
        std::vector<std::string> names;
        OnMessageThread([&] { names = c->GetParamDescriptor(Id("MIDI Controller")).GetItems(); });
        return names;
    };
    TestController* controller = nullptr;
    std::filesystem::create_directories(mFolder / "controllers");
    std::ofstream(mFolder / "controllers" / "controllers.prefmidi.xml")
        << "<?xml version=\"1.0\"?><rootnode><defaultcontroller name=\"Keys A\"/>"
           "<controller name=\"Keys A\" midiname=\"a\"/><controller name=\"Keys B\" midiname=\"b\"/></rootnode>";
    // With controllers the preset browser is set up too: it needs the GUI XML.
    controller = OpenWithGui(WriteGui("<rootnode/>"));
    ASSERT_NE(controller, nullptr);
    const std::vector<std::string> names = controller->GetMidiControllerNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Keys B"), names.end());
    EXPECT_EQ(items(controller), names);
}

namespace
{
struct BusSeen
{
    std::string name;
    int32_t channels;
    int32_t type;
    bool operator==(const BusSeen& o) const { return name == o.name && channels == o.channels && type == o.type; }
};
std::ostream& operator<<(std::ostream& out, const BusSeen& bus)
{
    return out << bus.name << "/" << bus.channels << "/" << bus.type;
}
std::vector<BusSeen> Buses(TestController* c, Steinberg::Vst::MediaType media, Steinberg::Vst::BusDirection direction)
{
    std::vector<BusSeen> seen;
    for (Steinberg::int32 i = 0; i < c->getBusCount(media, direction); ++i)
    {
        Steinberg::Vst::BusInfo info {};
        EXPECT_EQ(c->getBusInfo(media, direction, i, info), Steinberg::kResultOk);
        std::string name;
        for (const Steinberg::Vst::TChar* p = info.name; *p != 0; ++p)
            name += static_cast<char>(*p);
        seen.push_back({name, info.channelCount, info.busType});
        EXPECT_EQ(info.flags & Steinberg::Vst::BusInfo::kDefaultActive, Steinberg::Vst::BusInfo::kDefaultActive);
    }
    return seen;
}
} // namespace

TEST_F(ControllerInitialiseTest, BusesFollowTheMainProcessorsDescriptionAndTheWrapper)
{
    using namespace Steinberg::Vst;
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    // The product's processor takes no audio in and gives no events out.
    EXPECT_EQ(Buses(c, kAudio, kOutput), (std::vector<BusSeen> {{"Stereo Out", 2, kMain}}));
    EXPECT_EQ(Buses(c, kEvent, kInput), (std::vector<BusSeen> {{"Midi In", 16, kMain}}));
    EXPECT_TRUE(Buses(c, kAudio, kInput).empty());
    EXPECT_TRUE(Buses(c, kEvent, kOutput).empty());

    struct Case
    {
        uint32_t inputs;
        uint32_t aux;
        bool eventOut;
        const char* host;
        std::vector<BusSeen> audioIn;
        std::vector<BusSeen> eventOutBuses;
    };
    const std::vector<Case> cases {
        {2, 0, false, "", {{"Stereo In", 2, kMain}}, {}},
        {2, 2, false, "", {{"Stereo In", 2, kMain}, {"Sidechain", 2, kAux}}, {}},
        {0, 2, false, "", {{"Sidechain", 2, kAux}}, {}},
        {2, 2, false, "VST2 Wrapper", {{"Stereo In", 2, kMain}, {"Sidechain", 2, kMain}}, {}},
        {0, 1, false, "Standalone Korvane", {{"Sidechain", 2, kMain}}, {}},
        {2, 1, false, "Standalone Korvane", {{"Stereo In", 2, kMain}, {"Sidechain", 2, kAux}}, {}},
        {0, 1, false, "Korvane AAX Wrapper", {{"Sidechain", 1, kAux}}, {}},
        {0, 0, true, "", {}, {{"Midi Out", 0, kMain}}},
    };
    for (const Case& k : cases)
    {
        OnMessageThread([&] {
            c->removeAudioBusses();
            c->removeEventBusses();
            c->SetHostKind(k.host);
            Korvane::Processor::Info_V5 info;
            info.mInputNumber = k.inputs;
            info.mAuxInputNumber = k.aux;
            info.mBlockEventOutput = k.eventOut;
            c->GetBuses().AddProcessorBuses(info);
        });
        EXPECT_EQ(Buses(c, kAudio, kInput), k.audioIn) << k.inputs << " " << k.aux << " " << k.host;
        EXPECT_EQ(Buses(c, kEvent, kOutput), k.eventOutBuses) << k.host;
    }
    OnMessageThread([&] { c->SetHostKind(""); });
}

TEST_F(ControllerInitialiseTest, AProcessorLibraryThatDoesNotLoadFailsInitialiseAndTheInstanceRecovers)
{
    const std::filesystem::path library = mFolder / "libquartonyxeditorProcessor.so";
    std::ofstream(library, std::ios::trunc) << "not a shared library";
    auto* c = new TestController();
    c->SetResourceFileNames("Quartonyx Connect");
    {
        QnxTest::LogCapture log({"init"});
        EXPECT_EQ(c->initialize(nullptr), Steinberg::kResultFalse);
        EXPECT_EQ(log.Count("mPlugInsManager->LoadPlugInsFactories() failed: BaseController:"), 1) << log.All();
        EXPECT_EQ(log.Count("Out : BaseController:"), 0);
    }
    // Nothing half-built is left for the host: no parameters, no engine, not initialised.
    EXPECT_FALSE(c->IsInitialized());
    EXPECT_EQ(c->GetHostParameterCount(), 0u);
    EXPECT_EQ(c->GetProcessors().Manager(), nullptr);
    EXPECT_EQ(c->terminate(), Steinberg::kResultOk);
    EXPECT_EQ(ControllerInstances::GetInitializedCount(), 0u);

    // The same instance initialises again once the library is back.
    std::filesystem::copy_file(QNX_PROCESSOR_LIBRARY, library, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(c->initialize(nullptr), Steinberg::kResultOk);
    EXPECT_TRUE(c->IsInitialized());
    EXPECT_NE(c->GetProcessors().Manager(), nullptr);
    EXPECT_GT(c->GetHostParameterCount(), 0u);
    EXPECT_EQ(c->terminate(), Steinberg::kResultOk);
    c->release();
}

TEST_F(ControllerInitialiseTest, TheFirstEditorNotInitialiseMakesTheSharedLookAndFeelTheDefault)
{
    // Asked only once the answer no longer matters: asking makes the toolkit's desktop, which opens
    // the X display that initialise must leave alone.
    auto isDefault = [&] {
        bool shared = false;
        OnMessageThread([&] {
            shared = Korvane::JuceKorvaneLib::ALookAndFeel::IsCreated()
                && &juce::LookAndFeel::getDefaultLookAndFeel() == Korvane::JuceKorvaneLib::ALookAndFeel::GetInstance();
        });
        return shared;
    };
    QnxTest::LogCapture log({"gui", "init", "description"});
    TestController* first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(log.Count("JUCE INITIALIZE GUI"), 1);
    EXPECT_EQ(log.Count("VST3 64 bits"), 1); // the build's own pointer width, x86-64 here
    EXPECT_EQ(log.Count("VST3 32 bits"), 0);
    EXPECT_EQ(log.Count("In : BaseController:"), 1);
    EXPECT_EQ(log.Count("Out : BaseController:"), 1);
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(log.Count("JUCE INITIALIZE GUI"), 1);
    EXPECT_EQ(log.Count("JUCE already initialized, 1 running."), 1);
    EXPECT_EQ(log.Count("JUCE already initialized, 2 running."), 1);
    EXPECT_FALSE(Korvane::JuceKorvaneLib::ALookAndFeel::IsCreated() && isDefault());
    // The first editor makes it the default.
    Steinberg::IPlugView* view = first->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(isDefault());
    view->release();
    // The last instance gives the toolkit its own default back.
    Close();
    EXPECT_FALSE(isDefault());
}

TEST_F(ControllerInitialiseTest, TheControllerListensToEveryReservedParameterOfItsInstrument)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const IParamListener* self = static_cast<IParamListener*>(c);
    std::size_t checked = 0;
    OnMessageThread([&] {
        const auto listens = [&](const char* name, uint32_t count) {
            const auto id = c->FindParamId(name);
            if (!id)
                return;
            for (uint32_t k = 0; k < count; ++k)
                if (c->FindParamInterface(*id + k) != nullptr)
                {
                    EXPECT_NE(self->FindListenedRegistry(*id + k), nullptr) << name << " + " << k;
                    ++checked;
                }
        };
        for (const char* name : ProductParamNames)
            listens(name, std::string(name) == "KeyboardNote1" || std::string(name) == "NoteColor1" ? 128 : 1);
        for (const char* name : ReservedVstParamNames)
            listens(name, 1);
        for (const char* name : ReservedInternalParamNames)
            listens(name, 1);
    });
    // The instrument's own reserved parameters are among them (the keyboard's controls, the
    // MIDI controller choice).
    EXPECT_GE(checked, 10u);
    // An ordinary parameter is not listened to.
    OnMessageThread([&] { EXPECT_EQ(self->FindListenedRegistry(Id("Morph")), nullptr); });
}

// The pick-up mode comes from the preferences (silently, or the parameter's default "Scale"
// without a file) and holds from initialise on: a plug-in whose editor never opens picks its
// controllers up as the editor would, instead of under "None".
TEST_F(ControllerInitialiseTest, ThePickUpModeOfThePreferencesHoldsWithoutAnEditor)
{
    using namespace Korvane::JuceKorvaneLib;
    struct Case
    {
        const char* what;
        std::optional<float> stored; // none: no preferences file
        int32_t mode;
        bool firstTurnMoves;
    };
    const Case cases[] = {
        {"no preferences file", std::nullopt, kTakeoverScale, false},
        {"None", 0.0f, kTakeoverNone, true},
        {"Hook", 0.5f, kTakeoverHook, false},
        {"Scale", 1.0f, kTakeoverScale, false},
    };
    const std::filesystem::path file = mFolder / "home" / "Quartonyx Connect" / "plugin.pref.xml";
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        std::filesystem::remove(file);
        if (k.stored)
        {
            Preferences preferences;
            preferences.SetExactFilePath(file.string());
            preferences.SetParamValue("MIDITakeOverMode", *k.stored);
            ASSERT_TRUE(preferences.Save());
        }
        TestController* c = Open();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetGlobalTakeoverMode(), k.mode);
        // The first turn of a controller learnt on Morph, from the host's MIDI mapping.
        const uint32_t morph = Id("Morph");
        const uint32_t first = InstrumentParamDescArray::GetFirstMIDICCHelperVstIndex(c->GetSlotInstrument(0));
        ASSERT_NE(first, kNoParamId);
        float before = -1.0f, after = -1.0f;
        OnMessageThread([&] {
            ASSERT_TRUE(c->SetMIDICCAssigned(static_cast<int32_t>(morph), 20, 0, false, true));
            before = c->GetParamFloatValue(morph);
            ASSERT_EQ(c->setParamNormalized(first + 20, 100.0f / 127.0f), Steinberg::kResultOk);
            after = c->GetParamFloatValue(morph);
        });
        if (k.firstTurnMoves)
            EXPECT_NEAR(after, 100.0f / 127.0f, 1e-6f);
        else
            EXPECT_EQ(after, before) << "the first turn only tells where the controller stands";
        Close();
    }
}

TEST(MidiControllerChoice, RememberedConnectedAndCurrentNames)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        Names connected;
        const char* remembered;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "", "Generic MIDI Controller"},
        {{}, "Generic 9 Knobs", "Generic 9 Knobs"},
        {{}, "Generic 9 Knobs + 9 Faders", "Generic 9 Knobs + 9 Faders"},
        {{}, "Keys A", "Generic MIDI Controller"},
        {{}, "generic 9 knobs", "Generic MIDI Controller"},
        {{"Keys A"}, "Keys B", "Keys A"},
        {{"Keys A", "Keys B"}, "", "Keys A"},
        {{"Keys A", "Keys B"}, "Keys B", "Current"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMidiController(c.connected, c.remembered, "Current"), c.expected)
            << c.remembered << " with " << c.connected.size() << " connected";
}

TEST_F(ControllerInitialiseTest, TheChosenMidiControllerIsSetAtItsPlaceInTheChoiceList)
{
    std::filesystem::create_directories(mFolder / "controllers");
    std::ofstream(mFolder / "controllers" / "controllers.prefmidi.xml")
        << "<?xml version=\"1.0\"?><rootnode><defaultcontroller name=\"Keys A\"/><controller name=\"Keys A\"/>"
           "<controller name=\"Generic MIDI Controller\"/><controller name=\"Pad\"/></rootnode>";
    TestController* c = OpenWithGui(WriteGui("<rootnode/>"));
    ASSERT_NE(c, nullptr);
    // No keyboard is connected and nothing is remembered: the generic controller.
    EXPECT_EQ(c->GetChosenMidiController(), "Generic MIDI Controller");
    std::vector<std::string> items;
    float value = -1.0f;
    OnMessageThread([&] {
        items = c->GetParamDescriptor(Id("MIDI Controller")).GetItems();
        value = c->GetParamFloatValue(Id("MIDI Controller"));
    });
    const auto at = std::find(items.begin(), items.end(), "Generic MIDI Controller");
    ASSERT_NE(at, items.end());
    ASSERT_GT(items.size(), 1u);
    EXPECT_FLOAT_EQ(value, static_cast<float>(at - items.begin()) / static_cast<float>(items.size() - 1));
    const auto session = nlohmann::json::parse(c->GetPresetManager()->GetSessionData());
    EXPECT_EQ(session["session_data"]["Controller"], "Generic MIDI Controller");
}

TEST_F(ControllerInitialiseTest, ControllersWithoutAPresetBrowserLeaveItsSetUpToTheProduct)
{
    std::filesystem::create_directories(mFolder / "controllers");
    std::ofstream(mFolder / "controllers" / "controllers.prefmidi.xml")
        << "<?xml version=\"1.0\"?><rootnode><defaultcontroller name=\"Keys A\"/><controller name=\"Keys A\"/></rootnode>";
    QnxTest::LogCapture log({"init"});
    EXPECT_NE(OpenWithGui((mFolder / "absent_gui.xml").string()), nullptr);
    EXPECT_EQ(log.Count("No preset browser controller to set up after the MIDI controllers"), 1) << log.All();
}

TEST_F(ControllerInitialiseTest, SessionDataDescribesTheInstance)
{
    TestController* c = OpenWithGui(WriteGui("<rootnode/>"));
    ASSERT_NE(c, nullptr);
    const auto session = nlohmann::json::parse(c->GetPresetManager()->GetSessionData());
    ASSERT_EQ(session.size(), 1u);
    const auto& data = session.at("session_data");
    EXPECT_EQ(data.at("AppName"), "Quartonyx Connect");
    EXPECT_EQ(data.at("Version_Id"), "3.1.1.1188");
    EXPECT_EQ(data.at("wrapper"), "");
    // A host that no rule names goes by the file name of its program.
    const uint32_t hostType = GetCurrentHostType();
    EXPECT_EQ(data.at("host"),
              hostType != 0 ? GetHostTypeName(hostType) : Korvane::GetFileName(Korvane::GetHostFullPath()));
    EXPECT_EQ(data.at("Controller"), "");
    EXPECT_EQ(data.at("is_64"), true);
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder / "presets" / "db.db3"));
}

TEST(HostTypeName, NamesOfHostCodes)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {9, "Quartonyx Connect"}, {21, "reaper"}, {4, "Live"}, {3, "Live 8."}, {0, ""}, {5, ""}, {1000, ""}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(GetHostTypeName(code), name) << code;
}

TEST_F(ControllerInitialiseTest, ADefinitionsFileThatDoesNotReadLeavesNoDefinitionsAndThePlugInOpens)
{
    // An integer attribute that is no number: the load failed and so did initialise.
    std::filesystem::create_directories(mFolder / "controllers");
    std::ofstream(mFolder / "controllers" / "controllers.prefmidi.xml") << QnxTest::ReadHostileInput("midictrl_integer_attribute_not_a_number.xml");
    OutputController* controller = NewOutputController();
    QnxTest::LogCapture log({"midi", "controllers"});
    ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk) << log.All();
    EXPECT_EQ(log.Count("The MIDI controller definitions cannot be read: "), 1) << log.All();
    EXPECT_GE(log.Count("controllers.prefmidi.xml:1: controller: patchid_setvalues: expected an integer, got ''"), 1)
        << log.All();
    EXPECT_TRUE(controller->mOutput.GetControllers().empty());
}

TEST_F(ControllerInitialiseTest, TheOutputDefinitionsTakeTheCurrentLayoutAndListenToWhatTheyActOn)
{
    std::filesystem::create_directories(mFolder / "controllers");
    std::ofstream(mFolder / "controllers" / "controllers.prefmidi.xml")
        << "<?xml version=\"1.0\"?><rootnode><defaultcontroller name=\"Keys A\"/><controller name=\"Keys A\" "
           "midiname=\"Keys A Port\"><action type=\"set_value\" version=\"1\" param=\"Vco1_Pw\" itemid=\"1\"/></controller></rootnode>";
    ASSERT_NE(Open(), nullptr);
    const uint32_t coarse = Id("Vco1_Coarse");
    Close();
    OutputController* controller = NewOutputController();
    // The layout the assignment manager holds when initialise reaches the output definitions.
    Korvane::JuceKorvaneLib::MidiAssignmentConfig layout;
    layout.SetName("Keys A");
    layout.factory = true;
    layout.nrpnAssignments[16384 + 40] = {true, static_cast<int32_t>(coarse)};
    controller->AddMIDIConfig({"Keys A", true}, layout, true);
    controller->SelectMIDILayout("Keys A");
    QnxTest::LogCapture log({"internal"});
    ASSERT_EQ(controller->initialize(nullptr), Steinberg::kResultOk) << log.All();

    const Korvane::WrapperLib::SMidiController& keys = controller->mOutput.FindController("Keys A");
    ASSERT_EQ(keys.mParamActions.count(coarse), 1u);
    EXPECT_EQ(keys.mParamActions.at(coarse).mItemId, 16384u + 40u);
    EXPECT_NE(controller->mOutput.FindListenedRegistry(Id("Vco1_Pw")), nullptr);
    EXPECT_NE(controller->mOutput.FindListenedRegistry(coarse), nullptr);
}

namespace
{
/// The host application a host hands to initialise: only its name is asked for.
class NamedHost : public Steinberg::Vst::IHostApplication
{
public:
    explicit NamedHost(const char* name) : mName(name) {}
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        Steinberg::UString(name, 128).fromAscii(mName);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IHostApplication)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IHostApplication::iid, Steinberg::Vst::IHostApplication)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    const char* mName;
};
} // namespace

TEST_F(ControllerInitialiseTest, TheHostsStandardOutputStaysTheHostsInEveryHost)
{
    // The maker's standalone host is a host like any other: a log file that opens after the
    // instance does must not take the process's standard output.
    int run = 0;
    for (const char* name : {"Standalone Korvane", "Some Host"})
    {
        NamedHost host(name);
        TestController* c = Open({}, &host);
        ASSERT_NE(c, nullptr) << name;
        const std::string file = (mFolder / ("instance" + std::to_string(++run) + ".log")).string();
        std::ofstream(mFolder / "log.conf") << "OutputFile " << file << "\nExtendedFilename 0\n";
        CLog::GetInstance()->LoadConfFile((mFolder / "log.conf").string(), false, true);
        ASSERT_TRUE(CLog::GetInstance()->IsFileOpen()) << name;
        EXPECT_FALSE(CLog::GetInstance()->IsStandardOutputRedirected()) << name;
        ::testing::internal::CaptureStdout();
        std::cout << "printed by the host" << std::flush;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "printed by the host") << name;
        Close();
    }
}
