#include "Macros/MacroContentPanel.h"
#include "Params/InternalParamIds.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Macros/MappingWidgetNames.h"
#include "Macros/MappingWidgetParams.h"
#include "Params/IParamManager.h"
#include "Params/ParamInterface.h"
#include "Params/ParamDescriptor.h"
#include "Preset/manager/IPresetManager.h"
#include "widgets/buttons/Button.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace Korvane::WrapperLib
{
namespace Names = MappingWidgetNames;
using JuceKorvaneLib::Button;
using JuceKorvaneLib::DeclarativeUI::IViewControlled;
using JuceKorvaneLib::DeclarativeUI::SmartComponent;
using namespace JuceKorvaneLib::DeclarativeUI;

namespace
{
constexpr const char* kPanelSource = "wrapperlib/src/Macros/MacroContentPanel";
constexpr uint32_t kSlotSize = 1000000;

/// The widgets bound to parameters (sliders, text boxes, envelope editors) are found by their
/// binding to parameter ids.
IViewControlled* AsBound(SmartComponent* component)
{
    return dynamic_cast<IViewControlled*>(component);
}

SmartComponent* FindRoot(SmartComponent& component)
{
    SmartComponent* root = &component;
    for (juce::Component* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    return root;
}

void Bind(IViewControlled* view, int index, int32_t paramId, bool notify)
{
    if (view != nullptr)
        view->SetParamIdForIndex(index, static_cast<uint32_t>(paramId), notify);
}

void Enable(IViewControlled* view, bool enabled)
{
    if (view != nullptr && view->GetComponent() != nullptr)
        view->GetComponent()->setEnabled(enabled);
}

/// Runs a step that a toolkit callback started; nothing it throws goes back into the toolkit.
template <typename F>
void Guarded(const char* what, F&& step)
{
    try
    {
        step();
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "[macro panel] ", what, " failed: ", e.what());
    }
}
} // namespace

MacroContentPanel::MacroContentPanel(const std::string& name, ParamMappingMgr& mgr)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mMgr(mgr)
{
    RegisterSignal(Names::kOpenMacroPanel, e_void_void, &mOpenMacroPanel);
    RegisterSignal(Names::kCloseMacroPanel, e_void_void, &mCloseMacroPanel);
    RegisterSignal(Names::kOpenEditViewPanel, e_void_int, &mOpenEditViewPanel);
    RegisterSlot<void()>(Names::kQuitAssignMode, e_void_void, [this] {
        Guarded("quit assign mode", [this] {
            QuitAssignMode();
            UpdateContent();
        });
    });
    setWantsKeyboardFocus(true);
    mMgr.SetMacroPanel(this);
}

MacroContentPanel::~MacroContentPanel()
{
    ReleaseLifeToken();
    if (mMgr.GetMacroPanel() == this)
        mMgr.SetMacroPanel(nullptr);
    for (const auto& row : mRows)
        if (row.mButton != nullptr)
            row.mButton->RemoveListener(this);
    if (mAddDestination != nullptr)
        mAddDestination->RemoveListener(this);
}

void MacroContentPanel::InitAfterAllGUILoaded()
{
    Initialise();
}

void MacroContentPanel::Initialise()
{
    mRows.clear();
    mToolbarMacros.clear();
    mAnchorRow = -1;
    MappedParamGroup group;
    if (!mMgr.GetEditedMacroGroup(group))
        return;

    for (std::size_t i = 1; i <= group.mappingParams.size(); ++i)
    {
        const std::string number = std::to_string(i);
        MacroDestinationRow row;
        row.mButton = dynamic_cast<Button*>(GetChildComponent(Names::kRowButton + number, false));
        if (row.mButton == nullptr)
            throw CException("Error in MacroContentPanel mButton", kPanelSource, 84);
        row.mButton->AddListener(this);
        row.mMinSlider =
            AsBound(row.mButton->GetChildComponent(Names::kRowMinKnob + number + Names::kKnobSuffix, false));
        if (row.mMinSlider == nullptr)
            throw CException("Error in MacroContentPanel mMinSlider", kPanelSource, 88);
        row.mMaxSlider =
            AsBound(row.mButton->GetChildComponent(Names::kRowMaxKnob + number + Names::kKnobSuffix, false));
        if (row.mMaxSlider == nullptr)
            throw CException("Error in MacroContentPanel mMaxSlider", kPanelSource, 91);
        row.mMacroViewSlider = AsBound(GetChildComponent(Names::kRowEnvelope + number + Names::kMacroViewSuffix, true));
        if (row.mMacroViewSlider == nullptr)
            throw CException("Error in MacroContentPanel mMacroViewSlider", kPanelSource, 94);
        row.mMacroEnv = AsBound(GetChildComponent(Names::kRowEnvelope + number + Names::kEditorSuffix, true));
        if (row.mMacroEnv == nullptr)
            throw CException("Error in MacroContentPanel mMacroEnv", kPanelSource, 97);
        mRows.push_back(row);
    }

    SmartComponent* root = FindRoot(*this);
    SmartComponent* macroPanel = root->GetChildComponent(Names::kMacroPanel, true);
    if (macroPanel == nullptr)
        throw CException("Error in MacroContentPanel parent", kPanelSource, 103);

    const ParamMappingConfig* config = mMgr.GetSlotConfig(0);
    const std::size_t macroCount = config != nullptr ? config->macroParamIds.size() : 0;
    for (std::size_t i = 1; i <= macroCount; ++i)
    {
        const std::string number = std::to_string(i);
        MacroToolbarEntry entry;
        entry.mToolbarSlider = AsBound(root->GetChildComponent(Names::kToolbarMacro + number + Names::kSliderSuffix, true));
        entry.mInfoKnob = AsBound(root->GetChildComponent(Names::kInfoMacro + number + Names::kKnobSuffix, true));
        entry.mMacroKnob = AsBound(macroPanel->GetChildComponent(Names::kMacro + number + Names::kKnobSuffix, true));
        entry.mNameBox = AsBound(macroPanel->GetChildComponent(Names::kMacro + number + Names::kNameSuffix, true));
        mToolbarMacros.push_back(entry);
    }

    mAddDestination = dynamic_cast<Button*>(macroPanel->GetChildComponent(Names::kAddDestination, true));
    if (mAddDestination == nullptr)
        throw CException("Error in MacroContentPanel mAddDestination", kPanelSource, 116);
    mAddDestination->AddListener(this);

    UpdateMacroEnablement();
    mInitialised = true;
}

std::size_t MacroContentPanel::RowCount(const MappedParamGroup& group) const
{
    return std::min(group.destinationParams.size(), mRows.size());
}

void MacroContentPanel::BindRow(const MacroDestinationRow& row, const MappedParamGroup& group, std::size_t index)
{
    const auto entryOf = [index](const std::vector<int32_t>& ids) { return index < ids.size() ? ids[index] : -1; };
    Bind(row.mMinSlider, 0, entryOf(group.minValueParams), true);
    Bind(row.mMaxSlider, 0, entryOf(group.maxValueParams), true);
    Bind(row.mMacroViewSlider, 0, entryOf(group.destinationParams), true);
    const MappedEnvelopeParams& envelope = group.envelopes.at(index);
    const uint32_t points = std::min<uint32_t>(envelope.mXCount, MappedEnvelopeParams::kMaxPoints);
    if (row.mMacroEnv == nullptr)
        return;
    for (uint32_t j = 0; j < points; ++j)
    {
        Bind(row.mMacroEnv, static_cast<int>(2 * j), envelope.mXParams[j], false);
        Bind(row.mMacroEnv, static_cast<int>(2 * j + 1), envelope.mYParams[j], false);
    }
    Bind(row.mMacroEnv, static_cast<int>(2 * points), envelope.mFirstParam, false);
    row.mMacroEnv->NotifyAllParamIds();
}

void MacroContentPanel::BindToolbar(const ParamMappingConfig& config)
{
    for (std::size_t i = 0; i < mToolbarMacros.size(); ++i)
    {
        if (i < config.macroParamIds.size())
            Bind(mToolbarMacros[i].mMacroKnob, 0, config.macroParamIds[i], true);
        if (i < config.macroNameParamIds.size())
            Bind(mToolbarMacros[i].mNameBox, 0, config.macroNameParamIds[i], true);
    }
}

void MacroContentPanel::UpdateContent()
{
    if (!mInitialised || mDeletingMappings)
        return;
    mAnchorRow = -1;

    bool partPrefix = false;
    if (JuceKorvaneLib::IPresetManager* presets = mMgr.GetPresetManager())
    {
        const auto state = presets->GetMultiEditingState();
        if (state.mEditingMode == 1 && (state.mEditedKind == 1 || state.mEditedKind == 60) && state.mPartSet[0])
            partPrefix = state.mPartSet[1];
    }
    MappingWidgetParams::SetPair(mMgr, Names::kMacroAssignedParamIdChanged, -1, 0);

    MappedParamGroup group;
    if (!mMgr.GetEditedMacroGroupOfCurrentSlot(group))
    {
        for (const auto& row : mRows)
            row.mButton->Close();
        return;
    }
    const uint32_t currentSlot = mMgr.GetCurrentSlot();
    if (currentSlot != 0 && mMgr.GetPartSelection() == 0)
        mMgr.SetMappingInProgress(false);

    int32_t selectedTarget = -1;
    if (const auto value = MappingWidgetParams::ReadFloat(mMgr, Names::kCurrentMapAssignTarget))
        selectedTarget = static_cast<int32_t>(*value);

    bool anyTarget = false;
    const std::size_t count = RowCount(group);
    if (count > 0)
    {
        mMgr.SelectMappedParam(group.destinationParams[0], true);
        const IParamManager* params = mMgr.GetParamManager();
        for (std::size_t g = 0; g < count; ++g)
        {
            const MacroDestinationRow& row = mRows[g];
            BindRow(row, group, g);

            uint32_t mapped = 0;
            const bool found = mMgr.GetMappedParam(static_cast<uint32_t>(group.destinationParams[g]),
                                                   static_cast<uint32_t>(g), mapped);
            const int32_t target = found ? static_cast<int32_t>(mapped) : -1;
            std::string name = target != -1 ? mMgr.GetParamDisplayName(target, false) : std::string();
            std::string prefix;
            if (target != -1)
            {
                const uint32_t id = static_cast<uint32_t>(target);
                const uint32_t slot = (id & ~InternalParamIds::kInternalFlag) / kSlotSize;
                const uint32_t index = (id & InternalParamIds::kInternalFlag) | ((id & ~InternalParamIds::kInternalFlag) % kSlotSize);
                bool macroOfMain = false;
                if (params != nullptr && currentSlot <= 2)
                {
                    const ParamDescriptor& descriptor = params->GetParamDescriptor(index + currentSlot * kSlotSize);
                    const bool macro = (descriptor.mMappingFlags & kMappable) != 0 && descriptor.mNbMapping > 1;
                    if (macro && slot == 0)
                        macroOfMain = true;
                    else if (macro && (slot == 1 || slot == 2))
                        if (const ParamMappingConfig* config = mMgr.GetSlotConfig(slot))
                        {
                            const auto& macros = config->macroParamIds;
                            const auto at = std::find(macros.begin(), macros.end(), target);
                            const auto position = static_cast<std::size_t>(at - macros.begin());
                            if (at != macros.end() && position < config->macroNames.size() &&
                                !config->macroNames[position].empty())
                                name = config->macroNames[position];
                        }
                }
                if (!macroOfMain && partPrefix && slot >= 1)
                    prefix = "P" + std::to_string(slot) + " ";
            }
            row.mButton->SetText(prefix + name);
            row.mButton->OpenOrClose(name.empty() ? 0 : 1);
            row.mButton->SetToggleState(row.mButton->isVisible() && selectedTarget != -1 && selectedTarget == target);
            if (found)
                MappingWidgetParams::SetPair(mMgr, Names::kMacroAssignedParamIdChanged, target, 1);
            anyTarget = anyTarget || !name.empty();
        }
    }

    if (currentSlot > 2)
        return;
    const ParamMappingConfig* current = mMgr.GetSlotConfig(currentSlot);
    if (current == nullptr)
        return;
    const ParamMappingConfig config = *current;
    BindToolbar(config);
    if (const auto edited = MappingWidgetParams::ReadEditedMacro(mMgr))
        if (*edited >= 0 && static_cast<std::size_t>(*edited) < mToolbarMacros.size())
        {
            const MacroToolbarEntry& entry = mToolbarMacros[static_cast<std::size_t>(*edited)];
            Enable(entry.mToolbarSlider, anyTarget);
            Enable(entry.mInfoKnob, anyTarget);
        }
}

void MacroContentPanel::UpdateMacroEnablement()
{
    const uint32_t slot = mMgr.GetCurrentSlot();
    if (slot > 2)
        return;
    const bool learning = MappingWidgetParams::ReadReservedFloat(mMgr, Names::kMidiAssign) > 0.0f;
    const ParamMappingConfig* config = mMgr.GetSlotConfig(slot);
    for (std::size_t i = 0; i < mToolbarMacros.size(); ++i)
    {
        bool hasTarget = false;
        MappedParamGroup found;
        const MappedParamGroup* group =
            config != nullptr && i < config->macroParamIds.size() && config->FindMacroGroup(static_cast<int32_t>(i), found)
                ? &found
                : nullptr;
        if (group != nullptr)
            for (int32_t id : group->mappingParams)
            {
                const ParamInterface* param = mMgr.GetParam(static_cast<uint32_t>(id));
                if (param == nullptr)
                    continue;
                // A mapping parameter holds its target index as a 4-byte integer.
                const ParamValue& value = param->GetValue();
                int32_t stored = -1;
                if (value.IsFloat())
                    stored = static_cast<int32_t>(value.GetFloat());
                else if (value.GetSize() >= sizeof(stored))
                    std::memcpy(&stored, value.GetData(), sizeof(stored));
                if (stored != -1)
                {
                    hasTarget = true;
                    break;
                }
            }
        Enable(mToolbarMacros[i].mToolbarSlider, hasTarget || learning);
        Enable(mToolbarMacros[i].mInfoKnob, hasTarget || learning);
    }
    if (isShowing())
        UpdateContent();
}

void MacroContentPanel::EndAssignMode()
{
    mMgr.SetMappingInProgress(false);
    MappingWidgetParams::SetFloat(mMgr, Names::kCurrentMapAssignTarget, -1.0f);
    MappingWidgetParams::SetPair(mMgr, Names::kMacroAssignedParamIdChanged, -1, 0);
}

void MacroContentPanel::QuitAssignMode()
{
    if (mAddDestination != nullptr && mAddDestination->GetToggleState())
        mAddDestination->SetToggleState(false);
    EndAssignMode();
}

void MacroContentPanel::SetShown(bool shown)
{
    SmartComponent::SetShown(shown);
    Guarded("show", [this, shown] {
        if (shown)
            UpdateContent();
        else
            QuitAssignMode();
    });
}

void MacroContentPanel::RebindToMainSlot(uint32_t slot)
{
    if (slot == 0)
        return;
    const ParamMappingConfig* current = mMgr.GetSlotConfig(mMgr.GetCurrentSlot());
    if ((current != nullptr ? static_cast<uint32_t>(current->slot) : 3u) != slot)
        return;
    MappedParamGroup group;
    if (mMgr.GetEditedMacroGroup(group))
        for (std::size_t g = 0; g < RowCount(group); ++g)
            BindRow(mRows[g], group, g);
    if (const ParamMappingConfig* main = mMgr.GetSlotConfig(0); main != nullptr && !main->macroParamIds.empty())
        BindToolbar(*main);
}

void MacroContentPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    Guarded("click", [&] { HandleClick(component, event.mods); });
}

void MacroContentPanel::HandleClick(SmartComponent* component, const juce::ModifierKeys& modifiers)
{
    if (component == nullptr)
        return;
    if (component == mAddDestination)
    {
        ClickAddDestination();
        return;
    }
    MappedParamGroup group;
    if (!mMgr.GetEditedMacroGroupOfCurrentSlot(group))
        return;
    const auto clicked = std::find_if(mRows.begin(), mRows.end(),
                                      [component](const MacroDestinationRow& row) { return row.mButton == component; });
    if (clicked == mRows.end())
        return;
    const auto index = static_cast<std::size_t>(clicked - mRows.begin());
    if (modifiers.isPopupMenu())
    {
        if (index < RowCount(group))
            OpenRowMenu(index);
        return;
    }
    ClickRow(index, group, modifiers);
}

void MacroContentPanel::ClickRow(std::size_t clicked, const MappedParamGroup& group,
                                 const juce::ModifierKeys& modifiers)
{
    const bool shift = modifiers.isShiftDown();
    const bool command = modifiers.isCommandDown();
    std::vector<std::size_t> selected;
    for (std::size_t r = 0; r < mRows.size(); ++r)
    {
        Button& button = *mRows[r].mButton;
        if (r == clicked)
        {
            if (shift)
                button.SetToggleState(true);
            if (button.GetToggleState())
            {
                grabKeyboardFocus();
                uint32_t target = 0;
                const bool found = clicked < group.destinationParams.size() &&
                                   mMgr.GetMappedParam(static_cast<uint32_t>(group.destinationParams[clicked]), 0,
                                                       target);
                mMgr.SetCurrentMapAssignTarget(found ? static_cast<int32_t>(target) : -1);
                selected.push_back(r);
            }
            else
            {
                mMgr.SetCurrentMapAssignTarget(-1);
            }
        }
        else if (button.GetToggleState())
        {
            if (shift || command)
                selected.push_back(r);
            else
                button.SetToggleState(false);
        }
    }
    if (selected.size() == 1)
    {
        mAnchorRow = static_cast<int32_t>(selected.front());
        return;
    }
    if (selected.size() < 2)
        return;
    const auto isSelected = [&selected](int32_t row) {
        return row >= 0 && std::find(selected.begin(), selected.end(), static_cast<std::size_t>(row)) != selected.end();
    };
    if ((shift || command) && !isSelected(mAnchorRow))
        mAnchorRow = static_cast<int32_t>(clicked);
    if (!shift || !mRows[clicked].mButton->GetToggleState())
        return;
    const auto c = static_cast<int64_t>(clicked);
    const int64_t anchor = mAnchorRow;
    const int64_t low = std::min(c, anchor);
    const int64_t high = std::max(c, anchor);
    const int64_t first = std::min({static_cast<int64_t>(selected.front()), c, anchor});
    for (int64_t j = std::max<int64_t>(first, 0); j < static_cast<int64_t>(mRows.size()); ++j)
        mRows[static_cast<std::size_t>(j)].mButton->SetToggleState(j >= low && j <= high);
}

void MacroContentPanel::OpenRowMenu(std::size_t clicked)
{
    Button& button = *mRows[clicked].mButton;
    juce::PopupMenu menu;
    menu.addItem(1, Names::kDelete);
    const int row = static_cast<int>(clicked + 1);
    juce::Component::SafePointer<MacroContentPanel> self(this);
    ShowMenu(menu, button, [self, row](int result) {
        if (self != nullptr)
            Guarded("delete menu", [&] { self->HandleRowMenuResult(result, row); });
    });
}

void MacroContentPanel::ShowMenu(juce::PopupMenu menu, SmartComponent& target, std::function<void(int)> done)
{
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target).withMinimumWidth(target.getWidth()),
                       std::move(done));
}

void MacroContentPanel::HandleRowMenuResult(int result, int row)
{
    if (result != 1)
        return;
    KLOG("gui", kLogInfo, "Right-Click - Delete Mapping ", row);
    MappedParamGroup group;
    if (!mMgr.GetEditedMacroGroupOfCurrentSlot(group))
        return;
    const std::vector<int32_t> destinations = group.destinationParams;
    DeleteSelectedMappings(destinations, std::min(destinations.size(), mRows.size()));
}

void MacroContentPanel::DeleteSelectedMappings(const std::vector<int32_t>& destinations, std::size_t count)
{
    for (std::size_t j = 0; j < count && j < destinations.size(); ++j)
    {
        if (!mRows[j].mButton->GetToggleState())
            continue;
        mDeletingMappings = true;
        MappingWidgetParams::SetFloat(mMgr, Names::kCurrentMapAssignTarget, -1.0f);
        mMgr.SetMappedParameterModel(destinations[j], -1, static_cast<int32_t>(j));
        if (JuceKorvaneLib::IPresetManager* presets = mMgr.GetPresetManager())
            presets->MarkPresetElementModified(0xFFFFFFFFu, 0, -1);
        mDeletingMappings = false;
    }
    UpdateContent();
}

bool MacroContentPanel::keyPressed(const juce::KeyPress& key)
{
    bool used = false;
    Guarded("key", [&] {
        MappedParamGroup group;
        if (!mMgr.GetEditedMacroGroupOfCurrentSlot(group))
            return;
        const std::size_t count = RowCount(group);
        const int code = key.getKeyCode();
        if (code == 'A' || code == 'a')
        {
            if (!key.getModifiers().isCommandDown())
                return;
            used = true;
            if (count == 0)
                return;
            const bool state = !mRows[0].mButton->GetToggleState();
            for (std::size_t i = 0; i < count; ++i)
                mRows[i].mButton->SetToggleState(state);
            return;
        }
        if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        {
            used = true;
            DeleteSelectedMappings(group.destinationParams, count);
        }
    });
    return used;
}

void MacroContentPanel::ClickAddDestination()
{
    const uint32_t slot = mMgr.GetCurrentSlot();
    bool mode = false;
    if (mMgr.IsMappingInProgress())
    {
        if (mAddDestination->GetToggleState())
            mAddDestination->SetToggleState(false);
    }
    else
    {
        mMgr.SelectPartOfSlot(slot);
        mOpenEditViewPanel(static_cast<int>(slot));
        mode = true;
    }
    mMgr.SetMappingInProgress(mode);
    MappingWidgetParams::SetFloat(mMgr, Names::kCurrentMapAssignTarget, -1.0f);
    MappingWidgetParams::SetPair(mMgr, Names::kMacroAssignedParamIdChanged, -1, 0);
    UpdateContent();
}

void MacroContentPanel::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mAddDestination)
        mAddDestination = nullptr;
    mRows.clear();
    mToolbarMacros.clear();
    mAnchorRow = -1;
}
} // namespace Korvane::WrapperLib
