#pragma once
// The LFO shape screen ("lfoscreen"): the waveform of one LFO drawn through OpenGL, a morph
// between two waveforms of a list bent by symmetry, shifted by phase and smoothed, with the
// running LFO's dot and the fade-in overlay; vertical drags edit the shape, horizontal ones the
// symmetry.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/OpenGLGraphicalUtility.h"
#include "widgets/DragGesture.h"
#include "widgets/displays/DisplaySupport.h"

#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Everything the render thread draws from: the parameters as the message thread last saw them.
struct LfoScreenState
{
    int width = 0;
    float height = 0.0f;
    float zoom = 1.0f;
    std::vector<int> waveforms;
    float shapePosition = 0.0f;
    float symmetry = 0.5f;
    float phase = 0.0f;
    bool unipolar = false;
    /// The smoothing's mapped amount (0: no smoothing).
    float smoothAmount = 0.0f;
    float phaseFeedback = 0.0f;
    float valueFeedback = 0.0f;
    float fade = 0.0f;
    bool fadeShown = false;
    bool drawAlpha = true;
    bool drawSnh = true;
    float lineThickness = 1.0f;
    juce::Colour colour {0xFFFFFFFFu};
    juce::Colour borderColour {0x00FFFFFFu};
    juce::Colour fadeColour {0xFFFFFFFFu};
};

/// The curve of one state: one value per pixel column (-1..1), its line's points and fill outline.
struct LfoCurve
{
    std::vector<float> values;
    OpenGLGraphicalUtility::PointList points;
    OpenGLGraphicalUtility::VertexList fill;
    float snhWeight = 0.0f;
    float base = 0.0f;
    float amplitude = 1.0f;
};

/// The six waveform tables of one width.
struct LfoTables
{
    int width = -1;
    std::array<std::vector<float>, 6> tables;
};

/// Computes the curve of `state` (the tables are rebuilt when the width changed).
void ComputeLfoCurve(const LfoScreenState& state, LfoTables& tables, LfoCurve& out);
/// Draws the screen of `state` and its computed curve: the axis, the faded fill, the curve, the
/// running dot and the fade-in overlay.
void DrawLfoScreen(ScreenPainter& painter, const LfoScreenState& state, const LfoCurve& curve);

/// A drag is one host gesture over the two edit parameters; an axis whose edit role is unbound
/// is not dragged. The render reads only the state handed over to it. Message thread, except
/// RenderOpenGLWithinParentContext.
class LfoShapeScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Role : int
    {
        kShape = 0,
        kSymmetry,
        kShapeEdit,
        kSymmetryEdit,
        kUnipolar,
        kPhase,
        kSetting,
        kSmooth,
        kKeyTrack,
        kFade,
        kPhaseFeedback,
        kValueFeedback,
        kRoleCount
    };
    static constexpr std::array<const char*, 6> kWaveformNames = {"Sine", "Triangle", "Square", "SampleAndHold", "Saw", "Ramp"};
    static constexpr int kSampleAndHold = 3;

    static std::unique_ptr<LfoShapeScreen> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);
    static void Register();

    /// Throws CException "[LfoShapeScreen] Too many parameters." above 12 ids.
    LfoShapeScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::vector<uint32_t> ids, const std::vector<std::string>& roles);
    ~LfoShapeScreen() override;
    /// Throws CException for an unknown or empty waveform list.
    void SetAttributes(DeclarativeUI::SShared& shared, const rapidxml::xml_node<char>& node);

    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    /// The same picture through juce::Graphics while no OpenGL context is attached.
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    LfoScreenState GetState() const { return mFrames.Take(); }
    uint32_t RoleId(int role) const { return mRoleIds[static_cast<std::size_t>(role)]; }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

private:
    void Publish();
    float ValueOf(int role);
    void ReadSettingValues();

    std::array<uint32_t, kRoleCount> mRoleIds {};
    LfoScreenState mState;
    int mSetting = 0;
    juce::Point<int> mLastPosition;
    juce::Point<int> mPressPosition;
    bool mHorizontal = false;
    bool mVertical = false;
    DragGesture mGesture;
    Displays::FrameHandOver<LfoScreenState> mFrames;
    // Render thread only.
    uint64_t mComputedSerial = 0;
    LfoTables mTables;
    LfoCurve mCurve;
    // Message thread only: the software paint's own computation.
    uint64_t mPaintedSerial = 0;
    LfoTables mPaintTables;
    LfoCurve mPaintCurve;
};

} // namespace Korvane::JuceKorvaneLib
