#pragma once
// The piano roll over per-voice float parameters: every step of the sequencer has a fixed number
// of voices with a pitch, a length and a velocity each, and a step state; the roll turns them
// into notes on its grid and back. The velocity lane under it edits the voices' velocities with
// one fader each.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "widgets/sequencers/PianoRoll.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class ISlider;

/// The list positions of the float form's parameters, for S steps of M voices: the three
/// sequencer parameters, the Pitch, Length and Velocity blocks (step-major, S × M each), one
/// StepState per step, then TrackLength and OnOff.
struct FloatFormParamsIdx
{
    uint32_t isRunning = 0;
    uint32_t positionPointerCurrentStep = 1;
    uint32_t positionPointerInStep = 2;
    uint32_t firstPitch = 3;
    uint32_t firstLength = 3;
    uint32_t firstVelocity = 3;
    uint32_t firstStepState = 3;
    uint32_t trackLength = 3;
    uint32_t onOff = 4;
    uint32_t count = 5;
    uint32_t voices = 1;

    static FloatFormParamsIdx For(uint32_t steps, uint32_t voices);
    uint32_t Pitch(uint32_t step, uint32_t voice) const { return firstPitch + step * voices + voice; }
    uint32_t Length(uint32_t step, uint32_t voice) const { return firstLength + step * voices + voice; }
    uint32_t Velocity(uint32_t step, uint32_t voice) const { return firstVelocity + step * voices + voice; }
    uint32_t StepState(uint32_t step) const { return firstStepState + step; }
};

/// The role names of the float form in list order ("Pitch_S0_I0", "Pitch_S0_I1", …).
std::vector<std::string> FloatFormNames(uint32_t steps, uint32_t voices);

/// The "pianoroll" element with "param-type" "float". Row r holds pitch rows − 1 − r; the voices
/// of a step are its notes from the lowest pitch up. Pitch is written as c / rows, Length as
/// d / 127 where a note lasts d + 1 steps, or (d + 1) / 2 steps with length-in-half-steps (the
/// write takes the same d back), Velocity as itself, StepState 1 for a step with notes. A step
/// never holds more notes than it has voices. Every write is one host edit inside the press's
/// gesture, of the parameters that change only. Message thread only.
class PianoRollWithFloatParams : public PianoRoll
{
public:
    using ParamsIdx = FloatFormParamsIdx;

    /// Reads "rows-count" (128), "steps-count" (64), "max-steps-per-column" (6), "edit" and
    /// "PitchReset" (true); the first nine roles must be bound ("Piano Roll : unable to find
    /// mandatory parameter : …"); steps and voices below 1 are refused. Throws CException.
    static std::unique_ptr<PianoRoll> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                             DeclarativeUI::SShared& shared);
    PianoRollWithFloatParams(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes,
                             uint32_t rows, uint32_t steps, uint32_t voices, SOptions options, ParamsIdx indices);

    void UpdateViewFromModel(uint32_t paramId) override;
    void WriteToParameters() override;
    void NotifyEditedNote() override;
    int GetNoteNameRange() const override { return 128; }
    void DragNoteValue(int row, int step, float delta) override;
    juce::Colour GetNoteColour(float v) const override;
    std::vector<uint32_t> GestureParams(bool) const override { return {}; }
    void WriteEditedGrid(int) override;
    /// Rebuilds the notes of one step from its voices' parameters.
    virtual void UpdateStepFromParameters(uint32_t step);

    /// The slot "SetEditedNote": (-1, -1) forgets the chosen note; another (step, voice) makes
    /// that voice's note the edited one.
    void SetEditedNote(int step, int voice);
    const ParamsIdx& GetIndices() const { return mIndices; }
    uint32_t GetVoiceCount() const { return mIndices.voices; }
    std::pair<int, int> GetCurrentNote() const { return mCurrentNote; }

    /// The saturation form of the note colour: the steps colour's hue and brightness, its
    /// saturation scaled by 0.4 + 0.6 × v.
    static juce::Colour SaturationColour(juce::Colour steps, float v);

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mCurrentNoteChangedSignal;
    bool mPitchReset = true;

private:
    float ValueOf(uint32_t index);
    /// The integer of a discrete parameter (its item), or of a continuous one over `span`.
    int IntegerOf(uint32_t index, int span);
    /// Sets a parameter when its value differs: clamped to 0..1, NaN refused, inside the gesture.
    void WriteValue(uint32_t index, float value);
    float LengthToValue(float length) const;
    float LengthFromInteger(int d) const;
    /// The voice of the note at (row, step): the notes of the step below it.
    int VoiceOf(int row, int step) const;

    std::pair<int, int> mCurrentNote {-1, -1};
    /// Set while the roll writes its voices: their echoes rebuild no step from half-written
    /// parameters.
    bool mWriting = false;
    ParamsIdx mIndices;
    int mPitchValueCount;
    int mMaxPitch;
};

/// The "velocityroll" element: the velocity lane under a float-form roll, bound to the same
/// parameters, with one fader per step and voice (the descendants "<name>_Slider_S<s>_I<v>",
/// sliders): a voice's fader shows when its pitch is a note and its step holds notes, as wide
/// as its note, in the note colour of its velocity. Clicking a fader chooses its note; a drag
/// on one of the highlighted faders moves them all. Message thread only.
class VelocityRollWithFloatParams : public PianoRoll, public DeclarativeUI::ISmartComponentListener
{
public:
    using ParamsIdx = FloatFormParamsIdx;
    static constexpr uint32_t kRows = 128;

    /// Reads "steps-count" (64), "max-steps-per-column" (6), "edit"; the first nine roles must
    /// be bound ("Velocity Roll : unable to find mandatory parameter : …"). Throws CException.
    static std::unique_ptr<VelocityRollWithFloatParams> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                               DeclarativeUI::SShared& shared);
    VelocityRollWithFloatParams(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes,
                                uint32_t rows, uint32_t steps, uint32_t voices, SOptions options, ParamsIdx indices);
    ~VelocityRollWithFloatParams() override;

    /// Binds the faders; throws CException "Missing sliders" when one is missing or no slider.
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void WriteToParameters() override;
    juce::Colour GetNoteColour(float v) const override;
    std::vector<uint32_t> GestureParams(bool withTrackLength) const override;
    void WriteEditedGrid(int) override {}

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void visibilityChanged() override;
    void enablementChanged() override;

    /// The slot "SetEditedNote": (-1, -1) clears the highlights, another fader joins them.
    void SetEditedNote(int step, int voice);
    void ClearHighlights();
    void HighlightFader(uint32_t step, uint32_t voice);
    void UpdateFader(uint32_t k);
    ISlider* GetFader(uint32_t step, uint32_t voice) const;
    const std::vector<std::pair<uint32_t, uint32_t>>& GetHighlighted() const { return mHighlighted; }

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mCurrentNoteChangedSignal;

private:
    using FaderPointer = juce::Component::SafePointer<ISlider>;
    int IndexOfFader(const DeclarativeUI::SmartComponent* component) const;
    /// Sends the other highlighted faders the event, moved to their own start points.
    void Forward(const juce::MouseEvent& event, int kind);
    /// Ends the gestures of faders pressed by a group drag that never saw its release.
    void ReleaseForwarded();

    std::string mName;
    std::vector<FaderPointer> mFaders;
    std::vector<std::pair<uint32_t, uint32_t>> mHighlighted;
    bool mForwarding = false;
    std::vector<juce::Point<float>> mFaderStartPoints;
    std::vector<FaderPointer> mForwarded;
    ParamsIdx mIndices;
};

} // namespace Korvane::JuceKorvaneLib
