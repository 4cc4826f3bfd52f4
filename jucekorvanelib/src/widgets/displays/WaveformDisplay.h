#pragma once
// Small pictures computed from parameters: one period of a basic oscillator or LFO shape chosen
// and shifted by parameters ("waveformdisplay"), and an organ's drawbars drawn by sweeping the
// mouse across their row ("ondarel-wavedrawer").

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"

#include <rapidxml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// One period of a sine, triangle, rising or falling saw or square ("WaveForm" 0..1 in fifths),
/// shifted by "Phase". An update of a parameter it does not know only repaints. Message thread.
class WaveformDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<WaveformDisplay> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);
    static void Register();

    WaveformDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    /// The shape's samples over `width` columns (empty for an unknown shape or no width).
    static std::vector<float> Samples(int waveform, float phase, bool centered, int width);
    /// The drawn curve: the samples' path from the left margin to the right edge.
    juce::Path CurvePath() const;
    int GetWaveform() const { return mWaveform; }
    float GetPhase() const { return mPhase; }

    std::map<uint32_t, std::string> mParamNames;
    juce::Colour mAxisColour {0xFF000000u};
    juce::Colour mWaveColour {0xFF7F0000u};
    bool mCentered = true;

private:
    float mPhase = 0.0f;
    int mWaveform = 0;
    int mHeightAtLoad = 0;
};

/// One image slider per parameter, moved (not redrawn) to its value; a press or a sweep sets the
/// slider nearest to the pointer to the pointer's height, the command key holding the first one
/// touched; a double click resets the nearest (all with shift). A press is one host gesture on
/// every drawbar. A slider count other than the parameters' shows fixed sliders and takes no
/// input. Message thread only.
class OndarelWaveDrawer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// Throws CException without "image" or "nb-sliders", or for a negative "nb-sliders".
    static std::unique_ptr<OndarelWaveDrawer> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    static void Register();

    OndarelWaveDrawer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& paramIds, int sliders, std::string imageFolder);
    ~OndarelWaveDrawer() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void UpdateSliderPosition(uint32_t paramId);
    int FindNearestSlider(float x, float y) const;
    /// Base x of slider i in load-time pixels.
    int BaseX(int i) const;
    bool IsStatic() const { return mStatic; }
    DeclarativeUI::SmartComponent* GetSlider(int i) const;
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

private:
    int TargetSlider(const juce::MouseEvent& e);
    float ValueAt(float y) const;
    void SetSliderValue(int slider, float value);

    std::vector<uint32_t> mIds;
    int mSliderCount = 0;
    bool mChildrenBuilt = false;
    bool mStatic = false;
    int mWidthAtLoad = 0;
    std::string mImageFolder;
    std::vector<DeclarativeUI::SmartComponent*> mSliders;
    int mDragSlider = -1;
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
