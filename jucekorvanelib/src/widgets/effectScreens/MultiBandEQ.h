#pragma once
// The multi-band equaliser: any number of low-shelf, high-shelf and peak bands, each a
// draggable point over a logarithmic axis from 10 Hz to 30 kHz, under the product of the active
// bands' magnitudes from −15 to +15 dB.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <math/mapping/PotardMappingHolder.h>
#include <rapidxml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// One band: follows its Freq, Gain, Q and Active parameters in display units, computes its
/// analog prototype's magnitude at the frequencies its owner gives, and writes FreqControl and
/// Gain back for a dragged point. Writes lie within 0 … 1; a drag is one host gesture on what it
/// writes (the owner opens and ends it). Message thread.
class Band : public DeclarativeUI::IViewControlled
{
public:
    enum Type : int32_t
    {
        kLowShelf = 0,
        kHiShelf = 1,
        kPeak = 2
    };
    enum Role : std::size_t
    {
        kFreq = 0,
        kGain = 1,
        kQ = 2,
        kActive = 3,
        kFreqControl = 4
    };

    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void OnBandChanged(std::size_t index) = 0;
    };

    Band(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds, Owner* owner,
         int32_t type, std::size_t index, juce::Component& widget);
    ~Band() override;

    /// The analog prototype's magnitude at `hertz` for a band at f0 with gain (dB) and Q; a
    /// frequency or Q at or below 0 is taken as the smallest positive one (no division by 0).
    static double Magnitude(int32_t type, double hertz, double f0, double gainDb, double q);

    void UpdateViewFromModel(uint32_t paramId) override;
    /// Limits both to their clamps, makes them current, writes FreqControl and Gain, recomputes.
    void SetFrequencyAndGain(float hertz, float gainDb);
    void ComputeMagnitudes(bool notify);
    /// Writes a Q position (clamped, NaN refused) and makes its Q current.
    void SetQPosition(float position);
    float QPosition() const;
    void SetFrequencies(const std::vector<float>& frequencies) { mFrequencies = frequencies; }

    /// Opens the host gesture of a point drag (frequency and gain) or a Q drag.
    void BeginGesture(bool q);
    void EndGesture() { mGesture.End(); }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

    int32_t GetType() const { return mType; }
    float GetFrequency() const { return mFrequency; }
    float GetGain() const { return mGain; }
    float GetQ() const { return mQ; }
    bool IsActive() const { return mActive; }
    bool HasQ() const { return mIds[kQ] != kNoParam; }
    const std::vector<float>& GetMagnitudes() const { return mMagnitudes; }
    uint32_t GetParamIdOf(Role role) const { return mIds[role]; }

    MappingTools::PotardMappingHolder mFrequencyMapping;
    MappingTools::PotardMappingHolder mGainMapping;
    MappingTools::PotardMappingHolder mQMapping;
    std::array<float, 2> mFrequencyClamp {20.0f, 20000.0f};
    std::array<float, 2> mGainClamp {-15.0f, 15.0f};
    std::array<float, 2> mQClamp {0.1f, 2.0f};
    std::array<uint32_t, 5> mIds {kNoParam, kNoParam, kNoParam, kNoParam, kNoParam};

private:
    void Write(uint32_t id, float value);

    Owner* mOwner;
    int32_t mType;
    std::size_t mIndex;
    float mFrequency = 1000.0f;
    float mGain = 0.0f;
    float mQ = 0.7f;
    bool mActive = true;
    std::vector<float> mFrequencies;
    std::vector<float> mMagnitudes;
    DragGesture mGesture;
};

/// "multibandeq": optional "EditedBand" (one value per band, the pressed band) and "Scale" (the
/// curve's height about 0 dB) parameters, and one "band" child per band. A left drag moves a
/// band's frequency and gain, a right or control drag its Q (downward lowers it for a cut and
/// raises it for a boost), a double click sets its gain to 0 dB. Message thread.
class MultiBandEQ : public DeclarativeUI::SmartComponent,
                    public DeclarativeUI::IViewControlledWithParamList,
                    public DraggablePoint::Owner,
                    public Band::Owner
{
public:
    static constexpr float kMinHertz = 10.0f;
    static constexpr float kMaxHertz = 30000.0f;
    static constexpr float kLogMin = 1.0f;
    static constexpr float kLogSpan = 3.4771214f;
    static constexpr float kMinDb = -15.0f;
    static constexpr float kMaxDb = 15.0f;

    /// Throws CException for an unknown band type, a band of more than five parameters or
    /// without Freq or Gain, an EditedBand whose values are not one per band, and a widget
    /// parameter other than EditedBand and Scale.
    static std::unique_ptr<MultiBandEQ> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               DeclarativeUI::SShared& shared);
    MultiBandEQ(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes);
    ~MultiBandEQ() override;

    void UpdateAfterChildrenLoading() override {}
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSlotImpl(const std::string& name) override;

    void OnPointMouseDown(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& event) override;
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& event) override;
    void OnPointMouseUp(DraggablePoint* point, int index, juce::Point<int> centre, const juce::MouseEvent& event) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    void OnBandChanged(std::size_t index) override;

    /// The column of a frequency and the row of a gain on a W × H widget (W, H ≥ 1).
    static float XOfFrequency(float hertz, int width);
    static float YOfGain(float gainDb, int height);
    /// The frequency under column x of a W-wide widget.
    static float FrequencyOfColumn(int x, int width);

    std::size_t GetBandCount() const { return mBands.size(); }
    Band& GetBand(std::size_t index) { return *mBands[index]; }
    DraggablePoint& GetPoint(std::size_t index) { return *mPoints[index]; }
    const std::vector<float>& GetCurve() const { return mCurve; }
    const std::vector<std::size_t>& GetGridColumns() const { return mGridColumns; }
    const std::vector<std::size_t>& GetDecadeColumns() const { return mDecadeColumns; }
    bool IsSelected(std::size_t index) const { return index < mSelected.size() && mSelected[index]; }
    juce::Colour GetFillColour() const;
    uint32_t GetEditedBandId() const { return mParamIds[0]; }

    juce::Colour mGridColour {0xFF000000u};
    juce::Colour mAlphaColour {0x00FFFFFFu};
    float mLineThickness = 2.0f;
    float mAlphaAmount = 0.4f;

    /// Appends a band (its values read from its parameters) and its point: the creator's step,
    /// open to widgets built in code.
    void AddBand(std::unique_ptr<Band> band);

private:
    void UpdateCurve();
    void PlacePoint(std::size_t index);
    void RefreshSelection();
    void Select(std::size_t index);

    float mLastQDragY = 0.0f;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<Band>> mBands;
    std::vector<float> mFrequencies;
    std::vector<float> mCurve;
    std::vector<std::size_t> mGridColumns;
    std::vector<std::size_t> mDecadeColumns;
    std::vector<bool> mSelected;
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
