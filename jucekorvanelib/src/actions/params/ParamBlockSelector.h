#pragma once
// The "param_block_selector" and "param_block_modifier" actions: one set of widgets edits one of
// several identical blocks of parameters, and whole blocks are reset, copied, cut and swapped.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{

/// One family of blocks: block k covers first + k x size ... first + (k + 1) x size - 1.
struct ParamBlockFamily
{
    uint32_t mFirst = 0;
    uint32_t mSize = 1;
    /// Template ids (of block 0, or of the group's block) that pastes / swaps leave alone, sorted.
    std::vector<uint32_t> mCopyIgnore;
    std::vector<uint32_t> mSwapIgnore;
};

/// Reads the "block-start-param" attributes of an element: each names the first parameter of a
/// block through "BLOCK_IDX", which stands for the block's number as decimal text (start-value
/// and start-value + 1 measure the stride), or "A" and "B" with alphabetical indexes. Throws the
/// families' configuration errors. `raw` receives the attribute texts as written.
std::vector<ParamBlockFamily> ReadParamBlockFamilies(const rapidxml::xml_node<char>& node, const std::string& title,
                                                     DeclarativeUI::SShared& shared, int startValue, bool alphabetical,
                                                     std::vector<std::string>* raw = nullptr);

/// The widgets and actions it targets (bound to block 0 in the layout) follow the block that the
/// block-index parameter chooses: every binding moves by (k - current) x the stride of its family.
/// "BlockUpdating" (1 before, 0 after) and "BlockUpdated" report each move. Message thread.
class ParamBlockSelector : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;

    ParamBlockSelector(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t indexParam,
                       std::vector<ParamBlockFamily> families);
    static std::unique_ptr<ParamBlockSelector> Create(const Node& node, const std::string& title,
                                                      DeclarativeUI::SShared& shared);
    static void Register();

    /// Checks a target's bindings against the families and records it.
    void AddTarget(const std::string& name, DeclarativeUI::IViewControlled& view);
    /// The IViewControlled descendants of a component, skipping excluded subtrees.
    void AddChildTargets(juce::Component& component, const std::vector<std::string>& excluded);
    void SelectBlockIndex(int index);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    int GetCurrentIndex() const { return mCurrentIndex; }
    int mMaxIndex = -1;
    bool mFirstItemNone = false;

private:
    struct Target
    {
        DeclarativeUI::IViewControlled* mView;
        std::vector<int> mFamilies; ///< per binding entry; -1 for an unset entry
    };

    std::vector<ParamBlockFamily> mBlocks;
    std::vector<Target> mTargets;
    int mCurrentIndex = 0;
    DeclarativeUI::IntSignal mBlockUpdating;
    DeclarativeUI::VoidSignal mBlockUpdated;
};

/// Slots "ResetBlock" (index), "CopyPasteBlock" and "CutPasteBlock" (source, destination) and
/// "SwapBlock" (left, right) over the blocks of the families (or of the "group" children, one
/// group per index); "BeforePaste", "AfterPaste", "BeforeSwap" and "AfterSwap" around them.
/// Indexes outside 0 .. "max-block" - 1, and groups missing or smaller than their counterpart,
/// are logged and change nothing. Message thread.
class ParamBlockModifier : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Slots,
                           public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;
    using Group = std::vector<ParamBlockFamily>;

    ParamBlockModifier(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::vector<uint32_t> ids, std::vector<Group> groups);
    static std::unique_ptr<ParamBlockModifier> Create(const Node& node, const std::string& title,
                                                      DeclarativeUI::SShared& shared);
    static void Register();

    void ResetBlock(int index);
    void PasteBlock(int source, int destination, bool cut);
    void SwapBlock(int left, int right);

    void UpdateViewFromModel(uint32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    int mMaxIndex = -1;
    int mBlockSize = -1;

private:
    /// Reads one "copy_ignore" or "swap_ignore" child into the ignore ids (of block 0, whose
    /// "BLOCK_IDX" is `blockZero`) of the family its "block-start-param" names among `raw` (the
    /// element's attribute texts as written); `ignoreIds` gives a family's list. The list ends
    /// sorted; throws for an unknown family and for an empty list.
    static void ReadIgnoreList(const Node& child, DeclarativeUI::SShared& shared, const std::vector<std::string>& raw,
                               const std::string& blockZero, const std::string& title,
                               const std::function<std::vector<uint32_t>&(std::size_t)>& ignoreIds);
    /// Reads the "group" children (after pre-processing): each is a copy of the families placed
    /// at its "first-param-block-1", "-2" ... parameters (falling back to `style`), ignore ids
    /// moved along; a group without any is kept empty.
    static void ReadGroupAttributes(const Node& node, const std::string& title, DeclarativeUI::SShared& shared,
                                    const Node* style, const std::vector<ParamBlockFamily>& families,
                                    std::vector<Group>& groups);
    bool InRange(int index) const;
    /// The blocks an index addresses and the offset of the index within them; null when the
    /// index has no group.
    const Group* Blocks(int index, uint32_t& offset) const;
    uint32_t Count(const ParamBlockFamily& family) const;
    void Reset(uint32_t id);

    std::vector<Group> mGroups;
    bool mMultipleGroups = false;
    DeclarativeUI::VoidSignal mBeforePaste, mAfterPaste, mBeforeSwap, mAfterSwap;
};

} // namespace Korvane::JuceKorvaneLib
