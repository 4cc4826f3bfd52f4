// The selectors of choices made of one level per choice (LFO waveform and retrigger mode): the
// outputs follow the morph of the A and B levels, the menu and the buttons write one-hot levels.

#include "../../jucekorvanelib/tests/widgets/sliders/SliderTestSupport.h"

#include "gui/LfoSelectors.h"
#include "gui/PanelMenus.h"

#include "widgets/buttons/Button.h"

#include <CException.h>

#include <functional>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using Korvane::QuartonyxEditor::DiscreteContinousParamWidget;
using Korvane::QuartonyxEditor::LfoRetrigSelector;
using Korvane::QuartonyxEditor::LfoWaveformSelector;

namespace
{
class LevelSelectorBuilder : public SliderTest::Builder
{
public:
    using Builder::Builder;
    std::unique_ptr<SmartComponent> CreateCustomComponent(const Node& node, const std::string& title) override
    {
        const std::string element(node.name(), node.name_size());
        if (element == LfoWaveformSelector::kElement)
            return LfoWaveformSelector::Create(node, title, GetShared());
        if (element == LfoRetrigSelector::kElement)
            return LfoRetrigSelector::Create(node, title, GetShared());
        return Builder::CreateCustomComponent(node, title);
    }
};

/// Three choices. The levels' ids are spread out with other parameters between them ("Gap n"),
/// which a selector must never write: each level is addressed by its own entry.
class LevelSelectorTest : public SliderTest::SliderFixture
{
protected:
    static constexpr uint32_t kSelector = 50;
    static constexpr uint32_t kMorph = 49;
    static constexpr uint32_t kMonoA = 47;
    static constexpr uint32_t kMonoB = 48;
    static uint32_t A(int i) { return 60 + 2 * static_cast<uint32_t>(i); }
    static uint32_t B(int i) { return 70 + 2 * static_cast<uint32_t>(i); }
    /// Output k (for the retrigger selector, output 0 is the mono flag's).
    static uint32_t Out(int k) { return 80 + 2 * static_cast<uint32_t>(k); }

    LevelSelectorTest()
    {
        auto params = mBuilder->params;
        mBuilder = std::make_unique<LevelSelectorBuilder>(&mPresets, &mRoot);
        mBuilder->params = params;
        P(kSelector).name = "Wave";
        P(kSelector).items = {"Sine", "Triangle", "Square"};
        P(kMorph).name = "Morph";
        P(kMonoA).name = "Mono_A";
        P(kMonoB).name = "Mono_B";
        for (int i = 0; i < 4; ++i)
        {
            P(A(i)).name = "A" + std::to_string(i);
            P(B(i)).name = "B" + std::to_string(i);
            P(Out(i)).name = "Out" + std::to_string(i);
            for (uint32_t gap : {A(i) + 1, B(i) + 1, Out(i) + 1})
                P(gap).name = "Gap " + std::to_string(gap);
        }
    }
    ~LevelSelectorTest() override { Korvane::QuartonyxEditor::SetPanelMenuRunner(nullptr); }

    static std::string Params(const std::vector<std::string>& names)
    {
        std::string out;
        for (const auto& name : names)
            out += "<multiple_params param=\"" + name + "\"/>";
        return out;
    }
    static std::vector<std::string> Block(const char* prefix, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(prefix + std::to_string(i));
        return names;
    }
    /// Builds the element with the levels' parameters, the buttons "Prev", "Next" and "Retrig",
    /// and links it to its buttons; null (with the error in `error`) when either fails.
    template <typename Selector>
    Selector* BuildSelector(const char* element, const std::vector<std::string>& after, const std::string& attributes,
                            int outputs)
    {
        std::vector<std::string> names = Block("A", 3);
        for (const auto& block : {Block("B", 3), Block("Out", outputs)})
            names.insert(names.end(), block.begin(), block.end());
        names.push_back("Morph");
        names.insert(names.end(), after.begin(), after.end());
        const std::string buttons = "<button title=\"Prev\" x=\"0\" y=\"30\" w=\"20\" h=\"20\"/>"
                                    "<button title=\"Next\" x=\"30\" y=\"30\" w=\"20\" h=\"20\"/>"
                                    "<button title=\"Retrig\" x=\"60\" y=\"30\" w=\"20\" h=\"20\"/>";
        if (Build(std::string("<") + element + " title=\"S\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" param=\"Wave\" " + attributes + ">"
                  + Params(names) + "</" + element + ">" + buttons)
            == 0)
        {
            error = mBuilder->GetLastError();
            return nullptr;
        }
        auto* selector = dynamic_cast<Selector*>(mRoot.GetChildComponent("S", true));
        if (selector == nullptr)
            return nullptr;
        try
        {
            selector->InitAfterAllGUILoaded();
        }
        catch (const Korvane::CException& e)
        {
            error = e.what();
            return nullptr;
        }
        return selector;
    }
    LfoWaveformSelector* BuildWaveform(int outputs = 3, const std::string& attributes = "")
    {
        return BuildSelector<LfoWaveformSelector>(
            "lfowaveformselector", {},
            attributes.empty() ? "display-name=\"Waveform\" a-color=\"FFFF0000\" b-color=\"FF0000FF\" prev-button=\"Prev\" next-button=\"Next\""
                               : attributes,
            outputs);
    }
    LfoRetrigSelector* BuildRetrig(std::vector<std::string> after = {"Mono_A", "Mono_B"})
    {
        return BuildSelector<LfoRetrigSelector>("lforetrigselector", after,
                                                "display-name=\"Retrigger\" a-color=\"FFFF0000\" b-color=\"FF0000FF\" button=\"Retrig\"", 4);
    }
    void SetLevels(const std::vector<float>& a, const std::vector<float>& b)
    {
        for (std::size_t i = 0; i < a.size(); ++i)
            P(A(static_cast<int>(i))).value = a[i];
        for (std::size_t i = 0; i < b.size(); ++i)
            P(B(static_cast<int>(i))).value = b[i];
    }
    std::vector<float> Values(uint32_t (*id)(int), int count)
    {
        std::vector<float> out;
        for (int i = 0; i < count; ++i)
            out.push_back(P(id(i)).value);
        return out;
    }
    /// The (id, text, ticked, coloured A/B) of every item of a menu and its sub-menus.
    static std::vector<std::string> Items(const juce::PopupMenu& menu)
    {
        std::vector<std::string> out;
        juce::PopupMenu::MenuItemIterator it(menu, true);
        while (it.next())
        {
            const auto& item = it.getItem();
            if (item.itemID == 0)
                continue;
            std::string text = std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " *" : "");
            if (item.colour == juce::Colour(0xFFFF0000u))
                text += " A";
            else if (item.colour == juce::Colour(0xFF0000FFu))
                text += " B";
            out.push_back(text);
        }
        return out;
    }
    static juce::MouseEvent Click(juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto time = juce::Time::getCurrentTime();
        const juce::Point<float> at(5.0f, 5.0f);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                time, at, time, 1, false);
    }
    /// No parameter between the levels was written.
    void ExpectGapsUntouched()
    {
        for (const auto& entry : mBuilder->params)
        {
            if (entry.second.name.rfind("Gap ", 0) == 0)
            {
                EXPECT_EQ(entry.second.writes, 0) << entry.second.name;
            }
        }
    }

    std::string error;
};
} // namespace

TEST_F(LevelSelectorTest, OutputsFollowTheMorphOfTheLayersAndTheMenuTicksEachSide)
{
    auto* selector = BuildWaveform();
    ASSERT_NE(selector, nullptr) << error;
    EXPECT_EQ(selector->GetChoiceCount(), 3);
    SetLevels({0, 1, 0}, {1, 0, 0});
    P(kMorph).value = 0.25f;
    selector->UpdateViewFromModel(kMorph);
    EXPECT_EQ(Values(Out, 3), (std::vector<float> {0.25f, 0.75f, 0.0f}));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(P(Out(i)).writesOutsideGestures, 0);
        EXPECT_EQ(P(Out(i)).openEdits, 0);
    }
    const int outputWrites = P(Out(0)).writes + P(Out(1)).writes;
    selector->UpdateViewFromModel(Out(1));
    EXPECT_EQ(P(Out(0)).writes + P(Out(1)).writes, outputWrites) << "unchanged outputs are not written again";

    for (const float morph : {0.0f, 0.9f})
    {
        P(kMorph).value = morph;
        EXPECT_EQ(Items(selector->BuildSelectionMenu()),
                  (std::vector<std::string> {"1 Sine * B", "2 Triangle * A", "3 Square", "4 Sine", "5 Triangle * A", "6 Square",
                                             "7 Sine * B", "8 Triangle", "9 Square"}))
            << "whatever the morph";
    }
    const juce::PopupMenu menu = selector->BuildSelectionMenu();
    juce::PopupMenu::MenuItemIterator first(menu);
    first.next();
    EXPECT_EQ(first.getItem().text, "Waveform");

    struct Case
    {
        int id;
        std::vector<float> a, b;
    };
    P(kMorph).value = 0.5f;
    for (const Case& c : {Case {3, {0, 0, 1}, {0, 0, 1}}, Case {4, {1, 0, 0}, {0, 0, 1}}, Case {8, {1, 0, 0}, {0, 1, 0}},
                          Case {0, {1, 0, 0}, {0, 1, 0}}, Case {10, {1, 0, 0}, {0, 1, 0}}})
    {
        selector->ApplyMenuChoice(c.id);
        EXPECT_EQ(Values(A, 3), c.a) << c.id;
        EXPECT_EQ(Values(B, 3), c.b) << c.id;
    }
    EXPECT_EQ(Values(Out, 3), (std::vector<float> {0.5f, 0.5f, 0.0f}));
    ExpectGapsUntouched();
}

TEST_F(LevelSelectorTest, TheButtonsStepTheSideTheMorphSelectsAndWrapAtBothEnds)
{
    auto* selector = BuildWaveform();
    ASSERT_NE(selector, nullptr) << error;
    Button* previous = selector->GetPreviousButton();
    Button* next = selector->GetNextButton();
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    struct Case
    {
        std::vector<float> a, b;
        float morph;
        bool forward;
        int chosen;
    };
    for (const Case& c : {Case {{0, 0, 1}, {1, 0, 0}, 0.0f, true, 0}, Case {{1, 0, 0}, {0, 0, 1}, 0.0f, false, 2},
                          Case {{1, 0, 0}, {0, 1, 0}, 0.6f, true, 2}, Case {{1, 0, 0}, {0, 1, 0}, 0.5f, true, 1},
                          Case {{0, 0, 0}, {0, 0, 0}, 0.0f, true, 1}, Case {{0, 0, 0}, {0, 0, 0}, 0.0f, false, 2},
                          Case {{0, 0.5f, 0.5f}, {0, 0, 0}, 0.0f, true, 2}})
    {
        SetLevels(c.a, c.b);
        P(kMorph).value = c.morph;
        selector->onSmartComponentClicked(c.forward ? next : previous, Click(c.forward ? *next : *previous));
        std::vector<float> expected(3, 0.0f);
        expected[static_cast<std::size_t>(c.chosen)] = 1.0f;
        EXPECT_EQ(Values(A, 3), expected) << c.morph << " " << c.forward;
        EXPECT_EQ(Values(B, 3), expected) << c.morph << " " << c.forward;
    }

    // A pop-up click opens the menu at the button and does not step; a dragged click does nothing.
    SetLevels({1, 0, 0}, {1, 0, 0});
    int shown = 0;
    Korvane::QuartonyxEditor::SetPanelMenuRunner([&shown](const juce::PopupMenu&) {
        ++shown;
        return 0;
    });
    selector->onSmartComponentClicked(next, Click(*next, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Values(A, 3), (std::vector<float> {1, 0, 0}));
    const auto time = juce::Time::getCurrentTime();
    const juce::MouseEvent dragged(juce::Desktop::getInstance().getMainMouseSource(), {30.0f, 5.0f},
                                   juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, next, next, time, {5.0f, 5.0f},
                                   time, 1, true);
    selector->onSmartComponentClicked(next, dragged);
    EXPECT_EQ(Values(A, 3), (std::vector<float> {1, 0, 0}));
    ExpectGapsUntouched();

    // A button that goes is forgotten; the selector then ignores clicks on the other.
    auto* parent = dynamic_cast<SmartComponent*>(previous->getParentComponent());
    ASSERT_NE(parent, nullptr);
    parent->DeleteChildComponent(previous);
    EXPECT_EQ(selector->GetPreviousButton(), nullptr);
    EXPECT_EQ(selector->GetNextButton(), next);
}

TEST_F(LevelSelectorTest, RetriggerOffersMonoAsModeZeroWithItsFlagAndReadsTheMorphAfterTheOutputs)
{
    auto* selector = BuildRetrig();
    ASSERT_NE(selector, nullptr) << error;
    EXPECT_EQ(selector->GetChoiceCount(), 3);

    // The mono flag's output is the first; the morph is the entry after the fourth output.
    P(kMonoA).value = 1.0f;
    P(kMonoB).value = 0.0f;
    P(Out(3)).value = 0.9f;
    P(kMorph).value = 0.25f;
    selector->UpdateViewFromModel(kMorph);
    EXPECT_FLOAT_EQ(P(Out(0)).value, 0.75f);

    int chosen = 0;
    Korvane::QuartonyxEditor::SetPanelMenuRunner([&chosen](const juce::PopupMenu&) { return chosen; });
    Button* button = selector->GetButton();
    ASSERT_NE(button, nullptr);
    chosen = 1; // main "Mono Retrig"
    selector->onSmartComponentClicked(button, Click(*button));
    EXPECT_EQ(Values(A, 3), (std::vector<float> {1, 0, 0}));
    EXPECT_EQ(Values(B, 3), (std::vector<float> {1, 0, 0}));
    EXPECT_FLOAT_EQ(P(kMonoA).value, 1.0f);
    EXPECT_FLOAT_EQ(P(kMonoB).value, 1.0f);
    EXPECT_EQ(Items(selector->BuildSelectionMenu()),
              (std::vector<std::string> {"1 Mono Retrig *", "2 Sine", "3 Triangle", "4 Square", "5 Mono Retrig * A", "6 Sine",
                                         "7 Triangle", "8 Square", "9 Mono Retrig * B", "10 Sine", "11 Triangle", "12 Square"}));

    chosen = 4; // main mode 2
    selector->onSmartComponentClicked(button, Click(*button, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(Values(A, 3), (std::vector<float> {0, 0, 1}));
    EXPECT_EQ(Values(B, 3), (std::vector<float> {0, 0, 1}));
    EXPECT_FLOAT_EQ(P(kMonoA).value, 0.0f);
    EXPECT_FLOAT_EQ(P(kMonoB).value, 0.0f);

    chosen = 5; // "Edit A", Mono Retrig
    selector->onSmartComponentClicked(button, Click(*button));
    chosen = 11; // "Edit B", mode 1
    selector->onSmartComponentClicked(button, Click(*button));
    EXPECT_TRUE(selector->IsMono(DiscreteContinousParamWidget::kSideA));
    EXPECT_FALSE(selector->IsMono(DiscreteContinousParamWidget::kSideB));
    EXPECT_EQ(Items(selector->BuildSelectionMenu()),
              (std::vector<std::string> {"1 Mono Retrig * A", "2 Sine", "3 Triangle * B", "4 Square", "5 Mono Retrig * A", "6 Sine",
                                         "7 Triangle", "8 Square", "9 Mono Retrig", "10 Sine", "11 Triangle * B", "12 Square"}))
        << "A's mode 0 is not ticked although its level is 1";
    P(A(0)).value = 0.0f;
    EXPECT_FALSE(selector->IsMono(DiscreteContinousParamWidget::kSideA)) << "the flag alone is not mono";

    // The outputs follow every change: mode 1 fades in as the morph goes to B.
    P(kMorph).value = 1.0f;
    selector->UpdateViewFromModel(kMorph);
    EXPECT_EQ(Values(Out, 4), (std::vector<float> {0.0f, 0.0f, 1.0f, 0.0f}));
    ExpectGapsUntouched();
}

TEST_F(LevelSelectorTest, ListsOfTheWrongLengthAndMissingButtonsAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void*()> build;
        const char* error;
    };
    const Case cases[] = {
        {"waveform, one output short", [this] { return BuildWaveform(2); }, "DiscreteContinousParamWidget S must have 11 parameters"},
        {"waveform, one output more", [this] { return BuildWaveform(4); }, "DiscreteContinousParamWidget S must have 11 parameters"},
        {"retrigger, 13", [this] { return BuildRetrig({"Mono_A"}); }, "DiscreteContinousParamWidget S must have 14 parameters"},
        {"retrigger, 15", [this] { return BuildRetrig({"Mono_A", "Mono_B", "Gap 61"}); },
         "DiscreteContinousParamWidget S must have 14 parameters"},
        {"no previous button",
         [this] { return BuildWaveform(3, "display-name=\"W\" prev-button=\"Nowhere\" next-button=\"Next\""); },
         "DiscreteContinousParamWidget can't find its previous button."},
        {"next is not a button", [this] { return BuildWaveform(3, "display-name=\"W\" prev-button=\"Prev\" next-button=\"S\""); },
         "DiscreteContinousParamWidget can't find its next button."},
        {"no display name", [this] { return BuildWaveform(3, "prev-button=\"Prev\" next-button=\"Next\""); }, "display-name"},
        {"no next attribute", [this] { return BuildWaveform(3, "display-name=\"W\" prev-button=\"Prev\""); }, "next-button"},
    };
    for (const Case& c : cases)
    {
        error.clear();
        EXPECT_EQ(c.build(), nullptr) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}
