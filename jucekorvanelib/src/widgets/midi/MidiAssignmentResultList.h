#pragma once
// The MIDI page's table of controller assignments and its header: one row per CC slot of the
// current configuration (or, in controller-edit mode, per editable slot of the current layout),
// edited in place; every edit goes to the assignment manager and the rows follow its notices.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Midi/MidiConfigManager.h"
#include "widgets/lists/ResultList.h"
#include "widgets/lists/ResultListHeader.h"
#include "widgets/midi/MidiAssignmentCells.h"

#include <rapidxml.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class IMidiAssignmentManager;
class IPresetManager;
namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

/// The look of the range cells and the side the list edits, read from the list's element (then
/// its predefined style).
struct MidiAssignmentListStyle
{
    int32_t sliderMargin = 0;
    juce::Colour sliderEmptyColour, sliderFillColour, sliderBorderColour;
    float sliderBorderThickness = 0.0f;
    juce::Colour sliderTextColour;
    float sliderBackgroundTransparency = 0.0f;
    /// Set: the list shows and edits the current layout of the controller model.
    bool layoutFlag = false;
};

/// Reads the style; throws CException naming the attribute for a missing one.
MidiAssignmentListStyle ReadMidiAssignmentListStyle(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared);

/// The columns "Ch", "CC", "Control", "Min", "Max": titles, width fractions, justifications.
struct MidiAssignmentColumn
{
    const char* title;
    float width;
    int headerJustification;
    int rowJustification;
};
const std::array<MidiAssignmentColumn, 5>& GetMidiAssignmentColumns();

/// "midiassignmentresultlistheader": the titles of the five columns.
class MidiAssignmentResultListHeader : public ResultListHeader
{
public:
    MidiAssignmentResultListHeader(const std::string& name, const SResultListInfos& infos);
    static std::unique_ptr<MidiAssignmentResultListHeader> Create(const rapidxml::xml_node<char>& node,
                                                                 const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
};

/// "midiassignmentresultlist". Rows come ordered by channel, then controller number. Menus and
/// the parameter chooser do not wait: their answers act on the (parameter, channel, controller)
/// they were opened for, found again when they come, and nothing happens when the list is gone.
/// Rows waiting for fresh cells, and selections kept across a rebuild, are remembered by their
/// slot, never by index. In a scrolling viewport only the rows in view (and one row either side)
/// carry cells: a row leaving the view hands its cells to the row coming into it, and rows
/// without cells draw their texts like the others. The GUI must hold a Button "Midi Assign From
/// List". Message thread.
class MidiAssignmentResultList : public SRows<MidiAssignmentRow>,
                                 public ResultList,
                                 public DeclarativeUI::IViewControlled,
                                 public MidiConfigManager::IListener,
                                 public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kPendingTimer = 2;
    static constexpr int kPendingPeriodMs = 50;
    /// A slot of the list: controller number and channel.
    struct Slot
    {
        int32_t cc = -1;
        int32_t channel = -1;
        bool operator==(const Slot& o) const { return cc == o.cc && channel == o.channel; }
    };

    MidiAssignmentResultList(const std::string& name, const SResultListInfos& infos, IPresetManager* presetManager,
                             IMidiAssignmentManager& manager, DeclarativeUI::IParameterControllerGenerator* generator,
                             const MidiAssignmentListStyle& style);
    ~MidiAssignmentResultList() override;

    static std::unique_ptr<MidiAssignmentResultList> Create(const rapidxml::xml_node<char>& node,
                                                           const std::string& name, DeclarativeUI::SShared& shared,
                                                           DeclarativeUI::UIBuilder& builder);

    /// Rebuilds every row from the current configuration (or layout); the selection keeps the
    /// slots that are still listed.
    void BuildRows();
    /// Builds the parameter chooser (the MIDI-assignable parameters of part 0, texts
    /// "<descriptor><name>") and shows it; `chosen` receives the parameter id later, only when
    /// the list still exists and something was chosen.
    void ChooseParameter(std::function<void(int32_t paramId)> chosen);
    /// The chooser's menu and the parameter of each item id (from 1).
    juce::PopupMenu BuildParameterMenu(std::vector<int32_t>& itemParams);
    /// Takes the selected rows' assignments away (only their own slots) and drops the rows.
    void DeleteSelectedRows();
    /// Moves the assignment of a slot to another (channel cell, CC cell): what held the target
    /// slot leaves it, the range comes along. The row stays, blanked, until the move's notice
    /// rebuilds it.
    void MoveAssignment(Slot from, Slot to);

    MidiAssignmentRow BuildRow(std::unique_ptr<DeclarativeUI::IParameterController> controller,
                               const MidiAssignmentConfig& config, int32_t channel, int32_t cc, int y);
    /// A row kept for its slot: the parameter's controller (a new one when the slot now drives
    /// another parameter, its cells renamed after it) and the range from the configuration.
    void ReuseRow(MidiAssignmentRow& row, int32_t paramId, const MidiAssignmentConfig& config);
    void PlaceRangeSlider(MidiMinMaxSlider& slider, int column, int y);
    /// Gives cells to the assigned rows in view that have none (cells that left the view first,
    /// new ones when there are none) and takes them from the rows out of view, except from a row
    /// whose cell is being edited.
    void UpdateCellsInView();
    /// The rows that carry cells now: [first, last); every row without a scrolling viewport.
    std::pair<int, int> GetRowsWithCellsRange() const;
    void PlaceChannelAndCCCells(MidiAssignementChannel& channel, MidiAssignementCC& cc, int y);

    const std::vector<MidiAssignmentRow>& GetRows() const { return mRows; }
    const MidiAssignmentListStyle& GetStyle() const { return mStyle; }
    IMidiAssignmentManager& GetManager() const { return mManager; }
    bool IsLayoutList() const { return mStyle.layoutFlag; }
    /// The row index of a slot, or -1.
    int FindRow(Slot slot) const;
    bool HasPendingRow() const { return !mPending.empty(); }
    /// The row menu of row r (for a right click): items 1 "Absolute", 2 "Relative", 3 "Delete",
    /// 4 "Change Parameter" (one row selected only). Its answer goes to ApplyRowMenuChoice.
    juce::PopupMenu BuildRowMenu(int row);
    void ApplyRowMenuChoice(int choice, int32_t paramId, Slot slot);

    // ISRows
    std::string GetRowText(int row, int column) const override;
    void OnRowsChanged() override {}
    /// The cell text of a row (column above 4 throws CException).
    std::string GetCellText(int row, int column) const;

    // SmartComponent, juce::Component, ResultList
    void InitAfterAllGUILoaded() override;
    void SetShown(bool shown) override;
    void UpdateLayout() override;
    void moved() override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void OnRowEvent(int kind, int row, int x, const juce::ModifierKeys& modifiers) override;
    void timerCallback(int timerId) override;

    // IViewControlled
    void UpdateViewFromModel(uint32_t) override {}

    // MidiConfigManager::IListener
    void OnMIDIConfigChanged() override;
    void OnParamSelectedForAssignment(int32_t paramId, bool layout) override;
    void OnCCAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, bool layout, float min,
                               float max) override;
    void OnCCRangeChanged(int32_t controller, int32_t channel, bool layout, float min, float max) override;
    void OnMIDIConfigEvent() override {}
    void OnMIDILayoutChanged() override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    struct Pending
    {
        std::unique_ptr<DeclarativeUI::IParameterController> controller;
        int32_t paramId = -1;
        Slot slot;
    };
    /// The four cells of a row, kept while they are in no row's use.
    struct CellSet
    {
        std::unique_ptr<MidiMinMaxSlider> minSlider, maxSlider;
        std::unique_ptr<MidiAssignementChannel> channelCell;
        std::unique_ptr<MidiAssignementCC> ccCell;
    };
    /// A row without cells.
    MidiAssignmentRow MakeRow(std::unique_ptr<DeclarativeUI::IParameterController> controller,
                              const MidiAssignmentConfig& config, int32_t channel, int32_t cc);
    void CreateCells(MidiAssignmentRow& row, int y);
    /// The cells named after the row's parameter and pointed at its slot and controller.
    void AttachCells(MidiAssignmentRow& row, CellSet cells, int y);
    /// The row's four cells, hidden (the row must have all four).
    static CellSet TakeCells(MidiAssignmentRow& row);
    static bool IsBeingEdited(const MidiAssignmentRow& row);
    void SelectRow(int row, bool scroll);
    void ScrollToShow(int row);
    void SelectSlots(const std::vector<Slot>& slots);
    std::vector<Slot> SelectedSlots() const;
    void RemoveRowsWithoutController(bool keepKept);
    void PlaceCells();

    IPresetManager* mPresetManager;
    IMidiAssignmentManager& mManager;
    Button* mAssignFromListButton = nullptr;
    DeclarativeUI::IParameterControllerGenerator* mControllerGenerator;
    MidiAssignmentListStyle mStyle;
    /// The rows whose slot changed, in the order of the notices, waiting for the tick.
    std::vector<Pending> mPending;
    bool mInRowEvent = false;
    /// The slot a move is taking away: its row is blanked, its cells kept.
    std::optional<Slot> mMoving;
    /// Cells that left the view, hidden until a row coming into view takes them.
    std::vector<CellSet> mSpareCells;
    bool mUpdatingCells = false;
};
} // namespace Korvane::JuceKorvaneLib
