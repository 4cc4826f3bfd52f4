#include "widgets/sequencers/PianoRoll.h"

#include "CLog.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"

#include <CException.h>

#include <climits>
#include <cstdlib>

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

namespace
{
/// A decimal count of the data form; a text that is no number in range is refused, not wrapped.
uint32_t ReadCount(const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* style, const char* attribute,
                   uint32_t defaultValue, const std::string& name)
{
    const std::string text = XMLUtils::GetRawAttributeString(attribute, node, style);
    if (text.empty())
        return defaultValue;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < 0 || value > 65535)
        KORVANE_THROW("Piano Roll " + name + " : bad " + attribute + " " + text);
    return static_cast<uint32_t>(value);
}
} // namespace

const std::vector<std::string>& PianoRoll::DataFormNames()
{
    static const std::vector<std::string> names {"IsRunning",           "PositionPointerCurrentStep",
                                                 "PositionPointerInStep", "SequencerState",
                                                 "SequencerParam1State", "SequencerParam2State",
                                                 "TrackLength",          "SequencerPolyrhythm",
                                                 "OnOff"};
    return names;
}

std::unique_ptr<PianoRoll> PianoRoll::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                             SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(*node, name, shared, "param");
    if (XMLUtils::GetAttributeString("param-type", node, style, shared.mStringConstants, "data") == "float")
        KORVANE_THROW("Piano Roll " + name + " : the float parameter form is not available");
    const uint32_t rows = ReadCount(node, style, "rows-count", 4, name);
    const uint32_t steps = ReadCount(node, style, "steps-count", 32, name);

    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = DataFormNames();
    attributes.names = parameters.names;
    attributes.ids = parameters.ids;
    attributes.generator = shared.mGenerator;
    auto roll = std::make_unique<PianoRoll>(name, std::move(attributes), rows, steps);
    for (int index = 0; index <= kLengthsIndex; ++index)
        if (!roll->IsBound(index))
            KORVANE_THROW("Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
                          "PositionPointerInStep, SequencerState");
    return roll;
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
