// The debug window's inspectors: the rows of the attribute editor, the mover's Shift-drag,
// arrow keys and typed bounds (kept by the parent's later layouts).

#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "DeclarativeUI/SmartComponent.h"
#include "debug/SmartComponentMover.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::JuceKorvaneLib::Debug::SmartComponentMover;

namespace
{
juce::MouseEvent PressOn(SmartComponent* component, juce::Point<float> at, juce::Point<float> downAt,
                         juce::ModifierKeys mods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            component, component, juce::Time(), downAt, juce::Time(), 1, false);
}

/// A 200 x 100 parent with one 50 x 20 child "target" at (10, 10), inspected by a mover.
class MoverTest : public ::testing::Test
{
protected:
    MoverTest()
    {
        Tests::EnsureJuce();
        parent.setSize(200, 100);
        auto child = std::make_unique<SmartComponent>("target");
        child->setBounds(10, 10, 50, 20);
        target = child.get();
        parent.AddChildComponent(std::move(child));
        parent.addAndMakeVisible(target);
        auto* entry = parent.FindChildEntry(target);
        entry->relX = entry->relY = 0.1;
        entry->relW = 0.25;
        entry->relH = 0.2;
        target->mPlacementMode = 1;
        mover.SetTarget(target);
    }
    ~MoverTest() override { mover.SetTarget(nullptr); }

    void Press(int key) { EXPECT_TRUE(mover.keyPressed(juce::KeyPress(key))); }

    SmartComponent parent {"parent"};
    SmartComponent* target = nullptr;
    SmartComponentMover mover;
    const juce::ModifierKeys shift {juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier};
};
} // namespace

TEST_F(MoverTest, RowsShowTheTargetAndReadExpressions)
{
    EXPECT_EQ(mover.GetAttributeText("title"), "target");
    EXPECT_EQ(mover.GetAttributeText("x"), "10");
    EXPECT_EQ(mover.GetAttributeText("w"), "50");
    EXPECT_EQ(mover.GetAttributeInt("missing"), 0);
    mover.SetAttributeText("missing", "5"); // no such row: nothing happens
    EXPECT_EQ(mover.FindAttributeEditor("missing"), nullptr);
    struct Case
    {
        const char* text;
        int value;
    };
    for (const Case& c : {Case {"", 0}, Case {"100+20", 120}, Case {"7/2", 3}, Case {"-7/2", -3}})
    {
        mover.SetAttributeText("h", c.text);
        EXPECT_EQ(mover.GetAttributeInt("h"), c.value) << c.text;
    }
    mover.SetTarget(nullptr);
    EXPECT_EQ(mover.GetAttributeText("title"), "");
    EXPECT_EQ(mover.GetAttributeText("x"), "");
}

TEST_F(MoverTest, ArrowKeysMoveByOnePixelInsideTheParent)
{
    Press(juce::KeyPress::upKey);
    EXPECT_EQ(target->getPosition(), juce::Point<int>(10, 9));
    target->setTopLeftPosition(0, 80);
    Press(juce::KeyPress::downKey);
    EXPECT_EQ(target->getY(), 80);
    Press(juce::KeyPress::leftKey);
    EXPECT_EQ(target->getX(), 0);
    target->setTopLeftPosition(150, 80);
    Press(juce::KeyPress::rightKey);
    EXPECT_EQ(target->getX(), 150);
    EXPECT_FALSE(mover.keyPressed(juce::KeyPress('a')));
    // The rows keep the bounds from before; the parent's next layout keeps the new place.
    EXPECT_EQ(mover.GetAttributeText("x"), "10");
    parent.setSize(400, 200);
    EXPECT_EQ(target->getBounds(), juce::Rectangle<int>(300, 160, 100, 40));
}

TEST_F(MoverTest, ShiftDragMovesTheTargetClampedToItsParent)
{
    mover.onSmartComponentMouseDown(target, PressOn(target, {5, 5}, {5, 5}, shift));
    mover.onSmartComponentMouseDrag(target, PressOn(target, {35.6f, 5}, {5, 5}, shift));
    EXPECT_EQ(target->getPosition(), juce::Point<int>(41, 10));
    EXPECT_EQ(mover.GetAttributeText("x"), "41");
    mover.onSmartComponentMouseDrag(target, PressOn(target, {500, 5}, {5, 5}, shift));
    EXPECT_EQ(target->getX(), 150);
    // Without Shift nothing moves.
    mover.onSmartComponentMouseDrag(target, PressOn(target, {5, 5}, {5, 5}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(target->getX(), 150);
    // A parent that is not a SmartComponent: no move either.
    juce::Component plain;
    plain.setSize(300, 300);
    SmartComponent loose("loose");
    loose.setBounds(10, 10, 20, 20);
    plain.addAndMakeVisible(loose);
    mover.SetTarget(&loose);
    mover.onSmartComponentMouseDown(&loose, PressOn(&loose, {0, 0}, {0, 0}, shift));
    mover.onSmartComponentMouseDrag(&loose, PressOn(&loose, {30, 0}, {0, 0}, shift));
    EXPECT_EQ(loose.getX(), 10);
    mover.SetTarget(nullptr);
}

TEST_F(MoverTest, ReturnAppliesTypedBoundsAndShowsATypingErrorInItsRow)
{
    mover.SetAttributeText("x", "5+5");
    auto& editor = mover.FindAttributeEditor("x")->GetEditor();
    mover.textEditorReturnKeyPressed(editor);
    EXPECT_EQ(target->getBounds(), juce::Rectangle<int>(10, 10, 50, 20));
    mover.SetAttributeText("x", "20*2");
    mover.textEditorReturnKeyPressed(editor);
    EXPECT_EQ(target->getX(), 40);
    parent.setSize(400, 200); // the typed place survives the parent's layout
    EXPECT_EQ(target->getBounds(), juce::Rectangle<int>(80, 20, 100, 40));

    mover.SetAttributeText("y", "abc");
    EXPECT_NO_THROW(mover.textEditorReturnKeyPressed(mover.FindAttributeEditor("y")->GetEditor()));
    EXPECT_EQ(target->getBounds(), juce::Rectangle<int>(80, 20, 100, 40));
    EXPECT_TRUE(mover.GetAttributeText("y").rfind("Error: ", 0) == 0) << mover.GetAttributeText("y");
}

TEST_F(MoverTest, RowsAreLaidOutInAColumnAtLeast350Wide)
{
    mover.FindAttributeEditor("y")->setSize(500, 40);
    mover.setSize(600, 250);
    EXPECT_EQ(mover.FindAttributeEditor("title")->getBounds(), juce::Rectangle<int>(50, 0, 350, 40));
    EXPECT_EQ(mover.FindAttributeEditor("x")->getBounds(), juce::Rectangle<int>(50, 40, 350, 40));
    EXPECT_EQ(mover.FindAttributeEditor("y")->getBounds(), juce::Rectangle<int>(50, 80, 500, 40));
}
