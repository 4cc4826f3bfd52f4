#include "widgets/sequencers/CopyBlockComponent.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Undo/ScopedUndoTransaction.h"
#include "Utils/XMLUtils.h"
#include "widgets/MenuRunner.h"
#include "widgets/WidgetUnitNames.h"

#include <CException.h>

#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace CopyNames = WidgetUnitNames::CopyBlockComponent;

namespace
{
std::vector<std::string> SplitList(const std::string& text, char separator)
{
    std::vector<std::string> items;
    if (text.empty())
        return items;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, start);
        items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}
} // namespace

void CopyBlockComponent::Register()
{
    ComponentFactory::AddComponent("copyblockcomp", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared, c.shared.mPresetManager);
    });
}

std::unique_ptr<CopyBlockComponent> CopyBlockComponent::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                               SShared& shared, IPresetManager* presets)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const auto required = [&](std::string_view attribute) {
        const double value = XMLUtils::ReadNodeDoubleAttribute(attribute, &node, style, numbers, INT_MAX, name);
        if (!std::isfinite(value) || value < INT_MIN)
            throw CException("CopyBlockComponent " + name + ": " + std::string(attribute) + " is not a number", "Create",
                             __LINE__);
        return static_cast<int>(value);
    };
    const int index = required(CopyNames::kIndex);
    const int blocks = required(CopyNames::kNbBlocks);
    const std::string blockName =
        XMLUtils::GetRequiredAttributeString(CopyNames::kBlockName, &node, style, shared.mStringConstants, name);
    const bool letters = XMLUtils::ReadBoolAttribute(CopyNames::kUseLetters, &node, nullptr, false, numbers);
    std::vector<std::string> indexNames = SplitList(XMLUtils::GetRawAttributeString(CopyNames::kIndexNames, &node, nullptr), ',');
    std::vector<std::string> itemNames =
        XMLUtils::GetAttributeList("menu-item-names", &node, nullptr, shared.mStringConstants, ";");
    if (!indexNames.empty() && static_cast<int>(indexNames.size()) != blocks)
        throw CException("CopyBlockComponent : index names must contain as many indexes as the number of blocks",
                         "Create", __LINE__);
    if (!itemNames.empty() && static_cast<int>(itemNames.size()) != blocks)
        throw CException("The number of item names (" + std::to_string(itemNames.size()) +
                             ") must be the same than the number of block (" + std::to_string(blocks) + ")",
                         "Create", __LINE__);
    auto button = std::make_unique<CopyBlockComponent>(name, blockName, index, blocks, letters, presets, std::move(indexNames));
    button->mMenuItemNames = std::move(itemNames);
    SetToggleAttributes(*button, GetToggleAttribute(node, shared));
    return button;
}

CopyBlockComponent::CopyBlockComponent(const std::string& name, std::string blockName, int index, int blocks,
                                       bool useLetters, IPresetManager* presets, std::vector<std::string> indexNames)
    : Button(name, 0), mBlockName(std::move(blockName)), mIndex(index), mBlocks(blocks), mUseLetters(useLetters),
      mIndexNames(std::move(indexNames)), mPresets(presets)
{
}

CopyBlockComponent::~CopyBlockComponent() = default;

std::string CopyBlockComponent::BlockLabel(int i) const
{
    if (!mIndexNames.empty())
        return i >= 1 && i <= static_cast<int>(mIndexNames.size()) ? mIndexNames[static_cast<std::size_t>(i - 1)] : std::string();
    if (mUseLetters)
        return i >= 1 && i <= 26 ? std::string(1, static_cast<char>('A' + i - 1)) : std::string("0");
    return std::to_string(i);
}

void CopyBlockComponent::AddCopyItemsToMenu(juce::PopupMenu& menu, int first, const std::string& prefix) const
{
    for (int i = 1; i <= mBlocks; ++i)
    {
        if (i == mIndex)
            continue;
        const std::string text = !mMenuItemNames.empty() ? mMenuItemNames[static_cast<std::size_t>(i - 1)]
                                                         : prefix + mBlockName + " " + BlockLabel(i);
        menu.addItem(first + i - 1, juce::String::fromUTF8(text.c_str()));
    }
    menu.setLookAndFeel(&getLookAndFeel());
}

void CopyBlockComponent::PerformCopy(int chosen, int first)
{
    if (chosen < first || chosen - first >= mBlocks)
        return;
    const int target = chosen - first;
    if (target == mIndex - 1)
        return;
    const std::string text = "Copy " + mBlockName + " " + BlockLabel(mIndex) + " into " + mBlockName + " " + BlockLabel(target + 1);
    // Joins a transaction already open; the one opened here ends also when a receiver throws.
    ScopedUndoTransaction undo(UndoSystemOf(mPresets), text);
    if (mPerformCopyPaste != nullptr)
        (*mPerformCopyPaste)(mIndex - 1, target);
    if (mCopyItemClicked != nullptr)
        (*mCopyItemClicked)();
}

void CopyBlockComponent::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    Button::mouseDown(e);
    juce::PopupMenu menu;
    AddCopyItemsToMenu(menu, 1, "Copy to ");
    juce::Component::SafePointer<CopyBlockComponent> self(this);
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withTargetComponent(this), [self](int chosen) {
        if (self == nullptr)
            return;
        self->PerformCopy(chosen, 1);
        self->repaint();
    });
}

bool CopyBlockComponent::RegisterSignalImpl(const std::string& name)
{
    if (name == CopyNames::kPerformCopyPaste)
    {
        if (mPerformCopyPaste == nullptr)
            mPerformCopyPaste = std::make_unique<SignalOf<e_void_int_int>>();
        RegisterSignal(name, e_void_int_int, mPerformCopyPaste.get());
        return true;
    }
    if (name == CopyNames::kCopyItemClickedVoid)
    {
        if (mCopyItemClicked == nullptr)
            mCopyItemClicked = std::make_unique<VoidSignal>();
        RegisterSignal(name, e_void_void, mCopyItemClicked.get());
        return true;
    }
    return Button::RegisterSignalImpl(name);
}

bool CopyBlockComponent::RegisterSlotImpl(const std::string& name)
{
    if (name == CopyNames::kSetIndex)
    {
        RegisterSlot<void(int)>(name, e_void_int, [this](int index) { SetIndex(index); });
        return true;
    }
    return Button::RegisterSlotImpl(name);
}

} // namespace Korvane::JuceKorvaneLib
