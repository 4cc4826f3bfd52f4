#pragma once
// The librarian's list views: one page of a project ("quartonyx-project-component") as 96 rows,
// on the playlist view of the preset library. The rows number the slots 1 to 8 in every group of
// eight and alternate two background colours; presets dropped or pasted onto slots in use are
// written after a question; the project menu can export the project for production lines.

#include "hardware/QuartonyxProjectController.h"

#include "DeclarativeUI/SignalTypes.h"
#include "UserPresets/PlaylistComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::QuartonyxEditor
{
class ILibrarianPreferences;
class QuartonyxPresetBrowserController;

/// One slot row of a project page: "(slot mod 8) + 1", the name (two thirds) and the type (one
/// third), cut with an ellipsis; odd and even slots on their own background unless hovered or on.
class QuartonyxPresetsDetailComponent : public JuceKorvaneLib::PresetsDetailComponent
{
public:
    static constexpr int kNumberWidth = 25;
    QuartonyxPresetsDetailComponent(const std::string& componentName, const JuceKorvaneLib::SSongPresetInfo& preset,
                                    juce::Colour text, juce::Colour odd, juce::Colour even, juce::Colour hoverText);
    void PaintContent(juce::Graphics& g) override;

    /// The label a slot shows, as the grid names it: the row letter ("A" to "L", one row of eight
    /// slots each) and the column, 1 to 8 ("A1" for slot 0, "B1" for slot 8, "L8" for slot 95).
    static std::string SlotLabel(int slot)
    {
        const int inPage = ((slot % 96) + 96) % 96;
        return std::string(1, static_cast<char>('A' + inPage / 8)) + std::to_string(inPage % 8 + 1);
    }
    /// The three columns of a row `width` × `height` whose text starts at `inset`.
    struct Columns
    {
        juce::Rectangle<int> number, name, type;
    };
    static Columns LayOut(int width, int height, int inset);
    /// The colour of the number (and of flagged texts): on, hovered, else the row's text colour.
    juce::Colour StateColour() const;
    /// The background of a row neither hovered nor on: odd or even slot.
    juce::Colour RowColour() const { return mPreset.idx % 2 != 0 ? mOdd : mEven; }

private:
    juce::Colour mOdd;
    juce::Colour mEven;
    juce::Colour mHoverText;
};

/// "quartonyx-project-component": the list of one project (the primary project controller's, or
/// the second one's with "uses-second-controller"), one page at a time. Signal and slot
/// "SwitchPage" (int), slots "SetCurrentPlaylist" (string) and "SendCurrentPlaylistToHardware".
/// A drop or paste onto slots in use asks first and then writes into the project and slots
/// captured when it was dropped. Message thread only.
class QuartonyxProjectComponentList : public JuceKorvaneLib::PlaylistComponent, public IProjectPageView
{
public:
    static constexpr const char* kElement = "quartonyx-project-component";
    static constexpr const char* kMissingColours = "Mandatory attributes bg-color-odd & bg-color-even need to be defined";
    static constexpr const char* kExportChooserTitle = "Choose a directory to export";

    QuartonyxProjectComponentList(const std::string& name, JuceKorvaneLib::IPlaylistController* controller,
                                  juce::Colour odd, juce::Colour even, int rowMargin);
    ~QuartonyxProjectComponentList() override;

    /// Reads "uses-second-controller", "row-margin", "bg-color-odd" and "bg-color-even" (node, then
    /// its predefined style) and the list look. Throws std::runtime_error without the colours or
    /// without a browser controller, std::bad_cast for another browser controller's class.
    static std::unique_ptr<QuartonyxProjectComponentList> Create(const rapidxml::xml_node<char>& node,
                                                                 const std::string& name,
                                                                 JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                                 JuceKorvaneLib::PresetBrowserController* browser);

    /// "row-margin", "bg-color-odd" and "bg-color-even" of a list element (node, then its
    /// predefined style); std::runtime_error kMissingColours without both colours.
    struct RowLook
    {
        int margin = 0;
        juce::Colour odd, even;
    };
    static RowLook ReadRowLook(const rapidxml::xml_node<char>& node, JuceKorvaneLib::DeclarativeUI::SShared& shared);

    /// Shows page `page`: its 96 slot rows, no other row.
    void ShowPage(int page);
    int GetShownPage() const { return mCurrentPage; }
    int GetRowMargin() const { return mRowMargin; }
    /// The slot "SendCurrentPlaylistToHardware".
    void SendCurrentPlaylistToHardware();
    /// Writes the current project for production lines into `folder` (an existing folder;
    /// else logged, nothing written); a failure is shown on the message popup.
    void ExportForProductionLines(const juce::File& folder);
    /// Picks the export folder (tests install their own); empty file: cancelled.
    using FolderChooser = std::function<void(const std::string& title, std::function<void(const juce::File&)> chosen)>;
    void SetFolderChooser(FolderChooser chooser) { mChooseFolder = std::move(chooser); }
    /// Where "Don't show this again" is kept (not owned); none: the product's browser controller.
    void SetPreferences(ILibrarianPreferences* preferences) { mPreferences = preferences; }

    // IProjectPageView
    int32_t GetCurrentPage() const override { return mCurrentPage; }
    /// The controller selected an item on another page: "SwitchPage" is emitted.
    void SwitchPage(int32_t page) override { mSwitchPage(page); }

    // PlaylistComponent
    void RefreshItems() override;
    void UpdateLayout() override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    std::vector<JuceKorvaneLib::PresetData> GetDraggedPresets() override;
    void OpenPlaylistMenu() override;
    int GetItemIndexAt(juce::Point<int> position, bool before) const override;
    void DropPresets(const SourceDetails& details, JuceKorvaneLib::IPresetDragSource& source) override;
    /// The dropped presets, once at hand, into `project` from item `target`, confirmed first.
    void WriteDroppedPresets(std::vector<JuceKorvaneLib::PresetData> dropped, const std::string& project, int target);
    void PasteItems(int index) override;
    void MoveSelectionTo(int index) override;

protected:
    /// Where the overwrite questions keep "Don't show this again" (the browser controller).
    ILibrarianPreferences* GetPreferences() const;
    QuartonyxPresetBrowserController* GetProductBrowser() const;
    JuceKorvaneLib::MessagePopup* GetPopup() const { return mMessagePopup; }
    /// Whether the `count` slots from item `first` on hold nothing that a write would lose.
    bool AreTargetsFree(int32_t first, int count) const;
    /// Whether a run of `count` presets from item `first` on fits in that item's page.
    static bool FitsInPage(int32_t first, int count);

    JuceKorvaneLib::DeclarativeUI::IntSignal& SwitchPageSignal() { return mSwitchPage; }
    void ChooseExportFolder();

    int mCurrentPage = 0;
    ILibrarianPreferences* mPreferences = nullptr;

private:
    JuceKorvaneLib::DeclarativeUI::IntSignal mSwitchPage;
    int mRowMargin = 0;
    juce::Colour mOdd;
    juce::Colour mEven;
    FolderChooser mChooseFolder;
    std::unique_ptr<juce::FileChooser> mFileChooser;
};
} // namespace Korvane::QuartonyxEditor
