#pragma once
// The step sequencer: one slider per step (its XML children), the sequence's length, playing
// step, ties and accents, and the tools that turn a press and drag across the steps into edits.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The "step-sequencer" element. Parameters: 0 the sequence length, 1 the playing step, then
/// with "link" one tie per step, then with "accent" one accent per step. The step sliders (an
/// ISlider or a plain Slider each) leave their drags to the sequencer, which edits them with the
/// selected tool: 0 draws, 1 draws a line from the press, 2 erases to the reset value; a
/// right-click with the draw tool lets the sliders handle that one gesture themselves.
///
/// Every step the sequencer edits is inside a host gesture of that step's parameter: a press
/// and drag is one gesture per touched step, ended at the release and also when the sequencer
/// is disabled, hidden or destroyed meanwhile; a whole-sequence slot outside a press is one
/// gesture of its own. Every value written is clamped to 0..1, NaN refused (SetStepValue).
/// Message thread only.
class StepSequencer : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum Tool : int
    {
        kDraw = 0,
        kLine = 1,
        kErase = 2,
        kSlidersThemselves = 3
    };

    /// The element's attributes (each on the element, then its predefined style).
    struct SStepSequencerAttribute
    {
        juce::Colour accentColour {0x00000000u};
        juce::Colour currentColour {0x00000000u};
        juce::Colour axisColour {0x00000000u};
        bool drawGradient = true;
        float gradientAlpha = 0.3f;
        float resetValue = 0.5f;
        bool glowOnAxis = false;
        /// "max-step": the number of steps N (no default: a layout without it is refused).
        uint64_t stepCount = 0;
        /// "min-step": the shortest sequence (1 when absent; above N refused).
        uint64_t minLength = 1;
        bool link = true;
        bool accent = true;
        bool uniformStepsColour = false;
    };

    /// Reads the record. Throws CException on a bad value.
    static SStepSequencerAttribute GetStepSequencerAttribute(const rapidxml::xml_node<char>& node,
                                                             DeclarativeUI::SShared& shared);
    /// The factory's creator: parameters, record, the widget registered for MIDI assignment.
    static std::unique_ptr<StepSequencer> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);
    /// Throws CException "Invalid number of steps, must be at least 2" (N < 2), "[StepSequencer]
    /// min-step above max-step", "[StepSequencer] Not enough link parameters given" and
    /// "[StepSequencer] Not enough accent parameters given".
    StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~StepSequencer() override;

    // SmartComponent
    /// Binds the step sliders; throws CException "Incompatible number of steps and sliders in
    /// sequencer" when the children are not N.
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void PaintDebugOutline(juce::Graphics& g) override;
    void UpdateLayout() override;
    void enablementChanged() override;
    void visibilityChanged() override;
    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* step, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* step, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* step, const juce::MouseEvent& event) override;
    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // The slots' operations.
    /// 0, 1 or 2 selects that tool; anything else is ignored.
    void SelectCurrentTool(int tool);
    void EraseAll();
    void Randomize();
    void Shift(bool left);
    /// Sets a step's slider from a position in 0..1 (NaN refused, the rest clamped), inside the
    /// gesture of its parameter. Steps beyond the sequencer are ignored.
    void SetStepValue(std::size_t index, float value);

    /// The step under an x position of the sequencer (left of every step: step 0).
    std::size_t StepAt(int x) const;
    /// The position a step shows (reverse applied): what Shift rotates.
    float GetStepPosition(std::size_t index);
    int GetActiveTool() const { return mActiveTool; }
    int GetSelectedTool() const { return mSelectedTool; }
    int64_t GetLength() const { return mLength; }
    int64_t GetCurrentStep() const { return mCurrentStep; }
    std::size_t GetStepCount() const { return static_cast<std::size_t>(mAttributes.stepCount); }
    std::size_t GetLinkIndex() const { return mLinkStart; }
    std::size_t GetAccentIndex() const { return mAccentStart; }
    /// Steps whose gesture the sequencer holds open now.
    std::size_t GetOpenGestureCount() const { return mTouched.size(); }

    /// The random source of "Randomize": one value in [0, 1) per call (tests inject their own).
    std::function<float()> mRandom;

private:
    using StepPointer = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;
    void ReadModel();
    /// The steps' colours and tied widths (no model reading, no repaint).
    void RecolourSteps();
    void Refresh();
    void ApplyTool(int x, int y);
    void HandStepsTheirDrags(bool own);
    void OpenStepGesture(DeclarativeUI::SmartComponent& step);
    void CloseStepGestures();
    /// Runs a whole-sequence operation: outside a press it is one gesture per changed step.
    void RunSlot(const std::function<void()>& body);
    float NormalisedValueAt(std::size_t index);

    SStepSequencerAttribute mAttributes;
    int mActiveTool = kDraw;
    int mSelectedTool = kDraw;
    std::size_t mPressStep = 0;
    float mPressValue = 0.0f;
    std::size_t mMouseStep = 0;
    float mMouseValue = 0.0f;
    int64_t mCurrentStep = 0;
    int64_t mLength = 0;
    juce::Colour mBackgroundColour;
    juce::Colour mNormalStepColour;
    juce::Colour mInactiveColour;
    std::size_t mLinkStart = 1;
    std::size_t mAccentStart = 1;
    std::vector<float> mLinks;
    std::vector<int> mStepWidths;
    std::vector<float> mAccents;
    std::vector<StepPointer> mSteps;
    std::vector<StepPointer> mTouched;
    bool mPressed = false;
};

} // namespace Korvane::JuceKorvaneLib
