#include "widgets/sequencers/PianoRoll.h"
#include "widgets/sequencers/PianoRollFloat.h"

#include "CLog.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/DragGesture.h"
#include "widgets/PointerModifiers.h"

#include "lookandfeel/AColour.h"

#include <CException.h>
#include <xml/XMLUtils.h>
#include <math/mapping/PotardMappingHolder.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
        return PianoRollWithFloatParams::Create(node, name, shared);
    const uint32_t rows = ReadCount(node, style, "rows-count", 4, name);
    const uint32_t steps = ReadCount(node, style, "steps-count", 32, name);

    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames = DataFormNames();
    attributes.names = parameters.names;
    attributes.ids = parameters.ids;
    attributes.generator = shared.mGenerator;
    SOptions options;
    options.edit = XMLUtils::ReadBoolAttribute("edit", node, style, false, shared.mNumericConstants);
    auto roll = std::make_unique<PianoRoll>(name, std::move(attributes), rows, steps, options);
    for (int index = 0; index <= kLengthsIndex; ++index)
        if (!roll->IsBound(index))
            KORVANE_THROW("Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
                          "PositionPointerInStep, SequencerState");
    roll->CheckDataParamSize(kLengthsIndex, roll->mLengths);
    roll->CheckDataParamSize(kParam1Index, roll->mParam1);
    roll->CheckDataParamSize(kParam2Index, roll->mParam2);
    roll->ReadAttributes(*node, style, shared);
    return roll;
}

PianoRoll::PianoRoll(const std::string& name, ParamAttributesWithExpectedNames attributes, uint32_t rows,
                     uint32_t steps)
    : PianoRoll(name, std::move(attributes), rows, steps, SOptions())
{
}

PianoRoll::PianoRoll(const std::string& name, ParamAttributesWithExpectedNames attributes, uint32_t rows,
                     uint32_t steps, SOptions options)
    : SmartComponent(name), IViewControlledWithParamList(this, std::move(attributes)), mOptions(options), mRows(rows),
      mSteps(steps)
{
    if (mOptions.maxStepsPerColumn == 0)
        mOptions.maxStepsPerColumn = static_cast<int>(rows);
    mGesture = std::make_unique<DragGesture>(*this, *this);
    mGesture->onEndedByItself = [this] {
        mDragMode = DragMode::None;
        ResetDragState();
    };
    Initialize();
}

PianoRoll::~PianoRoll()
{
    mGesture.reset();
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

namespace
{
/// The controller of a bound position of the list, or null.
IParameterController* ControllerOf(const IViewControlled& view, const std::vector<uint32_t>& ids, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size() || ids[static_cast<std::size_t>(index)] == IViewControlled::kNoParam)
        return nullptr;
    for (const auto& entry : view.GetEntries())
        if (entry.paramId == ids[static_cast<std::size_t>(index)])
            return entry.controller.get();
    return nullptr;
}

/// Copies a block into the floats, at most their size; answers whether anything changed.
bool CopyBlock(std::vector<float>& into, const std::pair<const void*, std::size_t>& block)
{
    const std::size_t bytes = std::min(block.second, into.size() * sizeof(float));
    if (block.first == nullptr || bytes == 0 || std::memcmp(into.data(), block.first, bytes) == 0)
        return false;
    std::memcpy(into.data(), block.first, bytes);
    return true;
}

bool HoldsData(const IParameterController& controller)
{
    return controller.GetDataSize() > 0;
}

/// Sets every row to the value; answers whether anything changed.
bool FillRows(std::vector<float>& rows, float value)
{
    if (std::all_of(rows.begin(), rows.end(), [value](float v) { return v == value; }))
        return false;
    std::fill(rows.begin(), rows.end(), value);
    return true;
}

juce::uint8 AlphaByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(std::lround(v * 255.0f));
}
} // namespace

void PianoRoll::ParamMappingChanged(int index, uint32_t paramId)
{
    IViewControlledWithParamList::ParamMappingChanged(index, paramId);
    mLookupsStale = true;
}

void PianoRoll::RefreshLookups() const
{
    if (!mLookupsStale && mEntryOfPosition.size() == mParamIds.size())
        return;
    mLookupsStale = false;
    mPositionsById.clear();
    for (std::size_t i = 0; i < mParamIds.size(); ++i)
        if (mParamIds[i] != IViewControlled::kNoParam)
            mPositionsById.emplace_back(mParamIds[i], static_cast<int>(i));
    // The first position of an id listed twice, as a search from the front finds it.
    std::stable_sort(mPositionsById.begin(), mPositionsById.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    mEntryOfPosition.assign(mParamIds.size(), -1);
}

int PianoRoll::IndexOfParam(uint32_t paramId) const
{
    if (paramId == IViewControlled::kNoParam)
        return -1;
    RefreshLookups();
    const auto found = std::lower_bound(mPositionsById.begin(), mPositionsById.end(), paramId,
                                        [](const auto& entry, uint32_t id) { return entry.first < id; });
    return found != mPositionsById.end() && found->first == paramId ? found->second : -1;
}

IParameterController* PianoRoll::ControllerAtPosition(int index) const
{
    if (!IsBound(index))
        return nullptr;
    RefreshLookups();
    const uint32_t id = mParamIds[static_cast<std::size_t>(index)];
    const auto& entries = GetEntries();
    int& entry = mEntryOfPosition[static_cast<std::size_t>(index)];
    // An entry found before is checked again by its id: a binding rebuilt since is looked up afresh.
    if (entry < 0 || static_cast<std::size_t>(entry) >= entries.size() || entries[static_cast<std::size_t>(entry)].paramId != id)
    {
        entry = -1;
        for (std::size_t e = 0; e < entries.size(); ++e)
            if (entries[e].paramId == id)
            {
                entry = static_cast<int>(e);
                break;
            }
    }
    return entry >= 0 ? entries[static_cast<std::size_t>(entry)].controller.get() : nullptr;
}

void PianoRoll::CheckDataParamSize(int index, NoteGrid& grid)
{
    IParameterController* controller = ControllerOf(*this, mParamIds, index);
    if (controller == nullptr)
        return;
    const std::size_t expected = static_cast<std::size_t>(mRows) * mSteps * sizeof(float);
    if (controller->GetDataSize() != expected)
        KORVANE_THROW("Piano Roll : Parameter " + DataFormNames()[static_cast<std::size_t>(index)] + " expected size is " +
                      std::to_string(expected));
    grid.Resize(mRows, mSteps);
}

void PianoRoll::SendGrid(int index, const NoteGrid& grid)
{
    const std::size_t cells = static_cast<std::size_t>(mRows) * mSteps;
    if (cells == 0 || grid.values.size() != cells)
        return;
    if (auto* controller = ControllerOf(*this, mParamIds, index))
        controller->SetData(grid.values.data(), cells * sizeof(float), false);
}

std::vector<uint32_t> PianoRoll::GestureParams(bool withTrackLength) const
{
    std::vector<uint32_t> written;
    for (const int index : {kLengthsIndex, kParam1Index, kParam2Index, kTrackLengthIndex})
        if (IsBound(index) && (withTrackLength || index != kTrackLengthIndex))
            written.push_back(mParamIds[static_cast<std::size_t>(index)]);
    return written;
}

void PianoRoll::WriteEditedGrid(int index)
{
    const bool open = mGesture->IsOpen();
    if (!open && IsBound(index))
        mGesture->Begin({mParamIds[static_cast<std::size_t>(index)]});
    SendGrid(index, index == kLengthsIndex ? mLengths : (index == kParam1Index ? mParam1 : mParam2));
    if (!open)
        mGesture->End();
}

void PianoRoll::ReadAttributes(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style, SShared& shared)
{
    const auto colour = [&](const char* name, juce::Colour& into) {
        if (const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style))
            into = AColour::GetColourFromAttribute(attribute, shared);
    };
    colour("bg-dark", mColours.bgDark);
    colour("bg-light", mColours.bgLight);
    colour("col-inactive-color", mColours.inactive);
    colour("lines-color", mColours.lines);
    colour("steps-color", mColours.steps);
    colour("edited-note-color", mColours.editedNote);
    colour("track-length-color", mColours.trackLength);
    colour("playback-line-color", mColours.playbackLine);
    const auto& constants = shared.mNumericConstants;
    const auto flag = [&](const char* name, bool& into) {
        into = XMLUtils::ReadBoolAttribute(name, &node, style, into, constants);
    };
    const auto number = [&](const char* name, float& into) {
        into = XMLUtils::ReadFloatAttribute(name, &node, style, constants, into, 3.4028235e38f);
    };
    const auto integer = [&](const char* name, int& into) {
        into = XMLUtils::ReadIntAttribute(name, &node, style, into, constants, 2147483647);
    };
    SOptions& o = mOptions;
    flag("enable-step-edit", o.stepEdit);
    flag("show-param-in-step", o.showParamInStep);
    flag("show-selected-step", o.showSelectedStep);
    flag("show-param1-as-note", o.showParam1AsNote);
    flag("show-param2-as-velocity", o.showParam2AsVelocity);
    flag("reset-param2", o.resetParam2);
    number("param1-default-val", o.param1Default);
    number("param2-default-val", o.param2Default);
    number("param1-sensitivity", o.param1Sensitivity);
    number("param2-sensitivity", o.param2Sensitivity);
    flag("color-key-rows", o.colorKeyRows);
    integer("color-key-rows-offset", o.colorKeyRowsOffset);
    flag("multi-select", o.multiSelect);
    flag("free-draw", o.freeDraw);
    flag("enable-drag-top-step", o.dragTopStep);
    flag("length-in-half-steps", o.lengthInHalfSteps);
    integer("max-steps-per-column", o.maxStepsPerColumn);
    flag("enable-del-key", o.delKey);
    o.selectAll = o.multiSelect && XMLUtils::ReadBoolAttribute("enable-select-all", &node, style, false, constants);
    flag("enable-notes-resizing", o.notesResizing);
    if (o.freeDraw && o.multiSelect)
        KORVANE_THROW(GetComponentName() + " : can't have both free-draw mode and multiselect");
    if (o.freeDraw && o.maxStepsPerColumn >= 2)
        KORVANE_THROW(GetComponentName() + " : can't be both polyphonic and free-draw mode");
    setWantsKeyboardFocus(o.delKey || o.selectAll);
}

void PianoRoll::UpdateViewFromModel(uint32_t paramId)
{
    const int index = IndexOfParam(paramId);
    IParameterController* controller = ControllerOf(*this, mParamIds, index);
    if (controller == nullptr)
        return;
    const float value = controller->GetValue();
    switch (index)
    {
        case kIsRunningIndex:
            mRunning = value >= 0.5f;
            break;
        case kPlayStepIndex:
            if (HoldsData(*controller))
            {
                if (!CopyBlock(mPlayStep, controller->GetData()))
                    return;
                if (!mPlayStep.empty())
                    mCurrentStepSignal(static_cast<int>(mPlayStep.front()));
            }
            else
            {
                const float step = (static_cast<float>(mSteps) - 1.0f) * value;
                if (!FillRows(mPlayStep, step))
                    return;
                mCurrentStepSignal(static_cast<int>(step));
            }
            break;
        case kPlayInStepIndex:
            if (HoldsData(*controller) ? !CopyBlock(mPlayInStep, controller->GetData()) : !FillRows(mPlayInStep, value))
                return;
            break;
        case kLengthsIndex:
            // Notes from elsewhere (a load, the host) end the drag state; the echo of the roll's
            // own write changes nothing and keeps the selected step (Delete still reaches it).
            if (CopyBlock(mLengths.values, controller->GetData()))
                ResetDragState();
            break;
        case kParam1Index:
            CopyBlock(mParam1.values, controller->GetData());
            break;
        case kParam2Index:
            CopyBlock(mParam2.values, controller->GetData());
            break;
        case kTrackLengthIndex:
            if (HoldsData(*controller))
                CopyBlock(mTrackLengths, controller->GetData());
            else if (!FillRows(mTrackLengths, static_cast<float>(controller->GetDiscreteIndex() + 1)))
                return;
            break;
        case kPolyrhythmIndex:
            mOwnTrackLengths = value >= 0.5f;
            if (!mOwnTrackLengths && !mTrackLengths.empty())
                FillRows(mTrackLengths, *std::max_element(mTrackLengths.begin(), mTrackLengths.end()));
            WriteToParameters();
            break;
        case kOnOffIndex:
            mOn = value >= 0.5f;
            break;
        default:
            break;
    }
    repaint();
}

void PianoRoll::WriteToParameters()
{
    if (static_cast<std::size_t>(mRows) * mSteps == 0)
        return;
    SendGrid(kLengthsIndex, mLengths);
    SendGrid(kParam1Index, mParam1);
    SendGrid(kParam2Index, mParam2);
    IParameterController* lengths = ControllerOf(*this, mParamIds, kTrackLengthIndex);
    if (lengths == nullptr || mTrackLengths.empty())
        return;
    if (HoldsData(*lengths))
        lengths->SetData(mTrackLengths.data(), mTrackLengths.size() * sizeof(float), false);
    else if (mSteps == 1)
        lengths->SetValue(false, 0.0f);
    else
        // A row is at least one step long: a length of 0 never writes below the range.
        lengths->SetValue(false, (std::max(1.0f, mTrackLengths.front()) - 1.0f) / (static_cast<float>(mSteps) - 1.0f));
}

void PianoRoll::NotifyEditedNote()
{
    if (mRows == 0 || mSteps == 0)
    {
        mEditedNoteOnSignal(0);
        return;
    }
    const int row = std::clamp(mDragCell.row + mRowOffset, 0, static_cast<int>(mRows) - 1);
    const int step = std::clamp(mDragCell.step + mStepOffset, 0, static_cast<int>(mSteps) - 1);
    mEditedStepInfoSignal("[" + std::to_string(row) + "," + std::to_string(step) + "]");
    const int64_t at = mLengths.IndexOf(row, step);
    const float length = at >= 0 ? mLengths.values[static_cast<std::size_t>(at)] : 0.0f;
    if (!(length > 0.0f))
    {
        mEditedNoteOnSignal(0);
        return;
    }
    mEditedNoteOnSignal(1);
    mEditedLengthSignal(static_cast<double>(length) / mSteps);
    if (IsBound(kParam1Index))
        if (const int64_t p = mParam1.IndexOf(row, step); p >= 0)
            mEditedParam1Signal(static_cast<double>(mParam1.values[static_cast<std::size_t>(p)]));
    if (IsBound(kParam2Index))
        if (const int64_t p = mParam2.IndexOf(row, step); p >= 0)
            mEditedParam2Signal(static_cast<double>(mParam2.values[static_cast<std::size_t>(p)]));
}

juce::Colour PianoRoll::GetNoteColour(float v) const
{
    return mColours.steps.withAlpha(AlphaByte(v));
}

int PianoRoll::FindNoteStartAt(int row, float position) const
{
    if (row < 0 || static_cast<uint32_t>(row) >= mLengths.rowCount || !(position >= 0.0f)
        || position >= static_cast<float>(mLengths.columnCount))
        return -1;
    for (int s = static_cast<int>(position); s >= 0; --s)
    {
        const float length = mLengths.values[static_cast<std::size_t>(mLengths.IndexOf(row, s))];
        if (length != 0.0f && length > position - static_cast<float>(s))
            return s;
    }
    return -1;
}

std::string PianoRoll::NoteName(int note)
{
    static const std::array<const char*, 12> names {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    note = std::clamp(note, 0, 127);
    return std::string(names[static_cast<std::size_t>(note % 12)]) + std::to_string(note / 12 - 2);
}

std::string PianoRoll::NoteText(int row, int step, bool& drawn) const
{
    drawn = true;
    if (!mOptions.showParamInStep || !IsBound(kParam1Index))
        return {};
    const int64_t at = mParam1.IndexOf(row, step);
    const float p = at >= 0 ? mParam1.values[static_cast<std::size_t>(at)] : 0.0f;
    if (mOptions.showParam1AsNote)
        // The table has 128 names: a range of 128 (the float form) at 1.0 names the last one.
        return NoteName(static_cast<int>(std::lround(std::isfinite(p) ? p * static_cast<float>(GetNoteNameRange()) : 0.0f)));
    const auto* controller = ControllerOf(*this, mParamIds, kParam1Index);
    const auto* mapping = controller != nullptr ? controller->GetMapping() : nullptr;
    const float position = std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f;
    const long number = std::lround(mapping != nullptr ? mapping->MapPosition(position) : position);
    if (number == 0)
        drawn = false;
    return std::to_string(number);
}

void PianoRoll::DrawNote(juce::Graphics& g, float x, float y, float length, float stepW, float rowH,
                         const std::string& text, juce::Justification justification, float v)
{
    const float width = (length - 0.05f) * stepW;
    if (mOptions.showParam2AsVelocity)
        g.setColour(GetNoteColour(v));
    g.fillRect(x, y + 0.025f * rowH, width, 0.95f * rowH);
    if (mOptions.showParamInStep && IsBound(kParam1Index))
    {
        g.setColour(GetTextColour());
        g.setFont(GetFont());
        g.drawText(juce::String(text), static_cast<int>(x + 0.1f * stepW), static_cast<int>(y + 0.025f * rowH),
                   static_cast<int>(0.8f * width), static_cast<int>(0.95f * rowH), justification, true);
    }
    g.setColour(mColours.steps);
}

void PianoRoll::PaintContent(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (mRows == 0 || mSteps == 0)
    {
        if (!mOn)
        {
            g.setColour(mColours.inactive);
            g.fillRect(0.0f, 0.0f, W, H);
        }
        return;
    }
    const float stepW = W / static_cast<float>(mSteps);
    const float rowH = H / static_cast<float>(mRows);
    // 1. Beats, the rows of black keys darkened.
    if (mSteps >= 4)
    {
        const uint32_t beats = mSteps / 4;
        const float beatW = W / static_cast<float>(beats);
        for (uint32_t b = 0; b < beats; ++b)
            for (uint32_t r = 0; r < mRows; ++r)
            {
                juce::Colour c = (b % 2 == 1) ? mColours.bgLight : mColours.bgDark;
                if (mOptions.colorKeyRows)
                {
                    const uint32_t u = static_cast<uint32_t>(mOptions.colorKeyRowsOffset) + r;
                    const uint32_t k = 11 - (u % 12);
                    if (k == 1 || k == 3 || k == 6 || k == 8 || k == 10)
                    {
                        const auto darker = [](juce::uint8 channel) { return static_cast<juce::uint8>(channel * 0.8333333f); };
                        c = juce::Colour(darker(c.getRed()), darker(c.getGreen()), darker(c.getBlue()), c.getAlpha());
                    }
                }
                g.setColour(c);
                g.fillRect(static_cast<float>(b) * beatW, static_cast<float>(r) * rowH, beatW, rowH);
            }
    }
    // 2. Grid lines.
    g.setColour(mColours.lines);
    if (H > 0.0f)
        for (uint32_t i = 0; i < mSteps; ++i)
            g.fillRect(std::floor(static_cast<float>(i) * stepW + 0.5f), 0.0f, 1.0f, H);
    if (W > 0.0f)
        for (uint32_t i = 0; i < mRows; ++i)
            g.fillRect(0.0f, std::floor(static_cast<float>(i) * rowH + 0.5f), W, 1.0f);
    // 3. Notes.
    g.setColour(mColours.steps);
    if (mLengths.values.size() == static_cast<std::size_t>(mRows) * mSteps)
        for (uint32_t r = 0; r < mRows; ++r)
            for (uint32_t s = 0; s < mSteps; ++s)
            {
                const float length = mLengths.values[static_cast<std::size_t>(r) * mSteps + s];
                if (!(length > 0.0f))
                    continue;
                bool drawn = true;
                const std::string text = NoteText(static_cast<int>(r), static_cast<int>(s), drawn);
                if (!drawn)
                    continue;
                float v = 1.0f;
                if (IsBound(kParam2Index))
                    if (const int64_t at = mParam2.IndexOf(static_cast<int>(r), static_cast<int>(s)); at >= 0)
                        v = mParam2.values[static_cast<std::size_t>(at)];
                const auto justification = mOptions.showParam1AsNote ? juce::Justification::topLeft : juce::Justification::centred;
                DrawNote(g, static_cast<float>(s) * W / static_cast<float>(mSteps), static_cast<float>(r) * rowH, length,
                         stepW, rowH, text, justification, v);
            }
    // 4. The drag ghost.
    if (mOptions.stepEdit && mNewLength > 0.0f)
    {
        g.setColour(mColours.editedNote);
        if (mOptions.multiSelect && !mSelection.empty())
            for (const auto& [r, s] : mSelection)
            {
                const int64_t at = mLengths.IndexOf(static_cast<int>(r), static_cast<int>(s));
                const float length = at >= 0 ? mLengths.values[static_cast<std::size_t>(at)] : 0.0f;
                g.drawRect(W * static_cast<float>(static_cast<int>(s) + mStepOffset) / static_cast<float>(mSteps),
                           H * static_cast<float>(static_cast<int>(r) + mRowOffset) / static_cast<float>(mRows) + 0.025f * rowH,
                           (mNewLength - 0.05f - mStartLength + length) * stepW, 0.95f * rowH, 1.0f);
            }
        else
        {
            const int s = std::clamp(mDragCell.step + mStepOffset, 0, static_cast<int>(mSteps) - 1);
            const int r = std::clamp(mDragCell.row + mRowOffset, 0, static_cast<int>(mRows) - 1);
            g.drawRect(W * static_cast<float>(s) / static_cast<float>(mSteps),
                       H * static_cast<float>(r) / static_cast<float>(mRows) + 0.025f * rowH, (mNewLength - 0.05f) * stepW,
                       0.95f * rowH, 1.0f);
        }
    }
    // 5. Track ends, the inactive area after them, the playback lines.
    for (uint32_t r = 0; r < mRows; ++r)
    {
        const float top = static_cast<float>(r) * rowH;
        const float bottom = static_cast<float>(r + 1) * rowH;
        const float length = r < mTrackLengths.size() ? mTrackLengths[r] : static_cast<float>(mSteps);
        float x = std::floor(length * stepW);
        if (static_cast<int>(x) == getWidth())
            x -= 1.0f;
        if (bottom > top)
        {
            g.setColour(mColours.trackLength);
            g.fillRect(x, top, 1.0f, rowH);
        }
        g.setColour(mColours.inactive);
        g.fillRect(x + 1.0f, top, W - 1.0f - x, rowH);
        if (mRunning && r < mPlayStep.size() && r < mPlayInStep.size() && bottom > top)
        {
            const float x2 = std::floor(mPlayStep[r] * stepW + 0.5f) + std::floor(mPlayInStep[r] * stepW);
            g.setColour(mColours.playbackLine);
            g.fillRect(x2, top, 1.0f, rowH);
        }
    }
    // 6. The veil of a sequencer that is off.
    if (!mOn)
    {
        g.setColour(mColours.inactive);
        g.fillRect(0.0f, 0.0f, W, H);
    }
    // 7. The rubber band.
    if (mBandShown)
    {
        g.setColour(juce::Colours::white);
        g.drawRect(W * static_cast<float>(mBandStep) / static_cast<float>(mSteps), H * static_cast<float>(mBandRow) / static_cast<float>(mRows),
                   static_cast<float>(mBandWidth) * stepW, static_cast<float>(mBandHeight) * rowH, 2.0f);
    }
    // 8. The selection.
    if (mOptions.multiSelect)
    {
        g.setColour(mColours.editedNote);
        for (const auto& [r, s] : mSelection)
        {
            const int64_t at = mLengths.IndexOf(static_cast<int>(r), static_cast<int>(s));
            const float length = at >= 0 ? mLengths.values[static_cast<std::size_t>(at)] : 0.0f;
            g.drawRect(W * static_cast<float>(s) / static_cast<float>(mSteps),
                       H * static_cast<float>(r) / static_cast<float>(mRows) + 0.025f * rowH, (length - 0.05f) * stepW,
                       0.95f * rowH, 1.0f);
        }
    }
}

void PianoRoll::RepaintRoll()
{
    repaint(GetPaintBounds() - getPosition());
}

void PianoRoll::OnEditedLengthChanged(float value)
{
    const GridCell cell = GetEditedCell();
    if (cell.row < 0 || cell.step < 0 || !std::isfinite(value))
        return;
    // A normalised length: never longer than the roll.
    const float length = static_cast<float>(mLengths.columnCount) * std::clamp(value, 0.0f, 1.0f);
    mStartLength = length;
    mNewLength = length;
    // A cell outside the grid (a reference left over from another size) writes nothing.
    if (const int64_t index = mLengths.IndexOf(cell.row, cell.step); index >= 0)
        mLengths.values[static_cast<std::size_t>(index)] = length;
    if (IsBound(kLengthsIndex))
        WriteEditedGrid(kLengthsIndex);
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
        WriteEditedGrid(index);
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
    WriteEditedGrid(kParam1Index);
}

// ---- Editing: the hover test that chooses a gesture, the press, drags and release that carry it
// out inside one host edit gesture, and the note operations behind them.

namespace
{
bool SameCell(const GridCell& a, const GridCell& b)
{
    return a.row == b.row && a.step == b.step;
}
} // namespace

float PianoRoll::ValueAt(const NoteGrid& grid, int row, int step) const
{
    const int64_t at = grid.IndexOf(row, step);
    return at >= 0 ? grid.values[static_cast<std::size_t>(at)] : 0.0f;
}

void PianoRoll::SetValueAt(NoteGrid& grid, int row, int step, float value)
{
    if (const int64_t at = grid.IndexOf(row, step); at >= 0)
        grid.values[static_cast<std::size_t>(at)] = value;
}

void PianoRoll::ClearParamsAt(int row, int step)
{
    if (IsBound(kParam1Index))
        SetValueAt(mParam1, row, step, mOptions.param1Default);
    if (IsBound(kParam2Index) && mOptions.resetParam2)
        SetValueAt(mParam2, row, step, mOptions.param2Default);
}

void PianoRoll::ResetDragState()
{
    mDragCell = {};
    mStepOffset = mLengthDelta = mRowOffset = 0;
    mStartLength = mNewLength = 0.0f;
}

void PianoRoll::CellAt(float x, float y, int& row, int& step, float& p) const
{
    const float W = static_cast<float>(std::max(1, getWidth()));
    const float H = static_cast<float>(std::max(1, getHeight()));
    x = std::clamp(std::isfinite(x) ? x : 0.0f, 0.0f, W);
    y = std::clamp(std::isfinite(y) ? y : 0.0f, 0.0f, H);
    row = static_cast<int>(y * static_cast<float>(mRows) / H);
    step = static_cast<int>(x * static_cast<float>(mSteps) / W);
    p = std::trunc(2.0f * x * static_cast<float>(mSteps) / W) * 0.5f;
}

int PianoRoll::CountNotesInStep(int step) const
{
    int count = 0;
    for (uint32_t r = 0; r < mRows; ++r)
        if (ValueAt(mLengths, static_cast<int>(r), step) > 0.0f)
            ++count;
    return count;
}

void PianoRoll::UpdateHover(float x, float y, juce::ModifierKeys mods)
{
    if (mRows == 0 || mSteps == 0)
        return;
    int row = 0, s = 0;
    float p = 0.0f;
    CellAt(x, y, row, s, p);
    if (row >= static_cast<int>(mRows))
        return;
    const float stepW = static_cast<float>(getWidth()) / static_cast<float>(mSteps);
    const float rowH = static_cast<float>(getHeight()) / static_cast<float>(mRows);
    const int start = FindNoteStartAt(row, mOptions.lengthInHalfSteps ? p : static_cast<float>(s));
    mHoverCell = {row, start >= 0 ? start : s};
    if (IsBound(kTrackLengthIndex) && static_cast<std::size_t>(row) < mTrackLengths.size())
    {
        const float X = mTrackLengths[static_cast<std::size_t>(row)] * stepW;
        if (X - stepW / 3.0f < x && x < X + stepW / 3.0f)
        {
            mDragMode = DragMode::TrackLength;
            return;
        }
    }
    if (start < 0)
    {
        mDragMode = mDragMode == DragMode::RubberBand ? DragMode::RubberBand : DragMode::None;
        return;
    }
    const bool shift = mods.isShiftDown();
    if (!mOptions.stepEdit)
    {
        if (!mOptions.dragTopStep)
            mDragMode = DragMode::None;
        else if (shift && IsBound(kParam2Index))
            mDragMode = DragMode::Param2;
        else
            mDragMode = IsBound(kParam1Index) ? DragMode::Param1 : DragMode::None;
        return;
    }
    const float length = ValueAt(mLengths, row, start);
    const float last = static_cast<float>(start) - 1.0f + length;
    bool onLast = false;
    float endX = 0.0f;
    float t = stepW / 3.0f;
    if (mOptions.lengthInHalfSteps)
    {
        onLast = std::abs(p - last) <= 0.5f;
        endX = last * stepW + stepW;
        t = length >= 1.0f ? stepW / 3.0f : stepW / 6.0f;
    }
    else
    {
        onLast = s == static_cast<int>(last);
        endX = std::trunc(last) * stepW + stepW;
    }
    const float startX = static_cast<float>(start) * stepW;
    if (mOptions.notesResizing && s == start && startX < x && x < startX + t)
        mDragMode = DragMode::ResizeStart;
    else if (mOptions.notesResizing && onLast && endX - t < x && x < endX)
        mDragMode = DragMode::ResizeEnd;
    else if (mOptions.dragTopStep && y >= static_cast<float>(row) * rowH && y < static_cast<float>(row) * rowH + rowH / 4.0f)
    {
        if (IsBound(kParam1Index))
            mDragMode = IsBound(kParam2Index) && shift ? DragMode::Param2 : DragMode::Param1;
        else if (IsBound(kParam2Index))
            mDragMode = shift ? DragMode::Param2 : mDragMode;
        else
            mDragMode = DragMode::Move;
    }
    else
        mDragMode = DragMode::Move;
}

void PianoRoll::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    UpdateHover(event.position.x, event.position.y, event.mods);
}

void PianoRoll::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    const GridCell before = mHoverCell;
    UpdateHover(event.position.x, event.position.y, event.mods);
    switch (mDragMode)
    {
        case DragMode::ResizeStart:
            setMouseCursor(mOptions.notesResizing ? juce::MouseCursor::LeftEdgeResizeCursor : juce::MouseCursor::NormalCursor);
            break;
        case DragMode::ResizeEnd:
            setMouseCursor(mOptions.notesResizing ? juce::MouseCursor::RightEdgeResizeCursor : juce::MouseCursor::NormalCursor);
            break;
        case DragMode::Move:
            setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
            break;
        case DragMode::TrackLength:
            setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
            break;
        case DragMode::Param1:
        case DragMode::Param2:
            setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
            break;
        default:
            setMouseCursor(juce::MouseCursor::NormalCursor);
            break;
    }
    if (mDragMode != DragMode::None && !SameCell(before, mHoverCell))
        NotifyEditedNote();
}

void PianoRoll::mouseDown(const juce::MouseEvent& event)
{
    ResetDragState();
    mScreenPosition = getScreenPosition();
    SmartComponent::mouseDown(event);
    // The parameters a release may write, inside one host gesture from here to the release.
    mGesture->Begin(GestureParams(true));
    int row = 0, s = 0;
    float p = 0.0f;
    CellAt(event.position.x, event.position.y, row, s, p);
    if (!mSelection.empty())
    {
        const bool onSelected = std::any_of(mSelection.begin(), mSelection.end(), [&](const auto& note) {
            const float length = ValueAt(mLengths, static_cast<int>(note.first), static_cast<int>(note.second));
            return static_cast<int>(note.first) == row && static_cast<int>(note.second) <= s
                   && static_cast<float>(note.second) + length > static_cast<float>(s);
        });
        if (!onSelected)
        {
            mSelection.clear();
            mDragMode = DragMode::None;
            repaint();
            return;
        }
    }
    const int start = FindNoteStartAt(row, mOptions.lengthInHalfSteps ? p : static_cast<float>(s));
    mDragCell = {row, start >= 0 ? start : (mOptions.lengthInHalfSteps ? static_cast<int>(p) : s)};
    mStartLength = mNewLength = ValueAt(mLengths, mDragCell.row, mDragCell.step);
    mPressPosition = event.position;
    repaint();
}

void PianoRoll::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (mRows == 0 || mSteps == 0)
        return;
    const float x = event.position.x;
    const float y = event.position.y;
    int row = 0, s = 0;
    float p = 0.0f;
    CellAt(x, y, row, s, p);
    const int dy = juce::roundToInt(y - event.mouseDownPosition.y);
    if (PointerModifiers::IsPopupClick(event.mods) || event.mods.isCtrlDown())
    {
        if (RemoveNote(row, s, true))
            repaint();
        return;
    }
    if (!SameCell(mEditedNote, mHoverCell))
        mEditedNote = {};
    const int steps = static_cast<int>(mSteps);
    const int rows = static_cast<int>(mRows);
    switch (mDragMode)
    {
        case DragMode::ResizeStart:
        {
            if (!mOptions.notesResizing)
                break;
            int w = s - mDragCell.step;
            if (!mSelection.empty())
            {
                for (const auto& [r, t] : mSelection)
                {
                    const float length = ValueAt(mLengths, static_cast<int>(r), static_cast<int>(t));
                    w = length - static_cast<float>(w) >= 1.0f ? std::max(w, -static_cast<int>(t)) : static_cast<int>(length - 1.0f);
                }
                mStepOffset = w;
                mNewLength = mStartLength - static_cast<float>(w);
            }
            else
            {
                w = std::max(w, -mDragCell.step);
                mStepOffset = mStartLength - static_cast<float>(w) >= 1.0f ? w : static_cast<int>(mStartLength) - 1;
                mNewLength = std::max(mStartLength - static_cast<float>(mStepOffset), 1.0f);
            }
            break;
        }
        case DragMode::ResizeEnd:
        {
            if (!mOptions.notesResizing)
                break;
            int upper = steps - 1 - mDragCell.step;
            float lower = 1.0f - mStartLength;
            for (const auto& [r, t] : mSelection)
            {
                upper = std::min(upper, steps - 1 - static_cast<int>(t));
                lower = std::max(lower, 1.0f - ValueAt(mLengths, static_cast<int>(r), static_cast<int>(t)));
            }
            if (mOptions.lengthInHalfSteps)
            {
                const float d = std::clamp(p + 0.5f - (static_cast<float>(mDragCell.step) + mStartLength), lower - 0.5f,
                                           static_cast<float>(std::max(upper, 0)));
                mLengthDelta = static_cast<int>(d);
                mNewLength = d + mStartLength;
            }
            else
            {
                const int d = std::clamp(s - mDragCell.step - static_cast<int>(mStartLength) + 1, static_cast<int>(lower),
                                         std::max(static_cast<int>(lower), upper));
                mLengthDelta = d;
                mNewLength = static_cast<float>(d) + mStartLength;
            }
            break;
        }
        case DragMode::Move:
        {
            int pressRow = 0, pressStep = 0;
            float pressP = 0.0f;
            CellAt(mPressPosition.x, mPressPosition.y, pressRow, pressStep, pressP);
            int rowOffset = row - pressRow;
            int stepOffset = s - pressStep;
            if (!mSelection.empty())
            {
                for (const auto& [r, t] : mSelection)
                {
                    const int length = static_cast<int>(std::ceil(ValueAt(mLengths, static_cast<int>(r), static_cast<int>(t))));
                    rowOffset = std::clamp(rowOffset, -static_cast<int>(r), rows - 1 - static_cast<int>(r));
                    stepOffset = std::clamp(stepOffset, -static_cast<int>(t), std::max(-static_cast<int>(t), steps - (static_cast<int>(t) + length)));
                }
            }
            else
                stepOffset = std::clamp(stepOffset, -mDragCell.step,
                                        std::max(-mDragCell.step, steps - (mDragCell.step + static_cast<int>(std::ceil(mStartLength)))));
            mRowOffset = rowOffset;
            mStepOffset = stepOffset;
            break;
        }
        case DragMode::TrackLength:
        {
            if (mDragCell.row < 0 || mDragCell.row >= rows)
                break;
            const float W = static_cast<float>(getWidth());
            const int n = static_cast<int>(std::clamp(x + static_cast<float>(getWidth() / steps) * 0.5f, 0.0f, W) *
                                           static_cast<float>(steps) / std::max(1.0f, W));
            if (n > steps)
                break;
            if (mOwnTrackLengths)
                mTrackLengths[static_cast<std::size_t>(mDragCell.row)] = static_cast<float>(n);
            else
                std::fill(mTrackLengths.begin(), mTrackLengths.end(), static_cast<float>(n));
            KLOG("gui", kLogDebug, "[PianoRoll Row ", mDragCell.row, "]: Moving Track Length to ", n);
            break;
        }
        case DragMode::Param1:
            DragNoteValue(mDragCell.row, mDragCell.step, static_cast<float>(-dy) * mOptions.param1Sensitivity);
            NotifyEditedNote();
            if (!mOptions.stepEdit)
                repaint();
            return;
        case DragMode::Param2:
        {
            if (mParam2.IndexOf(mDragCell.row, mDragCell.step) < 0)
                return;
            if (mParam2Start == -1.0f)
                mParam2Start = ValueAt(mParam2, mDragCell.row, mDragCell.step);
            const int n = static_cast<int>(ValueAt(mLengths, mDragCell.row, mDragCell.step));
            const float v = std::clamp(mParam2Start + static_cast<float>(-dy) * mOptions.param2Sensitivity, 0.0f, 1.0f);
            for (int k = 0; k < n; ++k)
                SetValueAt(mParam2, mDragCell.row, mDragCell.step + k, v);
            repaint();
            NotifyEditedNote();
            return;
        }
        default:
            if (mOptions.multiSelect && !SameCell({row, s}, mHoverCell) && mHoverCell.row >= 0)
            {
                mDragMode = DragMode::RubberBand;
                const int r0 = std::clamp(mHoverCell.row, 0, rows - 1), r1 = std::clamp(row, 0, rows - 1);
                const int s0 = std::clamp(mHoverCell.step, 0, steps - 1), s1 = std::clamp(s, 0, steps - 1);
                mBandStep = std::min(s0, s1);
                mBandRow = std::min(r0, r1);
                mBandWidth = std::abs(s1 - s0) + 1;
                mBandHeight = std::abs(r1 - r0) + 1;
                mBandShown = true;
                SelectNotesInRect(mBandStep, mBandRow, mBandWidth, mBandHeight);
            }
            else if (mOptions.freeDraw)
            {
                mDragMode = DragMode::FreeDraw;
                const int r = std::clamp(row, 0, rows - 1), c = std::clamp(s, 0, steps - 1);
                AddNote(r, c);
                mDragCell = {r, c};
                WriteToParameters();
            }
            else
            {
                mDragMode = DragMode::None;
                NotifyEditedNote();
                return;
            }
            break;
    }
    NotifyEditedNote();
    repaint();
}

void PianoRoll::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    bool changed = false;
    const int rows = static_cast<int>(mRows);
    std::vector<float> lengths;
    for (const auto& [r, t] : mSelection)
        lengths.push_back(ValueAt(mLengths, static_cast<int>(r), static_cast<int>(t)));
    switch (mDragMode)
    {
        case DragMode::ResizeStart:
            if (!mOptions.notesResizing)
                break;
            if (!mSelection.empty())
                for (auto& [r, t] : mSelection)
                {
                    changed |= MoveNoteStart(static_cast<int>(r), static_cast<int>(t), static_cast<int>(t) + mStepOffset);
                    t = static_cast<uint32_t>(std::max(0, static_cast<int>(t) + mStepOffset));
                }
            else
                changed |= MoveNoteStart(mDragCell.row, mDragCell.step, mDragCell.step + mStepOffset);
            break;
        case DragMode::ResizeEnd:
        {
            if (!mOptions.notesResizing)
                break;
            const float delta = mNewLength - mStartLength;
            const auto end = [&](int r, int t, float length) {
                return mOptions.lengthInHalfSteps ? SetNoteEndHalfSteps(r, t, length - 1.0f + static_cast<float>(t))
                                                  : SetNoteEnd(r, t, static_cast<int>(length) + t - 1);
            };
            if (!mSelection.empty())
                for (std::size_t k = 0; k < mSelection.size(); ++k)
                    changed |= end(static_cast<int>(mSelection[k].first), static_cast<int>(mSelection[k].second), lengths[k] + delta);
            else
                changed |= end(mDragCell.row, mDragCell.step, mNewLength);
            break;
        }
        case DragMode::Move:
        {
            const bool copy = event.mods.isAltDown();
            if (!mSelection.empty())
            {
                // All selected notes are lifted first, then set down: a note moved onto the place
                // of another selected one never erases it before it moves itself.
                struct Lifted
                {
                    int row, step, newRow, newStep;
                    float length, p1, p2;
                };
                std::vector<Lifted> lifted;
                for (std::size_t k = 0; k < mSelection.size(); ++k)
                {
                    const int r = static_cast<int>(mSelection[k].first), t = static_cast<int>(mSelection[k].second);
                    lifted.push_back({r, t, std::min(rows - 1, r + mRowOffset), t + mStepOffset, lengths[k],
                                      ValueAt(mParam1, r, t), ValueAt(mParam2, r, t)});
                }
                if (mRowOffset != 0 || mStepOffset != 0)
                {
                    if (!copy)
                        for (const auto& note : lifted)
                            SetValueAt(mLengths, note.row, note.step, 0.0f);
                    for (std::size_t k = 0; k < lifted.size(); ++k)
                    {
                        const auto& note = lifted[k];
                        SetValueAt(mLengths, note.row, note.step, note.length);
                        const bool moved = MoveNote(note.row, note.step, note.newRow, note.newStep, true, note.length);
                        changed |= moved;
                        if (!moved)
                            continue; // refused: the note stays where it was
                        const bool landedOn = std::any_of(lifted.begin(), lifted.end(), [&](const Lifted& other) {
                            return other.newRow == note.row && other.newStep == note.step;
                        });
                        if (!copy && !landedOn)
                            SetValueAt(mLengths, note.row, note.step, 0.0f);
                        mSelection[k] = {static_cast<uint32_t>(note.newRow), static_cast<uint32_t>(note.newStep)};
                    }
                }
            }
            else
                changed |= MoveNote(mDragCell.row, mDragCell.step, std::min(rows - 1, mDragCell.row + mRowOffset),
                                    mDragCell.step + mStepOffset, copy, 0.0f);
            break;
        }
        case DragMode::RubberBand:
            mBandShown = false;
            repaint();
            break;
        default:
            break;
    }
    if (PointerModifiers::IsPopupClick(event.mods) || event.mods.isCtrlDown())
    {
        if (mOptions.stepEdit)
            changed |= RemoveNote(mDragCell.row, mDragCell.step, true);
    }
    else
    {
        if (mOptions.stepEdit && mDragMode == DragMode::None)
            changed |= AddNote(mDragCell.row, mDragCell.step);
        if (mOptions.edit)
        {
            const int start = FindNoteStartAt(mDragCell.row, static_cast<float>(mDragCell.step));
            mEditedNote = start >= 0 ? GridCell {mDragCell.row, start} : GridCell {};
            changed = true;
        }
    }
    if (!mOptions.showSelectedStep)
        ResetDragState();
    mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), std::pair<uint32_t, uint32_t>(0xFFFFFFFFu, 0xFFFFFFFFu)),
                     mSelection.end());
    if (!mSelection.empty())
    {
        mDragCell = {static_cast<int>(mSelection.front().first), static_cast<int>(mSelection.front().second)};
        mStepOffset = mRowOffset = mLengthDelta = 0;
        mStartLength = mNewLength = ValueAt(mLengths, mDragCell.row, mDragCell.step);
    }
    mParam1Start = mParam2Start = -1.0f;
    mHoverCell = {};
    if (mDragMode == DragMode::RubberBand)
        mDragMode = DragMode::None;
    WriteToParameters();
    mGesture->End();
    NotifyEditedNote();
    if (changed || !mOptions.stepEdit)
        repaint();
}

bool PianoRoll::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::deleteKey && mOptions.delKey)
    {
        if (!mSelection.empty())
        {
            for (const auto& [r, t] : mSelection)
                RemoveNote(static_cast<int>(r), static_cast<int>(t), false);
            mSelection.clear();
            ResetDragState();
        }
        else if (mDragCell.row != -1 || mDragCell.step != -1)
            RemoveNote(mDragCell.row, mDragCell.step, true);
        else
            return false;
        mGesture->Begin(GestureParams(false));
        WriteToParameters();
        mGesture->End();
        repaint();
        return true;
    }
    if (mOptions.selectAll && key.getModifiers().isCtrlDown() && (key.getKeyCode() == 'A' || key.getKeyCode() == 'a'))
        SelectNotesInRect(0, 0, static_cast<int>(mSteps), static_cast<int>(mRows));
    return false;
}

bool PianoRoll::AddNote(int row, int step)
{
    if (mLengths.IndexOf(row, step) < 0 || FindNoteStartAt(row, static_cast<float>(step)) >= 0)
        return false;
    float p2 = mOptions.param2Default;
    if (mOptions.freeDraw)
        for (uint32_t r = 0; r < mRows; ++r)
            if (ValueAt(mLengths, static_cast<int>(r), step) > 0.0f)
            {
                SetValueAt(mLengths, static_cast<int>(r), step, 0.0f);
                p2 = ValueAt(mParam2, static_cast<int>(r), step);
            }
    if (!mOptions.freeDraw && LimitApplies() && CountNotesInStep(step) >= mOptions.maxStepsPerColumn)
        return false;
    SetValueAt(mLengths, row, step, 1.0f);
    if (IsBound(kParam1Index))
    {
        const int range = GetNoteNameRange();
        SetValueAt(mParam1, row, step,
                   mOptions.freeDraw ? (range != 0 ? static_cast<float>(row) / static_cast<float>(range) : 0.0f) : mOptions.param1Default);
    }
    if (IsBound(kParam2Index) && mOptions.resetParam2)
        SetValueAt(mParam2, row, step, p2);
    mStartLength = mNewLength = 1.0f;
    return true;
}

bool PianoRoll::RemoveNote(int row, int step, bool alsoFromSelection)
{
    const int start = FindNoteStartAt(row, static_cast<float>(step));
    if (start < 0)
        return false;
    if (mOptions.stepEdit)
        SetValueAt(mLengths, row, start, 0.0f);
    if (IsBound(kParam1Index))
        SetValueAt(mParam1, row, start, mOptions.param1Default);
    if (IsBound(kParam2Index) && mOptions.resetParam2)
    {
        if (mOptions.freeDraw)
            for (uint32_t r = 0; r < mRows; ++r)
                SetValueAt(mParam2, static_cast<int>(r), start, mOptions.param2Default);
        else
            SetValueAt(mParam2, row, start, mOptions.param2Default);
    }
    if (alsoFromSelection)
    {
        if (mOptions.multiSelect && !mSelection.empty())
            mSelection.erase(std::remove(mSelection.begin(), mSelection.end(),
                                         std::pair<uint32_t, uint32_t>(static_cast<uint32_t>(row), static_cast<uint32_t>(start))),
                             mSelection.end());
        else
            ResetDragState();
    }
    return true;
}

bool PianoRoll::MoveNote(int row, int start, int newRow, int newStep, bool copy, float length)
{
    if (mLengths.IndexOf(row, start) < 0 || mLengths.IndexOf(newRow, newStep) < 0 || (row == newRow && start == newStep))
        return false;
    if (LimitApplies() && CountNotesInStep(newStep) - (newStep == start ? 1 : 0) >= mOptions.maxStepsPerColumn)
    {
        mStepOffset = 0;
        return false;
    }
    const float own = length != 0.0f ? length : ValueAt(mLengths, row, start);
    const int m = static_cast<int>(std::ceil(own));
    if (m <= 0 || newStep - 1 + m > static_cast<int>(mSteps) - 1)
        return false;
    const float p1 = ValueAt(mParam1, row, start);
    const float p2 = ValueAt(mParam2, row, start);
    const int covering = FindNoteStartAt(newRow, static_cast<float>(newStep));
    if (covering >= 0 && covering != newStep && !(newRow == row && covering == start))
        SetValueAt(mLengths, newRow, covering, static_cast<float>(newStep - covering));
    if (!copy)
        SetValueAt(mLengths, row, start, 0.0f);
    SetValueAt(mLengths, newRow, newStep, own);
    for (int k = 0; k < m; ++k)
    {
        if (IsBound(kParam1Index))
            SetValueAt(mParam1, newRow, newStep + k, p1);
        if (IsBound(kParam2Index))
            SetValueAt(mParam2, newRow, newStep + k, p2);
        if (k > 0)
            SetValueAt(mLengths, newRow, newStep + k, 0.0f);
    }
    if (SameCell(mEditedNote, mHoverCell))
        mEditedNote = {newRow, newStep};
    mHoverCell = {newRow, newStep};
    return true;
}

bool PianoRoll::MoveNoteStart(int row, int start, int newStart)
{
    if (mLengths.IndexOf(row, start) < 0 || mLengths.IndexOf(row, newStart) < 0 || start == newStart)
        return false;
    const int from = FindNoteStartAt(row, static_cast<float>(start));
    if (from < 0)
        return false;
    if (LimitApplies() && CountNotesInStep(newStart) >= mOptions.maxStepsPerColumn)
    {
        mNewLength = mStartLength;
        mStepOffset = 0;
        return true;
    }
    const float length = ValueAt(mLengths, row, from);
    const float p1 = ValueAt(mParam1, row, from);
    const float p2 = ValueAt(mParam2, row, from);
    if (newStart > from)
    {
        const float newLength = length - static_cast<float>(newStart - from);
        if (!(newLength > 0.0f))
            return false;
        for (int c = from; c < newStart; ++c)
        {
            SetValueAt(mLengths, row, c, 0.0f);
            ClearParamsAt(row, c);
        }
        SetValueAt(mLengths, row, newStart, newLength);
        SetValueAt(mParam1, row, newStart, p1);
        SetValueAt(mParam2, row, newStart, p2);
    }
    else
    {
        const int before = FindNoteStartAt(row, static_cast<float>(newStart));
        if (before >= 0 && before < newStart)
            SetValueAt(mLengths, row, before, static_cast<float>(newStart - before));
        const float newLength = static_cast<float>(from - newStart) + length;
        if (!(newLength > 0.0f))
            return false;
        // The cells the note newly covers take its values; the cells it kept are left alone.
        for (int c = newStart; c <= from; ++c)
        {
            if (c > newStart)
                SetValueAt(mLengths, row, c, 0.0f);
            if (IsBound(kParam1Index))
                SetValueAt(mParam1, row, c, p1);
            if (IsBound(kParam2Index))
                SetValueAt(mParam2, row, c, p2);
        }
        SetValueAt(mLengths, row, newStart, newLength);
    }
    if (SameCell(mEditedNote, mHoverCell))
        mEditedNote = {row, newStart};
    mHoverCell = {row, newStart};
    return true;
}

bool PianoRoll::SetNoteEnd(int row, int start, int last)
{
    if (mLengths.IndexOf(row, start) < 0 || last < start || last >= static_cast<int>(mSteps)
        || FindNoteStartAt(row, static_cast<float>(start)) < 0)
        return false;
    for (int c = start + 1; c <= last; ++c)
    {
        SetValueAt(mLengths, row, c, 0.0f);
        ClearParamsAt(row, c);
    }
    SetValueAt(mLengths, row, start, static_cast<float>(last - start + 1));
    return true;
}

bool PianoRoll::SetNoteEndHalfSteps(int row, int start, float end)
{
    if (mLengths.IndexOf(row, start) < 0 || !(end < static_cast<float>(mSteps)) || end < static_cast<float>(start) - 0.5f
        || FindNoteStartAt(row, static_cast<float>(start)) < 0)
        return false;
    // Up to the last cell of the roll: an end in the last step never reaches a cell past it.
    const int last = std::min(static_cast<int>(std::ceil(end)), static_cast<int>(mSteps) - 1);
    for (int c = start + 1; c <= last; ++c)
    {
        SetValueAt(mLengths, row, c, 0.0f);
        ClearParamsAt(row, c);
    }
    SetValueAt(mLengths, row, start, end - static_cast<float>(start) + 1.0f);
    return true;
}

void PianoRoll::SelectNotesInRect(int step, int row, int width, int height)
{
    mStartLength = mNewLength;
    mSelection.clear();
    for (int c = step; c < step + width; ++c)
        for (int r = row; r < row + height; ++r)
        {
            if (mLengths.IndexOf(r, c) < 0)
                continue;
            const int start = FindNoteStartAt(r, static_cast<float>(c));
            if (start < 0)
                continue;
            const std::pair<uint32_t, uint32_t> note(static_cast<uint32_t>(r), static_cast<uint32_t>(start));
            if (std::find(mSelection.begin(), mSelection.end(), note) == mSelection.end())
                mSelection.push_back(note);
        }
    repaint();
}

void PianoRoll::DragNoteValue(int row, int step, float delta)
{
    if (mParam1.IndexOf(row, step) < 0)
        return;
    if (mParam1Start == -1.0f)
        mParam1Start = ValueAt(mParam1, row, step);
    const int n = static_cast<int>(ValueAt(mLengths, row, step));
    if (n > 0)
    {
        const float v = std::clamp(mParam1Start + delta, 0.0f, 1.0f);
        for (int k = 0; k < n; ++k)
            SetValueAt(mParam1, row, step + k, v);
    }
    repaint();
}
} // namespace Korvane::JuceKorvaneLib
