#pragma once
// The EQ spectrum: a live spectrum with the response of an equalizer or filter drawn over it in
// decibels, and the control points that edit it.

#include "widgets/displays/EditGesture.h"
#include "widgets/displays/Spectrum.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// A colour transition in steps (one per pull tick). A new record holds 0, 0, 0, 1, −1, 0.
struct SColourFade
{
    juce::uint32 start = 0;
    juce::uint32 current = 0;
    juce::uint32 target = 0;
    int32_t steps = 1;
    int32_t step = -1; ///< −1 while no transition runs
    int32_t easing = 0;

    /// Starts a transition to `colour` from where the fade stands (nothing when already its target).
    void FadeToward(juce::Colour colour);
    /// Shows `colour` at once and ends any transition.
    void CutTo(juce::Colour colour);
    /// One step of a running transition: the current colour eased from start to target; the step
    /// after the last ends on the target.
    void Step();
    bool IsRunning() const { return step != -1; }
};

/// Where the response comes from (the "filter-curve-type" values in order).
enum class EQCurveType : uint32_t
{
    kFeedback = 0,
    kEq = 1,
    kFilter = 2,
    kHpLp = 3
};

/// What the render thread draws over the spectrum.
struct EQSpectrumFrame
{
    EQCurveType type = EQCurveType::kFeedback;
    float width = 0.0f;
    float height = 0.0f;
    float zoom = 1.0f;
    bool flip = false;
    float filterDbMinimum = -30.0f;
    float filterDbMaximum = 20.0f;
    struct Filter
    {
        std::vector<float> curve;
        juce::Colour colour;
        float thickness = 4.0f;
        bool drawn = false;   ///< present, and displayed or fading
        bool present = false;
    };
    std::vector<Filter> filters;
    std::vector<std::pair<std::size_t, std::size_t>> fills;
    juce::Colour fillColour;
    bool fillsShown = false;
    std::vector<juce::Point<float>> controlPoints; ///< y upwards
    std::vector<bool> activePoints;
    juce::Colour controlPointColour;
    /// HP/LP outline vertices (x, y pairs), already built.
    std::vector<juce::Point<float>> passBand;
    juce::Colour passBandColour;
    float passBandThickness = 4.0f;
};

/// The overlay of a frame over the spectrum: the filter curves, the fills between them, the
/// pass band and the control points.
void DrawEQOverlay(ScreenPainter& painter, const EQSpectrumFrame& frame);

/// "eq_spectrum": a Spectrum whose overlay is the response of feedback curves ("feedback"), a
/// three-band equalizer ("force-eq"), a low-pass and high-pass pair ("force-filter") or a pass
/// band ("simple-hp-lp"), with control points in the editable modes. A drag is one host gesture
/// on the parameters it moves; every value written lies within 0 … 1. Indexes from slots and
/// names are checked: refused at creation, ignored (logged) at run time. Message thread except
/// the render.
class EQSpectrum : public Spectrum
{
public:
    struct Ids
    {
        std::vector<uint32_t> feedbacks;
        uint32_t width = kNoParam;
        uint32_t editedBand = kNoParam;
        /// "edited-band-param": the first point starts selected.
        bool editedBandSelection = false;
        std::array<uint32_t, 9> bands;
        std::array<uint32_t, 6> filters;
        Ids()
        {
            bands.fill(kNoParam);
            filters.fill(kNoParam);
        }
    };

    static void Register();
    /// Throws CException for every configuration error; none for an unknown curve type.
    static std::unique_ptr<EQSpectrum> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);

    EQSpectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               std::vector<uint32_t> streamIds, EQCurveType type, const Ids& ids);
    ~EQSpectrum() override;

    void SetAttributes(const Displays::NodeReader& reader, const std::string& name, std::size_t streamCount) override;
    void ResizeFilters(std::size_t n);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) override;
    void GetTooltipDescriptionInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) override;

    void ComputeEQCurve();
    void ComputeFilterCurve();
    /// Point p of the mode, y measured upwards from the bottom edge; (0, 0) outside the points.
    juce::Point<float> GetControlPointPosition(int point);
    /// The frequency shown by a parameter (its mapping forward).
    float ShownValue(uint32_t paramId);

    EQCurveType GetCurveType() const { return mType; }
    const Ids& GetIds() const { return mIds; }
    const std::vector<float>& GetFilterCurve(std::size_t filter) const;
    bool IsFilterPresent(std::size_t filter) const { return filter < mPresent.size() && mPresent[filter]; }
    bool IsFilterDisplayed(std::size_t filter) const { return filter < mDisplayed.size() && mDisplayed[filter]; }
    const std::vector<std::pair<std::size_t, std::size_t>>& GetFillPairs() const { return mFillPairs; }
    const SColourFade& GetFilterFade(std::size_t filter) const { return mFilterFades.at(filter); }
    const SColourFade& GetFillFade() const { return mFillFade; }
    int GetSelectedPoint() const { return mSelectedPoint; }
    int GetDraggedPoint() const { return mDraggedPoint; }
    bool IsCurveDirty() const { return mCurveDirty; }
    float GetFilterDbMinimum() const { return mFilterDbMinimum; }
    float GetFilterDbMaximum() const { return mFilterDbMaximum; }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }
    EQSpectrumFrame TakeEQFrame() const { return mEQFrames.Take(); }
    /// The filter dB labels: their values top down.
    std::vector<int> FilterDbLabels() const;

private:
    int PointCount() const;
    std::vector<int> HitOrder() const;
    int HitTest(juce::Point<int> at);
    float FrequencyUnderMouse(int x) const;
    /// Writes a shown frequency through the parameter's mapping.
    void WriteFrequency(uint32_t paramId, float frequency);
    void WriteValue(uint32_t paramId, float value);
    std::vector<uint32_t> PointParams(int point) const;
    int FilterOfIndex(int index, std::string_view slot) const;
    void RegisterEQSlots();
    bool AdvanceFades();
    void PublishEQFrame();
    /// The spectrum, then the filter curves, fills, pass band and control points.
    void DrawPicture(ScreenPainter& painter, bool renderThread) override;

    EQCurveType mType;
    Ids mIds;
    std::vector<std::vector<float>> mCurves;
    std::vector<juce::Colour> mFilterColours;
    std::vector<bool> mDisplayed;
    std::vector<bool> mPresent;
    std::vector<float> mThicknesses;
    std::vector<juce::uint8> mFillingAlphas;
    std::vector<SColourFade> mFilterFades;
    std::vector<std::pair<std::size_t, std::size_t>> mFillPairs;
    juce::Colour mFillColour {0xFFFFE4C4};
    SColourFade mFillFade;
    juce::Colour mControlPointColour {0xFFFFFFFF};
    juce::Colour mLegendColour {0xFFFFE4C4};
    float mFilterDbMinimum = -30.0f;
    float mFilterDbMaximum = 20.0f;
    bool mCurveDirty = false;
    bool mRightClickControl = false;
    juce::Point<int> mMouse;
    int mDraggedPoint = -1;
    int mSelectedPoint = -1;
    Displays::EditGesture mGesture;
    Displays::FrameHandOver<EQSpectrumFrame> mEQFrames;
};

} // namespace Korvane::JuceKorvaneLib
