#pragma once
// One row of the MIDI assignment list and the cells that edit it in place: the channel menu, the
// controller number, and the two ends of the range.

#include "DeclarativeUI/IParameterController.h"
#include "widgets/sliders/IUncontrolledSlider.h"
#include "widgets/text/TextBox.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IMidiAssignmentManager;
class MidiAssignmentResultList;

/// What the cells of a row share: the slot they edit and the list's side (configuration or
/// layout). mEditing is raised while a cell's own change goes to the manager.
class MidiAssignementWidgetBase
{
public:
    MidiAssignementWidgetBase(IMidiAssignmentManager* manager, int32_t cc, int32_t channel, bool layout)
        : mManager(manager), mCC(cc), mChannel(channel), mLayoutFlag(layout)
    {
    }

    IMidiAssignmentManager* mManager;
    int32_t mCC;
    int32_t mChannel;
    bool mEditing = false;
    bool mLayoutFlag;
};

/// The "Ch" cell: a release opens a menu of the 16 channels; the choice moves the row's
/// assignment to that channel (through the list, on the values the menu was opened for: the row
/// may be gone when the answer comes). Disabled in controller-edit mode.
class MidiAssignementChannel : public MidiAssignementWidgetBase, public DeclarativeUI::SmartComponent
{
public:
    MidiAssignementChannel(const std::string& name, MidiAssignmentResultList& list, IMidiAssignmentManager* manager,
                           int32_t cc, int32_t channel, bool layout);
    void mouseUp(const juce::MouseEvent& e) override;
    void PaintContent(juce::Graphics& g) override;

private:
    juce::Component::SafePointer<MidiAssignmentResultList> mList;
};

/// The "CC" cell: at most three digits; Return or a focus loss commits (clamped to 0..127, an
/// empty text reads 0) and moves the row's assignment to that controller; Escape brings back the
/// last accepted number. Read-only in controller-edit mode.
class MidiAssignementCC : public MidiAssignementWidgetBase, public TextBox
{
public:
    MidiAssignementCC(const std::string& name, MidiAssignmentResultList& list, IMidiAssignmentManager* manager,
                      int32_t cc, int32_t channel, bool layout);
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    /// Commits the shown text.
    void Commit();

    std::string mCommittedText;

private:
    juce::Component::SafePointer<MidiAssignmentResultList> mList;
};

/// "Min" or "Max": dragged up and down over the end of the assignment's range (0..1, stored by the
/// manager in steps of 1/127); shows the parameter's value at its position with its unit.
class MidiMinMaxSlider : public IUncontrolledSlider
{
public:
    MidiMinMaxSlider(const std::string& name, IMidiAssignmentManager* manager,
                     DeclarativeUI::IParameterController* controller, int32_t cc, int32_t channel, bool isMax,
                     bool layout);
    /// Reads the end from the manager (absent slot: 0 and 1).
    void UpdateFromConfig();
    /// The parameter's value at the position, with its unit; empty without controller.
    std::string FormatRangeValue() const;
    float GetValue() const override { return mPosition; }
    void SetValue(float value) override;
    /// The current (min, max) of the slot.
    std::pair<float, float> ReadRange() const;

    IMidiAssignmentManager* mManager;
    DeclarativeUI::IParameterController* mParamController;
    int32_t mCC;
    int32_t mChannel;
    bool mIsMax;
    bool mLayoutFlag;

private:
    float mPosition = 0.0f;
};

/// One row: the assignment shown (parameter, slot, range) and its four cells. Moved, never
/// copied; the cells and the controller die with the row (CC cell first, controller last).
class MidiAssignmentRow
{
public:
    MidiAssignmentRow() = default;
    MidiAssignmentRow(MidiAssignmentRow&&) noexcept = default;
    MidiAssignmentRow& operator=(MidiAssignmentRow&& other) noexcept;
    virtual ~MidiAssignmentRow();

    /// The text of a column (the list's GetCellText).
    std::string GetText(int column) const;
    bool HasController() const { return mCC >= 0; }
    /// Destroys the cells (CC, channel, max, min).
    void DestroyCells();

    std::unique_ptr<DeclarativeUI::IParameterController> mParamController;
    int32_t mParamId = -1;
    int32_t mChannel = -1;
    int32_t mCC = -1;
    float mMin = 0.0f;
    float mMax = 0.0f;
    bool mKept = false;
    std::unique_ptr<MidiMinMaxSlider> mMinSlider;
    std::unique_ptr<MidiMinMaxSlider> mMaxSlider;
    std::unique_ptr<MidiAssignementChannel> mChannelCell;
    std::unique_ptr<MidiAssignementCC> mCCCell;
};
} // namespace Korvane::JuceKorvaneLib
