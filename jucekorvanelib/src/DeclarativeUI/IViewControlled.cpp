#include "DeclarativeUI/IViewControlled.h"

#include "CException.h"
#include "CLog.h"
#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SmartComponent.h"
#include "StringFunctions.h"
#include <math/mapping/PotardMappingHolder.h>
#include "xml/XMLUtils.h"
#include "widgets/tooltips/ParamTooltipManager.h"

#include <algorithm>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

namespace
{
constexpr const char* kLocation = "jucekorvanelib/src/DeclarativeUI/IViewControlled";
[[noreturn]] void Throw(const std::string& text, int line) { throw CException(text, kLocation, line); }
} // namespace

IViewControlled::IViewControlled(IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                                 SmartComponent* component)
    : mGenerator(generator), mComponent(component)
{
    if (!paramIds.empty())
        Init(paramIds);
    if (mComponent != nullptr)
        mComponent->SetRegisterSignalSlotListener(this);
}

IViewControlled::~IViewControlled()
{
    if (mComponent != nullptr && mComponent->GetRegisterSignalSlotListener() == this)
        mComponent->SetRegisterSignalSlotListener(nullptr);
    mMacroController.reset();
    mEntries.clear();
    // The component's tables still point at these signals: the component normally dies with
    // this object; its connections end with the signals.
    mDiscreteSignal.reset();
    mValueWithIdSignal.reset();
    mValueSignal.reset();
}

const std::string& IViewControlled::GetComponentTitle() const
{
    static const std::string empty;
    return mComponent != nullptr ? mComponent->GetComponentName() : empty;
}

void IViewControlled::Init(const std::vector<uint32_t>& paramIds)
{
    if (mGenerator == nullptr)
        Throw("Init failed, ParameterController Generator is null for component " + GetComponentTitle(), __LINE__);
    if (paramIds.empty())
        Throw("Init failed, no param id defined for component" + GetComponentTitle(), __LINE__);
    bool firstReal = true;
    for (uint32_t id : paramIds)
    {
        ParamEntry entry;
        if (id != kNoParam)
        {
            entry.paramId = id;
            entry.enabled = firstReal;
            firstReal = false;
            entry.controller = mGenerator->CreateParamController(id, mComponent, this);
        }
        mEntries.push_back(std::move(entry));
        AttachOverlay(mEntries.back());
    }
    RecomputeHasController();
}

void IViewControlled::InitFromNode(const rapidxml::xml_node<char>* node, const std::string& widgetName, SShared& shared,
                                   const SParameterAttribute& record, bool rebuild)
{
    if (rebuild && !record.ids.empty())
    {
        const bool hadEntries = !mEntries.empty();
        const uint32_t formerFirst = hadEntries ? mEntries.front().paramId : kNoParam;
        for (auto& entry : mEntries)
            if (entry.controller != nullptr && mGenerator != nullptr)
                mGenerator->RetargetParamController(entry.controller.get(), kNoParam);
        mEntries.clear();
        Init(record.ids);
        const int index = hadEntries ? GetParamIdxFromId(formerFirst) : 0;
        SetCurrentParamIndex(index > 0 ? index : 0);
    }
    if (node == nullptr)
        return;
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);

    if (const auto* macro = node->first_attribute("macro-param-id"))
    {
        bool internal = false;
        const uint32_t id =
            shared.mParamIdLookup(widgetName, std::string(macro->value(), macro->value_size()), internal);
        if (mGenerator == nullptr)
            Throw("Init failed, ParameterController Generator is null for component " + GetComponentTitle(), __LINE__);
        mMacroController = mGenerator->CreateParamController(id, mComponent, this);
    }
    if (const auto* name = XMLUtils::FindAttributeWithFallback("param-tooltip-name", node, style))
        mTooltipName = LookupOrSubstitute(std::string(name->value(), name->value_size()), shared.mStringConstants);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback("param-tooltip-color", node, style))
        mTooltipColour = AColour::GetColourFromAttribute(colour, shared);
    else
        mTooltipColour = juce::Colour(0x00FFFFFFu);
}

void IViewControlled::RegisterForParamTooltip(SmartComponent* component, ParamTooltipManager* manager,
                                              const SParameterAttribute& record)
{
    if (manager == nullptr || !record.tooltip)
        return;
    if (record.tooltipPopup == 0 || record.tooltipPopup == 1)
        mTooltipAsPopup = record.tooltipPopup == 1;
    mTooltipWithDescription = record.tooltipDescription;
    manager->Register(component, this);
}

IParameterController* IViewControlled::GetParamController(uint32_t paramId)
{
    uint32_t requested = paramId;
    if (mCurrentIndex != -1)
    {
        if (mCurrentIndex >= 0 && mCurrentIndex < static_cast<int>(mEntries.size()))
            requested = mEntries[mCurrentIndex].paramId;
        else
        {
            GetParamIdFromIdx(mCurrentIndex); // logs the index error
            requested = kNoParam;
        }
    }
    ParamEntry* chosen = nullptr;
    if (requested == kNoParam)
        chosen = mEntries.empty() ? nullptr : &mEntries.front();
    else
        for (auto& entry : mEntries)
            if (entry.paramId == requested)
            {
                chosen = &entry;
                break;
            }
    if (chosen == nullptr || chosen->controller == nullptr)
        Throw("An IViewControlled does not have its IParameterController param_id " + std::to_string(paramId),
              __LINE__);
    return chosen->controller.get();
}

IParameterController* IViewControlled::GetParamControllerAt(int index)
{
    if (index < 0 || index >= static_cast<int>(mEntries.size()))
        Throw("IViewControlled: out of range ParameterController index " + std::to_string(index), __LINE__);
    if (mEntries[index].controller == nullptr)
        Throw("IViewControlled: does not have a IParameterController at index " + std::to_string(index), __LINE__);
    return mEntries[index].controller.get();
}

uint32_t IViewControlled::GetParamIdFromIdx(int index) const
{
    if (index < 0 || index >= static_cast<int>(mEntries.size()))
    {
        KLOG("gui", kLogError, "IViewControlled:", __LINE__, " [GetParamIdFromIdx] Cannot find index ", index,
             " on the parameter controller list (size:", mEntries.size(), ")");
        return kNoParam;
    }
    return mEntries[index].paramId;
}

int IViewControlled::GetParamIdxFromId(uint32_t paramId) const
{
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].paramId == paramId)
            return static_cast<int>(i);
    KLOG("gui", kLogError, "IViewControlled:", __LINE__, " [GetParamIdxFromId] Cannot find param id ", paramId,
         " on the parameter controller list (size:", mEntries.size(), ")");
    return -1;
}

MidiAssignable& IViewControlled::GetMidiAssignable(uint32_t paramId)
{
    if (mEntries.empty())
        Throw("Calling GetMidiAssignable on IViewControlled \"" + GetComponentTitle() + "\" with no parameters.",
              __LINE__);
    for (auto& entry : mEntries)
        if (entry.paramId == paramId)
            return entry.midiAssignable;
    return mEntries.front().midiAssignable;
}

void IViewControlled::SetCurrentParamIndex(int index)
{
    for (auto& entry : mEntries)
        entry.enabled = false;
    EnableParamIndex(index, 1);
    mCurrentIndex = std::clamp(index, 0, static_cast<int>(mEntries.size()));
    UpdateViewFromModel(GetParamIdFromIdx(mCurrentIndex));
}

void IViewControlled::EnableParamIndex(int index, int value)
{
    if (index >= 0 && index < static_cast<int>(mEntries.size()))
        mEntries[index].enabled = value > 0;
    if (mCurrentIndex == -1)
        return;
    for (auto& entry : mEntries)
        if (entry.enabled)
        {
            mCurrentIndex = GetParamIdxFromId(entry.paramId);
            UpdateViewFromModel(entry.paramId);
            return;
        }
}

void IViewControlled::RetargetEntry(ParamEntry& entry, uint32_t paramId)
{
    entry.paramId = paramId;
    if (paramId == kNoParam)
        entry.controller.reset();
    else if (entry.controller != nullptr)
    {
        if (mGenerator != nullptr)
            mGenerator->RetargetParamController(entry.controller.get(), paramId);
    }
    else if (mGenerator != nullptr)
        entry.controller = mGenerator->CreateParamController(paramId, mComponent, this);
    AttachOverlay(entry);
}

void IViewControlled::AttachOverlay(ParamEntry& entry)
{
    if (mComponent != nullptr)
    {
        const auto* builder = dynamic_cast<const UIBuilder*>(mGenerator);
        entry.midiAssignable.Init(builder != nullptr ? builder->GetMidiAssignmentManager() : nullptr, mComponent,
                                  nullptr);
    }
    entry.midiAssignable.SetParamController(entry.controller.get());
}

void IViewControlled::RecomputeHasController()
{
    mHasController = std::any_of(mEntries.begin(), mEntries.end(), [](const ParamEntry& e) { return e.controller != nullptr; });
}

void IViewControlled::SetParamIdForIndex(int index, uint32_t paramId, bool notify)
{
    if (index >= 0 && index < static_cast<int>(mEntries.size()))
        RetargetEntry(mEntries[index], paramId);
    RecomputeHasController();
    if (notify)
    {
        ParamMappingChanged(index, paramId);
        UpdateViewFromModel(paramId);
    }
}

void IViewControlled::OffsetParamIdsBy(const std::function<int(int)>& deltaOfIndex)
{
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].paramId != kNoParam)
            RetargetEntry(mEntries[i], mEntries[i].paramId + static_cast<uint32_t>(deltaOfIndex(static_cast<int>(i))));
    RecomputeHasController();
    NotifyAllParamIds();
}

void IViewControlled::OffsetParamIds(int delta)
{
    OffsetParamIdsBy([delta](int) { return delta; });
}

void IViewControlled::NotifyAllParamIds()
{
    std::vector<uint32_t> ids;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].paramId != kNoParam)
            ParamMappingChanged(static_cast<int>(i), mEntries[i].paramId);
    for (const auto& entry : mEntries)
        ids.push_back(entry.paramId);
    std::sort(ids.begin(), ids.end());
    for (uint32_t id : ids)
        if (id != kNoParam)
            UpdateViewFromModel(id);
}

void IViewControlled::CheckParamIsDiscrete(uint32_t paramId)
{
    auto* controller = GetParamController(paramId);
    if (controller->GetNbDiscreteValues() == 0)
        Throw("IViewControlled - The parameter " + controller->GetName() + "(attached to " +
                  (mComponent != nullptr ? GetComponentTitle() : std::string("None")) +
                  ") should be discrete but isn't, maybe you forgot to assign an item list for this parameter.",
              __LINE__);
}

void IViewControlled::CheckNbDiscreteValues(uint32_t paramId, int expected)
{
    CheckParamIsDiscrete(paramId);
    auto* controller = GetParamController(paramId);
    const int actual = controller->GetNbDiscreteValues();
    if (actual != expected)
        Throw("IViewControlled - The parameter " + controller->GetName() + "(attached to " +
                  (mComponent != nullptr ? GetComponentTitle() : std::string("None")) + ") have " +
                  std::to_string(actual) + " discrete values but this not match to the component nb values (" +
                  std::to_string(expected) + ")",
              __LINE__);
}

int IViewControlled::GetParamIndex(uint32_t id) { return GetParamController(id)->GetParamIndex(); }
std::string IViewControlled::GetParamName(uint32_t id) { return GetParamController(id)->GetName(); }
std::string IViewControlled::GetParamDisplayName(uint32_t id) { return GetParamController(id)->GetDisplayName(); }
std::string IViewControlled::GetParamValueText(uint32_t id) { return GetParamController(id)->GetValueText(); }
std::string IViewControlled::GetParamDescription(uint32_t id) { return GetParamController(id)->GetDescription(); }
std::vector<std::string> IViewControlled::GetParamItemList(uint32_t id) { return GetParamController(id)->GetItemList(); }
std::string IViewControlled::GetParamValueAsString(uint32_t id) { return std::to_string(GetParamController(id)->GetValue()); }
float IViewControlled::GetParamDefaultValue(uint32_t id) { return GetParamController(id)->GetDefaultValue(); }
bool IViewControlled::IsParamDiscrete(uint32_t id) { return GetParamController(id)->IsDiscrete(); }
int IViewControlled::GetParamNbDiscreteValues(uint32_t id) { return GetParamController(id)->GetNbDiscreteValues(); }

std::vector<std::string> IViewControlled::GetAllParamNames()
{
    std::vector<std::string> out;
    for (auto& entry : mEntries)
        if (entry.enabled && entry.controller != nullptr)
            out.push_back(entry.controller->GetName());
    return out;
}

std::vector<std::string> IViewControlled::GetAllParamValueTexts()
{
    std::vector<std::string> out;
    for (auto& entry : mEntries)
        if (entry.enabled && entry.controller != nullptr)
            out.push_back(entry.controller->GetValueText());
    return out;
}

std::vector<float> IViewControlled::GetAllParamValues()
{
    std::vector<float> out;
    for (auto& entry : mEntries)
        if (entry.enabled && entry.controller != nullptr)
            out.push_back(entry.controller->GetValue());
    return out;
}

std::string IViewControlled::GetTooltipName(uint32_t id)
{
    return mTooltipName.empty() ? GetParamDisplayName(id) : mTooltipName;
}

void IViewControlled::GetTooltipInfos(std::vector<SParamTooltipInfo>& infos)
{
    infos.clear();
    auto* controller = GetParamController(kNoParam);
    SParamTooltipInfo info;
    info.paramId = controller->GetParamId();
    info.name = GetTooltipName(kNoParam);
    info.text = GetParamValueText(GetTooltipParamId());
    info.colour = mTooltipColour;
    info.valueText = std::to_string(controller->GetValue());
    info.paramName = GetParamName(kNoParam);
    infos.push_back(std::move(info));
}

void IViewControlled::GetTooltipDescriptionInfos(std::vector<SParamTooltipInfo>& infos)
{
    infos.clear();
    SParamTooltipInfo info;
    info.paramId = GetTooltipParamId();
    info.name = GetTooltipName(kNoParam);
    info.text = GetParamDescription(GetTooltipParamId());
    infos.push_back(std::move(info));
}

void IViewControlled::SetAllParamsValue(bool notify, float value)
{
    for (auto& entry : mEntries)
        if (entry.enabled && entry.controller != nullptr)
            entry.controller->SetValue(notify, value);
}

void IViewControlled::SetAllParamsData(const void* data, std::size_t length, bool notify)
{
    for (auto& entry : mEntries)
        if (entry.enabled && entry.controller != nullptr)
            entry.controller->SetData(data, length, notify);
}

void IViewControlled::SetParamValue(uint32_t id, bool notify, float value)
{
    GetParamController(id)->SetValue(notify, value);
}

void IViewControlled::SetParamData(uint32_t id, const void* data, std::size_t length, bool notify)
{
    GetParamController(id)->SetData(data, length, notify);
}

void IViewControlled::SetParamDataFromString(uint32_t id, const std::string& text, bool notify)
{
    auto* controller = GetParamController(id);
    std::vector<char> block(controller->GetDataSize(), 0);
    std::copy_n(text.begin(), std::min(text.size(), block.size()), block.begin());
    controller->SetData(block.data(), block.size(), notify);
}

void IViewControlled::SetParamDiscreteIndex(uint32_t id, int index, bool notify)
{
    const int count = GetParamController(id)->GetNbDiscreteValues();
    const float value = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
    SetParamValue(id, notify, value);
}

void IViewControlled::ResetParamsToDefault(bool notify)
{
    for (auto& entry : mEntries)
        if (entry.controller != nullptr)
            entry.controller->SetValue(notify, entry.controller->GetDefaultValue());
}

void IViewControlled::EmitParameterSignals(uint32_t paramId, float value, int discreteIndex)
{
    if (mValueSignal)
        (*mValueSignal)(static_cast<double>(value));
    if (mValueWithIdSignal)
        (*mValueWithIdSignal)(static_cast<int>(paramId), value);
    if (mDiscreteSignal)
        (*mDiscreteSignal)(discreteIndex);
}

void IViewControlled::RegisterForMidiAssignment(SmartComponent& widget, SShared& shared)
{
    mMidiAssignmentRegistered = true;
    const std::string& name = widget.GetComponentName();
    auto& registered = shared.mMidiAssignableWidgets;
    if (std::find(registered.begin(), registered.end(), name) == registered.end())
        registered.push_back(name);
}

bool IViewControlled::InterceptAssignmentClick(bool popupClick, int entryIndex)
{
    if (!mMidiAssignmentRegistered || mEntries.empty())
        return false;
    int index = entryIndex >= 0 ? entryIndex : (mCurrentIndex >= 0 ? mCurrentIndex : 0);
    if (index >= static_cast<int>(mEntries.size()) || mEntries[static_cast<std::size_t>(index)].controller == nullptr)
        index = 0;
    for (std::size_t i = static_cast<std::size_t>(index); i < mEntries.size(); ++i)
        if (mEntries[i].controller != nullptr)
            return mEntries[i].controller->InterceptMouseDown(popupClick, false);
    return false;
}

bool IViewControlled::PaintAssignmentOverlay(juce::Graphics& g, juce::Rectangle<int> area)
{
    if (!mMidiAssignmentRegistered)
        return false;
    for (const auto& entry : mEntries)
        if (entry.controller != nullptr && entry.midiAssignable.PaintOverlay(g))
        {
            g.fillRect(area);
            return true;
        }
    return false;
}

bool IViewControlled::onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name)
{
    if (component == nullptr)
        return false;
    // Each signal is made once: the component's table keeps the first object registered under a
    // name, so a second registration must not replace (and free) it.
    // Another name of the same signal is registered on the same object.
    auto make = [&](auto& member, int32_t type) {
        if (member == nullptr)
            member = std::make_unique<typename std::decay_t<decltype(member)>::element_type>();
        if (!component->HasSignal(name))
            component->RegisterSignal(name, type, member.get());
        return true;
    };
    if (name == "ParameterValueChanged")
        return make(mValueSignal, e_void_double);
    if (name == "ParameterValueChangedWithParamId")
        return make(mValueWithIdSignal, e_void_int_float);
    // The envelope editors' layouts know the edited point's signal by its other name.
    if (name == "DiscreteParameterValueChanged" || name == "ParameterDiscreteValueChanged")
        return make(mDiscreteSignal, e_void_int);
    return false;
}

bool IViewControlled::onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name)
{
    if (component == nullptr)
        return false;
    auto num = [&](std::function<void(int)> f) { component->RegisterSlot<void(int)>(name, e_void_int, std::move(f)); };
    auto none = [&](std::function<void()> f) { component->RegisterSlot<void()>(name, e_void_void, std::move(f)); };
    auto two = [&](std::function<void(int, int)> f) {
        component->RegisterSlot<void(int, int)>(name, e_void_int_int, std::move(f));
    };
    // A bad value from a layout (no controller for the current parameter) is logged, never
    // thrown into the signal that drives the slot.
    auto guarded = [name](auto&& body) {
        try
        {
            body();
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, "Slot ", name, ": ", e.what());
        }
    };
    if (name == "SwitchParam")
        num([this, guarded](int v) { guarded([&] { SetCurrentParamIndex(v); }); });
    else if (name == "ResetParam")
        component->RegisterSlot<void(const std::string&)>(name, e_void_string, [this, guarded](const std::string&) {
            guarded([&] { SetAllParamsValue(true, GetParamController(kNoParam)->GetDefaultValue()); });
        });
    else if (name == "SetParamValue")
        component->RegisterSlot<void(double)>(name, e_void_double, [this, guarded](double v) {
            guarded([&] { SetAllParamsValue(true, static_cast<float>(v)); });
        });
    else if (name == "Parameter_NotifyAll")
        none([this] {
            for (auto& entry : mEntries)
                entry.enabled = true;
        });
    else if (name == "Parameter_NotifyFirst")
        none([this] {
            for (auto& entry : mEntries)
                entry.enabled = false;
            if (!mEntries.empty())
                mEntries.front().enabled = true;
        });
    else if (name == "Parameter_NotifyIdx")
        two([this](int index, int value) { EnableParamIndex(index, value); });
    else if (name == "SetParamIdForIndex")
        two([this, guarded](int index, int id) {
            guarded([&] { SetParamIdForIndex(index, static_cast<uint32_t>(id), true); });
        });
    else if (name == "UnselectControllerForAssignment" || name == "SelectControllerForAssignment")
    {
        const bool unselect = name == "UnselectControllerForAssignment";
        none([this, unselect] {
            for (auto& entry : mEntries)
                if (entry.controller != nullptr)
                    entry.controller->SelectForAssignment(unselect, true);
        });
    }
    else
        return false;
    return true;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

bool IParameterController::InterceptMouseDown(bool popupClick, bool)
{
    const MidiAssignable* overlay = mMidiAssignable;
    if (overlay == nullptr ||
        !(overlay->IsLearnMode() || overlay->IsMapAssignMode() || overlay->IsMacroAssignMode() ||
          overlay->IsTransferAssignMode()))
        return false;
    SelectForAssignment(popupClick, false);
    return true;
}

SValueMapping IParameterController::GetValueMapping() const
{
    SValueMapping mapping;
    static const MappingTools::PotardMappingHolder linear;
    const MappingTools::PotardMappingHolder* holder = GetMapping();
    if (holder == nullptr)
        holder = &linear;
    mapping.curve = holder->GetMapping();
    mapping.min = holder->mMin;
    mapping.max = holder->mMax;
    mapping.decimals = holder->mPrecision;
    mapping.curveGivesDisplayValues = holder->HasOwnRange();
    mapping.inverted = holder->mFlipped;
    return mapping;
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
