// Cloning the template subtree of a dynamic list: names, kinds, depth, shadow wrappers and errors.
#include "CException.h"
#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "LookTestMain.h"
#include "actions/layout/Flex.h"
#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"
#include "widgets/buttons/Button.h"
#include "widgets/lists/DynaList.h"
#include "widgets/indicators/ProgressBar.h"
#include "widgets/look/Shadower.h"
#include "widgets/indicators/Spinner.h"

#include <gtest/gtest.h>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using DeclarativeUI::SmartComponent;

namespace
{
class DynaListClone : public ::testing::Test
{
protected:
    void SetUp() override { LookTest::EnsureJuce(); }

    template <typename T = SmartComponent, typename... Args>
    static T* AddChild(SmartComponent& parent, Args&&... args)
    {
        auto* child = new T(std::forward<Args>(args)...);
        child->setBounds(2, 3, 20, 10);
        parent.addAndMakeVisible(child);
        parent.AddChildComponent(child);
        return child;
    }
};

/// A list that knows one kind of its own.
class HookedList : public DynaList
{
public:
    using DynaList::DynaList;
    std::unique_ptr<SmartComponent> CreateCustomClone(SmartComponent& templateComponent, const std::string& name) override
    {
        ++calls;
        if (templateComponent.GetComponentName() == "special")
            return std::make_unique<DeclarativeUI::SmartComponentOver>(name);
        return nullptr;
    }
    int calls = 0;
};

/// The names of a subtree in depth-first child order.
void Names(const SmartComponent& component, std::vector<std::string>& out)
{
    out.push_back(component.GetComponentName());
    for (const auto& entry : component.GetChildEntries())
        Names(*entry.child, out);
}

TEST_F(DynaListClone, NamesBoundsAndDepth)
{
    DynaList list("list");
    SmartComponent row("row");
    row.setBounds(0, 0, 100, 30);
    auto* label = AddChild(row, "label");
    auto* inner = AddChild(*label, "inner");
    AddChild(*inner, "deepest");
    AddChild(row, "second");
    label->setVisible(false);

    auto clone = DynaList::CloneComponent(&list, &row, "3");
    std::vector<std::string> names;
    Names(*clone, names);
    EXPECT_EQ(names, (std::vector<std::string> {"3row", "3label", "3inner", "3deepest", "3second"}));
    EXPECT_EQ(clone->getBounds(), row.getBounds());
    const auto& children = clone->GetChildEntries();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].child->getBounds(), juce::Rectangle<int>(2, 3, 20, 10));
    EXPECT_EQ(children[0].child->getParentComponent(), clone.get()) << "also a toolkit child";
    EXPECT_FALSE(children[0].child->isVisible());
    EXPECT_TRUE(children[1].child->isVisible());
}

TEST_F(DynaListClone, KindsAreRecreated)
{
    HookedList list("list");
    SmartComponent row("row");
    row.setBounds(0, 0, 100, 30);
    AddChild<Button>(row, "toggle", uint8_t(1));
    AddChild<DeclarativeUI::SmartComponentMouseGroup>(row, "group");
    AddChild(row, "special");
    AddChild(row, "plain");

    auto clone = DynaList::CloneComponent(&list, &row, "0");
    const auto& children = clone->GetChildEntries();
    ASSERT_EQ(children.size(), 4u);
    auto* button = dynamic_cast<Button*>(children[0].child.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetMode(), 1);
    EXPECT_NE(dynamic_cast<DeclarativeUI::SmartComponentMouseGroup*>(children[1].child.get()), nullptr);
    EXPECT_NE(dynamic_cast<DeclarativeUI::SmartComponentOver*>(children[2].child.get()), nullptr) << "the list's hook";
    EXPECT_EQ(typeid(*children[3].child), typeid(SmartComponent));
    EXPECT_EQ(list.calls, 3) << "row, special and plain went through the hook";
}

TEST_F(DynaListClone, StatusBarsSpinnersAndFlexContainersAreRecreated)
{
    HookedList list("list");
    SmartComponent row("row");
    row.setBounds(0, 0, 100, 30);
    AddChild<ProgressBar>(row, "progress");
    auto* spinner = AddChild<Spinner>(row, "spin", 1.5f);
    auto* flex = AddChild<DeclarativeUI::Flex>(row, "flex");
    flex->setBounds(0, 0, 100, 20);
    AddChild(*flex, "a")->setBounds(0, 0, 30, 20);
    AddChild(*flex, "b")->setBounds(0, 0, 40, 20);

    auto clone = DynaList::CloneComponent(&list, &row, "2");
    const auto& children = clone->GetChildEntries();
    ASSERT_EQ(children.size(), 3u);
    auto* bar = dynamic_cast<ProgressBar*>(children[0].child.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMaximum(), 100.0);
    EXPECT_EQ(bar->mOwnProgress, 0.0);
    EXPECT_FALSE(bar->IsRunning());
    auto* spinnerCopy = dynamic_cast<Spinner*>(children[1].child.get());
    ASSERT_NE(spinnerCopy, nullptr);
    EXPECT_FLOAT_EQ(spinnerCopy->GetAngleStep(), spinner->GetAngleStep()) << "the same speed";
    EXPECT_FLOAT_EQ(spinner->GetAngleStep(), static_cast<float>(Spinner::kTurnPerTick / 1500.0));
    auto* flexCopy = dynamic_cast<DeclarativeUI::Flex*>(children[2].child.get());
    ASSERT_NE(flexCopy, nullptr);
    EXPECT_EQ(flexCopy->GetComponentName(), "2flex");
    EXPECT_TRUE(flexCopy->IsLayoutReady()) << "told that the GUI is loaded once its children are in";
    ASSERT_EQ(flexCopy->GetChildEntries().size(), 2u);
    // Laid out in a row: the second copied child starts where the first ends.
    EXPECT_EQ(flexCopy->GetChildEntries()[0].child->getX(), 0);
    EXPECT_EQ(flexCopy->GetChildEntries()[1].child->getX(), 30);
    EXPECT_EQ(list.calls, 3) << "only the plain row and the flex container's plain children went through the hook";
}

TEST_F(DynaListClone, ExtraDrawablesAreCopiedKindByKind)
{
    DynaList list("list");
    SmartComponent row("row");
    auto image = std::make_unique<DrawableImage>("img");
    image->mImageName = "knob.png";
    image->mForegroundColour = juce::Colour(0x80102030);
    auto line = std::make_unique<DrawableLine>("line");
    line->mX1 = 0.25f;
    line->mY2 = 0.75f;
    line->mThickness = 3.0f;
    line->mHasArrow = true;
    row.mExtraDrawables.push_back(std::move(image));
    row.mExtraDrawables.push_back(std::move(line));
    struct Derived : ADrawable
    {
        Derived() : ADrawable("derived") {}
    };
    row.mExtraDrawables.push_back(std::make_unique<Derived>());

    auto clone = DynaList::CloneComponent(&list, &row, "0");
    ASSERT_EQ(clone->mExtraDrawables.size(), 3u);
    auto* imageCopy = dynamic_cast<DrawableImage*>(clone->mExtraDrawables[0].get());
    ASSERT_NE(imageCopy, nullptr);
    EXPECT_EQ(imageCopy->mImageName, "knob.png");
    EXPECT_EQ(imageCopy->mForegroundColour, juce::Colour(0x80102030));
    auto* lineCopy = dynamic_cast<DrawableLine*>(clone->mExtraDrawables[1].get());
    ASSERT_NE(lineCopy, nullptr);
    EXPECT_EQ(lineCopy->mX1, 0.25f);
    EXPECT_EQ(lineCopy->mY2, 0.75f);
    EXPECT_EQ(lineCopy->mThickness, 3.0f);
    EXPECT_TRUE(lineCopy->mHasArrow);
    EXPECT_EQ(typeid(*clone->mExtraDrawables[2]), typeid(ADrawable)) << "another drawable kind as a plain drawable";
    EXPECT_EQ(clone->mExtraDrawables[2]->GetName(), "derived");
    EXPECT_EQ(SmartComponent::CopyDrawable(nullptr), nullptr);
}

TEST_F(DynaListClone, ShadowWrapperDrawsTheSameShadowWithoutClipOrToggle)
{
    DynaList list("list");
    SmartComponent row("row");
    row.setBounds(0, 0, 100, 60);
    auto* wrapper = new Shadower("sh", 2.0f, 4.0f, 8.0f, 0.5f, true, 2);
    wrapper->setBounds(0, 0, 80, 40);
    row.addAndMakeVisible(wrapper);
    row.AddChildComponent(wrapper);
    AddChild<Button>(*wrapper, "button", uint8_t(1));
    wrapper->UpdateAfterChildrenLoading();

    auto clone = DynaList::CloneComponent(&list, &row, "1");
    auto* copy = dynamic_cast<Shadower*>(clone->GetChildEntries().front().child.get());
    ASSERT_NE(copy, nullptr);
    const juce::DropShadow a = wrapper->GetShadow();
    const juce::DropShadow b = copy->GetShadow();
    EXPECT_EQ(b.radius, a.radius);
    EXPECT_EQ(b.offset, a.offset);
    EXPECT_EQ(b.colour, a.colour);
    EXPECT_FALSE(copy->GetClipShadow());
    EXPECT_EQ(copy->GetToggleMode(), 1);
}

TEST_F(DynaListClone, ErrorsPropagate)
{
    DynaList list("list");
    SmartComponent row("row");
    auto* wrapper = new Shadower("sh", 2.0f, 2.0f, 4.0f, 0.4f, false, 1);
    wrapper->setBounds(0, 0, 80, 40);
    row.addAndMakeVisible(wrapper);
    row.AddChildComponent(wrapper);
    AddChild(*wrapper, "a");
    AddChild(*wrapper, "b");
    EXPECT_THROW(DynaList::CloneComponent(&list, &row, "0"), CException) << "a wrapper with two children";

    /// A drawable kind nothing knows how to copy.
    struct Foreign : IDrawable
    {
        Foreign() : IDrawable("foreign") {}
        void Draw(juce::Graphics&) override {}
    };
    SmartComponent odd("odd");
    odd.mExtraDrawables.push_back(std::make_unique<Foreign>());
    try
    {
        DynaList::CloneComponent(&list, &odd, "0");
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Can't copy drawable foreign: Unknown drawable type.(CopyDrawable:", 0), 0u)
            << e.what();
    }
    SmartComponent plainDrawables("plain");
    plainDrawables.mExtraDrawables.push_back(std::make_unique<ADrawable>("extra"));
    auto copy = DynaList::CloneComponent(&list, &plainDrawables, "0");
    ASSERT_EQ(copy->mExtraDrawables.size(), 1u);
    EXPECT_EQ(copy->mExtraDrawables[0]->GetName(), "extra");
}

TEST_F(DynaListClone, AppendNumbersTheElements)
{
    DynaList list("list");
    list.setBounds(0, 0, 100, 100);
    EXPECT_EQ(list.AppendElement(), nullptr) << "no template";
    AddChild(list, "template_comp");
    auto* first = list.AppendElement();
    auto* second = list.AppendElement();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetComponentName(), "0template_comp");
    EXPECT_EQ(second->GetComponentName(), "1template_comp");
    EXPECT_EQ(list.GetElementCount(), 2u);
}
} // namespace
