#include "actions/params/GroupVoiceManager.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/XMLUtils.h"
#include "actions/dispatch/ActionHelpers.h"
#include "widgets/buttons/Button.h"
#include "widgets/choices/Combobox.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/ArithmeticExpression.h>
#include <xml/xml_tools.h>

#include <set>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

GroupVoiceManager::GroupVoiceManager(const std::string& title, IParameterControllerGenerator* generator, uint32_t paramId,
                                     IPresetManager* presetManager, int voices)
    : ISmartComponentListener(title + "_Listener"), IViewControlled(generator, {paramId}, nullptr),
      mPresetManager(presetManager), mVoices(voices)
{
    RegisterSignal("CurrentEditedGroupChanged", e_void_int, &mGroupChanged);
    RegisterSlot<void()>("EditGroup1", e_void_void, [this] { EditFirstVoicesGroup(); });
}

GroupVoiceManager::~GroupVoiceManager()
{
    for (const SVoiceGroupEntry& entry : mVoiceEntries)
    {
        if (entry.mEditButton != nullptr)
            entry.mEditButton->RemoveListener(this);
        if (entry.mGroupCombobox != nullptr)
            entry.mGroupCombobox->RemoveListener(this);
    }
}

std::unique_ptr<GroupVoiceManager> GroupVoiceManager::Create(const Node& node, const std::string& title,
                                                             IPresetManager* presetManager, SShared& shared)
{
    const auto* voicesAttribute = node.first_attribute("nb-voices");
    RequireAttribute(voicesAttribute, KORVANE_FILE, __LINE__, "nb-voices");
    const int voices = static_cast<int>(
        ArithmeticExpression::Evaluate(XMLUtils::AttributeText(voicesAttribute), shared.mNumericConstants));
    auto manager = std::make_unique<GroupVoiceManager>(title, shared.mGenerator, ActionParamId(node, title, shared),
                                                       presetManager, voices);
    if (const auto* prefix = node.first_attribute("group-prefix"))
        manager->mGroupPrefix = XMLUtils::AttributeText(prefix);
    auto find = [&](const Node& child, const char* attribute) {
        const auto* text = child.first_attribute(attribute);
        RequireAttribute(text, KORVANE_FILE, __LINE__, attribute);
        const std::string name = LookupOrSubstitute(XMLUtils::AttributeText(text), shared.mStringConstants);
        SmartComponent* component = shared.FindComponent(name);
        if (component == nullptr)
            KORVANE_THROW("Child component " + name + " not found for GroupVoiceManager ");
        return std::make_pair(name, component);
    };
    UIBuilderUtils::PreprocessNode(node, shared, "children", 8, [&](const Node& child) {
        const auto [groupName, group] = find(child, "group_component");
        auto* combobox = dynamic_cast<Combobox*>(group);
        if (combobox == nullptr)
            KORVANE_THROW("Child component " + groupName + " should be a combobox for GroupVoiceManager ");
        const auto [editName, edit] = find(child, "edit_component");
        auto* button = dynamic_cast<Button*>(edit);
        if (button == nullptr)
            KORVANE_THROW("Child component " + editName + " should be a button for GroupVoiceManager ");
        button->AddListener(manager.get());
        combobox->AddListener(manager.get());
        const int index = static_cast<int>(manager->mVoiceEntries.size());
        manager->mVoiceEntries.push_back({index, button, combobox});
        if (static_cast<int>(manager->mVoiceEntries.size()) > manager->mVoices)
            KORVANE_THROW("Too many children [" + std::to_string(manager->mVoiceEntries.size()) + "] for component "
                          + manager->mListenerName + "[Max=" + std::to_string(manager->mVoices) + "]");
    }, 0);
    return manager;
}

void GroupVoiceManager::Register()
{
    ComponentFactory::AddAction("groupvoicemanager", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared.mPresetManager, c.shared);
    });
}

int GroupVoiceManager::GetVoiceGroupIdx(int voice)
{
    if (voice < 0 || voice >= mVoices || static_cast<std::size_t>(voice) >= mVoiceEntries.size()
        || mVoiceEntries[static_cast<std::size_t>(voice)].mGroupCombobox == nullptr)
    {
        KLOG("parameters", kLogError, "GroupVoiceManager : Invalid Voice Idx : ", voice);
        return 0;
    }
    Combobox* combobox = mVoiceEntries[static_cast<std::size_t>(voice)].mGroupCombobox;
    const int group = combobox->GetParamIdxDisplayed();
    if (group >= 0 && group < mVoices)
        return group;
    KLOG("parameters", kLogError, "GroupVoiceManager : Invalid Value for GroupID recorded for combobox ",
         combobox->getName().toStdString(), " : ", group);
    return 0;
}

void GroupVoiceManager::Refresh()
{
    KLOG("gui", kLogNotice, "GroupVoiceManager : GroupChanged ");
    for (const SVoiceGroupEntry& entry : mVoiceEntries)
        if (entry.mEditButton != nullptr && entry.mGroupCombobox != nullptr)
            entry.mEditButton->SetToggleState(entry.mGroupCombobox->GetParamIdxDisplayed() == mCurrentEditedGroup);
    mGroupChanged(mCurrentEditedGroup);
}

void GroupVoiceManager::EditFirstVoicesGroup()
{
    if (!mVoiceEntries.empty())
        mCurrentEditedGroup = GetVoiceGroupIdx(0);
    Refresh();
}

void GroupVoiceManager::onAllGUILoaded()
{
    EditFirstVoicesGroup();
}

void GroupVoiceManager::UpdateViewFromModel(uint32_t paramId)
{
    IParameterController* controller = GetParamController(paramId);
    if (controller == nullptr)
        return;
    const int group = controller->GetDiscreteIndex();
    if (group == mCurrentEditedGroup)
        return;
    mCurrentEditedGroup = group;
    Refresh();
}

std::vector<std::pair<int, std::string>> GroupVoiceManager::AssignmentItems()
{
    std::set<int> used;
    for (const SVoiceGroupEntry& entry : mVoiceEntries)
        used.insert(GetVoiceGroupIdx(entry.mVoiceIndex));
    std::vector<std::pair<int, std::string>> items;
    for (const int group : used)
        items.emplace_back(group + 1, mGroupPrefix + std::to_string(group + 1));
    if (static_cast<int>(used.size()) != mVoices)
        items.emplace_back(mVoices + 1, "Create New group");
    return items;
}

void GroupVoiceManager::ApplyAssignment(int voice, int result)
{
    int target = result - 1;
    if (result == mVoices + 1)
    {
        std::set<int> used;
        for (const SVoiceGroupEntry& entry : mVoiceEntries)
            used.insert(GetVoiceGroupIdx(entry.mVoiceIndex));
        target = used.empty() ? 0 : -1;
        for (int j = 0; j < mVoices && target < 0; ++j)
            if (used.count(j) == 0)
                target = j;
        if (mVoices < 1)
            target = -1;
        KLOG("gui", kLogNotice, "Assign Voice ", voice, " to NEW group ", target);
        if (target >= 0 && mPresetManager != nullptr)
        {
            const int part = mPresetManager->GetCurrentPart();
            // The loading state ends however the copy ends.
            mPresetManager->SetPresetLoading(true, part);
            struct EndLoading
            {
                IPresetManager& mManager;
                int mPart;
                ~EndLoading() { mManager.SetPresetLoading(false, mPart); }
            } end {*mPresetManager, part};
            // This runs as the answer of a menu: a failed copy is logged, never thrown into the
            // toolkit; the voice still goes to its new group.
            try
            {
                mPresetManager->CheckPresetParamWrapper();
                IPresetParamWrapper& wrapper = *mPresetManager->GetPresetParamWrapper();
                // The copy's writes are a child copy for the wrapper (their origin and access).
                wrapper.SetChildCopyMode();
                CopyChildParameters(wrapper, mCurrentEditedGroup, target, static_cast<uint32_t>(part), 0);
            }
            catch (const std::exception& error)
            {
                KLOG("gui", kLogError, "GroupVoiceManager : the new group ", target, " was not copied from group ",
                     mCurrentEditedGroup, ": ", error.what());
            }
        }
    }
    else
        KLOG("gui", kLogNotice, "Assign Voice ", voice, " to group ", target);
    if (target < 0 || static_cast<std::size_t>(voice) >= mVoiceEntries.size())
        return;
    Combobox* combobox = mVoiceEntries[static_cast<std::size_t>(voice)].mGroupCombobox;
    if (combobox == nullptr)
        return;
    const int items = combobox->GetParamNbDiscreteValues(combobox->GetParamId());
    const float value = items == 1 ? 0.0f : static_cast<float>(target) / static_cast<float>(items - 1);
    combobox->SetAllParamsValue(true, value);
    combobox->EmitParameterSignals(combobox->GetParamId(), value, target);
    mCurrentEditedGroup = target;
    Refresh();
}

void GroupVoiceManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    for (std::size_t i = 0; i < mVoiceEntries.size(); ++i)
    {
        const SVoiceGroupEntry& entry = mVoiceEntries[i];
        if (component == entry.mEditButton)
        {
            mCurrentEditedGroup = GetVoiceGroupIdx(static_cast<int>(i));
            Refresh();
        }
        else if (component == entry.mGroupCombobox && entry.mGroupCombobox != nullptr)
        {
            juce::PopupMenu menu;
            menu.addSectionHeader("Assign To");
            const auto items = AssignmentItems();
            for (const auto& [id, text] : items)
            {
                if (id == mVoices + 1)
                    menu.addSeparator();
                menu.addItem(id, text, true, false);
            }
            // Asynchronous: the manager may be gone when the menu answers.
            juce::Component::SafePointer<Combobox> target(entry.mGroupCombobox);
            std::weak_ptr<bool> alive = mAlive;
            const int voice = static_cast<int>(i);
            menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(entry.mGroupCombobox),
                               [this, target, alive, voice](int result) {
                                   if (alive.expired() || target == nullptr)
                                       return;
                                   ApplyAssignment(voice, result);
                               });
            return;
        }
    }
}

void GroupVoiceManager::onSmartComponentDeleted(SmartComponent*)
{
    mVoiceEntries.clear();
}

} // namespace Korvane::JuceKorvaneLib
