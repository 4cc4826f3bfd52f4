#include "widgets/columnbrowser/MCBFileBrowser.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"
#include "widgets/WidgetGuard.h"
#include "widgets/columnbrowser/ColumnBrowserNames.h"
#include "widgets/columnbrowser/MCBBrowserListContainer.h"

#include <CException.h>
#include <CLog.h>

#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;
namespace MCBNames = ColumnBrowserNames;

namespace
{
constexpr const char* kFileBrowserGuard = "file browser";

/// A folder below the base: relative, without "..".
bool IsRelativeInside(const std::string& folder)
{
    const fs::path path(folder);
    if (folder.empty() || path.is_absolute())
        return false;
    for (const auto& element : path.lexically_normal())
        if (element == "..")
            return false;
    return true;
}
} // namespace

MCBFileBrowser::MCBFileBrowser(const rapidxml::xml_node<char>& node, const std::string& name,
                               DeclarativeUI::SShared& shared, DeclarativeUI::ParamAttributesWithExpectedNames parameters)
    : IMCBBrowser(node, name, shared, std::move(parameters))
{
}

MCBFileBrowser::~MCBFileBrowser() = default;

std::unique_ptr<MCBFileBrowser> MCBFileBrowser::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared, const std::string& samplesFolder)
{
    auto browser = std::make_unique<MCBFileBrowser>(node, name, shared, ReadParameters(node, name, shared));
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const bool samples = XMLUtils::ReadBoolAttribute(MCBNames::kUsesSampleFolder, &node, style, false, shared.mNumericConstants);
    const std::string base = samples ? samplesFolder : shared.mResourcesFolder;
    const std::string folder =
        XMLUtils::GetRequiredAttributeString(MCBNames::kRootFolder, &node, style, shared.mStringConstants, name);
    if (!IsRelativeInside(folder))
        KORVANE_THROW("MCBFileBrowser " + name + ": root-folder " + folder + " must be a folder below its base");
    FileTreeSettings& settings = browser->mSettings;
    // Without a base folder the browser shows nothing (never the top of the file system).
    settings.rootFolder = base.empty() ? std::string() : base + "/";
    settings.subFolders = browser->mUsesFactoryUserPath ? std::vector<std::string> {"Factory/" + folder, "User/" + folder}
                                                        : std::vector<std::string> {folder};
    settings.extensions = FileBrowserTree::ParseExtensions(
        XMLUtils::GetRequiredAttributeString(MCBNames::kWildcards, &node, style, shared.mStringConstants, name));
    settings.ignoredFolders = FileBrowserTree::ParseNames(XMLUtils::GetRawAttributeString(MCBNames::kIgnoreFolder, &node, style));
    settings.factoryFromSubFolder = browser->mUsesFactoryUserPath;
    settings.defaultIsFactory = browser->mDefaultIsFactory;
    if (base.empty())
        KLOG("filesystem", kLogError, "MCBFileBrowser ", name, ": no base folder, nothing to browse");
    if (XMLUtils::ReadBoolAttribute(MCBNames::kCreateUserDirectory, &node, style, false, shared.mNumericConstants) &&
        !base.empty())
    {
        fs::path user(settings.rootFolder);
        if (browser->mUsesFactoryUserPath)
            user /= "User";
        user /= folder + "/User";
        browser->mUserFolder = user.lexically_normal().string();
        std::error_code ec;
        if (!fs::create_directories(browser->mUserFolder, ec) && ec)
            KLOG("init", kLogError, "Could not create folder ", fs::path(browser->mUserFolder), ": ", ec.message());
    }
    return browser;
}

void MCBFileBrowser::CreateDataTree()
{
    mSettings.depth = std::max<std::size_t>(GetColumns().size(), 1);
    std::unique_ptr<TreeNode> tree = FileBrowserTree::Build(mSettings);
    // A root folder that is not there keeps the tree shown until now.
    if (tree != nullptr || GetRoot() == nullptr)
        SetRoot(std::move(tree));
}

TreeNode* MCBFileBrowser::GetInitialNode()
{
    TreeNode* root = GetRoot();
    if (root == nullptr)
        return nullptr;
    auto firstLeaf = [root] { return root->GetFirstLeaf(); };
    auto byPath = [&](const std::string& path) -> TreeNode* {
        TreeNode* node = FileBrowserTree::FindByPath(*root, mSettings.rootFolder, path);
        return node != nullptr ? node : firstLeaf();
    };
    const std::string defaultPath = mDefaultItem.empty() ? std::string() : (fs::path(mSettings.rootFolder) / mDefaultItem).string();
    if (RoleId(kSelectedPath) != kNoParam)
    {
        const std::string selected = RoleText(kSelectedPath);
        if (!selected.empty())
            return byPath(selected);
        return defaultPath.empty() ? firstLeaf() : byPath(defaultPath);
    }
    if (RoleId(kSelectedName) != kNoParam)
    {
        TreeNode* node = root->FindLeafByLabel(RoleText(kSelectedName));
        return node != nullptr ? node : firstLeaf();
    }
    return defaultPath.empty() ? firstLeaf() : byPath(defaultPath);
}

void MCBFileBrowser::UpdateViewFromModel(uint32_t paramId)
{
    if (mWritingParams || paramId == kNoParam || paramId != RoleId(kSelectedPath) || GetRoot() == nullptr)
        return;
    TreeNode* node = GetInitialNode();
    if (node == nullptr)
        return;
    SetSelectedNode(node);
    SetPreSelectedNode(node);
    SetCurrentColumn(static_cast<int64_t>(node->mLevel));
    RefreshColumns();
    RepaintColumns();
}

bool MCBFileBrowser::DeleteNode(TreeNode* node)
{
    if (node == nullptr)
        return false;
    const std::string path = node->GetPath();
    if (node->mFactory && !IsSoundDesignMode())
        mLastError = "factory content";
    else if (FileBrowserTree::RemoveEntry(path, mSettings.rootFolder, mLastError))
        return true;
    KLOG("MCBFileBrowser", kLogError, "Failed to remove file ", fs::path(path), " Error code: ", mLastError);
    return false;
}

void MCBFileBrowser::SaveSelectedNode()
{
    TreeNode* node = GetSelectedNode();
    if (node == nullptr)
        return;
    const std::string path = node->GetPath();
    std::error_code ec;
    // Only a file of the browser's own, never factory content or a folder.
    if (!node->mLeaf || (node->mFactory && !IsSoundDesignMode()) ||
        !FileBrowserTree::IsInside(fs::path(path), fs::path(mSettings.rootFolder)) || fs::is_directory(path, ec))
    {
        KLOG("MCBFileBrowser", kLogError, "Not saved over ", fs::path(path), ": not a user file of the browser");
        return;
    }
    SaveFile(path);
}

void MCBFileBrowser::SaveAs()
{
    auto* input = dynamic_cast<TextInputPopup*>(mTextInput.getComponent());
    if (input == nullptr)
        return;
    if (mUserFolder.empty())
    {
        KLOG("init", kLogError, "User folder is none. Can't save file.");
        return;
    }
    TreeNode* selected = GetSelectedNode();
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> self(this);
    input->Setup([self](const std::string& typed) {
        auto* browser = dynamic_cast<MCBFileBrowser*>(self.getComponent());
        bool accepted = true;
        if (browser != nullptr)
            RunWidgetGuarded(kFileBrowserGuard, browser->GetComponentName(), "SaveAs", [&] { accepted = browser->SaveAsChecked(typed); });
        return accepted;
    }, selected != nullptr ? selected->GetLabel() : std::string(), "Save As", "", 32);
    input->Open();
}

bool MCBFileBrowser::SaveAsChecked(const std::string& typed)
{
    const std::string file = FileBrowserTree::SaveAsTarget(mUserFolder, typed, SaveExtension());
    if (file.empty())
        return false;
    std::error_code ec;
    MessagePopup* popup = GetMessagePopup();
    if (fs::exists(fs::symlink_status(file, ec)) && popup != nullptr)
    {
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> self(this);
        popup->Reset();
        popup->SetTitle("Save As");
        popup->SetMessage("File '" + typed + "' already exists. Do you want to replace it?");
        popup->SetButton(0, "Ok", [self, file] {
            if (auto* browser = dynamic_cast<MCBFileBrowser*>(self.getComponent()))
                RunWidgetGuarded(kFileBrowserGuard, browser->GetComponentName(), "SaveFile", [&] { browser->SaveFile(file); });
            return true;
        }, true, true);
        popup->SetButton(1, "Cancel", [] { return true; }, true, true);
        popup->Open();
        return true;
    }
    SaveFile(file);
    return true;
}

void MCBFileBrowser::SaveFile(const std::string& path)
{
    if (RoleId(kSelectedPath) == kNoParam && RoleId(kSelectedName) != kNoParam)
        SetParamDataFromString(RoleId(kSelectedName), FileBrowserTree::Stem(path), false);
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> self(this);
    if (mSaveFile)
        (*mSaveFile)(path);
    if (self == nullptr)
        return;
    CreateDataTree();
    TreeNode* node = GetInitialNode();
    SetSelectedNode(node);
    SetPreSelectedNode(node);
    if (node != nullptr)
    {
        SetCurrentColumn(static_cast<int64_t>(node->mLevel));
        RefreshColumns();
    }
}

bool MCBFileBrowser::RegisterSignalImpl(const std::string& name)
{
    if (name == MCBNames::kSaveFile)
    {
        mSaveFile = std::make_unique<DeclarativeUI::StringSignal>();
        RegisterSignal(name, DeclarativeUI::e_void_string, mSaveFile.get());
        return true;
    }
    return IMCBBrowser::RegisterSignalImpl(name);
}

bool MCBFileBrowser::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    if (name == MCBNames::kSave)
        RegisterSlot<void()>(name, e_void_void, [this] {
            RunWidgetGuarded(kFileBrowserGuard, GetComponentName(), "Save", [&] { SaveSelectedNode(); });
        });
    else if (name == MCBNames::kSaveAs)
        RegisterSlot<void()>(name, e_void_void, [this] {
            RunWidgetGuarded(kFileBrowserGuard, GetComponentName(), "SaveAs", [&] { SaveAs(); });
        });
    else if (name == MCBNames::kDeletePreSelected)
        RegisterSlot<void()>(name, e_void_void, [] {});
    else
        return IMCBBrowser::RegisterSlotImpl(name);
    return true;
}

void MCBFileBrowser::InitAfterAllGUILoaded()
{
    IMCBBrowser::InitAfterAllGUILoaded();
    DeclarativeUI::SmartComponent* input = mShared.FindComponent(std::string(MCBNames::kTextInputPopup));
    if (input == nullptr)
        KORVANE_THROW("Mandatory component " + std::string(MCBNames::kTextInputPopup) + " not found");
    mTextInput = dynamic_cast<TextInputPopup*>(input) != nullptr ? input : nullptr;
}
} // namespace Korvane::JuceKorvaneLib
