#pragma once
// Test doubles of the mapping widgets' surroundings: a mapping manager answering from tables, the
// parameters of slot 0 it reaches, a preset manager with a multi editing state, and a widget
// bound to parameter ids.

#include "params/ParamsFakeManager.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Macros/ParamMappingMgr.h"
#include "Preset/manager/IPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace MappingWidgetsTest
{
using namespace Korvane::WrapperLib;

/// Ids of slot 0's editor parameters in the tests.
enum : uint32_t
{
    kModeOnId = 100,
    kMacroEditedId = 101,
    kTargetId = 102,
    kAssignedId = 103,
    kMidiAssignId = 104,
    kMidiCCSelectedId = 105,
};

/// Parameters that take the values set through the parameter manager.
class StoringParams : public ParamsFakeManager
{
public:
    bool SetParamValue(uint32_t origin, uint32_t id, Korvane::WrapperLib::ParamValue& value) override
    {
        const auto it = mParams.find(id);
        if (it == mParams.end())
            return false;
        it->second->InitializeValue(value);
        mOrigins.push_back(origin);
        return true;
    }
    std::vector<uint32_t> mOrigins;
};

/// A mapping manager that answers from the tables the test fills.
class TestMappingMgr : public ParamMappingMgr
{
public:
    TestMappingMgr()
    {
        for (uint32_t slot = 0; slot < 3; ++slot)
            mConfigs[slot].slot = static_cast<int32_t>(slot);
        AddParam("MapAssignModeOn", kModeOnId, 0.0f);
        AddParam("Macro Edited", kMacroEditedId, 0.0f, &mMacroItems);
        AddParam("CurrentMapAssignTargetParamId", kTargetId, -1.0f);
        AddParam("MacroAssignedParamIdChanged", kAssignedId, 0.0f);
        AddParam("MIDI Assign", kMidiAssignId, 0.0f);
        AddParam("CurrentParamIdSelectedForMidiCCAssignment", kMidiCCSelectedId, -1.0f);
    }

    void AddParam(const std::string& name, uint32_t id, float value,
                  const std::vector<std::string>* items = nullptr)
    {
        mNames[name] = id;
        mParams.mParams[id] = std::make_unique<InternalParam>(id, name, items != nullptr, items, "", value,
                                                               &mParams.mRegistry);
    }
    void RemoveParam(const std::string& name)
    {
        mParams.mParams.erase(mNames.at(name));
        mNames.erase(name);
    }
    float Value(uint32_t id) const { return mParams.mParams.at(id)->GetValue().GetFloat(); }
    /// The two signed 32-bit values of "MacroAssignedParamIdChanged".
    std::pair<int32_t, int32_t> AssignedPair() const
    {
        const auto& value = mParams.mParams.at(kAssignedId)->GetValue();
        int32_t pair[2] = {0, 0};
        if (value.IsData() && value.GetSize() == 8)
            std::memcpy(pair, value.GetData(), 8);
        return {pair[0], pair[1]};
    }
    void SetValue(uint32_t id, float value)
    {
        mParams.mParams.at(id)->InitializeValue(Korvane::WrapperLib::ParamValue(value));
    }
    void SetSlot(uint32_t slot) { mCurrentSlot = mMappingSlot = slot; }

    bool GetEditedMacroGroup(MappedParamGroup& group) const override
    {
        if (!mEdited)
            return false;
        group = *mEdited;
        return true;
    }
    bool GetEditedMacroGroupOfCurrentSlot(MappedParamGroup& group) const override
    {
        if (!mEdited)
            return false;
        group = *mEdited;
        return true;
    }
    const ParamMappingConfig* GetSlotConfig(uint32_t slot) const override
    {
        return slot < 3 ? &mConfigs[slot] : nullptr;
    }
    ParamMappingConfig* GetSlotConfig(uint32_t slot) override { return slot < 3 ? &mConfigs[slot] : nullptr; }
    int32_t SelectMappedParam(int32_t id, bool update) override
    {
        mSelectCalls.emplace_back(id, update);
        return mSelectAnswer;
    }
    bool GetMappedParam(uint32_t paramId, uint32_t index, uint32_t& target) const override
    {
        const auto it = mMapped.find(paramId);
        if (it == mMapped.end())
            return false;
        (void)index;
        target = it->second;
        return true;
    }
    std::string GetParamDisplayName(int32_t id, bool prefix) const override
    {
        const auto it = mDisplayNames.find(id);
        return it != mDisplayNames.end() && !prefix ? it->second : std::string();
    }
    std::vector<SelectableTarget> GetSelectableTargets(const std::string& name, bool prefix) const override
    {
        (void)name, (void)prefix;
        return mTargets;
    }
    bool AssignParamByName(const std::string& mapping, const std::string& target, int32_t index,
                           int32_t indirection) override
    {
        mAssigned.emplace_back(mapping, target, index, indirection);
        return mAssignAnswer;
    }
    void SetMappedParameterModel(int32_t mappingParam, int32_t target, int32_t index) override
    {
        mModelled.emplace_back(mappingParam, target, index);
    }
    void SetMappingInProgress(bool on) override
    {
        mModeCalls.push_back(on);
        ParamMappingMgr::SetMappingInProgress(on);
    }
    void SetEditedMacro(int32_t index) override { mEditedMacro = index; }
    bool GetMacroIndex(uint32_t id, int32_t& position) const override
    {
        const auto it = mMacroPositions.find(id);
        if (it == mMacroPositions.end())
            return false;
        position = it->second;
        return true;
    }
    void SetCurrentMapAssignTarget(int32_t id) override { mCurrentTargets.push_back(id); }
    bool IsMappedToMacro(uint32_t id) const override { return mMacroMapped.count(id) != 0; }
    bool IsMappedToPlainParam(uint32_t id) const override { return mPlainMapped.count(id) != 0; }
    IParamManager* GetParamManager() const override { return &mParams; }
    ParamInterface* GetParam(uint32_t id) const override
    {
        const auto it = mParams.mParams.find(id);
        return it != mParams.mParams.end() ? it->second.get() : nullptr;
    }
    std::optional<uint32_t> FindSlotParamId(uint32_t slot, const std::string& name) const override
    {
        const auto it = mNames.find(name);
        if (slot != 0 || it == mNames.end())
            return std::nullopt;
        return it->second;
    }
    Korvane::JuceKorvaneLib::IPresetManager* GetPresetManager() const override { return mPresetManager; }
    void SelectPartOfSlot(uint32_t slot) override { mSelectedParts.push_back(slot); }
    bool IsPresetSlotUpdatePending() const override { return mSlotUpdatePending; }

    mutable StoringParams mParams;
    std::vector<std::string> mMacroItems {"1", "2", "3", "4"};
    std::map<std::string, uint32_t> mNames;
    std::array<ParamMappingConfig, 3> mConfigs;
    std::optional<MappedParamGroup> mEdited;
    std::map<uint32_t, uint32_t> mMapped;
    std::map<int32_t, std::string> mDisplayNames;
    std::vector<SelectableTarget> mTargets;
    std::map<uint32_t, int32_t> mMacroPositions;
    std::set<uint32_t> mMacroMapped, mPlainMapped;
    bool mAssignAnswer = true;
    int32_t mSelectAnswer = -1;
    bool mSlotUpdatePending = false;
    Korvane::JuceKorvaneLib::IPresetManager* mPresetManager = nullptr;

    std::vector<std::pair<int32_t, bool>> mSelectCalls;
    std::vector<std::tuple<std::string, std::string, int32_t, int32_t>> mAssigned;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> mModelled;
    std::vector<bool> mModeCalls;
    std::vector<int32_t> mCurrentTargets;
    std::vector<uint32_t> mSelectedParts;
    int32_t mEditedMacro = -100;
};

/// A preset manager whose multi editing state the test sets; counts modification marks.
class TestPresetManager : public Korvane::JuceKorvaneLib::IPresetManager
{
public:
    MultiEditingState GetMultiEditingState() const override { return mState; }
    void MarkPresetElementModified(unsigned id, int part, int child) override
    {
        mMarks.emplace_back(id, part, child);
    }
    MultiEditingState mState;
    std::vector<std::tuple<uint32_t, int32_t, int32_t>> mMarks;
};

/// A widget with `entries` parameter bindings and no parameter controllers.
class BoundWidget : public Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent,
                    public Korvane::JuceKorvaneLib::DeclarativeUI::IViewControlled
{
public:
    BoundWidget(const std::string& name, std::size_t entries)
        : SmartComponent(name), IViewControlled(nullptr, {}, this)
    {
        mEntries.resize(entries);
    }
    void UpdateViewFromModel(uint32_t paramId) override { mRefreshed.push_back(paramId); }
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (const auto& entry : GetEntries())
            ids.push_back(entry.paramId);
        return ids;
    }
    std::vector<uint32_t> mRefreshed;
};
} // namespace MappingWidgetsTest
