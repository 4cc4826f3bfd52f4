// Cloning the template subtree of a dynamic list: names, kinds, depth, shadow wrappers and errors.
#include "CException.h"
#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "LookTestMain.h"
#include "widgets/Button.h"
#include "widgets/DynaList.h"
#include "widgets/Shadower.h"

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
    std::unique_ptr<SmartComponent> CloneHook(SmartComponent& templateComponent, const std::string& name) override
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

    auto clone = DynaList::CloneTemplate(&list, &row, "3");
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

    auto clone = DynaList::CloneTemplate(&list, &row, "0");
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

    auto clone = DynaList::CloneTemplate(&list, &row, "1");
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
    EXPECT_THROW(DynaList::CloneTemplate(&list, &row, "0"), CException) << "a wrapper with two children";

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
        DynaList::CloneTemplate(&list, &odd, "0");
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Can't copy drawable foreign: Unknown drawable type."), std::string::npos);
    }
    SmartComponent plainDrawables("plain");
    plainDrawables.mExtraDrawables.push_back(std::make_unique<ADrawable>("extra"));
    auto copy = DynaList::CloneTemplate(&list, &plainDrawables, "0");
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
