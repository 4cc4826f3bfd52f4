#include "PresetBrowser/toolbar/PresetMultiLoaderComponent.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/SignalConnector.h"
#include "Preset/manager/IPresetParamWrapper.h"
#include "Preset/records/PresetData.h"
#include "PresetBrowser/toolbar/PresetLoaderComponent.h"
#include "PresetBrowser/toolbar/PresetSavePopup.h"
#include "Undo/IUndoSystem.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/MenuRunner.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <climits>
#include <regex>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// Children snapshots of an undo step, for when the widget is gone.
struct VoiceGroupChildrenSnapshot
{
    std::vector<PresetDataId> before;
    std::vector<PresetDataId> after;
};
} // namespace

PresetMultiLoaderComponent::PresetMultiLoaderComponent(const std::string& name, IPresetManager& manager,
                                                       const PresetMultiLoaderAttributes& attributes, unsigned slot)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mAttributes(attributes),
      mPresetManager(manager),
      mSlot(slot),
      mHandle(std::make_shared<Handle>())
{
    mHandle->widget = this;
    RegisterSignal("Children_State_Changed", e_void_int_int, &mChildrenStateChanged);
    RegisterSignal("CurrentGroupChanged_PresetName", e_void_string, &mGroupPresetName);
    RegisterSignal("CurrentGroupChanged_Id", e_void_string, &mGroupId);
    RegisterSignal("SingleWasReset", e_void_int, &mSingleWasReset);
    RegisterSlot<void(const std::string&)>("presetchanged", e_void_string,
                                           [this](const std::string& loader) { LoadFromLoader(loader); });
    RegisterSlot<void(int)>("presetmodified", e_void_int, [this](int single) {
        mPresetManager.MarkCurrentPresetModified(single);
        RefreshSingleModified(single);
    });
    RegisterSlot<void(const std::string&)>("EditPreviousGroup", e_void_string,
                                           [this](const std::string&) { ChangeActiveGroup(-1); });
    RegisterSlot<void(const std::string&)>("EditNextGroup", e_void_string,
                                           [this](const std::string&) { ChangeActiveGroup(1); });
    RegisterSlot<void(const std::string&, int)>("SetSingleName", e_void_string_int,
                                                [this](const std::string& text, int single) { SetSingleName(text, single); });
    mPresetManager.AddListener(this);
}

PresetMultiLoaderComponent::~PresetMultiLoaderComponent()
{
    mHandle->widget = nullptr;
    for (SingleEntry& single : mSingles)
    {
        for (SmartComponent* component : {static_cast<SmartComponent*>(single.nextButton),
                                          static_cast<SmartComponent*>(single.previousButton),
                                          static_cast<SmartComponent*>(single.saveButton),
                                          static_cast<SmartComponent*>(single.resetButton),
                                          static_cast<SmartComponent*>(single.singleButton), single.groupLabel})
            if (component != nullptr)
                component->RemoveListener(this);
    }
    mPresetManager.RemoveListener(this);
}

std::unique_ptr<PresetMultiLoaderComponent> PresetMultiLoaderComponent::Create(const rapidxml::xml_node<char>& node,
                                                                               const std::string& name, SShared& shared,
                                                                               unsigned slot)
{
    if (shared.mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    PresetMultiLoaderAttributes attributes;
    attributes.nbChild = XMLUtils::ReadRequiredBoundedIntAttribute<int>("nb-child", &node, nullptr, shared.mNumericConstants,
                                                                        INT_MAX, name);
    attributes.singleType = XMLUtils::GetAttributeString("single-type", &node, nullptr, shared.mStringConstants, "single");
    attributes.resetPresetName = XMLUtils::GetAttributeString("reset-preset-name", &node, nullptr, shared.mStringConstants);
    return std::make_unique<PresetMultiLoaderComponent>(name, *shared.mPresetManager, attributes, slot);
}

void PresetMultiLoaderComponent::Register()
{
    ComponentFactory::AddComponent("presetmultiloader", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared, static_cast<unsigned>(std::max(0, c.shared.mSlotIndex)));
    });
}

// ----- The preset manager's lists ----------------------------------------------------------------

PresetDataId PresetMultiLoaderComponent::SlotId() const
{
    const PresetData& current = mPresetManager.GetCurrentPreset();
    if (mSlot >= 1 && mSlot - 1 < current.mChildren.size())
        return current.mChildren[mSlot - 1];
    return current.mId;
}

std::vector<PresetDataId> PresetMultiLoaderComponent::SlotList() const
{
    const PresetData& current = mPresetManager.GetCurrentPreset();
    if (mSlot >= 1 && mSlot - 1 < current.mChildren.size() && mSlot - 1 < current.mChildGroups.size())
        return current.mChildGroups[mSlot - 1];
    return current.mChildren;
}

std::vector<PresetDataId> PresetMultiLoaderComponent::EditedList() const
{
    const PresetData& current = mPresetManager.GetCurrentPreset();
    const int part = mPresetManager.GetCurrentPart();
    if (IsTwoPartInstrument(current.mId.mInstrumentId) && part >= 1 &&
        static_cast<std::size_t>(part) <= current.mChildren.size() &&
        static_cast<std::size_t>(part) <= current.mChildGroups.size())
        return current.mChildGroups[static_cast<std::size_t>(part - 1)];
    return current.mChildren;
}

std::string PresetMultiLoaderComponent::ModifiedMark() const { return mPresetManager.IsModified() ? "*" : ""; }

// ----- Rows --------------------------------------------------------------------------------------

void PresetMultiLoaderComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (!mSingles.empty() || mAttributes.nbChild <= 0)
        return;
    for (int32_t n = 1; n <= mAttributes.nbChild; ++n)
    {
        const std::string number = std::to_string(n);
        auto findButton = [&](const std::string& base) {
            auto* button = dynamic_cast<Button*>(GetChildComponent(base + number, true));
            if (button != nullptr)
                button->AddListener(this);
            return button;
        };
        SingleEntry single;
        single.index = n - 1;
        single.singleButton = findButton("PresetMultiLoader_Button_Single");
        single.previousButton = findButton("PresetMultiLoader_Button_previous");
        single.nextButton = findButton("PresetMultiLoader_Button_next");
        single.saveButton = findButton("PresetMultiLoader_Button_save");
        single.resetButton = findButton("PresetMultiLoader_Button_reset");
        single.groupLabel = GetChildComponent("PresetMultiLoader_SC_Group" + number, true);
        if (single.groupLabel != nullptr)
            single.groupLabel->AddListener(this);
        single.loader = dynamic_cast<PresetLoaderComponent*>(GetChildComponent("PresetMultiLoader_Preset_Single" + number, true));
        if (single.loader == nullptr)
            KORVANE_THROW("The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single" + number);
        single.loader->mPopup.mShowFilterSection = false;
        if (!SignalConnector(*single.loader, *this).CheckConnection("ComponentChanged", "presetchanged"))
            KORVANE_THROW("Cannot connect signal ComponentChanged from PresetLoaderComponent to slot presetchanged from "
                          "PresetMultiLoaderComponent");
        mSingles.push_back(single);
    }
}

void PresetMultiLoaderComponent::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    SmartComponent* root = this;
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    savePopup = dynamic_cast<PresetSavePopup*>(root->GetChildComponent("PresetSavePopup", true));
    if (savePopup == nullptr)
        throw std::runtime_error("Mandatory component preset save popup not found in PresetMultiLoaderComponent");
    const bool resets = std::any_of(mSingles.begin(), mSingles.end(),
                                    [](const SingleEntry& single) { return single.resetButton != nullptr; });
    if (resets)
    {
        messagePopup = dynamic_cast<MessagePopup*>(root->GetChildComponent("MessagePopup", true));
        if (messagePopup == nullptr)
            throw std::runtime_error("PresetMultiLoaderComponent: Mandatory component MessagePopup not found. (Required if "
                                     "you have Reset buttons)");
    }
    CurrentPresetChanged();
}

void PresetMultiLoaderComponent::OnPresetManagerStateChanged()
{
    KLOG("gui", kLogNotice, "PresetMultiLoaderComponent : the preset manager has changed ");
    CurrentPresetChanged();
}

void PresetMultiLoaderComponent::OnCurrentPresetChanged() { CurrentPresetChanged(); }

void PresetMultiLoaderComponent::OnCurrentPresetModified(const PresetDataId& element, int part, int child)
{
    (void)element;
    if (child != -1 && part == static_cast<int>(mSlot))
        RefreshSingleModified(child);
}

void PresetMultiLoaderComponent::CurrentPresetChanged()
{
    const PresetDataId slotId = SlotId();
    const std::vector<PresetDataId> list = SlotList();
    KLOG("gui", kLogNotice, "PresetMultiLoaderComponent : the current preset has changed ", slotId.mName);
    const bool hasList = !list.empty();
    for (SingleEntry& single : mSingles)
    {
        single.presetId = static_cast<std::size_t>(single.index) < list.size() ? list[static_cast<std::size_t>(single.index)]
                                                                              : slotId;
        single.loader->ShowPreset(single.presetId, false);
        single.loader->setEnabled(hasList);
        for (SmartComponent* component : {static_cast<SmartComponent*>(single.nextButton),
                                          static_cast<SmartComponent*>(single.previousButton),
                                          static_cast<SmartComponent*>(single.saveButton),
                                          static_cast<SmartComponent*>(single.resetButton), single.groupLabel})
            if (component != nullptr)
                component->OpenOrClose(hasList ? 1 : 0);
    }
    activeGroup = -1;
    std::vector<const SingleEntry*> groups;
    for (SingleEntry& single : mSingles)
    {
        if (slotId.mMode == 0)
            single.groupId = 0;
        else
        {
            int32_t found = -1;
            if (single.groupLabel != nullptr)
                for (std::size_t g = 0; g < groups.size() && found < 0; ++g)
                    if (groups[g]->presetId.mName == single.presetId.mName)
                        found = static_cast<int32_t>(g);
            if (found >= 0)
                single.groupId = found;
            else
            {
                single.groupId = static_cast<int32_t>(groups.size());
                groups.push_back(&single);
            }
        }
        ShowGroupLabel(single);
    }
    if (activeGroup == -1 && !mSingles.empty())
        activeGroup = mSingles.front().groupId;
    SendSingleStateChanged();
}

void PresetMultiLoaderComponent::ShowGroupLabel(SingleEntry& single)
{
    if (single.groupLabel == nullptr)
        return;
    single.groupLabel->SetText(std::to_string(single.groupId + 1));
    single.groupLabel->repaint();
}

void PresetMultiLoaderComponent::SendSingleStateChanged()
{
    KLOG("gui", kLogNotice, "PresetMultiLoaderComponent : send single state changed ");
    const bool multi = SlotId().mMode != 0;
    for (const SingleEntry& single : mSingles)
        mChildrenStateChanged(single.index, multi ? (single.groupId == activeGroup ? 1 : 0) : (single.index == 0 ? 1 : 0));
    for (const SingleEntry& single : mSingles)
        if (single.groupId == activeGroup)
        {
            mGroupPresetName(single.presetId.mName + ModifiedMark());
            mGroupId(std::to_string(single.groupId + 1));
            return;
        }
}

void PresetMultiLoaderComponent::StoreSinglePresetIds()
{
    std::vector<PresetDataId> list = EditedList();
    for (std::size_t i = 0; i < std::min(list.size(), mSingles.size()); ++i)
        list[i] = mSingles[i].presetId;
    mPresetManager.SetCurrentChildren(list);
}

PresetDataId PresetMultiLoaderComponent::GetSinglePresetId(int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mSingles.size())
        return {};
    return mSingles[static_cast<std::size_t>(index)].loader->mPopup.mCurrentId;
}

void PresetMultiLoaderComponent::RefreshSingleModified(int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mSingles.size())
        return;
    SingleEntry& single = mSingles[static_cast<std::size_t>(index)];
    const std::string mark = ModifiedMark();
    const std::string text = single.loader->GetText();
    const bool marked = !text.empty() && mark.size() == 1 && text.back() == mark[0];
    single.loader->RefreshPresetName();
    for (SingleEntry& other : mSingles)
        if (&other != &single && other.groupId == single.groupId)
            other.loader->RefreshPresetName();
    if (!marked && single.groupId == activeGroup)
        mGroupPresetName(single.presetId.mName + mark);
}

// ----- Loading, stepping, saving, resetting --------------------------------------------------------

void PresetMultiLoaderComponent::LoadFromLoader(const std::string& loaderName)
{
    auto found = std::find_if(mSingles.begin(), mSingles.end(),
                              [&](const SingleEntry& single) { return single.loader->GetComponentName() == loaderName; });
    if (found == mSingles.end())
        return;
    const int32_t group = found->groupId;
    const PresetDataId id = found->loader->mPopup.mCurrentId;
    const int32_t childIndex = found->loader->mPopup.mCurrentIndex;
    if (id.mMode == 1 && childIndex == -1)
    {
        KLOG("gui", kLogError, "Cannot copy a complete multi into a part of a multi");
        return;
    }
    IUndoSystem* undo = mPresetManager.GetUndoSystem();
    const bool opened = undo != nullptr && !undo->IsTransactionOpen();
    if (opened)
        undo->BeginTransaction("Group " + std::to_string(group + 1) + " Load : " + id.mName, true);
    struct Closer
    {
        IUndoSystem* undo;
        ~Closer()
        {
            if (undo != nullptr)
                undo->EndTransaction(false);
        }
    } closer {opened ? undo : nullptr};
    for (SingleEntry& single : mSingles)
        if (single.groupId == group)
        {
            mPresetManager.LoadPresetIntoChild(id, childIndex, static_cast<unsigned>(single.index), false);
            single.loader->ShowPreset(id, false);
            single.presetId = id;
        }
    StoreSinglePresetIds();
    SendSingleStateChanged();
}

void PresetMultiLoaderComponent::StepPreset(int32_t row, int32_t direction)
{
    if (row < 0 || static_cast<std::size_t>(row) >= mSingles.size())
        return;
    PresetLoaderComponent& loader = *mSingles[static_cast<std::size_t>(row)].loader;
    PresetPopupMenu& popup = loader.mPopup;
    if (popup.mEntries.empty())
        popup.ShowPopupMenu(PresetPopupMenu::kPackMenu, false);
    if (popup.mEntries.empty())
        return;
    const bool wholeMulti = popup.mListMode == PresetListMode::Single && popup.mCurrentId.mMode == 1;
    const int32_t wantedIndex = direction < 0 ? 0 : PresetPopupMenu::GetChildCount(popup.mCurrentId.mInstrumentId) - 1;
    std::size_t current = popup.mEntries.size();
    for (std::size_t i = 0; i < popup.mEntries.size(); ++i)
    {
        if (!(*popup.mEntries[i].mId == popup.mCurrentId))
            continue;
        if (wholeMulti && popup.mEntries[i].mIndex != wantedIndex)
            continue;
        current = i;
        break;
    }
    if (current == popup.mEntries.size())
        return;
    std::size_t target = current;
    if (direction < 0)
    {
        if (current == 0)
            return;
        target = current - 1;
    }
    else
    {
        if (current + 1 >= popup.mEntries.size())
            return;
        target = current + 1;
    }
    popup.mCurrentId = *popup.mEntries[target].mId;
    popup.mCurrentIndex = 0;
    loader.ShowPreset(popup.mCurrentId, false);
    LoadFromLoader(loader.GetComponentName());
}

void PresetMultiLoaderComponent::SaveSingle(int32_t row)
{
    savingIndex = row;
    if (savePopup == nullptr)
        return;
    savePopup->Show(GetSinglePresetId(row), this, row + 1);
    savePopup->Open();
}

void PresetMultiLoaderComponent::PopupSaveOk(const PresetDataId& id, bool reveal)
{
    (void)reveal;
    if (savingIndex >= 0 && static_cast<std::size_t>(savingIndex) < mSingles.size() && !id.mName.empty() &&
        !id.mPackName.empty())
    {
        PresetData preset = mPresetManager.BuildChildPresetData(GetSinglePresetId(savingIndex), savingIndex);
        preset.mId = id;
        mPresetManager.CheckPresetParamWrapper();
        mPresetManager.GetPresetParamWrapper()->FillVersionFields(preset);
        if (mPresetManager.SavePresetFileAndUpdatePresetList(preset, 0, true, true))
        {
            PresetLoaderComponent& loader = *mSingles[static_cast<std::size_t>(savingIndex)].loader;
            loader.ShowPreset(id, false);
            LoadFromLoader(loader.GetComponentName());
        }
    }
    CurrentPresetChanged();
}

void PresetMultiLoaderComponent::AskResetSingle(int32_t row)
{
    if (messagePopup == nullptr)
        throw std::runtime_error("PresetMultiLoaderComponent: MessagePopup not found. (Required if you have Reset buttons)");
    juce::Component::SafePointer<PresetMultiLoaderComponent> alive(this);
    messagePopup->Reset();
    messagePopup->SetTitle("Reset");
    messagePopup->SetMessage("Are you sure you want to reset this " + mAttributes.singleType + " ?");
    messagePopup->SetButton(0, "Reset", [alive, row] {
        if (PresetMultiLoaderComponent* widget = alive.getComponent())
            widget->ResetSingle(row);
        return true;
    }, true, true);
    messagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    messagePopup->Open();
}

void PresetMultiLoaderComponent::ResetSingle(int32_t row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= mSingles.size())
        return;
    SingleEntry& single = mSingles[static_cast<std::size_t>(row)];
    single.loader->mPopup.mCurrentId = PresetDataId();
    if (single.loader->IsDisplayingPresetName())
        single.loader->SetText("");
    single.loader->repaint();
    const int part = mPresetManager.GetCurrentPart();
    if (!mAttributes.resetPresetName.empty())
    {
        PresetDataId id;
        id.mName = mAttributes.resetPresetName;
        id.mPackName = "Factory";
        id.mInstrumentId = single.presetId.mInstrumentId;
        id.mMode = 0;
        id.mIsFactory = true;
        mPresetManager.LoadPresetIntoChild(id, 0, static_cast<unsigned>(row), false);
        const std::vector<PresetDataId> list = SlotList();
        if (static_cast<std::size_t>(row) < list.size())
        {
            single.presetId = list[static_cast<std::size_t>(row)];
            single.loader->ShowPreset(single.presetId, false);
        }
    }
    else
    {
        mPresetManager.SetPresetLoading(true, part);
        mPresetManager.CheckPresetParamWrapper();
        IPresetParamWrapper& wrapper = *mPresetManager.GetPresetParamWrapper();
        wrapper.SetPresetLoadChangeKind();
        wrapper.ResetChildParameters(row, static_cast<uint32_t>(std::max(0, part)));
        mPresetManager.SetPresetLoading(false, part);
    }
    mSingleWasReset(row);
    StoreSinglePresetIds();
    SendSingleStateChanged();
}

void PresetMultiLoaderComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    (void)event;
    if (component == nullptr)
        return;
    for (const SingleEntry& single : mSingles)
    {
        const int32_t row = single.index;
        if (component == single.singleButton)
            ChangeActiveGroup(0);
        else if (component == single.groupLabel)
            OpenGroupMenu(row);
        else if (component == single.previousButton)
            StepPreset(row, -1);
        else if (component == single.nextButton)
            StepPreset(row, 1);
        else if (component == single.saveButton)
            SaveSingle(row);
        else if (component == single.resetButton)
            AskResetSingle(row);
        else
            continue;
        return;
    }
}

// ----- Voice groups --------------------------------------------------------------------------------

std::vector<PresetMultiLoaderComponent::SingleEntry> PresetMultiLoaderComponent::BuildGroupTable() const
{
    SingleEntry empty;
    empty.index = -1;
    empty.groupId = -1;
    std::vector<SingleEntry> table(mSingles.size(), empty);
    for (const SingleEntry& single : mSingles)
    {
        if (single.groupId < 0 || static_cast<std::size_t>(single.groupId) >= table.size())
            continue;
        SingleEntry& row = table[static_cast<std::size_t>(single.groupId)];
        if (row.groupId == -1)
            row = single;
        else if (single.singleButton != nullptr && single.singleButton->GetToggleState())
            row.singleButton = single.singleButton;
    }
    return table;
}

bool PresetMultiLoaderComponent::IsRowEnabled(const SingleEntry& row)
{
    return row.groupId != -1 && (row.singleButton == nullptr || row.singleButton->GetToggleState());
}

juce::PopupMenu PresetMultiLoaderComponent::BuildGroupMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    int32_t firstFree = -1;
    const std::vector<SingleEntry> table = BuildGroupTable();
    for (std::size_t j = 0; j < table.size(); ++j)
    {
        if (table[j].groupId == -1)
        {
            if (firstFree < 0)
                firstFree = static_cast<int32_t>(j);
            continue;
        }
        menu.addItem(static_cast<int>(j) + 1, "G" + std::to_string(j + 1) + ": " + table[j].presetId.mName, true, false);
    }
    menu.addSeparator();
    menu.addItem(firstFree + 1, "Create New group", true, false);
    return menu;
}

void PresetMultiLoaderComponent::OpenGroupMenu(int32_t row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= mSingles.size())
        return;
    juce::PopupMenu::Options options;
    if (SmartComponent* label = mSingles[static_cast<std::size_t>(row)].groupLabel)
        options = options.withTargetComponent(label);
    juce::Component::SafePointer<PresetMultiLoaderComponent> alive(this);
    ShowPopupMenuAsync(BuildGroupMenu(), options, [alive, row](int chosen) {
        if (PresetMultiLoaderComponent* widget = alive.getComponent())
            widget->AssignGroupId(row, chosen - 1);
    });
}

void PresetMultiLoaderComponent::AssignGroupId(int32_t single, int32_t group)
{
    const auto count = static_cast<int32_t>(mSingles.size());
    if (single < 0 || single >= count || group < 0 || group >= count)
        return;
    SingleEntry& moved = mSingles[static_cast<std::size_t>(single)];
    const int32_t old = moved.groupId;
    std::shared_ptr<VoiceGroupChildrenSnapshot> snapshot;
    if (IUndoSystem* undo = mPresetManager.GetUndoSystem())
    {
        // The steps reach the widget through its handle; once it is gone they put the preset
        // manager's children back as they were around the move.
        snapshot = std::make_shared<VoiceGroupChildrenSnapshot>();
        snapshot->before = EditedList();
        std::weak_ptr<Handle> handle = mHandle;
        IPresetManager* manager = &mPresetManager;
        undo->AddLambdaChange(
            [handle, manager, snapshot, single, group] {
                if (auto alive = handle.lock(); alive && alive->widget != nullptr)
                    alive->widget->AssignGroupId(single, group);
                else
                    manager->SetCurrentChildren(snapshot->after);
                return true;
            },
            [handle, manager, snapshot, single, old] {
                if (auto alive = handle.lock(); alive && alive->widget != nullptr)
                    alive->widget->AssignGroupId(single, old);
                else
                    manager->SetCurrentChildren(snapshot->before);
                return true;
            },
            "Assign Voice " + std::to_string(single + 1) + " to Group : " + std::to_string(old + 1) + " --> " +
                std::to_string(group + 1));
    }
    const std::vector<SingleEntry> table = BuildGroupTable();
    const SingleEntry& target = table[static_cast<std::size_t>(group)];
    KLOG("gui", kLogNotice, "Assign Voice to group ", target.groupId, " not yet assigned");
    moved.groupId = group;
    ShowGroupLabel(moved);
    if (target.groupId != -1)
    {
        const int32_t first = target.index;
        KLOG("gui", kLogNotice, "Copy voice ", first, " to ", single, " onto group ", target.groupId);
        const PresetDataId copied = mSingles[static_cast<std::size_t>(first)].presetId;
        moved.loader->ShowPreset(copied, false);
        moved.presetId = copied;
        StoreSinglePresetIds();
        SendSingleStateChanged();
        const int part = mPresetManager.GetCurrentPart();
        mPresetManager.SetPresetLoading(true, part);
        if (IPresetParamWrapper* wrapper = mPresetManager.GetPresetParamWrapper())
        {
            wrapper->SetPresetLoadChangeKind();
            CopyChildParameters(*wrapper, first, single, static_cast<uint32_t>(std::max(0, part)), 0);
        }
        else
            KLOG("gui", kLogError, "No parameter wrapper: the parameters of voice ", first, " were not copied");
        mPresetManager.SetPresetLoading(false, part);
    }
    else
    {
        const bool shared = std::any_of(mSingles.begin(), mSingles.end(), [&](const SingleEntry& other) {
            return &other != &moved && other.presetId.mName == moved.presetId.mName && other.groupId != group;
        });
        if (shared)
        {
            std::string name = moved.presetId.mName;
            static const std::regex suffix(R"( \(\d+\)$)");
            if (moved.nameSuffixed && std::regex_search(name, suffix))
                name = std::regex_replace(name, suffix, "");
            else
                moved.nameSuffixed = true;
            name += " (" + std::to_string(group) + ")";
            moved.presetId.mName = name;
            KLOG("gui", kLogNotice, "Update Preset Name on voice ", single, " to ", name);
            moved.loader->ShowPreset(moved.presetId, false);
            StoreSinglePresetIds();
        }
    }
    if (snapshot)
        snapshot->after = EditedList();
}

void PresetMultiLoaderComponent::ChangeActiveGroup(int32_t direction)
{
    const std::vector<SingleEntry> table = BuildGroupTable();
    const auto count = static_cast<int32_t>(table.size());
    int32_t active = -1;
    for (int32_t j = 0; j < count; ++j)
        if (table[static_cast<std::size_t>(j)].groupId == activeGroup)
            active = j;
    if (direction == 0)
    {
        if (active >= 0 && IsRowEnabled(table[static_cast<std::size_t>(active)]))
        {
            SendSingleStateChanged();
            return;
        }
        KLOG("gui", kLogNotice,
             "PresetMultiLoaderComponent : No enabled voice with current group id - we have to change the active one's");
        direction = 1;
    }
    auto candidate = [&](int32_t j) {
        const SingleEntry& row = table[static_cast<std::size_t>(j)];
        return IsRowEnabled(row) && row.groupId != activeGroup;
    };
    int32_t found = -1;
    if (active < 0)
    {
        for (int32_t k = 0; k < count && found < 0; ++k)
        {
            const int32_t j = direction > 0 ? k : count - 1 - k;
            if (candidate(j))
                found = j;
        }
    }
    else
    {
        for (int32_t k = 1; k <= count && found < 0; ++k)
        {
            const int32_t j = ((active + direction * k) % count + count) % count;
            if (candidate(j))
                found = j;
        }
    }
    if (found >= 0)
    {
        activeGroup = table[static_cast<std::size_t>(found)].groupId;
        SendSingleStateChanged();
    }
    else if (active >= 0)
        SendSingleStateChanged();
    else
        KLOG("gui", kLogNotice, "PresetMultiLoaderComponent : No free group - dont change the active one's");
}

void PresetMultiLoaderComponent::SetSingleName(const std::string& name, int32_t single)
{
    if (single < 0 || static_cast<std::size_t>(single) >= mSingles.size())
        return;
    const int32_t group = mSingles[static_cast<std::size_t>(single)].groupId;
    IUndoSystem* undo = mPresetManager.GetUndoSystem();
    for (SingleEntry& member : mSingles)
    {
        if (member.groupId != group)
            continue;
        const int32_t i = member.index;
        const std::string oldName = GetSinglePresetId(i).mName;
        if (undo != nullptr && !undo->IsBusy() && oldName != name)
        {
            std::weak_ptr<Handle> handle = mHandle;
            IPresetManager* manager = &mPresetManager;
            const unsigned slot = mSlot;
            undo->AddLambdaChange(
                [handle, manager, name, single, slot, i] {
                    if (auto alive = handle.lock(); alive && alive->widget != nullptr)
                        alive->widget->SetSingleName(name, single);
                    else
                        manager->RenameChild(name, slot, static_cast<unsigned>(i));
                    return true;
                },
                [handle, manager, oldName, single, slot, i] {
                    if (auto alive = handle.lock(); alive && alive->widget != nullptr)
                        alive->widget->SetSingleName(oldName, single);
                    else
                        manager->RenameChild(oldName, slot, static_cast<unsigned>(i));
                    return true;
                },
                "Single " + std::to_string(single + 1) + " rename : " + oldName + " --> " + name);
        }
        mPresetManager.RenameChild(name, mSlot, static_cast<unsigned>(i));
        const std::vector<PresetDataId> list = SlotList();
        if (static_cast<std::size_t>(i) < list.size())
        {
            member.loader->ShowPreset(list[static_cast<std::size_t>(i)], false);
            member.loader->RefreshPresetName();
        }
    }
}
} // namespace Korvane::JuceKorvaneLib
