#pragma once
// A push button that steps a discrete parameter through its items.

#include "DeclarativeUI/IViewControlled.h"
#include "widgets/buttons/Button.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace Korvane::JuceKorvaneLib
{
class IMidiAssignmentManager;

/// "circularbutton": each click moves its discrete parameter by "step" items (negative: backwards),
/// wrapping around the ends ("wrap", default) or stopping at them, and jumps over the items of
/// "values-skipped" (changed at run time by the slot "SetValueSkipped"). The button shows only its
/// pressed state, never the parameter. Every click writes one edit gesture of the host, within the
/// items whatever the step. Message thread only.
class CircularButton : public Button, public DeclarativeUI::IViewControlled
{
public:
    CircularButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    /// The creator of "circularbutton". Throws CException for a parameter without items or with
    /// as many skipped values as items.
    static std::unique_ptr<CircularButton> Create(const Node* node, const std::string& name,
                                                  IMidiAssignmentManager* midiManager, DeclarativeUI::SShared& shared);
    static void Register();

    /// The item `step` items from `current` among `count` (wrapping or stopping at the ends), passing
    /// over the skipped items; `current` when a whole turn finds no free item. Pure.
    static int NextItem(int current, long long step, int count, bool wrap, const std::unordered_set<int>& skipped);
    /// Moves the parameter one click on (see the class comment).
    void Step();

    int mStep = 1;
    bool mWrap = true;
    std::unordered_set<int> mValuesSkipped;

    void UpdateViewFromModel(uint32_t) override {}
    bool RegisterSlotImpl(const std::string& name) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

protected:
    void PaintContent(juce::Graphics& g) override;

private:
    DeclarativeUI::IParameterController* Controller();
    bool mMouseDownTaken = false;
};

} // namespace Korvane::JuceKorvaneLib
