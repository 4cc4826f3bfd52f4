#pragma once
// The popup that lists the samples the open presets refer to but that cannot be found, with a
// button per sample to point to the file or to bring a copy of it back to its place.

#include "Samples/ISamplesManager.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <rapidxml.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
namespace DeclarativeUI
{
class SShared;
}

/// Layout element "sample-missing-popup" (its title must be "SampleMissingPopup"). Listens to
/// samples managers registered with AddSampleSource: a sample reported missing gets a row (its
/// path and a "Locate" button, "Reimport" with "copy-no-relocate") and opens the popup; a sample
/// reported usable loses its row, and the popup closes with its last row. The layout gives the
/// children "SampleMissingPopup Top", "SampleMissingPopup Bottom" and the button
/// "SampleMissingPopup Ok Button"; rows are 100 pixels high at the width the layout gives, and
/// the popup's height follows their count. Message thread, except SamplesManagerDeleted.
class SampleMissingPopup : public ATopLevelComponent,
                           public ISamplesManager::IListener,
                           public juce::MessageListener
{
public:
    static constexpr const char* kElement = "sample-missing-popup";
    static constexpr const char* kTitle = "SampleMissingPopup";
    static constexpr uint8_t kInitialFlags = kDarkenParent | kCentreInParent;

    struct SampleRow
    {
        uint32_t index = 0;
        std::string path;
    };
    struct SampleSource
    {
        ISamplesManager* manager = nullptr;
        /// The manager's sample parameter ids when it was registered.
        std::vector<uint32_t> indices;
    };

    explicit SampleMissingPopup(const std::string& name);
    /// Leaves every registered manager without telling it.
    ~SampleMissingPopup() override;

    /// The creator of "sample-missing-popup". Throws CException for another title and, with
    /// "sample-font", for a missing font size.
    static std::unique_ptr<SampleMissingPopup> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared);
    /// Registers "sample-missing-popup" with the component factory (once); the builder keeps
    /// the last one built (UIBuilder::GetSampleMissingPopup).
    static void Register();

    /// Listens to a manager (once; a manager already registered changes nothing). Asks nothing of it.
    void AddSampleSource(ISamplesManager* manager);
    /// Forgets a manager and removes the rows of its samples; the popup stays as it is.
    void RemoveSampleSource(ISamplesManager* manager);
    bool HasSampleSource(const ISamplesManager* manager) const;
    std::vector<ISamplesManager*> GetSampleSources() const;

    const std::vector<SampleRow>& GetRows() const { return mRows; }
    Button* GetRowButton(std::size_t row) const { return mRowButtons.at(row).get(); }
    DeclarativeUI::SmartComponent* GetRowTextBox(std::size_t row) const { return mRowTextBoxes.at(row).get(); }
    Button* GetOkButton() const { return mOkButton; }
    bool IsCopyNoRelocate() const { return mCopyNoRelocate; }
    /// The height the popup wants at its width for its row count.
    int GetWantedHeight() const;

    /// A status report: a usable (or no) sample removes its row and closes the popup with its last
    /// row; any other status adds or updates the row and opens the popup.
    void OnSampleStatusChanged(uint32_t index, int32_t status, const std::string& path);
    /// Asks for the file of the sample at `index` whose path was `oldPath` (file chooser).
    void LocateSample(uint32_t index, const std::string& oldPath);
    /// Gives every row showing `oldPath` the chosen file: in "Reimport" mode a copy of it put into
    /// the library's samples folder of the row's manager, whatever the old path says (the chosen
    /// file itself when there is no such folder or the copy cannot be made), else the file
    /// itself; each row's manager stores it.
    void ApplyChosenFile(const std::string& oldPath, const juce::File& chosen);

    // ISamplesManager::IListener
    void SampleChanged(uint32_t sampleParamId, int32_t status, const std::string& path) override;
    void SamplesManagerDeleted(ISamplesManager* manager) override;
    void SamplesManagerReplaced(ISamplesManager* old, ISamplesManager* replacement) override;

    // juce::MessageListener
    void handleMessage(const juce::Message& message) override;

    // SmartComponent
    /// Binds the top, bottom and OK children. Throws CException when one is missing.
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

private:
    struct LocateMessage;
    struct RemoveRowsMessage;

    void AddOrUpdateRow(uint32_t index, const std::string& path);
    void RemoveRow(uint32_t index);
    void RemoveRows(const std::vector<uint32_t>& indices);
    /// Takes the manager out of the sources (under the lock), with the indices it announced.
    bool TakeSampleSource(ISamplesManager* manager, std::vector<uint32_t>& indices);
    /// The manager whose saved indices hold `index`, or null.
    ISamplesManager* FindSourceOf(uint32_t index) const;
    int WantedHeight(std::size_t rows) const;
    /// The copy of `chosen` in `folder` for "Reimport", or nothing when it cannot be made there.
    static std::optional<juce::File> CopyIntoFolder(const juce::File& chosen, const juce::File& folder);

    bool mCopyNoRelocate = false;
    std::vector<SampleRow> mRows;
    std::vector<std::unique_ptr<Button>> mRowButtons;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mRowTextBoxes;
    /// Guards mSources: a manager may end on another thread than the message thread.
    mutable std::mutex mSourcesLock;
    std::vector<SampleSource> mSources;
    float mTopRatio = 0.0f, mBottomRatio = 0.0f, mRowRatio = 0.0f;
    float mTextBoxFontRatio = 1.0f, mButtonFontRatio = 1.0f;
    DeclarativeUI::SmartComponent* mTop = nullptr;
    DeclarativeUI::SmartComponent* mBottom = nullptr;
    Button* mOkButton = nullptr;
    bool mInLayout = false;
    juce::Colour mTextBoxTextColour {0x00000000}, mTextBoxBackgroundColour {0x00000000};
    juce::Font mTextBoxFont;
    juce::Colour mButtonTextColour {0x00000000}, mButtonBackgroundColour {0x00000000};
    juce::Colour mButtonHoverColour {0x00000000};
    juce::Font mButtonFont;
    bool mStatusNotified = false;
};
} // namespace Korvane::JuceKorvaneLib
