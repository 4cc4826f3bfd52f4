// The copy selector: two clicks over the copy icons, the chosen index and flags written to its
// parameters, paste targets read from them, and one undo transaction per paste.

#include "UIActionTestSupport.h"

#include "VST3/undo/UndoSystem.h"
#include "actions/params/CopySelector.h"

#include <gtest/gtest.h>

using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::CopySelector;
using UIActionTest::ActionWindow;
using UIActionTest::Lines;
using UIActionTest::RecorderAction;

namespace
{
class CopySelectorTest : public ::testing::Test
{
protected:
    /// Three icons; parameters: the index (4 items), three source flags, three paste-target flags.
    void Build(const std::string& attributes = "")
    {
        auto& model = mWindow.Model();
        model.Add(1, "Index", {"none", "1", "2", "3"});
        for (uint32_t i = 1; i <= 3; ++i)
        {
            model.Add(10 + i, "Source" + std::to_string(i));
            model.Add(20 + i, "Target" + std::to_string(i));
        }
        std::string icons;
        for (int i = 1; i <= 3; ++i)
            icons += "<copyicon title=\"I" + std::to_string(i) + "\" index=\"" + std::to_string(i) +
                     "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
        std::string params;
        for (const char* name : {"Index", "Source1", "Source2", "Source3", "Target1", "Target2", "Target3"})
            params += std::string("<multiple_params param=\"") + name + "\"/>";
        ASSERT_EQ(mWindow.Build(icons, R"~(<qnxtest-recorder title="R"/><copyselector title="CS" nb-components="3" )~" +
                                           attributes + ">" + params +
                                           R"~(<component name="I1"/><component name="I2"/><component name="I3"/>
                                           </copyselector>
                                           <connect src="CS" signal="TrigCopy" dest="R" slot="void_copy"/>
                                           <connect src="CS" signal="TrigPaste" dest="R" slot="void_paste"/>)~"),
                  1)
            << mWindow.Error();
        mSelector = mWindow.ActionOf<CopySelector>("CS");
    }
    void Click(int icon)
    {
        SmartComponent* component = mWindow.Find("I" + std::to_string(icon));
        mSelector->onSmartComponentClicked(component, Korvane::JuceKorvaneLib::Tests::MouseEventOn(*component));
    }
    std::vector<float> Sources()
    {
        return {Value(11), Value(12), Value(13)};
    }
    float Value(uint32_t id) { return mWindow.Model().Find(id)->value; }
    ActionWindow mWindow;
    CopySelector* mSelector = nullptr;
};
} // namespace

TEST_F(CopySelectorTest, TwoClicksCopyThenPasteAndPasteDoneEndsIt)
{
    Build(R"~(copy-text="Copy" copied-text="Copied" paste-text="Paste")~");
    Click(1);
    EXPECT_EQ(mSelector->GetState(), CopySelector::kCopying);
    EXPECT_NEAR(Value(1), 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(Sources(), std::vector<float>({1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(mWindow.Find("I1")->GetText(), "Copied");
    EXPECT_EQ(mWindow.Find("I2")->GetText(), "Paste");
    Click(3);
    EXPECT_EQ(Sources(), std::vector<float>({0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(mWindow.ActionOf<RecorderAction>("R")->Take(), Lines({"void_copy", "void_paste"}));
    Korvane::JuceKorvaneLib::Tests::CallSlot(*mSelector, "PasteDone");
    EXPECT_EQ(mSelector->GetState(), CopySelector::kIdle);
    EXPECT_EQ(Value(1), 0.0f) << "back to the first index";
    EXPECT_EQ(Sources(), std::vector<float>({0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(mWindow.Find("I3")->GetText(), "Copy");
}

TEST_F(CopySelectorTest, APasteOnAMarkedTargetCoversEveryMarkedTarget)
{
    Build(R"~(reset-to-first-index="0")~");
    mWindow.Model().Set(22, 1.0f);
    mWindow.Model().Set(23, 1.0f);
    EXPECT_TRUE(mSelector->IsPasteTarget(2));
    EXPECT_FALSE(mSelector->IsPasteTarget(1));
    Click(1);
    Click(2);
    EXPECT_EQ(Sources(), std::vector<float>({0.0f, 1.0f, 1.0f}));
    Korvane::JuceKorvaneLib::Tests::CallSlot(*mSelector, "PasteDone");
    EXPECT_EQ(Sources(), std::vector<float>({0.0f, 1.0f, 1.0f})) << "the last choice stays";
    mWindow.Model().Set(11, 1.0f);
    EXPECT_FALSE(mSelector->IsPasteTarget(1)) << "a source flag is no paste target";
}

TEST_F(CopySelectorTest, EachPasteIsOneUndoTransactionUnlessOneIsOpenAlready)
{
    mWindow.Presets().undo = std::make_unique<Korvane::WrapperLib::UndoSystem>();
    Korvane::JuceKorvaneLib::IUndoSystem& undo = *mWindow.Presets().undo;
    Build(R"~(transaction_name="Paste on @")~");
    Click(1);
    Click(2);
    EXPECT_TRUE(undo.IsTransactionOpen());
    EXPECT_TRUE(mSelector->IsUndoTransactionOpened());
    Korvane::JuceKorvaneLib::Tests::CallSlot(*mSelector, "PasteDone");
    EXPECT_FALSE(undo.IsTransactionOpen());

    // A transaction opened elsewhere: the paste opens none and "PasteDone" closes none.
    undo.BeginTransaction("Elsewhere", true);
    Click(1);
    Click(3);
    EXPECT_FALSE(mSelector->IsUndoTransactionOpened());
    Korvane::JuceKorvaneLib::Tests::CallSlot(*mSelector, "PasteDone");
    EXPECT_TRUE(undo.IsTransactionOpen());
    undo.EndTransaction(false);

    // Two paste clicks: the second forgets the first's transaction, which stays open.
    Click(1);
    Click(2);
    Click(3);
    EXPECT_FALSE(mSelector->IsUndoTransactionOpened());
    Korvane::JuceKorvaneLib::Tests::CallSlot(*mSelector, "PasteDone");
    EXPECT_TRUE(undo.IsTransactionOpen());
    undo.EndTransaction(false);
}

TEST(CopySelectorAction, TransactionNamesReplaceTheFirstAt)
{
    struct Case
    {
        const char* pattern;
        const char* name;
    };
    for (const Case& c : {Case {"Paste @", "Paste 4"}, Case {"@ and @", "4 and @"}, Case {"Paste", "Paste"}, Case {"", "CS"}})
    {
        ActionWindow window;
        ASSERT_EQ(window.Build("", std::string(R"~(<copyselector title="CS" transaction_name=")~") + c.pattern + "\"/>"), 1)
            << window.Error();
        EXPECT_EQ(window.ActionOf<CopySelector>("CS")->TransactionNameFor(4), c.name) << c.pattern;
    }
}

TEST(CopySelectorAction, ComponentsMustBeCopyIcons)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"~(<copyselector title="CS"><component name="Z"/></copyselector>)~", "[Copy Selector] Component Z does not exist."},
        {R"~(<copyselector title="CS"><component name="Plain"/></copyselector>)~",
         "[Copy Selector] Component Plain is not an CopyIcon."},
    };
    for (const auto& [element, message] : cases)
    {
        ActionWindow window;
        EXPECT_EQ(window.Build(R"~(<smartcomponent title="Plain" x="0" y="0" w="5" h="5"/>)~", element), 0) << element;
        EXPECT_NE(window.Error().find(message), std::string::npos) << element << "\n" << window.Error();
    }
}
