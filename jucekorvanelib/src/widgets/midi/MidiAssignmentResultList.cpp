#include "widgets/midi/MidiAssignmentResultList.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "Midi/IMidiAssignmentManager.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/XMLUtils.h"
#include "widgets/GuiRoot.h"
#include "widgets/MenuRunner.h"
#include "widgets/WidgetGuard.h"
#include "widgets/buttons/Button.h"
#include "widgets/midi/MidiWidgetNames.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;
namespace MidiNames = MidiWidgetNames;

namespace
{
constexpr float kRangeStep = 1.0f / 127.0f;

juce::Colour RequiredColour(std::string_view name, const rapidxml::xml_node<char>& node,
                            const rapidxml::xml_node<char>* style, DeclarativeUI::SShared& shared,
                            const std::string& component)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    if (attribute == nullptr)
        KORVANE_THROW(component + ": Attribute (" + std::string(name) + ") required not defined");
    return AColour::GetColourFromAttribute(attribute, shared);
}

/// The rows of a configuration side, by channel then controller number.
template <typename Fn>
void ForEachListedSlot(const MidiAssignmentConfig& config, bool layout, Fn&& fn)
{
    for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        {
            const auto found = config.ccAssignments.find(MidiAssignmentConfig::CCKey(cc, channel));
            if (found == config.ccAssignments.end() || (layout && !found->second.editable))
                continue;
            fn(found->second, channel, cc);
        }
}
} // namespace

MidiAssignmentListStyle ReadMidiAssignmentListStyle(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared)
{
    const std::string component(node.name(), node.name_size());
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(
        node.first_attribute(MidiNames::kPredefinedStyle.data(), MidiNames::kPredefinedStyle.size()), shared);
    MidiAssignmentListStyle result;
    result.sliderMargin = XMLUtils::ReadRequiredBoundedIntAttribute<int32_t>(
        MidiNames::kSliderMargin, &node, style, shared.mNumericConstants, std::numeric_limits<int32_t>::max(), component);
    result.sliderEmptyColour = RequiredColour(MidiNames::kSliderEmptyColor, node, style, shared, component);
    result.sliderFillColour = RequiredColour(MidiNames::kSliderFillColor, node, style, shared, component);
    result.sliderBorderColour = RequiredColour(MidiNames::kSliderBorderColor, node, style, shared, component);
    result.sliderBorderThickness = XMLUtils::ReadRequiredFloatAttribute(
        MidiNames::kSliderBorderThickness, &node, style, shared.mNumericConstants, std::numeric_limits<float>::max(),
        component);
    result.sliderTextColour = RequiredColour(MidiNames::kSliderTextColor, node, style, shared, component);
    result.sliderBackgroundTransparency = XMLUtils::ReadRequiredFloatAttribute(
        MidiNames::kSliderBackgroundTransparency, &node, style, shared.mNumericConstants,
        std::numeric_limits<float>::max(), component);
    if (const auto* edit = XMLUtils::FindAttributeWithFallback(MidiNames::kControllerEditMode, &node, style))
        result.layoutFlag = XmlTools::GetBoolAttribute(edit, component, shared.mNumericConstants);
    return result;
}

const std::array<MidiAssignmentColumn, 5>& GetMidiAssignmentColumns()
{
    using J = juce::Justification;
    static const std::array<MidiAssignmentColumn, 5> columns {{
        {"Ch", 0.1f, J::centred, J::centred},
        {"CC", 0.15f, J::centred, J::centred},
        {"Control", 0.35f, J::centredLeft, J::centredLeft},
        {"Min", 0.2f, J::centredLeft, J::centred},
        {"Max", 0.2f, J::centredLeft, J::centred},
    }};
    return columns;
}

// ----- Header -----

MidiAssignmentResultListHeader::MidiAssignmentResultListHeader(const std::string& name, const SResultListInfos& infos)
    : ResultListHeader(name, infos)
{
    std::vector<SResultListColumn>& columns = GetColumns();
    columns.clear();
    for (const MidiAssignmentColumn& c : GetMidiAssignmentColumns())
    {
        SResultListColumn column;
        column.title = c.title;
        column.values = {c.title};
        column.widthFraction = c.width;
        column.textInsetFraction = 0.0f;
        column.justification = c.headerJustification;
        columns.push_back(column);
    }
    mDisplayTitle = false;
}

std::unique_ptr<MidiAssignmentResultListHeader> MidiAssignmentResultListHeader::Create(
    const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared)
{
    SResultListInfos infos;
    ReadResultListAttributes(infos, node, name, shared);
    return std::make_unique<MidiAssignmentResultListHeader>(name, infos);
}

// ----- List -----

MidiAssignmentResultList::MidiAssignmentResultList(const std::string& name, const SResultListInfos& infos,
                                                   IPresetManager* presetManager, IMidiAssignmentManager& manager,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   const MidiAssignmentListStyle& style)
    : ResultList(name, infos, *this),
      IViewControlled(generator, manager.GetAssignmentChangedParamIds(), this),
      ISmartComponentListener(name + "_Listener"),
      mPresetManager(presetManager),
      mManager(manager),
      mControllerGenerator(generator),
      mStyle(style)
{
    mRows.emplace_back();
    mManager.AddListener(this);
    mColumns.clear();
    for (const MidiAssignmentColumn& c : GetMidiAssignmentColumns())
    {
        SResultListColumn column;
        column.widthFraction = c.width;
        column.textInsetFraction = 0.0f;
        column.justification = c.rowJustification;
        mColumns.push_back(column);
    }
    mDeleteKeyEnabled = !mStyle.layoutFlag;
    mExtraRows = 0;
    // The pending timer runs only while a row waits for its rebuild (see the notice below).
}

MidiAssignmentResultList::~MidiAssignmentResultList()
{
    if (mAssignFromListButton != nullptr)
        mAssignFromListButton->RemoveListener(this);
    mManager.RemoveListener(this);
    stopTimer(kPendingTimer);
    mPending.clear();
    mSpareCells.clear();
    mRows.clear();
}

std::unique_ptr<MidiAssignmentResultList> MidiAssignmentResultList::Create(const rapidxml::xml_node<char>& node,
                                                                           const std::string& name,
                                                                           DeclarativeUI::SShared& shared,
                                                                           DeclarativeUI::UIBuilder& builder)
{
    SResultListInfos infos;
    ReadResultListAttributes(infos, node, name, shared);
    const MidiAssignmentListStyle style = ReadMidiAssignmentListStyle(node, shared);
    IMidiAssignmentManager* manager = builder.GetMidiAssignmentManager();
    if (manager == nullptr)
        manager = BasicMidiAssignmentManager::GetInstance();
    IPresetManager* presets = builder.GetPresetManager() != nullptr ? builder.GetPresetManager() : shared.mPresetManager;
    return std::make_unique<MidiAssignmentResultList>(name, infos, presets, *manager, shared.mGenerator, style);
}

std::string MidiAssignmentResultList::GetCellText(int row, int column) const
{
    if (column > 4)
        KORVANE_THROW("Out of bound column index in MidiAssignmentResultList");
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return {};
    return mRows[static_cast<std::size_t>(row)].GetText(column);
}

std::string MidiAssignmentResultList::GetRowText(int row, int column) const
{
    return column > 4 ? std::string() : GetCellText(row, column);
}

int MidiAssignmentResultList::FindRow(Slot slot) const
{
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].mCC == slot.cc && mRows[i].mChannel == slot.channel)
            return static_cast<int>(i);
    return -1;
}

std::vector<MidiAssignmentResultList::Slot> MidiAssignmentResultList::SelectedSlots() const
{
    std::vector<Slot> slots;
    for (const int row : mSelection)
        if (row >= 0 && row < static_cast<int>(mRows.size()) && mRows[static_cast<std::size_t>(row)].HasController())
            slots.push_back({mRows[static_cast<std::size_t>(row)].mCC, mRows[static_cast<std::size_t>(row)].mChannel});
    return slots;
}

void MidiAssignmentResultList::SelectSlots(const std::vector<Slot>& slots)
{
    std::vector<int> rows;
    for (const Slot& slot : slots)
    {
        const int row = FindRow(slot);
        if (row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    mSelection = rows;
}

void MidiAssignmentResultList::SelectRow(int row, bool scroll)
{
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return;
    AddToSelection(row);
    if (scroll)
        ScrollToShow(row);
}

void MidiAssignmentResultList::ScrollToShow(int row)
{
    if (auto* viewport = GetScrollViewport())
    {
        const int h = GetRowHeight();
        const int y = row < static_cast<int>(mRows.size()) ? row * h : 0;
        const auto area = juce::Rectangle<int>(0, y, getWidth(), 3 * h);
        const auto inView = viewport->getLocalArea(this, area);
        const auto viewArea = viewport->getViewArea();
        if (!viewArea.contains(viewport->getViewArea().withPosition(inView.getPosition()).withSize(1, 1)))
            viewport->setViewPosition(0, y);
    }
}

MidiAssignmentRow MidiAssignmentResultList::BuildRow(std::unique_ptr<IParameterController> controller,
                                                     const MidiAssignmentConfig& config, int32_t channel, int32_t cc,
                                                     int y)
{
    MidiAssignmentRow row = MakeRow(std::move(controller), config, channel, cc);
    // A row out of view gets its cells when it comes into view.
    const int h = GetRowHeight();
    const int index = h > 0 ? y / h : 0;
    const auto [first, last] = GetRowsWithCellsRange();
    if (index >= first && index < last)
        CreateCells(row, y);
    return row;
}

MidiAssignmentRow MidiAssignmentResultList::MakeRow(std::unique_ptr<IParameterController> controller,
                                                    const MidiAssignmentConfig& config, int32_t channel, int32_t cc)
{
    MidiAssignmentRow row;
    const auto found = config.ccAssignments.find(MidiAssignmentConfig::CCKey(cc, channel));
    row.mMin = found != config.ccAssignments.end() ? found->second.min * kRangeStep : 0.0f;
    row.mMax = found != config.ccAssignments.end() ? found->second.max * kRangeStep : 1.0f;
    row.mParamId = controller ? static_cast<int32_t>(controller->GetParamId()) : -1;
    row.mChannel = channel;
    row.mCC = cc;
    row.mParamController = std::move(controller);
    return row;
}

void MidiAssignmentResultList::CreateCells(MidiAssignmentRow& row, int y)
{
    const std::string id = std::to_string(row.mParamId);
    IParameterController* controller = row.mParamController.get();
    row.mMinSlider = std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Min_Slider", &mManager, controller, row.mCC,
                                                        row.mChannel, false, mStyle.layoutFlag);
    row.mMinSlider->UpdateFromConfig();
    PlaceRangeSlider(*row.mMinSlider, 3, y);
    row.mMaxSlider = std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Max_Slider", &mManager, controller, row.mCC,
                                                        row.mChannel, true, mStyle.layoutFlag);
    row.mMaxSlider->UpdateFromConfig();
    PlaceRangeSlider(*row.mMaxSlider, 4, y);
    row.mChannelCell = std::make_unique<MidiAssignementChannel>("Channel_Selector_" + id, *this, &mManager, row.mCC,
                                                                row.mChannel, mStyle.layoutFlag);
    row.mCCCell = std::make_unique<MidiAssignementCC>("CC_Selector_" + id, *this, &mManager, row.mCC, row.mChannel,
                                                      mStyle.layoutFlag);
    PlaceChannelAndCCCells(*row.mChannelCell, *row.mCCCell, y);
}

void MidiAssignmentResultList::AttachCells(MidiAssignmentRow& row, CellSet cells, int y)
{
    const std::string id = std::to_string(row.mParamId);
    for (MidiMinMaxSlider* slider : {cells.minSlider.get(), cells.maxSlider.get()})
    {
        slider->SetName("Param_" + id + (slider->mIsMax ? "_Max_Slider" : "_Min_Slider"));
        slider->mParamController = row.mParamController.get();
        slider->mCC = row.mCC;
        slider->mChannel = row.mChannel;
        slider->UpdateFromConfig();
    }
    cells.channelCell->SetName("Channel_Selector_" + id);
    cells.channelCell->mCC = row.mCC;
    cells.channelCell->mChannel = row.mChannel;
    cells.channelCell->mEditing = false;
    cells.ccCell->SetName("CC_Selector_" + id);
    cells.ccCell->mCC = row.mCC;
    cells.ccCell->mChannel = row.mChannel;
    cells.ccCell->MidiAssignementWidgetBase::mEditing = false;
    cells.ccCell->mCommittedText = std::to_string(row.mCC);
    cells.ccCell->SetTextBoxText(cells.ccCell->mCommittedText);
    row.mMinSlider = std::move(cells.minSlider);
    row.mMaxSlider = std::move(cells.maxSlider);
    row.mChannelCell = std::move(cells.channelCell);
    row.mCCCell = std::move(cells.ccCell);
    PlaceRangeSlider(*row.mMinSlider, 3, y);
    PlaceRangeSlider(*row.mMaxSlider, 4, y);
    PlaceChannelAndCCCells(*row.mChannelCell, *row.mCCCell, y);
}

MidiAssignmentResultList::CellSet MidiAssignmentResultList::TakeCells(MidiAssignmentRow& row)
{
    CellSet cells {std::move(row.mMinSlider), std::move(row.mMaxSlider), std::move(row.mChannelCell),
                   std::move(row.mCCCell)};
    cells.minSlider->setVisible(false);
    cells.maxSlider->setVisible(false);
    cells.channelCell->setVisible(false);
    cells.ccCell->setVisible(false);
    return cells;
}

bool MidiAssignmentResultList::IsBeingEdited(const MidiAssignmentRow& row)
{
    return (row.mCCCell && (row.mCCCell->MidiAssignementWidgetBase::mEditing || row.mCCCell->hasKeyboardFocus(true)))
           || (row.mChannelCell && row.mChannelCell->mEditing)
           || (row.mMinSlider && row.mMinSlider->isMouseButtonDown())
           || (row.mMaxSlider && row.mMaxSlider->isMouseButtonDown());
}

std::pair<int, int> MidiAssignmentResultList::GetRowsWithCellsRange() const
{
    const int count = static_cast<int>(mRows.size());
    juce::Viewport* viewport = GetScrollViewport();
    if (viewport == nullptr || viewport->getViewedComponent() != this)
        return {0, count};
    const int h = std::max(1, GetRowHeight());
    // From the list's own position: while the list is being moved the viewport's view area
    // still is the one before.
    const juce::Rectangle<int> area(-getX(), -getY(), viewport->getViewWidth(), viewport->getViewHeight());
    // One row either side, so that a row scrolled in by a step already has its cells.
    const int first = std::max(0, (area.getY() < 0 ? 0 : area.getY() / h) - 1);
    const int last = std::min(count, (std::max(0, area.getBottom()) + h - 1) / h + 1);
    return {std::min(first, count), std::max(std::min(first, count), last)};
}

void MidiAssignmentResultList::UpdateCellsInView()
{
    if (mUpdatingCells)
        return;
    mUpdatingCells = true;
    const auto [first, last] = GetRowsWithCellsRange();
    for (int i = 0; i < static_cast<int>(mRows.size()); ++i)
    {
        MidiAssignmentRow& row = mRows[static_cast<std::size_t>(i)];
        if ((i >= first && i < last) || !row.mMinSlider || !row.mMaxSlider || !row.mChannelCell || !row.mCCCell
            || IsBeingEdited(row))
            continue;
        mSpareCells.push_back(TakeCells(row));
    }
    const int h = GetRowHeight();
    for (int i = first; i < last; ++i)
    {
        MidiAssignmentRow& row = mRows[static_cast<std::size_t>(i)];
        if (!row.HasController() || row.mMinSlider || row.mMaxSlider || row.mChannelCell || row.mCCCell)
            continue;
        if (mSpareCells.empty())
            CreateCells(row, i * h);
        else
        {
            CellSet cells = std::move(mSpareCells.back());
            mSpareCells.pop_back();
            AttachCells(row, std::move(cells), i * h);
        }
    }
    // Enough spare cells for a view's worth of rows; the others go.
    int capacity = last - first;
    if (juce::Viewport* viewport = GetScrollViewport(); viewport != nullptr && h > 0)
        capacity = std::max(capacity, viewport->getViewHeight() / h + 3);
    while (mSpareCells.size() > static_cast<std::size_t>(std::max(0, capacity)))
        mSpareCells.pop_back();
    mUpdatingCells = false;
}

void MidiAssignmentResultList::ReuseRow(MidiAssignmentRow& row, int32_t paramId, const MidiAssignmentConfig& config)
{
    if (row.mParamId != paramId || (row.mParamController == nullptr) != (mControllerGenerator == nullptr))
    {
        auto controller = mControllerGenerator != nullptr
                              ? mControllerGenerator->CreateParamController(static_cast<uint32_t>(paramId), this, this)
                              : nullptr;
        const std::string id = std::to_string(controller ? static_cast<int32_t>(controller->GetParamId()) : -1);
        if (row.mMinSlider)
        {
            row.mMinSlider->SetName("Param_" + id + "_Min_Slider");
            row.mMinSlider->mParamController = controller.get();
        }
        if (row.mMaxSlider)
        {
            row.mMaxSlider->SetName("Param_" + id + "_Max_Slider");
            row.mMaxSlider->mParamController = controller.get();
        }
        if (row.mChannelCell)
            row.mChannelCell->SetName("Channel_Selector_" + id);
        if (row.mCCCell)
            row.mCCCell->SetName("CC_Selector_" + id);
        row.mParamId = controller ? static_cast<int32_t>(controller->GetParamId()) : -1;
        row.mParamController = std::move(controller);
    }
    if (row.mMinSlider)
        row.mMinSlider->UpdateFromConfig();
    if (row.mMaxSlider)
        row.mMaxSlider->UpdateFromConfig();
    const auto found = config.ccAssignments.find(MidiAssignmentConfig::CCKey(row.mCC, row.mChannel));
    row.mMin = found != config.ccAssignments.end() ? found->second.min * kRangeStep : 0.0f;
    row.mMax = found != config.ccAssignments.end() ? found->second.max * kRangeStep : 1.0f;
}

void MidiAssignmentResultList::PlaceRangeSlider(MidiMinMaxSlider& slider, int column, int y)
{
    const int m = mStyle.sliderMargin;
    const int r = GetRowHeight();
    const SResultListColumn& c = mColumns[static_cast<std::size_t>(column)];
    slider.mBackgroundColour = juce::Colour(0);
    slider.setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    slider.mFillColour = juce::Colour(0x00FFFFFFu);
    slider.mBorder = true;
    slider.mBorderThickness = mStyle.sliderBorderThickness;
    slider.SetBorderColour(mStyle.sliderBorderColour);
    slider.SetTextColour(mStyle.sliderTextColour);
    slider.mJustification = juce::Justification::centredLeft;
    slider.SetFont(ListFont().withHeight(static_cast<float>(r / 2)));
    slider.setBounds(c.x + m, y, std::max(0, c.width - 2 * m), std::max(0, r - 1));
    addAndMakeVisible(slider);
}

void MidiAssignmentResultList::PlaceChannelAndCCCells(MidiAssignementChannel& channel, MidiAssignementCC& cc, int y)
{
    const int r = GetRowHeight();
    const SResultListColumn& c0 = mColumns[0];
    const SResultListColumn& c1 = mColumns[1];
    channel.mHoverColour = juce::Colour(0x16FFFFFFu);
    channel.setRepaintsOnMouseActivity(true);
    channel.setBounds(c0.x, y, c0.width, std::max(0, r - 1));
    channel.setEnabled(!mStyle.layoutFlag);
    cc.setBounds(c1.x, y, c1.width, r);
    cc.SetFont(ListFont());
    // The box set its editor's top indent, which centres the line, for the font it had when it was
    // sized: it is set again for the list's font.
    cc.UpdateLayout();
    cc.mHoverColour = juce::Colour(0x16FFFFFFu);
    cc.setRepaintsOnMouseActivity(true);
    cc.SetTextColour(GetTextHoverColour().isTransparent() ? juce::Colours::white : GetTextHoverColour());
    cc.mBackgroundColour = juce::Colour(0);
    cc.mDisabledColour = juce::Colour(0);
    cc.SetInputRestriction(3, "0123456789");
    cc.UpdateAfterChildrenLoading();
    if (!mStyle.layoutFlag)
        cc.setMouseCursor(juce::MouseCursor::IBeamCursor);
    cc.setEnabled(!mStyle.layoutFlag);
    cc.SetEnabled(!mStyle.layoutFlag);
    addAndMakeVisible(channel);
    addAndMakeVisible(cc);
}

void MidiAssignmentResultList::PlaceCells()
{
    const int h = GetRowHeight();
    for (std::size_t u = 0; u < mRows.size(); ++u)
    {
        MidiAssignmentRow& row = mRows[u];
        const int y = static_cast<int>(u) * h;
        if (row.mMinSlider)
            PlaceRangeSlider(*row.mMinSlider, 3, y);
        if (row.mMaxSlider)
            PlaceRangeSlider(*row.mMaxSlider, 4, y);
        if (row.mChannelCell && row.mCCCell)
            PlaceChannelAndCCCells(*row.mChannelCell, *row.mCCCell, y);
    }
}

void MidiAssignmentResultList::UpdateLayout()
{
    ResultList::UpdateLayout();
    UpdateCellsInView();
    PlaceCells();
    repaint();
}

void MidiAssignmentResultList::moved()
{
    ResultList::moved();
    // The viewport scrolls the list by moving it: the rows coming into view get their cells (placed
    // as they are attached; the rows that keep theirs do not move inside the list).
    if (!mUpdatingCells && GetScrollViewport() != nullptr)
        UpdateCellsInView();
}

void MidiAssignmentResultList::BuildRows()
{
    // The slots selected before: the new rows are other objects, so the selection follows slots.
    const std::vector<Slot> selected = SelectedSlots();
    const MidiAssignmentConfig& config = mManager.GetCurrentMIDIConfig(mStyle.layoutFlag);
    // The rows of slots still listed keep their controllers and cells (a row's cells are a text
    // editor, two sliders and a selector: building them again for every row made each change
    // cost the whole list); a slot that now drives another parameter gets that parameter's
    // controller.
    std::unordered_map<int32_t, std::size_t> previous;
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].HasController())
            previous.emplace(MidiAssignmentConfig::CCKey(mRows[i].mCC, mRows[i].mChannel), i);
    std::vector<MidiAssignmentRow> rows;
    ForEachListedSlot(config, mStyle.layoutFlag, [&](const CCAssignment& entry, int32_t channel, int32_t cc) {
        const auto kept = previous.find(MidiAssignmentConfig::CCKey(cc, channel));
        if (kept != previous.end())
        {
            MidiAssignmentRow& row = mRows[kept->second];
            previous.erase(kept);
            rows.push_back(std::move(row));
            ReuseRow(rows.back(), entry.paramId, config);
            return;
        }
        auto controller = mControllerGenerator != nullptr
                              ? mControllerGenerator->CreateParamController(static_cast<uint32_t>(entry.paramId), this, this)
                              : nullptr;
        // Cells come with the layout below, first from the rows that go.
        rows.push_back(MakeRow(std::move(controller), config, channel, cc));
    });
    mPending.clear();
    // The cells of the rows that go wait for the rows coming into view.
    for (MidiAssignmentRow& gone : mRows)
        if (gone.mMinSlider && gone.mMaxSlider && gone.mChannelCell && gone.mCCCell && !IsBeingEdited(gone))
            mSpareCells.push_back(TakeCells(gone));
    mRows = std::move(rows);
    SelectSlots(selected);
    ResetHoverRow();
    UpdateLayout();
}

void MidiAssignmentResultList::OnMIDIConfigChanged()
{
    BuildRows();
}

void MidiAssignmentResultList::OnMIDILayoutChanged()
{
    if (mStyle.layoutFlag)
        BuildRows();
}

void MidiAssignmentResultList::RemoveRowsWithoutController(bool keepKept)
{
    std::vector<MidiAssignmentRow> kept;
    for (MidiAssignmentRow& row : mRows)
        if (row.HasController() || (keepKept && row.mKept))
            kept.push_back(std::move(row));
    mRows = std::move(kept);
}

void MidiAssignmentResultList::OnParamSelectedForAssignment(int32_t paramId, bool layout)
{
    if (layout != mStyle.layoutFlag)
        return;
    const std::vector<Slot> selected = SelectedSlots();
    const bool several = mSelection.size() > 1;
    mSelection.clear();
    RemoveRowsWithoutController(true);
    if (paramId != -1)
    {
        if (several)
        {
            std::vector<Slot> again;
            for (const Slot& slot : selected)
            {
                const int row = FindRow(slot);
                if (row >= 0 && mRows[static_cast<std::size_t>(row)].mParamId != paramId)
                    again.push_back(slot);
            }
            SelectSlots(again);
        }
        const auto withParam = std::find_if(mRows.begin(), mRows.end(),
                                            [paramId](const MidiAssignmentRow& r) { return r.mParamId == paramId; });
        if (withParam != mRows.end())
            SelectRow(static_cast<int>(withParam - mRows.begin()), !mInRowEvent);
        else
        {
            MidiAssignmentRow placeholder;
            placeholder.mParamController = mControllerGenerator != nullptr
                                               ? mControllerGenerator->CreateParamController(
                                                     static_cast<uint32_t>(paramId), this, this)
                                               : nullptr;
            placeholder.mParamId = paramId;
            placeholder.mMin = -1.0f;
            placeholder.mMax = -1.0f;
            mRows.push_back(std::move(placeholder));
            SelectRow(static_cast<int>(mRows.size()) - 1, false);
        }
    }
    UpdateLayout();
}

void MidiAssignmentResultList::OnCCAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, bool layout,
                                                     float, float)
{
    if (layout != mStyle.layoutFlag)
        return;
    if (paramId == -1)
    {
        const int index = FindRow({controller, channel});
        if (index < 0)
        {
            UpdateLayout();
            return;
        }
        RemoveFromSelection(index);
        MidiAssignmentRow& row = mRows[static_cast<std::size_t>(index)];
        row.mChannel = -1;
        row.mCC = -1;
        row.mMinSlider.reset();
        row.mMaxSlider.reset();
        // A cell that is moving this slot is inside its own handler: it stays, without slot.
        const bool editing = (mMoving && *mMoving == Slot {controller, channel})
                             || (row.mChannelCell && row.mChannelCell->mEditing)
                             || (row.mCCCell && row.mCCCell->MidiAssignementWidgetBase::mEditing);
        if (row.mChannelCell && row.mCCCell && editing)
        {
            row.mChannelCell->mCC = -1;
            row.mCCCell->mCC = -1;
        }
        else
        {
            row.mCCCell.reset();
            row.mChannelCell.reset();
        }
        row.mKept = true;
        UpdateLayout();
        return;
    }
    const auto found = std::find_if(mRows.begin(), mRows.end(), [&](const MidiAssignmentRow& r) {
        return r.mParamId == paramId || (r.mCC == controller && r.mChannel == channel);
    });
    auto newController = mControllerGenerator != nullptr
                             ? mControllerGenerator->CreateParamController(static_cast<uint32_t>(paramId), this, this)
                             : nullptr;
    if (found == mRows.end())
    {
        mRows.push_back(BuildRow(std::move(newController), mManager.GetCurrentMIDIConfig(mStyle.layoutFlag), channel,
                                 controller, static_cast<int>(mRows.size()) * GetRowHeight()));
        SelectRow(static_cast<int>(mRows.size()) - 1, true);
    }
    else
    {
        // The row holds its slot from this notice on: whatever comes before the tick (the next
        // control clicked in learn mode, which drops the rows without a slot, a range, a
        // rebuild's selection) finds it by its slot. Its controller and cells follow at the tick,
        // each notice's own: this notice may come from one of the row's cells, inside its handler.
        found->mChannel = channel;
        found->mCC = controller;
        found->mKept = false;
        const MidiAssignmentConfig& config = mManager.GetCurrentMIDIConfig(mStyle.layoutFlag);
        const auto entry = config.ccAssignments.find(MidiAssignmentConfig::CCKey(controller, channel));
        found->mMin = entry != config.ccAssignments.end() ? entry->second.min * kRangeStep : 0.0f;
        found->mMax = entry != config.ccAssignments.end() ? entry->second.max * kRangeStep : 1.0f;
        mPending.push_back(Pending {std::move(newController), paramId, {controller, channel}});
        // A list with nothing pending keeps no timer: an idle editor ticks nowhere.
        if (!isTimerRunning(kPendingTimer))
            startTimer(kPendingTimer, kPendingPeriodMs);
    }
    UpdateLayout();
}

void MidiAssignmentResultList::timerCallback(int timerId)
{
    if (timerId != kPendingTimer)
    {
        ResultList::timerCallback(timerId);
        return;
    }
    stopTimer(kPendingTimer); // the next pending row starts it again
    if (mPending.empty())
        return;
    std::vector<Pending> pendings = std::move(mPending);
    mPending.clear();
    const MidiAssignmentConfig& config = mManager.GetCurrentMIDIConfig(mStyle.layoutFlag);
    for (Pending& pending : pendings)
    {
        // An assignment taken back or replaced since its notice has nothing left to build. The
        // row is found again by its slot, which it holds since the notice: rows may have moved.
        const auto entry = config.ccAssignments.find(MidiAssignmentConfig::CCKey(pending.slot.cc, pending.slot.channel));
        const int index = FindRow(pending.slot);
        if (entry == config.ccAssignments.end() || entry->second.paramId != pending.paramId || index < 0)
            continue;
        mRows[static_cast<std::size_t>(index)] = BuildRow(std::move(pending.controller), config, pending.slot.channel,
                                                          pending.slot.cc, index * GetRowHeight());
        if (mSelection.empty())
            SelectRow(index, false);
    }
    UpdateLayout();
}

void MidiAssignmentResultList::OnCCRangeChanged(int32_t controller, int32_t channel, bool layout, float min, float max)
{
    if (layout != mStyle.layoutFlag)
        return;
    const int index = FindRow({controller, channel});
    if (index >= 0)
    {
        MidiAssignmentRow& row = mRows[static_cast<std::size_t>(index)];
        row.mMin = min;
        row.mMax = max;
        if (row.mMinSlider && std::abs(row.mMinSlider->GetValue() - min) > 0.01f)
            row.mMinSlider->UpdateFromConfig();
        if (row.mMaxSlider && std::abs(row.mMaxSlider->GetValue() - max) > 0.01f)
            row.mMaxSlider->UpdateFromConfig();
    }
    repaint();
}

void MidiAssignmentResultList::MoveAssignment(Slot from, Slot to)
{
    if (from == to || from.cc < 0 || from.channel < 0 || to.cc < 0 || to.channel < 0)
        return;
    int32_t paramId = -1, target = -1, takeover = 0;
    float min = 0.0f, max = 1.0f, ignoredMin = 0.0f, ignoredMax = 1.0f;
    bool relative = false, ignoredRelative = false;
    if (mStyle.layoutFlag)
    {
        const MidiAssignmentConfig& config = mManager.GetCurrentMIDIConfig(true);
        config.FindCCAssignment(from.cc, from.channel, paramId, min, max, relative, takeover);
        config.FindCCAssignment(to.cc, to.channel, target, ignoredMin, ignoredMax, ignoredRelative, takeover);
    }
    else
    {
        mManager.GetCCAssignment(from.cc, from.channel, false, paramId, min, max, relative, takeover);
        mManager.GetCCAssignment(to.cc, to.channel, false, target, ignoredMin, ignoredMax, ignoredRelative, takeover);
    }
    if (paramId == -1)
        return;
    mMoving = from;
    // Only the two slots change: the parameters' other assignments stay where they are.
    if (target != -1)
        mManager.UnassignMIDICC(to.cc, to.channel, mStyle.layoutFlag);
    mManager.UnassignMIDICC(from.cc, from.channel, mStyle.layoutFlag);
    mMoving.reset();
    mManager.SetMIDICCAssigned(paramId, to.cc, to.channel, mStyle.layoutFlag, true);
    mManager.SetCCRange(to.cc, to.channel, mStyle.layoutFlag, min, max);
}

void MidiAssignmentResultList::DeleteSelectedRows()
{
    if (mStyle.layoutFlag)
        return;
    std::vector<int> rows = mSelection;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        if (*it < 0 || *it >= static_cast<int>(mRows.size()))
            continue;
        const Slot slot {mRows[static_cast<std::size_t>(*it)].mCC, mRows[static_cast<std::size_t>(*it)].mChannel};
        // The row's own slot leaves, whatever other slots its parameter has.
        if (slot.cc >= 0)
            mManager.UnassignMIDICC(slot.cc, slot.channel, false);
        if (*it < static_cast<int>(mRows.size()))
            mRows.erase(mRows.begin() + *it);
    }
    mSelection.clear();
    UpdateLayout();
}

juce::PopupMenu MidiAssignmentResultList::BuildParameterMenu(std::vector<int32_t>& itemParams)
{
    juce::PopupMenu menu;
    itemParams.clear();
    if (mPresetManager == nullptr || mControllerGenerator == nullptr)
        return menu;
    for (const uint32_t id : mPresetManager->GetParamIds(0))
    {
        const auto controller = mControllerGenerator->CreateParamController(id, this, nullptr);
        if (controller == nullptr || !controller->IsMidiAssignable())
            continue;
        itemParams.push_back(static_cast<int32_t>(id));
        menu.addItem(static_cast<int>(itemParams.size()),
                     juce::String::fromUTF8((controller->GetLeadingText() + controller->GetDisplayName()).c_str()),
                     true, false);
    }
    return menu;
}

void MidiAssignmentResultList::ChooseParameter(std::function<void(int32_t paramId)> chosen)
{
    auto itemParams = std::make_shared<std::vector<int32_t>>();
    const juce::PopupMenu menu = BuildParameterMenu(*itemParams);
    juce::Component::SafePointer<MidiAssignmentResultList> self(this);
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options(), [self, itemParams, chosen](int item) {
        if (self == nullptr || item <= 0 || item > static_cast<int>(itemParams->size()))
            return;
        RunWidgetGuarded("midi assignment list", self->GetComponentName(), "parameter choice",
                         [&] { chosen((*itemParams)[static_cast<std::size_t>(item - 1)]); });
    });
}

juce::PopupMenu MidiAssignmentResultList::BuildRowMenu(int row)
{
    bool relative = false;
    const MidiAssignmentRow& r = mRows[static_cast<std::size_t>(row)];
    if (r.mCC >= 0)
    {
        const auto& table = mManager.GetCurrentMIDIConfig(mStyle.layoutFlag).ccAssignments;
        const auto found = table.find(MidiAssignmentConfig::CCKey(r.mCC, r.mChannel));
        relative = found != table.end() && found->second.isRelative == 1;
    }
    juce::PopupMenu menu;
    menu.addItem(1, "Absolute", true, !relative);
    menu.addItem(2, "Relative", true, relative);
    menu.addItem(3, "Delete", !mStyle.layoutFlag, false);
    if (mSelection.size() == 1)
        menu.addItem(4, "Change Parameter", true, false);
    return menu;
}

void MidiAssignmentResultList::ApplyRowMenuChoice(int choice, int32_t paramId, Slot slot)
{
    if (choice == 1 || choice == 2)
    {
        KLOG("gui", kLogInfo, "Right-Click - Set Absolute/Relative");
        for (const Slot& s : SelectedSlots())
            mManager.SetCCRelative(choice == 2, s.cc, s.channel, mStyle.layoutFlag);
    }
    else if (choice == 3)
    {
        DeleteSelectedRows();
        UpdateLayout();
    }
    else if (choice == 4 && slot.cc >= 0)
    {
        juce::Component::SafePointer<MidiAssignmentResultList> self(this);
        ChooseParameter([self, paramId, slot](int32_t chosen) {
            if (self == nullptr || chosen == paramId)
                return;
            // The slot changes hands; the former parameter keeps its other assignments.
            self->mManager.UnassignMIDICC(slot.cc, slot.channel, self->mStyle.layoutFlag);
            self->mManager.SetMIDICCAssigned(chosen, slot.cc, slot.channel, self->mStyle.layoutFlag, false);
        });
    }
}

void MidiAssignmentResultList::OnRowEvent(int kind, int row, int x, const juce::ModifierKeys& modifiers)
{
    mInRowEvent = true;
    ResultList::OnRowEvent(kind, row, x, modifiers);
    if (kind != kPopupClick || row < 0 || row >= static_cast<int>(mRows.size()))
    {
        mInRowEvent = false;
        return;
    }
    const MidiAssignmentRow& r = mRows[static_cast<std::size_t>(row)];
    const int32_t paramId = r.mParamId;
    const Slot slot {r.mCC, r.mChannel};
    auto options = juce::PopupMenu::Options().withMinimumWidth(200);
    if (r.mMinSlider)
        options = options.withTargetComponent(r.mMinSlider.get());
    juce::Component::SafePointer<MidiAssignmentResultList> self(this);
    ShowPopupMenuAsync(BuildRowMenu(row), options, [self, paramId, slot](int choice) {
        if (self == nullptr || choice <= 0)
            return;
        RunWidgetGuarded("midi assignment list", self->GetComponentName(), "row menu",
                         [&] { self->ApplyRowMenuChoice(choice, paramId, slot); });
    });
    mInRowEvent = false;
}

void MidiAssignmentResultList::mouseUp(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
    {
        // The menu acts on the rows selected before: a right click changes no selection.
        const int row = GetRowAt(e.position.y);
        if (row >= 0 && row < static_cast<int>(mRows.size()))
            OnRowEvent(kPopupClick, row, e.x, e.mods);
        return;
    }
    ResultList::mouseUp(e);
}

bool MidiAssignmentResultList::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        mSelection.clear();
        repaint();
        return ResultList::keyPressed(key);
    }
    const int code = key.getKeyCode();
    if ((code == 'a' || code == 'A') && key.getModifiers().isCommandDown())
    {
        if (mSelection.size() == mRows.size())
            mSelection.clear();
        else
        {
            mSelection.clear();
            for (int i = 0; i < static_cast<int>(mRows.size()); ++i)
                mSelection.push_back(i);
        }
        repaint();
        return true;
    }
    // The delete key and backspace (the macOS forward delete is the toolkit's delete key here).
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        if (mStyle.layoutFlag)
            return true;
        if (mRows.empty())
            return false;
        DeleteSelectedRows();
        return true;
    }
    return ResultList::keyPressed(key);
}

void MidiAssignmentResultList::SetShown(bool shown)
{
    SmartComponent::SetShown(shown);
    if (shown || mStyle.layoutFlag)
        return;
    mManager.SetMidiAssignMode(false);
    mManager.SelectParamForAssignment(-1, false);
    mSelection.clear();
    RemoveRowsWithoutController(false);
    UpdateLayout();
}

void MidiAssignmentResultList::InitAfterAllGUILoaded()
{
    ResultList::InitAfterAllGUILoaded();
    SmartComponent* root = FindGuiRoot(*this);
    auto* button = dynamic_cast<Button*>(root->GetChildComponent(std::string(MidiNames::kAssignFromListButton), true));
    if (button == nullptr)
        throw std::runtime_error("Mandatory component Midi Assign From List not found");
    mAssignFromListButton = button;
    button->AddListener(this);
    const bool suppress = mSuppressAutoScroll;
    mSuppressAutoScroll = true;
    UpdateLayout();
    mSuppressAutoScroll = suppress;
    EmitListChanged();
    mPending.clear();
}

void MidiAssignmentResultList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr || component != mAssignFromListButton)
        return;
    juce::Component::SafePointer<MidiAssignmentResultList> self(this);
    ChooseParameter([self](int32_t paramId) {
        if (self != nullptr)
            self->mManager.SelectParamForAssignment(paramId, self->mStyle.layoutFlag);
    });
}

void MidiAssignmentResultList::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mAssignFromListButton)
        mAssignFromListButton = nullptr;
}
} // namespace Korvane::JuceKorvaneLib
