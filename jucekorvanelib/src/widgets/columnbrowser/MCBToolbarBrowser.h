#pragma once
// The toolbar's multi-column browser of the preset library for the current instrument: a folder
// "All" with every preset, a folder "Filter" with the preset browser's results while a filter
// is active, then one folder per subtype of the listed types and one per remaining type.
// Validating a preset selects it in the preset browser controller, sets the subtype filter when
// it was picked from a type or subtype folder, and loads it. The leaves hold copies of their
// records, so no result list that changes later is ever read through them. Message thread only.

#include "Preset/records/PresetDataId.h"
#include "widgets/columnbrowser/IMCBBrowser.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;

/// A preset leaf: the name and a copy of the preset's identity record.
class PresetTreeNode : public TreeNode
{
public:
    explicit PresetTreeNode(const PresetDataId& record) : TreeNode(record.mName), mRecord(record)
    {
        mLeaf = true;
        mLevel = 1;
    }
    const PresetDataId mRecord;
};

/// "MCBToolbarPresetBrowser".
class MCBToolbarBrowser : public IMCBBrowser
{
public:
    static constexpr int32_t kAnyInstrument = 102;

    MCBToolbarBrowser(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                      IPresetManager& presets);
    static std::unique_ptr<MCBToolbarBrowser> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared, IPresetManager* presets);

    /// The node only leaves the tree: nothing of the library is deleted from here.
    bool DeleteNode(TreeNode*) override { return true; }
    std::string DeleteQuestion() const override { return "Remove this preset from the list ?"; }
    void SelectNode(TreeNode* node, bool preselect, bool third = false) override;
    void SaveSelectedNode() override {}
    TreeNode* GetInitialNode() override;
    void CreateDataTree() override;

    int32_t GetInstrumentId() const { return mInstrumentId; }
    std::vector<std::string> mSubtypeTypes;

private:
    /// The controller, or a runtime error "The preset Browser Controller hasn't been created yet".
    PresetBrowserController& Controller() const;
    bool FilterShown(PresetBrowserController& controller) const;
    /// The identity the tree is built for: the current preset, or its chosen part of a two-part multi.
    PresetDataId CurrentIdentity() const;

    IPresetManager& mPresets;
    int32_t mInstrumentId = 0;
    int32_t mMode = 2;
};
} // namespace Korvane::JuceKorvaneLib
