#include "Preset/standalone/BasicParameters.h"

#include "DeclarativeUI/IViewControlled.h"
#include "Preset/records/PresetData.h"

#include <cstring>

namespace Korvane::JuceKorvaneLib
{
BasicParametersDescriptors& BasicParametersDescriptors::GetInstance()
{
    static BasicParametersDescriptors store;
    return store;
}

const BasicParameterRecord& BasicParametersDescriptors::Get(uint32_t id) const
{
    const auto found = mRecords.find(id);
    return found != mRecords.end() ? found->second : mDefault;
}

BasicParameterRecord* BasicParametersDescriptors::Find(uint32_t id)
{
    const auto found = mRecords.find(id);
    return found != mRecords.end() ? &found->second : nullptr;
}

void BasicParametersDescriptors::SetRecord(uint32_t id, BasicParameterRecord record)
{
    if (BasicParameterRecord* existing = Find(id))
        record.listeners = existing->listeners;
    mRecords[id] = std::move(record);
}

std::vector<uint32_t> BasicParametersDescriptors::GetIds() const
{
    std::vector<uint32_t> ids;
    ids.reserve(mRecords.size());
    for (const auto& entry : mRecords)
        ids.push_back(entry.first);
    return ids;
}

// ----- Preset wrapper -----

void BasicPresetParamWrapper::WriteParamValue(const PresetData& preset, uint32_t id, uint32_t)
{
    BasicParameterRecord* record = BasicParametersDescriptors::GetInstance().Find(id);
    if (record == nullptr)
        return;
    const std::string key = record->name;
    if (const auto text = preset.mTextValues.find(key); text != preset.mTextValues.end())
    {
        record->isData = true;
        record->data.assign(text->second.begin(), text->second.end());
    }
    else if (const auto value = preset.mValues.find(key); value != preset.mValues.end())
        record->value = value->second;
}

void BasicPresetParamWrapper::ReadParamValue(PresetData& preset, uint32_t id, uint32_t)
{
    const BasicParameterRecord& record = BasicParametersDescriptors::GetInstance().Get(id);
    if (record.isData)
        preset.mTextValues[record.name] = std::string(record.data.begin(), record.data.end());
    else
        preset.mValues[record.name] = record.value;
}

std::string BasicPresetParamWrapper::GetParamName(uint32_t id)
{
    return BasicParametersDescriptors::GetInstance().Get(id).displayName;
}

std::string BasicPresetParamWrapper::GetParamKey(uint32_t id)
{
    return BasicParametersDescriptors::GetInstance().Get(id).name;
}

int32_t BasicPresetParamWrapper::GetParamSlot(uint32_t id)
{
    return BasicParametersDescriptors::GetInstance().Get(id).slot;
}

std::vector<uint32_t> BasicPresetParamWrapper::GetParamIds(uint32_t, uint32_t)
{
    return BasicParametersDescriptors::GetInstance().GetIds();
}

std::string BasicPresetParamWrapper::GetVersionText(int32_t instrumentId)
{
    switch (instrumentId)
    {
    case 3:
        return "2.2";
    case 6:
        return "3.3";
    case 60:
        return "1.1.1.1";
    default:
        return {};
    }
}

// ----- Parameter controller -----

BasicParameterController::BasicParameterController(uint32_t id, DeclarativeUI::IViewControlled* owner)
    : IParameterController(id), mOwner(owner)
{
    if (BasicParameterRecord* record = BasicParametersDescriptors::GetInstance().Find(id); record != nullptr && owner != nullptr)
        record->listeners.insert(owner);
}

BasicParameterController::~BasicParameterController()
{
    if (BasicParameterRecord* record = BasicParametersDescriptors::GetInstance().Find(mParamId))
        record->listeners.erase(mOwner);
}

void BasicParameterController::Retarget(uint32_t id)
{
    BasicParametersDescriptors& store = BasicParametersDescriptors::GetInstance();
    if (BasicParameterRecord* old = store.Find(mParamId))
        old->listeners.erase(mOwner);
    if (BasicParameterRecord* record = store.Find(id); record != nullptr && mOwner != nullptr)
        record->listeners.insert(mOwner);
    mParamId = id;
}

std::pair<const void*, std::size_t> BasicParameterController::GetData() const
{
    const BasicParameterRecord& record = Record();
    return {record.data.empty() ? nullptr : record.data.data(), record.data.size()};
}

std::string BasicParameterController::GetDataAsString() const
{
    const BasicParameterRecord& record = Record();
    return std::string(record.data.begin(), record.data.end());
}

int BasicParameterController::GetDiscreteIndex() const
{
    const BasicParameterRecord& record = Record();
    return DeclarativeUI::DiscreteValueToIndex(record.value, static_cast<int>(record.valueNames.size()));
}

std::string BasicParameterController::GetValueText() const
{
    const BasicParameterRecord& record = Record();
    const int index = GetDiscreteIndex();
    std::string text;
    if (index < static_cast<int>(record.valueNames.size()))
        text = record.valueNames[static_cast<std::size_t>(index)];
    else if (mOwner != nullptr)
        text = mOwner->GetValueText(mParamId);
    else
        return {};
    return record.unit.empty() ? text : text + " " + record.unit;
}

void BasicParameterController::Notify()
{
    const BasicParameterRecord* record = BasicParametersDescriptors::GetInstance().Find(mParamId);
    if (record == nullptr)
        return;
    // A listener may leave while the others are told.
    const std::set<DeclarativeUI::IViewControlled*> listeners = record->listeners;
    for (DeclarativeUI::IViewControlled* listener : listeners)
    {
        const BasicParameterRecord* now = BasicParametersDescriptors::GetInstance().Find(mParamId);
        if (now != nullptr && now->listeners.count(listener) != 0)
            listener->UpdateViewFromModel(mParamId);
    }
}

void BasicParameterController::SetData(const void* data, std::size_t length, bool notify)
{
    BasicParameterRecord* record = BasicParametersDescriptors::GetInstance().Find(mParamId);
    if (record == nullptr)
        return;
    record->isData = true;
    record->data.assign(length, 0);
    if (data != nullptr && length != 0)
        std::memcpy(record->data.data(), data, length);
    if (notify)
        Notify();
}

void BasicParameterController::SetValue(bool notify, float value)
{
    BasicParameterRecord* record = BasicParametersDescriptors::GetInstance().Find(mParamId);
    if (record == nullptr)
        return;
    record->value = value;
    if (notify)
        Notify();
}
} // namespace Korvane::JuceKorvaneLib
