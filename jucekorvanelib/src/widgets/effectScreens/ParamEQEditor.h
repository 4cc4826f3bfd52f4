#pragma once
// The parametric equaliser editor: a low shelf, three peaking bands and a high shelf, each a
// draggable point over a logarithmic frequency axis, under the summed response of the enabled
// sections.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <rapidxml.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// A section's frequency range in hertz (valid when 0 ≤ min < max).
struct ParamEQRange
{
    float min = 20.0f;
    float max = 20000.0f;
    bool IsValid() const { return min >= 0.0f && min < max; }
};

/// The response model of the five sections, free of any widget: the position-to-hertz, gain and
/// Q tables, the second-order coefficients (each section holds the design for the opposite gain,
/// the plotted level is the negated sum), and the curve over a plot. Not-a-number positions read
/// as positions below 0.
struct ParamEQModel
{
    static constexpr int kSections = 5;
    static constexpr int kMinFrequency = 12;
    static constexpr int kMaxFrequency = 20000;
    /// fmax / fmin in integer division.
    static constexpr int kRatio = kMaxFrequency / kMinFrequency;
    static constexpr int kDbRange = 30;
    static constexpr int kLeft = 0, kBottom = 0, kRight = 1, kTop = 1;
    static constexpr double kSampleRate = 44100.0;

    using Range = ParamEQRange;

    std::array<float, kSections> frequency {0.0f, 0.5f, 0.5f, 0.5f, 0.7f};
    std::array<float, kSections> gain {0.6f, 0.5f, 0.5f, 0.5f, 0.6f};
    /// Q positions of the peak bands 1 to 3 (index 0 and 4 unused).
    std::array<float, kSections> q {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::array<int, kSections> on {0, 0, 0, 0, 0};
    std::array<Range, kSections> range {};
    bool invertedQ = false;
    /// b0, b1, b2, a1, a2 of each section.
    std::array<std::array<double, 5>, kSections> coefficients {};

    static float FrequencyOf(float position, Range range = {});
    /// The inverse of FrequencyOf, limited to 0 … 1.
    static float PositionOf(float hertz, Range range = {});
    static float LinearGainOf(float position);
    static float QOf(float position);
    /// floor(L + plotW · ln(f / fmin) / ln(ratio)).
    static int XOf(float hertz, int plotWidth);
    /// The frequency under a column: fmin · ratio^((x − L) / plotW).
    static float FrequencyAtX(float x, int plotWidth);

    void ComputeCoefficients();
    /// The product of the enabled sections' magnitudes at `hertz` (1 when none is on).
    double Magnitude(double hertz) const;
    /// −20 log10 of the magnitude.
    double Level(double hertz) const { return -20.0 * std::log10(Magnitude(hertz)); }
    /// The flat case: both shelves and every enabled peak at gain 0.5.
    bool IsFlat() const;
    /// The row of a level on a W × H widget, limited to the plot.
    static float YOfLevel(double level, int height);
    /// The smoothed curve's columns (x, y) of a W × H widget.
    std::vector<juce::Point<float>> BuildCurve(int width, int height) const;
    /// The stroke and fill paths of the curve.
    void BuildPaths(int width, int height, juce::Path& stroke, juce::Path& fill) const;
};

/// "param-eq": 18 parameters by position (three per shelf: frequency, gain, on; four per peak:
/// frequency, gain, Q, on) and an optional selection parameter at position 19. A point's press,
/// drag and release are one host gesture on what the drag writes (frequency and gain, or the
/// band's Q with the right button or control); written values lie within 0 … 1. Message thread.
class ParamEQ : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::IViewControlled,
                public DraggablePoint::Owner
{
public:
    static constexpr std::size_t kNeededParams = 18;

    struct Look
    {
        juce::Colour colour {0x00000000u};
        int pointSize = 10;
        int dbLines = 2;
        int freqLines = 1;
        bool drawGrid = true;
        bool drawGlow = false;
        bool invertedQ = false;
    };

    /// Throws CException with fewer than 18 parameters, a "freq-lines" below 1 or a bad attribute.
    static std::unique_ptr<ParamEQ> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                           DeclarativeUI::SShared& shared);
    ParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
            const std::vector<uint32_t>& paramIds, const Look& look);
    ~ParamEQ() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& event) override;
    void OnPointMouseDown(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& event) override;
    void OnPointMouseUp(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& event) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    void SelectPoint(int index);

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;

    /// The text of a grid label: one decimal when it has one, thousands as "K".
    static std::string FormatGridLabel(double value);
    /// The parameter positions of a section's frequency, gain, Q (−1 for a shelf) and on values.
    static int FrequencyPlace(int index);
    static int GainPlace(int index);
    static int QPlace(int index);
    static int OnPlace(int index);

    const ParamEQModel& GetModel() const { return mModel; }
    const juce::Path& GetStrokePath() const { return mStroke; }
    const juce::Path& GetFillPath() const { return mFill; }
    DraggablePoint* GetPoint(int index) const { return mPoints[static_cast<std::size_t>(index)].get(); }
    int GetSelectedPoint() const { return mSelected; }
    bool IsPointSelected(int index) const { return mShownSelected == index; }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

private:
    void UpdatePoint(int index);
    float ValueAt(int place);
    /// The one place a point writes: not-a-number refused, clamped to 0 … 1.
    void Write(int place, float value);
    void DrawDashed(juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float scale) const;

    std::vector<uint32_t> mIds;
    uint32_t mSelectionId = kNoParam;
    ParamEQModel mModel;
    std::array<std::unique_ptr<DraggablePoint>, ParamEQModel::kSections> mPoints;
    Look mLook;
    juce::Colour mGridColour;
    juce::Path mStroke;
    juce::Path mFill;
    int mSelected = 0;
    int mShownSelected = -1;
    float mQAtMouseDown = 0.5f;
    int mReferenceHeight = 0;
    DragGesture mGesture;
};

/// Enters "param-eq" in the component factory.
void RegisterParamEQWidget();

} // namespace Korvane::JuceKorvaneLib
