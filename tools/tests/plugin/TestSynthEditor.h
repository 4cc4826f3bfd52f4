#pragma once
// The test instrument's editor: one slider on the gain, inside the wrapper's editor view.

#include "GUI/IEditorViewOwner.h"
#include "GUI/JucedViewComp.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>

namespace Korvane::TestPlugin
{
/// Root of the test editor: a gain slider that edits the parameter through the host's component
/// handler and follows the parameter's changes from the host.
class TestSynthEditorRoot : public Korvane::WrapperLib::JucedViewComp, private juce::Timer
{
public:
    explicit TestSynthEditorRoot(Steinberg::Vst::EditController& controller);
    ~TestSynthEditorRoot() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    Steinberg::Vst::EditController& mController;
    juce::Slider mGain;
    juce::Label mTitle;
};

/// What the editor view asks of the test instrument.
class TestSynthEditorOwner : public Korvane::WrapperLib::IEditorViewOwner
{
public:
    void SetGuiVisible(bool) override {}
    std::string GetEditorHostName() const override { return "qnx-testhost"; }
    float GetKeyboardNoteValue(int) override { return -1.0f; }
    void SetKeyboardNoteValue(int, float) override {}
};
} // namespace Korvane::TestPlugin
