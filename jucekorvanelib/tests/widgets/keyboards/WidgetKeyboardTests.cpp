// The on-screen keyboards: the drawn keyboard's layout, velocities, drags and offset, the image
// keyboard's folder scan, late build, drags and held notes, and the end-to-end click on a key.

#include "KeyboardWidgetTestSupport.h"

#include "widgets/keyboards/EightPositionsKeyboard.h"
#include "widgets/keyboards/Keyboard.h"
#include "widgets/keyboards/SoftKeyboard.h"

#include <filesystem>
#include <fstream>

namespace
{
namespace KJ = Korvane::JuceKorvaneLib;
using KeyboardTest::ImageStripSlider;
using KeyboardTest::WritePng;
using KeyboardTest::Filled;

class KeyboardWidgetTest : public ImageStripSlider
{
protected:
    /// Continuous key parameters "Key0" … at ids 100 ….
    void KeyParams(int count)
    {
        for (int i = 0; i < count; ++i)
            Fresh(100 + static_cast<uint32_t>(i), "Key" + std::to_string(i));
    }
    SliderTest::Param& Key(int i) { return P(100 + static_cast<uint32_t>(i)); }

    /// A white key picture 40 x 100 whose top-right corner (where the black key lies) is clear.
    static juce::Image WhiteKey(juce::Colour colour)
    {
        juce::Image image = Filled(colour, 40, 100);
        for (int x = 28; x < 40; ++x)
            for (int y = 0; y < 60; ++y)
                image.setPixelAt(x, y, juce::Colours::transparentBlack);
        return image;
    }
    /// A black key picture 24 x 100, the key in its upper 60 rows, clear below.
    static juce::Image BlackKey(juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, 24, 100, true);
        juce::Graphics g(image);
        g.setColour(colour);
        g.fillRect(0, 0, 24, 60);
        return image;
    }
    /// A key folder for notes 60 (x 100), 61 (x 128, black) and 62 (x 140), up and down, with a
    /// read-me that the scan ignores; answers the folder.
    std::string KeyFolder(const std::string& extra = {})
    {
        const std::string dir = mFolder.path + "/keys";
        std::filesystem::create_directories(dir);
        WritePng(dir + "/key_up_60_bounds_100_139.png", WhiteKey(juce::Colours::white));
        WritePng(dir + "/key_down_60_bounds_100_139.png", WhiteKey(juce::Colours::yellow));
        WritePng(dir + "/key_up_61_bounds_128_151.png", BlackKey(juce::Colours::black));
        WritePng(dir + "/key_down_61_bounds_128_151.png", BlackKey(juce::Colours::red));
        WritePng(dir + "/key_up_62_bounds_140_179.png", Filled(juce::Colours::white, 40, 100));
        WritePng(dir + "/key_down_62_bounds_140_179.png", Filled(juce::Colours::yellow, 40, 100));
        WritePng(dir + "/readme.png", Filled(juce::Colours::white, 2, 2));
        if (!extra.empty())
            WritePng(dir + "/" + extra, Filled(juce::Colours::white, 2, 2));
        return dir;
    }
    KJ::Keyboard* BuildImageKeyboard(const std::string& attributes = {}, const std::string& extra = {}, int nbKeys = 3)
    {
        KeyParams(3);
        const std::string dir = KeyFolder(extra);
        const int built = Build("<keyboard title=\"KB\" param=\"Key0\" img-path=\"" + dir + "\" midi-first=\"60\" nb-keys=\"" +
                                std::to_string(nbKeys) + "\"" + attributes + " x=\"0\" y=\"0\" w=\"120\" h=\"100\"/>");
        return built != 0 ? Find<KJ::Keyboard>("KB") : nullptr;
    }
    /// An eight-position folder: key_60 and key_62 (white, 8 upper and 8 lower pictures, at x 0
    /// and 40, 30 x 100), key_61 (black, 2 pictures at x 30, 20 x 100, opaque in its top 60 rows),
    /// key_59 (out of range, badly named) and a folder that is no key's.
    std::string EightFolder(const std::string& extra = {})
    {
        const std::string dir = mFolder.path + "/eight";
        std::filesystem::remove_all(dir);
        for (const char* sub : {"key_59", "key_60", "key_61", "key_62", "samples"})
            std::filesystem::create_directories(dir + "/" + sub);
        std::ofstream(dir + "/info.txt") << "keys";
        WritePng(dir + "/key_59/nonsense.png", Filled(juce::Colours::white, 2, 2));
        for (int n = 1; n <= 8; ++n)
        {
            const auto shade = juce::Colour(static_cast<juce::uint8>(n * 20), 255, 255);
            for (const char* part : {"", "lower_"})
            {
                WritePng(dir + "/key_60/" + part + "pos_" + std::to_string(n) + "_x_0.png", Filled(shade, 30, 100));
                WritePng(dir + "/key_62/" + part + "pos_" + std::to_string(n) + "_x_40.png", Filled(shade, 30, 100));
            }
        }
        for (int n = 1; n <= 2; ++n)
            WritePng(dir + "/key_61/pos_" + std::to_string(n) + "_x_30.png", BlackKey(juce::Colours::black).rescaled(20, 100));
        if (!extra.empty())
            WritePng(dir + "/key_60/" + extra, Filled(juce::Colours::white, 2, 2));
        return dir;
    }
    KJ::EightPositionsKeyboard* BuildEight(const std::string& attributes = {}, const std::string& extra = {})
    {
        KeyParams(3);
        const std::string dir = EightFolder(extra);
        const int built = Build("<eight-positions-keyboard title=\"EK\" param=\"Key0\" img-path=\"" + dir +
                                "\" midi-first=\"60\" nb-keys=\"3\"" + attributes + " x=\"0\" y=\"0\" w=\"70\" h=\"100\"/>");
        return built != 0 ? Find<KJ::EightPositionsKeyboard>("EK") : nullptr;
    }
    KJ::KeyboardKey* KeyOf(KJ::Keyboard& kb, uint32_t note) { return kb.GetKeys().at(note).top; }

    /// A soft keyboard of 400 x 100 over pictures 40 x 100 (white) and 24 x 50 (black).
    KJ::SoftKeyboard* BuildSoft(const std::string& attributes, int nbKeys = 14)
    {
        KeyParams(nbKeys);
        const std::string white = Image("white.png", Filled(juce::Colours::white, 40, 100));
        const std::string whiteDown = Image("white_down.png", Filled(juce::Colours::yellow, 40, 100));
        const std::string black = Image("black.png", Filled(juce::Colours::black, 24, 50));
        const std::string blackDown = Image("black_down.png", Filled(juce::Colours::red, 24, 50));
        const int built = Build("<soft-keyboard title=\"K\" param=\"Key0\" nb-keys=\"" + std::to_string(nbKeys) +
                                "\" first-midi-note=\"48\" white-margin=\"2\" white-pressed=\"" + whiteDown +
                                "\" white-released=\"" + white + "\" black-pressed=\"" + blackDown + "\" black-released=\"" +
                                black + "\"" + attributes + " x=\"0\" y=\"0\" w=\"400\" h=\"100\"/>");
        EXPECT_NE(built, 0) << mBuilder->GetLastError();
        return built != 0 ? Find<KJ::SoftKeyboard>("K") : nullptr;
    }
};

// ---- Drawn keyboard -------------------------------------------------------------------------------------

TEST_F(KeyboardWidgetTest, TheDrawnKeyboardLaysItsKeysOutLikeAPiano)
{
    auto* kb = BuildSoft("");
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->mNbWhiteKeys, 8);
    EXPECT_EQ(kb->mNbBlackKeys, 6);
    const auto& r = kb->GetKeyRanges();
    EXPECT_EQ(r[0].x0, 0);
    EXPECT_EQ(r[0].x1, 48);
    EXPECT_EQ(r[2].x0, 50);
    EXPECT_EQ(r[2].x1, 98);
    EXPECT_EQ(r[1].x0, 32) << "C sharp: 50 - (int)(30 x 0.6)";
    EXPECT_EQ(r[1].x1, 62);
    EXPECT_EQ(kb->GetBlackKeyHeight(), 50);
    // The upper part of a black key is the black key even where it overlaps a white one.
    EXPECT_EQ(kb->FindKey({40.0f, 20.0f}), 1);
    EXPECT_EQ(kb->FindKey({40.0f, 70.0f}), 0);
    EXPECT_EQ(kb->FindKey({-1.0f, 20.0f}), -1);
    EXPECT_EQ(kb->FindKey({49.0f, 80.0f}), -1) << "the margin between white keys";
}

TEST_F(KeyboardWidgetTest, PressesSetVelocityScaledValuesAndReleasesSetZero)
{
    struct Case
    {
        juce::Point<float> at;
        int key;
        int velocity;
    } cases[] = {
        {{20.0f, 50.0f}, 0, 63},  // half-way down a white key
        {{45.0f, 25.0f}, 1, 63},  // a quarter of the keyboard on a black key half as high
        {{20.0f, 0.0f}, 0, 1},    // the top edge
        {{20.0f, 100.0f}, 0, 127} // the bottom edge: exactly 1
    };
    for (const auto& c : cases)
    {
        auto* kb = BuildSoft("");
        ASSERT_NE(kb, nullptr);
        kb->mouseDown(At(*kb, c.at, c.at));
        EXPECT_FLOAT_EQ(Key(c.key).value, static_cast<float>(c.velocity) * (1.0f / 127.0f)) << c.at.toString();
        EXPECT_TRUE(kb->IsPressed(c.key)) << "the model's change shows the key pressed";
        kb->mouseUp(At(*kb, c.at, c.at, {}));
        EXPECT_FLOAT_EQ(Key(c.key).value, 0.0f);
        EXPECT_EQ(Key(c.key).openEdits, 0);
        EXPECT_EQ(Key(c.key).writesOutsideGestures, 0) << "every write is a gesture of its own";
    }
}

TEST_F(KeyboardWidgetTest, ADragMovesThePressAndTheReleaseEndsTheSoundingKey)
{
    auto* kb = BuildSoft("");
    ASSERT_NE(kb, nullptr);
    const juce::Point<float> down(20.0f, 80.0f);
    kb->mouseDown(At(*kb, down, down));
    kb->mouseDrag(At(*kb, {70.0f, 50.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_FLOAT_EQ(Key(0).value, 0.0f);
    EXPECT_FLOAT_EQ(Key(2).value, 63.0f / 127.0f) << "plain height rule on the new key";
    kb->mouseDrag(At(*kb, {49.0f, 80.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_FLOAT_EQ(Key(2).value, 0.0f) << "over no key nothing sounds";
    kb->mouseDrag(At(*kb, {120.0f, 80.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_GT(Key(4).value, 0.0f);
    kb->mouseUp(At(*kb, {120.0f, 80.0f}, down, {}));
    EXPECT_FLOAT_EQ(Key(4).value, 0.0f) << "the key that sounds is released, not the one pressed first";
    EXPECT_EQ(kb->GetPressCount(), 0u);
}

TEST_F(KeyboardWidgetTest, HeldKeysAreReleasedAfterAnOffsetChangeAndWhenTheKeyboardGoes)
{
    auto* kb = BuildSoft(" nb-keys-handled=\"26\"");
    ASSERT_NE(kb, nullptr);
    const juce::Point<float> down(20.0f, 80.0f);
    kb->mouseDown(At(*kb, down, down));
    ASSERT_GT(Key(0).value, 0.0f);
    kb->SetStartNoteOffset(12);
    kb->UpdateLayout();
    kb->mouseUp(At(*kb, down, down, {}));
    EXPECT_FLOAT_EQ(Key(0).value, 0.0f) << "the recorded press is released, not the key found again";
    EXPECT_FLOAT_EQ(Key(12).value, 0.0f);

    kb->mouseDown(At(*kb, down, down));
    ASSERT_GT(Key(12).value, 0.0f);
    kb->setEnabled(false);
    EXPECT_FLOAT_EQ(Key(12).value, 0.0f) << "disabled mid-press";
    kb->setEnabled(true);
    kb->mouseDown(At(*kb, down, down));
    ASSERT_GT(Key(12).value, 0.0f);
    kb->setVisible(false);
    EXPECT_FLOAT_EQ(Key(12).value, 0.0f) << "hidden mid-press";
    kb->setVisible(true);
    kb->mouseDown(At(*kb, down, down));
    ASSERT_GT(Key(12).value, 0.0f);
    ASSERT_NE(Build("<smartcomponent title=\"Other\"/>"), 0); // the rebuilt view destroys the keyboard
    EXPECT_FLOAT_EQ(Key(12).value, 0.0f) << "destroyed mid-press";
    EXPECT_EQ(Key(12).openEdits, 0);
}

TEST_F(KeyboardWidgetTest, TheOffsetAndTheFirstActiveNoteChooseWhichKeysReact)
{
    auto* kb = BuildSoft(" nb-keys-handled=\"26\" first-active-midi-note=\"50\"");
    ASSERT_NE(kb, nullptr);
    kb->mouseDown(At(*kb, {20.0f, 80.0f}, {20.0f, 80.0f}));
    EXPECT_EQ(Key(0).writes, 0) << "below the first active note";
    juce::Image shot = Render(*kb);
    EXPECT_LT(shot.getPixelAt(20, 90).getBrightness(), 0.6f) << "dimmed";
    EXPECT_GT(shot.getPixelAt(70, 90).getBrightness(), 0.9f);
    kb->SetStartNoteOffset(12);
    kb->UpdateLayout();
    Key(12).value = 1.0f;
    kb->UpdateViewFromModel(112);
    EXPECT_TRUE(kb->IsPressed(0)) << "the leftmost position stands for parameter index 12";
    EXPECT_FALSE(kb->Reacts(26)) << "beyond the handled parameters";
}

TEST_F(KeyboardWidgetTest, TheDrawnKeyboardRefusesMalformedAttributes)
{
    KeyParams(14);
    const std::string white = Image("w.png", Filled(juce::Colours::white, 4, 4));
    const std::string tail = "\" first-midi-note=\"48\" white-margin=\"2\" white-pressed=\"" + white + "\" white-released=\"" + white +
                             "\" black-pressed=\"" + white + "\" black-released=\"" + white + "\"/>";
    EXPECT_EQ(Build("<soft-keyboard title=\"K\" param=\"Key0\" nb-keys=\"1x4" + tail), 0);
    EXPECT_NE(mBuilder->GetLastError().find("nb-keys is not a whole number"), std::string::npos) << mBuilder->GetLastError();
    EXPECT_EQ(Build("<soft-keyboard title=\"K\" param=\"Key0\" first-midi-note=\"48\" white-margin=\"2\"/>"), 0);
    EXPECT_NE(mBuilder->GetLastError().find("Attribute (nb-keys) required not defined"), std::string::npos);
    EXPECT_EQ(Build("<soft-keyboard title=\"K\" param=\"Key0\" nb-keys=\"14\" first-midi-note=\"48\" white-margin=\"2\" "
                    "white-pressed=\"nowhere.png\" white-released=\"" + white + "\" black-pressed=\"" + white +
                    "\" black-released=\"" + white + "\"/>"),
              0);
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image nowhere.png for soft-keyboard K"), std::string::npos)
        << mBuilder->GetLastError();
}

// ---- Image keyboard -------------------------------------------------------------------------------------

TEST_F(KeyboardWidgetTest, TheImageKeyboardBuildsItsKeysFromThePictureFolder)
{
    auto* kb = BuildImageKeyboard();
    ASSERT_NE(kb, nullptr) << mBuilder->GetLastError();
    ASSERT_EQ(kb->GetKeys().size(), 3u);
    EXPECT_EQ(KeyOf(*kb, 60)->getBounds(), juce::Rectangle<int>(0, 0, 40, 100));
    EXPECT_EQ(KeyOf(*kb, 61)->getBounds(), juce::Rectangle<int>(28, 0, 24, 100));
    EXPECT_EQ(KeyOf(*kb, 62)->getBounds(), juce::Rectangle<int>(40, 0, 40, 100));
    EXPECT_EQ(kb->getComponentAt(34, 30), KeyOf(*kb, 61)) << "the clear corner of the white picture lets the black key through";
    EXPECT_EQ(kb->getComponentAt(10, 30), KeyOf(*kb, 60));
    // A picture of a note out of range is skipped before its state is looked at.
    EXPECT_NE(BuildImageKeyboard({}, "key_sideways_70_bounds_0_1.png"), nullptr) << mBuilder->GetLastError();
}

TEST_F(KeyboardWidgetTest, TheImageKeyboardRefusesBadFolders)
{
    struct Case
    {
        std::string extra;
        int nbKeys;
        std::string message;
    } cases[] = {
        {"sample_up_60_bounds_0_1.png", 3, "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {"key_sideways_61_bounds_0_1.png", 3, "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {"key_up_61_bounds_0_1_left.png", 3, "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND_top "},
        {"key_up_61_bounds_x1_2.png", 3, "is not a whole number: x1"},
        {"", 4, "Nb keys in xml (4) is different of nb resources files (3)"},
    };
    for (const auto& c : cases)
    {
        std::filesystem::remove_all(mFolder.path + "/keys");
        EXPECT_EQ(BuildImageKeyboard({}, c.extra, c.nbKeys), nullptr) << c.extra;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(KeyboardWidgetTest, ImageKeyPressesFollowTheVelocityRuleAndShowThePressedPicture)
{
    struct Case
    {
        uint32_t note;
        int y;
        int velocity;
    } cases[] = {{60, 25, 31}, {61, 25, 63}, {60, 0, 1}, {62, 100, 127}};
    for (const auto& c : cases)
    {
        auto* kb = BuildImageKeyboard();
        ASSERT_NE(kb, nullptr) << mBuilder->GetLastError();
        auto* key = KeyOf(*kb, c.note);
        const juce::Point<float> at(5.0f, static_cast<float>(c.y));
        key->mouseDown(At(*key, at, at));
        const int index = static_cast<int>(c.note) - 60;
        EXPECT_FLOAT_EQ(Key(index).value, static_cast<float>(c.velocity) * (1.0f / 127.0f)) << c.note << " " << c.y;
        EXPECT_TRUE(key->GetToggleState());
        key->mouseUp(At(*key, at, at, {}));
        EXPECT_FLOAT_EQ(Key(index).value, 0.0f);
        EXPECT_FALSE(key->GetToggleState());
        EXPECT_EQ(Key(index).edits, 2) << "note on and note off, one gesture each";
        EXPECT_TRUE(kb->GetPressedNotes().empty());
    }
}

TEST_F(KeyboardWidgetTest, ADragAcrossImageKeysMovesTheNoteAndTheReleaseEndsIt)
{
    auto* kb = BuildImageKeyboard();
    ASSERT_NE(kb, nullptr) << mBuilder->GetLastError();
    auto* c = KeyOf(*kb, 60);
    const juce::Point<float> down(10.0f, 80.0f);
    c->mouseDown(At(*c, down, down));
    c->mouseDrag(At(*c, {60.0f, 50.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_FLOAT_EQ(Key(0).value, 0.0f);
    EXPECT_FLOAT_EQ(Key(2).value, 63.0f / 127.0f);
    c->mouseDrag(At(*c, {61.0f, 50.0f}, down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ(Key(2).writes, 1) << "staying on the key changes nothing";
    c->mouseUp(At(*c, {60.0f, 50.0f}, down, {}));
    EXPECT_FLOAT_EQ(Key(2).value, 0.0f) << "the sounding note is released";
    EXPECT_TRUE(kb->GetPressedNotes().empty());
}

TEST_F(KeyboardWidgetTest, NotesHeldOnAnImageKeyboardAreReleasedWhenItIsDisabledOrDestroyed)
{
    auto* kb = BuildImageKeyboard();
    ASSERT_NE(kb, nullptr) << mBuilder->GetLastError();
    auto* key = KeyOf(*kb, 62);
    key->mouseDown(At(*key, {5.0f, 50.0f}, {5.0f, 50.0f}));
    ASSERT_GT(Key(2).value, 0.0f);
    kb->setEnabled(false);
    EXPECT_FLOAT_EQ(Key(2).value, 0.0f);
    kb->setEnabled(true);
    key->mouseDown(At(*key, {5.0f, 50.0f}, {5.0f, 50.0f}));
    ASSERT_GT(Key(2).value, 0.0f);
    ASSERT_NE(Build("<smartcomponent title=\"Other\"/>"), 0);
    EXPECT_FLOAT_EQ(Key(2).value, 0.0f);
    EXPECT_EQ(Key(2).openEdits, 0);
}

TEST_F(KeyboardWidgetTest, SplitKeysMoveTheNoteOnlyPastTheDragMargin)
{
    KeyParams(3);
    const std::string dir = mFolder.path + "/split";
    std::filesystem::create_directories(dir);
    juce::Image bottom(juce::Image::ARGB, 40, 100, true);
    {
        juce::Graphics g(bottom);
        g.setColour(juce::Colours::white);
        g.fillRect(0, 60, 40, 40);
    }
    for (const char* state : {"up", "down"})
    {
        for (const auto& [note, x] : {std::pair<int, int>(60, 100), {62, 140}})
        {
            const std::string stem = dir + "/key_" + state + "_" + std::to_string(note) + "_bounds_" + std::to_string(x) + "_0";
            WritePng(stem + "_top.png", WhiteKey(juce::Colours::white));
            WritePng(stem + "_bottom.png", bottom);
        }
        WritePng(dir + "/key_" + state + "_61_bounds_128_151.png", BlackKey(juce::Colours::black));
    }
    ASSERT_NE(Build("<keyboard title=\"KB\" param=\"Key0\" img-path=\"" + dir +
                    "\" midi-first=\"60\" nb-keys=\"3\" x=\"0\" y=\"0\" w=\"80\" h=\"100\"/>"),
              0)
        << mBuilder->GetLastError();
    auto* kb = Find<KJ::Keyboard>("KB");
    ASSERT_NE(kb, nullptr);
    ASSERT_TRUE(kb->HasTopBottom());
    ASSERT_NE(kb->GetKeys().at(60).bottom, nullptr);
    auto* c = KeyOf(*kb, 60);
    const juce::Point<float> down(10.0f, 30.0f);
    const auto drag = [&](float x, float y) { c->mouseDrag(At(*c, {x, y}, down, juce::ModifierKeys::leftButtonModifier, true)); };
    c->mouseDown(At(*c, down, down));
    ASSERT_GT(Key(0).value, 0.0f);
    drag(60.0f, 30.0f);
    EXPECT_GT(Key(2).value, 0.0f) << "50 pixels right of the press";
    drag(50.0f, 30.0f);
    EXPECT_GT(Key(2).value, 0.0f) << "on the black key, but within the margin: no flicker";
    EXPECT_FLOAT_EQ(Key(1).value, 0.0f);
    drag(45.0f, 30.0f);
    EXPECT_GT(Key(1).value, 0.0f) << "more than 10 pixels left of the last change";
    EXPECT_FLOAT_EQ(Key(2).value, 0.0f);
    drag(45.0f, 35.0f);
    EXPECT_GT(Key(1).value, 0.0f) << "still on the black key";
    drag(45.0f, 75.0f);
    EXPECT_FLOAT_EQ(Key(1).value, 0.0f) << "down from the black key into the white key's lower part";
    EXPECT_GT(Key(2).value, 0.0f);
    c->mouseUp(At(*c, {45.0f, 75.0f}, down, {}));
    EXPECT_FLOAT_EQ(Key(2).value, 0.0f);
    EXPECT_TRUE(kb->GetPressedNotes().empty());
}

TEST_F(KeyboardWidgetTest, AdjustSpacingEvensTheGapsBetweenWhiteKeys)
{
    for (const auto& [minimal, gap] : {std::pair<int, int>(0, 2), {4, 4}})
    {
        KeyParams(6);
        const std::string dir = mFolder.path + "/spacing";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::pair<int, int> whites[] = {{60, 0}, {62, 42}, {64, 85}, {65, 130}};
        for (const char* state : {"up", "down"})
        {
            for (const auto& [note, x] : whites)
                WritePng(dir + "/key_" + state + "_" + std::to_string(note) + "_bounds_" + std::to_string(x) + "_0.png",
                         Filled(juce::Colours::white, 40, 100));
            for (const auto& [note, x] : {std::pair<int, int>(61, 28), {63, 70}})
                WritePng(dir + "/key_" + state + "_" + std::to_string(note) + "_bounds_" + std::to_string(x) + "_0.png", BlackKey(juce::Colours::black));
        }
        ASSERT_NE(Build("<keyboard title=\"KB\" param=\"Key0\" img-path=\"" + dir + "\" midi-first=\"60\" nb-keys=\"6\" adjust-spacing=\"1\" "
                        "minimal-spacing=\"" + std::to_string(minimal) + "\" x=\"0\" y=\"0\" w=\"170\" h=\"100\"/>"),
                  0)
            << mBuilder->GetLastError();
        auto* kb = Find<KJ::Keyboard>("KB");
        ASSERT_NE(kb, nullptr);
        for (std::size_t i = 0; i + 1 < 4; ++i)
        {
            const auto left = KeyOf(*kb, static_cast<uint32_t>(whites[i].first))->getBounds();
            const auto right = KeyOf(*kb, static_cast<uint32_t>(whites[i + 1].first))->getBounds();
            EXPECT_EQ(right.getX() - left.getRight(), gap) << "minimal " << minimal << " after note " << whites[i].first;
        }
    }
}

// ---- Eight-position keyboard ----------------------------------------------------------------------------

TEST_F(KeyboardWidgetTest, TheEightPositionKeyboardReadsOneFolderPerKey)
{
    auto* ek = BuildEight();
    ASSERT_NE(ek, nullptr) << mBuilder->GetLastError();
    const auto& keys = ek->GetKeys();
    ASSERT_EQ(keys.size(), 3u) << "key_59 is out of range and never read; the folder that is no key's is skipped";
    ASSERT_NE(keys.at(60).lowerKey, nullptr);
    EXPECT_EQ(keys.at(60).upperKey->mPositionPaths.size(), 8u);
    EXPECT_EQ(keys.at(61).lowerKey, nullptr);
    EXPECT_EQ(keys.at(61).upperKey->mPositionPaths.size(), 2u);
    EXPECT_EQ(ek->mTotalWidth, 70);
    EXPECT_EQ(keys.at(62).upperKey->getBounds(), juce::Rectangle<int>(40, 0, 30, 100));
    EXPECT_EQ(ek->getComponentAt(35, 20), keys.at(61).upperKey);

    struct Case
    {
        std::string extra;
        std::string message;
    } cases[] = {
        {"lower_1_x_10.png", "EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {"pos_9_x_0.png", "picture position outside 1..8"},
        {"pos_1_x_ten.png", "is not a whole number: ten"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(BuildEight({}, c.extra), nullptr) << c.extra;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
    EXPECT_NE(BuildEight({}, "pos_1_x_10_extra.png"), nullptr) << "only the first four pieces count";
}

TEST_F(KeyboardWidgetTest, EightPositionKeysShowTheirNeighboursState)
{
    auto* ek = BuildEight();
    ASSERT_NE(ek, nullptr) << mBuilder->GetLastError();
    const auto& keys = ek->GetKeys();
    const auto position = [&](uint32_t note) { return keys.at(note).upperKey->mPosition; };
    const auto set = [&](int index, float value) {
        Key(index).value = value;
        keys.at(60 + static_cast<uint32_t>(index)).upperKey->UpdateViewFromModel(100 + static_cast<uint32_t>(index));
        if (auto* lower = keys.at(60 + static_cast<uint32_t>(index)).lowerKey)
            lower->UpdateViewFromModel(100 + static_cast<uint32_t>(index));
    };
    set(1, 1.0f);
    EXPECT_EQ(position(62), 2) << "the black key to its left";
    set(2, 1.0f);
    EXPECT_EQ(position(62), 3);
    set(1, 0.0f);
    set(2, 0.0f);
    set(0, 1.0f);
    EXPECT_EQ(position(62), 4) << "the white key to its left, beyond the black one";
    EXPECT_EQ(keys.at(62).lowerKey->mPosition, 4);
    set(1, 1.0f);
    EXPECT_EQ(position(62), 6);
    EXPECT_EQ(position(61), 1) << "a black key shows 0 or 1 only";
}

TEST_F(KeyboardWidgetTest, EightPositionPressesFollowTheVelocityRuleAndAreReleased)
{
    auto* ek = BuildEight(" block-key-height=\"50\"");
    ASSERT_NE(ek, nullptr) << mBuilder->GetLastError();
    EXPECT_FLOAT_EQ(ek->mBlackKeyRatio, 0.5f);
    auto* white = ek->GetKeys().at(60).upperKey;
    auto* black = ek->GetKeys().at(61).upperKey;
    white->mouseDown(At(*white, {5.0f, 25.0f}, {5.0f, 25.0f}));
    EXPECT_FLOAT_EQ(Key(0).value, 31.0f / 127.0f);
    white->mouseUp(At(*white, {5.0f, 25.0f}, {5.0f, 25.0f}, {}));
    EXPECT_FLOAT_EQ(Key(0).value, 0.0f);
    black->mouseDown(At(*black, {5.0f, 25.0f}, {5.0f, 25.0f}));
    EXPECT_FLOAT_EQ(Key(1).value, 63.0f / 127.0f);
    black->mouseUp(At(*black, {5.0f, 25.0f}, {5.0f, 25.0f}, {}));
    EXPECT_TRUE(ek->GetPressedNotes().empty());

    // Without "block-key-height" the ratio is measured on the black key's picture.
    auto* measured = BuildEight();
    ASSERT_NE(measured, nullptr);
    auto* key = measured->GetKeys().at(61).upperKey;
    key->mouseDown(At(*key, {5.0f, 15.0f}, {5.0f, 15.0f}));
    EXPECT_FLOAT_EQ(measured->mBlackKeyRatio, 0.6f);
    EXPECT_FLOAT_EQ(Key(1).value, 31.0f / 127.0f);
    // A drag to the right onto 62 moves the note; destroying the keyboard releases it.
    auto* c = measured->GetKeys().at(60).upperKey;
    key->mouseUp(At(*key, {5.0f, 15.0f}, {5.0f, 15.0f}, {}));
    c->mouseDown(At(*c, {5.0f, 80.0f}, {5.0f, 80.0f}));
    c->mouseDrag(At(*c, {50.0f, 80.0f}, {5.0f, 80.0f}, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_FLOAT_EQ(Key(0).value, 0.0f);
    EXPECT_GT(Key(2).value, 0.0f);
    ASSERT_NE(Build("<smartcomponent title=\"Other\"/>"), 0);
    EXPECT_FLOAT_EQ(Key(2).value, 0.0f);
    EXPECT_EQ(Key(2).openEdits, 0);
}

// ---- End to end -----------------------------------------------------------------------------------------

TEST_F(KeyboardWidgetTest, ClickingAWhiteKeyAQuarterDownSendsItsVelocityAndReleasingSendsZero)
{
    auto* kb = BuildImageKeyboard();
    ASSERT_NE(kb, nullptr) << mBuilder->GetLastError();
    auto* key = KeyOf(*kb, 62);
    const juce::Point<float> at(20.0f, 25.0f);
    key->mouseDown(At(*key, at, at));
    EXPECT_FLOAT_EQ(Key(2).value, 31.0f / 127.0f);
    juce::Image screen(juce::Image::ARGB, 200, 120, true);
    {
        juce::Graphics g(screen);
        mRoot.paintEntireComponent(g, false);
    }
    EXPECT_EQ(screen.getPixelAt(60, 80), juce::Colours::yellow) << "the pressed picture shows";
    key->mouseUp(At(*key, at, at, {}));
    EXPECT_FLOAT_EQ(Key(2).value, 0.0f);
    {
        juce::Graphics g(screen);
        mRoot.paintEntireComponent(g, false);
    }
    EXPECT_EQ(screen.getPixelAt(60, 80), juce::Colours::white);

    auto* soft = BuildSoft("");
    ASSERT_NE(soft, nullptr);
    soft->mouseDown(At(*soft, {70.0f, 25.0f}, {70.0f, 25.0f}));
    EXPECT_FLOAT_EQ(Key(2).value, 31.0f / 127.0f) << "the drawn keyboard alike";
    soft->mouseUp(At(*soft, {70.0f, 25.0f}, {70.0f, 25.0f}, {}));
    EXPECT_FLOAT_EQ(Key(2).value, 0.0f);
}

} // namespace
