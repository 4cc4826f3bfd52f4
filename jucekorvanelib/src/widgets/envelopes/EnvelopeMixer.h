#pragma once
// The envelope mixer ("envelopemixer"): five points of a unit square of two parameters each,
// drawn turned by 45 degrees as a diamond, joined by four lines and marked by images.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"

#include <rapidxml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Parameters in element order: X0 Y0 ... X4 Y4 (all ten required), then with "compute-coeff"
/// the four corner weights of the dragged point, (1-x)(1-y), x(1-y), xy, (1-x)y, from its new
/// position, inside the drag's gesture. Images "<img-path><k>Off.png" and "<img-path><k>On.png"
/// mark the points (image 2k, the "Off" one, while point k is pressed; the "On" one otherwise). Slots "segment-<n>-hl" / "segment-<n>-no-hl"
/// highlight segment n (1 to 4; the first highlighted one wins). Message thread only.
class EnvelopeMixer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct SEnvelopeMixerAttribute
    {
        std::vector<std::string> imageNames;
        int precision = -1;
        int finePrecision = -5;
        bool computeCoeff = false;
        juce::Colour lineColour {0x00000000u};
        juce::Colour highlightLineColour {0x00000000u};
    };
    static constexpr int kPoints = 5;

    static std::unique_ptr<EnvelopeMixer> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);
    static void Register();

    EnvelopeMixer(const std::string& name, const SEnvelopeMixerAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~EnvelopeMixer() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void PaintContent(juce::Graphics& g) override;

    /// The pixel of a parameter point (turned into the diamond).
    juce::Point<int> PixelOf(float x, float y) const;
    /// The parameter point of a mouse position.
    juce::Point<float> ParameterOf(juce::Point<float> mouse) const;
    juce::Point<float> PointAt(int k) const { return mPoints[static_cast<std::size_t>(k)]; }
    int GetPressedPoint() const { return mPressedPoint; }
    bool IsSegmentHighlighted(int n) const { return mHighlights[static_cast<std::size_t>(n - 1)]; }

private:
    float Read(int entry);
    void Write(int entry, float value);
    void DrawPointImage(juce::Graphics& g, int k, bool pressed);

    SEnvelopeMixerAttribute mAttributes;
    int mPrecision = -1;
    juce::Point<float> mStart;
    juce::Point<float> mStartPoint;
    std::array<juce::Point<float>, kPoints> mPoints {};
    std::array<bool, 4> mHighlights {};
    int mPressedPoint = -1;
    float mImageWidthRatio = 0.0f;
    float mImageHeightRatio = 0.0f;
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
