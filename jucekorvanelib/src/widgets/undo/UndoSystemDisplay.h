#pragma once
// The undo and redo buttons of the editor, and the list of the whole undo history.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Undo/MessageThreadUndoListener.h"
#include "widgets/lists/ResultList.h"

#include <rapidxml.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class Button;
class IUndoSystemGetter;

/// `text` cut to fit a tooltip: a text of `maxLength` bytes or more keeps its first `cutLength`
/// bytes, backed up to the start of a UTF-8 character, followed by `ellipsis`. A `maxLength` no
/// longer than the ellipsis cuts nothing.
std::string CutTooltipText(const std::string& text, std::size_t maxLength, std::size_t cutLength,
                           const std::string& ellipsis);

/// The "undosystemdisplay" container: its children "Undo", "Redo" and "ShowHistory" (Buttons).
/// A click on Undo or Redo steps the history and releases the button; each is enabled only when
/// its step is possible, with the tooltip Undo "<name of the step>" (Redo alike). What
/// "ShowHistory" opens is connected in the layout. Message thread only; the history's changes
/// reach it there whatever thread makes them.
class UndoSystemDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::size_t kDefaultTooltipMaxLength = 150;

    /// Reads "tooltip-max-length" (expression, default 150; negative counts as 0).
    static std::unique_ptr<UndoSystemDisplay> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    UndoSystemDisplay(const std::string& name, IUndoSystemGetter* getter);
    ~UndoSystemDisplay() override;

    void SetTooltipMaxLength(int length);
    std::size_t GetTooltipMaxLength() const { return mTooltipMaxLength; }
    /// Enables the buttons and sets their tooltips from the history.
    void UpdateDisplay();
    Button* GetUndoButton() const { return mUndoButton; }
    Button* GetRedoButton() const { return mRedoButton; }

    // SmartComponent
    void UpdateAfterChildrenLoading() override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

private:
    Button* FindButton(std::string_view name) const;

    MessageThreadUndoListener mUndoListener;
    Button* mUndoButton = nullptr;
    Button* mRedoButton = nullptr;
    Button* mShowHistoryButton = nullptr;
    std::size_t mTooltipMaxLength = kDefaultTooltipMaxLength;
    std::size_t mTooltipCutLength = kDefaultTooltipMaxLength - 3;
    std::string mEllipsis = "...";
};

/// One state of the history, for the history list.
struct SUndoSystemDisplayListRow
{
    std::string name;
    const std::string& GetText(int) const { return name; }
};

/// The "undosystemdisplaylist": one row per state of the history ("Initial State", then one per
/// transaction), the current state selected and scrolled near the top. A click on a row moves the
/// history to that state. Row texts brighten from 60 % on the first row to 100 % on the last
/// unless "text-gradient" is off. Single selection: a click always selects the clicked row. (The
/// row part comes first so that it exists when the list is handed it.)
class UndoSystemDisplayList : public SRows<SUndoSystemDisplayListRow>, public ResultList
{
public:
    static std::unique_ptr<UndoSystemDisplayList> Create(const rapidxml::xml_node<char>& node,
                                                         const std::string& name, DeclarativeUI::SShared& shared);
    UndoSystemDisplayList(const std::string& name, const SResultListInfos& infos, IUndoSystemGetter* getter);
    ~UndoSystemDisplayList() override;

    /// Rows from the history, the current one selected.
    void RebuildRows();
    /// The history changed (on the message thread): the rows are rebuilt.
    void OnUndoSystemChanged() { RebuildRows(); }
    /// Lays out and repaints after the rows changed; emits "ListChanged".
    void RefreshRows();
    void SetTextGradient(bool on) { mTextGradient = on; }
    /// The brightness factor of a row's text: 0.6 on the first row up to 1 on the last.
    static float GradientFactor(int row, int rowCount);

    // ResultList
    void NotifySelectionChanged(const std::vector<int>& rows) override;
    void GetRowColours(juce::Colour& text, juce::Colour& second, int row) override;

    // ISRows
    void OnRowsChanged() override { RefreshRows(); }

private:
    /// The history, or null without a getter.
    IUndoSystem* GetUndoSystem() const;

    /// Access to the history, from the builder at creation (not owned).
    IUndoSystemGetter* mUndoSystemGetter;
    MessageThreadUndoListener mUndoListener;
    bool mTextGradient = false;
    bool mInLayout = false;
};

} // namespace Korvane::JuceKorvaneLib
