// The scale selector: its table of named scales, the note set written as one host edit, preset
// scales shown on the buttons and the weight sliders, the switch to "Custom" when the user
// touches a note or a weight, painting notes by dragging, and the layout errors.

#include "widgets/sliders/SliderTestSupport.h"

#include "widgets/buttons/Button.h"
#include "widgets/sequencers/Scales.h"
#include "widgets/sliders/views/SoftBar.h"

#include <bitset>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;

constexpr uint32_t kData = 10;
constexpr uint32_t kPreset = 11;
constexpr uint32_t kFirstWeight = 20;

class ScalesTest : public SliderTest::SliderFixture
{
protected:
    ScalesTest()
    {
        P(kData).name = "ScaleData";
        P(kData).items.resize(4096);
        P(kPreset).name = "ScalePreset";
        P(kPreset).items = {"Major", "Dorian", "Custom"};
        for (int k = 0; k < 12; ++k)
        {
            P(kFirstWeight + k).name = "Weight" + std::to_string(k);
            P(kFirstWeight + k).items = {"0", "1", "2", "3", "4", "5"};
        }
    }
    /// The widget with its twelve note buttons (20 px apart), `weights` soft bars and the roles.
    std::string Layout(bool preset, int weights, const std::string& attributes = {})
    {
        std::string xml = "<scales title=\"Sc\" x=\"0\" y=\"0\" w=\"400\" h=\"100\" " + attributes + ">"
                          "<multiple_params param=\"ScaleData\" title=\"user-scale-data\"/>";
        if (preset)
            xml += "<multiple_params param=\"ScalePreset\" title=\"scale-preset\"/>";
        for (int k = 0; k < 12; ++k)
            xml += "<button title=\"Sc_" + std::string(KJ::Scales::NoteNames()[static_cast<std::size_t>(k)])
                   + "\" x=\"" + std::to_string(k * 20) + "\" y=\"0\" w=\"20\" h=\"20\"/>";
        for (int k = 0; k < weights; ++k)
            xml += "<softbar title=\"W" + std::to_string(k) + "\" param=\"Weight" + std::to_string(k) + "\" x=\""
                   + std::to_string(k * 20) + "\" y=\"40\" w=\"20\" h=\"60\"/>";
        return xml + "</scales>";
    }
    KJ::Scales* BuildScales(bool preset, int weights)
    {
        EXPECT_NE(Build(Layout(preset, weights)), 0) << mBuilder->GetLastError();
        return Find<KJ::Scales>("Sc");
    }
    static std::bitset<12> Shown(KJ::Scales& s)
    {
        std::bitset<12> bits;
        for (int k = 0; k < 12; ++k)
            bits[static_cast<std::size_t>(k)] = s.GetNoteButton(k)->GetToggleState();
        return bits;
    }
    static juce::MouseEvent On(juce::Component& c, juce::Point<float> at = {5.0f, 5.0f})
    {
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time, at, time, 1, at.x > 20.0f);
    }
    /// A user's click on a note button: its state flips, then the widget hears the click.
    void ClickNote(KJ::Scales& s, int note)
    {
        KJ::Button* button = s.GetNoteButton(note);
        button->SetToggleState(!button->GetToggleState());
        s.onSmartComponentClicked(button, On(*button));
    }
    uint32_t WrittenMask() { return static_cast<uint32_t>(std::lround(P(kData).value * 4095.0f)); }
};

TEST(ScaleTable, EveryScaleHasItsRootAtSixAndWeightOneOutsideItsNotesButOne)
{
    const auto& table = KJ::Scales::ScaleTable();
    ASSERT_EQ(table.size(), 29u);
    for (const auto& [name, record] : table)
    {
        EXPECT_EQ(record.weights[0], 6) << name;
        EXPECT_TRUE(record.mask & 1u) << name << ": the root belongs to every scale";
        EXPECT_LT(record.mask, 4096u) << name;
        for (int k = 0; k < 12; ++k)
        {
            EXPECT_GE(record.weights[static_cast<std::size_t>(k)], 1) << name;
            EXPECT_LE(record.weights[static_cast<std::size_t>(k)], 6) << name;
            // The table's one exception: "Blues" weighs B, outside its notes, at 3.
            if (((record.mask >> k) & 1u) == 0 && !(name == "Blues" && k == 11))
            {
                EXPECT_EQ(record.weights[static_cast<std::size_t>(k)], 1) << name << " note " << k;
            }
        }
    }
    ASSERT_NE(KJ::Scales::FindScale("Major"), nullptr);
    EXPECT_EQ(KJ::Scales::FindScale("Major")->mask, 2741u);
    EXPECT_EQ(KJ::Scales::FindScale("Swinggity")->mask, 1257u);
    EXPECT_EQ(KJ::Scales::FindScale("Lydian Dominant"), nullptr);
}

TEST_F(ScalesTest, WithoutPresetTheButtonsShowTheNoteSetAndAClickWritesItAsOneEdit)
{
    auto* s = BuildScales(false, 0);
    ASSERT_NE(s, nullptr);
    P(kData).value = 0.0f;
    s->UpdateViewFromModel(kData);
    EXPECT_EQ(Shown(*s), std::bitset<12>(1)) << "item 0 shows the root alone: C is always on";
    P(kData).value = 1.0f;
    s->UpdateViewFromModel(kData);
    EXPECT_EQ(Shown(*s), std::bitset<12>(4095));

    P(kData).value = 2741.0f / 4095.0f;
    P(kData).edits = 0;
    s->UpdateViewFromModel(kData);
    ClickNote(*s, 1);
    EXPECT_EQ(WrittenMask(), 2743u) << "C# added to the major scale";
    EXPECT_EQ(P(kData).edits, 1);
    EXPECT_EQ(P(kData).writesOutsideGestures, 0);
    ClickNote(*s, 4);
    EXPECT_EQ(WrittenMask(), 2727u) << "E taken away";
    EXPECT_EQ(P(kData).edits, 2);
}

TEST_F(ScalesTest, APresetScaleShowsItsNotesAndWeightsAndATouchMakesItTheUsersOwn)
{
    auto* s = BuildScales(true, 12);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetScaleNames(), (std::vector<std::string> {"Major", "Dorian"})) << "\"Custom\" is no scale";
    EXPECT_EQ(s->GetWeightSliderCount(), 12u);

    P(kPreset).value = 0.0f; // Major
    s->UpdateViewFromModel(kPreset);
    EXPECT_EQ(Shown(*s), std::bitset<12>(2741));
    const float positions[] = {1.0f, 0.0f, 0.4f, 0.0f, 0.6f, 0.2f, 0.0f, 0.6f, 0.0f, 0.2f, 0.0f, 0.4f};
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(P(kFirstWeight + k).value, positions[k], 1e-6f) << "weight slider " << k;

    // A note touched: the preset turns into the user's scale, the buttons' notes are written.
    ClickNote(*s, 1);
    EXPECT_FLOAT_EQ(P(kPreset).value, 1.0f) << "\"Custom\"";
    EXPECT_EQ(WrittenMask(), 2743u);
    EXPECT_EQ(s->GetWeight(0), 5) << "a slider at the top gives the highest weight";
    EXPECT_EQ(s->GetWeight(1), 0);

    // Weights from a slider's position: 0.99 gives 5, 0.1 gives 0.
    auto* w3 = Find<KJ::SoftBar>("W3");
    ASSERT_NE(w3, nullptr);
    for (const auto& [position, weight] : {std::pair {0.99f, 5}, std::pair {0.1f, 0}, std::pair {0.5f, 3}})
    {
        P(kFirstWeight + 3).value = position;
        s->onSmartComponentMouseDrag(w3, On(*w3));
        EXPECT_EQ(s->GetWeight(3), weight) << position;
    }

    // Back on a preset and then on "Custom": the user's notes and weights come back.
    P(kPreset).value = 0.5f; // Dorian
    s->UpdateViewFromModel(kPreset);
    EXPECT_EQ(Shown(*s), std::bitset<12>(1709));
    P(kPreset).value = 1.0f;
    s->UpdateViewFromModel(kPreset);
    EXPECT_EQ(Shown(*s), std::bitset<12>(2743));
    EXPECT_NEAR(P(kFirstWeight + 3).value, 0.6f, 1e-6f) << "the stored weight 3 of the user's scale";
}

TEST_F(ScalesTest, DraggingAcrossTheNotesPaintsThePressedButtonsState)
{
    auto* s = BuildScales(false, 0);
    ASSERT_NE(s, nullptr);
    P(kData).value = 1.0f / 4095.0f; // C alone
    s->UpdateViewFromModel(kData);
    KJ::Button* c = s->GetNoteButton(0);
    for (const float x : {25.0f, 45.0f, 65.0f, 65.0f})
        s->onSmartComponentMouseDrag(c, On(*c, {x, 5.0f}));
    EXPECT_EQ(Shown(*s), std::bitset<12>(0b1111)) << "C# to D# painted on";
    EXPECT_EQ(WrittenMask(), 15u);
    EXPECT_EQ(P(kData).edits, 3) << "one edit per note passed, none for the note already on";
}

TEST_F(ScalesTest, LayoutErrorsNameWhatIsWrong)
{
    const struct
    {
        std::string layout;
        const char* error;
    } cases[] = {
        {"<scales title=\"Sc\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>", "Missing required parameter"},
        {Layout(true, 0, "scales-to-use=\"Major,Lydian Dominant\""), "[Scales] : Scale Lydian Dominant does not exist"},
        {Layout(false, 11), "[Scales] : if using weights, 12 weight sliders must be defined"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Build(c.layout), 0) << c.error;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
    P(kData).items.resize(12);
    EXPECT_EQ(Build(Layout(false, 0)), 0);
    EXPECT_NE(mBuilder->GetLastError().find("[Scales] : ScaleData parameter has not a valid size."), std::string::npos)
        << mBuilder->GetLastError();
    P(kData).items.resize(4096);
    P(kFirstWeight + 5).items.resize(4);
    EXPECT_EQ(Build(Layout(false, 12)), 0);
    EXPECT_NE(mBuilder->GetLastError().find("weights sliders must use a discrete parameter with 6 values"), std::string::npos)
        << mBuilder->GetLastError();
}
} // namespace
