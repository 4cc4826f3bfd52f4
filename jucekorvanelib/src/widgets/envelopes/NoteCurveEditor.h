#pragma once
// The note curve editor ("notecurveeditor"): a multi-point curve across the 128 MIDI notes kept
// in one data parameter, sampled once per note into a second one for the processing side, with a
// fading marker at each note that plays.

#include "DeclarativeUI/IViewControlled.h"
#include "widgets/envelopes/IMultiPointEnvelopeEditor.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// The point block (parameter 128, 384 bytes, native little-endian, packed): int32 count, then
/// 32 float times (0..1 of the width), 32 float levels (0 at the top of the drawing band, 1 at
/// its bottom) and 31 float bends (within +-"max-tension"). The curve table (parameter 129, 512
/// bytes, when "send-to-processor" is on): 128 floats, entry k the curve's value at note k,
/// 1 at the top and 0 at the bottom, computed from the times, levels and bends alone (whatever
/// the editor's size). Parameters 0 to 127 are the notes: a change lights that note's marker.
/// A block count outside 2..32 is kept within (logged); the block the editor wrote itself comes
/// back without rebuilding anything, and a block with the same count moves the existing points.
/// Message thread only.
class NoteCurveEditor : public IMultiPointEnvelopeEditor, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    static constexpr int kNotes = 128;
    static constexpr int kBlockPoints = 32;
    static constexpr std::size_t kBlockSize = 384;
    static constexpr std::size_t kTableSize = 512;
    static constexpr int kBlockPosition = 128;
    static constexpr int kTablePosition = 129;
    static constexpr int kMarkerTicks = 20;
    static constexpr int kMarkerTickMs = 60;

    /// The point block as the parameter holds it.
    struct PointBlock
    {
        int32_t count = 0;
        std::array<float, kBlockPoints> times {};
        std::array<float, kBlockPoints> levels {};
        std::array<float, kBlockPoints - 1> bends {};
    };
    static_assert(sizeof(PointBlock) == kBlockSize, "the block is packed");

    /// Throws CException "Note curve editor - Wrong number of parameters" when the element gives
    /// fewer than 129 parameters (130 with "send-to-processor"), and for "max-points" above 32.
    static std::unique_ptr<NoteCurveEditor> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);
    static void Register();

    NoteCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds);
    ~NoteCurveEditor() override;

    std::string EditorKind() const override { return "NoteCurveEditor"; }
    void ReadAttributes(const DeclarativeUI::SParameterAttribute& parameters, const rapidxml::xml_node<char>& node,
                        DeclarativeUI::SShared& shared) override;

    int GetNbPointsFromModel() override;
    float GetPointTimeFromModel(int index) override;
    float GetPointLevelFromModel(int index) override;
    float GetSegmentCurveFromModel(int index) override;
    float XToTime(int x, int previous) override;
    float YToLevel(int y) override;
    int TimeToX(int index) override;
    int LevelToY(int index) override;
    void WritePointParams(int index) override;
    void WriteNbPoints() override {}
    void WriteSegmentParam(int index) override;
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e) override;
    void NotifyPointMoved(int index) override;
    void WriteParamsFrom(int index) override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    /// The block of the editor's points now.
    PointBlock BuildBlock() const;
    /// The curve table of a block (see the class comment).
    static std::array<float, kNotes> CurveTable(const PointBlock& block, float maxTension);
    const PointBlock& GetModelBlock() const { return mModel; }
    int GetMarkerCountdown(int note) const { return mMarkerCountdown[static_cast<std::size_t>(note)]; }
    int GetMarkerHeight(int note) const { return mMarkerHeight[static_cast<std::size_t>(note)]; }

private:
    void timerCallback() override;
    /// Reads the block parameter into the model block; false when it holds no block of the size.
    bool ConsumeGuiData();
    void WriteData(int position, const void* data, std::size_t size);
    /// The pixel size of the drawing band's margin: int(64 x zoom x widgets-scale).
    int Margin() const;
    float Bend(int index) const;

    PointBlock mModel;
    PointBlock mLastWritten;
    std::array<uint32_t, kNotes> mNoteIds {};
    std::array<int, kNotes> mMarkerCountdown {};
    std::array<int, kNotes> mMarkerHeight {};
    bool mSendToProcessor = true;
};

} // namespace Korvane::JuceKorvaneLib
