#pragma once
// The base of the filter response screens: the live magnitude response of a filter model over a
// logarithmic frequency axis, drawn with OpenGL, and a drag that edits two parameters at once.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/OpenGLGraphicalUtility.h"
#include "widgets/DragGesture.h"
#include "widgets/displays/DisplaySupport.h"

#include <math/mapping/PotardMappingHolder.h>

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// What the render thread draws of a screen: built whole on the message thread.
struct FilterScreenFrame
{
    float width = 0.0f;  ///< W: two drawing units per pixel column
    float height = 0.0f; ///< H
    /// The curve: one point per grid point, two per column.
    std::vector<juce::Point<float>> points;
    float lineThickness = 1.0f;
    std::vector<float> glowStrip;
    std::vector<float> outline;
    juce::Colour line;
    juce::Colour fill;
    float fillAlpha = 0.4f;
    juce::Colour zeroLine;
    float zeroY = 0.0f;
    bool glow = false;
    bool shadows = false;
    float zoom = 1.0f;
};

/// Draws `content` blurred (the glow under the curve); `content` sets its own projection.
using FilterScreenGlow = std::function<void(const std::function<void(ScreenPainter&)>& content)>;
/// Draws a screen's frame: the zero line, the faded fill under the curve, the glow, the curve
/// and the edge shadows.
void DrawFilterScreen(ScreenPainter& painter, const FilterScreenFrame& frame, const FilterScreenGlow& glow);

/// Forward (position → value) and inverse (value → position, not clamped by the holder's
/// caller) evaluation of a mapping holder; an inverse over an empty range is 0.
float MapForward(const MappingTools::PotardMappingHolder& holder, float position);
float MapInverse(const MappingTools::PotardMappingHolder& holder, float value);

/// The frequency grid of n points from fmin towards fmax (the last one step below fmax), each
/// clamped into [fmin, fmax].
void BuildFrequencyGrid(std::size_t n, float fmin, float fmax, std::vector<float>& frequencies);

/// The screen base. A model names its parameters, takes their values into its state and turns
/// the frequency grid into dB values. The message thread rebuilds the curve whenever it changes
/// and hands the drawing over to the render thread as a whole frame under a small lock; the
/// render reads nothing else. A drag is one host gesture on the parameters it may move; an axis
/// whose parameter is absent is left alone (never the screen's first parameter). Every value
/// written lies within 0 … 1.
class IFilterScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    using Node = rapidxml::xml_node<char>;

    IFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& paramIds, const std::vector<std::string>& paramNames);
    ~IFilterScreen() override;

    /// The attributes of the node (then of its predefined style). Throws CException on a
    /// malformed value; "freq-min" and "freq-max" must be a rising pair above 0.
    void ReadFilterScreenAttributes(const Node& node, DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    /// The same picture through juce::Graphics while no OpenGL context is attached.
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void OpenGLContextClosing() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    /// One dB value per frequency for the model's current state.
    virtual void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const = 0;
    /// Takes a model parameter's new value; sets `dirty` when the curve changes.
    virtual void UpdateModelParameter(uint32_t paramId, bool& dirty) = 0;
    /// The control parameters, else the plain cutoff and resonance, else none.
    virtual uint32_t GetHorizontalDragParamId() const { return Either(mCutoffControlId, mCutoffId); }
    virtual uint32_t GetVerticalDragParamId() const { return Either(mResonanceControlId, mResonanceId); }

    /// Rebuilds the curve from the model now and hands the frame over (message thread).
    void Rebuild();
    void SetAlphaColourText(const std::string& text);

    float GetCutoff() const { return mCutoff; }
    float GetResonance() const { return mResonance; }
    const std::vector<float>& GetFrequencies() const { return mFrequencies; }
    const std::vector<float>& GetMagnitudes() const { return mMagnitudes; }
    float GetDbMinimum() const { return mDbMapping.mMin; }
    float GetDbMaximum() const { return mDbMapping.mMax; }
    bool IsDirty() const { return mDirty; }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }
    juce::Colour GetAlphaColour() const { return mAlphaColour; }
    FilterScreenFrame TakeFrame() const { return mFrames.Take(); }
    /// The y of a dB value in the drawing space (0 at the bottom).
    float DbToY(float db, float height) const;

protected:
    /// The id named `role` in the screen's name list, or kNoParam.
    uint32_t FindRole(std::string_view role) const;
    /// `control` when present, else `plain`.
    static uint32_t Either(uint32_t control, uint32_t plain) { return control != kNoParam ? control : plain; }
    /// A copy of the mapping of the parameter (a linear 0..1 holder without one or without id).
    MappingTools::PotardMappingHolder MappingOf(uint32_t paramId);
    /// The normalised value of a bound parameter, 0 without it.
    float ValueOf(uint32_t paramId);
    /// The discrete index of a bound parameter, 0 without it.
    int IndexOf(uint32_t paramId);
    /// The curve changed: rebuild and ask for a frame.
    void MarkDirty();

    std::vector<uint32_t> mIds;
    std::vector<std::string> mNames;
    float mCutoff = 1.0f;
    MappingTools::PotardMappingHolder mCutoffMapping;
    uint32_t mCutoffId = kNoParam;
    uint32_t mCutoffControlId = kNoParam;
    float mResonance = 1.0f;
    MappingTools::PotardMappingHolder mResonanceMapping;
    uint32_t mResonanceId = kNoParam;
    uint32_t mResonanceControlId = kNoParam;

private:
    void WriteNormalised(uint32_t paramId, float value);
    void Publish();

    bool mDirty = false;
    std::vector<float> mFrequencies;
    std::vector<float> mMagnitudes;
    std::vector<juce::Point<float>> mPoints;
    FilterScreenFrame mFrame;
    juce::Colour mAlphaColour {0x00FFFFFFu};
    MappingTools::PotardMappingHolder mDbMapping;
    bool mAdaptiveYAxis = false;
    float mTopBaseline = 60.0f;
    bool mYRangeStale = true;
    float mFreqMin = 20.0f;
    float mFreqMax = 20000.0f;
    juce::Point<int> mDrag;
    juce::Point<int> mDown;
    bool mHorizontalLocked = false;
    bool mVerticalLocked = false;
    bool mDrawShadows = false;
    bool mDrawGlow = false;
    float mLineThickness = 4.0f;
    float mFillAlpha = 0.4f;
    DragGesture mGesture;
    Displays::FrameHandOver<FilterScreenFrame> mFrames;
    // Render thread only.
    OpenGLGraphicalUtility::GaussianBlur mGlowBlur;
};

} // namespace Korvane::JuceKorvaneLib
