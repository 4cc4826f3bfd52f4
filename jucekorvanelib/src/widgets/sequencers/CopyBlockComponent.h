#pragma once
// A button that copies one block of parameters (a step, a voice, a section) onto another: a press
// opens a menu of the other blocks, and choosing one emits the source and target blocks to the
// action the layout connects, inside one undo step.

#include "DeclarativeUI/SignalTypes.h"
#include "widgets/buttons/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
namespace DeclarativeUI
{
class SShared;
}

/// "copyblockcomp". Blocks are numbered from 1; the signals carry 0-based indices. The menu does
/// not wait. Message thread only.
class CopyBlockComponent : public Button
{
public:
    /// Throws CException for missing "index", "nb-blocks" or "block-name", and for "index-names"
    /// or "menu-item-names" lists of another length than the blocks.
    static std::unique_ptr<CopyBlockComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared, IPresetManager* presets);
    static void Register();

    CopyBlockComponent(const std::string& name, std::string blockName, int index, int blocks, bool useLetters,
                       IPresetManager* presets, std::vector<std::string> indexNames);
    ~CopyBlockComponent() override;

    /// One entry per block but the current one, ids first + block - 1.
    void AddCopyItemsToMenu(juce::PopupMenu& menu, int first, const std::string& prefix) const;
    /// The chosen entry's copy; nothing for an id outside [first, first + blocks) or the current block.
    void PerformCopy(int chosen, int first);
    /// The label of block i (1-based).
    std::string BlockLabel(int i) const;
    void SetIndex(int index) { mIndex = index; }
    int GetIndex() const { return mIndex; }
    int GetBlockCount() const { return mBlocks; }
    const std::string& GetBlockName() const { return mBlockName; }
    std::vector<std::string> mMenuItemNames;

    void mouseDown(const juce::MouseEvent& e) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    std::string mBlockName;
    int mIndex = 1;
    int mBlocks = 0;
    bool mUseLetters = false;
    std::vector<std::string> mIndexNames;
    IPresetManager* mPresets = nullptr;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int>> mPerformCopyPaste;
    std::unique_ptr<DeclarativeUI::VoidSignal> mCopyItemClicked;
};

} // namespace Korvane::JuceKorvaneLib
