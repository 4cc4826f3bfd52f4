#pragma once
// The grain shape screen ("grainshapescreen"): one of nine envelope shapes, chosen by a discrete
// parameter and shaped by a continuous one, drawn through OpenGL; a vertical drag edits a third
// parameter.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/OpenGLGraphicalUtility.h"
#include "widgets/DragGesture.h"
#include "widgets/displays/DisplaySupport.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// What the render thread draws from.
struct GrainShapeState
{
    int width = 0;
    float height = 0.0f;
    float zoom = 1.0f;
    /// The shape kind, 0 .. 8; any other draws a flat line on the base.
    int kind = 0;
    float m = 0.0f;
    juce::Colour colour {0x00FFFFFFu};
};

struct GrainShapeGeometry
{
    float base = 0.0f;
    float amplitude = 0.0f;
    OpenGLGraphicalUtility::PointList points;
    OpenGLGraphicalUtility::VertexList fill;
};

/// The value of shape `kind` at D (0..1 of the inner width) for the shape parameter m.
float GrainShapeValue(int kind, float d, float m);
void ComputeGrainShape(const GrainShapeState& state, GrainShapeGeometry& out);
/// Draws the computed shape of `state`: its faded fill and its line.
void DrawGrainShape(ScreenPainter& painter, const GrainShapeState& state, const GrainShapeGeometry& geometry);

/// A drag is one host gesture; nothing is edited while the screen is disabled; an "env-type"
/// index beyond the shape order draws the flat line. Message thread, except the render.
class GrainShapeScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Role : int
    {
        kEnvType = 0,
        kEnvParam,
        kEnvParamCont,
        kRoleCount
    };
    /// Throws CException for a "shape-order" of no or more than nine entries.
    static std::unique_ptr<GrainShapeScreen> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);
    static void Register();

    GrainShapeScreen(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes,
                     std::vector<int> shapeOrder);
    ~GrainShapeScreen() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    /// The same picture through juce::Graphics while no OpenGL context is attached.
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    GrainShapeState GetState() const { return mFrames.Take(); }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

private:
    uint32_t RoleId(int role) const { return mParamIds[static_cast<std::size_t>(role)]; }
    void Publish();

    std::vector<int> mShapeOrder;
    GrainShapeState mState;
    juce::Point<int> mLastPosition;
    juce::Point<int> mPressPosition;
    DragGesture mGesture;
    Displays::FrameHandOver<GrainShapeState> mFrames;
    uint64_t mComputedSerial = 0;
    GrainShapeGeometry mGeometry;
    // Message thread only: the software paint's own computation.
    uint64_t mPaintedSerial = 0;
    GrainShapeGeometry mPaintGeometry;
};

} // namespace Korvane::JuceKorvaneLib
