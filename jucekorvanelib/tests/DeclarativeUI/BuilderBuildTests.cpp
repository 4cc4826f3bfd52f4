// Whole builds of layout files: the phases in order, components counted and placed, actions and
// connections, included files, errors reported instead of thrown, and rebuilds.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/ParamChangedNotifier.h"
#include "Preset/vocabulary/InstrumentNames.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::Layout;

namespace
{
class BuildTest : public ::testing::Test
{
protected:
    BuildTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(800, 600);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }

    /// Writes the layout as "gui.xml" and builds it; answers BuildUI's result.
    int Build(const std::string& layout)
    {
        return mBuilder->BuildUI(mFolder.Write("gui.xml", layout));
    }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

const char* const kFixture = R"(
  <constants>
    <string name="PANEL" value="Panel"/>
    <double name="KNOB_W" value="40"/>
  </constants>
  <predefined-styles>
    <predefined-style title="Base" w="KNOB_W" h="30"/>
    <predefined-style title="Wide:Base" w="120"/>
  </predefined-styles>
  <templates>
    <template id="Box">
      <attribute name="X" type="double" default="0"/>
      <attribute name="NAME" type="string" default="box"/>
      <smartcomponent title="${NAME}" x="${X}" y="200" w="50" h="50"/>
    </template>
  </templates>
  <components x="0" y="0">
    <smartcomponent title="PANEL" x="10" y="20" w="400" h="300">
      <for src="I" from="0" to="3">
        <smartcomponent title="Knob I" x="I*50" y="5" predefined-style="Base"/>
      </for>
      <label title="Caption" x="0" y="100" predefined-style="Wide"/>
      <point x="1" y="2"/>
    </smartcomponent>
    <template:Box X="300" NAME="Tpl"/>
    <productwidget title="Product" x="0" y="0" w="5" h="5"/>
  </components>)";

TEST_F(BuildTest, FixtureLayoutBuildsEveryComponentInPlace)
{
    ASSERT_EQ(Build(BuilderTest::Layout(kFixture)), 1) << mBuilder->GetLastError();
    // View Component, Panel, Knob 0..3, Caption, Tpl, Product.
    EXPECT_EQ(mBuilder->GetShared().mComponents.size(), 9u);
    ASSERT_NE(Find("Panel"), nullptr);
    EXPECT_EQ(Find("Panel")->getBounds(), juce::Rectangle<int>(10, 20, 400, 300));
    for (int i = 0; i < 4; ++i)
    {
        SmartComponent* knob = Find("Knob " + std::to_string(i));
        ASSERT_NE(knob, nullptr) << i;
        EXPECT_EQ(knob->getParentComponent(), Find("Panel"));
        EXPECT_EQ(knob->getBounds(), juce::Rectangle<int>(i * 50, 5, 40, 30));
    }
    EXPECT_EQ(Find("Caption")->getBounds(), juce::Rectangle<int>(0, 100, 120, 30));
    EXPECT_EQ(Find("Tpl")->getBounds(), juce::Rectangle<int>(300, 200, 50, 50));
    EXPECT_EQ(Find("Tpl")->getParentComponent(), &mRoot);
    EXPECT_NE(Find("Product"), nullptr);
    // "point" belongs to its parent widget: no component and no timing entry.
    EXPECT_EQ(mBuilder->GetComponentTimes().count("point"), 0u);
    EXPECT_EQ(mBuilder->GetComponentTimes().count("smartcomponent"), 1u);
    // Templates are forgotten once the build is over.
    EXPECT_TRUE(mBuilder->GetShared().mTemplates.empty());
}

TEST_F(BuildTest, UnknownElementsOfAHostedProductGoToTheHostedHookOnly)
{
    const std::string layout = BuilderTest::Layout(R"(<components x="0" y="0">
      <hostedwidget title="Hosted" x="0" y="0" w="50" h="50">
        <smartcomponent title="Inner" x="0" y="0" w="5" h="5"/>
      </hostedwidget>
    </components>)");
    // The GUI of a hosted instrument: its own elements, with their children.
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", layout), GetInstrumentName(47, true)), 1)
        << mBuilder->GetLastError();
    ASSERT_NE(Find("Hosted"), nullptr);
    EXPECT_EQ(Find("Inner")->getParentComponent(), Find("Hosted"));

    // Without a product name the product's own hook is asked instead, which does not know it.
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(800, 600);
    BuilderTest::TestBuilder plain(&mPresets, &root, 0);
    EXPECT_EQ(plain.BuildUI(mFolder.Write("plain.xml", layout)), 0);
    EXPECT_EQ(plain.GetLastError().rfind("[XML] (0) Node not existing hostedwidget title = Hosted", 0), 0u)
        << plain.GetLastError();

    // A hosted instrument's GUI does not offer its elements to the product's hook.
    ViewComp other("JUCED_VIEW_COMP");
    other.setSize(800, 600);
    BuilderTest::TestBuilder hosted(&mPresets, &other, 0);
    EXPECT_EQ(hosted.BuildUI(mFolder.Write("custom.xml", BuilderTest::Layout(R"(<components x="0" y="0">
      <productwidget title="Product" x="0" y="0" w="5" h="5"/></components>)")),
                             GetInstrumentName(47, true)),
              0);
    EXPECT_EQ(hosted.GetLastError().rfind("[XML] (0) Node not existing productwidget title = Product", 0), 0u)
        << hosted.GetLastError();
}

TEST_F(BuildTest, ConnectionsFireBetweenBuiltComponents)
{
    ASSERT_EQ(Build(BuilderTest::Layout(R"X(
      <components x="0" y="0">
        <smartcomponent title="A" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="B" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="Osc 1" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="Osc 2" x="0" y="0" w="10" h="10"/>
      </components>
      <actions>
        <connect src="A" signal="VisibilityChanged" dest="B" slot="SetHeight(42)"/>
        <connect src="B" signal="VisibilityChanged" dest="Osc" subname="1" slot="SetWidth(7)"/>
        <multi_connect signal="VisibilityChanged" slot="SetHeight(3)" self_connection="0">
          <src name="Osc 1"/><src name="Osc 2"/><dest name="Osc 1"/><dest name="Osc 2"/>
        </multi_connect>
      </actions>)X")),
              1)
        << mBuilder->GetLastError();
    Find("A")->setVisible(false);
    EXPECT_EQ(Find("B")->getHeight(), 42);
    Find("B")->setVisible(false);
    EXPECT_EQ(Find("Osc 1")->getWidth(), 7);
    EXPECT_EQ(Find("Osc 2")->getWidth(), 7);
    EXPECT_EQ(Find("A")->getWidth(), 10);
    // Osc 1 -> Osc 2 only (no self connection).
    Find("Osc 1")->setVisible(false);
    EXPECT_EQ(Find("Osc 2")->getHeight(), 3);
    EXPECT_EQ(Find("Osc 1")->getHeight(), 10);
}

TEST_F(BuildTest, ActionsAreCreatedRegisteredAndLookedUpAfterComponents)
{
    mBuilder->parameters[5] = {"Cutoff", {"a", "b"}, 0.0f, 0};
    ASSERT_EQ(Build(BuilderTest::Layout(R"X(
      <components x="0" y="0"><smartcomponent title="C" x="0" y="0" w="10" h="10"/></components>
      <actions>
        <param_changed_notifier title="Notifier" param="Cutoff" timer-interval="10.9"/>
        <connect src="Notifier" signal="oneParamChanged" dest="C" slot="SetHeight(9)"/>
      </actions>)X")),
              1)
        << mBuilder->GetLastError();
    auto* notifier = dynamic_cast<ParamChangedNotifier*>(mBuilder->GetShared().FindAction("Notifier"));
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->GetTimerIntervalMs(), 10);
    notifier->UpdateViewFromModel(5);
    EXPECT_EQ(Find("C")->getHeight(), 9);
    EXPECT_EQ(mBuilder->GetShared().GetSignalsOwner("Notifier"), static_cast<Signals*>(notifier));
    EXPECT_EQ(BuilderTest::ErrorText([&] { mBuilder->GetShared().GetSlotsOwner("Notifier"); }),
              "Action 'Notifier' can't receive signals.");
    EXPECT_EQ(BuilderTest::ErrorText([&] { mBuilder->GetShared().GetSlotsOwner("Nobody"); }),
              "'Nobody' not found in components and actions.");
}

/// Layouts that must fail, with the start of the error that the build reports.
struct BrokenLayout
{
    const char* label;
    std::string layout;
    std::string error;
};

class BrokenLayoutTest : public BuildTest, public ::testing::WithParamInterface<BrokenLayout>
{
};

TEST_P(BrokenLayoutTest, BuildReportsTheErrorInsteadOfThrowing)
{
    int result = -1;
    EXPECT_NO_THROW(result = Build(GetParam().layout));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(mBuilder->GetLastError().empty());
    EXPECT_EQ(mBuilder->GetLastError().rfind(GetParam().error, 0), 0u) << mBuilder->GetLastError();
}

const std::string kComponentsAB =
    R"(<components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="5" h="5"/></components>)";

INSTANTIATE_TEST_SUITE_P(
    Layouts, BrokenLayoutTest,
    ::testing::Values(
        BrokenLayout {"NoRootnode", "<other/>", "Node (rootnode) required not defined"},
        BrokenLayout {"Malformed", "<rootnode><components x=\"0\" y=\"0\">", ""},
        BrokenLayout {"NoComponents", BuilderTest::Layout("<constants/>"), "Node (components) required not defined"},
        BrokenLayout {"MissingTitle", BuilderTest::Layout(R"(<components x="0" y="0"><smartcomponent title="P" x="0" y="0" w="5" h="5"><label w="10" h="10" x="1"/></smartcomponent></components>)"),
                      "label: Attribute (title) required not defined. Parent: P"},
        BrokenLayout {"UnknownAtDepth2",
                      BuilderTest::Layout(R"(<components x="0" y="0"><smartcomponent w="10" h="10" x="0" y="0" title="P"><smartcomponent w="10" h="10" x="0" y="0" title="Q"><gizmo w="10" h="10" x="0" y="0" title="G"/></smartcomponent></smartcomponent></components>)"),
                      "[XML]         (2) Node not existing gizmo title = G"},
        BrokenLayout {"DuplicateName",
                      BuilderTest::Layout(R"(<components x="0" y="0"><label w="10" h="10" x="0" y="0" title="A"/><label w="10" h="10" x="0" y="0" title="A"/></components>)"),
                      "Component A already found."},
        BrokenLayout {"UnknownAction", BuilderTest::Layout(kComponentsAB + R"(<actions><frobnicator title="F"/></actions>)"),
                      "Actions - Node not existing frobnicator title = F"},
        BrokenLayout {"ActionNamedLikeComponent",
                      BuilderTest::Layout(kComponentsAB + R"(<actions><param_changed_notifier title="A" param="1"/></actions>)"),
                      "Name already used for component A."},
        BrokenLayout {"DuplicateAction",
                      BuilderTest::Layout(kComponentsAB + R"(<actions><param_changed_notifier title="N" param="1"/><param_changed_notifier title="N" param="1"/></actions>)"),
                      "ComponentListener N already found."},
        BrokenLayout {"NanInterval",
                      BuilderTest::Layout(kComponentsAB + R"(<actions><param_changed_notifier title="N" param="1" timer-interval="0/0"/></actions>)"),
                      "param_changed_notifier N: timer-interval out of range"},
        BrokenLayout {"RefusedConnection",
                      BuilderTest::Layout(kComponentsAB + R"(<actions><connect src="A" signal="VisibilityChanged" dest="A" slot="NoSuchSlot"/></actions>)"),
                      "Cannot connect signal VisibilityChanged from component  (A) to slot NoSuchSlot for component (A)"},
        BrokenLayout {"MultiConnectWithoutDestinations",
                      BuilderTest::Layout(kComponentsAB + R"(<actions><multi_connect signal="IsVisible" slot="Open"><src name="A"/></multi_connect></actions>)"),
                      "[multi_connect] Missing sources or destinations"},
        BrokenLayout {"MultiConnectBadChild",
                      BuilderTest::Layout(kComponentsAB + R"(<actions><multi_connect signal="IsVisible" slot="Open"><source name="A"/></multi_connect></actions>)"),
                      "[multi_connect] Unknown node source, or missing name attribute"},
        BrokenLayout {"SelfInstantiatingTemplate",
                      BuilderTest::Layout(R"(<templates><template id="Loop"><template:Loop/></template></templates><components x="0" y="0"><template:Loop/></components>)"),
                      "template: 'Loop' instantiates itself"},
        BrokenLayout {"ForWithZeroStep",
                      BuilderTest::Layout(R"(<components x="0" y="0"><for src="I" from="0" to="4" inc="0"><label w="10" h="10" x="0" y="0" title="L I"/></for></components>)"),
                      ""},
        BrokenLayout {"XmlFileComponentWithChildren",
                      BuilderTest::Layout(R"(<components x="0" y="0"><xmlfile_component title="X" filename="other.xml"><label w="10" h="10" x="0" y="0" title="L"/></xmlfile_component></components>)"),
                      "XML File component X Should not have children"},
        BrokenLayout {"XmlFileComponentMissing",
                      BuilderTest::Layout(R"(<components x="0" y="0"><xmlfile_component title="X" filename="missing.xml"/></components>)"),
                      "File \"missing.xml\" not found. Absolute path : "},
        BrokenLayout {"XmlFileComponentIncludesItsLayout",
                      BuilderTest::Layout(R"(<components x="0" y="0"><xmlfile_component title="X" filename="gui.xml"/></components>)"),
                      "xmlfile_component X: include cycle, file "},
        BrokenLayout {"TemplateFileMissing",
                      BuilderTest::Layout(R"(<sharedcomponents><template-xml-file filename="nothere.xml"/></sharedcomponents>)" + kComponentsAB),
                      "template-xml-file: File nothere.xml not found"}),
    [](const ::testing::TestParamInfo<BrokenLayout>& info) { return std::string(info.param.label); });

TEST_F(BuildTest, DeepNestingIsAnErrorNotAStackOverflow)
{
    std::string body;
    for (int i = 0; i < 400; ++i)
        body += "<smartcomponent w=\"10\" h=\"10\" x=\"0\" y=\"0\" title=\"N" + std::to_string(i) + "\">";
    for (int i = 0; i < 400; ++i)
        body += "</smartcomponent>";
    EXPECT_EQ(Build(BuilderTest::Layout("<components x=\"0\" y=\"0\">" + body + "</components>")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("nested too deeply"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(BuildTest, IncludeCyclesThroughFilesAreErrorsNamingTheFile)
{
    // a.xml includes b.xml which includes a.xml again, through XML-file components.
    mFolder.Write("a.xml", BuilderTest::Layout(R"(<components><xmlfile_component title="B" filename="b.xml"/></components>)"));
    mFolder.Write("b.xml", BuilderTest::Layout(R"(<components><xmlfile_component title="A2" filename="a.xml"/></components>)"));
    EXPECT_EQ(Build(BuilderTest::Layout(R"(<components x="0" y="0"><xmlfile_component title="A" filename="a.xml"/></components>)")), 0);
    EXPECT_NE(mBuilder->GetLastError().find("include cycle, file " + mFolder.path + "/a.xml"), std::string::npos)
        << mBuilder->GetLastError();

    // A template file whose templates section names itself.
    mFolder.Write("tpl.xml", BuilderTest::Layout(R"(<templates><template-xml-file filename="tpl.xml"/></templates>)"));
    EXPECT_EQ(Build(BuilderTest::Layout(R"(<templates><template-xml-file filename="tpl.xml"/></templates>)" + kComponentsAB)), 0);
    EXPECT_NE(mBuilder->GetLastError().find("template-xml-file: include cycle"), std::string::npos)
        << mBuilder->GetLastError();

    // Constants files that include each other.
    mFolder.Write("c1.xml", BuilderTest::Layout(R"(<constants><xmlfile filename="c2.xml"/></constants>)"));
    mFolder.Write("c2.xml", BuilderTest::Layout(R"(<constants><xmlfile filename="c1.xml"/></constants>)"));
    EXPECT_EQ(Build(BuilderTest::Layout(R"(<constants><xmlfile filename="c1.xml"/></constants>)" + kComponentsAB)), 0);
    EXPECT_NE(mBuilder->GetLastError().find("xmlfile: include cycle"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(BuildTest, XmlFileComponentWithAttributesWrapsItsWidgetsAndForgetsItsStyles)
{
    mFolder.Write("part.xml", BuilderTest::Layout(R"(
      <predefined-styles><predefined-style title="PartStyle" w="11" h="12"/></predefined-styles>
      <components x="1" y="2" w="100" h="50"><label title="Inner" x="0" y="0" predefined-style="PartStyle"/></components>)"));
    mFolder.Write("flat.xml", BuilderTest::Layout(R"(<components><label title="Flat" x="0" y="0" w="3" h="3"/></components>)"));
    ASSERT_EQ(Build(BuilderTest::Layout(R"(<components x="0" y="0">
        <xmlfile_component title="Part" filename="part.xml"/>
        <xmlfile_component title="Ignored" filename="flat.xml"/>
      </components>)")),
              1)
        << mBuilder->GetLastError();
    ASSERT_NE(Find("Part"), nullptr);
    EXPECT_EQ(Find("Inner")->getParentComponent(), Find("Part"));
    EXPECT_EQ(Find("Inner")->getBounds(), juce::Rectangle<int>(0, 0, 11, 12));
    EXPECT_EQ(Find("Flat")->getParentComponent(), &mRoot);
    EXPECT_EQ(Find("Ignored"), nullptr);
    EXPECT_EQ(mBuilder->GetShared().mPredefinedStyles.count("PartStyle"), 0u);
}

TEST_F(BuildTest, MissingFileIsReportedWithoutException)
{
    const std::string path = mFolder.path + "/nothing.xml";
    EXPECT_EQ(mBuilder->BuildUI(path), 0);
    EXPECT_EQ(mBuilder->GetLastError(), "[XML] File not existing " + path);
}

TEST_F(BuildTest, RebuildStartsFromEmptyTables)
{
    const std::string layout = BuilderTest::Layout(R"(
      <predefined-styles><predefined-style title="S" w="5" h="5"/></predefined-styles>
      <components x="0" y="0"><label title="L" x="0" y="0" predefined-style="S"/></components>
      <actions><param_changed_notifier title="N" param="1"/></actions>)");
    ASSERT_EQ(Build(layout), 1) << mBuilder->GetLastError();
    struct Listener : IResolutionListener
    {
        void OnResolutionChanged() override { ++calls; }
        int calls = 0;
    } listener;
    mBuilder->AddResolutionListener(&listener);
    ASSERT_EQ(Build(layout), 1) << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetShared().mComponents.size(), 2u);
    EXPECT_EQ(mRoot.GetChildEntries().size(), 1u);
    EXPECT_NE(mBuilder->GetShared().FindAction("N"), nullptr);
    mBuilder->SetResolution("");
    EXPECT_EQ(listener.calls, 0);
}

TEST_F(BuildTest, CallerComponentsNodeSkipsTheActions)
{
    auto document = BuilderTest::Parse(R"(<components x="0" y="0"><label title="Given" x="0" y="0" w="1" h="1"/></components>)");
    ASSERT_EQ(mBuilder->BuildUI(mFolder.Write("gui.xml", BuilderTest::Layout(kComponentsAB + "<actions><frobnicator title=\"F\"/></actions>")),
                                {}, {}, true, document->root),
              1)
        << mBuilder->GetLastError();
    EXPECT_NE(Find("Given"), nullptr);
    EXPECT_EQ(Find("A"), nullptr);
}

TEST_F(BuildTest, GeometryMacrosHoldTheParentSizeAndAreResetBeforeAttributes)
{
    ASSERT_EQ(Build(BuilderTest::Layout(R"(<components x="0" y="0">
        <smartcomponent title="P" x="0" y="0" w="200" h="100">
          <label title="Half" x="0" y="0" w="PW/2" h="PH/4"/>
        </smartcomponent></components>)")),
              1)
        << mBuilder->GetLastError();
    // PW and PH hold the parent's size when the children section is entered.
    EXPECT_EQ(Find("Half")->getBounds(), juce::Rectangle<int>(0, 0, 100, 25));
}

TEST_F(BuildTest, PreviousSiblingMacrosDescribeTheLastBuiltChild)
{
    ASSERT_EQ(Build(BuilderTest::Layout(R"(<components x="0" y="0">
        <smartcomponent title="P" x="0" y="0" w="300" h="200">
          <params/>
          <components><label title="Nested" x="7" y="8" w="9" h="10"/></components>
          <label title="Last" x="10" y="20" w="101" h="51"/>
        </smartcomponent></components>)")),
              1)
        << mBuilder->GetLastError();
    // A nested "components" node builds into the same parent; "params" is no component.
    ASSERT_NE(Find("Nested"), nullptr);
    EXPECT_EQ(Find("Nested")->getParentComponent(), Find("P"));
    // After the last child of the root: the root's size and its last child "P".
    const auto& numbers = mBuilder->GetShared().mNumericConstants;
    EXPECT_EQ(numbers.at("PW"), 800.0);
    EXPECT_EQ(numbers.at("PXE"), 300.0);
    EXPECT_EQ(numbers.at("PXC"), 150.0);

    ASSERT_EQ(Build(BuilderTest::Layout(R"(<components x="0" y="0"><label title="L" x="10" y="20" w="101" h="51"/></components>)")), 1);
    EXPECT_EQ(numbers.at("PXB"), 10.0);
    EXPECT_EQ(numbers.at("PXE"), 111.0);
    EXPECT_EQ(numbers.at("PXC"), 60.0); // 101 / 2 truncates before the addition
    EXPECT_EQ(numbers.at("PYB"), 20.0);
    EXPECT_EQ(numbers.at("PYE"), 71.0);
    EXPECT_EQ(numbers.at("PYC"), 45.0);
}

TEST_F(BuildTest, UsedComponentsAreRecordedSortedOnce)
{
    mBuilder->GetShared().mRecordUsedComponents = true;
    ASSERT_EQ(Build(BuilderTest::Layout(R"(<components x="0" y="0"><smartcomponent w="10" h="10" x="0" y="0" title="P"><label w="10" h="10" x="0" y="0" title="L1"/><label w="10" h="10" x="0" y="0" title="L2"/></smartcomponent></components>
                            <actions><param_changed_notifier title="N" param="1"/></actions>)")),
              1)
        << mBuilder->GetLastError();
    std::ifstream file(mFolder.path + "/usedcomponents_gui.csv");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The attribute readers record the element names they meet as well.
    EXPECT_EQ(text, "bg-gradient,fg-gradient,label,param_changed_notifier,smartcomponent,");
}

TEST_F(BuildTest, HashCollisionNeverSelectsAnotherElementsCreator)
{
    // "ab" and "bA" share their djb2 hash.
    static_assert(ElementHash("qnxtest-ab") == ElementHash("qnxtest-bA"));
    ComponentFactory::AddComponent("qnxtest-ab", [](ComponentCreation& c) {
        return std::make_unique<SmartComponent>(c.title);
    });
    EXPECT_EQ(Build(BuilderTest::Layout(R"(<components x="0" y="0"><qnxtest-bA w="10" h="10" x="0" y="0" title="X"/></components>)")), 0);
    EXPECT_EQ(mBuilder->GetLastError().rfind("[XML] (0) Node not existing qnxtest-bA title = X", 0), 0u)
        << mBuilder->GetLastError();
    EXPECT_EQ(Build(BuilderTest::Layout(R"(<components x="0" y="0"><qnxtest-ab w="10" h="10" x="0" y="0" title="X"/></components>)")), 1);
}

TEST_F(BuildTest, SliderNamesGoThroughTheSliderTableWithoutChildren)
{
    // The factory's tables are the process's: the element is registered once for every run.
    static const bool registered = [] {
        ComponentFactory::Sliders().Register("qnxtest-slider", [](ComponentCreation& c) {
            return std::make_unique<SmartComponent>(c.title);
        });
        return true;
    }();
    ASSERT_TRUE(registered);
    ASSERT_EQ(Build(BuilderTest::Layout(R"(<components x="0" y="0"><qnxtest-slider w="10" h="10" x="0" y="0" title="S"><label w="10" h="10" x="0" y="0" title="Inside"/></qnxtest-slider></components>)")),
              1)
        << mBuilder->GetLastError();
    EXPECT_NE(Find("S"), nullptr);
    EXPECT_EQ(Find("Inside"), nullptr);
}

TEST(BuilderServices, LowerCaseExtensionOfTheFileName)
{
    EXPECT_EQ(UIBuilder::GetLowerCaseExtension("/a/b.dir/Layout.XML"), ".xml");
    EXPECT_EQ(UIBuilder::GetLowerCaseExtension("/a/b.dir/noext"), "");
    EXPECT_EQ(UIBuilder::GetLowerCaseExtension("archive.Tar.GZ"), ".gz");
}
} // namespace

TEST_F(BuildTest, BuiltComponentsGetTheirOwnLookAndTheirEffects)
{
    const char* const layout = R"(
  <components x="0" y="0">
    <smartcomponent title="Plain" x="0" y="0" w="50" h="50"/>
    <smartcomponent title="Styled" x="100" y="100" w="40" h="40" fx1="drop-shadow" fx1-drop-shadow-radius="6">
      <lookandfeel/>
    </smartcomponent>
  </components>)";
    ASSERT_EQ(Build(BuilderTest::Layout(layout)), 1) << mBuilder->GetLastError();
    ASSERT_NE(Find("Styled"), nullptr);
    EXPECT_NE(Find("Styled")->GetOwnLookAndFeel(), nullptr);
    ASSERT_NE(Find("Styled")->GetEffects(), nullptr);
    EXPECT_TRUE(Find("Styled")->GetPaintBounds().contains(Find("Styled")->getBounds().expanded(2)));
    EXPECT_EQ(Find("Plain")->GetOwnLookAndFeel(), nullptr);
    EXPECT_EQ(Find("Plain")->GetEffects(), nullptr);
}
