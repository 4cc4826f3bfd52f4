#include "GuiSharedConstants.h"
#include "IpcConstants.h"
#include "PluginIdentifiers.h"
#include "ShadowStyleKeys.h"
#include "SharedConstants.h"
#include "SynthPortNames.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::JuceKorvaneLib;

TEST(SharedConstants, NameCharacterSets)
{
    EXPECT_EQ(NameAllowedCharacters.size(), 74u);
    EXPECT_EQ(NameExtraTextCharacters, "+,;:!?=<>#/\\\"");
    EXPECT_EQ(NameExtraTextCharacters.size(), 13u);

    struct Case
    {
        std::string text;
        bool fileName;
        bool freeText;
    };
    const std::vector<Case> cases = {
        {"Warm Pad (v2) [B] & Joe's {x}_1.0-a", true, true},
        {"", true, true},
        {"Caf\xC3\xA9", false, false}, // accented letter
        {"a/b", false, true},
        {"a:b", false, true},
        {"a*b", false, false},
        {"Why? #1", false, true},
        {"tab\there", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HasOnlyNameCharacters(c.text), c.fileName) << c.text;
        EXPECT_EQ(HasOnlyFreeTextCharacters(c.text), c.freeText) << c.text;
    }
}

TEST(SharedConstants, ReservedSystemNamesAreWholeNamesInAnyCase)
{
    EXPECT_EQ(ReservedSystemNames.size(), 22u);
    for (const char* name : {"nul", "LPT9", "Con", "com1", "AUX", "prn"})
        EXPECT_TRUE(IsReservedSystemName(name)) << name;
    for (const char* name : {"LPT10", "COM0", "CON.txt", "CONSOLE", "", "LPT"})
        EXPECT_FALSE(IsReservedSystemName(name)) << name;
}

TEST(SharedConstants, NoteNames)
{
    EXPECT_EQ(NoteNames.size(), 128u);
    const std::pair<int, const char*> cases[] = {{0, "C-2"}, {11, "B-2"}, {12, "C-1"}, {23, "B-1"},
                                                 {24, "C0"},  {60, "C3"},  {61, "C#3"}, {127, "G8"}};
    for (const auto& [note, name] : cases)
        EXPECT_EQ(NoteNames[note], name) << note;
}

TEST(SharedConstants, EasingNamesLookUpExactly)
{
    EXPECT_EQ(EasingTypeNames.size(), 31u);
    EXPECT_EQ(GetEasingType("OutCubic"), 5);
    EXPECT_EQ(GetEasingType("BounceEaseInOut"), 30);
    EXPECT_EQ(GetEasingType("ElasticEaseIn"), 22);
    for (const char* other : {"outcubic", "bounceeaseinout", "", "Bounce"})
        EXPECT_EQ(GetEasingType(other), 0) << other;
}

TEST(SharedConstants, TutorialStylesAndSwitchStates)
{
    EXPECT_EQ(TextStyleNameToIndex.at("maintitle"), 9);
    EXPECT_EQ(TextStyleNameToIndex.count("Maintitle"), 0u);
    EXPECT_EQ(TextStyleIndexToName.at(3), "header2");
    EXPECT_EQ(TextStyleChoiceToIndex.size(), 10u);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(TextStyleChoiceToIndex.at(i), i);
    EXPECT_EQ(SwitchStateValues.at("SwitchOff"), 2);
    EXPECT_EQ(SwitchStateNames.at(1), "SwitchOn");
    EXPECT_EQ(SwitchStateNames.count(0), 0u);
    EXPECT_THROW(SwitchStateValues.at("switchoff"), std::out_of_range);
}

TEST(SharedConstants, WidgetPreviewWithoutWidgetParses)
{
    EXPECT_EQ(WidgetPreviewOpen.size(), 50u);
    EXPECT_EQ(WidgetPreviewClose.size(), 93u);
    EXPECT_EQ(WidgetPreviewMessageOpen.size(), 115u);
    EXPECT_EQ(NoWidgetTextAttribute.size(), 24u);

    std::string xml = std::string(WidgetPreviewOpen) + std::string(WidgetPreviewMessageOpen)
                      + std::string(NoWidgetTextAttribute) + std::string(ElementEnd)
                      + std::string(WidgetPreviewClose);
    rapidxml::xml_document<> document;
    document.parse<0>(&xml[0]);
    rapidxml::xml_node<>* root = document.first_node();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->name(), "components");
    rapidxml::xml_node<>* message = root->first_node();
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->name(), "smartcomponent");
    EXPECT_EQ(std::string(message->first_attribute("text")->value()), NoWidgetText);
    rapidxml::xml_node<>* background = message->next_sibling();
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(background->first_attribute("title")->value(), "Toolbar_bottom_BG");
    EXPECT_STREQ(background->first_attribute("hide")->value(), "1");
    EXPECT_EQ(background->next_sibling(), nullptr);
}

TEST(SharedConstants, ComposedKeysAndIdentifiers)
{
    const std::string shadow(ShadowKey), drop(DropPrefix), inner(InnerPrefix);
    EXPECT_EQ(ShadowColorKey, shadow + "-color");
    EXPECT_EQ(ShadowRadiusKey, shadow + "-radius");
    EXPECT_EQ(ShadowOffsetKey, shadow + "-offset");
    EXPECT_EQ(DropShadowKey, drop + shadow);
    EXPECT_EQ(DropShadowAllowApproximationKey, drop + shadow + "-allow-approximation");
    EXPECT_EQ(InnerShadowOverChildrenKey, inner + shadow + "-over-children");
    EXPECT_EQ(InnerShadowAllowApproximationKey, inner + shadow + "-allow-approximation");
    EXPECT_EQ(DualInnerShadowKey, "dual-" + inner + shadow);
    EXPECT_EQ(DualInnerShadowOverChildrenKey, "dual-" + inner + shadow + "-over-children");
    EXPECT_EQ(DualInnerShadowAllowApproximationKey, "dual-" + inner + shadow + "-allow-approximation");

    const auto bytes = WrapperLib::ClassIdBytes(WrapperLib::AudioModuleClassId);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "KorvAVISQtnxProc");
    EXPECT_EQ(WrapperLib::ClassIdBytes(WrapperLib::ControllerInitializeId)[0], 0x66);

    EXPECT_EQ(IPC::IpcPipePrefix, "\\\\.\\pipe\\Korvane.");
    EXPECT_EQ(IPC::IpcServicePrefix.back(), '.');
    EXPECT_EQ(QuartonyxEditor::SynthMidiPortName, "Quartonyx MIDI");
}
