#include "widgets/sequencers/PianoRollFloat.h"

#include "CLog.h"
#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/DragGesture.h"
#include "widgets/sliders/ISlider.h"

#include <CException.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

FloatFormParamsIdx FloatFormParamsIdx::For(uint32_t steps, uint32_t voices)
{
    FloatFormParamsIdx p;
    const uint32_t block = steps * voices;
    p.voices = std::max(1u, voices);
    p.firstPitch = 3;
    p.firstLength = 3 + block;
    p.firstVelocity = 3 + 2 * block;
    p.firstStepState = 3 + 3 * block;
    p.trackLength = 3 + 3 * block + steps;
    p.onOff = 4 + 3 * block + steps;
    p.count = 5 + 3 * block + steps;
    return p;
}

std::vector<std::string> FloatFormNames(uint32_t steps, uint32_t voices)
{
    std::vector<std::string> names {"IsRunning", "PositionPointerCurrentStep", "PositionPointerInStep"};
    names.reserve(5 + 3 * static_cast<std::size_t>(steps) * voices + steps);
    for (const char* block : {"Pitch_S", "Length_S", "Velocity_S"})
        for (uint32_t s = 0; s < steps; ++s)
            for (uint32_t i = 0; i < voices; ++i)
                names.push_back(block + std::to_string(s) + "_I" + std::to_string(i));
    for (uint32_t s = 0; s < steps; ++s)
        names.push_back("StepState_S" + std::to_string(s));
    names.emplace_back("TrackLength");
    names.emplace_back("OnOff");
    return names;
}

namespace
{
/// A voice parameter's integer: a list's item, or round(v × span) of a continuous one (0 for none).
int IntegerOfController(IParameterController* controller, int span)
{
    if (controller == nullptr)
        return 0;
    if (controller->GetNbDiscreteValues() > 0)
        return controller->GetDiscreteIndex();
    const float v = controller->GetValue();
    return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * static_cast<float>(span))) : 0;
}

struct FloatRollLayout
{
    const rapidxml::xml_node<char>* style = nullptr;
    ParamAttributesWithExpectedNames attributes;
    uint32_t rows = 128;
    uint32_t steps = 64;
    uint32_t voices = 6;
    PianoRoll::SOptions options;
};

/// The attributes and parameters both float-form elements share. Steps and voices below 1
/// would leave the list without its mandatory entries: refused.
FloatRollLayout ReadFloatRollLayout(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                              bool withRows, const char* what)
{
    FloatRollLayout layout;
    layout.style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    const auto& constants = shared.mNumericConstants;
    const auto count = [&](const char* attribute, int defaultValue) {
        const int value = XMLUtils::ReadIntAttribute(attribute, &node, layout.style, defaultValue, constants, 2147483647);
        if (value < 1)
            KORVANE_THROW(std::string(what) + " " + name + " : " + attribute + " must be at least 1");
        return static_cast<uint32_t>(value);
    };
    if (withRows)
        layout.rows = count("rows-count", 128);
    layout.steps = count("steps-count", 64);
    layout.voices = count("max-steps-per-column", 6);
    layout.options.edit = XMLUtils::ReadBoolAttribute("edit", &node, layout.style, false, constants);
    layout.attributes.expectedNames = FloatFormNames(layout.steps, layout.voices);
    layout.attributes.names = parameters.names;
    layout.attributes.ids = parameters.ids;
    layout.attributes.generator = shared.mGenerator;
    return layout;
}

void SetFaderAttribute(SmartComponent& component, std::string_view name, const AttributeValue& value)
{
    if (const auto* entry = component.GetAttributesMap().Find(name); entry != nullptr && entry->mSetter)
        entry->mSetter(component, value);
}
} // namespace

// ---- The float form ----------------------------------------------------------------------------

std::unique_ptr<PianoRoll> PianoRollWithFloatParams::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                            SShared& shared)
{
    FloatRollLayout layout = ReadFloatRollLayout(*node, name, shared, true, "Piano Roll");
    const ParamsIdx indices = ParamsIdx::For(layout.steps, layout.voices);
    auto roll = std::make_unique<PianoRollWithFloatParams>(name, std::move(layout.attributes), layout.rows, layout.steps,
                                                           layout.voices, layout.options, indices);
    for (int index = 0; index < 9; ++index)
        if (!roll->IsBound(index))
            KORVANE_THROW("Piano Roll : unable to find mandatory parameter : IsRunning, PositionPointerCurrentStep, "
                          "PositionPointerInStep, Pitch_S_x_Ix, Length_S_x_Ix, and Velocity_S_x_Ix");
    roll->ReadAttributes(*node, layout.style, shared);
    // A step never holds more notes than it has voices.
    roll->mOptions.maxStepsPerColumn = static_cast<int>(layout.voices);
    roll->mPitchReset = XMLUtils::ReadBoolAttribute("PitchReset", node, layout.style, true, shared.mNumericConstants);
    return roll;
}

PianoRollWithFloatParams::PianoRollWithFloatParams(const std::string& name, ParamAttributesWithExpectedNames attributes,
                                                   uint32_t rows, uint32_t steps, uint32_t voices, SOptions options,
                                                   ParamsIdx indices)
    : PianoRoll(name, std::move(attributes), rows, steps, options), mIndices(indices),
      mPitchValueCount(static_cast<int>(rows) + 1), mMaxPitch(static_cast<int>(rows) - 1)
{
    mIndices.voices = std::max(1u, voices);
    mLengths.Resize(rows, steps);
    mParam1.Resize(rows, steps);
    mParam2.Resize(rows, steps);
    std::fill(mParam1.values.begin(), mParam1.values.end(), 1.0f);
    std::fill(mParam2.values.begin(), mParam2.values.end(), 0.8f);
    mOptions.maxStepsPerColumn = static_cast<int>(mIndices.voices);
    RegisterSignal("CurentNoteChanged", e_void_int_int, &mCurrentNoteChangedSignal);
    RegisterSlot<void(int, int)>("SetEditedNote", e_void_int_int, [this](int step, int voice) { SetEditedNote(step, voice); });
}

float PianoRollWithFloatParams::ValueOf(uint32_t index)
{
    IParameterController* controller = ControllerAtPosition(static_cast<int>(index));
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

int PianoRollWithFloatParams::IntegerOf(uint32_t index, int span)
{
    return IntegerOfController(ControllerAtPosition(static_cast<int>(index)), span);
}

void PianoRollWithFloatParams::WriteValue(uint32_t index, float value)
{
    if (!IsBound(static_cast<int>(index)) || std::isnan(value))
        return;
    const uint32_t id = mParamIds[index];
    IParameterController* controller = ControllerAtPosition(static_cast<int>(index));
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (controller == nullptr || controller->GetValue() == v)
        return;
    mGesture->Add({id});
    controller->SetValue(false, v);
}

float PianoRollWithFloatParams::LengthToValue(float length) const
{
    // The reading below takes the same integer back: d + 1 steps, or (d + 1) / 2 in half steps.
    const float d = mOptions.lengthInHalfSteps ? std::trunc(2.0f * length - 1.0f) : std::round(length - 1.0f);
    return std::clamp(d, 0.0f, 127.0f) / 127.0f;
}

float PianoRollWithFloatParams::LengthFromInteger(int d) const
{
    const float steps = static_cast<float>(std::max(0, d) + 1);
    return mOptions.lengthInHalfSteps ? steps * 0.5f : steps;
}

void PianoRollWithFloatParams::UpdateStepFromParameters(uint32_t s)
{
    if (s >= mSteps)
        return;
    const int step = static_cast<int>(s);
    const float x = ValueOf(mIndices.Velocity(s, 0));
    for (int r = 0; r < static_cast<int>(mRows); ++r)
    {
        SetValueAt(mLengths, r, step, 0.0f);
        SetValueAt(mParam2, r, step, mOptions.resetParam2 ? 0.0f : x);
        if (mPitchReset)
            SetValueAt(mParam1, r, step, 1.0f);
    }
    if (!(ValueOf(mIndices.StepState(s)) > 0.5f))
        return;
    for (uint32_t i = 0; i < mIndices.voices; ++i)
    {
        const int c = IntegerOf(mIndices.Pitch(s, i), mPitchValueCount - 1);
        if (c < 0 || c > mMaxPitch)
            continue;
        const int r = mMaxPitch - c;
        // A note never reaches past the last step.
        const float length = std::min(LengthFromInteger(IntegerOf(mIndices.Length(s, i), 127)),
                                      static_cast<float>(mSteps - s));
        SetValueAt(mLengths, r, step, length);
        SetValueAt(mParam1, r, step, mPitchValueCount > 1 ? static_cast<float>(c) / static_cast<float>(mPitchValueCount - 1) : 0.0f);
        SetValueAt(mParam2, r, step, ValueOf(mIndices.Velocity(s, i)));
    }
}

void PianoRollWithFloatParams::UpdateViewFromModel(uint32_t paramId)
{
    const int found = IndexOfParam(paramId);
    if (found < 0)
        return;
    const auto b = static_cast<uint32_t>(found);
    if (b <= mIndices.positionPointerInStep)
    {
        PianoRoll::UpdateViewFromModel(paramId);
        return;
    }
    if (mWriting && b != mIndices.onOff)
        return;
    if (b == mIndices.onOff)
        mOn = ValueOf(b) >= 0.5f;
    else if (b == mIndices.trackLength)
    {
        IParameterController* controller = ControllerAtPosition(found);
        if (controller != nullptr && controller->GetDataSize() == mTrackLengths.size() * sizeof(float))
            std::memcpy(mTrackLengths.data(), controller->GetData().first, mTrackLengths.size() * sizeof(float));
        else
        {
            const float length = static_cast<float>(IntegerOf(b, static_cast<int>(mSteps) - 1) + 1);
            std::fill(mTrackLengths.begin(), mTrackLengths.end(), length);
        }
    }
    else if (b >= mIndices.firstPitch && b < mIndices.firstStepState)
    {
        const uint32_t inBlock = (b - mIndices.firstPitch) % (mIndices.firstLength - mIndices.firstPitch);
        UpdateStepFromParameters(inBlock / mIndices.voices);
    }
    else if (b >= mIndices.firstStepState && b < mIndices.trackLength)
        UpdateStepFromParameters(b - mIndices.firstStepState);
    if ((mDragCell.row != -1 || mDragCell.step != -1) && !(ValueAt(mLengths, mDragCell.row, mDragCell.step) > 0.0f))
    {
        mCurrentNote = {-1, -1};
        mEditedNote = {};
        ResetDragState();
    }
    if (std::any_of(mSelection.begin(), mSelection.end(), [this](const auto& note) {
            return !(ValueAt(mLengths, static_cast<int>(note.first), static_cast<int>(note.second)) > 0.0f);
        }))
        mSelection.clear();
    repaint();
}

void PianoRollWithFloatParams::WriteToParameters()
{
    const bool open = mGesture->IsOpen();
    const juce::ScopedValueSetter<bool> writing(mWriting, true);
    for (uint32_t s = 0; s < mSteps; ++s)
    {
        const int step = static_cast<int>(s);
        uint32_t v = 0;
        for (int j = 0; j <= mMaxPitch && v < mIndices.voices; ++j)
        {
            const int row = mMaxPitch - j;
            const float length = ValueAt(mLengths, row, step);
            if (!(length > 0.0f))
                continue;
            const float pitch = mPitchValueCount > 1 ? static_cast<float>(j) / static_cast<float>(mPitchValueCount - 1) : 0.0f;
            SetValueAt(mParam1, row, step, pitch);
            WriteValue(mIndices.Length(s, v), LengthToValue(length));
            WriteValue(mIndices.Pitch(s, v), pitch);
            WriteValue(mIndices.Velocity(s, v), ValueAt(mParam2, row, step));
            ++v;
        }
        if (mPitchReset)
            for (uint32_t i = v; i < mIndices.voices; ++i)
                WriteValue(mIndices.Pitch(s, i), 1.0f);
        WriteValue(mIndices.StepState(s), v > 0 ? 1.0f : 0.0f);
    }
    if (IsBound(static_cast<int>(mIndices.trackLength)) && !mTrackLengths.empty())
    {
        const uint32_t id = mParamIds[mIndices.trackLength];
        IParameterController* controller = ControllerAtPosition(static_cast<int>(mIndices.trackLength));
        if (controller != nullptr && controller->GetDataSize() > 0)
        {
            if (controller->GetDataSize() == mTrackLengths.size() * sizeof(float)
                && std::memcmp(controller->GetData().first, mTrackLengths.data(), controller->GetDataSize()) != 0)
            {
                mGesture->Add({id});
                controller->SetData(mTrackLengths.data(), mTrackLengths.size() * sizeof(float), false);
            }
        }
        else if (mSteps == 1)
            WriteValue(mIndices.trackLength, 0.0f);
        else
            WriteValue(mIndices.trackLength,
                       (std::max(1.0f, mTrackLengths.front()) - 1.0f) / (static_cast<float>(mSteps) - 1.0f));
    }
    if (!open)
        mGesture->End();
}

void PianoRollWithFloatParams::WriteEditedGrid(int)
{
    // The edit slots change the grid; the voices' parameters carry it.
    WriteToParameters();
}

int PianoRollWithFloatParams::VoiceOf(int row, int step) const
{
    if (!(ValueAt(mLengths, row, step) > 0.0f))
        return -1;
    int voice = 0;
    for (int r = static_cast<int>(mRows) - 1; r > row; --r)
        if (ValueAt(mLengths, r, step) > 0.0f)
            ++voice;
    return voice;
}

void PianoRollWithFloatParams::NotifyEditedNote()
{
    PianoRoll::NotifyEditedNote();
    mCurrentNoteChangedSignal(-1, -1);
    if (mSelection.empty())
    {
        if (mDragCell.row < 0 || mDragCell.step < 0)
        {
            if (mCurrentNote.first != -1 || mCurrentNote.second != -1)
                mCurrentNote = {-1, -1};
            return;
        }
        const int voice = VoiceOf(mDragCell.row, mDragCell.step);
        if (voice < 0)
            return;
        if (mCurrentNote == std::make_pair(mDragCell.step, voice))
            return;
        mCurrentNoteChangedSignal(mDragCell.step, voice);
        return;
    }
    mCurrentNoteChangedSignal(-1, -1);
    for (const auto& [row, step] : mSelection)
    {
        const int voice = VoiceOf(static_cast<int>(row), static_cast<int>(step));
        const auto note = std::make_pair(static_cast<int>(step), voice);
        if (voice >= 0 && note != mCurrentNote)
            mCurrentNoteChangedSignal(note.first, note.second);
    }
}

void PianoRollWithFloatParams::SetEditedNote(int step, int voice)
{
    if (step == -1 && voice == -1)
    {
        mCurrentNote = {-1, -1};
        mEditedNote = {};
        ResetDragState();
        repaint();
        return;
    }
    if (step < 0 || voice < 0 || static_cast<uint32_t>(step) >= mSteps || static_cast<uint32_t>(voice) >= mIndices.voices)
        return;
    const int c = IntegerOf(mIndices.Pitch(static_cast<uint32_t>(step), static_cast<uint32_t>(voice)), mPitchValueCount - 1);
    if (c < 0 || c > mMaxPitch)
        return;
    const int row = mMaxPitch - c;
    mDragCell = {row, step};
    mStartLength = mNewLength = ValueAt(mLengths, row, step);
    mCurrentNote = {step, voice};
    mEditedNote = {row, step};
    repaint();
}

void PianoRollWithFloatParams::DragNoteValue(int row, int step, float delta)
{
    // Both value drags change the velocity.
    if (mParam2.IndexOf(row, step) < 0)
        return;
    if (mParam2Start == -1.0f)
        mParam2Start = ValueAt(mParam2, row, step);
    const int n = static_cast<int>(ValueAt(mLengths, row, step));
    if (n > 0)
    {
        const float v = std::clamp(mParam2Start + delta, 0.0f, 1.0f);
        for (int k = 0; k < n; ++k)
            SetValueAt(mParam2, row, step + k, v);
    }
    repaint();
}

juce::Colour PianoRollWithFloatParams::SaturationColour(juce::Colour steps, float v)
{
    const float amount = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    return juce::Colour::fromHSV(steps.getHue(), std::min(1.0f, (0.4f + 0.6f * amount) * steps.getSaturation()),
                                 steps.getBrightness(), steps.getAlpha());
}

juce::Colour PianoRollWithFloatParams::GetNoteColour(float v) const
{
    return SaturationColour(mColours.steps, v);
}

// ---- The velocity lane ---------------------------------------------------------------------------

std::unique_ptr<VelocityRollWithFloatParams> VelocityRollWithFloatParams::Create(const rapidxml::xml_node<char>& node,
                                                                                 const std::string& name, SShared& shared)
{
    FloatRollLayout layout = ReadFloatRollLayout(node, name, shared, false, "Velocity Roll");
    const ParamsIdx indices = ParamsIdx::For(layout.steps, layout.voices);
    auto lane = std::make_unique<VelocityRollWithFloatParams>(name, std::move(layout.attributes), kRows, layout.steps,
                                                              layout.voices, layout.options, indices);
    for (int index = 0; index < 9; ++index)
        if (!lane->IsBound(index))
            KORVANE_THROW("Velocity Roll : unable to find mandatory parameter : IsRunning, PositionPointerCurrentStep, "
                          "PositionPointerInStep, Pitch_Sx, Length_Sx, and Velocity_Sx");
    lane->ReadAttributes(node, layout.style, shared);
    lane->mOptions.maxStepsPerColumn = static_cast<int>(layout.voices);
    return lane;
}

VelocityRollWithFloatParams::VelocityRollWithFloatParams(const std::string& name,
                                                         ParamAttributesWithExpectedNames attributes, uint32_t rows,
                                                         uint32_t steps, uint32_t voices, SOptions options,
                                                         ParamsIdx indices)
    : PianoRoll(name, std::move(attributes), rows, steps, options), ISmartComponentListener(name), mName(name),
      mIndices(indices)
{
    mIndices.voices = std::max(1u, voices);
    RegisterSlot<void(int, int)>("SetEditedNote", e_void_int_int, [this](int step, int voice) { SetEditedNote(step, voice); });
    mLengths.Resize(rows, steps);
    mParam1.Resize(rows, steps);
    mParam2.Resize(rows, steps);
    std::fill(mParam1.values.begin(), mParam1.values.end(), 1.0f);
    std::fill(mParam2.values.begin(), mParam2.values.end(), 0.8f);
    RegisterSignal("CurentNoteChanged", e_void_int_int, &mCurrentNoteChangedSignal);
    mOptions.maxStepsPerColumn = static_cast<int>(mIndices.voices);
}

VelocityRollWithFloatParams::~VelocityRollWithFloatParams()
{
    ReleaseForwarded();
    for (auto& fader : mFaders)
        if (fader != nullptr)
            fader->RemoveListener(this);
}

void VelocityRollWithFloatParams::UpdateAfterChildrenLoading()
{
    const uint32_t steps = mSteps;
    mFaders.assign(static_cast<std::size_t>(steps) * mIndices.voices, FaderPointer());
    for (uint32_t s = 0; s < steps; ++s)
        for (uint32_t i = 0; i < mIndices.voices; ++i)
        {
            const std::string name = mName + "_Slider_S" + std::to_string(s) + "_I" + std::to_string(i);
            mFaders[static_cast<std::size_t>(s) * mIndices.voices + i] = dynamic_cast<ISlider*>(GetChildComponent(name, true));
        }
    if (std::any_of(mFaders.begin(), mFaders.end(), [](const FaderPointer& fader) { return fader == nullptr; }))
        throw CException("Missing sliders", "VelocityRollWithFloatParams", __LINE__);
    for (auto& fader : mFaders)
        fader->AddListener(this);
    for (uint32_t k = 0; k < mFaders.size(); ++k)
        UpdateFader(k);
}

void VelocityRollWithFloatParams::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    for (uint32_t k = 0; k < mFaders.size(); ++k)
        UpdateFader(k);
}

void VelocityRollWithFloatParams::UpdateViewFromModel(uint32_t paramId)
{
    const int found = IndexOfParam(paramId);
    if (found < 0)
        return;
    const auto b = static_cast<uint32_t>(found);
    IParameterController* controller = ControllerAtPosition(found);
    if (controller == nullptr)
        return;
    if (b <= mIndices.positionPointerInStep)
    {
        PianoRoll::UpdateViewFromModel(paramId);
        return;
    }
    if (b == mIndices.onOff)
        mOn = controller->GetValue() >= 0.5f;
    else if (b == mIndices.trackLength)
    {
        const float length = controller->GetNbDiscreteValues() > 0
                                 ? static_cast<float>(controller->GetDiscreteIndex() + 1)
                                 : std::round(std::clamp(controller->GetValue(), 0.0f, 1.0f) * static_cast<float>(mSteps - 1)) + 1.0f;
        std::fill(mTrackLengths.begin(), mTrackLengths.end(), length);
    }
    else if (b >= mIndices.firstPitch && b < mIndices.firstStepState)
        UpdateFader((b - mIndices.firstPitch) % (mIndices.firstLength - mIndices.firstPitch));
    else if (b >= mIndices.firstStepState && b < mIndices.trackLength)
    {
        // A step's state shows or hides the faders of all its voices.
        for (uint32_t v = 0; v < mIndices.voices; ++v)
            UpdateFader((b - mIndices.firstStepState) * mIndices.voices + v);
    }
    repaint();
}

void VelocityRollWithFloatParams::UpdateFader(uint32_t k)
{
    if (k >= mFaders.size() || mFaders[k] == nullptr)
        return;
    ISlider& fader = *mFaders[k];
    const uint32_t step = k / mIndices.voices;
    const uint32_t voice = k % mIndices.voices;
    const auto valueAt = [this](uint32_t index) { return ControllerAtPosition(static_cast<int>(index)); };
    const auto integerOf = [&](uint32_t index, int span) { return IntegerOfController(valueAt(index), span); };
    IParameterController* state = valueAt(mIndices.StepState(step));
    const int pitch = integerOf(mIndices.Pitch(step, voice), static_cast<int>(kRows));
    if (pitch > 127 || state == nullptr || state->GetValue() == 0.0f)
    {
        fader.Close();
        return;
    }
    fader.Open();
    IParameterController* velocity = valueAt(mIndices.Velocity(step, voice));
    // A fader without the fader look (a bar) takes the note colour as its foreground.
    const juce::Colour colour = GetNoteColour(velocity != nullptr ? velocity->GetValue() : 0.0f);
    SetFaderAttribute(fader, fader.GetAttributesMap().Find("fader-color") != nullptr ? "fader-color" : "fg-color", AttributeValue(colour));
    const int d = integerOf(mIndices.Length(step, voice), 127);
    const double notes = mOptions.lengthInHalfSteps ? 0.5 * (d + 1) : static_cast<double>(d + 1);
    const int width = static_cast<int>(static_cast<double>(getWidth()) * notes / static_cast<double>(std::max(1u, mSteps)));
    if (fader.getWidth() != width)
        fader.SetWidth(width);
}

void VelocityRollWithFloatParams::WriteToParameters()
{
    if (!IsBound(static_cast<int>(mIndices.trackLength)) || mTrackLengths.empty())
        return;
    const uint32_t id = mParamIds[mIndices.trackLength];
    IParameterController* controller = GetParamController(id);
    if (controller == nullptr)
        return;
    const bool open = mGesture->IsOpen();
    if (!open)
        mGesture->Begin({id});
    if (controller->GetDataSize() > 0)
    {
        if (controller->GetDataSize() == mTrackLengths.size() * sizeof(float))
            controller->SetData(mTrackLengths.data(), mTrackLengths.size() * sizeof(float), false);
    }
    else
    {
        const float v = mSteps == 1 ? 0.0f : (std::max(1.0f, mTrackLengths.front()) - 1.0f) / (static_cast<float>(mSteps) - 1.0f);
        if (controller->GetValue() != std::clamp(v, 0.0f, 1.0f))
            controller->SetValue(false, std::clamp(v, 0.0f, 1.0f));
    }
    if (!open)
        mGesture->End();
}

std::vector<uint32_t> VelocityRollWithFloatParams::GestureParams(bool withTrackLength) const
{
    if (!withTrackLength || !IsBound(static_cast<int>(mIndices.trackLength)))
        return {};
    return {mParamIds[mIndices.trackLength]};
}

juce::Colour VelocityRollWithFloatParams::GetNoteColour(float v) const
{
    return PianoRollWithFloatParams::SaturationColour(mColours.steps, v);
}

ISlider* VelocityRollWithFloatParams::GetFader(uint32_t step, uint32_t voice) const
{
    const std::size_t k = static_cast<std::size_t>(step) * mIndices.voices + voice;
    return voice < mIndices.voices && k < mFaders.size() ? mFaders[k].getComponent() : nullptr;
}

int VelocityRollWithFloatParams::IndexOfFader(const SmartComponent* component) const
{
    for (std::size_t k = 0; k < mFaders.size(); ++k)
        if (mFaders[k] != nullptr && mFaders[k].getComponent() == component)
            return static_cast<int>(k);
    return -1;
}

void VelocityRollWithFloatParams::SetEditedNote(int step, int voice)
{
    if (step == -1 && voice == -1)
    {
        ClearHighlights();
        return;
    }
    if (step < 0 || voice < 0 || static_cast<uint32_t>(step) >= mSteps || static_cast<uint32_t>(voice) >= mIndices.voices)
        return;
    HighlightFader(static_cast<uint32_t>(step), static_cast<uint32_t>(voice));
}

void VelocityRollWithFloatParams::ClearHighlights()
{
    for (const auto& [step, voice] : mHighlighted)
        if (ISlider* fader = GetFader(step, voice))
        {
            SetFaderAttribute(*fader, "fader-border-thickness", AttributeValue(0.0));
            fader->repaint();
        }
    mHighlighted.clear();
}

void VelocityRollWithFloatParams::HighlightFader(uint32_t step, uint32_t voice)
{
    ISlider* fader = GetFader(step, voice);
    if (fader == nullptr)
        return;
    SetFaderAttribute(*fader, "fader-border-color", AttributeValue(mColours.editedNote));
    SetFaderAttribute(*fader, "fader-border-thickness", AttributeValue(2.0));
    fader->toFront(false);
    fader->repaint();
    if (std::find(mHighlighted.begin(), mHighlighted.end(), std::make_pair(step, voice)) == mHighlighted.end())
        mHighlighted.emplace_back(step, voice);
}

void VelocityRollWithFloatParams::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    const int k = IndexOfFader(component);
    if (k < 0)
        return;
    const auto note = std::make_pair(static_cast<uint32_t>(k) / mIndices.voices, static_cast<uint32_t>(k) % mIndices.voices);
    if (std::find(mHighlighted.begin(), mHighlighted.end(), note) != mHighlighted.end())
        return;
    mCurrentNoteChangedSignal(-1, -1);
    mCurrentNoteChangedSignal(static_cast<int>(note.first), static_cast<int>(note.second));
    ClearHighlights();
    HighlightFader(note.first, note.second);
}

namespace
{
juce::MouseEvent MovedToFader(const juce::MouseEvent& e, juce::Component& target, juce::Point<float> position, juce::Point<float> down)
{
    return juce::MouseEvent(e.source, position, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY, &target,
                            &target, e.eventTime, down, e.mouseDownTime, e.getNumberOfClicks(), e.mouseWasDraggedSinceMouseDown());
}
} // namespace

void VelocityRollWithFloatParams::onSmartComponentMouseDown(SmartComponent* component, const juce::MouseEvent& event)
{
    if (mForwarding || dynamic_cast<ISlider*>(component) == nullptr)
        return;
    const juce::ScopedValueSetter<bool> forwarding(mForwarding, true);
    ReleaseForwarded();
    mFaderStartPoints.clear();
    for (const auto& [step, voice] : mHighlighted)
    {
        ISlider* fader = GetFader(step, voice);
        if (fader == nullptr || fader == component)
            continue;
        const uint32_t id = fader->GetCurrentParamId();
        const IParameterController* controller = fader->FindController(id);
        const float a = controller != nullptr ? fader->ToVisual(controller->GetValue()) : 0.0f;
        const auto c = fader->GetThumbBounds(a, 2.0f).getCentre();
        mFaderStartPoints.push_back(c);
        mForwarded.emplace_back(fader);
        fader->mouseDown(MovedToFader(event, *fader, c, c));
    }
}

void VelocityRollWithFloatParams::Forward(const juce::MouseEvent& event, int kind)
{
    const juce::ScopedValueSetter<bool> forwarding(mForwarding, true);
    const auto moved = event.position - event.mouseDownPosition;
    for (std::size_t j = 0; j < mForwarded.size() && j < mFaderStartPoints.size(); ++j)
    {
        ISlider* fader = mForwarded[j].getComponent();
        if (fader == nullptr)
            continue;
        const auto start = mFaderStartPoints[j];
        const auto e = MovedToFader(event, *fader, start + moved, start);
        if (kind == ISlider::kDrag)
            fader->mouseDrag(e);
        else
            fader->mouseUp(e);
    }
}

void VelocityRollWithFloatParams::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    if (mForwarding || dynamic_cast<ISlider*>(component) == nullptr)
        return;
    Forward(event, ISlider::kDrag);
}

void VelocityRollWithFloatParams::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event)
{
    if (mForwarding || dynamic_cast<ISlider*>(component) == nullptr)
        return;
    Forward(event, ISlider::kRelease);
    mForwarded.clear();
    mFaderStartPoints.clear();
}

void VelocityRollWithFloatParams::ReleaseForwarded()
{
    // A group drag whose release never came ends the gestures it opened.
    for (auto& fader : mForwarded)
        if (fader != nullptr)
            fader->CloseEdit();
    mForwarded.clear();
}

void VelocityRollWithFloatParams::visibilityChanged()
{
    PianoRoll::visibilityChanged();
    if (!isVisible())
        ReleaseForwarded();
}

void VelocityRollWithFloatParams::enablementChanged()
{
    PianoRoll::enablementChanged();
    if (!IsEnabledWithAncestors())
        ReleaseForwarded();
}

void VelocityRollWithFloatParams::onSmartComponentDeleted(SmartComponent* component)
{
    for (auto& fader : mFaders)
        if (fader.getComponent() == component)
            fader = nullptr;
}

} // namespace Korvane::JuceKorvaneLib
