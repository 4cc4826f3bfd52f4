#pragma once
// The multi-column browser: a tree of nodes shown as columns side by side (column 0 the root's
// children, column 1 the children of the node chosen in column 0, ...), with a selected node
// (the choice, told through signals and parameters) and a pre-selected node (the keyboard
// cursor). Subclasses build the tree, name the initial node and delete or save what a node
// stands for. Message thread only.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/columnbrowser/TreeNode.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MCBBrowserListContainer;
class MessagePopup;
namespace DeclarativeUI
{
class SShared;
}

class IMCBBrowser : public DeclarativeUI::SmartComponent,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::IViewControlledWithParamList
{
public:
    /// The roles of the bound parameters.
    enum Role : std::size_t
    {
        kSelectedPath = 0,
        kPreSelectedPath = 1,
        kSelectedName = 2,
        kPreSelectedName = 3
    };

    /// Reads the browser's attributes from the node (else its predefined style); the parameter
    /// names are mapped onto the four roles. Throws CException for a malformed boolean.
    IMCBBrowser(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                DeclarativeUI::ParamAttributesWithExpectedNames parameters);
    ~IMCBBrowser() override;

    /// The parameter attributes of a browser node, ready for the constructor.
    static DeclarativeUI::ParamAttributesWithExpectedNames ReadParameters(const rapidxml::xml_node<char>& node,
                                                                         const std::string& name,
                                                                         DeclarativeUI::SShared& shared);

    // What subclasses provide.
    /// Removes what the node stands for; true when it is gone (the node then leaves the tree).
    virtual bool DeleteNode(TreeNode* node) = 0;
    virtual void SaveSelectedNode() = 0;
    virtual TreeNode* GetInitialNode() = 0;
    /// Builds a new tree (SetRoot).
    virtual void CreateDataTree() = 0;
    /// The message the delete confirmation shows, and the one a refused deletion shows.
    virtual std::string DeleteQuestion() const { return "Are you sure you want to remove this file ?"; }
    virtual std::string DeleteRefusal() const { return "The file could not be removed."; }

    // Selection.
    /// Makes the node the pre-selection or the selection (signals and parameters).
    virtual void SelectNode(TreeNode* node, bool preselect, bool third = false);
    void RefreshColumns();
    void RepaintColumns();
    /// The node a column shows at a row, along the columns' pre-selected rows.
    TreeNode* FindNode(int64_t column, int64_t row) const;
    /// Asks for confirmation, then deletes the node at the row (found again by its index path).
    void DeleteItem(int64_t column, int64_t row);

    // Navigation.
    bool Step(int n, bool preselect);
    bool EnterPreselectedFolder();
    void Back();
    bool OnItemClicked(int64_t column, int64_t row);
    /// A double click on an item: closes, or validates the leaf under the cursor.
    void OnItemDoubleClicked();

    // Toolkit and builder overrides.
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void Open() override;
    void Close() override;
    void UpdateViewFromModel(uint32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    TreeNode* GetRoot() const { return mRoot.get(); }
    TreeNode* GetSelectedNode() const { return mSelected; }
    TreeNode* GetPreSelectedNode() const { return mPreSelected; }
    int64_t GetCurrentColumn() const { return mCurrentColumn; }
    const std::vector<MCBBrowserListContainer*>& GetColumns() const { return mColumns; }
    MCBBrowserListContainer* GetColumn(int64_t index) const;
    /// Bumped at every new tree: what captured nodes must check before using them.
    uint64_t GetTreeGeneration() const { return mTreeGeneration; }
    MessagePopup* GetMessagePopup() const;

    bool mUseBrowsingRotation = false;
    bool mCloseOnEscape = true, mCloseOnDoubleClick = true, mCloseOnReturn = true, mCloseOnClick = true;
    bool mUsesFactoryUserPath = false, mDefaultIsFactory = true;
    bool mNotifyParamChange = true;
    bool mPreSelection = true;
    bool mKeyNavigation = true;
    std::string mDefaultItem;

protected:
    /// Replaces the tree (the cursors are cleared).
    void SetRoot(std::unique_ptr<TreeNode> root);
    void SetSelectedNode(TreeNode* node) { mSelected = node; }
    void SetPreSelectedNode(TreeNode* node) { mPreSelected = node; }
    void SetCurrentColumn(int64_t column) { mCurrentColumn = column; }
    uint32_t RoleId(Role role) const { return role < mParamIds.size() ? mParamIds[role] : kNoParam; }
    /// The parameter text of a role, empty when unbound.
    std::string RoleText(Role role);
    void TakeFocus(juce::Component* component);
    /// Whether the sound-design mode is on (factory content may then be deleted).
    bool IsSoundDesignMode() const;
    DeclarativeUI::SShared& mShared;
    /// Set while the browser writes its own parameters (their echo is not followed).
    bool mWritingParams = false;

private:
    void WriteRoles(TreeNode& node, Role path, Role name);
    void CollectColumns(const DeclarativeUI::SmartComponent& component);
    void InstallTemplates();
    void FillChainAfter(TreeNode* node, bool markSelected);
    /// Moves the cursor to the parent folder (the left key clears the row's state, Back resets
    /// the item's look); false when there is no parent column to go to.
    bool GoBack(bool byKey);
    /// Deletes the node at the index path (DeleteNode, then out of the tree); false when it stayed.
    bool RemoveNodeAt(const std::vector<uint64_t>& path, int64_t column);

    std::unique_ptr<TreeNode> mRoot;
    TreeNode* mSelected = nullptr;
    TreeNode* mPreSelected = nullptr;
    int64_t mCurrentColumn = 0;
    uint64_t mTreeGeneration = 0;
    std::vector<MCBBrowserListContainer*> mColumns;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mPopup;
    std::unique_ptr<DeclarativeUI::StringSignal> mItemNameChanged, mItemPathChanged;
};
} // namespace Korvane::JuceKorvaneLib
