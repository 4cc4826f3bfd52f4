// The discrete converters of the actions section: values read from "child" elements, the index
// turned into a value on the type's signal, and their connections made by the builder.

#include "BuilderTestLayouts.h"
#include "DeclarativeUITestSupport.h"

#include "actions/dispatch/DiscreteParamConverter.h"
#include "actions/dispatch/DiscreteSignalConverter.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::ErrorText;
using BuilderTest::Layout;

namespace
{
/// Records what reaches its slots, one text per call.
class ConverterRecorder : public Slots
{
public:
    ConverterRecorder()
    {
        RegisterSlot<void(const std::string&)>("Text", e_void_string, [this](const std::string& s) { got.push_back(s); });
        RegisterSlot<void(int)>("Int", e_void_int, [this](int i) { got.push_back(std::to_string(i)); });
        RegisterSlot<void(int, int, int)>("Int3", e_void_int_int_int, [this](int a, int b, int c) {
            got.push_back(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
        });
        RegisterSlot<void(double, double)>("Double2", e_void_double_double, [this](double a, double b) {
            got.push_back(juce::String(a).toStdString() + "," + juce::String(b).toStdString());
        });
        RegisterSlot<void(const std::string&, int)>("TextInt", e_void_string_int, [this](const std::string& s, int i) {
            got.push_back(s + "," + std::to_string(i));
        });
    }
    ~ConverterRecorder() override { ReleaseLifeToken(); }
    std::vector<std::string> got;
};

class ConverterTest : public ::testing::Test
{
protected:
    ConverterTest() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(800, 600);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
        mShared().mStringConstants["LABEL"] = "Saw";
        mShared().mNumericConstants["THREE"] = 3.0;
    }
    SShared& mShared() { return mBuilder->GetShared(); }

    /// A converter of the element text, its output connected to the recorder's slot.
    std::unique_ptr<DiscreteSignalConverter> Make(const std::string& element, const std::string& slot)
    {
        mDocument = BuilderTest::Parse(element);
        auto converter = DiscreteSignalConverter::Create(*mDocument->root, "Conv", mShared());
        EXPECT_TRUE(converter->ConnectOutput(mRecorder, slot));
        return converter;
    }

    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
    std::unique_ptr<XmlDocument> mDocument;
    ConverterRecorder mRecorder;
};

struct TypeCase
{
    const char* element;
    const char* slot;
    int index;
    const char* emitted;
};

class ConverterTypeTest : public ConverterTest, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(ConverterTypeTest, IndexSelectsTheChildAndEmitsItsValues)
{
    const TypeCase& c = GetParam();
    auto converter = Make(c.element, c.slot);
    converter->Convert(c.index);
    EXPECT_EQ(mRecorder.got, std::vector<std::string>({c.emitted}));
}

INSTANTIATE_TEST_SUITE_P(
    Types, ConverterTypeTest,
    ::testing::Values(
        TypeCase {R"(<c type="string"><child string="LABEL"/><child string="b"/></c>)", "Text", 0, "Saw"},
        TypeCase {R"(<c type="color"><child color="red"/><child color="#00FF00"/></c>)", "Text", 0, "FFFF0000"},
        TypeCase {R"(<c type="int"><child int="THREE*2"/></c>)", "Int", 0, "6"},
        TypeCase {R"(<c type="string_int"><child string="a" int="1"/><child string="b" int="2"/></c>)", "TextInt", 1,
                  "b,2"},
        TypeCase {R"(<c type="int_int_int"><child int1="1" int2="2" int3="3"/></c>)", "Int3", 0, "1,2,3"},
        TypeCase {R"(<c type="double_double"><child double1="0.5" double2="THREE"/></c>)", "Double2", 0, "0.5,3"},
        // Loops of the pre-processor make children too (their variables are text constants here).
        TypeCase {R"(<c type="string"><for src="I" from="0" to="4"><child string="v I"/></for></c>)", "Text", 3,
                  "v 3"}));

TEST_F(ConverterTest, OutOfRangeIgnoredAndDisabledEmitNothing)
{
    auto converter = Make(R"(<c type="string"><child string="a"/><child ignore="1"/><child string="c"/></c>)", "Text");
    converter->Convert(3);
    converter->Convert(-1);
    converter->Convert(1);
    EXPECT_TRUE(mRecorder.got.empty());

    // ConvertVoid emits every value that is not ignored, in order.
    Slots& slots = *converter;
    SignalInfo info;
    ASSERT_TRUE(slots.GetSlot("ConvertVoid", info));
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_EQ(mRecorder.got, std::vector<std::string>({"a", "c"}));

    mRecorder.got.clear();
    ASSERT_TRUE(slots.GetSlot("SetDisabled", info));
    auto setDisabled = boost::any_cast<std::function<void(int)>>(info.value);
    setDisabled(1);
    converter->Convert(0);
    EXPECT_TRUE(mRecorder.got.empty());
    setDisabled(-5);
    converter->Convert(0);
    EXPECT_EQ(mRecorder.got, std::vector<std::string>({"a"}));
}

TEST_F(ConverterTest, StringConverterWithoutChildrenEmitsTheIndexEvenWhenDisabled)
{
    auto converter = Make(R"(<c type="string"/>)", "Text");
    converter->Convert(3);
    SignalInfo info;
    ASSERT_TRUE(static_cast<Slots&>(*converter).GetSlot("SetDisabled", info));
    boost::any_cast<std::function<void(int)>>(info.value)(1);
    converter->Convert(-1);
    EXPECT_EQ(mRecorder.got, std::vector<std::string>({"3", "-1"}));
}

TEST_F(ConverterTest, BadElementsAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<c type="float"/>)", "[discrete_signal_converter] Unknown type float"},
        {R"(<c type="string"><child ignore="1" string="x"/></c>)",
         "[discrete_signal_converter] ignored child can't have a value.Conv"},
        {R"(<c type="int"><child int="2147483648"/></c>)", "attribute int too big"},
        {R"(<c type="int"><child/></c>)", "Attribute (int) required not defined"},
    };
    for (const auto& [element, message] : cases)
    {
        mDocument = BuilderTest::Parse(element);
        const std::string error = ErrorText([&] { DiscreteSignalConverter::Create(*mDocument->root, "Conv", mShared()); });
        EXPECT_NE(error.find(message), std::string::npos) << element << " -> " << error;
    }
}

TEST_F(ConverterTest, ConstantConverterEmitsOnceWhenConnected)
{
    mDocument = BuilderTest::Parse(R"(<c type="int" constant="1"><child int="5"/><child int="7"/></c>)");
    auto converter = DiscreteConstantConverter::Create(*mDocument->root, "K", mShared());
    EXPECT_TRUE(mRecorder.got.empty());
    converter->ConnectOutput(mRecorder, "Int");
    EXPECT_EQ(mRecorder.got, std::vector<std::string>({"7"}));

    // The number of children itself is accepted and selects nothing; a negative index is refused.
    mDocument = BuilderTest::Parse(R"(<c type="int" constant="2"><child int="5"/><child int="7"/></c>)");
    auto past = DiscreteConstantConverter::Create(*mDocument->root, "K", mShared());
    past->ConnectOutput(mRecorder, "Int");
    EXPECT_EQ(mRecorder.got.size(), 1u);
    mDocument = BuilderTest::Parse(R"(<c type="int" constant="-1"><child int="5"/></c>)");
    EXPECT_EQ(ErrorText([&] { DiscreteConstantConverter::Create(*mDocument->root, "K", mShared()); }),
              "K: attribute constant must be positive.");
}

TEST_F(ConverterTest, ParameterConverterFollowsTheCurrentItem)
{
    mBuilder->parameters[4] = {"Wave", {"sin", "tri", "saw", "sqr"}, 0.5f};
    mDocument = BuilderTest::Parse(R"(<c type="int" param="Wave"/>)");
    auto converter = DiscreteParamConverter::Create(*mDocument->root, "P", mShared());
    ASSERT_EQ(converter->GetChildren().size(), 4u);
    converter->ConnectOutput(mRecorder, "Int");
    converter->onAllGUILoaded();
    mBuilder->parameters[4].value = 1.0f;
    converter->UpdateViewFromModel(4);
    EXPECT_EQ(mRecorder.got, std::vector<std::string>({"2", "3"}));

    converter->SetParamItem(2);
    EXPECT_FLOAT_EQ(mBuilder->parameters[4].value, 2.0f / 3.0f);
    const int writes = mBuilder->parameters[4].writes;
    converter->SetParamItem(4);
    EXPECT_EQ(mBuilder->parameters[4].writes, writes);

    // Without signals on change nothing is emitted until asked.
    mRecorder.got.clear();
    mDocument = BuilderTest::Parse(R"(<c type="string" param="Wave" signal_on_param_changed="0"/>)");
    auto quiet = DiscreteParamConverter::Create(*mDocument->root, "Q", mShared());
    quiet->ConnectOutput(mRecorder, "Text");
    quiet->onAllGUILoaded();
    EXPECT_TRUE(mRecorder.got.empty());
    SignalInfo info;
    ASSERT_TRUE(static_cast<Slots&>(*quiet).GetSlot("ConvertAndSignalParam", info));
    boost::any_cast<std::function<void()>>(info.value)();
    // 2/3 of four items: item 2.
    EXPECT_EQ(mRecorder.got, std::vector<std::string>({"saw"}));

    // As many children as items, or the element is refused.
    mDocument = BuilderTest::Parse(R"(<c type="int" param="Wave"><child int="1"/><child int="2"/></c>)");
    EXPECT_NE(ErrorText([&] { DiscreteParamConverter::Create(*mDocument->root, "P", mShared()); })
                  .find("discrete values but this not match"),
              std::string::npos);
}

TEST_F(ConverterTest, BuilderConnectsConvertersBetweenComponents)
{
    const std::string layout = BuilderTest::Layout(R"(
      <components x="0" y="0">
        <smartcomponent title="A" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="B" x="0" y="0" w="10" h="10"/>
      </components>
      <actions>
        <discrete_signal_converter title="Conv" type="int" signal="VisibilityChanged" src="A" slot="SetHeight" dest="B">
          <child int="11"/><child int="22"/>
        </discrete_signal_converter>
        <discrete_constant_converter title="K" type="int" constant="1" slot="SetWidth" dest="B">
          <child int="5"/><child int="33"/>
        </discrete_constant_converter>
      </actions>)");
    BuilderTest::TempFolder folder;
    ASSERT_EQ(mBuilder->BuildUI(folder.Write("gui.xml", layout)), 1) << mBuilder->GetLastError();
    SmartComponent* a = mShared().FindComponent("A");
    SmartComponent* b = mShared().FindComponent("B");
    EXPECT_EQ(b->getWidth(), 33);
    a->setVisible(false);
    EXPECT_EQ(b->getHeight(), 11);
    a->setVisible(true);
    EXPECT_EQ(b->getHeight(), 22);

    const std::string broken = BuilderTest::Layout(R"(
      <components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="10" h="10"/></components>
      <actions><discrete_signal_converter title="Conv" type="int" slot="NoSuchSlot" dest="A"/></actions>)");
    EXPECT_EQ(mBuilder->BuildUI(folder.Write("broken.xml", broken)), 0);
    EXPECT_EQ(mBuilder->GetLastError().rfind("Cannot connect discrete converter (Conv) to slot NoSuchSlot for component (A)", 0),
              0u)
        << mBuilder->GetLastError();
}
} // namespace
