// The library button: creation from layout nodes, the state machine with its signals, clicks
// under the click restrictions, the state slots, hit testing, accessibility, and the "button"
// and "icon-button" elements in a built GUI.

#include "DeclarativeUI/BuilderTestLayouts.h"
#include "DeclarativeUI/DeclarativeUITestSupport.h"

#include "widgets/buttons/Button.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <filesystem>
#include <functional>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using BuilderTest::ErrorText;
using BuilderTest::Layout;

namespace
{
/// A button made by the creator from one element text.
struct Made
{
    std::unique_ptr<XmlDocument> document;
    SShared shared;
    std::unique_ptr<Button> button;
};

std::unique_ptr<Made> Make(const std::string& element, bool iconElement = false)
{
    auto made = std::make_unique<Made>();
    made->document = BuilderTest::Parse(element);
    made->button = Button::Create(made->document->root, "B", made->shared, iconElement);
    return made;
}

/// A mouse event on the component with the given modifier flags.
juce::MouseEvent EventOn(juce::Component& component, int modifierFlags = 0)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(modifierFlags),
                            0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time(), {}, juce::Time(), 1,
                            false);
}

/// Records the names (and int values) of the signals a button emits, in order.
class SignalLog
{
public:
    explicit SignalLog(Signals& owner, const std::vector<std::string>& names)
    {
        for (const auto& name : names)
        {
            SignalInfo info;
            EXPECT_TRUE(owner.GetSignal(name, info)) << name;
            if (info.type == e_void_int)
                mConnections.push_back(boost::any_cast<IntSignal*>(info.value)->connect(
                    [this, name](int v) { entries.push_back(name + "(" + std::to_string(v) + ")"); }));
            else
                mConnections.push_back(boost::any_cast<VoidSignal*>(info.value)->connect(
                    [this, name] { entries.push_back(name); }));
        }
    }
    std::vector<std::string> entries;

private:
    std::vector<boost::signals2::scoped_connection> mConnections;
};

const std::vector<std::string> kStateSignals {"ToggleStateChanged", "ToggleStateChangedInverted", "ToggleOn",
                                               "ToggleOff", "ToggleStatus", "ToggleStatusInverted", "MouseUpVoid"};
} // namespace

// ---- Creation -------------------------------------------------------------------------------------

struct CreationCase
{
    const char* element;
    bool toggle;
    bool triggerOnDown;
    bool rightOnly;
    bool leftOnly;
};

class ButtonCreation : public ::testing::TestWithParam<CreationCase>
{
};

TEST_P(ButtonCreation, ReadsTheClickSettings)
{
    const auto& c = GetParam();
    const auto made = Make(c.element);
    EXPECT_EQ(made->button->IsToggle(), c.toggle);
    EXPECT_EQ(made->button->mClickOnMouseDown, c.triggerOnDown);
    EXPECT_EQ(made->button->IsRightClickOnly(), c.rightOnly);
    EXPECT_EQ(made->button->IsLeftClickOnly(), c.leftOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonCreation,
    ::testing::Values(CreationCase {R"(<button title="B"/>)", true, false, false, false},
                      // A momentary button turns on at press unless told otherwise.
                      CreationCase {R"(<button title="B" monostable="true"/>)", false, true, false, false},
                      CreationCase {R"(<button title="B" monostable="1" istrigonmousedown="0"/>)", false, false, false,
                                    false},
                      CreationCase {R"(<button title="B" istrigonmousedown="true"/>)", true, true, false, false},
                      CreationCase {R"(<button title="B" right-click-only="1"/>)", true, false, true, false},
                      CreationCase {R"(<button title="B" left-click-only="true"/>)", true, false, false, true}));

TEST(ButtonCreationFailures, NameTheSettingThatIsWrong)
{
    const struct
    {
        const char* element;
        const char* message;
    } cases[] = {
        {R"(<button title="B" left-click-only="1" right-click-only="1"/>)",
         "Does not support both left-click-only and right-click-only used together."},
        {R"(<button title="B" text-color-active="#00FFFFFF"/>)",
         "Cannot use transparentwhite colour for attribute text-color-active on component buttonas it is the default "
         "value"},
        {R"(<button title="B" img-on="/nonexistent/qnx-button-on.png"/>)", "Can't find image for button B"},
        {R"(<icon-button title="B" icon-margin="2" icon-margin-after="3"/>)",
         "icon-button: Can't set icon-margin if icon-margin-before or icon-margin-after is set."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText([&] { Make(c.element, std::string(c.element).rfind("<icon-button", 0) == 0); }),
                  c.message)
            << c.element;
    // A bool that is not one is refused, not guessed.
    EXPECT_NE(ErrorText([] { Make(R"(<button title="B" monostable="yes"/>)"); }), "");
}

class ButtonImages : public ::testing::Test
{
protected:
    ButtonImages()
    {
        for (const char* name : {"keyOn.png", "keyOff.png", "keyHoverOn.png", "keyHoverOff.png", "other.png"})
        {
            juce::Image image(juce::Image::ARGB, 4, 2, true);
            juce::File file(juce::String(mFolder.path + "/" + name));
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
    }
    std::string Path(const std::string& name) const { return mFolder.path + "/" + name; }
    BuilderTest::TempFolder mFolder;
};

TEST_F(ButtonImages, ImagePathGivesFourStateImagesAndExplicitHoverImagesWin)
{
    const std::string base = Path("key");
    auto made = Make("<button title=\"B\" img-path=\"" + base + "\"/>");
    EXPECT_EQ(made->button->GetImagePathOf("img-on"), base + "On.png");
    EXPECT_EQ(made->button->GetImagePathOf("img-off"), base + "Off.png");
    EXPECT_EQ(made->button->GetImagePathOf("img-hover-on"), base + "HoverOn.png");
    EXPECT_EQ(made->button->GetImagePathOf("img-hover-off"), base + "HoverOff.png");
    // Without a size, the button takes the size of its "on" image.
    EXPECT_EQ(made->button->getWidth(), 4);
    EXPECT_EQ(made->button->getHeight(), 2);

    made = Make("<button title=\"B\" img-path=\"" + base + "\" no-hover-img=\"1\"/>");
    EXPECT_EQ(made->button->GetImagePathOf("img-hover-on"), base + "On.png");
    EXPECT_EQ(made->button->GetImagePathOf("img-hover-off"), base + "Off.png");

    made = Make("<button title=\"B\" img-on=\"" + Path("keyOn.png") + "\" img-hover-on=\"" + Path("other.png") + "\"/>");
    EXPECT_EQ(made->button->GetImagePathOf("img-hover-on"), Path("other.png"));
}

// ---- State and signals ---------------------------------------------------------------------------

class ButtonState : public ::testing::Test
{
protected:
    ButtonState()
    {
        Tests::EnsureJuce();
        mParent.setSize(100, 40);
        mParent.addAndMakeVisible(mButton);
        mButton.setBounds(0, 0, 100, 40);
        // The pointer counts as over the button: releases land inside.
        mButton.mForcedHover = true;
    }
    SmartComponent mParent {"Parent"};
    Button mButton {"B", 1};
};

TEST_F(ButtonState, ReleaseFlipsAToggleAndEmitsTheStateSignalsBeforeTheClick)
{
    SignalLog log(mButton, kStateSignals);
    mButton.mouseDown(EventOn(mButton));
    EXPECT_TRUE(log.entries.empty());
    mButton.mouseUp(EventOn(mButton));
    EXPECT_TRUE(mButton.GetToggleState());
    EXPECT_EQ(log.entries, std::vector<std::string>({"ToggleStateChanged(1)", "ToggleStateChangedInverted(0)",
                                                     "ToggleOn", "ToggleStatus(1)", "ToggleStatusInverted(0)",
                                                     "MouseUpVoid"}));
    log.entries.clear();
    // The same state again: only the status signals.
    mButton.SetToggleState(true);
    EXPECT_EQ(log.entries, std::vector<std::string>({"ToggleStatus(1)", "ToggleStatusInverted(0)"}));
    log.entries.clear();
    mButton.SetToggleState(false);
    EXPECT_EQ(log.entries, std::vector<std::string>({"ToggleStateChanged(0)", "ToggleStateChangedInverted(1)",
                                                     "ToggleOff", "ToggleStatus(0)", "ToggleStatusInverted(1)"}));
}

TEST_F(ButtonState, SettingTheStateItHoldsGivesBackTheStatesLookAndTellsTheStatusAgain)
{
    // The look is stored only where it differs from what the button holds: a colour changed from
    // outside still gets the state's again, and one already shown stays.
    const juce::Colour off(0xFF101010u), on(0xFFE0E0E0u), textOff(0xFF202020u), textOn(0xFFD0D0D0u);
    const struct
    {
        const char* what;
        std::function<void(Button&)> change;
    } cases[] = {
        {"nothing", [](Button&) {}},
        {"background", [](Button& b) { b.mBackgroundColour = juce::Colours::red; }},
        {"hover", [](Button& b) { b.mHoverColour = juce::Colours::red; }},
        {"text", [](Button& b) { b.SetTextColour(juce::Colours::red); }},
    };
    for (const auto& c : cases)
        for (const bool state : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (state ? ", on" : ", off"));
            Button button("B", 1);
            mParent.addAndMakeVisible(button);
            button.mHoverColour = juce::Colour(0x40FFFFFFu);
            button.SetStateBackgrounds(off, on);
            button.SetStateTextColours(textOff, textOn);
            button.SetToggleState(state);
            const juce::Colour hover = button.mHoverColour;
            SignalLog log(button, kStateSignals);
            c.change(button);
            button.SetToggleState(state);
            EXPECT_EQ(button.GetToggleState(), state);
            EXPECT_EQ(button.mBackgroundColour, state ? on : off);
            EXPECT_EQ(button.mHoverColour, hover);
            EXPECT_EQ(button.mTextColour, state ? textOn : textOff);
            EXPECT_EQ(log.entries, std::vector<std::string>({state ? "ToggleStatus(1)" : "ToggleStatus(0)",
                                                             state ? "ToggleStatusInverted(0)"
                                                                   : "ToggleStatusInverted(1)"}));
            mParent.removeChildComponent(&button);
        }
}

TEST_F(ButtonState, TextAndBorderColoursShowTheDisabledOnesWhileDisabledAndTheGivenOnesOtherwise)
{
    const juce::Colour given(0xFF336699u), disabledText(0xFF777777u), disabledBorder(0xFF888888u);
    for (const bool enabled : {true, false})
        for (const bool again : {false, true})
        {
            SCOPED_TRACE(std::string(enabled ? "enabled" : "disabled") + (again ? ", given twice" : ""));
            mButton.mDisabledTextColour = disabledText;
            mButton.mDisabledBorderColour = disabledBorder;
            mParent.setEnabled(enabled);
            mButton.SetTextColour(juce::Colours::red);
            mButton.SetBorderColour(juce::Colours::red);
            for (int i = 0; i < (again ? 2 : 1); ++i)
            {
                mButton.SetTextColour(given);
                mButton.SetBorderColour(given);
            }
            EXPECT_EQ(mButton.mNormalTextColour, given);
            EXPECT_EQ(mButton.mNormalBorderColour, given);
            EXPECT_EQ(mButton.mTextColour, enabled ? given : disabledText);
            EXPECT_EQ(mButton.mBorderColour, enabled ? given : disabledBorder);
            mParent.setEnabled(true);
            EXPECT_EQ(mButton.mTextColour, given);
            EXPECT_EQ(mButton.mBorderColour, given);
        }
}

TEST_F(ButtonState, ReleaseOutsideIsNoClickButAMomentaryButtonStillTurnsOff)
{
    SignalLog log(mButton, {"MouseUpVoid"});
    mButton.mForcedHover = false;
    mButton.mouseDown(EventOn(mButton));
    mButton.mouseUp(EventOn(mButton));
    EXPECT_FALSE(mButton.GetToggleState());
    EXPECT_TRUE(log.entries.empty());

    Button momentary("M", 0);
    mParent.addAndMakeVisible(momentary);
    momentary.mClickOnMouseDown = true;
    momentary.mouseDown(EventOn(momentary));
    EXPECT_TRUE(momentary.GetToggleState());
    momentary.mouseUp(EventOn(momentary));
    EXPECT_FALSE(momentary.GetToggleState());
}

TEST_F(ButtonState, ClickRestrictionsDecideWhichClicksFlip)
{
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr int right = juce::ModifierKeys::rightButtonModifier;
    const struct
    {
        bool rightOnly, leftOnly;
        int modifiers;
        bool flips;
    } cases[] = {
        {false, false, 0, true},      {false, false, ctrl, true}, {true, false, 0, false}, {true, false, ctrl, true},
        {true, false, right, true},   {false, true, ctrl, false}, {false, true, right, false},
        {false, true, 0, true},
    };
    for (const auto& c : cases)
    {
        Button button("R", 1);
        mParent.addAndMakeVisible(button);
        button.mForcedHover = true;
        auto& map = button.GetAttributesMap();
        map.GetAttribute("right-click-only").mSetter(button, AttributeValue(c.rightOnly));
        map.GetAttribute("left-click-only").mSetter(button, AttributeValue(c.leftOnly));
        button.mouseDown(EventOn(button, c.modifiers));
        button.mouseUp(EventOn(button, c.modifiers));
        EXPECT_EQ(button.GetToggleState(), c.flips) << c.rightOnly << c.leftOnly << " modifiers " << c.modifiers;
    }
}

TEST_F(ButtonState, ADisabledContainerBlocksFlippingAndTheClickSignals)
{
    SignalLog log(mButton, {"MouseUpVoid", "ToggleStatus"});
    mParent.setEnabled(false);
    mButton.mouseDown(EventOn(mButton));
    mButton.mouseUp(EventOn(mButton));
    EXPECT_FALSE(mButton.GetToggleState());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(ButtonState, StateSlotsSetTheStateFromTheirArguments)
{
    const struct
    {
        const char* slot;
        double argument;
        bool before, after;
    } cases[] = {
        {"ChangeToggleStateBasedOnMiddle", 0.5, true, false},
        {"ChangeToggleStateBasedOnMiddle", 0.5001, false, true},
        {"ChangeToggleState", 3, false, true},
        {"ChangeToggleState", 0, true, false},
        {"ChangeToggleStateReversed", 0, false, true},
        {"ChangeToggleStateReversed", 1, true, false},
    };
    for (const auto& c : cases)
    {
        Button button("S", 1);
        button.SetToggleState(c.before);
        if (std::string(c.slot) == "ChangeToggleStateBasedOnMiddle")
            Tests::CallSlot<double>(button, c.slot, c.argument);
        else
            Tests::CallSlot<int>(button, c.slot, static_cast<int>(c.argument));
        EXPECT_EQ(button.GetToggleState(), c.after) << c.slot << " " << c.argument;
    }
    Tests::CallSlot(mButton, "SwitchOn");
    EXPECT_TRUE(mButton.GetToggleState());
    Tests::CallSlot(mButton, "InverseToggleState");
    EXPECT_FALSE(mButton.GetToggleState());
}

TEST_F(ButtonState, ColourSlotsReadHexadecimalTextAndFallBackToUnset)
{
    Tests::CallSlot<const std::string&>(mButton, "SetTextColorActive", std::string("0xFF112233zz"));
    EXPECT_EQ(mButton.GetTextColourOn().getARGB(), 0xFF112233u);
    Tests::CallSlot<const std::string&>(mButton, "SetTextColorActive", std::string("zz"));
    EXPECT_EQ(mButton.GetTextColourOn().getARGB(), SmartComponent::kUnsetColour);
    Tests::CallSlot<const std::string&>(mButton, "SetBackgroundColorActive", std::string("FF00FF00"));
    mButton.SetToggleState(true);
    EXPECT_EQ(mButton.mBackgroundColour.getARGB(), 0xFF00FF00u);
}

TEST_F(ButtonState, StateTextsSwapTheLabelOrTheIconGlyphs)
{
    auto made = Make(R"(<button title="B" text-active="On"/>)");
    Button& label = *made->button;
    label.SetText("Off");
    label.SetToggleState(true);
    EXPECT_EQ(label.GetText(), "On");
    label.SetToggleState(false);
    EXPECT_EQ(label.GetText(), "Off");

    // An icon button without an "on" glyph but with an "on" text swaps its glyphs, not the label.
    made = Make(R"(<icon-button title="B" icon-text="A" text-active="Z"/>)", true);
    Button& icon = *made->button;
    icon.SetText("Label");
    icon.SetToggleState(true);
    EXPECT_EQ(icon.GetIconText(), "Z");
    EXPECT_EQ(icon.GetText(), "Label");
    icon.SetToggleState(false);
    EXPECT_EQ(icon.GetIconText(), "A");
}

TEST_F(ButtonState, AlphaHitTestLetsClicksThroughATransparentTextButton)
{
    EXPECT_FALSE(mButton.hitTest(10, 10));
    mButton.GetAttributesMap().GetAttribute("alpha-hit-test").mSetter(mButton, AttributeValue(false));
    EXPECT_TRUE(mButton.hitTest(10, 10));
    mButton.GetAttributesMap().GetAttribute("alpha-hit-test").mSetter(mButton, AttributeValue(true));
    mButton.mBackgroundColour = juce::Colour(0xFF202020u);
    EXPECT_TRUE(mButton.hitTest(10, 10));
}

TEST_F(ButtonState, AccessibilityPressClicksOnceUnderTheButtonRole)
{
    auto handler = mButton.createAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_NE(dynamic_cast<Button::ButtonAH*>(handler.get()), nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::button);
    mButton.mForcedHover = false;
    ASSERT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_TRUE(mButton.GetToggleState());
    mButton.setEnabled(false);
    handler->getActions().invoke(juce::AccessibilityActionType::press);
    EXPECT_TRUE(mButton.GetToggleState());
}

// ---- In a built GUI ------------------------------------------------------------------------------

class ButtonInGui : public ::testing::Test
{
protected:
    ButtonInGui() : mRoot("JUCED_VIEW_COMP")
    {
        mRoot.setSize(400, 300);
        mBuilder = std::make_unique<BuilderTest::TestBuilder>(&mPresets, &mRoot, 0);
    }
    int Build(const std::string& components, const std::string& actions = {})
    {
        return mBuilder->BuildUI(mFolder.Write(
            "gui.xml", Layout("<components x=\"0\" y=\"0\">" + components + "</components>" + actions)));
    }
    SmartComponent* Find(const std::string& name) { return mBuilder->GetShared().FindComponent(name); }

    BuilderTest::TempFolder mFolder;
    BuilderTest::FakePresets mPresets;
    ViewComp mRoot;
    std::unique_ptr<BuilderTest::TestBuilder> mBuilder;
};

TEST_F(ButtonInGui, ButtonElementsBuildButtonsWhoseSignalsDriveOtherWidgets)
{
    ASSERT_EQ(Build(R"(<button title="Power" x="0" y="0" w="80" h="20" text="Off" text-active="On"
                               text-color="#FF808080" text-color-active="#FFFFFFFF" bg-color="#FF101010"
                               bg-active-color="#FF2060A0"/>
                       <icon-button title="Gear" x="0" y="30" w="20" h="20" icon-text="x"/>
                       <smartcomponent title="Status" x="100" y="0" w="80" h="20"/>)",
                    R"X(<actions>
                         <connect src="Power" signal="ToggleOn" dest="Status" slot="SetText('powered')"/>
                         <connect src="Power" signal="ToggleOff" dest="Status" slot="SetText('idle')"/>
                       </actions>)X"),
              1)
        << mBuilder->GetLastError();
    auto* power = dynamic_cast<Button*>(Find("Power"));
    ASSERT_NE(power, nullptr);
    auto* gear = dynamic_cast<Button*>(Find("Gear"));
    ASSERT_NE(gear, nullptr);
    EXPECT_TRUE(gear->IsIconShown());

    // The off look is what the common attributes set; the on look comes from the button's own.
    EXPECT_EQ(power->GetTextColourOff().getARGB(), 0xFF808080u);
    EXPECT_EQ(power->GetBackgroundOff().getARGB(), 0xFF101010u);

    // Return on the button clicks it, as the keyboard and the accessibility press do.
    power->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(power->GetToggleState());
    EXPECT_EQ(power->GetText(), "On");
    EXPECT_EQ(power->mTextColour.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(power->mBackgroundColour.getARGB(), 0xFF2060A0u);
    EXPECT_EQ(Find("Status")->GetText(), "powered");

    power->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(power->GetToggleState());
    EXPECT_EQ(power->GetText(), "Off");
    EXPECT_EQ(power->mTextColour.getARGB(), 0xFF808080u);
    EXPECT_EQ(power->mBackgroundColour.getARGB(), 0xFF101010u);
    EXPECT_EQ(Find("Status")->GetText(), "idle");
}

namespace
{
/// Counts the toggles a component tells its listeners of.
struct ToggleHearer : ISmartComponentListener
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentToggled(SmartComponent*) override { ++toggles; }
    int toggles = 0;
};
} // namespace

TEST_F(ButtonInGui, AChangedStateShowsItsWholeLookAndTellsItsListenersOnceAndTheSameStateAgainKeepsIt)
{
    // Every part of the look that follows the state: text, background and hover, border, text
    // glow and the inner shadow's kind (of a bordered button with an inner shadow).
    ASSERT_EQ(Build(R"(<button title="B" x="0" y="0" w="80" h="20" text-color="#FF808080"
                               text-color-active="#FFFFFFFF" bg-color="#FF101010" bg-active-color="#FF2060A0"
                               hover-active-color="#FF3070B0" border="1" border-thickness="1"
                               border-color="#FF303030" border-active-color="#FFA0A0A0" text-glow-active="1"
                               inner-shadow-radius="2" inner-shadow-active="backlight"/>)"),
              1)
        << mBuilder->GetLastError();
    auto* found = dynamic_cast<Button*>(Find("B"));
    ASSERT_NE(found, nullptr);
    Button& button = *found;
    button.SetToggleState(false);
    const int shadowOff = button.mInnerShadowType;
    ASSERT_NE(shadowOff, ADrawable::kBacklight);
    const juce::Colour hoverOff = button.mHoverColour;
    const auto expectLook = [&](bool state) {
        EXPECT_EQ(button.GetToggleState(), state);
        EXPECT_EQ(button.mTextColour.getARGB(), state ? 0xFFFFFFFFu : 0xFF808080u);
        EXPECT_EQ(button.mBackgroundColour.getARGB(), state ? 0xFF2060A0u : 0xFF101010u);
        EXPECT_EQ(button.mHoverColour, state ? juce::Colour(0xFF3070B0u) : hoverOff);
        EXPECT_EQ(button.mBorderColour.getARGB(), state ? 0xFFA0A0A0u : 0xFF303030u);
        EXPECT_EQ(button.mTextGlow, state);
        EXPECT_EQ(button.mInnerShadowType, state ? ADrawable::kBacklight : shadowOff);
    };
    for (const bool from : {false, true})
    {
        SCOPED_TRACE(from ? "from on" : "from off");
        button.SetToggleState(from);
        expectLook(from);
        ToggleHearer hearer;
        button.AddListener(&hearer);
        SignalLog log(button, kStateSignals);
        const bool to = !from;
        button.SetToggleState(to);
        expectLook(to);
        EXPECT_EQ(hearer.toggles, 1);
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.entries.front(), to ? "ToggleStateChanged(1)" : "ToggleStateChanged(0)");
        log.entries.clear();
        // The same state again: the same look, no listener told, only the status signals.
        button.SetToggleState(to);
        expectLook(to);
        EXPECT_EQ(hearer.toggles, 1);
        EXPECT_EQ(log.entries, std::vector<std::string>({to ? "ToggleStatus(1)" : "ToggleStatus(0)",
                                                         to ? "ToggleStatusInverted(0)" : "ToggleStatusInverted(1)"}));
        button.RemoveListener(&hearer);
    }
}

TEST_F(ButtonInGui, ConnectedStatusSignalsStartInStepOnceTheGuiIsLoaded)
{
    ASSERT_EQ(Build(R"(<button title="Lock" x="0" y="0" w="80" h="20"/>
                       <smartcomponent title="Shown" x="100" y="0" w="80" h="20"/>)",
                    R"(<actions>
                         <connect src="Lock" signal="ToggleStatusInverted" dest="Shown" slot="OpenOrClose"/>
                       </actions>)"),
              1)
        << mBuilder->GetLastError();
    // The button starts off, so the inverted status opened the component at the end of the build.
    EXPECT_TRUE(Find("Shown")->isVisible());
    Tests::CallSlot(*Find("Lock"), "SwitchOn");
    EXPECT_FALSE(Find("Shown")->isVisible());
}
