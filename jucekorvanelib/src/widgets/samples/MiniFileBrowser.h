#pragma once
// A compact file chooser in a combo box: the files of a few folders, separators and the commands
// Save, Save as..., Delete and Open...; it keeps the current file and tells it through signals.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "widgets/choices/Combobox.h"

#include <rapidxml.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;
class TextInputPopup;
namespace DeclarativeUI
{
class SShared;
}

/// "mini_file_browser". Only files inside its folder entries ever become current, whatever a
/// parameter, a preset or a slot names; "Save" and "Delete" act only on a current file inside a
/// writable folder, checked again on the path captured when the command was chosen; typed and
/// looked-up names are plain file names. The menu and "Open..." do not wait. Message thread.
class MiniFileBrowser : public ComboboxView
{
public:
    struct Entry
    {
        enum Kind
        {
            kFolder = 0,
            kSeparator = 1,
            kSave = 2,
            kSaveAs = 3,
            kDelete = 4,
            kOpen = 5
        };
        enum Flags
        {
            kReadOnly = 1,
            kCreateIfMissing = 2,
            kHidden = 4
        };
        int32_t kind = kSeparator;
        std::string text;
        std::string extension;
        int32_t flags = 0;
    };
    static constexpr std::size_t kMaxNameLength = 32;

    MiniFileBrowser(const std::string& name, std::vector<Entry> entries, std::vector<std::string> extensions,
                    DeclarativeUI::SShared& shared);
    ~MiniFileBrowser() override;

    static std::unique_ptr<MiniFileBrowser> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   DeclarativeUI::SShared& shared, const std::string& samplesFolder);

    /// Makes the path current when it is a regular file inside a folder entry (an empty path
    /// clears it); false, nothing changed, otherwise.
    bool SetCurrentFile(const std::string& path);
    virtual void DisplayFileName(const std::string& name);
    virtual void onFileSelected(const std::string& path);
    virtual void onSaveSelected();
    virtual void onSaveAsSelected(const std::string& extension);
    virtual void onDeleteSelected();
    virtual void onOpenSelected();
    /// The "SetFile" slot: "prev", "next", or a plain file name looked up in the folders.
    void SetFile(const std::string& text);
    void RefreshFiles();
    void FillFilenames(const std::string& folder, juce::PopupMenu* menu);
    juce::PopupMenu BuildMenu();
    void CreateSaveAsMenu(juce::PopupMenu& menu, const std::string& text, const std::string& extension);
    /// The check of "Save as...": the new file's full path, or empty when the name is refused.
    std::string ValidateSaveAsName(const std::string& typed, const std::string& extension) const;
    /// Whether a path names a file (a regular file, or nothing yet) directly inside one of the
    /// folder entries (writable ones only with `writable`), compared after resolving both.
    bool IsInsideFolder(const std::string& path, bool writable) const;

    const std::string& GetCurrentFile() const { return mCurrentPath; }
    const std::set<std::string>& GetKnownFiles() const { return mKnownFiles; }
    const std::vector<Entry>& GetEntries() const { return mEntries; }
    std::string mEmptySelectionText;

    void mouseDown(const juce::MouseEvent& e) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void InitAfterAllGUILoaded() override;
    void PaintOverlay(juce::Graphics&) override {}

protected:
    void Emit(std::unique_ptr<DeclarativeUI::StringSignal>& signal, const std::string& text)
    {
        if (signal)
            (*signal)(text);
    }

    std::vector<Entry> mEntries;
    std::set<std::string> mKnownFiles;
    std::vector<std::string> mExtensions;
    juce::Component::SafePointer<TextInputPopup> mTextInput;
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
    std::string mCurrentPath;
    std::unique_ptr<DeclarativeUI::StringSignal> mFileNameChanged, mFileNameWithExtensionChanged, mFilePathChanged,
        mSaveFile;
    DeclarativeUI::SShared& mShared;
};

/// The browser bound to its "file-path" and "file-name" data parameters.
class MiniFileBrowserControlled : public MiniFileBrowser, public DeclarativeUI::IViewControlledWithParamList
{
public:
    MiniFileBrowserControlled(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes,
                              std::vector<Entry> entries, std::vector<std::string> extensions,
                              DeclarativeUI::SShared& shared);
    void UpdateViewFromModel(uint32_t paramId) override;
    void onFileSelected(const std::string& path) override;
    void DisplayFileName(const std::string& name) override;
};
} // namespace Korvane::JuceKorvaneLib
