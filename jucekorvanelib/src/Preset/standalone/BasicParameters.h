#pragma once
// The parameters of the stand-alone widget editor, which has no plug-in behind it: a store of
// parameter descriptions, the preset wrapper over it and the widgets' parameter controller.

#include "DeclarativeUI/IParameterController.h"
#include "Preset/manager/IPresetParamWrapper.h"

#include <math/mapping/PotardMappingHolder.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class IViewControlled;
}

/// The description and value of one parameter of the store. A plain value: copies own their
/// bytes and their mapping.
struct BasicParameterRecord
{
    bool isData = false;
    int32_t slot = 0;
    std::string name;
    std::string displayName;
    bool flagA = false;
    bool flagB = true;
    float defaultValue = 0.5f;
    float value = 0.5f;
    std::string unit;
    std::vector<std::string> labels;
    std::vector<std::string> valueNames;
    /// A linear mapping over 0..1 unless set otherwise.
    MappingTools::PotardMappingHolder mapping;
    std::string description = "Hello world !";
    /// Told of value and data changes (not owned).
    std::set<DeclarativeUI::IViewControlled*> listeners;
    std::vector<uint8_t> data;
    int32_t intValue = -1;
};

/// The process-wide store of parameter records by id; an id without a record answers from the
/// default record, which is never written. Message thread, except GetInstance.
class BasicParametersDescriptors
{
public:
    static BasicParametersDescriptors& GetInstance();

    /// The record of the id, or the default record.
    const BasicParameterRecord& Get(uint32_t id) const;
    /// The record of the id; null without one.
    BasicParameterRecord* Find(uint32_t id);
    /// Adds or replaces the record of an id (its listeners stay).
    void SetRecord(uint32_t id, BasicParameterRecord record);
    void Clear() { mRecords.clear(); }
    /// Every id of the store in increasing order.
    std::vector<uint32_t> GetIds() const;

private:
    std::map<uint32_t, BasicParameterRecord> mRecords;
    BasicParameterRecord mDefault;
};

/// The preset wrapper of the stand-alone preset manager: values and texts move between presets
/// and the store by the records' names.
class BasicPresetParamWrapper : public IPresetParamWrapper
{
public:
    explicit BasicPresetParamWrapper(IPresetManager* manager = nullptr) : IPresetParamWrapper(manager) {}
    void ClearAccessMode() override {}
    void SetStateLoadMode() override {}
    void SetPresetLoadMode() override {}
    void SetPresetReadMode() override {}
    void SetChildCopyMode() override {}
    void SetParamListMode() override {}
    void ReadPartExtras(PresetData&, uint32_t, uint32_t) override {}
    void PrepareParamValue(PresetData&, uint32_t, uint32_t) override {}
    bool PreparePart(PresetData&, uint32_t, uint32_t) override { return false; }
    /// A text under the parameter's name makes its record a data record holding the text's
    /// bytes; else a value under the name becomes its value. Ids without a record are skipped.
    void WriteParamValue(const PresetData& preset, uint32_t id, uint32_t valueSet) override;
    /// A data record's bytes as a text, any other's value, under the parameter's name.
    void ReadParamValue(PresetData& preset, uint32_t id, uint32_t valueSet) override;
    std::string GetParamName(uint32_t id) override;
    std::string GetParamKey(uint32_t id) override;
    int32_t GetParamSlot(uint32_t id) override;
    /// Every id of the store; the arguments do not matter.
    std::vector<uint32_t> GetParamIds(uint32_t part, uint32_t valueSet) override;
    /// "2.2" for 3, "3.3" for 6, "1.1.1.1" for 60, "" otherwise.
    std::string GetVersionText(int32_t instrumentId) override;
};

/// A widget's controller of one parameter of the store. The owner (the widget's binding) hears
/// of the parameter's changes while the controller lives.
class BasicParameterController : public DeclarativeUI::IParameterController
{
public:
    BasicParameterController(uint32_t id, DeclarativeUI::IViewControlled* owner);
    ~BasicParameterController() override;
    BasicParameterController(const BasicParameterController&) = delete;
    BasicParameterController& operator=(const BasicParameterController&) = delete;

    /// Follows another parameter; the owner moves with it.
    void Retarget(uint32_t id);

    float GetValue() const override { return Record().value; }
    std::pair<const void*, std::size_t> GetData() const override;
    std::string GetDataAsString() const override;
    bool IsDiscrete() const override { return Record().flagA; }
    int GetNbDiscreteValues() const override { return static_cast<int>(Record().valueNames.size()); }
    int GetDiscreteIndex() const override;
    int GetFlagA() const override { return Record().flagB ? 1 : 0; }
    float GetDefaultValue() const override { return Record().defaultValue; }
    int GetParamIndex() const override { return -1; }
    std::string GetName() const override { return Record().name; }
    std::string GetDisplayName() const override { return Record().displayName; }
    /// The value's name (or the owner's text for it), followed by the unit.
    std::string GetValueText() const override;
    std::string GetDescription() const override { return Record().description; }
    std::string GetUnit() const override { return Record().unit; }
    std::vector<std::string> GetItemList() const override { return Record().valueNames; }
    const MappingTools::PotardMappingHolder* GetMapping() const override { return &Record().mapping; }
    bool IsMidiAssignable() const override { return true; }
    std::size_t GetDataSize() const override { return Record().data.size(); }
    bool IsDataParameter() const override { return Record().isData; }
    bool SelectForAssignment(bool, bool) override { return false; }
    /// Nothing for an id without a record; the listeners hear it with `notify`.
    void SetData(const void* data, std::size_t length, bool notify) override;
    void SetValue(bool notify, float value) override;

private:
    const BasicParameterRecord& Record() const { return BasicParametersDescriptors::GetInstance().Get(mParamId); }
    void Notify();

    DeclarativeUI::IViewControlled* mOwner;
};
} // namespace Korvane::JuceKorvaneLib
