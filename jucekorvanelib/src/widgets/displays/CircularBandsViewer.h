#pragma once
// The circular bands viewer: N band values as a closed smooth curve around the centre, each band
// pushing it outwards in its own direction, filled with a radial gradient whose strength follows
// the bands' mean.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ScreenPainter.h"
#include "widgets/displays/DisplaySupport.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// What one render draws, built on the message thread from the band values.
struct CircularBandsFrame
{
    float width = 0.0f;
    float height = 0.0f;
    juce::Colour colour;
    float level = 0.0f;
    /// The curve: 20 samples per band's segment and the closing point, (x, y) with y up.
    std::vector<juce::Point<float>> curve;
    /// The width of its outline.
    float outlineThickness = 2.0f;
};

/// The viewer's picture of a frame: the curve's inside lit from the centre, then its outline.
void DrawCircularBands(ScreenPainter& painter, const CircularBandsFrame& frame);

/// "circular-bands-view". Message thread except RenderOpenGLWithinParentContext, which draws only
/// the last frame handed over (the band values are read on the message thread).
class CircularBandsViewer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr std::size_t kMinBands = 4;

    static void Register();
    /// Throws CException for fewer than 4 bands and the readers' errors.
    static std::unique_ptr<CircularBandsViewer> Create(const Node& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared);

    CircularBandsViewer(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes,
                        std::size_t bands, juce::Colour colour);
    ~CircularBandsViewer() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateLayout() override;
    /// The toolkit content, then the picture through juce::Graphics while no OpenGL context
    /// is attached.
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;

    std::size_t GetBandCount() const { return mAngles.size(); }
    const std::vector<float>& GetAngles() const { return mAngles; }
    CircularBandsFrame TakeFrame() const { return mFrames.Take(); }

    /// (mean − 1)³ + 1 of the values.
    static float LevelOf(const std::vector<float>& values);
    /// The curve through the band points of `values` in a widget of width × height (y up).
    static std::vector<juce::Point<float>> BuildCurve(const std::vector<float>& values, const std::vector<float>& angles,
                                                      float width, float height);

private:
    void Rebuild();

    juce::Colour mColour;
    std::vector<float> mAngles;
    Displays::FrameHandOver<CircularBandsFrame> mFrames;
};

} // namespace Korvane::JuceKorvaneLib
