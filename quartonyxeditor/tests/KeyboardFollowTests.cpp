// Whom the controller keyboard follows as the holder of the synthesizer changes.
#include "controller/KeyboardFollow.h"

#include <gtest/gtest.h>

using namespace Korvane::QuartonyxEditor;

TEST(KeyboardFollow, AnInstanceThatComesToHoldTheSynthesizerShowsItsPresetWhateverItDroveBefore)
{
    struct Case
    {
        const char* what;
        bool told, wasMuted, muted, wasHolding, holding;
        bool tell, showPreset;
    };
    const Case cases[] = {
        {"the first decision keeps the start's mute", false, true, true, false, false, true, false},
        {"the first decision lifts the start's mute", false, true, false, false, true, true, true},
        {"muted by another's take", true, false, true, true, false, true, false},
        {"unmuted as the holder went", true, true, false, false, false, true, true},
        // Nobody held: this instance and another program's drove the keyboard; the other spoke
        // last. This one's Connect must put its own preset back on the screen.
        {"takes the synthesizer while it drove the keyboard", true, false, false, false, true, true, true},
        {"keeps holding", true, false, false, true, true, false, false},
        {"nothing changed beside no holder", true, false, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        const KeyboardFollowStep step = DecideKeyboardFollow(c.told, c.wasMuted, c.muted, c.wasHolding, c.holding);
        EXPECT_EQ(step.tell, c.tell) << c.what;
        EXPECT_EQ(step.showPreset, c.showPreset) << c.what;
    }
}
