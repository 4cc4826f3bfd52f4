// The bracket of a preset change: when taking the preset before the change fails, no bracket
// is left open and the single-change recording stays as it was.

#include "ControllerTestSupport.h"

#include <stdexcept>

using namespace ControllerTest;

namespace
{
class ThrowingPresetController : public TestController
{
public:
    bool mThrow = false;
    Korvane::JuceKorvaneLib::PresetData GetCurrentPresetData(int32_t part, int32_t slot) override
    {
        if (mThrow)
            throw std::runtime_error("You need to define a mPresetParamWrapper to use this function ");
        return TestController::GetCurrentPresetData(part, slot);
    }
};

class EditorPresetUndoTest : public ControllerFixture
{
protected:
    ThrowingPresetController* OpenThrowing()
    {
        auto* controller = new ThrowingPresetController();
        controller->SetResourceFileNames("Quartonyx Connect");
        mControllers.push_back(controller);
        return controller->initialize(nullptr) == Steinberg::kResultOk ? controller : nullptr;
    }
};
} // namespace

TEST_F(EditorPresetUndoTest, ABeginThatThrowsLeavesNoBracketAndRecordingAsItWas)
{
    ThrowingPresetController* c = OpenThrowing();
    ASSERT_NE(c, nullptr);
    auto& undo = c->GetUndoSystemImpl();
    OnMessageThread([&] {
        c->SetUndoEnabled(true, false);
        c->mThrow = true;
        EXPECT_THROW(c->BeginPresetUndoRecord(1), std::runtime_error);
        EXPECT_FALSE(c->GetPresetUndo().IsOpen());
        EXPECT_TRUE(undo.IsEnabled()) << "the failed begin switched nothing off";
        c->EndPresetUndoRecord(); // an end without a bracket records nothing
        EXPECT_FALSE(undo.CanUndo());
        EXPECT_TRUE(undo.IsEnabled());

        // The next load brackets normally.
        c->mThrow = false;
        c->BeginPresetUndoRecord(1);
        EXPECT_TRUE(c->GetPresetUndo().IsOpen());
        EXPECT_FALSE(undo.IsEnabled());
        c->EndPresetUndoRecord();
        EXPECT_FALSE(c->GetPresetUndo().IsOpen());
        EXPECT_TRUE(undo.IsEnabled());
        EXPECT_TRUE(undo.CanUndo());
    });
}
