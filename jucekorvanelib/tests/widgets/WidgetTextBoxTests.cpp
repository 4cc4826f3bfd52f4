// The text box family: data types and their filters, numbers, shortening by whole characters,
// the ends of an edit, the parameter-bound box (discrete items with an offset, numbers held in
// data blocks, one gesture closed on every path), the code box, the auto-scrolling label and the
// log console's colours and threads.

#include "TextWidgetTestSupport.h"

#include "widgets/text/AutoScrollLabel.h"
#include "widgets/text/LoggerOutputView.h"
#include "widgets/text/TextBox.h"
#include "widgets/text/TextBoxControlled.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using TextWidgetTest::Gui;
using TextWidgetTest::Recorder;

namespace
{
constexpr uint32_t kItems16 = 21;
constexpr uint32_t kBlock8 = 22;
constexpr uint32_t kLevelCont = 23;

/// A plain box made from an element text.
std::unique_ptr<TextBox> BoxFrom(const std::string& element)
{
    auto document = BuilderTest::Parse(element);
    SShared shared;
    auto box = TextBox::Create(document->root, "T", shared);
    box->setSize(200, 24);
    return box;
}

/// Types `text` into the box's editor as the user would (the editor's change callback follows).
void Type(TextBox& box, const std::string& text)
{
    box.GetEditor().setText(juce::String::fromUTF8(text.c_str()), false);
    box.textEditorTextChanged(box.GetEditor());
}

/// Records the validation callbacks of a box.
struct ValidationListener : ISmartComponentListener
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentTextValidated(SmartComponent*, bool validated) override { results.push_back(validated); }
    std::vector<bool> results;
};
} // namespace

TEST(TextBoxNumbers, ReadTheLeadingNumberWithinThirtyTwoBits)
{
    struct Case
    {
        const char* text;
        bool hex;
        std::optional<uint32_t> value;
        bool tooBig;
    };
    const Case cases[] = {
        {"12abc", false, 12u, false},
        {"abc", false, std::nullopt, false},
        {"99999999999", false, 4294967295u, false},
        {"99999999999999999999999", false, 4294967295u, true},
        {"-5", false, std::nullopt, false},
        {"1F", true, 0x1Fu, false},
        {"0x", true, 0u, false},
        {"fffffffff", true, 0xFFFFFFFFu, false},
        {"0x10", true, 16u, false},
        {"xyz", true, std::nullopt, false},
    };
    for (const auto& c : cases)
    {
        bool tooBig = false;
        EXPECT_EQ(TextBox::ParseNumber(c.text, c.hex, tooBig), c.value) << c.text;
        EXPECT_EQ(tooBig, c.tooBig) << c.text;
    }
    EXPECT_EQ(TextBox::FormatNumber(31, true), "0x1f");
    EXPECT_EQ(TextBox::FormatNumber(4294967295u, false), "4294967295");
}

TEST(TextBoxValue, EachDataTypeFiltersWhatItTakes)
{
    Tests::EnsureJuce();
    struct Case
    {
        const char* element;
        const char* given;
        const char* value;
    };
    const Case cases[] = {
        {R"(<textbox data-type="dec"/>)", "12ab", "12"},
        {R"(<textbox data-type="dec"/>)", "ab", ""},
        {R"(<textbox data-type="dec"/>)", "99999999999", "4294967295"},
        {R"(<textbox data-type="hex"/>)", "1F", "0x1f"},
        {R"(<textbox data-type="hex"/>)", "0x", "0x0"},
        {R"(<textbox data-type="filename"/>)", "a/b\\c:d.wav", "abcd.wav"},
        {R"(<textbox data-type="filename" max-length="8"/>)", "abcdefghij", "abcdefgh"},
        {R"(<textbox data-type="limited-string"/>)", "Caf\xC3\xA9 ok!", "Caf ok"},
        {R"(<textbox max-length="3"/>)", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {R"(<textbox/>)", "free text", "free text"},
    };
    for (const auto& c : cases)
    {
        auto box = BoxFrom(c.element);
        box->SetTextBoxText(c.given);
        EXPECT_EQ(box->GetText(), c.value) << c.element << " " << c.given;
    }
}

TEST(TextBoxValue, ShorteningKeepsWholeCharactersAndTheLongestStartThatFits)
{
    auto fitsTen = [](const juce::String& s) { return s.length() <= 10; };
    EXPECT_EQ(TextBox::Ellipsized("short", fitsTen), "short");
    EXPECT_EQ(TextBox::Ellipsized("abcdefghijklmnop", fitsTen), "abcdefg...");
    // Two-byte characters: never cut inside one.
    const std::string accented = TextBox::Ellipsized(juce::String::fromUTF8("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                                                             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                                                             "\xC3\xA9\xC3\xA9"),
                                                     fitsTen);
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(accented.c_str(), static_cast<int>(accented.size())));
    EXPECT_EQ(juce::String::fromUTF8(accented.c_str()).length(), 10);
    EXPECT_EQ(TextBox::Ellipsized("abcdef", [](const juce::String& s) { return s.length() <= 2; }), "...");

    // In a box too narrow for its text, the shown text ends with "..." outside an edit.
    Tests::EnsureJuce();
    auto box = BoxFrom(R"(<textbox ellipsize="1"/>)");
    box->setSize(40, 20);
    box->UpdateEditorBounds();
    box->SetTextBoxText("a rather long text for so small a box");
    EXPECT_TRUE(box->IsEllipsized());
    EXPECT_TRUE(box->GetEditor().getText().endsWith("..."));
    EXPECT_EQ(box->GetText(), "a rather long text for so small a box");
}

TEST(TextBoxEdit, ReturnValidatesEscapeDoesNotAndImmediateUpdateDecidesWhatEscapeKeeps)
{
    Tests::EnsureJuce();
    for (const bool immediate : {true, false})
    {
        auto box = BoxFrom(std::string(R"(<textbox editable="1" immediate-text-update=")") + (immediate ? "1" : "0") +
                           "\"/>");
        ValidationListener listener;
        box->SmartComponent::AddListener(&listener);
        Recorder validated(*box, "TextValidatedSuccessfully");
        Recorder returned(*box, "ReturnKeyPressed");
        Recorder escaped(*box, "EscapeKeyPressed");
        box->SetTextBoxText("before");
        box->SetEditable(true);
        EXPECT_TRUE(box->IsEditing());

        Type(*box, "typed");
        box->textEditorEscapeKeyPressed(box->GetEditor());
        EXPECT_EQ(box->GetText(), immediate ? "typed" : "before") << immediate;
        EXPECT_FALSE(box->IsEditing());
        EXPECT_TRUE(validated.values.empty());
        EXPECT_EQ(escaped.values.size(), 1u);

        box->SetEditable(true);
        Type(*box, "final");
        box->textEditorReturnKeyPressed(box->GetEditor());
        EXPECT_EQ(box->GetText(), "final");
        EXPECT_EQ(validated.values, std::vector<std::string>({"final"}));
        EXPECT_EQ(returned.values.size(), 1u);
        EXPECT_EQ(listener.results, std::vector<bool>({false, true}));
        box->SmartComponent::RemoveListener(&listener);
    }

    // A multi-line box with Return starting new lines neither validates nor signals.
    auto multi = BoxFrom(R"(<textbox editable="1" multiline="1" return-starts-new-line="1"/>)");
    Recorder validated(*multi, "TextValidatedSuccessfully");
    multi->textEditorReturnKeyPressed(multi->GetEditor());
    EXPECT_TRUE(validated.values.empty());
    // Not editable: a click opens no edit.
    auto fixed = BoxFrom(R"(<textbox/>)");
    fixed->mouseDown(TextWidgetTest::MouseOn(*fixed));
    EXPECT_FALSE(fixed->IsEditing());
    EXPECT_FALSE(fixed->IsEditable());
}

// At rest a box holds no toolkit editor (each keeps the toolkit's pointer poll running) and
// paints its value as the editor an entry makes would: the same pixels with and without it.
TEST(TextBoxLook, AtRestTheBoxPaintsItsValueAsItsEditorWould)
{
    Tests::EnsureJuce();
    struct Case
    {
        const char* what;
        const char* attributes;
        std::string text;
        int height;
        juce::Justification justification = juce::Justification::centredLeft;
    };
    const std::vector<Case> cases = {
        {"a name", R"( editable="1")", "Warm Glass", 26},
        {"centred under a header", R"( editable="1" justify-text-editor="1")", "64", 22, juce::Justification::centred},
        {"empty, with its empty text", R"( editable="1" empty-text="Search presets")", "", 28},
        {"shortened", R"( editable="1" ellipsize="1")", "A preset name far longer than the box can show", 26},
        {"hidden characters", R"( editable="1" password-char="*")", "secret", 26},
        {"several lines", R"( editable="1" multiline="1")", "A comment long enough to wrap onto a second line and a third", 80},
        {"not editable", "", "Factory", 26},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto box = BoxFrom(std::string("<textbox") + c.attributes + "/>");
        box->setSize(180, c.height);
        box->mJustification = c.justification.getFlags();
        box->mBackgroundColour = juce::Colour(0xFF2A2D33u);
        box->SetTextColour(juce::Colour(0xFFE6E6E6u));
        box->SetFont(juce::Font(13.0f));
        box->UpdateAfterChildrenLoading();
        box->UpdateLayout();
        box->SetTextBoxText(c.text);
        ASSERT_EQ(box->GetLiveEditor(), nullptr) << "the box holds an editor at rest";
        const juce::Image rest = box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f);
        box->GetEditor();
        const juce::Image held = box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f);
        int differing = 0, inked = 0;
        for (int y = 0; y < rest.getHeight(); ++y)
            for (int x = 0; x < rest.getWidth(); ++x)
            {
                differing += rest.getPixelAt(x, y) != held.getPixelAt(x, y) ? 1 : 0;
                inked += rest.getPixelAt(x, y) != rest.getPixelAt(0, 0) ? 1 : 0;
            }
        EXPECT_EQ(differing, 0) << "pixels that differ from the editor's";
        EXPECT_GT(inked, 0) << "nothing painted";
    }
}

TEST(TextBoxCreation, RefusesWhatItCannotShow)
{
    Tests::EnsureJuce();
    for (const auto& [element, error] : std::vector<std::pair<std::string, std::string>> {
             {R"(<textbox data-type="octal"/>)", "textbox: unknown data type 'octal'"},
             {R"(<textbox password-char="ab"/>)", "password-char: must be only one unicode character."},
             {"<textbox password-char=\"\xF0\x9F\x98\x80\"/>", "password-char: must be only one unicode character."},
             {R"(<textbox highlight-color="0x00FFFFFF"/>)", "Cannot use transparentwhite colour for attribute "
                                                           "highlight-color on component textbox as it is the "
                                                           "default value"}})
    {
        try
        {
            BoxFrom(element);
            ADD_FAILURE() << element;
        }
        catch (const Korvane::CException& e)
        {
            EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(BoxFrom(R"(<textbox password-char="*"/>)")->GetEditor().getPasswordCharacter(), juce::juce_wchar('*'));
}

// ---- Parameter-bound text box -------------------------------------------------------------------

namespace
{
class BoundTextBox : public ::testing::Test
{
protected:
    BoundTextBox()
    {
        std::vector<std::string> items;
        for (int i = 0; i < 16; ++i)
            items.push_back("i" + std::to_string(i));
        auto& p = gui.builder->params;
        p[kItems16] = {"Items", items, 0.0f};
        p[kBlock8] = {"Block"};
        p[kBlock8].data.assign(8, 0);
        p[kLevelCont] = {"Cont"};
    }
    TextWidgetTest::Param& P(uint32_t id) { return gui.builder->params[id]; }
    TextBoxControlled* Build(const std::string& attributes)
    {
        if (!gui.Build("<textbox title=\"T\" editable=\"1\" x=\"0\" y=\"0\" w=\"120\" h=\"20\" " + attributes + "/>"))
            return nullptr;
        return gui.Find<TextBoxControlled>("T");
    }
    Gui gui;
};
} // namespace

TEST_F(BoundTextBox, DiscreteItemsShowWithTheirOffsetAndTypedNumbersAreKeptWithinTheItems)
{
    auto* box = Build(R"(param="Items" data-type="dec" discrete-offset="1")");
    ASSERT_NE(box, nullptr) << gui.Error();
    EXPECT_EQ(box->GetText(), "1");
    P(kItems16).value = 1.0f;
    box->UpdateViewFromModel(kItems16);
    EXPECT_EQ(box->GetText(), "16");

    box->SetEditable(true);
    Type(*box, "1");
    Type(*box, "17");
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_FLOAT_EQ(P(kItems16).value, 1.0f);
    EXPECT_EQ(box->GetText(), "16");
    EXPECT_EQ(P(kItems16).edits, 1);
    EXPECT_EQ(P(kItems16).openEdits, 0);

    box->SetEditable(true);
    Type(*box, "0");
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_FLOAT_EQ(P(kItems16).value, 0.0f);
    EXPECT_EQ(box->GetText(), "1");
    for (float written : P(kItems16).writes)
        EXPECT_TRUE(written >= 0.0f && written <= 1.0f) << written;
}

TEST_F(BoundTextBox, HexItemsTakeDigitsWithoutPrefix)
{
    auto* box = Build(R"(param="Items" data-type="hex" discrete-offset="1")");
    ASSERT_NE(box, nullptr) << gui.Error();
    EXPECT_EQ(box->GetText(), "0x1");
    box->SetEditable(true);
    Type(*box, "a");
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_FLOAT_EQ(P(kItems16).value, 9.0f / 15.0f);
    EXPECT_EQ(box->GetText(), "0xa");
}

TEST_F(BoundTextBox, NumbersInDataBlocksAreReadFromTheirBytes)
{
    auto* box = Build(R"(param="Block" data-type="dec")");
    ASSERT_NE(box, nullptr) << gui.Error();
    // 256 is 0, 1, 0, 0: a text read would stop at the first byte.
    P(kBlock8).data = {0, 1, 0, 0, 0, 0, 0, 0};
    box->UpdateViewFromModel(kBlock8);
    EXPECT_EQ(box->GetText(), "256");
    // Escape writes back the number shown, not a misread one.
    box->SetEditable(true);
    box->textEditorEscapeKeyPressed(box->GetEditor());
    EXPECT_EQ(P(kBlock8).data, (std::vector<unsigned char> {0, 1, 0, 0, 0, 0, 0, 0}));

    box->SetEditable(true);
    Type(*box, "258");
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_EQ(P(kBlock8).data, (std::vector<unsigned char> {2, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(P(kBlock8).openEdits, 0);
}

TEST_F(BoundTextBox, TextInDataBlocksIsPaddedToTheBlock)
{
    auto* box = Build(R"(param="Block")");
    ASSERT_NE(box, nullptr) << gui.Error();
    box->SetEditable(true);
    Type(*box, "hello");
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_EQ(P(kBlock8).data, (std::vector<unsigned char> {'h', 'e', 'l', 'l', 'o', 0, 0, 0}));
    Recorder updated(*box, "TextUpdated");
    box->UpdateViewFromModel(kBlock8);
    EXPECT_EQ(updated.values, std::vector<std::string>({"hello"}));
}

TEST_F(BoundTextBox, AnEditsGestureClosesOnEveryWayOut)
{
    struct Way
    {
        const char* name;
        std::function<void(TextBoxControlled&)> leave;
    };
    const Way ways[] = {
        {"focus lost", [](TextBoxControlled& b) { b.textEditorFocusLost(b.GetEditor()); }},
        {"disabled", [](TextBoxControlled& b) { b.setEnabled(false); }},
        {"not editable", [](TextBoxControlled& b) { b.SetEnabled(false); }},
        {"escape", [](TextBoxControlled& b) { b.textEditorEscapeKeyPressed(b.GetEditor()); }},
    };
    for (const auto& way : ways)
    {
        Gui local;
        local.builder->params = gui.builder->params;
        ASSERT_TRUE(local.Build(R"(<textbox title="T" editable="1" param="Items" data-type="dec" x="0" y="0" w="50" h="20"/>)"))
            << way.name << ": " << local.Error() << " / " << local.builder->params.size();
        auto* box = local.Find<TextBoxControlled>("T");
        auto& p = local.builder->params[kItems16];
        box->SetEditable(true);
        Type(*box, "3");
        EXPECT_EQ(p.openEdits, 1) << way.name;
        way.leave(*box);
        EXPECT_EQ(p.openEdits, 0) << way.name;
        EXPECT_FALSE(box->IsEditGestureOpen()) << way.name;
    }
    // Destroyed mid-edit.
    Gui local;
    local.builder->params = gui.builder->params;
    ASSERT_TRUE(local.Build(R"(<textbox title="T" editable="1" param="Items" data-type="dec" x="0" y="0" w="50" h="20"/>)"))
        << local.Error();
    auto& p = local.builder->params[kItems16];
    auto* box = local.Find<TextBoxControlled>("T");
    Type(*box, "4");
    ASSERT_EQ(p.openEdits, 1);
    auto* parent = dynamic_cast<SmartComponent*>(box->getParentComponent());
    ASSERT_NE(parent, nullptr);
    parent->DeleteChildComponent(box);
    EXPECT_EQ(p.openEdits, 0);
}

TEST_F(BoundTextBox, RefusesParametersItCannotShow)
{
    EXPECT_EQ(Build(R"(param="Items" data-type="string")"), nullptr);
    EXPECT_NE(gui.Error().find("T: TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\"."),
              std::string::npos)
        << gui.Error();
    Gui other;
    other.builder->params = gui.builder->params;
    EXPECT_FALSE(other.Build(R"(<textbox title="T" param="Cont" x="0" y="0" w="50" h="20"/>)"));
    EXPECT_NE(other.Error().find("T: TextBox parameter must be data or discrete."), std::string::npos) << other.Error();
}

// ---- Code box -----------------------------------------------------------------------------------

TEST(CodeBoxText, ColouringLosesNoCharacter)
{
    Tests::EnsureJuce();
    auto document = BuilderTest::Parse("<codebox/>");
    SShared shared;
    auto box = CodeBox::Create(document->root, "C", shared);
    for (const std::string& text : {std::string(R"(<knob param="A"/>)"), std::string(R"(a "open quote / <)"),
                                   std::string("plain")})
    {
        box->SetHighlightedText(text);
        EXPECT_EQ(box->GetEditor().getText().toStdString(), text);
        EXPECT_EQ(box->GetText(), text);
    }
}

// ---- Auto-scrolling label -----------------------------------------------------------------------

TEST(AutoScrollLabelTiming, PeriodAndDelayOutsideTheirRangesFallBack)
{
    Tests::EnsureJuce();
    struct Case
    {
        const char* attributes;
        float period, delay;
    };
    const Case cases[] = {
        {"", 60.0f, 60.0f},
        {R"(scroll-period="5")", 60.0f, 60.0f},
        {R"(scroll-period="1000")", 1000.0f, 1000.0f},
        {R"(scroll-period="1000.5")", 60.0f, 60.0f},
        {R"(scroll-period="40")", 40.0f, 40.0f},
        {R"(scroll-period="40" scroll-Delay="-1")", 40.0f, 40.0f},
        {R"(scroll-period="40" scroll-Delay="2500")", 40.0f, 40.0f},
        {R"(scroll-Delay="700")", 60.0f, 700.0f},
    };
    for (const auto& c : cases)
    {
        auto document = BuilderTest::Parse(std::string("<autoscroll-label ") + c.attributes + "/>");
        SShared shared;
        auto label = AutoScrollLabel::Create(document->root, "L", shared);
        EXPECT_FLOAT_EQ(label->mScrollPeriod, c.period) << c.attributes;
        EXPECT_FLOAT_EQ(label->mScrollDelay, c.delay) << c.attributes;
    }
}

TEST(AutoScrollLabelTiming, TheTextRestsSlidesRestsAndComesBack)
{
    Tests::EnsureJuce();
    AutoScrollLabel label("L");
    label.setSize(1000, 20);
    label.SetText("a label text that is long enough to slide");
    const int textWidth = label.GetTextWidth();
    label.setSize(textWidth - 30, 20);
    label.UpdateTextWidth();
    ASSERT_TRUE(label.IsScrollingNeeded());
    label.mScrollPeriod = 60.0f;
    label.mScrollDelay = 500.0f;
    label.mouseEnter(Tests::MouseEventOn(label));
    // T = 30 × 60 = 1800 ms; each tick reads the clock, then advances it by one period.
    std::vector<std::pair<float, int>> seen;
    bool flipped = false;
    for (int tick = 0; tick < 120 && !flipped; ++tick)
    {
        const float clock = label.GetScrollClock();
        label.Tick();
        seen.emplace_back(clock, label.GetTextOffset());
        flipped = label.GetDirection() < 0;
    }
    for (const auto& [clock, offset] : seen)
    {
        if (clock <= 560.0f)
        {
            EXPECT_EQ(offset, 0) << clock;
        }
        if (clock >= 2300.0f)
        {
            EXPECT_EQ(offset, -30) << clock;
        }
    }
    ASSERT_TRUE(flipped);
    EXPECT_GT(seen.back().first + 60.0f, 4300.0f);
    label.mouseExit(Tests::MouseEventOn(label));
    EXPECT_EQ(label.GetTextOffset(), 0);

    // A text that fits never slides.
    label.SetText("x");
    EXPECT_FALSE(label.IsScrollingNeeded());
}

// ---- Log console ---------------------------------------------------------------------------------

TEST(LogConsole, LinesTakeTheColourOfTheLevelTheyName)
{
    struct Case
    {
        const char* line;
        int previous;
        int level;
    };
    const Case cases[] = {
        {"12 | T1 | gui | warning | x", 0, 3}, {"12 | T1 | gui | error | x", 0, 4},
        {"12 | T1 | gui | debug | x", 4, 0},   {"12 | T1 | gui | info | an assert in text", 0, 6},
        {"", 3, 3},                            {"no level here", 5, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoggerOutputView::LineLevel(c.line, c.previous), c.level) << c.line;
    EXPECT_EQ(LoggerOutputView::LevelColour(3), juce::Colour(0xFFFFA500));
    EXPECT_EQ(LoggerOutputView::LevelColour(5), juce::Colour(0xFF800080));

    Tests::EnsureJuce();
    LoggerOutputView view("console");
    view.WriteLine("1 | T | gui | error | broken\n");
    view.WriteLine("\n");
    view.WriteLine("2 | T | gui | info | fine\n");
    view.FlushPendingLines();
    EXPECT_EQ(view.GetLineColour(0), juce::Colour(0xFFFF0000));
    EXPECT_EQ(view.GetLineColour(1), juce::Colour(0xFFFF0000));
    EXPECT_EQ(view.GetLineColour(2), juce::Colour(0xFF000000));
}

TEST(LogConsole, WritersNeverWaitForTheGuiAndTheViewKeepsTheNewestLines)
{
    Tests::EnsureJuce();
    LoggerOutputView view("console");
    // The message thread (this one) does not run while the writers write: a writer that waited for
    // it would never finish.
    auto writers = std::async(std::launch::async, [&view] {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&view, t] {
                for (int i = 0; i < 1000; ++i)
                    view.WriteLine("T" + std::to_string(t) + " line " + std::to_string(i) + "\n");
            });
        for (auto& thread : threads)
            thread.join();
    });
    ASSERT_EQ(writers.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    view.FlushPendingLines();
    const juce::String shown = view.GetShownText();
    EXPECT_EQ(juce::StringArray::fromLines(shown.trimEnd()).size(), static_cast<int>(LoggerOutputView::kMaxLines));
    EXPECT_TRUE(shown.contains("line 999"));
}
