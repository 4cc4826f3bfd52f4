#pragma once
// The read-only view of a curve held as a block of samples in a data parameter ("curve-small-view"),
// with the fading trails of play positions (remanence) and of one moving position (tracking).

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// Parameters by name: "Curve" (required: N float samples, -1 bottom to +1 top), "Remanence" (32
/// records of m positions, m = its size / 128), "Tracking" (one position: above 50 moving forward
/// at v - 100, below -50 backward at v + 100, else stopped at v; -1..1 across the curve),
/// "Quantization" (list index 1 to 7: 16, 12, 8, 6, 4, 3, 2 steps) and "Active" (above 0 shows
/// the tracking). Positions from the engine outside the curve are kept on it (tracking) or
/// skipped (remanence records). Message thread only.
class CurveSmallView : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kRecords = 32;
    static constexpr int kMaxAge = 100;

    /// Throws CException "Not curve param id for curve-small-view <name>" without a "Curve".
    static std::unique_ptr<CurveSmallView> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);
    static void Register();

    CurveSmallView(const std::string& name, const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                   juce::Colour colour, DeclarativeUI::IParameterControllerGenerator* generator);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    int GetSampleCount() const { return mSampleCount; }
    int GetQuantSteps() const { return mQuantSteps; }
    int GetTrailLength() const { return mTrailLength; }
    const std::vector<int>& GetTrackAges() const { return mTrackAges; }
    int GetTrackDirection() const { return mTrackDirection; }
    int GetTrackLastIndex() const { return mTrackLastIndex; }
    const juce::ColourGradient& GetTrackGradient() const { return mTrackGradient; }
    const juce::Path& GetCurvePath() const { return mCurvePath; }
    const juce::Path& GetHeadPath() const { return mHeadPath; }
    const std::vector<juce::Path>& GetTrailPaths() const { return mTrailPaths; }
    bool IsTrackShown() const { return mTrackShown; }
    uint32_t GetCurveParamId() const { return mCurveParamId; }

    /// The sample index of a normalised x (-1 to 1): nearest to (x + 1) x halfRange, kept on
    /// the curve.
    int SampleIndexOf(float x) const;
    /// The displayed sample at k (held in steps by the quantization).
    int DisplayedIndex(int k) const;
    /// The pixel y of a value (-1 bottom to 1 top).
    float YOf(float value) const;
    /// One tracking value decoded into its direction (-1, 0, 1) and sample index.
    std::pair<int, int> DecodeTracking(float value) const;

protected:
    /// True when the curve parameter holds a block of N samples (more than 3 bytes); logged otherwise.
    bool IsCurveParamDataValid();
    /// The curve's samples when its block is valid (cleared otherwise).
    bool ReadCurve(std::vector<float>& samples);
    void ReadQuantization();
    void UpdateRemanence(const std::vector<float>& samples);
    void UpdateTracking();
    juce::Colour TrackColourOfAge(int age) const;

    uint32_t mCurveParamId = kNoParam;
    uint32_t mRemanenceParamId = kNoParam;
    uint32_t mQuantizationParamId = kNoParam;
    uint32_t mTrackingParamId = kNoParam;
    uint32_t mActiveParamId = kNoParam;
    juce::Colour mMainColour;
    juce::Colour mLightColour;
    int mSampleCount = 0;
    float mHalfRange = 0.0f;
    int mQuantSteps = 0;
    int mTrailLength = 0;
    int mReferenceHeight = 0;
    juce::Path mCurvePath;
    juce::Path mHeadPath;
    std::vector<juce::Path> mTrailPaths;
    std::vector<int> mTrackAges;
    int mTrackDirection = 0;
    int mTrackLastIndex = 0;
    juce::ColourGradient mTrackGradient;
    bool mTrackShown = true;
};

} // namespace Korvane::JuceKorvaneLib
