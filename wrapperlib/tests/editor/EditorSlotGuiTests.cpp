// The GUIs of the parts: built into their place of the main GUI with their toolbar and settings
// panel moved there, given back and removed again, and the part signals of the GUI root.

#include "controller/ControllerTestSupport.h"
#include "editor/EditorTestSupport.h"
#include "params/ParamsLogCapture.h"

#include <DeclarativeUI/AFont.h>
#include <DeclarativeUI/SignalConnector.h>
#include <GUI/JucedUIBuilder.h>
#include <GUI/JucedViewComp.h>
#include "images/KorvaneImageManager.h"
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <Samples/ISamplesManager.h>
#include <actions/ParamActionRegistry.h>
#include <actions/SamplesManager.h>
#include <dialogs/SampleMissingPopup.h>
#include <widgets/tooltips/MessageManager.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

using namespace ControllerTest;
using namespace Steinberg;
using Korvane::JuceKorvaneLib::DeclarativeUI::SignalConnector;
using Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent;
using Korvane::WrapperLib::JucedViewComp;

namespace
{
/// The main layout: a place for part 1 with its toolbar place, bottom bar and settings place.
std::string MainLayout(int toolbarPlaceWidth, const std::string& extra = "")
{
    return "<rootnode><components x=\"0\" y=\"0\" w=\"800\" h=\"600\">"
           "<smartcomponent title=\"Slot 1 View\" x=\"0\" y=\"100\" w=\"600\" h=\"400\"/>"
           "<smartcomponent title=\"Slot 1 Toolbar_Specific\" x=\"0\" y=\"0\" w=\""
        + std::to_string(toolbarPlaceWidth)
        + "\" h=\"40\"/>"
          "<smartcomponent title=\"Toolbar_bottom_BG\" x=\"0\" y=\"560\" w=\"800\" h=\"40\"/>"
          "<smartcomponent title=\"Settings Slot 1 Content\" x=\"600\" y=\"100\" w=\"200\" h=\"50\"/>"
        + extra + "</components></rootnode>";
}

/// A part's layout: a toolbar of two 60-pixel buttons inside its toolbar file, a settings
/// panel, a message manager and a knob on a parameter of the part.
constexpr const char* kPartLayout =
    "<rootnode><components x=\"0\" y=\"0\" w=\"600\" h=\"400\">"
    "<smartcomponent title=\"toolbarfile\" x=\"0\" y=\"0\" w=\"600\" h=\"30\">"
    "<smartcomponent title=\"Toolbar_Specific\" x=\"10\" y=\"0\" w=\"200\" h=\"30\">"
    "<smartcomponent title=\"B1\" x=\"0\" y=\"0\" w=\"60\" h=\"30\"/>"
    "<smartcomponent title=\"B2\" x=\"60\" y=\"0\" w=\"60\" h=\"30\"/>"
    "</smartcomponent></smartcomponent>"
    "<smartcomponent title=\"Settings_Content_Fixed\" x=\"0\" y=\"40\" w=\"300\" h=\"200\">"
    "<smartcomponent title=\"settingsPanel\" x=\"0\" y=\"0\" w=\"150\" h=\"120\"/>"
    "</smartcomponent>"
    "<knob title=\"Part Morph\" param=\"Morph\" x=\"300\" y=\"100\" w=\"60\" h=\"60\"/>"
    "</components></rootnode>";

/// The splash picture of the product's instrument.
const std::string kSplash = "images/instrument_splash/Quartonyx Connect.jpg";

class EditorSlotGuiTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!EditorTests::PrepareDisplay())
            GTEST_SKIP() << "no X display";
        std::ofstream(mFolder / "TestPart_gui.xml") << kPartLayout;
    }
    /// A controller with the main layout, its GUI loaded and the product's instrument in part 1.
    TestController* OpenWithGui(int toolbarPlaceWidth = 400, const std::string& extra = "")
    {
        std::ofstream(mFolder / "Quartonyx Connect_gui.xml", std::ios::trunc) << MainLayout(toolbarPlaceWidth, extra);
        TestController* c = Open();
        if (c == nullptr)
            return nullptr;
        OnMessageThread([&] {
            c->CreateSlotParams(1, c->GetSlotInstrument(0));
            EXPECT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError();
        });
        return c;
    }
    static SmartComponent* Find(TestController* c, const std::string& name)
    {
        return c->GetViewComp()->GetChildComponent(name, true);
    }
    static float GuiVisibleOfPart(TestController* c)
    {
        const auto id = c->GetReservedParamId(1, "GUI Visible");
        return id ? c->GetParamFloatValue(*id) : -1.0f;
    }
};
} // namespace

TEST_F(EditorSlotGuiTest, APartGuiTakesItsPlaceMovesItsToolbarAndSettingsAndGivesThemBackWhenUnloaded)
{
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ASSERT_TRUE(c->LoadSlotGui(1, "TestPart", false, false));
        EXPECT_FALSE(c->GetGuiState().IsSlotGuiReloading(1));
        SmartComponent* holder = Find(c, "Slot 1 View");
        ASSERT_NE(holder, nullptr);
        SmartComponent* view = holder->GetChildComponent("Slot 1 View Comp", false);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getParentComponent(), holder);
        EXPECT_EQ(view->getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
        EXPECT_NE(view->GetChildComponent("Part Morph", true), nullptr);
        ASSERT_TRUE(c->GetGuiState().HasSlotUIBuilder(1));
        EXPECT_EQ(c->GetSlotUIBuilder(1).GetShared().FindComponent("View Component"), c->GetViewComp())
            << "the part's layout can reach the main GUI";

        // The toolbar sits right-aligned in its place: 400 - 120 - 30 / 4 = 273, (40 - 30) / 2 = 5.
        SmartComponent* place = Find(c, "Slot 1 Toolbar_Specific");
        SmartComponent* toolbar = place->GetChildComponent("Toolbar_Specific", false);
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(toolbar->getParentComponent(), place);
        EXPECT_EQ(toolbar->getBounds(), juce::Rectangle<int>(273, 5, 120, 30));
        EXPECT_EQ(view->GetChildComponent("Toolbar_Specific", true), nullptr);

        // The settings panel fills the width of its place, which takes the panel's height.
        SmartComponent* settings = Find(c, "Settings Slot 1 Content");
        SmartComponent* panel = settings->GetChildComponent("settingsPanel", false);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(settings->getHeight(), 120);
        EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 200, 120));

        EXPECT_TRUE(c->GetGuiState().IsSlotGuiVisible(1));
        EXPECT_FLOAT_EQ(GuiVisibleOfPart(c), 1.0f);

        // A connection from the root to a part's component goes with the part.
        SignalConnector connector(*c->GetViewComp(), *panel);
        ASSERT_TRUE(connector.CheckConnection("SlotLoaded", "CloseComponentVoid"));

        EXPECT_TRUE(c->UnloadSlotGui(1, true)) << "answers the previous visibility";
        EXPECT_FALSE(c->GetGuiState().HasSlotUIBuilder(1));
        EXPECT_TRUE(holder->GetChildEntries().empty());
        EXPECT_EQ(holder->getNumChildComponents(), 0);
        EXPECT_EQ(place->GetChildComponent("Toolbar_Specific", false), nullptr);
        EXPECT_EQ(settings->GetChildComponent("settingsPanel", false), nullptr);
        EXPECT_FALSE(c->GetGuiState().IsSlotGuiVisible(1));
        EXPECT_FLOAT_EQ(GuiVisibleOfPart(c), 0.0f);
        for (const auto& [key, connection] : c->GetViewComp()->GetConnections())
            EXPECT_NE(key.slotOwner, static_cast<const void*>(panel)) << key.signalName;
        c->GetViewComp()->SlotLoaded(); // nothing left to call

        // Unloading again only clears the flags.
        EXPECT_FALSE(c->UnloadSlotGui(1, false));
    });
}

TEST_F(EditorSlotGuiTest, AToolbarNarrowerThanItsPlaceFitsAndAWiderOneIsPlacedButFailsTheLoad)
{
    struct Case
    {
        int mPlaceWidth;
        bool mLoaded;
        int mX;
    };
    for (const Case& k : {Case {400, true, 273}, Case {200, true, 73}, Case {199, false, 72}})
    {
        SCOPED_TRACE(k.mPlaceWidth);
        TestController* c = OpenWithGui(k.mPlaceWidth);
        ASSERT_NE(c, nullptr);
        OnMessageThread([&] {
            ParamsLogCapture log;
            EXPECT_EQ(c->LoadSlotGui(1, "TestPart", false, false), k.mLoaded);
            SmartComponent* toolbar = Find(c, "Slot 1 Toolbar_Specific")->GetChildComponent("Toolbar_Specific", false);
            ASSERT_NE(toolbar, nullptr) << "placed in every case";
            EXPECT_EQ(toolbar->getX(), k.mX);
            EXPECT_EQ(log.Count("Error when loading specific toolbar - w:200 must be < " + std::to_string(k.mPlaceWidth)),
                      k.mLoaded ? 0 : 1);
            c->UnloadSlotGui(1, true);
        });
        Close();
    }
}

TEST_F(EditorSlotGuiTest, APartWithoutAPlaceInTheMainGuiIsNotBuiltAndTheOtherPartStays)
{
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        ASSERT_TRUE(c->LoadSlotGui(1, "TestPart", false, false));
        ParamsLogCapture log;
        EXPECT_FALSE(c->LoadSlotGui(2, "TestPart", false, false));
        EXPECT_EQ(log.Count("The GUI file does not contain any instrument View"), 1);
        EXPECT_FALSE(c->GetGuiState().HasSlotUIBuilder(2));
        EXPECT_TRUE(c->GetGuiState().HasSlotUIBuilder(1));
        EXPECT_FALSE(c->LoadSlotGui(1, "NoSuchPart", false, false)) << "no layout file";
        EXPECT_TRUE(c->GetGuiState().HasSlotUIBuilder(1)) << "a missing file leaves the part's GUI as it is";
    });
}

TEST_F(EditorSlotGuiTest, BuildingAPartEmitsTheRootsSignalsAndRebuildsOnlyForAnotherInstrument)
{
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    std::vector<std::string> events; // message thread only
    const Korvane::WrapperLib::JucedUIBuilder* builder = nullptr;
    auto loaded = [&] { return std::find(events.begin(), events.end(), "loaded") != events.end(); };
    OnMessageThread([&] {
        JucedViewComp* root = c->GetViewComp();
        root->CurrentSlotEdited.connect([&](int slot) { events.push_back("edited " + std::to_string(slot)); });
        root->SlotLoaded.connect([&] { events.push_back("loaded"); });
        root->CurrentGuiVariation.connect([&](const std::string& s) { events.push_back("variation " + s); });
        root->CurrentGuiBuildInvalid.connect([&] { events.push_back("invalid"); });

        // The splash is the instrument's own picture, named as the instrument table names it.
        c->mInstrumentName = "TestPart";
        c->BuildSlotGui(1);
    });
    ASSERT_TRUE(WaitFor(loaded));
    OnMessageThread([&] {
        EXPECT_EQ(events, (std::vector<std::string> {"edited 1", "variation " + kSplash, "loaded", "variation "}));
        EXPECT_EQ(c->GetGuiState().SlotGuiName(1), "TestPart");
        builder = &c->GetSlotUIBuilder(1);

        events.clear();
        c->BuildSlotGui(1);
        EXPECT_EQ(events, (std::vector<std::string> {"edited 1", "loaded", "variation "}))
            << "the same instrument keeps its GUI, told at once";
        EXPECT_EQ(&c->GetSlotUIBuilder(1), builder);
        events.clear();
        c->mInstrumentName = "NoSuchPart";
    });
    // An instrument without a layout: the failure is told to the GUI and nothing escapes.
    ParamsLogCapture log;
    OnMessageThread([&] { c->BuildSlotGui(1); });
    ASSERT_TRUE(WaitFor(loaded));
    OnMessageThread([&] {
        EXPECT_EQ(events,
                  (std::vector<std::string> {"edited 1", "variation " + kSplash, "loaded", "variation ", "invalid"}));
        EXPECT_EQ(log.Count("Building gui failed for NoSuchPart"), 1);
        EXPECT_FALSE(c->GetGuiState().HasSlotUIBuilder(1));
        EXPECT_EQ(c->GetGuiState().SlotGuiName(1), "");

        // Nothing happens for a slot without an instrument or out of range.
        events.clear();
        c->BuildSlotGui(2);
        c->BuildSlotGui(7);
        EXPECT_TRUE(events.empty());
    });
}

TEST_F(EditorSlotGuiTest, ASwapOfThePartsSetsOnTheLoadersWorkerLeavesItsGuiToTheMessageThread)
{
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadSlotGui(1, "TestPart", false, false)); });
    // The message thread is held while the worker swaps, so that nothing of the GUI can run there.
    std::promise<void> blocked, swapped, checked;
    bool builderAfterSwap = false;
    ASSERT_TRUE(mMessageThread->Post([&] {
        blocked.set_value();
        swapped.get_future().wait();
        builderAfterSwap = c->GetGuiState().HasSlotUIBuilder(1);
        checked.set_value();
    }));
    blocked.get_future().wait();
    std::thread worker([&] {
        c->SwapSlotParamSets(1);
        swapped.set_value();
    });
    worker.join();
    checked.get_future().wait();
    EXPECT_TRUE(builderAfterSwap) << "the worker did not touch the GUI";
    Drain();
    OnMessageThread([&] {
        EXPECT_FALSE(c->GetGuiState().HasSlotUIBuilder(1)) << "the message thread unloaded it";
        EXPECT_EQ(Find(c, "Slot 1 View")->getNumChildComponents(), 0);
    });
}

TEST_F(EditorSlotGuiTest, WithoutAPresetBrowserOrASidePanelThePartFailsQuietly)
{
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        // A light build needs the side panel's layout; without it nothing is shown.
        EXPECT_FALSE(c->LoadSlotGui(1, "TestPart", true, false));
        EXPECT_FALSE(c->GetGuiState().IsSlotGuiVisible(1));
        c->UnloadSlotGui(1, true);

        // The preset side calls BuildSlotGui: a missing preset browser is told to the GUI and
        // does not escape.
        std::vector<std::string> events;
        c->GetViewComp()->CurrentGuiBuildInvalid.connect([&] { events.push_back("invalid"); });
        c->GetPresetManager()->SetPresetBrowserController(nullptr);
        c->mInstrumentName = "TestPart";
        ParamsLogCapture log;
        EXPECT_NO_THROW(c->BuildSlotGui(1));
        EXPECT_EQ(events, (std::vector<std::string> {"invalid"}));
        EXPECT_EQ(log.Count("The preset Browser Controller hasn't been created yet"), 1);
        EXPECT_FALSE(c->GetGuiState().HasSlotUIBuilder(1));
    });
}

// The splash shows for its time while the message thread serves its other events: the build
// returns at once (it runs no loop of its own) and the part is built from a timer afterwards.
TEST_F(EditorSlotGuiTest, TheSplashShowsForItsTimeWithoutANestedLoopAndARootReplacedMeanwhileStopsTheBuild)
{
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    auto events = std::make_shared<std::vector<std::string>>(); // message thread only
    juce::uint32 shown = 0;
    juce::uint32 built = 0;
    JucedViewComp* root = nullptr;
    OnMessageThread([&] {
        root = c->GetViewComp();
        root->CurrentGuiVariation.connect([events](const std::string& s) { events->push_back("variation " + s); });
        root->SlotLoaded.connect([events, &built] {
            events->push_back("loaded");
            built = juce::Time::getMillisecondCounter();
        });
        juce::MessageManager::callAsync([events] { events->push_back("served"); });
        c->mInstrumentName = "TestPart";
        shown = juce::Time::getMillisecondCounter();
        c->BuildSlotGui(1);
        EXPECT_EQ(*events, (std::vector<std::string> {"variation " + kSplash})) << "nothing ran inside the build";
        EXPECT_FALSE(c->GetGuiState().HasSlotUIBuilder(1));
    });
    ASSERT_TRUE(WaitFor([&] { return c->GetGuiState().HasSlotUIBuilder(1); }));
    OnMessageThread([&] {
        EXPECT_EQ(*events, (std::vector<std::string> {"variation " + kSplash, "served", "loaded", "variation "}));
        EXPECT_GE(built - shown, 100u) << "the splash showed for its time";
        c->UnloadSlotGui(1, true);
    });

    // A new main GUI while the splash shows: the part is not built into the old one.
    ParamsLogCapture log;
    OnMessageThread([&] {
        EXPECT_NO_THROW(c->BuildSlotGui(1));
        c->CreateViewComp();
    });
    ASSERT_TRUE(WaitFor([&] { return log.Count("The GUI of slot 1 went while its splash showed") == 1; }));
    OnMessageThread([&] {
        EXPECT_NE(c->GetViewComp(), root);
        EXPECT_FALSE(c->GetGuiState().HasSlotUIBuilder(1));
    });
}

TEST_F(EditorSlotGuiTest, APartIsBuiltWithoutTheViewsZoomWhichComesBackWhateverTheBuildGives)
{
    std::ofstream(mFolder / "BrokenPart_gui.xml") << "<rootnode><components x=\"0\"";
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        auto* context = Find(c, "Slot 1 View")->GetContext();
        ASSERT_NE(context, nullptr);
        for (const char* part : {"TestPart", "BrokenPart"})
        {
            SCOPED_TRACE(part);
            context->mZoomFactor = 1.5f;
            ParamsLogCapture log;
            EXPECT_EQ(c->LoadSlotGui(1, part, false, false), std::string(part) == "TestPart");
            EXPECT_FLOAT_EQ(context->mZoomFactor, 1.5f);
            c->UnloadSlotGui(1, true);
        }
    });
}

TEST_F(EditorSlotGuiTest, APartsMessageManagerShowsItsTooltipsOverTheMainGuiAndTheCaseCheckEndsWithTheBuild)
{
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    struct Case
    {
        const char* tooltipRoot; // as the part's layout names it
        bool found;
    };
    const Case cases[] = {{"", true}, {"Slot 1 View", true}, {"Nowhere", false}};
    OnMessageThread([&] {
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.tooltipRoot);
            std::ofstream(mFolder / "MessagesPart_gui.xml", std::ios::trunc)
                << "<rootnode><sharedcomponents><messagemanager tooltip-root=\"" << k.tooltipRoot
                << "\" x=\"0\" y=\"0\" w=\"100\" h=\"20\"/></sharedcomponents>"
                   "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\"/></rootnode>";
            ParamsLogCapture log;
            EXPECT_EQ(c->LoadSlotGui(1, "MessagesPart", false, true), k.found);
            EXPECT_FALSE(Korvane::JuceKorvaneLib::KorvaneImageManager::GetInstance()->IsCaseCheckEnabled());
            EXPECT_FALSE(Korvane::JuceKorvaneLib::AFont::GetInstance()->IsCaseCheckEnabled());
            ASSERT_TRUE(c->GetGuiState().HasSlotUIBuilder(1));
            auto* manager = dynamic_cast<Korvane::JuceKorvaneLib::MessageManager*>(
                c->GetSlotUIBuilder(1).GetShared().FindComponent("Message Manager"));
            ASSERT_NE(manager, nullptr);
            SmartComponent* bottomBar = Find(c, "Toolbar_bottom_BG");
            EXPECT_EQ(manager->getParentComponent(), bottomBar);
            if (k.found)
            {
                SmartComponent* root = *k.tooltipRoot != '\0' ? Find(c, k.tooltipRoot) : c->GetViewComp();
                EXPECT_EQ(manager->GetTooltipRoot(), root);
                EXPECT_EQ(manager->GetTooltipBubble().getParentComponent(), root);
                EXPECT_EQ(manager->mShowDescription, 1);
            }
            else
                EXPECT_EQ(log.Count("The tooltip root Nowhere has not been found."), 1);
            c->UnloadSlotGui(1, true);
            EXPECT_EQ(bottomBar->getNumChildComponents(), 0) << "the message manager went with its part";
        }
    });
}

namespace
{
/// The builder, its root and every component it named (another builder's root excepted) hold
/// `word`.
void ExpectGuiModeEverywhere(const Korvane::WrapperLib::JucedUIBuilder& builder, uint32_t word)
{
    EXPECT_EQ(builder.GetGuiMode(), word);
    ASSERT_NE(builder.GetRootComponent(), nullptr);
    EXPECT_EQ(builder.GetRootComponent()->GetGuiMode(), word);
    EXPECT_GT(builder.GetShared().mComponents.size(), 3u);
    for (const auto& [name, component] : builder.GetShared().mComponents)
        if (component == builder.GetRootComponent() || name != "View Component")
        {
            EXPECT_EQ(component->GetGuiMode(), word) << name;
        }
}

/// The samples manager among a slot's live actions, or null.
Korvane::JuceKorvaneLib::ISamplesManager* SamplesManagerOf(TestController* c, uint32_t slot)
{
    return dynamic_cast<Korvane::JuceKorvaneLib::ISamplesManager*>(
        c->GetSlotParamActions(slot).mSamplesManager.get());
}
/// A samples manager whose every sample is missing: each check reports them all.
class MissingSamplesAction : public Korvane::JuceKorvaneLib::ISamplesManager, public Korvane::WrapperLib::IParamAction
{
public:
    explicit MissingSamplesAction(std::vector<uint32_t> ids) : mIds(std::move(ids)) {}
    void onParamChanged(uint32_t, const Korvane::WrapperLib::ParamValue&, int) override {}
    int32_t CheckSample(const AudioSample&, std::string& path) const override
    {
        path.clear();
        return kSampleFileMissing;
    }
    int32_t LoadSample(const std::string&, uint32_t, bool) override { return kSampleFound; }
    AudioSample GetSample(uint32_t) const override { return {}; }
    const std::vector<uint32_t>& GetSampleParamIds() const override { return mIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mExtensions; }
    void CheckAllSamples() override
    {
        ++mChecks;
        for (const uint32_t id : mIds)
            NotifySampleChanged(id, kSampleFileMissing, "/missing/" + std::to_string(id) + ".wav");
    }

    std::vector<uint32_t> mIds;
    std::vector<std::string> mExtensions {".wav"};
    int mChecks = 0;
};

/// A part's builder that, asked for a size, connects the main GUI's root into the part (as a
/// layout does) and then fails.
class FailingBuilder : public Korvane::WrapperLib::JucedUIBuilder
{
public:
    using JucedUIBuilder::JucedUIBuilder;
    void SetResolution(const std::string&) override
    {
        sTarget = GetShared().FindComponent("Target");
        if (sTarget == nullptr)
            throw std::logic_error("no target");
        SignalConnector connector(*GetController()->GetViewComp(), *sTarget);
        if (!connector.CheckConnection("SlotLoaded", "CloseComponentVoid"))
            throw std::logic_error("no connection");
        throw std::runtime_error("no such size");
    }
    static inline SmartComponent* sTarget = nullptr;
};
} // namespace

TEST_F(EditorSlotGuiTest, TheGuiModeWordIsHeldByTheBuilderItsRootAndEveryNamedComponent)
{
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        struct Case
        {
            bool check;
            uint32_t word;
        };
        for (const Case& k : {Case {true, 6u}, Case {false, 2u}, Case {true, 6u}})
        {
            SCOPED_TRACE(k.check);
            ASSERT_TRUE(c->LoadGui(k.check)) << c->GetGuiState().GuiError();
            const auto& main = c->GetSlotUIBuilder(0);
            ExpectGuiModeEverywhere(main, k.word);
            EXPECT_TRUE(main.GetShared().mStrictParameters);
            EXPECT_EQ(main.IsCaseCheckedBuild(), k.check);
            EXPECT_FALSE(Korvane::JuceKorvaneLib::KorvaneImageManager::GetInstance()->IsCaseCheckEnabled())
                << "the check ends with the build";
            EXPECT_FALSE(Korvane::JuceKorvaneLib::AFont::GetInstance()->IsCaseCheckEnabled());
        }

        // A part's GUI is built without the case bit, also when its build checks the case; the
        // main GUI's root, which the part names "View Component", keeps the main word.
        for (bool check : {false, true})
        {
            ASSERT_TRUE(c->LoadSlotGui(1, "TestPart", false, check));
            const auto& part = c->GetSlotUIBuilder(1);
            ExpectGuiModeEverywhere(part, 2u);
            EXPECT_NE(part.GetShared().FindComponent("Part Morph"), nullptr);
            EXPECT_TRUE(part.GetShared().mStrictParameters);
            EXPECT_FALSE(part.IsCaseCheckedBuild());
            EXPECT_EQ(c->GetViewComp()->GetGuiMode(), 6u);
            c->UnloadSlotGui(1, true);
        }

        // The strict bit makes a parameter name that nothing resolves an error of the build.
        std::ofstream(mFolder / "StrictPart_gui.xml")
            << "<rootnode><components x=\"0\" y=\"0\" w=\"600\" h=\"400\">"
               "<knob title=\"Lost\" param=\"NoSuchParameter\" x=\"0\" y=\"0\" w=\"60\" h=\"60\"/>"
               "</components></rootnode>";
        ParamsLogCapture log;
        EXPECT_FALSE(c->LoadSlotGui(1, "StrictPart", false, false));
        EXPECT_EQ(log.Count("The GUI of StrictPart did not build: Vst Parameter (name:NoSuchParameter,idx:-1) "
                            "not defined for component Lost"),
                  1)
            << log.All();
        c->UnloadSlotGui(1, true);
    });
}

TEST_F(EditorSlotGuiTest, EachBuilderKnowsTheSamplesManagerOfItsSlotAndFollowsItsReplacement)
{
    const char* element = "test_gui_samplesmanager";
    ParamActionRegistry::GetInstance().Register(
        element, ParamActionPlacement::SamplesManager, [](const ParamActionCreateArgs& args) -> std::unique_ptr<IParamAction> {
            return SamplesManager::Create(&args.node, args.nameToId, args.host, args.shared, 0);
        });
    struct Unregister
    {
        const char* mElement;
        ~Unregister() { ParamActionRegistry::GetInstance().Unregister(mElement); }
    } unregister {element};
    const std::string actions = std::string("<rootnode><") + element
        + R"(><sample param="Vco1_Coarse" processor_param="Vco1_SawTriMix"/></)" + element + "></rootnode>";
    std::ofstream(mFolder / "Quartonyx Connect_actions.xml") << actions;
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        auto* main = SamplesManagerOf(c, 0);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(c->GetSlotUIBuilder(0).GetSamplesManager(), main);

        std::ofstream(mFolder / "TestPart_actions.xml") << actions;
        c->CreateAndAddAllParamActions(1, "TestPart");
        auto* part = SamplesManagerOf(c, 1);
        ASSERT_NE(part, nullptr);
        ASSERT_TRUE(c->LoadSlotGui(1, "TestPart", false, false));
        EXPECT_EQ(c->GetSlotUIBuilder(1).GetSamplesManager(), part);
        EXPECT_EQ(c->GetSlotUIBuilder(0).GetSamplesManager(), main);

        // New actions of the part replace its manager: the builder never keeps the old one.
        c->CreateAndAddAllParamActions(1, "TestPart");
        ASSERT_NE(SamplesManagerOf(c, 1), nullptr);
        EXPECT_EQ(c->GetSlotUIBuilder(1).GetSamplesManager(), SamplesManagerOf(c, 1));
        std::filesystem::remove(mFolder / "TestPart_actions.xml");
        c->CreateAndAddAllParamActions(1, "TestPart");
        EXPECT_EQ(SamplesManagerOf(c, 1), nullptr);
        EXPECT_EQ(c->GetSlotUIBuilder(1).GetSamplesManager(), nullptr);
    });
}

TEST_F(EditorSlotGuiTest, TheMissingSamplesPopupHearsTheManagerOfEverySlotAndTheLoadedGuiAsksForTheirSamples)
{
    const char* element = "test_gui_missing_samples";
    ParamActionRegistry::GetInstance().Register(
        element, ParamActionPlacement::SamplesManager, [](const ParamActionCreateArgs& args) -> std::unique_ptr<IParamAction> {
            return std::make_unique<MissingSamplesAction>(std::vector<uint32_t> {args.nameToId("Vco1_Coarse")});
        });
    struct Unregister
    {
        const char* mElement;
        ~Unregister() { ParamActionRegistry::GetInstance().Unregister(mElement); }
    } unregister {element};
    const std::string actions = std::string("<rootnode><") + element + "/></rootnode>";
    std::ofstream(mFolder / "Quartonyx Connect_actions.xml") << actions;
    const std::string popupElement =
        "<sample-missing-popup title=\"SampleMissingPopup\" x=\"0\" y=\"0\" w=\"400\" h=\"100\" hide=\"1\">"
        "<smartcomponent title=\"SampleMissingPopup Top\" x=\"0\" y=\"0\" w=\"400\" h=\"60\"/>"
        "<smartcomponent title=\"SampleMissingPopup Bottom\" x=\"0\" y=\"60\" w=\"400\" h=\"40\">"
        "<button title=\"SampleMissingPopup Ok Button\" x=\"300\" y=\"5\" w=\"80\" h=\"30\"/>"
        "</smartcomponent></sample-missing-popup>";
    TestController* c = OpenWithGui(400, popupElement);
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] {
        auto* popup = dynamic_cast<Korvane::JuceKorvaneLib::SampleMissingPopup*>(
            c->GetSlotUIBuilder(0).GetSampleMissingPopup());
        ASSERT_NE(popup, nullptr);
        auto* main = dynamic_cast<MissingSamplesAction*>(SamplesManagerOf(c, 0));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(popup->GetSampleSources(), std::vector<Korvane::JuceKorvaneLib::ISamplesManager*> {main});
        EXPECT_EQ(main->mChecks, 1);
        ASSERT_EQ(popup->GetRows().size(), 1u);
        EXPECT_EQ(popup->GetRows()[0].path, "/missing/" + std::to_string(main->mIds[0]) + ".wav");
        EXPECT_TRUE(popup->isVisible());

        // A part's manager built while the GUI is there is heard at once, and its successor in its stead.
        std::ofstream(mFolder / "TestPart_actions.xml") << actions;
        c->CreateAndAddAllParamActions(1, "TestPart");
        auto* part = SamplesManagerOf(c, 1);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(popup->GetSampleSources(), (std::vector<Korvane::JuceKorvaneLib::ISamplesManager*> {main, part}));
        EXPECT_EQ(dynamic_cast<MissingSamplesAction*>(part)->mChecks, 0);
        c->CreateAndAddAllParamActions(1, "TestPart");
        EXPECT_EQ(popup->GetSampleSources(),
                  (std::vector<Korvane::JuceKorvaneLib::ISamplesManager*> {main, SamplesManagerOf(c, 1)}));
        std::filesystem::remove(mFolder / "TestPart_actions.xml");
        c->CreateAndAddAllParamActions(1, "TestPart");
        EXPECT_EQ(popup->GetSampleSources(), std::vector<Korvane::JuceKorvaneLib::ISamplesManager*> {main});

        // A new GUI has a new popup, which hears the slots and their samples again.
        ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiState().GuiError();
        auto* rebuilt = dynamic_cast<Korvane::JuceKorvaneLib::SampleMissingPopup*>(
            c->GetSlotUIBuilder(0).GetSampleMissingPopup());
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->GetSampleSources(), std::vector<Korvane::JuceKorvaneLib::ISamplesManager*> {main});
        EXPECT_EQ(main->mChecks, 2);
        EXPECT_EQ(main->GetListenerCount(), 1u);
    });
}

TEST_F(EditorSlotGuiTest, AFailureBetweenThePartsBuildAndItsPlacementLeavesNothingPointingIntoThePart)
{
    // The part's layout knows the main GUI's size, so that the builder is asked to take it.
    std::ofstream(mFolder / "SizedPart_gui.xml")
        << "<rootnode><resolutions><resolution name=\"100%\" width=\"600\" height=\"400\"/></resolutions>"
           "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">"
           "<smartcomponent title=\"Target\" x=\"0\" y=\"0\" w=\"100\" h=\"100\"/>"
           "</components></rootnode>";
    TestController* c = OpenWithGui();
    ASSERT_NE(c, nullptr);
    c->mMakePartBuilder = [c](uint32_t slot, SmartComponent* root) {
        auto builder = std::make_unique<FailingBuilder>(c->GetPresetManager(), c, root, static_cast<int>(slot));
        builder->SetController(c, &c->GetParamMappingMgr(), slot);
        return std::unique_ptr<Korvane::WrapperLib::JucedUIBuilder>(std::move(builder));
    };
    OnMessageThread([&] {
        c->GetSlotUIBuilder(0).GetShared().mCurrentResolution = "100%";
        ParamsLogCapture log;
        EXPECT_FALSE(c->LoadSlotGui(1, "SizedPart", false, false));
        EXPECT_EQ(log.Count("The GUI of SizedPart could not be built: no such size"), 1);
        ASSERT_NE(FailingBuilder::sTarget, nullptr);
        EXPECT_FALSE(c->GetGuiState().HasSlotUIBuilder(1));
        EXPECT_FALSE(c->GetGuiState().IsSlotGuiVisible(1));
        EXPECT_FALSE(c->GetGuiState().IsSlotGuiReloading(1));
        EXPECT_EQ(Find(c, "Slot 1 View")->getNumChildComponents(), 0);
        for (const auto& [key, connection] : c->GetViewComp()->GetConnections())
            EXPECT_NE(key.slotOwner, static_cast<const void*>(FailingBuilder::sTarget)) << key.signalName;
        c->GetViewComp()->SlotLoaded(); // nothing of the part is called

        // The slot builds normally afterwards.
        c->mMakePartBuilder = nullptr;
        EXPECT_TRUE(c->LoadSlotGui(1, "TestPart", false, false));
        EXPECT_TRUE(c->GetGuiState().HasSlotUIBuilder(1));
    });
}
