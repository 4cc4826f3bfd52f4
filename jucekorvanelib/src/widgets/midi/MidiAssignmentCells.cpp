#include "widgets/midi/MidiAssignmentCells.h"

#include "Midi/IMidiAssignmentManager.h"
#include "widgets/MenuRunner.h"
#include "widgets/WidgetGuard.h"
#include "widgets/midi/MidiAssignmentResultList.h"

#include <math/mapping/IPotardMapping.h>
#include <math/mapping/PotardMappingUtils.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
namespace
{
TextBox::STextBoxAttribute PlainTextBox()
{
    TextBox::STextBoxAttribute attributes;
    attributes.mEditable = true;
    // Typed where it is shown, under the column's centred header.
    attributes.mJustifyTextEditor = true;
    return attributes;
}
} // namespace

MidiAssignementChannel::MidiAssignementChannel(const std::string& name, MidiAssignmentResultList& list,
                                               IMidiAssignmentManager* manager, int32_t cc, int32_t channel,
                                               bool layout)
    : MidiAssignementWidgetBase(manager, cc, channel, layout), SmartComponent(name), mList(&list)
{
}

void MidiAssignementChannel::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (isMouseOver(true) && GetHoverColour() != juce::Colour(kUnsetColour))
        g.fillAll(GetHoverColour());
}

void MidiAssignementChannel::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    if (!isEnabled() || mList == nullptr || !mList->isEnabled() || mCC < 0)
        return;
    juce::PopupMenu menu;
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem(channel, std::to_string(channel), true, false);
    // The row may be rebuilt while the menu is open: the answer acts on the slot it was opened for.
    const MidiAssignmentResultList::Slot from {mCC, mChannel};
    juce::Component::SafePointer<MidiAssignmentResultList> list = mList;
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withTargetComponent(this), [list, from](int chosen) {
        if (list == nullptr || chosen <= 0 || chosen > 16 || chosen == from.channel + 1)
            return;
        RunWidgetGuarded("midi assignment list", list->GetComponentName(), "channel change",
                         [&] { list->MoveAssignment(from, {from.cc, chosen - 1}); });
    });
}

MidiAssignementCC::MidiAssignementCC(const std::string& name, MidiAssignmentResultList& list,
                                     IMidiAssignmentManager* manager, int32_t cc, int32_t channel, bool layout)
    : MidiAssignementWidgetBase(manager, cc, channel, layout), TextBox(name, PlainTextBox()), mList(&list)
{
    mCommittedText = std::to_string(cc);
    // Centred under the "CC" header, as the other columns' values are under theirs.
    mJustification = juce::Justification::centred;
    SetTextBoxText(mCommittedText);
}

void MidiAssignementCC::Commit()
{
    ApplyEditorText();
    const std::string typed = GetEditorText().toStdString();
    // Text that holds no number (emptied, or letters the cell's filter took out) is no controller:
    // the cell keeps its own.
    if (typed.empty() || std::isdigit(static_cast<unsigned char>(typed.front())) == 0)
    {
        SetTextBoxText(mCommittedText);
        return;
    }
    mCommittedText = typed;
    const std::string digits = mCommittedText.substr(0, 3);
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    const int32_t cc = static_cast<int32_t>(std::clamp<long>(number, 0, 127));
    mCommittedText = std::to_string(cc);
    SetTextBoxText(mCommittedText);
    if (cc == mCC || mCC < 0 || mList == nullptr || mLayoutFlag)
        return;
    MidiAssignementWidgetBase::mEditing = true;
    const MidiAssignmentResultList::Slot from {mCC, mChannel};
    juce::Component::SafePointer<MidiAssignmentResultList> list = mList;
    juce::Component::SafePointer<juce::Component> self(this);
    RunWidgetGuarded("midi assignment list", list->GetComponentName(), "controller change",
                     [&] { list->MoveAssignment(from, {cc, from.channel}); });
    if (self != nullptr)
    {
        mCC = cc;
        MidiAssignementWidgetBase::mEditing = false;
    }
}

void MidiAssignementCC::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    TextBox::textEditorReturnKeyPressed(editor);
    Commit();
}

void MidiAssignementCC::textEditorFocusLost(juce::TextEditor& editor)
{
    TextBox::textEditorFocusLost(editor);
    if (GetEditorText().toStdString() != mCommittedText)
        Commit();
}

void MidiAssignementCC::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    TextBox::textEditorEscapeKeyPressed(editor);
    ShowEditorText(juce::String(mCommittedText), true);
}

MidiMinMaxSlider::MidiMinMaxSlider(const std::string& name, IMidiAssignmentManager* manager,
                                   DeclarativeUI::IParameterController* controller, int32_t cc, int32_t channel,
                                   bool isMax, bool layout)
    : IUncontrolledSlider(name), mManager(manager), mParamController(controller), mCC(cc), mChannel(channel),
      mIsMax(isMax), mLayoutFlag(layout)
{
    mBipolar = false;
    mOrientation = 0;
    mDragValue = -1.0f;
}

std::pair<float, float> MidiMinMaxSlider::ReadRange() const
{
    int32_t paramId = -1;
    float min = 0.0f, max = 1.0f;
    bool relative = false;
    int32_t takeover = 0;
    if (mManager == nullptr)
        return {min, max};
    if (mLayoutFlag)
        mManager->GetCurrentMIDIConfig(true).FindCCAssignment(mCC, mChannel, paramId, min, max, relative, takeover);
    else
        mManager->GetCCAssignment(mCC, mChannel, false, paramId, min, max, relative, takeover);
    if (paramId == -1 && min == 0.0f && max == 0.0f)
        max = 1.0f;
    return {min, max};
}

void MidiMinMaxSlider::UpdateFromConfig()
{
    const auto [min, max] = ReadRange();
    mPosition = mIsMax ? max : min;
    SetText(FormatRangeValue());
    repaint();
}

void MidiMinMaxSlider::SetValue(float value)
{
    // One place clamps what a drag writes; NaN is refused.
    if (!(value == value))
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    const auto [min, max] = ReadRange();
    if (mManager != nullptr)
    {
        if (mIsMax)
            mManager->SetCCRange(mCC, mChannel, mLayoutFlag, min, value);
        else
            mManager->SetCCRange(mCC, mChannel, mLayoutFlag, value, max);
    }
    mPosition = value;
    SetText(FormatRangeValue());
}

std::string MidiMinMaxSlider::FormatRangeValue() const
{
    if (mParamController == nullptr)
        return {};
    const DeclarativeUI::SValueMapping mapping = mParamController->GetValueMapping();
    float v = mPosition;
    if (mapping.inverted)
        v = 1.0f - v;
    v = std::max(std::min(v, 1.0f), 0.0f);
    float m = mapping.curve != nullptr ? mapping.curve->Map(v) : v;
    if (!mapping.curveGivesDisplayValues)
        m = mapping.min + (mapping.max - mapping.min) * m;
    return MappingTools::FloatToString(mapping.decimals, m) + mParamController->GetUnit();
}

MidiAssignmentRow& MidiAssignmentRow::operator=(MidiAssignmentRow&& other) noexcept
{
    if (this == &other)
        return *this;
    DestroyCells();
    mParamController = std::move(other.mParamController);
    mParamId = other.mParamId;
    mChannel = other.mChannel;
    mCC = other.mCC;
    mMin = other.mMin;
    mMax = other.mMax;
    mKept = other.mKept;
    mMinSlider = std::move(other.mMinSlider);
    mMaxSlider = std::move(other.mMaxSlider);
    mChannelCell = std::move(other.mChannelCell);
    mCCCell = std::move(other.mCCCell);
    return *this;
}

MidiAssignmentRow::~MidiAssignmentRow()
{
    DestroyCells();
    mParamController.reset();
}

void MidiAssignmentRow::DestroyCells()
{
    mCCCell.reset();
    mChannelCell.reset();
    mMaxSlider.reset();
    mMinSlider.reset();
}

std::string MidiAssignmentRow::GetText(int column) const
{
    switch (column)
    {
    case 0:
        return mChannel == -1 ? "-" : std::to_string(mChannel + 1);
    case 1:
        return mCC == -1 ? "-" : std::string();
    case 2:
        return mParamController ? mParamController->GetLeadingText() + mParamController->GetDisplayName()
                                : std::string();
    default:
        return {};
    }
}
} // namespace Korvane::JuceKorvaneLib
