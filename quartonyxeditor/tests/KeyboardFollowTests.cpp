// Whom the controller keyboard follows as the holder of the synthesizer changes.
#include "controller/KeyboardFollow.h"

#include <gtest/gtest.h>

using namespace Korvane::QuartonyxEditor;

TEST(KeyboardFollow, AnInstanceThatComesToHoldTheSynthesizerShowsItsPresetWhateverItDroveBefore)
{
    struct Case
    {
        const char* what;
        bool told, wasMuted, muted, wasHolding, holding, refused;
        bool tell, showPreset;
    };
    const Case cases[] = {
        {"the first decision keeps the start's mute", false, true, true, false, false, false, true, false},
        {"the first decision lifts the start's mute", false, true, false, false, true, false, true, true},
        {"muted by another's take", true, false, true, true, false, false, true, false},
        {"unmuted as the holder went", true, true, false, false, false, false, true, true},
        // Nobody held: this instance and another program's drove the keyboard; the other spoke
        // last. This one's Connect must put its own preset back on the screen.
        {"takes the synthesizer while it drove the keyboard", true, false, false, false, true, false, true, true},
        {"keeps holding", true, false, false, true, true, false, false, false},
        {"nothing changed beside no holder", true, false, false, false, false, false, false, false},
        // Another program's note held the output off and left a message of its unsent: still the
        // keyboard's, it shows its preset again; left to another, it stays quiet.
        {"a message left while held off, still holding", true, false, false, true, true, true, true, true},
        {"a message left while held off beside no holder", true, false, false, false, false, true, true, true},
        {"a message left while held off, then muted", true, false, true, false, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        const KeyboardFollowStep step =
            DecideKeyboardFollow(c.told, c.wasMuted, c.muted, c.wasHolding, c.holding, c.refused);
        EXPECT_EQ(step.tell, c.tell) << c.what;
        EXPECT_EQ(step.showPreset, c.showPreset) << c.what;
    }
}
