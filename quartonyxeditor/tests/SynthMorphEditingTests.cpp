// Editing the A and B layers: the morph feature of the panel's sliders (A and B found by their
// titles, A/B drags over the slider's hover zone, gestures on both layers while the current value
// is dragged) and the morphed combo box and button of list parameters.

#include "../../jucekorvanelib/tests/widgets/sliders/SliderTestSupport.h"

#include "gui/MorphedWidgets.h"
#include "gui/PanelMenus.h"
#include "gui/RibbonWidget.h"
#include "gui/WithMorph.h"

#include "DeclarativeUI/AttributesMap.h"
#include "widgets/sliders/Sliders.h"
#include "widgets/sliders/views/SoftBar.h"

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::QuartonyxEditor::MorphBase;
using Korvane::QuartonyxEditor::MorphedButton;
using Korvane::QuartonyxEditor::MorphedCombobox;
using Korvane::QuartonyxEditor::MorphedWidget;
using Korvane::QuartonyxEditor::WithMorph;

namespace
{
/// The slider builder with the product's morph types.
class MorphBuilder : public SliderTest::Builder
{
public:
    using Builder::Builder;
    bool CreateSliderComponent(std::unique_ptr<SmartComponent>& result, const Node& node, const std::string& elementName,
                               const std::string& title) override
    {
        if (elementName != "softbar" && elementName != "slider" && !Sliders::IsSliderViewName(elementName))
            return false;
        result = Sliders::CreateSlider(node, title, GetMidiAssignmentManager(), GetShared(), true);
        return true;
    }
    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override
    {
        const std::string element(node.name(), node.name_size());
        if (element == MorphedCombobox::kElement)
            return MorphedCombobox::Create(node, title, GetShared());
        if (element == MorphedButton::kElement)
            return MorphedButton::Create(node, title, GetShared());
        if (element == Korvane::QuartonyxEditor::RibbonWidget::kElement)
            return Korvane::QuartonyxEditor::RibbonWidget::Create(node, title, GetShared());
        return Builder::CreateCustomComponent(node, title);
    }
};

class MorphSliderTest : public SliderTest::SliderFixture
{
protected:
    MorphSliderTest()
    {
        WithMorph::Register();
        Sliders::AddProductTag({"morph", "Morph", {"WithMorph"}});
        auto params = mBuilder->params;
        mBuilder = std::make_unique<MorphBuilder>(&mPresets, &mRoot);
        mBuilder->params = params;
        for (const uint32_t id : {6u, 7u, 8u})
            Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(P(id).mapping, "linear", 1, 5.0f, 95.0f);
        P(6).name = "Pw";
        P(7).name = "Pw_A";
        P(8).name = "Pw_B";
        P(9).name = "Wide_B";
        Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(P(9).mapping, "linear", 1, -95.0f, 95.0f);
        P(7).value = 0.25f;
        P(8).value = 0.75f;
        P(10).name = "Part A: Wave";
        P(10).items = {"Saw", "Square", "Triangle"};
        P(11).name = "Wave_B";
        P(11).items = P(10).items;
        P(12).name = "Sync_A";
        P(12).items = {"Off", "On"};
        P(13).name = "Sync_B";
        P(13).items = P(12).items;
        P(14).name = "Morph";
    }
    ~MorphSliderTest() override { Korvane::QuartonyxEditor::SetPanelMenuRunner(nullptr); }
    /// A morphed combo box over Wave A and B; null when the build failed.
    MorphedCombobox* BuildCombo(const std::string& attributes)
    {
        if (Build("<morphedcombobox title=\"W\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" param=\"Part A: Wave\" a-color=\"FFFF0000\""
                  " b-color=\"FF0000FF\" " + attributes + "><multiple_params param=\"Wave_B\"/></morphedcombobox>") == 0)
            return nullptr;
        return Find<MorphedCombobox>("W");
    }
    /// The (id, text, ticked) of every item of a menu and its sub-menus, in order.
    static std::vector<std::string> Items(const juce::PopupMenu& menu)
    {
        std::vector<std::string> out;
        juce::PopupMenu::MenuItemIterator it(menu, true);
        while (it.next())
        {
            const auto& item = it.getItem();
            if (item.itemID != 0)
                out.push_back(std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " *" : ""));
        }
        return out;
    }
    /// A horizontal morph bar over Pw with the given children; null when the build failed.
    SoftBar* BuildBar(const std::string& children, const std::string& attributes = "")
    {
        if (Build("<softbar title=\"V\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" param=\"Pw\" type=\"morph\" horizontal=\"1\""
                  " unbounded-drag=\"0\" " + attributes + ">" + children + "</softbar>") == 0)
            return nullptr;
        return Find<SoftBar>("V");
    }
    static std::string Layer(const char* param, const char* title)
    {
        return std::string("<multiple_params param=\"") + param + "\" title=\"" + title + "\"/>";
    }
    static WithMorph& MorphOf(ISlider& slider) { return dynamic_cast<WithMorph&>(*slider.GetFeatures().front()); }
    static void MoveTo(ISlider& slider, juce::Point<float> at) { slider.mouseMove(Event(slider, at, at, juce::ModifierKeys())); }
};
} // namespace

TEST_F(MorphSliderTest, LayersAreFoundByTitleAndMustShareTheirRange)
{
    auto* bar = BuildBar(Layer("Pw_B", "morph_b") + Layer("Pw_A", "morph_a"));
    ASSERT_NE(bar, nullptr) << mBuilder->GetLastError();
    auto& morph = MorphOf(*bar);
    EXPECT_EQ(morph.mParamIndexB, 1);
    EXPECT_EQ(morph.mParamIndexA, 2) << "list positions, the main parameter first";
    EXPECT_FLOAT_EQ(morph.mLowerBound, 5.0f);
    EXPECT_FLOAT_EQ(morph.mUpperBound, 95.0f);
    EXPECT_NEAR(morph.mValueA, 27.5f, 1e-3f) << "the layers' values in their own units";
    EXPECT_NEAR(morph.mValueB, 72.5f, 1e-3f);
    EXPECT_EQ(bar->GetAttributesMap().GetAttribute("type").mGetter(*bar).AsString(), "morph");
    EXPECT_EQ(bar->GetAttributesMap().GetAttribute("morph-region-color").mDefault.AsColour(), juce::Colour(0xFFFFFF00u));
    EXPECT_EQ(morph.mRegionColour, juce::Colour(0x00FFFFFFu)) << "no colour given: the span is invisible";

    const struct
    {
        std::string children;
        const char* error;
    } failures[] = {
        {Layer("Pw_B", "morph_b"), "(V) : WithMorph requires a multiple-param with title \"morph_a\" "},
        {Layer("Pw_A", "morph_a"), "(V) : WithMorph requires a multiple-param with title \"morph_b\" "},
        {Layer("Pw_A", "morph_a") + Layer("Wide_B", "morph_b"), "(V) : WithMorph A and B params need to have the same mapping \"\" "},
    };
    for (const auto& c : failures)
    {
        EXPECT_EQ(BuildBar(c.children), nullptr) << c.children;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(MorphSliderTest, DragsOverTheZoneEditOneLayerInsideItsGesture)
{
    auto* bar = BuildBar(Layer("Pw_A", "morph_a") + Layer("Pw_B", "morph_b"));
    ASSERT_NE(bar, nullptr) << mBuilder->GetLastError();
    MoveTo(*bar, {50.0f, 10.0f});
    ASSERT_TRUE(bar->IsHovered()) << "the whole bar is the A/B zone without a main handle";
    Drag(*bar, 50.0f, 0.0f);
    EXPECT_NEAR(P(7).value, 0.45f, 1e-4f) << "a left-button drag of 50 px moves A by 50 × 0.004";
    EXPECT_FLOAT_EQ(P(8).value, 0.75f);
    EXPECT_FLOAT_EQ(P(6).value, 0.0f) << "the current value is the synthesizer's to derive";
    Drag(*bar, -25.0f, 0.0f, juce::ModifierKeys::rightButtonModifier);
    EXPECT_NEAR(P(8).value, 0.65f, 1e-4f) << "a right-button drag moves B";
    Drag(*bar, 500.0f, 0.0f, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ(P(7).value, 1.0f) << "shift means A; the drag stops at the range's end";
    for (const uint32_t id : {6u, 7u, 8u})
    {
        EXPECT_EQ(P(id).writesOutsideGestures, 0) << id;
        EXPECT_EQ(P(id).openEdits, 0) << id;
    }
}

TEST_F(MorphSliderTest, ADoubleClickOverTheZoneResetsTheLayerOfItsButton)
{
    const struct
    {
        juce::ModifierKeys mods;
        uint32_t reset;
        uint32_t kept;
    } cases[] = {
        {juce::ModifierKeys::leftButtonModifier, 7, 8},
        {juce::ModifierKeys::rightButtonModifier, 8, 7},
        {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier), 7, 8},
    };
    for (const auto& c : cases)
    {
        auto* bar = BuildBar(Layer("Pw_A", "morph_a") + Layer("Pw_B", "morph_b"));
        ASSERT_NE(bar, nullptr) << mBuilder->GetLastError();
        for (const uint32_t id : {7u, 8u})
        {
            P(id).defaultValue = 0.5f;
            P(id).value = 0.9f;
        }
        MoveTo(*bar, {50.0f, 10.0f});
        DoubleClick(*bar, c.mods);
        EXPECT_FLOAT_EQ(P(c.reset).value, 0.5f) << c.reset;
        EXPECT_FLOAT_EQ(P(c.kept).value, 0.9f) << c.kept;
        EXPECT_EQ(P(c.reset).openEdits, 0);
    }
}

TEST_F(MorphSliderTest, ALayerEditReadsWithTheLayersUnit)
{
    P(7).unit = "%";
    P(8).unit = "%";
    const struct
    {
        const char* attributes;
        juce::ModifierKeys::Flags button;
        const char* name;
        float value;
        const char* unit;
    } cases[] = {
        {"", juce::ModifierKeys::leftButtonModifier, "Pw_A", 27.5f, " %"},
        {"", juce::ModifierKeys::rightButtonModifier, "Pw_B", 72.5f, " %"},
        // A scaled value is another measure than the parameter's: no unit.
        {"tooltip-scale=\"100\"", juce::ModifierKeys::rightButtonModifier, "Pw_B", 7250.0f, ""},
    };
    for (const auto& c : cases)
    {
        auto* bar = BuildBar(Layer("Pw_A", "morph_a") + Layer("Pw_B", "morph_b"), c.attributes);
        ASSERT_NE(bar, nullptr) << mBuilder->GetLastError();
        const juce::Point<float> at(50.0f, 10.0f);
        MoveTo(*bar, at);
        bar->mouseDown(Event(*bar, at, at, c.button));
        std::vector<SParamTooltipInfo> infos;
        bar->GetTooltipInfos(infos);
        bar->mouseUp(Event(*bar, at, at, juce::ModifierKeys()));
        ASSERT_EQ(infos.size(), 1u) << c.name;
        EXPECT_EQ(infos[0].name, c.name);
        const std::string unit(c.unit);
        const std::string& text = infos[0].text;
        ASSERT_GE(text.size(), unit.size()) << text;
        EXPECT_EQ(text.substr(text.size() - unit.size()), unit) << text;
        EXPECT_EQ(text.find('%'), unit.empty() ? std::string::npos : text.size() - 1) << text;
        EXPECT_NEAR(std::stof(text), c.value, 1e-3f) << text;
    }
}

TEST_F(MorphSliderTest, APressOutsideTheZoneHoldsBothLayersUntilItsRelease)
{
    auto* bar = BuildBar(Layer("Pw_A", "morph_a") + Layer("Pw_B", "morph_b"), "main-param-handle-size=\"20\"");
    ASSERT_NE(bar, nullptr) << mBuilder->GetLastError();
    P(6).value = 0.5f;
    MoveTo(*bar, {50.0f, 10.0f});
    ASSERT_FALSE(bar->IsHovered()) << "over the main parameter's handle";
    const juce::Point<float> at(50.0f, 10.0f);
    bar->mouseDown(Event(*bar, at, at));
    EXPECT_EQ(P(7).openEdits, 1);
    EXPECT_EQ(P(8).openEdits, 1);
    EXPECT_EQ(MorphOf(*bar).mEditMode, MorphBase::kMain);
    // The pointer reaches the zone before the release: the release still closes what the press opened.
    const juce::Point<float> end(90.0f, 10.0f);
    bar->mouseDrag(Event(*bar, end, at, juce::ModifierKeys::leftButtonModifier, true));
    MoveTo(*bar, end);
    bar->mouseUp(Event(*bar, end, at, juce::ModifierKeys(), true));
    EXPECT_EQ(P(7).openEdits, 0);
    EXPECT_EQ(P(8).openEdits, 0);
    EXPECT_EQ(P(7).edits, 1);
    EXPECT_GT(P(6).value, 0.5f) << "outside the zone the drag moves the current value";
    EXPECT_EQ(MorphOf(*bar).mEditMode, MorphBase::kIdle);
}

TEST_F(MorphSliderTest, APressOutsideTheZoneEndsBothLayersGesturesWhenHiddenDisabledOrDestroyed)
{
    const juce::Point<float> at(50.0f, 10.0f);
    for (const int path : {0, 1, 2})
    {
        auto* bar = BuildBar(Layer("Pw_A", "morph_a") + Layer("Pw_B", "morph_b"), "main-param-handle-size=\"20\"");
        ASSERT_NE(bar, nullptr) << mBuilder->GetLastError();
        P(6).value = 0.5f;
        MoveTo(*bar, at);
        ASSERT_FALSE(bar->IsHovered()) << "over the main parameter's handle";
        bar->mouseDown(Event(*bar, at, at));
        ASSERT_EQ(P(7).openEdits + P(8).openEdits, 2) << path;
        if (path == 0)
            bar->setVisible(false);
        else if (path == 1)
            bar->setEnabled(false);
        else
            Build("");
        EXPECT_EQ(P(7).openEdits, 0) << path;
        EXPECT_EQ(P(8).openEdits, 0) << path;
        if (path != 2)
        {
            EXPECT_EQ(MorphOf(*bar).mEditMode, MorphBase::kIdle) << path;
            bar->mouseUp(Event(*bar, at, at, juce::ModifierKeys(), true));
            EXPECT_EQ(P(7).openEdits + P(8).openEdits, 0) << path;
        }
    }
}

TEST(MorphSensitivity, StepsFollowTheNumberOfValues)
{
    const struct
    {
        bool discrete;
        int n;
        bool fine;
        float expected;
    } cases[] = {
        {false, 0, false, 0.004f}, {false, 0, true, 0.00025f}, {true, 1, false, 0.004f},  {true, 3, false, 0.01f},
        {true, 11, false, 0.004f}, {true, 41, false, 0.0666667f / 40.0f}, {true, 3, true, 0.0025f}, {true, 41, true, 0.00025f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(WithMorph::ABSensitivity(c.discrete, c.n, c.fine), c.expected) << c.n << (c.fine ? " fine" : "");
}

TEST_F(MorphSliderTest, ComboMenuSetsBothLayersOrEachAloneInTheDisplayOrder)
{
    auto* box = BuildCombo("");
    ASSERT_NE(box, nullptr) << mBuilder->GetLastError();
    P(10).value = 0.5f; // Square
    P(11).value = 1.0f; // Triangle
    int m = 0;
    auto menu = box->BuildEditMenu(m);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(Items(menu), (std::vector<std::string> {"1 Saw", "2 Square *", "3 Triangle *", "4 Saw", "5 Square *", "6 Triangle",
                                                       "7 Saw", "8 Square", "9 Triangle *"}));
    juce::PopupMenu::MenuItemIterator first(menu);
    first.next();
    EXPECT_EQ(first.getItem().text, "Wave") << "the title without \"Part A: \"";
    const struct
    {
        int id;
        float a, b;
    } choices[] = {{1, 0.0f, 0.0f}, {6, 1.0f, 0.0f}, {8, 1.0f, 0.5f}, {0, 1.0f, 0.5f}, {10, 1.0f, 0.5f}};
    for (const auto& c : choices)
    {
        box->ApplyMenuChoice(c.id, m);
        EXPECT_FLOAT_EQ(P(10).value, c.a) << c.id;
        EXPECT_FLOAT_EQ(P(11).value, c.b) << c.id;
    }
    EXPECT_EQ(P(10).openEdits + P(11).openEdits, 0);
    EXPECT_EQ(P(10).writesOutsideGestures + P(11).writesOutsideGestures, 0);
    EXPECT_EQ(box->GetText(), std::to_string(P(10).value)) << "the text is A's value text";

    // A menu chosen by the runner goes through the same path.
    Korvane::QuartonyxEditor::SetPanelMenuRunner([](const juce::PopupMenu&) { return 2; });
    box->ShowEditMenu();
    EXPECT_FLOAT_EQ(P(10).value, 0.5f);
    EXPECT_FLOAT_EQ(P(11).value, 0.5f);

    auto* ordered = BuildCombo("display-order=\"2_0_1\"");
    ASSERT_NE(ordered, nullptr) << mBuilder->GetLastError();
    ordered->ApplyMenuChoice(1, 3);
    EXPECT_FLOAT_EQ(P(10).value, 1.0f) << "the first entry is item 2";
    auto* excluding = BuildCombo("exclude-elements=\"2,,3\"");
    ASSERT_NE(excluding, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(excluding->GetExcluded(), (std::vector<int> {2, 3}));
    int n = 0;
    EXPECT_EQ(Items(excluding->BuildEditMenu(n)).size(), 3u) << "one position in each block";

    const struct
    {
        const char* attributes;
        const char* error;
    } failures[] = {
        {"display-order=\"2_0_1_3\"", "display-order 2_0_1_3 attribute on component W not well formed"},
        {"display-order=\"2_7\"", "display-order 2_7 attribute on component W not well formed"},
        {"display-order=\"1_0\" exclude-elements=\"1\"", "W: display-order and exclude-elements are not compatible"},
    };
    for (const auto& c : failures)
    {
        EXPECT_EQ(BuildCombo(c.attributes), nullptr) << c.attributes;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
    EXPECT_EQ(Build("<morphedcombobox title=\"W\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" param=\"Part A: Wave\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("morphedcombobox W must have 2 discrete parameter"), std::string::npos);
    EXPECT_EQ(Build("<morphedcombobox title=\"W\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" param=\"Part A: Wave\">"
                    "<multiple_params param=\"Sync_B\"/></morphedcombobox>"),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("parameters must be discrete and have the same number of values"), std::string::npos);
}

TEST_F(MorphSliderTest, ComboShowsTheSplitDiscOnlyWhileTheLayersDiffer)
{
    auto* box = BuildCombo("");
    ASSERT_NE(box, nullptr) << mBuilder->GetLastError();
    P(10).value = 0.0f;
    P(11).value = 0.0f;
    EXPECT_TRUE(box->DiscBounds().isEmpty());
    P(11).value = 1.0f;
    box->UpdateViewFromModel(11);
    const auto disc = box->DiscBounds();
    ASSERT_FALSE(disc.isEmpty());
    EXPECT_FLOAT_EQ(disc.getWidth(), 12.0f);
    EXPECT_NEAR(100.0f - disc.getRight(), disc.getY(), 1e-4f) << "as far from the right edge as from the top";
    juce::Image image(juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g(image);
        box->paintEntireComponent(g, false);
    }
    const auto upperLeft = image.getPixelAt(juce::roundToInt(disc.getX() + 3.0f), juce::roundToInt(disc.getY() + 3.0f));
    const auto lowerRight = image.getPixelAt(juce::roundToInt(disc.getRight() - 3.0f), juce::roundToInt(disc.getBottom() - 3.0f));
    EXPECT_GT(upperLeft.getRed(), 200);
    EXPECT_GT(lowerRight.getBlue(), 200);
    // A right click is not the menu's.
    bool asked = false;
    Korvane::QuartonyxEditor::SetPanelMenuRunner([&asked](const juce::PopupMenu&) {
        asked = true;
        return 0;
    });
    const juce::Point<float> at(10.0f, 10.0f);
    box->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::rightButtonModifier,
                                    1.0f, 0.0f, 0.0f, 0.0f, 0.0f, box, box, juce::Time::getCurrentTime(), at,
                                    juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE(asked);
    box->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                    1.0f, 0.0f, 0.0f, 0.0f, 0.0f, box, box, juce::Time::getCurrentTime(), at,
                                    juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE(asked);
}

TEST_F(MorphSliderTest, ComboTextKeepsLeftOfTheSplitDisc)
{
    // A box as narrow as the panel's, its text in green: A's "Triangle" needs the whole box.
    if (Build("<morphedcombobox title=\"W\" x=\"0\" y=\"0\" w=\"54\" h=\"20\" param=\"Part A: Wave\" a-color=\"FFFF0000\""
              " b-color=\"FF0000FF\" text-color=\"FF00FF00\" fontsize=\"12\"><multiple_params param=\"Wave_B\"/></morphedcombobox>")
        == 0)
        FAIL() << mBuilder->GetLastError();
    auto* box = Find<MorphedCombobox>("W");
    ASSERT_NE(box, nullptr);
    const auto greenColumns = [box] {
        juce::Image image(juce::Image::ARGB, 54, 20, true);
        {
            juce::Graphics g(image);
            box->paintEntireComponent(g, false);
        }
        std::vector<int> columns;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (const auto p = image.getPixelAt(x, y); p.getGreen() > 120 && p.getRed() < 100 && p.getBlue() < 100)
                {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    P(10).value = 1.0f;
    P(11).value = 1.0f;
    box->UpdateViewFromModel(10);
    const auto whole = greenColumns();
    P(11).value = 0.0f;
    box->UpdateViewFromModel(11);
    const auto disc = box->DiscBounds();
    ASSERT_FALSE(disc.isEmpty());
    ASSERT_FALSE(whole.empty());
    ASSERT_GE(static_cast<float>(whole.back()), disc.getX()) << "the text alone reaches where the disc goes";
    const auto beside = greenColumns();
    ASSERT_FALSE(beside.empty()) << "the text is still shown";
    EXPECT_LT(static_cast<float>(beside.back()), disc.getX() - 1.0f) << "the text ends before the disc";
    const float margin = 54.0f - disc.getRight();
    EXPECT_GE(static_cast<float>(beside.front()), margin) << "the text keeps as far from the left edge as the disc from the right";
}

TEST_F(MorphSliderTest, ButtonShowsAndSwitchesTheSideTheMorphSelects)
{
    EXPECT_EQ(Build("<morphedbutton title=\"S\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" param=\"Sync_A\" img-on=\"on.png\" img-off=\"off.png\">"
                    "<multiple_params param=\"Sync_B\"/></morphedbutton>"),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("MorphedButton S must have 3 parameters : A, B, Morph"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_EQ(Build("<morphedbutton title=\"S\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" param=\"Sync_A\" img-on=\"nowhere_on.png\""
                    " img-off=\"nowhere_off.png\"><multiple_params param=\"Sync_B\"/><multiple_params param=\"Morph\"/></morphedbutton>"),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("MorphedButton S : Images not found"), std::string::npos) << mBuilder->GetLastError();

    const auto png = [this](const std::string& name, juce::Colour colour) {
        juce::Image image(juce::Image::ARGB, 4, 4, true);
        image.clear(image.getBounds(), colour);
        const juce::File file(mFolder.path + "/" + name);
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
        return file.getFullPathName().toStdString();
    };
    const std::string on = png("sync_on.png", juce::Colour(0xFF00FF00u));
    const std::string off = png("sync_off.png", juce::Colour(0xFFFF0000u));
    ASSERT_NE(Build("<morphedbutton title=\"S\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" param=\"Sync_A\" img-on=\"" + on + "\" img-off=\"" + off +
                    "\"><multiple_params param=\"Sync_B\"/><multiple_params param=\"Morph\"/></morphedbutton>"),
              0)
        << mBuilder->GetLastError();
    auto* button = Find<MorphedButton>("S");
    ASSERT_NE(button, nullptr);
    const auto shown = [&] {
        juce::Image image(juce::Image::ARGB, 20, 20, true);
        juce::Graphics g(image);
        button->paintEntireComponent(g, false);
        return image.getPixelAt(10, 10);
    };
    const auto click = [&](juce::ModifierKeys mods) {
        const juce::Point<float> at(10.0f, 10.0f);
        const auto time = juce::Time::getCurrentTime();
        juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, button, button,
                           time, at, time, 1, false);
        button->mouseDown(e);
        button->mouseUp(e);
    };
    P(12).value = 1.0f; // A on
    P(13).value = 0.0f; // B off
    const struct
    {
        float morph;
        juce::uint32 before;
        float after;
    } cases[] = {{0.8f, 0xFFFF0000u, 1.0f}, {0.5f, 0xFF00FF00u, 0.0f}};
    for (const auto& c : cases)
    {
        P(12).value = 1.0f;
        P(13).value = 0.0f;
        P(14).value = c.morph;
        EXPECT_EQ(shown(), juce::Colour(c.before)) << "morph " << c.morph << ": the selected side's state";
        click(juce::ModifierKeys::leftButtonModifier);
        EXPECT_FLOAT_EQ(P(12).value, c.after) << c.morph;
        EXPECT_FLOAT_EQ(P(13).value, c.after) << c.morph;
    }
    int asked = 0;
    Korvane::QuartonyxEditor::SetPanelMenuRunner([&asked](const juce::PopupMenu&) {
        ++asked;
        return 0;
    });
    P(12).value = 0.0f;
    click(juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(asked, 1) << "a pop-up click opens the menu";
    EXPECT_FLOAT_EQ(P(12).value, 0.0f) << "and does not toggle";
    button->setEnabled(false);
    click(juce::ModifierKeys::leftButtonModifier);
    EXPECT_FLOAT_EQ(P(12).value, 0.0f) << "a disabled button changes nothing";
    EXPECT_EQ(P(12).openEdits + P(13).openEdits, 0);
}

TEST(MorphedWidgetRules, ValueIndicesAndMenuTitles)
{
    const struct
    {
        float value;
        int count, index;
    } indices[] = {{0.0f, 3, 0}, {0.5f, 3, 1}, {1.0f, 3, 2}, {0.99f, 2, 1}, {-0.5f, 3, 0}, {0.7f, 0, 0}};
    for (const auto& c : indices)
        EXPECT_EQ(MorphedWidget::ValueIndex(c.value, c.count), c.index) << c.value << " of " << c.count;
    EXPECT_EQ(MorphedWidget::MenuTitle("Part A: Wave"), "Wave");
    EXPECT_EQ(MorphedWidget::MenuTitle("Part B: Wave"), "Part B: Wave");
    EXPECT_EQ(MorphedWidget::MenuTitle("Part A:"), "Part A:");
}

TEST_F(MorphSliderTest, RibbonMenuSetsTheItemItTicks)
{
    P(15).name = "Ribbon Mode";
    P(15).items = {"Pitch", "Morph", "Cutoff", "Off"};
    ASSERT_NE(Build("<ribbonwidget title=\"R\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" param=\"Ribbon Mode\">"
                    "<smartcomponent title=\"Strip\" x=\"0\" y=\"0\" w=\"100\" h=\"20\">"
                    "<smartcomponent title=\"Grip\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></smartcomponent></ribbonwidget>"),
              0)
        << mBuilder->GetLastError();
    auto* ribbon = Find<Korvane::QuartonyxEditor::RibbonWidget>("R");
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->GetListenerName(), "R_Listener");
    P(15).value = 1.0f / 3.0f;
    EXPECT_EQ(Items(ribbon->BuildMenu()), (std::vector<std::string> {"1 Pitch", "2 Morph *", "3 Cutoff", "4 Off"}));
    // Choosing the fourth item sets the last value, which the menu then ticks.
    int shown = 0;
    Korvane::QuartonyxEditor::SetPanelMenuRunner([&shown](const juce::PopupMenu&) {
        ++shown;
        return 4;
    });
    const auto press = [&](SmartComponent& on, juce::ModifierKeys mods) {
        const juce::Point<float> at(2.0f, 2.0f);
        const auto time = juce::Time::getCurrentTime();
        on.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on,
                                      &on, time, at, time, 1, false));
    };
    auto* strip = mRoot.GetChildComponent("Strip", true);
    auto* grip = mRoot.GetChildComponent("Grip", true);
    press(*strip, juce::ModifierKeys::leftButtonModifier);
    press(*grip, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(shown, 0) << "a left press, or a press on a grandchild, opens no menu";
    press(*strip, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(shown, 1);
    EXPECT_FLOAT_EQ(P(15).value, 1.0f);
    EXPECT_EQ(Items(ribbon->BuildMenu()).back(), "4 Off *");
    EXPECT_EQ(P(15).openEdits, 0);
    EXPECT_EQ(Build("<ribbonwidget title=\"R\" x=\"0\" y=\"0\" w=\"100\" h=\"20\"/>"), 0) << "no parameter: refused";
}
