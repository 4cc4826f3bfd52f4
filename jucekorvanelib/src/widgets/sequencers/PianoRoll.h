#pragma once
// The step-sequencer note grid: its model, its parameter binding and its named signals and slots.
// The drawing and the mouse and keyboard editing belong to the note widgets built on it.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// One float per cell, stored row after row: (row, step) is at step + row × column count.
struct NoteGrid
{
    std::vector<float> values;
    uint32_t rowCount = 0;
    uint32_t columnCount = 0;

    /// Sizes the grid to rows × columns zeros.
    void Resize(uint32_t rows, uint32_t columns);
    /// The cell's index, or -1 outside the grid.
    int64_t IndexOf(int32_t row, int32_t step) const;
};

/// A (row, step) reference of the note editing; (-1, -1) while unset.
struct GridCell
{
    int32_t row = -1;
    int32_t step = -1;
};

/// The note grid of the editor: rows (tracks) by steps. Parameter list positions: 0 to 2 the
/// sequencer's mandatory parameters, 3 the note lengths, 4 and 5 the two per-cell parameters
/// (optional). Message thread only.
class PianoRoll : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    static constexpr int kLengthsIndex = 3;
    static constexpr int kParam1Index = 4;
    static constexpr int kParam2Index = 5;

    /// The role names of the data form, in list order.
    static const std::vector<std::string>& DataFormNames();

    /// The "pianoroll" element in its data form: "rows-count" (default 4) and "steps-count"
    /// (default 32) as decimal integers, the node's parameters matched against DataFormNames.
    /// The first four roles must be bound ("Piano Roll : unable to find mandatory
    /// parameter(s) : ..."); "param-type" "float" is refused. Throws CException.
    static std::unique_ptr<PianoRoll> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                             DeclarativeUI::SShared& shared);

    /// Binds the parameters by name, creates the six signals and runs Initialize.
    PianoRoll(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes, uint32_t rows,
              uint32_t steps);
    ~PianoRoll() override;

    /// Sizes the per-track vectors to the track count (track length = steps, no play step,
    /// position 0) and registers the roll's signals and slots. Once per roll, at construction.
    void Initialize();

    void UpdateViewFromModel(uint32_t) override {}

    uint32_t GetTrackCount() const { return mRows; }
    uint32_t GetStepCount() const { return mSteps; }
    /// The cell the edit slots change: the edited note, else the drag cell.
    GridCell GetEditedCell() const;
    /// Whether the list has a bound parameter at the position.
    bool IsBound(int index) const;

    // Model (public: the note widgets and their tests read and write it directly).
    NoteGrid mLengths;
    NoteGrid mParam1;
    NoteGrid mParam2;
    std::vector<float> mTrackLengths;
    std::vector<float> mPlayStep;
    std::vector<float> mPlayInStep;
    GridCell mEditedNote;
    GridCell mDragCell;
    float mStartLength = 0.0f;
    float mNewLength = 0.0f;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mEditedNoteOnSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mEditedLengthSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mEditedParam1Signal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mEditedParam2Signal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_string> mEditedStepInfoSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mCurrentStepSignal;

private:
    void OnEditedLengthChanged(float value);
    void OnEditedParamChanged(int index, NoteGrid& grid, float value);
    void OnParam1TrackChanged(double value, int track);
    /// Hands the whole grid to the parameter at the position (notification off).
    void SendGrid(int index, const NoteGrid& grid);
    void RepaintRoll();

    uint32_t mRows;
    uint32_t mSteps;
};

} // namespace Korvane::JuceKorvaneLib
