#include "gui/LfoSelectors.h"

#include "gui/MorphedWidgets.h"
#include "gui/PanelMenus.h"
#include "gui/PanelParamIds.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"

#include <CException.h>

namespace Korvane::QuartonyxEditor
{
using namespace JuceKorvaneLib::DeclarativeUI;
using JuceKorvaneLib::Button;

namespace
{
constexpr const char* kLevelWidgetName = "DiscreteContinousParamWidget";

std::string RequiredSelectorAttribute(const rapidxml::xml_node<char>& node, SShared& shared, const char* name,
                                      const std::string& title)
{
    return XMLUtils::GetRequiredAttributeString(name, &node, UIBuilderUtils::GetPredefinedStyleOf(node, shared),
                                                shared.mStringConstants, title);
}

template <typename Selector>
std::unique_ptr<Selector> CreateLevelSelector(const rapidxml::xml_node<char>& node, const std::string& title, SShared& shared)
{
    SParameterAttribute parameters;
    const std::vector<uint32_t> ids = PanelParamIds(node, title, shared, parameters);
    auto selector = std::make_unique<Selector>(title, shared, ids);
    selector->SetAttributes(node, title, shared);
    selector->InitFromNode(&node, title, shared, parameters, false);
    return selector;
}
} // namespace

// ---- DiscreteContinousParamWidget ---------------------------------------------------------------

DiscreteContinousParamWidget::DiscreteContinousParamWidget(const std::string& title, SShared& shared,
                                                           const std::vector<uint32_t>& ids, int extraOutputs,
                                                           int extraEntries)
    : SmartComponent(title), IViewControlled(shared.mGenerator, ids, this), ISmartComponentListener(title + "_Listener"),
      mExtraOutputs(extraOutputs)
{
    if (ids.empty())
        KORVANE_THROW(std::string(kLevelWidgetName) + " " + title + " has no selector parameter");
    mCount = static_cast<int>(GetParamItemList(ids.front()).size());
    if (mCount == 0)
        KORVANE_THROW(std::string(kLevelWidgetName) + " " + title + ": its selector has no items");
    const int expected = 3 * mCount + 2 + extraEntries;
    if (static_cast<int>(ids.size()) != expected)
        throw CException(std::string(kLevelWidgetName) + " " + title + " must have " + std::to_string(expected) + " parameters",
                         kLevelWidgetName, __LINE__);
}

DiscreteContinousParamWidget::~DiscreteContinousParamWidget() = default;

void DiscreteContinousParamWidget::SetAttributes(const Node& node, const std::string& title, SShared& shared)
{
    mMenuTitle = RequiredSelectorAttribute(node, shared, "display-name", title);
    mColourA = MorphedWidget::ColourAttribute(node, shared, "a-color");
    mColourB = MorphedWidget::ColourAttribute(node, shared, "b-color");
}

float DiscreteContinousParamWidget::EntryValue(int entry)
{
    auto* controller = GetParamControllerAt(entry);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void DiscreteContinousParamWidget::WriteEntry(int entry, float value)
{
    auto* controller = GetParamControllerAt(entry);
    if (controller == nullptr || controller->GetValue() == value)
        return;
    controller->BeginEdit();
    controller->SetValue(false, value);
    controller->EndEdit();
}

std::vector<float> DiscreteContinousParamWidget::Levels(Side side)
{
    std::vector<float> levels;
    levels.reserve(static_cast<std::size_t>(mCount));
    for (int i = 0; i < mCount; ++i)
        levels.push_back(EntryValue(LevelEntry(side, i)));
    return levels;
}

float DiscreteContinousParamWidget::MorphPosition()
{
    return EntryValue(MorphEntry());
}

void DiscreteContinousParamWidget::WriteOneHot(Side side, int choice)
{
    for (int i = 0; i < mCount; ++i)
        WriteEntry(LevelEntry(side, i), i == choice ? 1.0f : 0.0f);
}

void DiscreteContinousParamWidget::UpdateOutputs()
{
    // The outputs are bound parameters too: their own updates come back here and must not recurse.
    if (mUpdatingOutputs)
        return;
    mUpdatingOutputs = true;
    const float m = MorphPosition();
    for (int i = 0; i < mCount; ++i)
    {
        const float a = EntryValue(LevelEntry(kSideA, i));
        const float b = EntryValue(LevelEntry(kSideB, i));
        WriteEntry(OutputEntry(mExtraOutputs + i), a + m * (b - a));
    }
    mUpdatingOutputs = false;
}

int DiscreteContinousParamWidget::CurrentChoice(const std::vector<float>& levels)
{
    int best = 0;
    float largest = 0.0f;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] > largest)
        {
            largest = levels[i];
            best = static_cast<int>(i);
        }
    return best;
}

bool DiscreteContinousParamWidget::IsPlainClick(const juce::MouseEvent& event)
{
    const int buttons = (event.mods.isLeftButtonDown() ? 1 : 0) + (event.mods.isRightButtonDown() ? 1 : 0)
                        + (event.mods.isMiddleButtonDown() ? 1 : 0);
    return buttons == 1 && !event.mouseWasDraggedSinceMouseDown();
}

std::vector<std::string> DiscreteContinousParamWidget::MenuEntries()
{
    return GetParamItemList(GetParamIdFromIdx(0));
}

bool DiscreteContinousParamWidget::IsSelected(Side side, int entry)
{
    return entry >= 0 && entry < mCount && EntryValue(LevelEntry(side, entry)) > 0.0f;
}

void DiscreteContinousParamWidget::Select(Side side, int entry)
{
    WriteOneHot(side, entry);
}

juce::PopupMenu DiscreteContinousParamWidget::BuildSelectionMenu()
{
    const std::vector<std::string> entries = MenuEntries();
    const int m = static_cast<int>(entries.size());
    juce::PopupMenu menu;
    menu.addSectionHeader(juce::String::fromUTF8(mMenuTitle.c_str()));
    menu.addSeparator();
    juce::PopupMenu editA, editB;
    for (int p = 0; p < m; ++p)
    {
        const juce::String text = juce::String::fromUTF8(entries[static_cast<std::size_t>(p)].c_str());
        AddLayerMenuItem(menu, editA, editB, p + 1, m + p + 1, 2 * m + p + 1, text, IsSelected(kSideA, p), IsSelected(kSideB, p),
                         mColourA, mColourB);
    }
    AddLayerSubMenus(menu, editA, editB, mColourA, mColourB);
    return menu;
}

void DiscreteContinousParamWidget::ApplyMenuChoice(int itemId)
{
    const int m = static_cast<int>(MenuEntries().size());
    if (itemId < 1 || itemId > 3 * m)
        return;
    const int block = (itemId - 1) / m;
    const int entry = (itemId - 1) % m;
    if (block != 2)
        Select(kSideA, entry);
    if (block != 1)
        Select(kSideB, entry);
    UpdateOutputs();
}

void DiscreteContinousParamWidget::ShowSelectionMenu(juce::Component& target)
{
    juce::Component::SafePointer<DiscreteContinousParamWidget> self(this);
    ShowPanelMenu(target, BuildSelectionMenu(), [self](int chosen) {
        if (self != nullptr)
            self->ApplyMenuChoice(chosen);
    });
}

Button* DiscreteContinousParamWidget::FindButton(const std::string& name, const char* failure)
{
    SmartComponent* root = this;
    while (auto* parent = dynamic_cast<SmartComponent*>(root->getParentComponent()))
        root = parent;
    auto* button = dynamic_cast<Button*>(root->GetChildComponent(name, true));
    if (button == nullptr)
        throw CException(failure, kLevelWidgetName, __LINE__);
    return button;
}

void DiscreteContinousParamWidget::Listen(juce::Component::SafePointer<Button>& slot, Button* button)
{
    if (slot.getComponent() == button)
        return;
    if (auto* previous = slot.getComponent())
        previous->RemoveListener(this);
    slot = button;
    button->AddListener(this);
}

// ---- LfoWaveformSelector ------------------------------------------------------------------------

std::unique_ptr<LfoWaveformSelector> LfoWaveformSelector::Create(const Node& node, const std::string& title, SShared& shared)
{
    return CreateLevelSelector<LfoWaveformSelector>(node, title, shared);
}

LfoWaveformSelector::LfoWaveformSelector(const std::string& title, SShared& shared, const std::vector<uint32_t>& ids)
    : DiscreteContinousParamWidget(title, shared, ids, 0, 0)
{
}

void LfoWaveformSelector::SetAttributes(const Node& node, const std::string& title, SShared& shared)
{
    DiscreteContinousParamWidget::SetAttributes(node, title, shared);
    mPreviousName = RequiredSelectorAttribute(node, shared, "prev-button", title);
    mNextName = RequiredSelectorAttribute(node, shared, "next-button", title);
}

void LfoWaveformSelector::InitAfterAllGUILoaded()
{
    Button* previous = FindButton(mPreviousName, "DiscreteContinousParamWidget can't find its previous button.");
    Button* next = FindButton(mNextName, "DiscreteContinousParamWidget can't find its next button.");
    Listen(mPrevious, previous);
    Listen(mNext, next);
}

void LfoWaveformSelector::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mPrevious.getComponent())
        mPrevious = nullptr;
    if (component == mNext.getComponent())
        mNext = nullptr;
}

void LfoWaveformSelector::Step(int direction)
{
    const Side side = MorphPosition() <= 0.5f ? kSideA : kSideB;
    const int current = CurrentChoice(Levels(side));
    const int choice = ((current + direction) % mCount + mCount) % mCount;
    WriteOneHot(kSideA, choice);
    WriteOneHot(kSideB, choice);
    UpdateOutputs();
}

void LfoWaveformSelector::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    Button* button = dynamic_cast<Button*>(component);
    if (button == nullptr || (button != mPrevious.getComponent() && button != mNext.getComponent()) || !IsPlainClick(event))
        return;
    if (event.mods.isPopupMenu())
        ShowSelectionMenu(*button);
    else
        Step(button == mPrevious.getComponent() ? -1 : 1);
}

// ---- LfoRetrigSelector --------------------------------------------------------------------------

std::unique_ptr<LfoRetrigSelector> LfoRetrigSelector::Create(const Node& node, const std::string& title, SShared& shared)
{
    return CreateLevelSelector<LfoRetrigSelector>(node, title, shared);
}

LfoRetrigSelector::LfoRetrigSelector(const std::string& title, SShared& shared, const std::vector<uint32_t>& ids)
    : DiscreteContinousParamWidget(title, shared, ids, 1, 3)
{
}

void LfoRetrigSelector::SetAttributes(const Node& node, const std::string& title, SShared& shared)
{
    DiscreteContinousParamWidget::SetAttributes(node, title, shared);
    mButtonName = RequiredSelectorAttribute(node, shared, "button", title);
}

void LfoRetrigSelector::InitAfterAllGUILoaded()
{
    Listen(mButton, FindButton(mButtonName, "DiscreteContinousParamWidget can't find its button."));
}

void LfoRetrigSelector::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mButton.getComponent())
        mButton = nullptr;
}

void LfoRetrigSelector::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    Button* button = mButton.getComponent();
    if (button != nullptr && component == button && IsPlainClick(event))
        ShowSelectionMenu(*button);
}

void LfoRetrigSelector::UpdateOutputs()
{
    if (mUpdatingOutputs)
        return;
    mUpdatingOutputs = true;
    const float m = MorphPosition();
    const float a = EntryValue(MonoEntry(kSideA));
    const float b = EntryValue(MonoEntry(kSideB));
    WriteEntry(OutputEntry(0), a + m * (b - a));
    mUpdatingOutputs = false;
    DiscreteContinousParamWidget::UpdateOutputs();
}

bool LfoRetrigSelector::IsMono(Side side)
{
    return EntryValue(MonoEntry(side)) > 0.0f && EntryValue(LevelEntry(side, 0)) > 0.0f;
}

std::vector<std::string> LfoRetrigSelector::MenuEntries()
{
    std::vector<std::string> entries = DiscreteContinousParamWidget::MenuEntries();
    entries.insert(entries.begin(), kMonoEntry);
    return entries;
}

bool LfoRetrigSelector::IsSelected(Side side, int entry)
{
    if (entry == 0)
        return IsMono(side);
    return !IsMono(side) && DiscreteContinousParamWidget::IsSelected(side, entry - 1);
}

void LfoRetrigSelector::Select(Side side, int entry)
{
    WriteOneHot(side, entry == 0 ? 0 : entry - 1);
    WriteEntry(MonoEntry(side), entry == 0 ? 1.0f : 0.0f);
}

} // namespace Korvane::QuartonyxEditor
