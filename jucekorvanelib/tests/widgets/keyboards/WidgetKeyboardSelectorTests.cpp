// The keyboard zone selector: its key range checks, piano geometry, the note under the mouse,
// zone editing by mouse with its signals, the shown zone of inconsistent stored values, the
// playable mode and its colour slots.

#include "KeyboardWidgetTestSupport.h"

#include "DeclarativeUI/SignalInfo.h"
#include "widgets/keyboards/KeyboardSelector.h"

#include <boost/any.hpp>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
namespace DUI = Korvane::JuceKorvaneLib::DeclarativeUI;
using KeyboardTest::ImageStripSlider;
using KS = KJ::KeyboardSelector;

constexpr const char* kColours =
    " white-inactive=\"#FF808080\" white-active=\"#FFFFFFFF\" black-inactive=\"#FF404040\" black-active=\"#FF000000\"";

class KeyboardSelectorTest : public ImageStripSlider
{
protected:
    KeyboardSelectorTest()
    {
        const char* names[] = {"First", "Last", "Root", "Low", "High"};
        for (uint32_t i = 0; i < 5; ++i)
            Fresh(40 + i, names[i]);
        for (uint32_t i = 0; i < 13; ++i)
            Fresh(60 + i, "Pressed" + std::to_string(i));
        P(40).value = 0.0f;
        P(41).value = 1.0f;
    }
    static std::string Role(const std::string& role, const std::string& param)
    {
        return "<multiple_params title=\"" + role + "\" param=\"" + param + "\"/>";
    }
    /// 13 keys from note 48 (C to C), 160 x 100.
    KS* BuildSelector(const std::string& attributes, const std::string& roles, const std::string& keys = " nb-keys=\"13\" first-key=\"48\"")
    {
        const int built = Build("<keyboardselector title=\"KS\"" + keys + kColours + attributes +
                                " x=\"0\" y=\"0\" w=\"160\" h=\"100\">" + roles + "</keyboardselector>");
        EXPECT_NE(built, 0) << mBuilder->GetLastError();
        return built != 0 ? Find<KS>("KS") : nullptr;
    }
    KS* Zone(const std::string& attributes = {})
    {
        return BuildSelector(attributes, Role("FirstNote", "First") + Role("LastNote", "Last") + Role("RootNote", "Root"));
    }
    static void Press(KS& ks, juce::Point<float> at) { ks.mouseDown(At(ks, at, at)); }
    static void DragTo(KS& ks, juce::Point<float> down, juce::Point<float> at)
    {
        ks.mouseDrag(At(ks, at, down, juce::ModifierKeys::leftButtonModifier, true));
    }
    static void Release(KS& ks, juce::Point<float> at) { ks.mouseUp(At(ks, at, at, {})); }
    static float Note(int n) { return static_cast<float>(n) / 127.0f; }
};

TEST_F(KeyboardSelectorTest, TheKeyRangeMustStartAndEndOnWhiteKeysWithinTheMidiNotes)
{
    struct Case
    {
        std::string keys;
        std::string message;
    } cases[] = {
        {" nb-keys=\"61\" first-key=\"36\"", ""},
        {" nb-keys=\"61\" first-key=\"37\"", "KS: first key must be white"},
        {" nb-keys=\"62\" first-key=\"36\"", "KS: last key must be white"},
        {" nb-keys=\"34\" first-key=\"96\"", "KS: keys must be in [0,127]"},
    };
    for (const auto& c : cases)
    {
        const int built = Build("<keyboardselector title=\"KS\"" + c.keys + kColours + " x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>");
        EXPECT_EQ(built != 0, c.message.empty()) << c.keys;
        if (!c.message.empty())
        {
            EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
        }
    }
    const std::pair<std::string, std::string> roles[] = {
        {Role("LowFading", "Low"), "KS: You need to provide both 2 fading parameters or none"},
        {Role("FirstNote", "First"), "KS: KeyboardSelector require both FirstNote and LastNote parameters, or none of them."},
        {Role("NotePressed", "Pressed0") + Role("FirstNote", "First") + Role("LastNote", "Last"), "KS: NotePressed must be the last parameter."},
        {Role("Velocity", "First"), "unsupported parameter Velocity"},
    };
    for (const auto& [r, message] : roles)
    {
        EXPECT_EQ(Build("<keyboardselector title=\"KS\" nb-keys=\"13\" first-key=\"48\"" + std::string(kColours) +
                        " x=\"0\" y=\"0\" w=\"9\" h=\"9\">" + r + "</keyboardselector>"),
                  0);
        EXPECT_NE(mBuilder->GetLastError().find(message), std::string::npos) << mBuilder->GetLastError();
    }
    EXPECT_EQ(Build("<keyboardselector title=\"KS\" nb-keys=\"13\" first-key=\"48\" is-real-kbd=\"1\"" + std::string(kColours) +
                    " x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("KS: Can't be real kbd if no note linked"), std::string::npos);
}

TEST_F(KeyboardSelectorTest, ThePianoLayoutAndTheNoteUnderTheMouse)
{
    auto* ks = Zone();
    ASSERT_NE(ks, nullptr);
    EXPECT_EQ(ks->KeyBounds(48), juce::Rectangle<int>(0, 0, 19, 100));
    EXPECT_EQ(ks->KeyBounds(50), juce::Rectangle<int>(19, 0, 20, 100)) << "white keys are contiguous";
    EXPECT_EQ(ks->KeyBounds(49), juce::Rectangle<int>(12, 0, 14, 50)) << "C sharp centred at 0.95 white keys";
    EXPECT_EQ(ks->NoteAt(5.0f), 48);
    EXPECT_EQ(ks->NoteAt(15.0f), 49) << "the right part of a white key where a black key begins, at any height";
    EXPECT_EQ(ks->NoteAt(500.0f), 127) << "right of the keys";
}

TEST_F(KeyboardSelectorTest, MouseEditsOfTheZoneWriteNotesAndEmitTheirSignals)
{
    P(40).value = Note(55);
    P(41).value = Note(58);
    auto* ks = Zone();
    ASSERT_NE(ks, nullptr);
    std::vector<std::pair<int, int>> zones;
    DUI::SignalInfo info;
    ASSERT_TRUE(ks->GetSignal("ActiveZoneDragged", info));
    boost::any_cast<DUI::SignalOf<DUI::e_void_int_int>*>(info.value)->connect([&](int a, int b) { zones.emplace_back(a, b); });

    // A press left of the zone moves the first note there at once.
    Press(*ks, {5.0f, 80.0f});
    EXPECT_EQ(ks->GetMouseMode(), KS::kFirstEdge);
    EXPECT_FLOAT_EQ(P(40).value, Note(48));
    ASSERT_FALSE(zones.empty());
    EXPECT_EQ(zones.back(), std::make_pair(48, 58));
    EXPECT_EQ(P(40).openEdits, 0);
    Release(*ks, {5.0f, 80.0f});
    EXPECT_EQ(zones.back(), std::make_pair(127, 0));

    // A press in the middle of a wide zone moves both bounds, never beyond 0 … 127.
    P(40).value = Note(48);
    P(41).value = Note(60);
    ks->UpdateViewFromModel(41);
    ks->SetActiveZone(48, 127); // zone 48 … 127 through the slot
    EXPECT_FLOAT_EQ(P(41).value, 1.0f);
    ks->SetActiveZone(48, 60);
    const juce::Point<float> middle(static_cast<float>(ks->KeyBounds(54).getCentreX()), 80.0f);
    Press(*ks, middle);
    EXPECT_EQ(ks->GetMouseMode(), KS::kZoneMove);
    DragTo(*ks, middle, {static_cast<float>(ks->KeyBounds(57).getCentreX()), 80.0f});
    EXPECT_FLOAT_EQ(P(40).value, Note(51));
    EXPECT_FLOAT_EQ(P(41).value, Note(63));
    DragTo(*ks, middle, {-50.0f, 80.0f});
    EXPECT_FLOAT_EQ(P(40).value, Note(42)) << "moved by the nine notes from 57 to 48";
    EXPECT_FLOAT_EQ(P(41).value, Note(54));
    DragTo(*ks, middle, {static_cast<float>(ks->KeyBounds(60).getCentreX()), 80.0f});
    ks->SetActiveZone(2, 14);
    DragTo(*ks, middle, {-50.0f, 80.0f}); // twelve notes down from a zone at 2
    EXPECT_FLOAT_EQ(P(40).value, 0.0f) << "never below note 0";
    EXPECT_FLOAT_EQ(P(41).value, Note(12));
    Release(*ks, middle);
}

TEST_F(KeyboardSelectorTest, TheRootMarkerIsGrabbedWithinFivePixels)
{
    P(40).value = Note(48);
    P(41).value = Note(60);
    P(42).value = Note(52);
    auto* ks = Zone();
    ASSERT_NE(ks, nullptr);
    const auto marker = ks->GetRootMarkerBounds();
    ASSERT_FALSE(marker.isEmpty());
    std::vector<int> roots;
    DUI::SignalInfo info;
    ASSERT_TRUE(ks->GetSignal("RootNoteDragged", info));
    boost::any_cast<DUI::SignalOf<DUI::e_void_int>*>(info.value)->connect([&](int n) { roots.push_back(n); });
    const juce::Point<float> far(static_cast<float>(marker.getCentreX()), static_cast<float>(marker.getY() - 7));
    Press(*ks, far);
    EXPECT_NE(ks->GetMouseMode(), KS::kRoot);
    Release(*ks, far);
    const juce::Point<float> near(static_cast<float>(marker.getCentreX()), static_cast<float>(marker.getY() - 4));
    Press(*ks, near);
    EXPECT_EQ(ks->GetMouseMode(), KS::kRoot);
    DragTo(*ks, near, {static_cast<float>(ks->KeyBounds(55).getCentreX()), near.y});
    EXPECT_FLOAT_EQ(P(42).value, Note(55));
    Release(*ks, near);
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.back(), 255);
}

TEST_F(KeyboardSelectorTest, InconsistentStoredValuesAreShownCorrectedAndNeverWrittenBack)
{
    auto* ks = BuildSelector({}, Role("FirstNote", "First") + Role("LastNote", "Last") + Role("LowFading", "Low") + Role("HighFading", "High"));
    ASSERT_NE(ks, nullptr);
    P(40).value = Note(70);
    P(41).value = Note(60);
    ks->UpdateViewFromModel(40);
    EXPECT_EQ(ks->mFirstNote, 70);
    EXPECT_EQ(ks->mLastNote, 70) << "the changed first note shows on both sides";
    P(41).value = Note(90);
    ks->UpdateViewFromModel(41);
    P(43).value = Note(15);
    P(44).value = Note(10);
    ks->UpdateViewFromModel(43);
    EXPECT_EQ(ks->mLowFadingNote, 80) << "the fade-in stops where the fade-out starts";
    EXPECT_EQ(ks->mHighFadingNote, 80);
    for (uint32_t id = 40; id <= 44; ++id)
        EXPECT_EQ(P(id).writes, 0) << "the view wrote parameter " << id;
    EXPECT_FLOAT_EQ(ks->mFadingBarRatio, 0.2f);
}

TEST_F(KeyboardSelectorTest, ThePlayableModePressesOneKeyAtATime)
{
    auto* ks = BuildSelector(" is-real-kbd=\"true\"", Role("NotePressed", "Pressed0"));
    ASSERT_NE(ks, nullptr);
    const auto at = [&](int note) { return juce::Point<float>(static_cast<float>(ks->KeyBounds(note).getCentreX()), 90.0f); };
    Press(*ks, at(48));
    EXPECT_FLOAT_EQ(P(60).value, 1.0f);
    EXPECT_TRUE(ks->IsPressed(48));
    DragTo(*ks, at(48), at(50));
    EXPECT_FLOAT_EQ(P(60).value, 0.0f);
    EXPECT_FLOAT_EQ(P(62).value, 1.0f);
    DragTo(*ks, at(48), {500.0f, 90.0f});
    EXPECT_FLOAT_EQ(P(62).value, 0.0f) << "right of the keys nothing plays";
    DragTo(*ks, at(48), at(52));
    ks->setEnabled(false);
    EXPECT_FLOAT_EQ(P(64).value, 0.0f) << "disabled mid-press";
    ks->setEnabled(true);
    Press(*ks, at(60));
    Release(*ks, at(60));
    EXPECT_FLOAT_EQ(P(72).value, 0.0f);
    EXPECT_EQ(P(72).writes, 2);
    EXPECT_EQ(P(72).openEdits, 0);
}

TEST_F(KeyboardSelectorTest, ColourSlotsAndPainting)
{
    auto* ks = Zone(" fill-black-notes=\"0\"");
    ASSERT_NE(ks, nullptr);
    DUI::SignalInfo slot;
    ASSERT_TRUE(ks->GetSlot("SetAllPressedColor", slot));
    auto& set = boost::any_cast<std::function<void(const std::string&)>&>(slot.value);
    set("FF00FF00");
    EXPECT_EQ(ks->whitePressedActive, juce::Colour(0xFF00FF00));
    EXPECT_EQ(ks->blackPressedInactive, juce::Colour(0xFF00FF00));
    set("zz");
    EXPECT_EQ(ks->whitePressedActive, juce::Colour(0x00FFFFFFu));
    const juce::Image shot = Render(*ks);
    EXPECT_EQ(shot.getPixelAt(8, 80), juce::Colours::white) << "an active white key";
    EXPECT_EQ(shot.getPixelAt(19, 20), juce::Colours::white) << "an unfilled black key's light interior";
    EXPECT_EQ(shot.getPixelAt(12, 20), juce::Colours::black) << "and its outline";
}

} // namespace

TEST_F(KeyboardSelectorTest, ListenersHearZoneMouseEventsAndAppliedChanges)
{
    struct Recorder : KS::Listener
    {
        void ZoneMouseEvent(bool buttonDown, KS&) override { events.push_back(buttonDown ? "down" : "up"); }
        void ZoneUpdated(KS&) override { events.push_back("updated"); }
        std::vector<std::string> events;
    } recorder;
    P(40).value = Note(55);
    P(41).value = Note(58);
    auto* ks = Zone();
    ASSERT_NE(ks, nullptr);
    ks->AddListener(&recorder);
    ks->mouseMove(At(*ks, {5.0f, 80.0f}, {5.0f, 80.0f}, {}));
    EXPECT_EQ(recorder.events, std::vector<std::string>({"up"}));
    recorder.events.clear();
    // The press writes the first note; the change it causes is applied and heard before the
    // press itself is reported.
    Press(*ks, {5.0f, 80.0f});
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.back(), "down");
    recorder.events.clear();
    P(41).value = Note(59);
    ks->UpdateViewFromModel(41);
    EXPECT_EQ(recorder.events, std::vector<std::string>({"updated"}));
    ks->RemoveListener(&recorder);
    recorder.events.clear();
    ks->UpdateViewFromModel(41);
    EXPECT_TRUE(recorder.events.empty());
}
