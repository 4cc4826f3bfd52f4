#pragma once
// The X/Y pad: two parameters moved together by one drag over a grid of strip frames.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <math/mapping/PotardMappingHolder.h>

#include <rapidxml.hpp>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// The "joystick" element, bound to X (its first parameter) and Y (its second). It shows the
/// frame of a square grid of strip frames that the two values address, moves both values
/// relative to the press while dragged (250 pixels, or 4000 with ctrl or the right button, for
/// the full range; up increases Y), centres both on a double click and shows both in its
/// tooltip. "rotate" turns the grid and the drag axes by 45 degrees. A press opens one host
/// gesture per parameter; both end at the release, when the pad is disabled or hidden
/// meanwhile, or when it is destroyed. Message thread only.
class Joystick : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kDragPixels = 250.0f;
    static constexpr float kFineDragPixels = 4000.0f;

    /// Throws CException for configuration errors, among them a node with fewer than two
    /// parameters.
    static std::unique_ptr<Joystick> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                            DeclarativeUI::SShared& shared);

    Joystick(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<uint32_t>& paramIds, int nbImages, bool rotate);
    ~Joystick() override;

    /// The frame (from 1) of the grid that the values address.
    int ComputeImageIndex(float x, float y) const;
    /// Turns a drag offset from screen axes (pixels, y downwards) into parameter axes.
    void TransformCoordinates(float& x, float& y) const;
    /// The shown value of an axis (0: X, 1: Y) through its mapping.
    float GetShownValue(int axis);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void visibilityChanged() override;
    void PaintContent(juce::Graphics& g) override;
    void FitSizeToImage(const std::string& name) override;
    const AttributesMap& GetAttributesMap() const override;

    void UpdateViewFromModel(uint32_t paramId) override;
    std::string GetValueText(uint32_t paramId) override;
    void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) override;

    int32_t mNbImages = 0;
    float mGuiOldValueNormalizedX = 0.5f;
    float mGuiOldValueNormalizedY = 0.5f;
    int32_t mCurrentImage = 1;
    std::vector<uint32_t> mParamIds;
    MappingTools::PotardMappingHolder mMappingX;
    MappingTools::PotardMappingHolder mMappingY;
    bool mRotate = false;

private:
    DeclarativeUI::IParameterController* Axis(int axis) { return GetParamController(mParamIds[static_cast<std::size_t>(axis)]); }
    bool IsBusy();
    void EndGestures();
    juce::Image CurrentFrame(const std::string& name) const;
    bool mGesturesOpen = false;
};

} // namespace Korvane::JuceKorvaneLib
