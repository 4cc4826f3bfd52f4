#include "GUI/JucedGuiParamController.h"

#include "CLog.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Macros/ParamMappingMgr.h"
#include "Midi/MidiAssignable.h"
#include "Params/BaseParameter.h"
#include "Params/IParamManager.h"
#include "Params/ParamDescriptor.h"
#include "Preset/manager/IPresetManager.h"
#include "VST3/controller/BaseController.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace Korvane::WrapperLib
{

const std::array<const char*, JucedGuiParamController::kAssignParamCount> JucedGuiParamController::kAssignParamNames {
    "MIDI Assign",
    "CurrentParamIdSelectedForMidiCCAssignment",
    "ParamIdMidiAssignmentChanged",
    "MacroAssignedParamIdChanged",
    "CurrentMapAssignTargetParamId",
    "MapAssignModeOn",
    "ParamTransferAssignModeOn",
};

namespace
{
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr std::size_t kMidiAssignmentRecordSize = 24;
constexpr std::size_t kMacroAssignedRecordSize = 8;

/// A new origin code for each controller, from kFirstGuiOrigin on (all of them count as the
/// user's edits for the controller).
int32_t NextGuiOrigin()
{
    static std::atomic<uint32_t> next {0};
    constexpr uint32_t span = 0x7FFFFFFFu - static_cast<uint32_t>(JucedGuiParamController::kFirstGuiOrigin);
    return JucedGuiParamController::kFirstGuiOrigin + static_cast<int32_t>(next.fetch_add(1) % span);
}

/// Bit 16 of the flag word.
bool MidiAssignableFlag(const ParamDescriptor& d) { return (d.mFlags & kMidiAssignable) != 0; }
bool MappingSourceFlag(const ParamDescriptor& d) { return (d.mMappingFlags & kMappable) != 0; }
/// A macro may drive the parameter: the host may automate it and it takes fewer than two mappings.
bool MappingTargetTest(const ParamDescriptor& d) { return (d.mVstFlags & kVstCanAutomate) != 0 && d.mNbMapping < 2; }
bool TransferFlag(const ParamDescriptor& d) { return (d.mFlags & kParamTransferTarget) != 0; }

/// The id a float value carries: trunc(value), -1 for -1 and for what is no number; a data
/// value is logged and counts as 0.
int32_t IdOfValue(const ParamValue& value)
{
    const float v = value.GetFloat();
    if (v == -1.0f || !std::isfinite(v) || std::fabs(v) >= 2147483520.0f)
        return -1;
    return static_cast<int32_t>(v);
}

/// The first `count` int32 values of a data record; what the record lacks reads as `fill`.
template <std::size_t N>
std::array<int32_t, N> ReadRecord(const ParamValue& value, int32_t fill)
{
    std::array<int32_t, N> fields;
    fields.fill(fill);
    const std::size_t bytes = value.IsData() ? std::min(value.GetSize(), sizeof(fields)) : 0;
    if (bytes > 0)
        std::memcpy(fields.data(), value.GetData(), bytes);
    return fields;
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", std::max(0, std::min(decimals, 9)), value);
    return text;
}

/// Decimals of a value shown without a precision of its own: fewer as the value grows.
int AutomaticDecimals(double value)
{
    const double magnitude = std::fabs(value);
    return magnitude >= 100.0 ? 0 : magnitude >= 10.0 ? 1 : magnitude >= 1.0 ? 2 : 3;
}

int DigitAt(const std::string& text, std::size_t index)
{
    return std::isdigit(static_cast<unsigned char>(text[index])) ? text[index] - '0' : 0;
}

bool IsTimeUnit(const std::string& unit)
{
    return unit.compare(0, 4, "s-ms") == 0 || unit.compare(0, 4, "ms-s") == 0;
}

/// The descriptor's number for a normalised value: the mapped value with its precision; for
/// the time units every digit, as the unit rule chooses the decimals.
std::string DescriptorNumberText(const ParamDescriptor& descriptor, float value)
{
    const double x = descriptor.mMapping.MapPosition(value);
    if (IsTimeUnit(descriptor.mUnit))
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.9g", x);
        return text;
    }
    const int precision = descriptor.mMapping.mPrecision;
    return Fixed(x, precision >= 0 ? precision : AutomaticDecimals(x));
}
} // namespace

std::string FormatParamValueText(const std::vector<std::string>& items, const std::string& unit, float value,
                                 const std::function<std::string()>* formatter)
{
    if (!items.empty())
    {
        const int count = static_cast<int>(items.size());
        const float scaled = static_cast<float>(count) * value;
        const int index = !(scaled >= 0.0f) ? 0 : scaled >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(scaled);
        const std::string& item = items[static_cast<std::size_t>(index)];
        return unit.empty() ? item : item + " " + unit;
    }
    if (formatter == nullptr || !*formatter)
        return {};
    const std::string text = (*formatter)();
    const bool seconds = unit.size() >= 4 && unit.compare(0, 4, "s-ms") == 0;
    const bool milliseconds = unit.compare(0, 4, "ms-s") == 0;
    if (seconds || milliseconds)
    {
        // "<unit>-prec-<s>-<ms>": the decimals of the seconds and of the milliseconds.
        int secondsDecimals = 3;
        int millisecondsDecimals = 0;
        if (unit.size() >= 11 && unit.compare(5, 4, "prec") == 0 && unit[9] == '-')
        {
            secondsDecimals = DigitAt(unit, 10);
            if (unit.size() >= 13 && unit[11] == '-')
                millisecondsDecimals = DigitAt(unit, 12);
        }
        double x = 0.0;
        try
        {
            x = std::stof(text);
        }
        catch (const std::exception&)
        {
            // The widget's text is no number: shown as it is.
            KLOG("gui", kLogWarning, "Value text \"", text, "\" is no number for the unit ", unit);
            return text;
        }
        const double inSeconds = seconds ? x : x * 0.001;
        if (inSeconds >= 1.0)
            return Fixed(inSeconds, secondsDecimals) + " s";
        return Fixed(seconds ? x * 1000.0 : x, millisecondsDecimals) + " ms";
    }
    return unit.empty() ? text : text + " " + unit;
}

std::string FormatParamValueText(const ParamDescriptor& descriptor, float value)
{
    const std::function<std::string()> formatter = [&] { return DescriptorNumberText(descriptor, value); };
    return FormatParamValueText(descriptor.GetItems(), descriptor.mUnit, value, &formatter);
}

JucedGuiParamController::JucedGuiParamController(IParamManager* paramManager, uint32_t paramId,
                                                 JuceKorvaneLib::DeclarativeUI::IViewControlled* view,
                                                 ParamMappingMgr* mappingManager, int32_t context)
    : IParameterController(paramId),
      GuiParamController(paramManager, paramId, NextGuiOrigin()),
      mView(view),
      mMappingManager(mappingManager),
      mContext(context)
{
    mAssignIds.fill(kNone);
    if (mMappingManager == nullptr)
        if (auto* controller = dynamic_cast<BaseController*>(paramManager))
            mMappingManager = &controller->GetParamMappingMgr();
    Retarget(paramId);
}

JucedGuiParamController::~JucedGuiParamController()
{
    // The assignment parameters first, so that none of them reaches a half-destroyed controller;
    // the base then ends the parameter's own registration.
    for (uint32_t id : mSubscribedIds)
        if (id != GuiParamController::mParamId)
            StopListeningToParam(id);
    mSubscribedIds.clear();
}

void JucedGuiParamController::SubscribeToAssignmentParams()
{
    auto* controller = dynamic_cast<BaseController*>(mParamManager);
    const ParamDescriptor* descriptor = Descriptor();
    if (controller == nullptr || descriptor == nullptr)
        return;
    for (std::size_t i = 0; i < kAssignParamCount; ++i)
        mAssignIds[i] = controller->GetReservedParamId(0, kAssignParamNames[i]).value_or(kNone);
    const bool midi = MidiAssignableFlag(*descriptor);
    const bool mapping = MappingSourceFlag(*descriptor) || MappingTargetTest(*descriptor);
    std::vector<AssignParam> wanted;
    if (midi || mapping)
        wanted.push_back(kSelectedForMidiCC);
    if (midi)
    {
        wanted.push_back(kMidiAssignmentChanged);
        wanted.push_back(kMidiAssign);
    }
    if (mapping)
    {
        wanted.push_back(kMapAssignMode);
        wanted.push_back(kMapAssignTarget);
        wanted.push_back(kMacroAssignedChanged);
    }
    if (TransferFlag(*descriptor))
        wanted.push_back(kTransferAssignMode);
    for (AssignParam which : wanted)
    {
        const uint32_t id = mAssignIds[which];
        if (id == kNone || IsSubscribed(id))
            continue;
        try
        {
            // The controller's own parameter is listened to already.
            if (FindListenedRegistry(id) == nullptr)
                controller->AddParamListener(id, this);
            mSubscribedIds.push_back(id);
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, "JucedGuiParamController: ", e.what());
        }
    }
}

bool JucedGuiParamController::IsSubscribed(uint32_t id) const
{
    return std::find(mSubscribedIds.begin(), mSubscribedIds.end(), id) != mSubscribedIds.end();
}

void JucedGuiParamController::Retarget(uint32_t paramId)
{
    // An assignment parameter stays listened to when the widget leaves it.
    if (mParam != nullptr && mParamManager != nullptr && !IsSubscribed(GuiParamController::mParamId))
        mParamManager->UnregisterController(GuiParamController::mParamId, this);
    mParam = nullptr;
    GuiParamController::mParamId = paramId;
    IParameterController::mParamId = paramId;
    if (paramId == kNone || mParamManager == nullptr)
        return;
    try
    {
        mParam = mParamManager->AddParamListener(paramId, this);
    }
    catch (const std::out_of_range& e)
    {
        KLOG("gui", kLogError, "JucedGuiParamController: ", e.what());
    }
}

const ParamDescriptor* JucedGuiParamController::Descriptor() const
{
    return mParamManager != nullptr ? &mParamManager->GetParamDescriptor(IParameterController::mParamId) : nullptr;
}

float JucedGuiParamController::GetValue() const
{
    if (mParam == nullptr)
        return 0.0f;
    return mParam->GetValue().GetFloat();
}

std::pair<const void*, std::size_t> JucedGuiParamController::GetData() const
{
    if (mParam == nullptr)
        return {nullptr, 0};
    const ParamValue& value = mParam->GetValue();
    return {value.GetData(), value.GetSize()};
}

std::string JucedGuiParamController::GetDataAsString() const
{
    const auto [data, size] = GetData();
    if (mParam == nullptr || !mParam->GetValue().IsData() || data == nullptr || size == 0)
        return {};
    std::string bytes(static_cast<const char*>(data), size);
    return std::string(bytes.c_str());
}

bool JucedGuiParamController::HasName() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && !d->mName.empty();
}

bool JucedGuiParamController::IsPresetRelevant() const
{
    const ParamDescriptor* d = Descriptor();
    if (d == nullptr || d->mName.empty())
        return false;
    return (d->mFlags & kNotSetModified) == 0 || (d->mFlags & (kSavedInState | kSavedInPreset)) != 0;
}

bool JucedGuiParamController::IsBypass() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && d->mVstFlags == kVstBypass;
}

bool JucedGuiParamController::IsDiscrete() const { return mParam != nullptr && mParam->IsDiscrete(); }

int JucedGuiParamController::GetNbDiscreteValues() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr ? static_cast<int>(d->GetItems().size()) : 0;
}

int JucedGuiParamController::GetFlagA() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && d->mIsMidiControllerParam ? 1 : 0;
}

float JucedGuiParamController::GetDefaultValue() const { return mParam != nullptr ? mParam->GetDefaultValue() : 0.0f; }

int JucedGuiParamController::GetParamIndex() const
{
    return IParameterController::mParamId == kNone
               ? -1
               : static_cast<int>((IParameterController::mParamId & 0x7FFFFFFFu) % 1000000u);
}

std::string JucedGuiParamController::GetName() const { return mParam != nullptr ? mParam->GetName() : std::string(); }

std::string JucedGuiParamController::GetDisplayName() const
{
    const ParamDescriptor* d = Descriptor();
    if (d == nullptr || d->mDisplayName.empty())
        return GetName();
    return d->mDisplayName;
}

std::string JucedGuiParamController::GetLeadingText() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr ? d->mMidiPrefixName : std::string();
}

std::string JucedGuiParamController::GetValueText() const
{
    const ParamDescriptor* d = Descriptor();
    if (mParam == nullptr || d == nullptr)
        return {};
    const float value = GetValue();
    if (mView == nullptr)
        return FormatParamValueText(d->GetItems(), d->mUnit, value, nullptr);
    // The widget's own number when it has one, else the descriptor's.
    const std::function<std::string()> formatter = [&] {
        std::string text = mView->GetValueText(IParameterController::mParamId);
        return text.empty() ? DescriptorNumberText(*d, value) : text;
    };
    return FormatParamValueText(d->GetItems(), d->mUnit, value, &formatter);
}

std::string JucedGuiParamController::GetDescription() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr ? d->mTextDesc : std::string();
}

std::string JucedGuiParamController::GetUnit() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr ? d->mUnit : std::string();
}

std::vector<std::string> JucedGuiParamController::GetItemList() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr ? d->GetItems() : std::vector<std::string>();
}

std::string JucedGuiParamController::GetFourthText() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr ? d->mShortDisplayName : std::string();
}

bool JucedGuiParamController::IsMidiAssignable() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && MidiAssignableFlag(*d);
}

bool JucedGuiParamController::IsMappingSource() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && MappingSourceFlag(*d);
}

bool JucedGuiParamController::IsMappingTarget() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && MappingTargetTest(*d);
}

bool JucedGuiParamController::IsTransferAssignable() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && TransferFlag(*d);
}

bool JucedGuiParamController::GetFlagB() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && (d->mFlags & 0xBu) != 0x8u;
}

bool JucedGuiParamController::GetFlagC() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && d->mResetable;
}

bool JucedGuiParamController::GetFlagD() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && d->mProcessorTarget != kToPreProcessor;
}

std::size_t JucedGuiParamController::GetDataSize() const
{
    if (mParam == nullptr)
        return 0;
    const ParamValue& value = mParam->GetValue();
    return value.IsData() ? value.GetSize() : 0;
}

bool JucedGuiParamController::GetFlagE() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && (d->mFlags & kIsAudioSamplePath) != 0;
}

bool JucedGuiParamController::GetFlagF() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr && (d->mFlags & kIsAudioSampleObject) != 0;
}

bool JucedGuiParamController::IsMapAssignModeOn() const
{
    const auto* controller = dynamic_cast<const BaseController*>(mParamManager);
    if (controller == nullptr)
        return false;
    const auto id = controller->GetReservedParamId(0, kAssignParamNames[kMapAssignMode]);
    const ParamInterface* parameter = id ? controller->FindParamInterface(*id) : nullptr;
    // A data value is logged and counts as off.
    return parameter != nullptr && parameter->GetValue().GetFloat() > 0.0f;
}

bool JucedGuiParamController::SelectForAssignment(bool remove, bool toggle)
{
    auto* controller = dynamic_cast<BaseController*>(mParamManager);
    const bool mapMode = IsMapAssignModeOn();
    const bool hasDefault = mView != nullptr && mView->HasDefaultParam();
    if (hasDefault && mapMode)
        return false;
    const uint32_t selected = hasDefault ? mView->GetDefaultParamId() : IParameterController::mParamId;
    if (controller == nullptr)
        return false;
    // `remove` drops the parameter's assignment instead; `toggle` also switches MIDI learn.
    if (selected != kNone)
        controller->SetLastSelectedParameterId(selected, remove, toggle);
    if (controller->IsMidiAssignActive())
        return IParameterController::mParamId != controller->GetMidiAssignParamId();
    return IsMappingTarget() && mapMode;
}

void JucedGuiParamController::SetData(const void* data, std::size_t length, bool notify)
{
    ParamValue v(data, length);
    if (mParam != nullptr && mParamManager != nullptr
        && mParamManager->SetParamValue(static_cast<uint32_t>(mOwnOrigin), IParameterController::mParamId, v))
    {
        if (notify)
            NotifyValueSet();
        return;
    }
    if (auto* parameter = dynamic_cast<BaseParameter*>(mParam))
        parameter->SetValue(ParamValue(data, length), mOwnOrigin, notify ? kAlwaysNotify : kNeverNotify);
}

const MappingTools::PotardMappingHolder* JucedGuiParamController::GetMapping() const
{
    const ParamDescriptor* d = Descriptor();
    return d != nullptr ? &d->mMapping : nullptr;
}

void JucedGuiParamController::SetValue(bool notify, float value)
{
    // Every value a widget writes passes here: the host only ever sees normalised values.
    if (std::isnan(value))
    {
        KLOG("gui", kLogError, "Gui change refused: not a number for parameter ", GetName(), " id:",
             IParameterController::mParamId);
        return;
    }
    if (value < 0.0f || value > 1.0f)
    {
        KLOG("gui", kLogWarning, "Gui change to ", value, " kept within 0 ... 1 for parameter ", GetName(), " id:",
             IParameterController::mParamId);
        value = std::clamp(value, 0.0f, 1.0f);
    }
    KLOG("gui", kLogInfo, "Gui change to ", value, " - update value for parameter ", GetName(),
         " id:", IParameterController::mParamId);
    // Through the controller: its listeners, the processors and the host hear the edit.
    ParamValue v(value);
    if (mParam != nullptr && mParamManager != nullptr
        && mParamManager->SetParamValue(static_cast<uint32_t>(mOwnOrigin), IParameterController::mParamId, v))
    {
        if (notify)
            NotifyValueSet();
        return;
    }
    if (auto* parameter = dynamic_cast<BaseParameter*>(mParam))
        parameter->SetValue(ParamValue(value), mOwnOrigin, notify ? kAlwaysNotify : kNeverNotify);
}

bool JucedGuiParamController::IsSelectedForMidiAssignment() const
{
    const auto* controller = dynamic_cast<const BaseController*>(mParamManager);
    return controller != nullptr && controller->IsMidiAssignActive()
        && static_cast<uint32_t>(controller->GetSelectedParamIdForAssignment()) == IParameterController::mParamId;
}

void JucedGuiParamController::ClearMidiAssignmentSelection()
{
    if (auto* controller = dynamic_cast<BaseController*>(mParamManager))
        controller->ClearMidiAssignTarget();
}

bool JucedGuiParamController::IsControllerBusy() const
{
    const auto* controller = dynamic_cast<const BaseController*>(mParamManager);
    return controller != nullptr && controller->IsBusy();
}

int JucedGuiParamController::GetPresetManagerState() const
{
    const auto* controller = dynamic_cast<const BaseController*>(mParamManager);
    const auto* presets = controller != nullptr ? controller->GetPresetManager() : nullptr;
    return presets != nullptr ? presets->GetState() : 0;
}

void JucedGuiParamController::NotifyValueSet()
{
    mParamManager->ForwardGuiValueSet(IParameterController::mParamId, mContext);
    if (mView != nullptr)
        mView->UpdateViewFromModel(IParameterController::mParamId);
}

bool JucedGuiParamController::BeginEdit()
{
    if (mParam == nullptr || mParamManager == nullptr)
        return true;
    mParamManager->BeginParamEdit(static_cast<uint32_t>(mOwnOrigin), IParameterController::mParamId);
    mParamManager->ForwardGuiBeginEdit(IParameterController::mParamId, mContext);
    return true;
}

bool JucedGuiParamController::EndEdit()
{
    if (mParam == nullptr || mParamManager == nullptr)
        return true;
    mParamManager->EndParamEdit(static_cast<uint32_t>(mOwnOrigin), IParameterController::mParamId);
    mParamManager->ForwardGuiEndEdit(IParameterController::mParamId, mContext);
    return true;
}

void JucedGuiParamController::onParamChanged(uint32_t id, const ParamValue& value, int origin)
{
    const uint32_t own = IParameterController::mParamId;
    const ParamDescriptor* descriptor = Descriptor();
    // 1. The one parameter a mapping source drives, when it drives exactly one.
    bool mapped = false;
    int32_t mappedTarget = -1;
    if (descriptor != nullptr && MappingSourceFlag(*descriptor) && mMappingManager != nullptr)
        mapped = mMappingManager->GetSingleMappedParam(own, mappedTarget);

    // 2. The overlay follows the assignment modes.
    if (origin != kOriginNotifyOnly && mMidiAssignable != nullptr)
        UpdateOverlay(id, value, mapped, mappedTarget);

    // 3. The other parameters of a multi-parameter widget follow its default one.
    if (origin == static_cast<int>(kOriginHostMidi) && mView != nullptr && mView->HasDefaultParam()
        && mView->GetDefaultParamId() == id && !mView->GetEntries().empty() && mParamManager != nullptr)
        for (const auto& entry : mView->GetEntries())
            if (entry.enabled && entry.paramId != kNone)
            {
                ParamValue copy(value);
                mParamManager->SetParamValue(kOriginController, entry.paramId, copy);
            }

    // 4. The widget follows its parameter, except for this controller's own changes.
    GuiParamController::onParamChanged(id, value, origin);
}

void JucedGuiParamController::UpdateOverlay(uint32_t id, const ParamValue& value, bool mapped, int32_t mappedTarget)
{
    JuceKorvaneLib::MidiAssignable& overlay = *mMidiAssignable;
    const uint32_t own = IParameterController::mParamId;
    const auto ownId = static_cast<int32_t>(own);
    if (id == mAssignIds[kMidiAssign])
    {
        if (overlay.IsMidiAssignable())
            overlay.SetLearnMode(value.GetFloat() > 0.0f);
    }
    else if (id == mAssignIds[kSelectedForMidiCC])
    {
        const int32_t selected = IdOfValue(value);
        bool mark = selected == ownId;
        if (IsMapAssignModeOn())
        {
            const bool allowed = mMappingManager == nullptr || !mMappingManager->IsMappedToPlainParam(own)
                || mMappingManager->GetAssignSourceId() == ownId;
            mark = mapped && allowed && selected == mappedTarget;
        }
        overlay.SetSelected(mark);
    }
    else if (id == mAssignIds[kMidiAssignmentChanged])
    {
        if (value.GetSize() != kMidiAssignmentRecordSize || value.IsFloat())
            KLOG("gui", kLogError, "ParamIdMidiAssignmentChanged data value size is wrong for param :", own,
                 ", is ", value.GetSize(), " should be :", kMidiAssignmentRecordSize);
        // A short record reads as "none" where it ends.
        const auto record = ReadRecord<3>(value, -1);
        const int32_t assignedId = record[0];
        const bool forThisWidget = assignedId == -1 || assignedId == ownId
            || (mView != nullptr && mView->HasDefaultParam()
                && assignedId == static_cast<int32_t>(mView->GetDefaultParamId()));
        if (!forThisWidget && !(mapped && assignedId == mappedTarget))
            return;
        overlay.SetAssignment(record[1], record[2]);
        if (mView != nullptr)
            mView->ReceiveModelValue(own, -1.0f);
    }
    else if (id == mAssignIds[kMacroAssignedChanged])
    {
        if (value.GetSize() != kMacroAssignedRecordSize || value.IsFloat())
            KLOG("gui", kLogError, "MacroAssignedParamIdChanged data value size is wrong for param :", own,
                 ", is ", value.GetSize(), " should be :", kMacroAssignedRecordSize);
        const auto record = ReadRecord<2>(value, 0);
        if (value.IsData() && value.GetSize() >= 4 && record[0] == ownId)
            overlay.SetMacroAssigned(record[1] != 0);
        else if (value.IsData() && value.GetSize() >= 4 && record[0] == -1)
            overlay.SetMacroAssigned(false);
    }
    else if (id == mAssignIds[kMapAssignTarget])
        overlay.SetMapAssignTarget(IdOfValue(value) == ownId);
    else if (id == mAssignIds[kMapAssignMode])
    {
        const bool free = !mapped || mMappingManager == nullptr || !mMappingManager->IsMappedToMacro(own);
        const bool on = value.GetFloat() > 0.0f;
        overlay.SetMapAssignMode(on && free);
        overlay.SetMacroAssignMode(on);
    }
    else if (id == mAssignIds[kTransferAssignMode])
    {
        const auto* controller = dynamic_cast<const BaseController*>(mParamManager);
        overlay.SetParamTransferAssignMode(value.GetFloat() > 0.0f);
        overlay.SetParamTransferTarget(controller != nullptr && controller->GetTransferSourceId() == own);
    }
}

void JucedGuiParamController::OnParamValueNotified(const ParamValue& value)
{
    // A data value is logged by GetFloat and goes nowhere.
    const float number = value.GetFloat();
    if (value.IsFloat() && mView != nullptr)
        mView->ReceiveModelValue(IParameterController::mParamId, number);
}

void JucedGuiParamController::OnParamValueChanged(const ParamValue&)
{
    if (mView != nullptr)
        mView->UpdateViewFromModel(IParameterController::mParamId);
}

} // namespace Korvane::WrapperLib
