#pragma once
// The vocal filter's round X/Y control: a dot dragged inside a circle, over a translucent disc
// and a ring that follows the dot's distance from the centre.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// "vocalfilter": the first parameter is the horizontal position (0 left, 1 right), the second
/// the vertical one (1 at the top); the dot stays within the circle whose radius is the geometric
/// mean of the half-width and half-height. A press and its drag are one host gesture on both;
/// written values lie within 0 … 1. The drawing scales with the height against the height at the
/// end of child loading (1 when that was 0). Message thread only.
class VocalFilterComponentXY : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// Throws CException with fewer than two parameters.
    static std::unique_ptr<VocalFilterComponentXY> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                          DeclarativeUI::SShared& shared);
    VocalFilterComponentXY(const std::string& name, const std::vector<uint32_t>& paramIds,
                           DeclarativeUI::IParameterControllerGenerator* generator);
    ~VocalFilterComponentXY() override;

    /// The slot "initcurrentxy" of older layouts. It only logs: the view never moves a value, since
    /// moving a dot at the centre would rewrite every preset or state that stores the centre each
    /// time the editor opens.
    void InitCurrentXY();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void ResetParamsToDefault(bool notify) override;

    float GetX() const { return mX; }
    float GetY() const { return mY; }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

private:
    std::vector<uint32_t> mIds;
    float mX = 0.5f;
    float mY = 0.5f;
    bool mPressed = false;
    int mReferenceHeight = 0;
    DragGesture mGesture;
};

/// Enters "vocalfilter" in the component factory.
void RegisterVocalFilterXY();

} // namespace Korvane::JuceKorvaneLib
