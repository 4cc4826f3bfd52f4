#pragma once
// The host gesture of a display's press: begun on the parameters the press edits, ended at the
// release and on every path that takes the press away.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class IViewControlled;
}

namespace Korvane::JuceKorvaneLib::Displays
{

/// BeginEdit once on each parameter of the gesture, EndEdit on each when it ends: at the
/// widget's release (End), and by itself when the widget is disabled, hidden, taken off its
/// parent or deleted, and when the guard goes. The parameters are reached again by id through
/// the widget's binding. Message thread.
class EditGesture : private juce::ComponentListener
{
public:
    EditGesture(juce::Component& widget, DeclarativeUI::IViewControlled& view);
    ~EditGesture() override;
    EditGesture(const EditGesture&) = delete;
    EditGesture& operator=(const EditGesture&) = delete;

    /// Ends an open gesture, then begins one on the parameters (absent ids skipped, each once).
    void Begin(const std::vector<uint32_t>& paramIds);
    void End();
    bool IsOpen() const { return mOpen; }

private:
    void componentVisibilityChanged(juce::Component&) override { End(); }
    void componentEnablementChanged(juce::Component&) override { End(); }
    void componentParentHierarchyChanged(juce::Component&) override { End(); }
    void componentBeingDeleted(juce::Component&) override { End(); }

    juce::Component& mWidget;
    DeclarativeUI::IViewControlled& mView;
    std::vector<uint32_t> mParamIds;
    bool mOpen = false;
};

} // namespace Korvane::JuceKorvaneLib::Displays
