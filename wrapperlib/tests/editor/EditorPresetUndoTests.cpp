// The bracket of a preset change: when taking the preset before the change fails, no bracket
// is left open and the single-change recording stays as it was.

#include "controller/ControllerTestSupport.h"

#include <stdexcept>
#include <string>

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
        EXPECT_THROW(c->GetPresetUndo().Begin(1), std::runtime_error);
        EXPECT_FALSE(c->GetPresetUndo().IsOpen());
        EXPECT_TRUE(undo.IsEnabled()) << "the failed begin switched nothing off";
        c->GetPresetUndo().End(); // an end without a bracket records nothing
        EXPECT_FALSE(undo.CanUndo());
        EXPECT_TRUE(undo.IsEnabled());

        // The next load brackets normally.
        c->mThrow = false;
        c->GetPresetUndo().Begin(1);
        EXPECT_TRUE(c->GetPresetUndo().IsOpen());
        EXPECT_FALSE(undo.IsEnabled());
        c->GetPresetUndo().End();
        EXPECT_FALSE(c->GetPresetUndo().IsOpen());
        EXPECT_TRUE(undo.IsEnabled());
        EXPECT_TRUE(undo.CanUndo());
    });
}

// A load whose preset turns out to hold edits of the user's (a read of the synthesizer that
// took them in) is marked modified afterwards: its undo step's redo gives that mark back while
// the step still ended the history when it was marked; once undone, the step keeps its side.
TEST_F(EditorPresetUndoTest, ALoadMarkedModifiedAfterItsStepRedoesWithTheMark)
{
    struct Case
    {
        std::string name;
        bool undoneBeforeTheMark;
        bool modifiedAfterRedo;
    };
    for (const Case& k : {Case {"marked while the load ends the history", false, true},
                          Case {"marked once the load was undone", true, false}})
    {
        TestController* c = Open();
        ASSERT_NE(c, nullptr);
        auto& undo = c->GetUndoSystemImpl();
        auto* presets = c->GetPresetManager();
        bool undone = false;
        OnMessageThread([&] {
            c->SetUndoEnabled(true, false);
            presets->SetCurrentPresetModified(false);
            c->GetPresetUndo().Begin(0);
            c->SetParamValue(kOriginController, Id("Morph"), 0.75f);
            presets->GetCurrentPreset().mId.mName = "Init";
            presets->SetCurrentPresetModified(false); // as the load's own SetCurrentPreset leaves it
            c->GetPresetUndo().End();
            ASSERT_TRUE(undo.CanUndo()) << k.name;
            if (k.undoneBeforeTheMark)
                undo.Undo();
            c->GetPresetUndo().MarkLastLoadModified();
            EXPECT_TRUE(presets->IsModified()) << k.name << ": the preset shown holds the user's edits";
            if (!k.undoneBeforeTheMark)
            {
                undo.Undo();
                EXPECT_FALSE(presets->IsModified()) << k.name << ": the preset before the load was not modified";
            }
            undone = !undo.IsBusy();
        });
        ASSERT_TRUE(undone) << k.name << ": the undo of a load completes at once";
        OnMessageThread([&] {
            undo.Redo();
            ASSERT_FALSE(undo.IsBusy()) << k.name;
            EXPECT_EQ(presets->IsModified(), k.modifiedAfterRedo) << k.name;
        });
    }
}

// A state the host restores into an instance that has a history already (a load, and an edit
// undone or not) replaces the history: the restored sound is where it starts, so that an undo
// never goes back past it to the sound before the restore, and a redo never gives a step of the
// old history over it. An edit made after the restore is a step whose undo gives the restored
// sound back.
TEST_F(EditorPresetUndoTest, ARestoredStateStartsTheHistoryAtTheRestoredSound)
{
    using Korvane::JuceKorvaneLib::PresetData;
    using Korvane::JuceKorvaneLib::PresetToLoadInfo;
    struct Case
    {
        std::string name;
        bool undoTheLoad;
    };
    for (const Case& k : {Case {"the load is the last step", false}, Case {"the load is undone (a redo waits)", true}})
    {
        // The session: an instance whose preset "Init*" has Morph at 0.25.
        TestController* a = Open();
        ASSERT_NE(a, nullptr);
        const uint32_t morph = Id("Morph");
        ASSERT_EQ(a->setParamNormalized(morph, 0.25), Steinberg::kResultOk);
        auto saved = Steinberg::owned(new Steinberg::MemoryStream());
        ASSERT_EQ(a->getState(saved), Steinberg::kResultOk);

        TestController* b = Open();
        ASSERT_NE(b, nullptr);
        auto& undo = b->GetUndoSystemImpl();
        OnMessageThread([&] {
            b->SetUndoEnabled(true, false);
            PresetData acid = b->GetPresetManager()->GetCurrentPresetData();
            acid.mId.mName = "Acid Line";
            acid.mValues["Morph"] = 0.75f;
            ASSERT_TRUE(b->GetPresetManager()->Load(acid, PresetToLoadInfo())) << k.name;
            ASSERT_TRUE(undo.CanUndo()) << k.name << ": the load is a step";
            if (k.undoTheLoad)
            {
                undo.Undo();
                ASSERT_FALSE(undo.IsBusy()) << k.name;
                ASSERT_TRUE(undo.CanRedo()) << k.name;
            }
        });
        ASSERT_EQ(b->setState(StreamOf(Bytes(*saved))), Steinberg::kResultOk) << k.name;
        Drain();
        OnMessageThread([&] {
            EXPECT_FLOAT_EQ(b->GetParamFloatValue(morph), 0.25f) << k.name;
            EXPECT_FALSE(undo.CanUndo()) << k.name << ": an undo would leave the restored sound";
            EXPECT_FALSE(undo.CanRedo()) << k.name << ": a redo would give a sound of the old history";

            // The history goes on from the restored sound.
            b->SetParamValue(kOriginUser, morph, 0.5f);
            ASSERT_TRUE(undo.CanUndo()) << k.name << ": the edit after the restore is a step";
            undo.Undo();
            ASSERT_FALSE(undo.IsBusy()) << k.name;
            EXPECT_FLOAT_EQ(b->GetParamFloatValue(morph), 0.25f) << k.name << ": the undo gives the restored sound";
            EXPECT_FALSE(undo.CanUndo()) << k.name;
        });
        Close();
    }
}
