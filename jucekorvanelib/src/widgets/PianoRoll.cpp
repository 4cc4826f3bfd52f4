#include "widgets/PianoRoll.h"

#include "CLog.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

void NoteGrid::Resize(uint32_t rows, uint32_t columns)
{
    rowCount = rows;
    columnCount = columns;
    values.assign(static_cast<std::size_t>(rows) * columns, 0.0f);
}

int64_t NoteGrid::IndexOf(int32_t row, int32_t step) const
{
    if (row < 0 || step < 0 || static_cast<uint32_t>(row) >= rowCount || static_cast<uint32_t>(step) >= columnCount)
        return -1;
    const int64_t index = static_cast<int64_t>(row) * columnCount + step;
    return index < static_cast<int64_t>(values.size()) ? index : -1;
}

PianoRoll::PianoRoll(const std::string& name, ParamAttributesWithExpectedNames attributes, uint32_t rows,
                     uint32_t steps)
    : SmartComponent(name), IViewControlledWithParamList(this, std::move(attributes)), mRows(rows), mSteps(steps)
{
    Initialize();
}

PianoRoll::~PianoRoll()
{
    ReleaseLifeToken();
}

bool PianoRoll::IsBound(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mParamIds.size() &&
           mParamIds[static_cast<std::size_t>(index)] != IViewControlled::kNoParam;
}

GridCell PianoRoll::GetEditedCell() const
{
    if (mEditedNote.row == -1 && mEditedNote.step == -1)
        return mDragCell;
    return mEditedNote;
}

void PianoRoll::Initialize()
{
    mTrackLengths.assign(mRows, static_cast<float>(mSteps));
    mPlayStep.assign(mRows, -1.0f);
    mPlayInStep.assign(mRows, 0.0f);

    RegisterSignal("CurrentEditedNoteOn", e_void_int, &mEditedNoteOnSignal);
    RegisterSignal("CurrentEditedLength", e_void_double, &mEditedLengthSignal);
    RegisterSignal("CurrentEditedParam1", e_void_double, &mEditedParam1Signal);
    RegisterSignal("CurrentEditedParam2", e_void_double, &mEditedParam2Signal);
    RegisterSignal("CurrentEditedStepInfo", e_void_string, &mEditedStepInfoSignal);
    RegisterSignal("CurrentStepChanged", e_void_int, &mCurrentStepSignal);

    RegisterSlot<void(int, float)>("CurrentEditedLengthChanged", e_void_int_float,
                                   [this](int, float value) { OnEditedLengthChanged(value); });
    RegisterSlot<void(int, float)>("CurrentEditedParam1Changed", e_void_int_float,
                                   [this](int, float value) { OnEditedParamChanged(kParam1Index, mParam1, value); });
    RegisterSlot<void(int, float)>("CurrentEditedParam2Changed", e_void_int_float,
                                   [this](int, float value) { OnEditedParamChanged(kParam2Index, mParam2, value); });
    RegisterSlot<void(double, int)>("Param1TrackChanged", e_void_double_int,
                                    [this](double value, int track) { OnParam1TrackChanged(value, track); });
}

void PianoRoll::SendGrid(int index, const NoteGrid& grid)
{
    if (auto* controller = GetParamController(mParamIds[static_cast<std::size_t>(index)]))
        controller->SetData(grid.values.data(), grid.values.size() * sizeof(float), false);
}

void PianoRoll::RepaintRoll()
{
    repaint(GetPaintBounds() - getPosition());
}

void PianoRoll::OnEditedLengthChanged(float value)
{
    const GridCell cell = GetEditedCell();
    if (cell.row < 0 || cell.step < 0)
        return;
    const float length = static_cast<float>(mLengths.columnCount) * value;
    mStartLength = length;
    mNewLength = length;
    // A cell outside the grid (a reference left over from another size) writes nothing.
    if (const int64_t index = mLengths.IndexOf(cell.row, cell.step); index >= 0)
        mLengths.values[static_cast<std::size_t>(index)] = length;
    if (IsBound(kLengthsIndex))
        SendGrid(kLengthsIndex, mLengths);
    RepaintRoll();
}

void PianoRoll::OnEditedParamChanged(int index, NoteGrid& grid, float value)
{
    const GridCell cell = GetEditedCell();
    if (cell.row < 0 || cell.step < 0)
        return;
    if (IsBound(index))
    {
        if (const int64_t at = grid.IndexOf(cell.row, cell.step); at >= 0)
            grid.values[static_cast<std::size_t>(at)] = value;
        SendGrid(index, grid);
    }
    RepaintRoll();
}

void PianoRoll::OnParam1TrackChanged(double value, int track)
{
    if (!IsBound(kParam1Index))
        return;
    // Connected widgets are expected to send tracks of the roll; any other changes nothing.
    if (track < 0 || static_cast<uint32_t>(track) >= mParam1.rowCount)
    {
        LogWarning("internal", "[Param1TrackChanged] track out of range : " + std::to_string(track));
        return;
    }
    const std::size_t columns = mParam1.columnCount;
    const std::size_t first = static_cast<std::size_t>(track) * columns;
    if (first + columns > mParam1.values.size())
        return;
    for (std::size_t k = 0; k < columns; ++k)
        mParam1.values[first + k] = static_cast<float>(value);
    SendGrid(kParam1Index, mParam1);
}

} // namespace Korvane::JuceKorvaneLib
