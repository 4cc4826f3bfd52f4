// The general widgets in the plug-in's editor: the undo buttons and history list over the
// instance's real undo history, fed by knob drags.

#include "ControllerTestSupport.h"
#include "EditorTestSupport.h"

#include "GUI/JucedViewComp.h"
#include "widgets/Button.h"
#include "widgets/Knob.h"
#include "widgets/UndoSystemDisplay.h"

#include <fstream>
#include <thread>

using namespace ControllerTest;
using Korvane::JuceKorvaneLib::Button;
using Korvane::JuceKorvaneLib::Knob;
using Korvane::JuceKorvaneLib::UndoSystemDisplayList;
using Korvane::WrapperLib::JucedViewComp;

namespace
{
constexpr const char* kUndoEditorLayout = R"(<rootnode><components x="0" y="0" w="600" h="400">
  <knob title="A" param="Steiner_Cutoff" x="10" y="10" w="70" h="72"/>
  <knob title="B" param="Steiner_Resonance" x="90" y="10" w="70" h="72"/>
  <undosystemdisplay title="UndoDisplay" x="200" y="10" w="300" h="30">
    <button title="Undo" x="0" y="0" w="100" h="30"/>
    <button title="Redo" x="100" y="0" w="100" h="30"/>
    <button title="ShowHistory" x="200" y="0" w="100" h="30"/>
  </undosystemdisplay>
  <undosystemdisplaylist title="History" x="200" y="50" w="300" h="300" title-color="#FF000000"
    header-color="#FF000000" bar-color="#FF000000" font="Inter" fontsize="12" fontsize-title="14"
    scrollbar-width="8" row-height="20" bg-hover-color="#FF202020" bg-active-color="#FF404040"
    text-hover-color="#FFFFFFFF" text-active-color="#FFFFFF00" text-color-grey="#FF808080"/>
</components></rootnode>)";

class EditorUndoWidgetsTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!EditorTests::PrepareDisplay())
            GTEST_SKIP() << "no X display";
        CopyProductGui();
        std::ofstream(mFolder / "Quartonyx Connect_gui.xml", std::ios::trunc) << kUndoEditorLayout;
    }
    template <typename T>
    static T& Find(TestController* c, const std::string& name)
    {
        auto* found = dynamic_cast<T*>(c->GetViewComp()->GetChildComponent(name, true));
        if (found == nullptr)
            throw std::runtime_error("no " + name);
        return *found;
    }
    /// A press, a drag of `dy` pixels and a release at the component's centre.
    static void Drag(juce::Component& component, int dy)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = component.getLocalBounds().getCentre().toFloat();
        const auto time = juce::Time::getCurrentTime();
        auto event = [&](juce::Point<float> at, bool down, bool dragged) {
            return juce::MouseEvent(source, at, down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                    1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, centre, time, 1, dragged);
        };
        const auto end = centre + juce::Point<float>(0.0f, static_cast<float>(dy));
        component.mouseDown(event(centre, true, false));
        if (dy != 0)
            component.mouseDrag(event(end, true, true));
        component.mouseUp(event(end, false, dy != 0));
    }
    static std::vector<std::string> Rows(UndoSystemDisplayList& list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetNbRows(); ++i)
            rows.push_back(list.GetRowText(i, 0));
        return rows;
    }
};
} // namespace

TEST_F(EditorUndoWidgetsTest, UndoButtonsAndTheHistoryListMoveTheInstancesHistory)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiError(); });
    const uint32_t a = Id("Steiner_Cutoff");
    const uint32_t b = Id("Steiner_Resonance");
    const double a0 = c->getParamNormalized(a);
    const double b0 = c->getParamNormalized(b);
    OnMessageThread([&] { Drag(Find<Knob>(c, "A"), 60); });
    // A pause longer than the history's merge window: B's drag is a transaction of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    OnMessageThread([&] { Drag(Find<Knob>(c, "B"), -80); });
    Drain();
    const double a1 = c->getParamNormalized(a);
    const double b1 = c->getParamNormalized(b);
    ASSERT_NE(a1, a0);
    ASSERT_NE(b1, b0);

    std::vector<std::string> rows;
    OnMessageThread([&] {
        auto& list = Find<UndoSystemDisplayList>(c, "History");
        rows = Rows(list);
        EXPECT_EQ(rows.size(), 3u);
        EXPECT_EQ(list.GetSelection(), std::vector<int>({2}));
        auto& undo = Find<Button>(c, "Undo");
        EXPECT_TRUE(undo.isEnabled());
        EXPECT_FALSE(Find<Button>(c, "Redo").isEnabled());
        EXPECT_EQ(undo.mTooltip, "Undo \"" + rows[2] + "\"");
        // A click on "Undo": press and release on the button, the pointer over it.
        undo.mForcedHover = true;
        Drag(undo, 0);
        undo.mForcedHover = false;
    });
    ASSERT_TRUE(WaitFor([&] { return std::abs(c->getParamNormalized(b) - b0) < 1e-6; }));
    EXPECT_NEAR(c->getParamNormalized(a), a1, 1e-6) << "only B's transaction is undone";

    OnMessageThread([&] {
        auto& list = Find<UndoSystemDisplayList>(c, "History");
        list.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 5.0f}, {}, 1.0f, 0.0f,
                                      0.0f, 0.0f, 0.0f, &list, &list, juce::Time(1000), {10.0f, 5.0f},
                                      juce::Time(1000), 1, false));
    });
    ASSERT_TRUE(WaitFor([&] { return std::abs(c->getParamNormalized(a) - a0) < 1e-6; }));
    OnMessageThread([&] {
        EXPECT_TRUE(Find<Button>(c, "Redo").isEnabled());
        EXPECT_FALSE(Find<Button>(c, "Undo").isEnabled());
        auto& list = Find<UndoSystemDisplayList>(c, "History");
        EXPECT_EQ(Rows(list), rows) << "undone steps stay listed for redo";
        EXPECT_EQ(list.GetSelection(), std::vector<int>({0}));
    });

    // The editor opened again shows the same history.
    OnMessageThread([&] { ASSERT_TRUE(c->LoadGui(false)) << c->GetGuiError(); });
    OnMessageThread([&] {
        auto& list = Find<UndoSystemDisplayList>(c, "History");
        EXPECT_EQ(Rows(list), rows);
        EXPECT_EQ(list.GetSelection(), std::vector<int>({0}));
        EXPECT_TRUE(Find<Button>(c, "Redo").isEnabled());
    });
}
