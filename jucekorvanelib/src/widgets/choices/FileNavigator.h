#pragma once
// Opens the system's file and folder choosers and keeps the folder of the last choice in a data
// parameter.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "file_navigator": its slots ("OpenFileBrowser", "OpenMultiFileBrowser", "OpenFolderBrowser",
/// "UseDefaultPath") or a click on its "selector-name" child open a chooser; the choice is reported
/// by "FileChanged", "MultiFileChanged" (the paths, each followed by ";") or "FolderChanged", then
/// "FileChangedVoid". The folder of the choice is written to the bound data parameter (at most 255
/// bytes and a terminator; a longer path is not stored), and the next chooser starts there.
/// Choosers run asynchronously (LaunchFileChooserAsync); the answer is dropped when the navigator
/// is gone by then.
/// Message thread only.
class FileNavigator : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum class Mode
    {
        File,
        MultiFile,
        Folder
    };
    /// The chosen paths, in the chooser's order; empty when cancelled.
    using Answer = std::function<void(const std::vector<std::string>& paths)>;
    static constexpr std::size_t kFolderBlockSize = 256;

    FileNavigator(const std::string& name, const std::string& wildcard,
                  DeclarativeUI::IParameterControllerGenerator* generator, std::vector<uint32_t> paramIds);
    ~FileNavigator() override;

    static std::unique_ptr<FileNavigator> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);
    static void Register();

    /// Each opens its chooser; true when it was shown. The answer is applied by the Apply operations.
    virtual bool OpenFileBrowser(bool notify);
    virtual bool OpenMultiFileBrowser(bool notify);
    virtual bool OpenFolderBrowser(bool notify);
    /// What a chooser's answer does; true for a usable choice (see the class comment).
    bool ApplyFileChoice(const std::vector<std::string>& paths, bool notify);
    bool ApplyMultiFileChoice(const std::vector<std::string>& paths, bool notify);
    bool ApplyFolderChoice(const std::vector<std::string>& paths, bool notify);

    const juce::File& GetStartFolder() const { return mUseDefaultPath ? mDefaultPath : mCurrentFolder; }
    const std::string& GetLastPath() const { return mLastPath; }

    std::string mSelectorName;
    std::string mFileTitle = "Please select a file to load...";
    std::string mMultiFileTitle = "Please select one or multiple files to load...";
    std::string mFolderTitle = "Please select a folder to load...";
    juce::File mDefaultPath;
    juce::File mCurrentFolder;
    bool mUseDefaultPath = false;

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

private:
    bool Launch(Mode mode, const std::string& title, bool notify);
    /// A file (or, with `folder`, a folder) chosen: stored, remembered and reported.
    bool ApplySingleChoice(const std::vector<std::string>& paths, bool notify, bool folder);
    /// Writes the parent folder of `path` to the data parameter.
    void StoreFolderOf(const std::string& path);

    DeclarativeUI::SmartComponent* mSelector = nullptr;
    std::string mWildcard;
    std::string mLastPath;
    DeclarativeUI::StringSignal mFileChanged, mMultiFileChanged, mFolderChanged;
    DeclarativeUI::VoidSignal mFileChangedVoid;
};

} // namespace Korvane::JuceKorvaneLib
