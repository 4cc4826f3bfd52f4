#pragma once
// The test host's window around the plug-in's editor.

#include "TestHost.h"

#include <algorithm>
#include <memory>

namespace Korvane::Tools
{
/// The host's window around the plug-in's editor.
class TestHost::EditorWindow : public juce::Component
{
public:
    explicit EditorWindow(juce::AudioProcessorEditor* editor) : mEditor(editor)
    {
        setName("qnx-testhost editor");
        setOpaque(true);
        addAndMakeVisible(*mEditor);
        setSize(std::max(1, mEditor->getWidth()), std::max(1, mEditor->getHeight()));
    }
    ~EditorWindow() override { mEditor.reset(); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
    void childBoundsChanged(juce::Component* child) override
    {
        if (child == mEditor.get())
            setSize(std::max(1, child->getWidth()), std::max(1, child->getHeight()));
    }
    /// The close button of the window's title bar (an ordinary window only).
    void userTriedToCloseWindow() override { mCloseAsked = true; }
    juce::AudioProcessorEditor* GetEditor() const { return mEditor.get(); }
    bool CloseAsked() const { return mCloseAsked; }

private:
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
    bool mCloseAsked = false;
};
} // namespace Korvane::Tools
