#pragma once
// The image-strip slider: one parameter shown as a knob drawn from an image strip, a fader, a
// bar, a draggable value text or a draggable icon.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"

#include <math/mapping/PotardMappingHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

class Slider;
struct SSliderAttribute;

/// The automatic return of a slider to its parameter's default after a release: a straight line
/// from the released position in ceil(reset time / 10) ticks of at most 10 ms, the last one
/// exactly at the default. The ticks are one host gesture. Message thread.
class TimerReset : private juce::Timer
{
public:
    ~TimerReset() override { stopTimer(); }

    /// One tick (the toolkit's timer calls it; tests may too).
    void timerCallback() override;
    bool IsRunning() const { return isTimerRunning(); }

    /// The owning slider (set by Slider::Init).
    Slider* mSlider = nullptr;
    /// Duration of the return in ms; 0 = no return.
    int32_t mResetMs = 0;
    int32_t mStepsLeft = 0;
    /// The shown position the return starts from.
    float mStartPosition = 0.0f;

private:
    friend class Slider;
    void Start(int intervalMs) { startTimer(intervalMs < 1 ? 1 : intervalMs); }
    void Stop() { stopTimer(); }
};

/// The "knob" and "fader" elements (and the base of the double, hoverable and OpenGL knobs).
///
/// Value spaces: the parameter value (0..1); the shown position (the value stepped to its list
/// entry for a discrete parameter, then mirrored with "style-reverse"); the display value (the
/// shown position through the slider's mapping). A press opens one host gesture that the release
/// ends; the gesture also ends when the slider is disabled, hidden or destroyed meanwhile.
/// Message thread only.
class Slider : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public juce::TextEditor::Listener
{
public:
    enum Style : int32_t
    {
        kRotaryKnob = 0,
        kVerticalFader = 1,
        kVerticalBar = 2,
        kVerticalFaderAndBar = 3,
        kHorizontalFader = 4,
        kHorizontalBar = 5,
        kHorizontalFaderAndBar = 6,
        kDraggableText = 7,
        kDraggableIcon = 8
    };

    /// The factory entry of "knob" (with an image strip) and "fader": parameter attributes,
    /// slider attributes, images, focused colours, typed entry, size from the image, binding.
    /// Throws CException for every configuration error.
    static std::unique_ptr<Slider> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                          DeclarativeUI::SShared& shared);
    /// Fills the record from the node and its predefined style. Throws CException for a bad
    /// boolean, expression or number, a rotary knob without a countable strip, a mapping
    /// without its range.
    static void GetSliderAttributes(SSliderAttribute& attributes, const rapidxml::xml_node<char>& node,
                                    DeclarativeUI::SShared& shared);
    /// The frame count of an image name "<base>_<count>.<ext>"; 0 when it has none.
    static int FrameCountFromName(const std::string& imageName);
    /// The style of a "style" text; false (and kRotaryKnob) when it is not one of the nine names.
    static bool ParseStyle(const std::string& text, Style& style);
    /// The value rounded to the holder's fine precision minus the value rounded to its precision.
    static float GetFineTuneOffset(const MappingTools::PotardMappingHolder& holder, float value);

    Slider(const std::string& name, const SSliderAttribute& attributes,
           DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Slider() override;

    // ---- Value model -----------------------------------------------------------------------------
    /// The shown position of the current parameter (stepped, mirrored with "style-reverse").
    float GetShownPosition();
    /// The display value of a shown position through the slider's mapping.
    float GetDisplayValue(float position) const;
    /// Sets the parameter from a shown position (rounded to the mapping's precision, stepped for
    /// a discrete parameter) and emits the value signals.
    virtual void SetValueFromPosition(float position);
    /// Pixels of drag for the whole range (chooses fine tuning as a side effect).
    virtual float GetDragSensitivity(const juce::MouseEvent& e);

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;
    void ReceiveModelValue(uint32_t paramId, float value) override;
    std::string GetValueText(uint32_t paramId) override;

    // juce::TextEditor::Listener
    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    // juce::Component
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void inputAttemptWhenModal() override;
    void enablementChanged() override;
    void visibilityChanged() override;

    // SmartComponent
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void FitSizeToImage(const std::string& name) override;

    // ---- Painting and hit testing ------------------------------------------------------------------
    /// The strip frame of the name over the component, or the fallback bar.
    void PaintStrip(juce::Graphics& g, const std::string& imageName);
    void PaintFaderCursor(juce::Graphics& g, float position);
    /// The rectangle of a fader cursor image at a shown position; empty for an invalid image.
    juce::Rectangle<int> GetCursorBounds(const juce::Image& image, float position) const;
    /// Frame `frame` (from 1) of the strip registered under the name; invalid when none.
    juce::Image GetStripFrame(const std::string& imageName, int frame) const;
    /// The translucent colour of a bar's ghost, chosen against the foreground colour.
    static juce::Colour GhostColour(juce::Colour foreground);

    /// Whether the slider turns its drags into values itself (the default). Off, a press, drag
    /// and release only reach its listeners, which edit it through the gesture and position
    /// operations below; a listener may turn it back on inside the press, and the slider then
    /// takes that press.
    void SetOwnDrag(bool on) { mOwnDrag = on; }
    bool HasOwnDrag() const { return mOwnDrag; }
    /// Whether a press hides the pointer and drags without bounds.
    void SetUnboundedDrag(bool on) { mUnboundedDrag = on; }
    /// The host gesture of the current parameter, for a listener that edits the slider: opened
    /// once (IsGestureInProgress), ended also when the slider is disabled, hidden or destroyed.
    void OpenGesture() { BeginGesture(); }
    void CloseGesture() { EndGesture(); }

    // ---- State, readable by derived classes and tests ----------------------------------------------
    Style GetStyle() const { return mStyle; }
    int GetImageNb() const { return mImageNb; }
    int GetFrameIndex() const { return mFrameIndex; }
    int GetGhostFrameIndex() const { return mGhostFrameIndex; }
    int GetNbDiscreteValues() const { return mNbDiscreteValues; }
    bool IsReversed() const { return mReverse; }
    bool IsFineTuning() const { return mIsFineTuning; }
    bool IsGestureInProgress() const { return mGestureInProgress; }
    bool IsTyping() const { return mTextEditor != nullptr && mTextEditor->isVisible(); }
    juce::TextEditor* GetTextEditor() const { return mTextEditor.get(); }
    const MappingTools::PotardMappingHolder& GetMapping() const { return mMapping; }
    TimerReset& GetTimerReset() { return mTimerReset; }
    int GetReferenceHeight() const { return mReferenceHeight; }

protected:
    /// The rest of the set-up after the constructor stored the fields.
    void Init(const SSliderAttribute& attributes);
    DeclarativeUI::IParameterController* Controller();
    /// The value stepped to its list entry for a discrete parameter.
    float Stepped(float value);
    /// The frame (from 1) that shows a shown position.
    int FrameOf(float position) const;
    /// True while a MIDI-learn or assignment mode captures the mouse.
    bool IsInAssignMode();
    /// Opens the host gesture of the current parameter (once); ends the open one.
    void BeginGesture();
    void EndGesture();
    /// Applies the editor's text; closes the editor.
    void ApplyTypedValue(const std::string& text);
    void CloseTextEditor();
    /// The desktop position of an event (through every ancestor's position and transform).
    static juce::Point<float> DesktopPosition(const juce::MouseEvent& e);
    /// The point of the handle at a shown position, where the pointer goes after a drag.
    juce::Point<int> HandlePoint(float position);
    void RunGuarded(const char* what, const std::function<void()>& body);

    // Painting parts.
    void PaintVerticalBar(juce::Graphics& g, float v, bool withImage);
    void PaintHorizontalBar(juce::Graphics& g, float v, bool withImage);
    void PaintValueText(juce::Graphics& g);
    void PaintIcon(juce::Graphics& g, float v);
    /// Draws the image into r, then again filled with the colour where the image is opaque.
    static void DrawTinted(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> r, juce::Colour colour);
    bool PaintMidiOverlay(juce::Graphics& g);
    /// The colour of the assignment overlay (transparent when none shows).
    juce::Colour OverlayColour();

    bool mIsDragging = false;
    int32_t mImageNb = 0;
    int32_t mNbDiscreteValues = -1;
    int32_t mNbDragSteps = -1;
    float mGuiOldValueNormalized = 0.0f;
    float mLastMouseX = 0.0f;
    float mLastMouseY = 0.0f;
    Style mStyle = kRotaryKnob;
    bool mReverse = false;
    bool mCircular = false;
    int32_t mFaderCursorSize = 0;
    MappingTools::PotardMappingHolder mMapping;
    float mFineTuneOffset = 0.0f;
    bool mIsFineTuning = false;
    bool mFineTuneEnabled = true;
    bool mFollowMouse = false;
    TimerReset mTimerReset;
    int32_t mDiscreteValueOffset = 0;
    float mOrigin = 0.0f;
    int32_t mFrameIndex = 1;
    int32_t mCroppingMin = 0;
    int32_t mCroppingMax = 0;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double>> mValueScaledChangedSignal;
    std::unique_ptr<juce::TextEditor> mTextEditor;
    juce::Colour mFocusedBgColour {kUnsetColour};
    juce::Colour mFocusedBorderColour {kUnsetColour};
    bool mTypeValue = false;
    bool mShowGhost = false;
    float mGhostValue = -1.0f;
    int32_t mGhostFrameIndex = 1;
    float mInnerWidth = 1.0f;
    int32_t mShiftPx = 0;
    int32_t mReferenceHeight = 0;
    bool mGestureInProgress = false;
    /// The parameter whose gesture is open (kNoParam: none).
    uint32_t mGestureParamId = kNoParam;

private:
    friend class TimerReset;
    void Press(const juce::MouseEvent& e, bool& captured);
    bool mOwnDrag = true;
    bool mUnboundedDrag = true;
    /// The reset ticks run in a gesture of their own.
    bool mResetGestureOpen = false;
    void EndResetGesture();
};

/// The slider settings of one element (see Slider::GetSliderAttributes).
struct SSliderAttribute
{
    std::string imagePath;
    int32_t imageNb = 0;
    Slider::Style sliderStyle = Slider::kRotaryKnob;
    MappingTools::PotardMappingHolder mappingHolder;
    int32_t mappingPrecision = -1;
    int32_t mappingPrecisionFineTune = -1;
    int32_t automaticResetMs = -1;
    int32_t faderCursorSize = 0;
    bool styleReverse = false;
    bool mappingGiven = false;
    int32_t discreteValueOffset = 0;
    float originValue = 0.0f;
    bool fineTune = true;
    bool followMouse = false;
    bool unboundedDrag = true;
    bool isCircular = false;
    bool showGhost = false;
    float innerWidth = 1.0f;
    int32_t shiftPx = 0;
    int32_t croppingMin = 0;
    int32_t croppingMax = 0;
};

} // namespace Korvane::JuceKorvaneLib
