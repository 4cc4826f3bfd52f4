// The modulation drop target: its attributes, binding to its source editor and displays, the
// trial assignment of a dragged source, and the amount it shows on its displays. A small source
// editor stands in for the modulation editors.

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "support/ExceptionText.h"
#include "widgets/TextWidgetTestSupport.h"
#include "widgets/modulation/ModulationDragDest.h"
#include "widgets/modulation/ModulationDragSourceDisplay.h"
#include "widgets/modulation/ModulationManagerDest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;

namespace
{
/// A source editor that records what the drop target asks of it.
class StandInSourceEditor : public SmartComponent, public ISourceEditor
{
public:
    StandInSourceEditor() : SmartComponent("Source Editor") {}

    juce::Component* GetEditorComponent() override { return this; }
    void SetOwner(OwnerComp* o, uint32_t index, juce::Rectangle<int> bounds) override
    {
        owner = o;
        currentIndex = index;
        ownerBounds = bounds;
    }
    void OwnerEntered(OwnerComp& o) override
    {
        SetOwner(&o, o.GetOwnerIndex(), o.GetOwnerBounds());
        log.push_back("entered");
    }
    void OwnerLeft() override { log.push_back("left"); }
    void RefreshAndShow() override { log.push_back("show"); }
    void CloseEditor() override { log.push_back("close"); }
    void RebuildShownAmounts() override { log.push_back("rebuild"); }
    bool HasShownAmountOfSource(uint32_t source) override
    {
        for (const auto& routed : routes)
            if (routed.first == source)
                return true;
        return false;
    }
    std::optional<int32_t> AssignSource(uint32_t source, uint32_t destination) override
    {
        if (refuse)
            return std::nullopt;
        routes.emplace_back(source, destination);
        return static_cast<int32_t>(1000 + source * 10 + destination);
    }
    void UnassignSource(int32_t amountId) override
    {
        log.push_back("unassign " + std::to_string(amountId));
        routes.pop_back();
    }
    std::optional<int32_t> GetPreviewAmount() const override { return preview; }
    void SetPreviewAmount(std::optional<int32_t> amountId) override { preview = amountId; }
    void HideAmountOnOwner() override { log.push_back("hide-on-owner"); }
    void RegisterDestination(uint32_t destination, ModulationDragDest* target) override
    {
        registered.emplace_back(destination, target);
    }

    OwnerComp* owner = nullptr;
    uint32_t currentIndex = 0;
    juce::Rectangle<int> ownerBounds;
    std::vector<std::pair<uint32_t, uint32_t>> routes;
    std::optional<int32_t> preview;
    bool refuse = false;
    std::vector<std::string> log;
    std::vector<std::pair<uint32_t, ModulationDragDest*>> registered;
};

/// A modulation display: a widget whose second parameter entry is the shown amount.
class StandInModDisplay : public SmartComponent, public IViewControlled, public ModulationManagerDest
{
public:
    StandInModDisplay(const std::string& name, IParameterControllerGenerator* generator)
        : SmartComponent(name), IViewControlled(generator, {1, 2, 3}, this)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
    int GetAmountParamIdx() override { return 1; }
    int GetModSwitchParamIdx() override { return 2; }
    float GetNeutralAmount() override { return 0.0f; }
    void SetModulationAssigned(bool) override {}
    void SetDestIndex(int index) override { destIndex = index; }
    void SetModulationLook(juce::Colour c, bool b) override
    {
        colour = c;
        bipolar = b;
    }
    void SetModulationHighlight(bool on) override { highlighted = on; }

    int destIndex = -1;
    juce::Colour colour;
    bool bipolar = false;
    bool highlighted = false;
};

class StandInDragSource : public SmartComponent, public IDragSource
{
public:
    explicit StandInDragSource(int index) : SmartComponent("Source"), mIndex(index) {}
    void OnDragEnded() override {}
    int GetSourceIndex() override { return mIndex; }

private:
    int mIndex;
};

class ModulationDragDestTest : public ::testing::Test
{
protected:
    ModulationDragDestTest()
    {
        Tests::EnsureJuce();
        shared.mNumericConstants["DEST"] = 3;
        root.setSize(500, 400);
        panel.setBounds(100, 50, 300, 300);
        root.addAndMakeVisible(panel);
        root.addAndMakeVisible(editor);
        shared.mComponents["Source Editor"] = &editor;
    }
    std::unique_ptr<ModulationDragDestComponent> MakeDest(std::string text)
    {
        document = std::make_unique<rapidxml::xml_document<char>>();
        buffer = std::move(text);
        document->parse<0>(buffer.data());
        return ModulationDragDestComponent::Create(document->first_node(), "Cutoff Dest", shared);
    }
    static juce::DragAndDropTarget::SourceDetails Drag(juce::Component& source)
    {
        return juce::DragAndDropTarget::SourceDetails(juce::var(), &source, {5, 5});
    }

    SShared shared;
    SmartComponent root {"root"};
    SmartComponent panel {"panel"};
    StandInSourceEditor editor;
    TextWidgetTest::Generator generator;
    std::unique_ptr<rapidxml::xml_document<char>> document;
    std::string buffer;
};
} // namespace

TEST_F(ModulationDragDestTest, BindsToItsEditorAndGivesItsDisplaysTheDestinationIndex)
{
    auto dest = MakeDest(R"(<modulation_drag_dest dest-index="DEST" source-editor-name="Source Editor"/>)");
    EXPECT_EQ(dest->GetOwnerIndex(), 3u);
    EXPECT_EQ(dest->GetSourceEditorName(), "Source Editor");
    auto* group = new SmartComponent("group");
    auto* nested = new StandInModDisplay("nested", &generator);
    group->AddChildComponent(nested);
    dest->AddChildComponent(group);
    auto* direct = new StandInModDisplay("direct", &generator);
    dest->AddChildComponent(direct);
    EXPECT_EQ(dest->GetSourceEditor(), nullptr) << "bound once the whole GUI exists";

    dest->InitAfterAllGUILoaded();
    EXPECT_EQ(dest->GetSourceEditor(), &editor);
    ASSERT_EQ(dest->GetDisplays().size(), 2u);
    EXPECT_EQ(nested->destIndex, 3);
    EXPECT_EQ(direct->destIndex, 3);
    ASSERT_EQ(editor.registered.size(), 1u);
    EXPECT_EQ(editor.registered[0].first, 3u);
    EXPECT_EQ(editor.registered[0].second, dest.get());

    // The owner's bounds in the editor's parent's coordinates.
    dest->setBounds(10, 20, 30, 40);
    panel.addAndMakeVisible(*dest);
    EXPECT_EQ(dest->GetOwnerBounds(), juce::Rectangle<int>(110, 70, 30, 40));
}

TEST_F(ModulationDragDestTest, WithoutItsEditorItIsLoggedAndDragsChangeNothing)
{
    auto dest = MakeDest(R"(<modulation_drag_dest source-editor-name="Elsewhere"/>)");
    EXPECT_EQ(dest->GetOwnerIndex(), 0u);
    Tests::LogCapture log;
    dest->InitAfterAllGUILoaded();
    EXPECT_NE(log.All().find("[ModulationDragDest] Source Editor Component not found in the map"), std::string::npos);
    EXPECT_EQ(dest->GetSourceEditor(), nullptr);
    StandInDragSource source(2);
    dest->itemDragEnter(Drag(source));
    dest->itemDropped(Drag(source));
    EXPECT_TRUE(editor.routes.empty());
    dest->setBounds(10, 20, 30, 40);
    panel.addAndMakeVisible(*dest);
    EXPECT_EQ(dest->GetOwnerBounds(), juce::Rectangle<int>(0, 0, 30, 40)) << "its own coordinates";

    EXPECT_NE(Tests::ErrorOf([&] { MakeDest(R"(<modulation_drag_dest dest-index="1"/>)"); })
                  .find("source-editor-name"),
              std::string::npos);
}

TEST_F(ModulationDragDestTest, ADraggedSourceIsTriedKeptOnADropAndTakenBackWhenItLeaves)
{
    auto dest = MakeDest(R"(<modulation_drag_dest dest-index="4" source-editor-name="Source Editor"/>)");
    dest->InitAfterAllGUILoaded();
    StandInDragSource source(2);
    SmartComponent notASource("plain");
    EXPECT_TRUE(dest->isInterestedInDragSource(Drag(source)));
    EXPECT_FALSE(dest->isInterestedInDragSource(Drag(notASource)));

    dest->itemDragEnter(Drag(source));
    EXPECT_EQ(editor.owner, dest.get());
    EXPECT_EQ(editor.currentIndex, 4u);
    ASSERT_EQ(editor.routes.size(), 1u);
    EXPECT_EQ(editor.preview, 1024);
    dest->itemDragExit(Drag(source));
    EXPECT_TRUE(editor.routes.empty()) << "leaving takes the trial back";
    EXPECT_FALSE(editor.preview.has_value());
    EXPECT_EQ(editor.log, (std::vector<std::string> {"rebuild", "show", "unassign 1024", "show", "hide-on-owner", "close"}));

    editor.log.clear();
    dest->itemDragEnter(Drag(source));
    dest->itemDropped(Drag(source));
    EXPECT_EQ(editor.routes.size(), 1u) << "a drop keeps it";
    EXPECT_FALSE(editor.preview.has_value());
    dest->itemDragExit(Drag(source));
    EXPECT_EQ(editor.routes.size(), 1u) << "a later exit takes nothing back";

    // A source already routed here is shown, not assigned again; a refused one shows nothing.
    editor.log.clear();
    dest->itemDragEnter(Drag(source));
    EXPECT_EQ(editor.routes.size(), 1u);
    EXPECT_EQ(editor.log, (std::vector<std::string> {"rebuild", "show"}));
    editor.log.clear();
    editor.refuse = true;
    StandInDragSource other(5);
    dest->itemDragEnter(Drag(other));
    EXPECT_EQ(editor.log, (std::vector<std::string> {"rebuild"}));
    EXPECT_FALSE(editor.preview.has_value());

    // A drag source display forwards its source's index.
    ModulationDragSourceDisplay display("Display");
    display.SetDragSource(&other);
    editor.refuse = false;
    dest->itemDragEnter(Drag(display));
    EXPECT_EQ(editor.routes.back(), (std::pair<uint32_t, uint32_t> {5u, 4u}));
}

TEST_F(ModulationDragDestTest, ShowsOneModulationOnItsDisplaysAndHovering)
{
    auto dest = MakeDest(R"(<modulation_drag_dest dest-index="1" source-editor-name="Source Editor"/>)");
    auto* display = new StandInModDisplay("knob", &generator);
    dest->AddChildComponent(display);
    dest->InitAfterAllGUILoaded();

    dest->ShowAmount(42, std::nullopt, juce::Colours::orange, true);
    EXPECT_EQ(display->GetParamIdFromIdx(1), 42u);
    EXPECT_EQ(display->GetParamIdFromIdx(2), 3u) << "no switch given";
    EXPECT_EQ(display->colour, juce::Colours::orange);
    EXPECT_TRUE(display->bipolar);
    EXPECT_TRUE(display->highlighted);
    dest->ShowAmount(43, 77, juce::Colours::green, false);
    EXPECT_EQ(display->GetParamIdFromIdx(1), 43u);
    EXPECT_EQ(display->GetParamIdFromIdx(2), 77u);
    dest->HideAmount();
    EXPECT_FALSE(display->highlighted);

    const juce::MouseEvent event = Tests::MouseEventOn(*dest);
    dest->onGroupMouseEnter(event);
    EXPECT_TRUE(dest->IsOwnerHovered());
    EXPECT_EQ(editor.owner, dest.get());
    dest->onGroupMouseExit(event);
    EXPECT_FALSE(dest->IsOwnerHovered());
    EXPECT_EQ(editor.log, (std::vector<std::string> {"entered", "left"}));

    // A display deleted before the next showing is skipped.
    dest->DeleteChildComponent(display);
    dest->ShowAmount(44, std::nullopt, juce::Colours::red, false);
    EXPECT_TRUE(dest->GetDisplays().empty());
}
