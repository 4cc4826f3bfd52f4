#include "widgets/columnbrowser/IMCBBrowser.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "widgets/WidgetGuard.h"
#include "widgets/columnbrowser/ColumnBrowserNames.h"
#include "widgets/columnbrowser/MCBBrowserListContainer.h"

#include <CLog.h>

#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;
namespace MCBNames = ColumnBrowserNames;

namespace
{
constexpr const char* kBrowserGuard = "multi-column browser";

/// The node at the first `count` entries of the index path.
TreeNode* NodeAtPrefix(TreeNode* root, const std::vector<uint64_t>& path, std::size_t count)
{
    return root != nullptr ? root->FindByIndexPath(std::vector<uint64_t>(path.begin(), path.begin() +
                                                                         static_cast<std::ptrdiff_t>(count)))
                           : nullptr;
}

bool IsWithin(const TreeNode* node, const TreeNode* ancestor)
{
    for (; node != nullptr; node = node->mParent)
        if (node == ancestor)
            return true;
    return false;
}
} // namespace

IMCBBrowser::IMCBBrowser(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                         DeclarativeUI::ParamAttributesWithExpectedNames parameters)
    : SmartComponent(name), IViewControlledWithParamList(this, std::move(parameters)), mShared(shared)
{
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    auto flag = [&](std::string_view attribute, bool& target) {
        target = XMLUtils::ReadBoolAttribute(attribute, &node, style, target, shared.mNumericConstants);
    };
    mDefaultItem = XMLUtils::GetRawAttributeString(MCBNames::kDefaultItem, &node, style);
    flag(MCBNames::kUseBrowsingRotation, mUseBrowsingRotation);
    flag(MCBNames::kPreSelection, mPreSelection);
    flag(MCBNames::kCloseOnClick, mCloseOnClick);
    flag(MCBNames::kCloseOnDoubleClick, mCloseOnDoubleClick);
    flag(MCBNames::kCloseOnReturn, mCloseOnReturn);
    flag(MCBNames::kCloseOnEscape, mCloseOnEscape);
    flag(MCBNames::kUsesFactoryUserPath, mUsesFactoryUserPath);
    flag(MCBNames::kDefaultIsFactory, mDefaultIsFactory);
    flag(MCBNames::kNotifyParamChange, mNotifyParamChange);
}

// The listener part leaves the root's listeners by itself.
IMCBBrowser::~IMCBBrowser() = default;

DeclarativeUI::ParamAttributesWithExpectedNames IMCBBrowser::ReadParameters(const rapidxml::xml_node<char>& node,
                                                                           const std::string& name,
                                                                           DeclarativeUI::SShared& shared)
{
    const auto read = DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    DeclarativeUI::ParamAttributesWithExpectedNames parameters;
    parameters.expectedNames = {std::string(MCBNames::kSelectedItem), std::string(MCBNames::kPreSelectedItem),
                                std::string(MCBNames::kSelectedItemName), std::string(MCBNames::kPreSelectedItemName)};
    parameters.ids = read.ids;
    parameters.names = read.names;
    parameters.generator = shared.mGenerator;
    return parameters;
}

MCBBrowserListContainer* IMCBBrowser::GetColumn(int64_t index) const
{
    return index >= 0 && index < static_cast<int64_t>(mColumns.size()) ? mColumns[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

MessagePopup* IMCBBrowser::GetMessagePopup() const
{
    return dynamic_cast<MessagePopup*>(mPopup.getComponent());
}

void IMCBBrowser::SetRoot(std::unique_ptr<TreeNode> root)
{
    mSelected = mPreSelected = nullptr;
    mRoot = std::move(root);
    ++mTreeGeneration;
}

std::string IMCBBrowser::RoleText(Role role)
{
    const uint32_t id = RoleId(role);
    auto* controller = id != kNoParam ? GetParamController(id) : nullptr;
    return controller != nullptr ? controller->GetDataAsString() : std::string();
}

bool IMCBBrowser::IsSoundDesignMode() const
{
    return mShared.mPresetManager != nullptr && mShared.mPresetManager->IsSoundDesignMode();
}

void IMCBBrowser::TakeFocus(juce::Component* component)
{
    if (component == nullptr || component->hasKeyboardFocus(false))
        return;
    component->setWantsKeyboardFocus(true);
    if (component->isShowing())
        component->grabKeyboardFocus();
}

void IMCBBrowser::CollectColumns(const SmartComponent& component)
{
    for (const auto& entry : component.GetChildEntries())
    {
        if (entry.child == nullptr)
            continue;
        if (auto* column = dynamic_cast<MCBBrowserListContainer*>(entry.child.get()))
            mColumns.push_back(column);
        CollectColumns(*entry.child);
    }
}

void IMCBBrowser::InstallTemplates()
{
    for (const auto& entry : GetChildEntries())
    {
        if (auto* item = dynamic_cast<IMCBBrowserItem*>(entry.child.get()))
        {
            for (const std::string& listName : item->mListNames)
                for (MCBBrowserListContainer* column : mColumns)
                    if (column->GetComponentName() == listName)
                    {
                        std::unique_ptr<IMCBBrowserItem> clone = item->CloneWithLabel("Template_Item");
                        clone->mFactory = false;
                        clone->CopyFromTemplate(*item, IMCBBrowserItem::kNoRow);
                        column->SetItemTemplate(std::move(clone));
                    }
            removeChildComponent(item);
        }
        else if (auto* separator = dynamic_cast<MCBSeparator*>(entry.child.get()))
        {
            for (const std::string& listName : separator->mListNames)
                for (MCBBrowserListContainer* column : mColumns)
                    if (column->GetComponentName() == listName)
                        column->SetSeparatorTemplate(MCBSeparator::CopyOf(*separator, -1, 1.0f));
            removeChildComponent(separator);
        }
    }
}

void IMCBBrowser::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mColumns.clear();
    CollectColumns(*this);
    for (std::size_t i = 0; i < mColumns.size(); ++i)
        mColumns[i]->SetBrowser(this, static_cast<int64_t>(i));
    mCurrentColumn = static_cast<int64_t>(mColumns.size()) - 1;
    InstallTemplates();
    for (MCBBrowserListContainer* column : mColumns)
        if (column->GetItemTemplate() == nullptr)
            throw std::runtime_error("smartcomponent " + column->GetComponentName() +
                                     " has no specified IMCBBrowserItem defined.");
    CreateDataTree();
    mSelected = GetInitialNode();
    if (mPreSelection)
        mPreSelected = mSelected;
    // The keyboard cursor starts in the column of the initial node, as after opening.
    if (mSelected != nullptr)
        mCurrentColumn = static_cast<int64_t>(mSelected->mLevel);
    RefreshColumns();
}

void IMCBBrowser::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    auto* popup = dynamic_cast<MessagePopup*>(mShared.FindComponent(std::string(MCBNames::kMessagePopup)));
    if (popup == nullptr)
        throw std::runtime_error("Mandatory component " + std::string(MCBNames::kMessagePopup) + " not found");
    mPopup = popup;
    if (mShared.mRootComponent != nullptr && mShared.mRootComponent != this)
        mShared.mRootComponent->AddListener(this);
}

void IMCBBrowser::onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&)
{
    if (isShowing())
        TakeFocus(this);
}

void IMCBBrowser::mouseEnter(const juce::MouseEvent& event)
{
    TakeFocus(this);
    SmartComponent::mouseEnter(event);
}

bool IMCBBrowser::RegisterSignalImpl(const std::string& name)
{
    auto make = [&](std::unique_ptr<DeclarativeUI::StringSignal>& signal) {
        if (!signal)
            signal = std::make_unique<DeclarativeUI::StringSignal>();
        RegisterSignal(name, DeclarativeUI::e_void_string, signal.get());
        return true;
    };
    if (name == MCBNames::kItemNameChanged)
        return make(mItemNameChanged);
    if (name == MCBNames::kItemPathChanged)
        return make(mItemPathChanged);
    return SmartComponent::RegisterSignalImpl(name);
}

bool IMCBBrowser::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    auto slot = [&](auto body) {
        RegisterSlot<void()>(name, e_void_void, [this, body, name] {
            RunWidgetGuarded(kBrowserGuard, GetComponentName(), name, [&] { body(); });
        });
        return true;
    };
    // Next and Previous move the cursor while the browser is on screen, the choice otherwise.
    auto cursor = [this] { return mPreSelection && isShowing(); };
    if (name == MCBNames::kBack)
        return slot([this] { Back(); });
    if (name == MCBNames::kValidate)
        return slot([this] {
            if (mPreSelected == nullptr)
                return;
            if (!mPreSelected->mLeaf)
                EnterPreselectedFolder();
            else if (mPreSelection)
                SelectNode(mPreSelected, false);
            else if (mSelected != nullptr && mSelected->mLeaf)
                SelectNode(mSelected, false);
        });
    if (name == MCBNames::kNext)
        return slot([this, cursor] { Step(1, cursor()); });
    if (name == MCBNames::kPrevious)
        return slot([this, cursor] { Step(-1, cursor()); });
    if (name == MCBNames::kOpenBrowser)
        return slot([this] { Open(); });
    if (name == MCBNames::kCloseBrowser)
        return slot([this] { Close(); });
    return SmartComponent::RegisterSlotImpl(name);
}

void IMCBBrowser::Open()
{
    setVisible(true);
    SetRoot(nullptr);
    CreateDataTree();
    TreeNode* node = GetInitialNode();
    mSelected = mPreSelected = node;
    if (node == nullptr)
        return;
    mCurrentColumn = static_cast<int64_t>(node->mLevel);
    RefreshColumns();
    TakeFocus(this);
}

void IMCBBrowser::Close()
{
    setWantsKeyboardFocus(false);
    setVisible(false);
}

void IMCBBrowser::RefreshColumns()
{
    if (mRoot == nullptr || mSelected == nullptr)
        return;
    const std::vector<uint64_t> path = mSelected->GetIndexPath();
    for (std::size_t i = 0; i < path.size() && i < mColumns.size(); ++i)
    {
        TreeNode* n = NodeAtPrefix(mRoot.get(), path, i + 1);
        if (n == nullptr || n->mParent == nullptr)
            break;
        MCBBrowserListContainer& column = *mColumns[i];
        column.SetItemCount(static_cast<int64_t>(n->mParent->GetChildCount()));
        column.SetSelectedRow(static_cast<int64_t>(n->mIndex), true);
        column.ScrollToPreselectedItem(true, false);
        column.SetPreselectedRow(static_cast<int64_t>(n->mIndex));
    }
}

void IMCBBrowser::RepaintColumns()
{
    for (MCBBrowserListContainer* column : mColumns)
        column->RepaintItems();
}

void IMCBBrowser::WriteRoles(TreeNode& node, Role path, Role name)
{
    if (!mNotifyParamChange)
        return;
    const std::string pathText = node.GetPath();
    const std::string label = node.GetLabel();
    const bool writing = mWritingParams;
    mWritingParams = true;
    struct Restore
    {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore {mWritingParams, writing};
    if (RoleId(path) != kNoParam)
        SetParamData(RoleId(path), pathText.data(), pathText.size(), true);
    if (RoleId(name) != kNoParam)
        SetParamData(RoleId(name), label.data(), label.size(), true);
}

void IMCBBrowser::SelectNode(TreeNode* node, bool preselect, bool)
{
    if (node == nullptr)
        return;
    MCBBrowserListContainer* column = GetColumn(static_cast<int64_t>(node->mLevel));
    const auto row = static_cast<int64_t>(node->mIndex);
    if (preselect)
    {
        mPreSelected = node;
        if (column != nullptr)
        {
            column->CreateItemsAround(row);
            column->SetPreselectedRow(row);
        }
        WriteRoles(*node, kPreSelectedPath, kPreSelectedName);
    }
    else
    {
        mSelected = node;
        // Signals may reach code that rebuilds the tree: the node is not used after them.
        const std::string label = node->GetLabel();
        const std::string path = node->GetPath();
        const std::vector<uint64_t> indexPath = node->GetIndexPath();
        const bool nested = node->mParent != nullptr && node->mParent != mRoot.get();
        if (column != nullptr)
        {
            column->CreateItemsAround(row);
            column->SetSelectedRow(row, true);
        }
        WriteRoles(*node, kSelectedPath, kSelectedName);
        if (nested)
            for (std::size_t i = 0; i + 1 < indexPath.size() && i < mColumns.size(); ++i)
                mColumns[i]->SetSelectedRow(static_cast<int64_t>(indexPath[i]), false);
        if (column != nullptr)
        {
            juce::Component::SafePointer<SmartComponent> self(this);
            if (mItemNameChanged)
                (*mItemNameChanged)(label);
            if (self != nullptr && mItemPathChanged)
                (*mItemPathChanged)(path);
            if (self == nullptr)
                return;
        }
    }
    RepaintColumns();
}

TreeNode* IMCBBrowser::FindNode(int64_t column, int64_t row) const
{
    if (mRoot == nullptr || row < 0)
        return nullptr;
    TreeNode* node = mRoot.get();
    for (int64_t i = 0; i < column && i < static_cast<int64_t>(mColumns.size()); ++i)
    {
        const int64_t pre = mColumns[static_cast<std::size_t>(i)]->GetPreselectedRow();
        node = node->GetChild(pre >= 0 ? static_cast<uint64_t>(pre) : 0);
        if (node == nullptr)
            return nullptr;
    }
    return node->GetChild(static_cast<uint64_t>(row));
}

void IMCBBrowser::DeleteItem(int64_t column, int64_t row)
{
    TreeNode* node = FindNode(column, row);
    MessagePopup* popup = GetMessagePopup();
    if (node == nullptr || popup == nullptr)
        return;
    // The action finds the node again by its place in the same tree; a rebuilt tree drops it.
    juce::Component::SafePointer<SmartComponent> self(this);
    const std::vector<uint64_t> path = node->GetIndexPath();
    const uint64_t generation = mTreeGeneration;
    popup->Reset();
    popup->SetTitle("Delete");
    popup->SetMessage(DeleteQuestion());
    popup->SetButton(0, "Ok", [self, path, generation, column] {
        auto* browser = dynamic_cast<IMCBBrowser*>(self.getComponent());
        if (browser == nullptr || browser->mTreeGeneration != generation)
            return true;
        bool gone = false;
        RunWidgetGuarded(kBrowserGuard, browser->GetComponentName(), "delete",
                         [&] { gone = browser->RemoveNodeAt(path, column); });
        if (!gone && self != nullptr)
            if (MessagePopup* again = browser->GetMessagePopup())
            {
                again->Reset();
                again->SetTitle("Delete");
                again->SetMessage(browser->DeleteRefusal());
                again->SetButton(0, "Ok", [] { return true; }, true, true);
                again->SetButton(1, "", [] { return true; }, false, true);
                again->Open();
            }
        return true;
    }, true, true);
    popup->SetButton(1, "Cancel", [] { return true; }, true, true);
    popup->Open();
}

bool IMCBBrowser::RemoveNodeAt(const std::vector<uint64_t>& path, int64_t column)
{
    TreeNode* node = mRoot != nullptr ? mRoot->FindByIndexPath(path) : nullptr;
    if (node == nullptr || node->mParent == nullptr || !DeleteNode(node))
        return false;
    // DeleteNode may have rebuilt nothing, but the node must be found again before it goes.
    node = mRoot != nullptr ? mRoot->FindByIndexPath(path) : nullptr;
    if (node == nullptr || node->mParent == nullptr)
        return true;
    TreeNode* parent = node->mParent;
    if (IsWithin(mSelected, node))
        mSelected = nullptr;
    if (IsWithin(mPreSelected, node))
        mPreSelected = parent != mRoot.get() ? parent : nullptr;
    parent->RemoveChild(node->mIndex);
    if (MCBBrowserListContainer* shown = GetColumn(column))
    {
        shown->SetItemCount(static_cast<int64_t>(parent->GetChildCount()));
        for (TreeNode* mark : {mSelected, mPreSelected})
            if (mark != nullptr && mark->mParent == parent)
                (mark == mSelected ? shown->SetSelectedRow(static_cast<int64_t>(mark->mIndex), false)
                                   : shown->SetPreselectedRow(static_cast<int64_t>(mark->mIndex)));
    }
    return true;
}

// ---- Navigation ----

void IMCBBrowser::FillChainAfter(TreeNode* node, bool markSelected)
{
    for (TreeNode* f = node; f != nullptr && !f->mLeaf && f->GetChildCount() > 0;)
    {
        TreeNode* child = f->GetChild(0);
        MCBBrowserListContainer* column = GetColumn(static_cast<int64_t>(child->mLevel));
        if (column == nullptr)
            break;
        column->SetItemCount(static_cast<int64_t>(f->GetChildCount()));
        if (markSelected && mSelected != nullptr && mSelected->mParent == f)
            column->SetSelectedRow(static_cast<int64_t>(mSelected->mIndex), false);
        f = child;
    }
}

bool IMCBBrowser::Step(int n, bool preselect)
{
    TreeNode* start = preselect ? mPreSelected : mSelected;
    if (start == nullptr)
        return false;
    TreeNode* target = start;
    for (int i = 0; i < std::abs(n); ++i)
    {
        TreeNode* next = n < 0 ? target->GetPrevious(mUseBrowsingRotation) : target->GetNext(mUseBrowsingRotation);
        if (next == nullptr)
            break;
        target = next;
    }
    const std::vector<uint64_t> from = start->GetIndexPath();
    const std::vector<uint64_t> to = target->GetIndexPath();
    bool crossed = from.size() != to.size();
    for (std::size_t i = 0; !crossed && i + 1 < to.size(); ++i)
        crossed = from[i] != to[i];
    if (crossed)
    {
        for (std::size_t k = 0; k < to.size() && k < mColumns.size(); ++k)
        {
            TreeNode* t = NodeAtPrefix(mRoot.get(), to, k + 1);
            if (t == nullptr || t->mParent == nullptr)
                break;
            MCBBrowserListContainer& column = *mColumns[k];
            column.SetItemCount(static_cast<int64_t>(t->mParent->GetChildCount()));
            column.CreateItemsAround(static_cast<int64_t>(t->mIndex));
            if (preselect)
                column.SetPreselectedRow(static_cast<int64_t>(t->mIndex));
            else
                column.SetSelectedRow(static_cast<int64_t>(t->mIndex), true);
            column.ScrollToPreselectedItem(false, k < from.size() && to[k] < from[k]);
            if (mSelected != nullptr && preselect)
            {
                const std::vector<uint64_t> selected = mSelected->GetIndexPath();
                if (TreeNode* s = k < selected.size() ? NodeAtPrefix(mRoot.get(), selected, k + 1) : nullptr;
                    s != nullptr && s->mParent == t->mParent)
                    column.SetSelectedRow(static_cast<int64_t>(s->mIndex), false);
            }
        }
    }
    if (mCurrentColumn < static_cast<int64_t>(std::max(to.size(), from.size())))
    {
        SelectNode(target, preselect);
        if (MCBBrowserListContainer* column = GetColumn(mCurrentColumn))
            column->ScrollToPreselectedItem(false, !to.empty() && !from.empty() && to.back() < from.back());
        FillChainAfter(target, true);
        return true;
    }
    return false;
}

bool IMCBBrowser::EnterPreselectedFolder()
{
    if (mPreSelected == nullptr || mPreSelected->mLeaf || mCurrentColumn + 1 >= static_cast<int64_t>(mColumns.size()) ||
        GetColumn(mCurrentColumn) == nullptr || mPreSelected->mLevel + 1 >= mColumns.size())
        return false;
    SelectNode(mPreSelected->GetChild(0), true);
    GetColumn(mCurrentColumn)->setWantsKeyboardFocus(false);
    ++mCurrentColumn;
    MCBBrowserListContainer* column = GetColumn(mCurrentColumn);
    TakeFocus(column);
    column->ScrollToPreselectedItem(true, false);
    return true;
}

void IMCBBrowser::Back()
{
    GoBack(false);
}

bool IMCBBrowser::GoBack(bool byKey)
{
    if (mPreSelected == nullptr || mPreSelected->mParent == nullptr || mPreSelected->mParent == mRoot.get() ||
        mCurrentColumn == 0 || GetColumn(mCurrentColumn) == nullptr || GetColumn(mCurrentColumn - 1) == nullptr)
        return false;
    MCBBrowserListContainer* column = GetColumn(mCurrentColumn);
    const auto row = static_cast<int64_t>(mPreSelected->mIndex);
    if (byKey)
        column->ClearItemState(row);
    else if (IMCBBrowserItem* item = column->GetItem(row))
    {
        if (item->GetSubMenuIcon() != nullptr)
            item->GetSubMenuIcon()->setVisible(false);
        item->SetSelected(false);
    }
    SelectNode(mPreSelected->mParent, true);
    column->setWantsKeyboardFocus(false);
    --mCurrentColumn;
    TakeFocus(GetColumn(mCurrentColumn));
    return true;
}

bool IMCBBrowser::OnItemClicked(int64_t columnIndex, int64_t row)
{
    if (mPreSelected == nullptr)
        return false;
    const std::vector<uint64_t> old = mPreSelected->GetIndexPath();
    if (columnIndex >= 0 && columnIndex < static_cast<int64_t>(mColumns.size()))
    {
        TreeNode* folder = mRoot.get();
        for (int64_t level = 0; folder != nullptr && level < columnIndex; ++level)
            folder = folder->GetChild(static_cast<std::size_t>(level) < old.size() ? old[static_cast<std::size_t>(level)] : 0);
        TreeNode* clicked = folder != nullptr && row >= 0 ? folder->GetChild(static_cast<uint64_t>(row)) : nullptr;
        if (clicked == nullptr)
            return false;
        MCBBrowserListContainer& column = *mColumns[static_cast<std::size_t>(columnIndex)];
        if (mPreSelection)
        {
            mPreSelected = clicked;
            column.CreateItemsAround(row);
            column.SetPreselectedRow(row);
        }
        else
        {
            mSelected = clicked;
            column.SetSelectedRow(row, true);
            column.RepaintItems();
            mPreSelected = clicked;
        }
        // The following columns show the chain of first children, the choice marked on its way.
        const std::vector<uint64_t> selected = mSelected != nullptr ? mSelected->GetIndexPath() : std::vector<uint64_t>();
        TreeNode* chain = clicked;
        bool onSelectedPath = true;
        std::vector<uint64_t> chainPath = clicked->GetIndexPath();
        for (std::size_t next = static_cast<std::size_t>(columnIndex) + 1; next < mColumns.size(); ++next)
        {
            MCBBrowserListContainer& following = *mColumns[next];
            if (chain == nullptr || chain->mLeaf || chain->GetChildCount() == 0)
            {
                following.SetItemCount(0);
                chain = nullptr;
                continue;
            }
            onSelectedPath = onSelectedPath && chainPath.size() <= selected.size() &&
                             std::equal(chainPath.begin(), chainPath.end(), selected.begin());
            following.SetItemCount(static_cast<int64_t>(chain->GetChildCount()));
            following.SetSelectedRow(-1, true);
            if (onSelectedPath && next < selected.size())
                following.SetSelectedRow(static_cast<int64_t>(selected[next]), true);
            following.RepaintItems();
            chain = chain->GetChild(0);
            chainPath.push_back(0);
        }
        mCurrentColumn = static_cast<int64_t>(mPreSelected->mLevel);
    }
    // Selecting may rebuild the tree: only what was computed before is used after it.
    TreeNode* n = mPreSelection ? mPreSelected : mSelected;
    const bool changed = mPreSelected != nullptr && mPreSelected->GetIndexPath() != old;
    const bool leaf = n != nullptr && n->mLeaf;
    const bool closeAfter = mCloseOnClick && mPreSelected != nullptr && mPreSelected->mLeaf;
    juce::Component::SafePointer<SmartComponent> self(this);
    if (leaf)
        SelectNode(n, false);
    if (self != nullptr && closeAfter)
        Close();
    return changed;
}

void IMCBBrowser::OnItemDoubleClicked()
{
    if (mCloseOnDoubleClick)
    {
        Close();
        return;
    }
    TreeNode* node = mPreSelection ? mPreSelected : mSelected;
    if (node != nullptr && node->mLeaf)
        SelectNode(node, false);
}

bool IMCBBrowser::keyPressed(const juce::KeyPress& key)
{
    if (!mKeyNavigation)
        return false;
    bool handled = false;
    RunWidgetGuarded(kBrowserGuard, GetComponentName(), "key", [&] {
        if (key == juce::KeyPress::escapeKey)
        {
            if (mCloseOnEscape)
                Close();
            handled = mCloseOnEscape;
        }
        else if (key == juce::KeyPress::returnKey)
        {
            TreeNode* node = mPreSelection ? mPreSelected : mSelected;
            juce::Component::SafePointer<SmartComponent> self(this);
            if (node != nullptr && node->mLeaf)
                SelectNode(node, false);
            if (self != nullptr && mCloseOnReturn)
                Close();
            handled = true;
        }
        else if (key == juce::KeyPress::upKey)
            handled = Step(-1, true);
        else if (key == juce::KeyPress::downKey)
            handled = Step(1, true);
        else if (key == juce::KeyPress::leftKey)
            handled = GoBack(true);
        else if (key == juce::KeyPress::rightKey)
            handled = EnterPreselectedFolder();
    });
    return handled;
}
} // namespace Korvane::JuceKorvaneLib
