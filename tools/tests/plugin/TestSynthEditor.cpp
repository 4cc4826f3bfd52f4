#include "TestSynthEditor.h"

#include "TestSynth.h"

namespace Korvane::TestPlugin
{
TestSynthEditorRoot::TestSynthEditorRoot(Steinberg::Vst::EditController& controller)
    : mController(controller)
{
    mTitle.setText("QnxTestSynth", juce::dontSendNotification);
    mTitle.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(mTitle);
    mGain.setName("Gain");
    mGain.setSliderStyle(juce::Slider::LinearHorizontal);
    mGain.setTextBoxStyle(juce::Slider::TextBoxRight, false, 60, 20);
    mGain.setRange(0.0, 1.0);
    mGain.setValue(controller.getParamNormalized(kGainId), juce::dontSendNotification);
    mGain.onDragStart = [this] { mController.beginEdit(kGainId); };
    mGain.onValueChange = [this] {
        const double value = mGain.getValue();
        mController.setParamNormalized(kGainId, value);
        mController.performEdit(kGainId, value);
    };
    mGain.onDragEnd = [this] { mController.endEdit(kGainId); };
    addAndMakeVisible(mGain);
    setSize(320, 200);
    startTimer(50);
}

TestSynthEditorRoot::~TestSynthEditorRoot()
{
    stopTimer();
}

void TestSynthEditorRoot::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff203040));
}

void TestSynthEditorRoot::resized()
{
    JucedViewComp::resized();
    mTitle.setBounds(10, 10, getWidth() - 20, 24);
    mGain.setBounds(10, 80, getWidth() - 20, 40);
}

void TestSynthEditorRoot::timerCallback()
{
    // Host automation moves the slider.
    if (mGain.isMouseButtonDown())
        return;
    const double value = mController.getParamNormalized(kGainId);
    if (std::abs(value - mGain.getValue()) > 1e-6)
        mGain.setValue(value, juce::dontSendNotification);
}
} // namespace Korvane::TestPlugin
