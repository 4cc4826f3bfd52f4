#pragma once
// The multi-column browser of a part of the disk: the folders and files under a root folder,
// filtered by extension, shown level by level in its columns. A file chooser for the save and
// load operations of other widgets: it never reads or writes file contents; it announces the
// file to save through "SaveFile" and deletes files after the browser's confirmation. Only
// paths inside its root folder are ever deleted, saved or selected. Message thread only.

#include "widgets/columnbrowser/FileBrowserTree.h"
#include "widgets/columnbrowser/IMCBBrowser.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class TextInputPopup;

/// "MCBFileBrowser".
class MCBFileBrowser : public IMCBBrowser
{
public:
    MCBFileBrowser(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                   DeclarativeUI::ParamAttributesWithExpectedNames parameters);
    ~MCBFileBrowser() override;

    /// `samplesFolder`: the samples root, the base folder with "uses-sample-folder". Throws
    /// CException for a missing "root-folder" or "wildcards", or a root folder that leaves its base.
    static std::unique_ptr<MCBFileBrowser> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared, const std::string& samplesFolder);

    bool DeleteNode(TreeNode* node) override;
    void SaveSelectedNode() override;
    TreeNode* GetInitialNode() override;
    void CreateDataTree() override;
    std::string DeleteRefusal() const override { return "The file could not be removed: " + mLastError; }
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void InitAfterAllGUILoaded() override;

    /// Opens the name popup; its check is SaveAsChecked.
    void SaveAs();
    /// The name popup's check: false refuses the name; true announces the file (or asks first
    /// when it exists).
    bool SaveAsChecked(const std::string& typed);
    /// Announces `path`, then reads the disk again and selects what the parameters name.
    void SaveFile(const std::string& path);

    const std::string& GetRootFolder() const { return mSettings.rootFolder; }
    const std::string& GetUserFolder() const { return mUserFolder; }
    const FileTreeSettings& GetSettings() const { return mSettings; }
    /// The extension "Save As" gives a file: the first of the wildcards.
    std::string SaveExtension() const { return mSettings.extensions.empty() ? std::string() : mSettings.extensions.front(); }

private:
    FileTreeSettings mSettings;
    std::string mUserFolder;
    std::string mLastError;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mTextInput;
    std::unique_ptr<DeclarativeUI::StringSignal> mSaveFile;
};
} // namespace Korvane::JuceKorvaneLib
