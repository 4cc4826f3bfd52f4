#pragma once
// The modulation curve view ("modulation-curve"): the quadratic Bezier from a start level through
// a control point to an end level, edited with three handles.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Parameters in element order: start level, control x, control y, end level (all four are
/// required). A press within reach (squared distance 0.02 in value units) grabs the nearest
/// handle and moves it there at once; every value written is kept within 0..1. One host gesture
/// per drag, ended at every release. Registered for MIDI assignment. Message thread only.
class ModulationCurve : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Handle : int
    {
        kNone = -1,
        kStart = 1,
        kControl = 2,
        kEnd = 3
    };

    static std::unique_ptr<ModulationCurve> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);
    static void Register();

    ModulationCurve(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds);
    ~ModulationCurve() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void PaintContent(juce::Graphics& g) override;

    /// The pixel of a value pair and the value pair of a pixel.
    juce::Point<float> PixelOf(float x, float y) const;
    juce::Point<float> ValueOf(juce::Point<float> pixel) const;
    int GetActiveHandle() const { return mActiveHandle; }
    float mStartLevel = 0.0f, mControlX = 0.0f, mControlY = 0.0f, mEndLevel = 0.0f;

    juce::Colour mLineColour {0x00000000u};
    juce::Colour mArrowColour {0x00000000u};
    juce::Colour mBackgroundColour {0x00000000u};

private:
    void Write(int entry, float value);
    std::vector<uint32_t> HandleParams(int handle) const;

    int mActiveHandle = kNone;
    juce::Point<float> mPressPoint;
    juce::Point<float> mGrabValue;
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
