#pragma once
// The zoom ruler: a value scale that stays in place and shows a window of 0 … a maximum, panned by
// horizontal drags, zoomed by vertical ones about the press, published as "ZoomChanged".

#include "DeclarativeUI/SmartComponent.h"
#include "widgets/displays/DisplaySupport.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// The ticks of a scale: labelled steps of 1, 2 or 5 × 10^k (at least 0.125) wide enough for a
/// label, minor ticks between them. Bounded by the pixels, not by the range.
struct RulerSteps
{
    double major = 1.0;
    double minor = 1.0;
};
RulerSteps ComputeRulerSteps(double pixelsPerUnit, double labelWidth);
/// The label of a ruler value: whole, then quarters, then thousandths.
std::string RulerLabel(double value);

/// "zoomruler". Message thread.
class ZoomRuler : public DeclarativeUI::SmartComponent
{
public:
    using Node = rapidxml::xml_node<char>;

    static void Register();
    static std::unique_ptr<ZoomRuler> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);

    explicit ZoomRuler(const std::string& name);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    void SetMaxValue(double value);
    void SetMaxZoomFactor(double factor) { mMinimumWindow = factor > 0.0 ? 1.0 / factor : 1.0; }
    void SetDisplayMouse(bool display) { mDisplayMouse = display; }
    void NewZoom(double visible, double start);
    void ResetZoom();
    double GetStart() const { return mStart; }
    double GetEnd() const { return mEnd; }
    float GetMaxValue() const { return mMaxValue; }
    /// The labels the paint draws, left to right.
    std::vector<std::string> LabelTexts() const;

private:
    void EmitZoomChanged();
    struct Tick
    {
        int x;
        bool labelled;
        std::string text;
    };
    std::vector<Tick> Ticks(int labelWidth) const;
    int LabelWidth() const;

    double mStart = 0.0;
    double mEnd = 1.0;
    double mAnchor = 0.0;
    juce::Point<int> mLast;
    juce::Point<int> mPress;
    float mMaxValue = 10.0f;
    double mMinimumWindow = 1.0 / 512.0;
    bool mDisplayMouse = false;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mZoomChangedSignal;
};

} // namespace Korvane::JuceKorvaneLib
