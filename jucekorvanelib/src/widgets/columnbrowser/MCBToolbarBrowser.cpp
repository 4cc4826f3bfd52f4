#include "widgets/columnbrowser/MCBToolbarBrowser.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetData.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/controller/SearchFilters.h"
#include "Utils/XMLUtils.h"
#include "widgets/columnbrowser/ColumnBrowserNames.h"
#include "widgets/columnbrowser/MCBBrowserListContainer.h"

#include <CLog.h>
#include <StringFunctions.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr const char* kAllFolder = "All";
constexpr const char* kFilterFolder = "Filter";

std::unique_ptr<TreeNode> Folder(const std::string& name)
{
    auto folder = std::make_unique<TreeNode>(name);
    folder->mLevel = 0;
    return folder;
}
} // namespace

MCBToolbarBrowser::MCBToolbarBrowser(const rapidxml::xml_node<char>& node, const std::string& name,
                                     DeclarativeUI::SShared& shared, IPresetManager& presets)
    : IMCBBrowser(node, name, shared, ReadParameters(node, name, shared)), mPresets(presets)
{
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string types =
        XMLUtils::GetAttributeString(ColumnBrowserNames::kShowSubtypesForTypes, &node, style, shared.mStringConstants);
    mSubtypeTypes = SplitString(types, ",", false, -1);
}

std::unique_ptr<MCBToolbarBrowser> MCBToolbarBrowser::Create(const rapidxml::xml_node<char>& node,
                                                             const std::string& name, DeclarativeUI::SShared& shared,
                                                             IPresetManager* presets)
{
    if (presets == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return std::make_unique<MCBToolbarBrowser>(node, name, shared, *presets);
}

PresetBrowserController& MCBToolbarBrowser::Controller() const
{
    return mPresets.GetPresetBrowserController();
}

bool MCBToolbarBrowser::FilterShown(PresetBrowserController& controller) const
{
    const int32_t mode = controller.GetBrowseMode();
    return controller.HasActiveFilters() || mode == 1 || mode == 2;
}

PresetDataId MCBToolbarBrowser::CurrentIdentity() const
{
    const PresetData& current = mPresets.GetCurrentPreset();
    const int part = mPresets.GetCurrentPart();
    if (IsTwoPartInstrument(current.mId.mInstrumentId) && part >= 1 &&
        static_cast<std::size_t>(part) <= current.mChildren.size())
        return current.mChildren[static_cast<std::size_t>(part - 1)];
    return current.mId;
}

void MCBToolbarBrowser::CreateDataTree()
{
    SetRoot(std::make_unique<TreeNode>());
    const PresetDataId identity = CurrentIdentity();
    mInstrumentId = identity.mInstrumentId != 0 ? identity.mInstrumentId : kAnyInstrument;
    mMode = mInstrumentId == 26 ? 1 : 2;
    PresetBrowserController& controller = Controller();
    const std::vector<PresetDataId> rows = controller.GetPresets(mMode, mInstrumentId);
    auto tree = std::make_unique<TreeNode>();
    auto all = Folder(kAllFolder);
    for (const PresetDataId& row : rows)
        all->AddChild(std::make_unique<PresetTreeNode>(row));
    tree->AddChild(std::move(all));
    if (FilterShown(controller))
    {
        auto filter = Folder(kFilterFolder);
        for (const PresetResultRow& row : controller.GetResultRows())
            filter->AddChild(std::make_unique<PresetTreeNode>(row.mId));
        tree->AddChild(std::move(filter));
    }
    std::vector<std::string> types = controller.GetTypeNames(mMode, "", 2, mInstrumentId);
    std::vector<std::string> names;
    for (const std::string& type : mSubtypeTypes)
    {
        const auto at = std::find(types.begin(), types.end(), type);
        if (at == types.end())
            continue;
        for (const std::string& subtype : controller.GetSubtypesController().GetSubtypesOfType(type))
            if (subtype != "All")
                names.push_back(subtype);
        types.erase(at);
    }
    names.insert(names.end(), types.begin(), types.end());
    std::unordered_map<std::string, std::unique_ptr<TreeNode>> folders;
    for (const std::string& name : names)
        if (folders.find(name) == folders.end())
            folders.emplace(name, Folder(name));
    for (const PresetDataId& row : rows)
    {
        auto it = folders.find(row.mSubtype);
        if (it == folders.end())
            it = folders.find(row.mType);
        if (it != folders.end())
            it->second->AddChild(std::make_unique<PresetTreeNode>(row));
    }
    for (const std::string& name : names)
    {
        auto it = folders.find(name);
        if (it != folders.end() && it->second->GetChildCount() > 0)
        {
            tree->AddChild(std::move(it->second));
            folders.erase(it);
        }
    }
    SetRoot(std::move(tree));
}

TreeNode* MCBToolbarBrowser::GetInitialNode()
{
    TreeNode* root = GetRoot();
    if (root == nullptr)
        return nullptr;
    PresetBrowserController& controller = Controller();
    const bool filter = FilterShown(controller);
    const bool notOneType = controller.GetTypesController().mSelectedItems.size() != 1;
    const PresetData& current = mPresets.GetCurrentPreset();
    TreeNode* folder = nullptr;
    if (filter || notOneType)
        folder = root->GetChild(filter ? 1 : 0);
    else
        for (const auto& child : root->GetChildren())
            if (child->GetName() == current.mId.mSubtype || child->GetName() == current.mId.mType)
                folder = child.get();
    if (folder == nullptr)
        return root->GetFirstLeaf();
    for (const auto& child : folder->GetChildren())
        if (child->GetName() == current.mId.mName)
            return child.get();
    return root->GetFirstLeaf();
}

void MCBToolbarBrowser::SelectNode(TreeNode* node, bool preselect, bool third)
{
    if (node == nullptr)
        return;
    // Selecting may reach code that rebuilds the tree: the record and the places are copied first.
    const auto* preset = dynamic_cast<const PresetTreeNode*>(node);
    const bool leaf = node->mLeaf && preset != nullptr;
    const PresetDataId record = preset != nullptr ? preset->mRecord : PresetDataId();
    const std::string folderName = node->mParent != nullptr ? node->mParent->GetName() : std::string();
    const uint64_t generation = GetTreeGeneration();
    IMCBBrowser::SelectNode(node, preselect, third);
    if (!leaf || preselect)
        return;
    PresetBrowserController& controller = Controller();
    const std::string path = controller.GetPresetFilePath(record);
    const auto& results = controller.GetResultRows();
    const bool inResults = (controller.GetBrowseMode() != 0 || controller.IsUserOnly()) &&
                           std::any_of(results.begin(), results.end(),
                                       [&](const PresetResultRow& row) { return !path.empty() && row.mFilePath == path; });
    if (!inResults)
    {
        TreeNode* pre = GetPreSelectedNode();
        const std::vector<uint64_t> place = pre != nullptr && generation == GetTreeGeneration()
                                                ? pre->GetIndexPath()
                                                : std::vector<uint64_t>();
        if (folderName != kFilterFolder)
            controller.ClearFilters(true);
        const uint64_t firstTypeFolder = FilterShown(controller) ? 2 : 1;
        if (!place.empty() && place.front() >= firstTypeFolder && folderName != kAllFolder &&
            folderName != kFilterFolder)
        {
            controller.GetSubtypesController().SetSelectedItems({record.mSubtype}, true);
            controller.GetSearchFilters().UpdateFromBrowser();
            controller.RunFilterQuery(1, true);
        }
    }
    if (path.empty())
        controller.ResetSelectedPreset();
    else if (record.mInstrumentId != 0)
        controller.SetSelectedPreset(record, path, -1);
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec))
    {
        KLOG("preset", kLogNotice, "PreviousNextReloadTimer Selected : ", record.mName);
        if (!controller.LoadPresetFile(path, 0))
            KLOG("preset", kLogError, "The toolbar browser could not load ", std::filesystem::path(path));
    }
    if (TreeNode* pre = GetPreSelectedNode(); pre != nullptr && generation == GetTreeGeneration())
    {
        const std::vector<uint64_t> place = pre->GetIndexPath();
        for (std::size_t i = 0; i < place.size() && i < GetColumns().size(); ++i)
            GetColumns()[i]->SetSelectedRow(static_cast<int64_t>(place[i]), false);
    }
}
} // namespace Korvane::JuceKorvaneLib
