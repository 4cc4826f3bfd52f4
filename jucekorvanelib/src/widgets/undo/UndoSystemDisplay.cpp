#include "widgets/undo/UndoSystemDisplay.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "Undo/IUndoSystemGetter.h"
#include "Utils/XMLUtils.h"
#include "widgets/buttons/Button.h"
#include "widgets/undo/UndoNames.h"

#include <xml/xml_tools.h>

#include <algorithm>
#include <climits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace GenNames = GeneralWidgetNames;

namespace
{
IUndoSystemGetter* UndoGetterOf(const SShared& shared)
{
    return shared.mPresetManager != nullptr ? shared.mPresetManager->GetUndoSystemGetter() : nullptr;
}
} // namespace

std::string CutTooltipText(const std::string& text, std::size_t maxLength, std::size_t cutLength,
                           const std::string& ellipsis)
{
    if (maxLength <= ellipsis.size() || text.size() < maxLength)
        return text;
    std::size_t cut = std::min(text.size(), cutLength);
    // Never split a character: back up over continuation bytes to a character's first byte.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
        --cut;
    return text.substr(0, cut) + ellipsis;
}

// ----- UndoSystemDisplay -----

std::unique_ptr<UndoSystemDisplay> UndoSystemDisplay::Create(const rapidxml::xml_node<char>& node,
                                                             const std::string& name, SShared& shared)
{
    auto display = std::make_unique<UndoSystemDisplay>(name, UndoGetterOf(shared));
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    display->SetTooltipMaxLength(XMLUtils::ReadIntAttribute(GenNames::kTooltipMaxLength, &node, style,
                                                            static_cast<int>(kDefaultTooltipMaxLength),
                                                            shared.mNumericConstants, INT_MAX));
    return display;
}

UndoSystemDisplay::UndoSystemDisplay(const std::string& name, IUndoSystemGetter* getter)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mUndoListener(getter, [this] { UpdateDisplay(); })
{
}

UndoSystemDisplay::~UndoSystemDisplay() = default;

void UndoSystemDisplay::SetTooltipMaxLength(int length)
{
    mTooltipMaxLength = static_cast<std::size_t>(std::max(length, 0));
    const std::size_t ellipsis = mEllipsis.size();
    mTooltipCutLength = std::max(mTooltipMaxLength > ellipsis ? mTooltipMaxLength - ellipsis : 0, ellipsis);
}

Button* UndoSystemDisplay::FindButton(std::string_view name) const
{
    return dynamic_cast<Button*>(GetChildComponent(std::string(name), false));
}

void UndoSystemDisplay::UpdateAfterChildrenLoading()
{
    mUndoButton = FindButton(GenNames::kUndoButton);
    mRedoButton = FindButton(GenNames::kRedoButton);
    mShowHistoryButton = FindButton(GenNames::kShowHistoryButton);
    for (Button* button : {mUndoButton, mRedoButton, mShowHistoryButton})
        if (button != nullptr)
            button->AddListener(this);
    UpdateDisplay();
}

void UndoSystemDisplay::UpdateDisplay()
{
    IUndoSystem* undo = mUndoListener.GetUndoSystem();
    const bool canUndo = undo != nullptr && undo->CanUndo();
    const bool canRedo = undo != nullptr && undo->CanRedo();
    const int current = undo != nullptr ? undo->GetCurrentTransactionNumber() : 0;
    auto show = [&](Button* button, bool possible, const char* word, int index) {
        if (button == nullptr)
            return;
        button->setEnabled(possible);
        std::string text = word;
        if (possible && !button->mDisplayOnlyParamName)
            text += " \"" + undo->GetTransactionName(static_cast<unsigned>(index)) + "\"";
        button->mTooltip = CutTooltipText(text, mTooltipMaxLength, mTooltipCutLength, mEllipsis);
    };
    show(mUndoButton, canUndo, "Undo", current);
    show(mRedoButton, canRedo, "Redo", current + 1);
}

void UndoSystemDisplay::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    IUndoSystem* undo = mUndoListener.GetUndoSystem();
    if (undo == nullptr || component == nullptr)
        return;
    Button* button = nullptr;
    if (component == mUndoButton)
    {
        undo->Undo();
        button = mUndoButton;
    }
    else if (component == mRedoButton)
    {
        undo->Redo();
        button = mRedoButton;
    }
    if (button != nullptr)
        button->SetToggleState(false);
}

void UndoSystemDisplay::onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) { UpdateDisplay(); }

// ----- UndoSystemDisplayList -----

std::unique_ptr<UndoSystemDisplayList> UndoSystemDisplayList::Create(const rapidxml::xml_node<char>& node,
                                                                     const std::string& name, SShared& shared)
{
    SResultListInfos infos;
    ReadResultListAttributes(infos, node, name, shared);
    auto list = std::make_unique<UndoSystemDisplayList>(name, infos, UndoGetterOf(shared));
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto* gradient = XMLUtils::FindAttributeWithFallback(GenNames::kTextGradient, &node, style);
    list->SetTextGradient(gradient == nullptr ||
                          XmlTools::GetBoolAttribute(gradient, XMLUtils::NodeName(node), shared.mNumericConstants));
    return list;
}

UndoSystemDisplayList::UndoSystemDisplayList(const std::string& name, const SResultListInfos& infos,
                                             IUndoSystemGetter* getter)
    : ResultList(name, infos, *this), mUndoSystemGetter(getter), mUndoListener(getter, [this] { OnUndoSystemChanged(); })
{
    mRows.emplace_back();
    SResultListColumn column;
    column.widthFraction = 1.0f;
    column.textInsetFraction = 0.005f;
    column.justification = juce::Justification::centredLeft;
    mColumns.push_back(column);
    mExtraRows = 0;
    mScrollLongTexts = true;
    // A history has one current state: a Cmd click must not leave the list without one.
    mMultiSelection = false;
    RebuildRows();
}

UndoSystemDisplayList::~UndoSystemDisplayList() = default;

IUndoSystem* UndoSystemDisplayList::GetUndoSystem() const
{
    return mUndoSystemGetter != nullptr ? mUndoSystemGetter->GetUndoSystem() : nullptr;
}

void UndoSystemDisplayList::RebuildRows()
{
    mRows.clear();
    IUndoSystem* undo = GetUndoSystem();
    const int current = undo != nullptr ? undo->GetCurrentTransactionNumber() : 0;
    const std::size_t count = undo != nullptr ? undo->GetTransactionCount() : 0;
    for (std::size_t i = 0; i <= count; ++i)
        mRows.push_back({undo != nullptr ? undo->GetTransactionName(static_cast<unsigned>(i)) : std::string()});
    SetSelection({current}, false);
    RefreshRows();
    if (juce::Viewport* viewport = GetScrollViewport())
    {
        const int top = current < 3 ? 0 : current - 2;
        if (top < GetNbRows())
            viewport->setViewPosition(viewport->getViewPositionX(), top * GetRowHeight());
    }
}

void UndoSystemDisplayList::RefreshRows()
{
    ResetHoverRow();
    if (!mInLayout)
    {
        mInLayout = true;
        UpdateLayout();
        mInLayout = false;
    }
    repaint();
    EmitListChanged();
}

void UndoSystemDisplayList::NotifySelectionChanged(const std::vector<int>& rows)
{
    ResultList::NotifySelectionChanged(rows);
    // A selection can be empty (a toggle on the selected row): then there is nowhere to go.
    if (rows.empty())
        return;
    if (IUndoSystem* undo = GetUndoSystem(); undo != nullptr && rows.front() >= 0)
        undo->GoToTransaction(static_cast<unsigned>(rows.front()));
}

float UndoSystemDisplayList::GradientFactor(int row, int rowCount)
{
    if (rowCount <= 1)
        return 1.0f;
    return 0.6f + 0.4f * static_cast<float>(row) / static_cast<float>(rowCount - 1);
}

void UndoSystemDisplayList::GetRowColours(juce::Colour& text, juce::Colour&, int row)
{
    if (!mTextGradient)
        return;
    const float brightness = std::min(1.0f, text.getBrightness() * GradientFactor(row, GetNbRows()));
    text = juce::Colour::fromHSV(text.getHue(), text.getSaturation(), brightness, text.getFloatAlpha());
}

} // namespace Korvane::JuceKorvaneLib
