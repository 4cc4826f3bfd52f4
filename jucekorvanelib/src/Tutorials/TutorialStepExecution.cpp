// What a tutorial step does when it starts: its preset, its parameter settings and its slot
// calls, each slot reached through an internal signal of the slot's signature.

#include "Tutorials/TutorialAction.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SignalConnector.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <CLog.h>
#include <math/mapping/IPotardMapping.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kInternalSignalPrefix = "__Internal_PreAction";

/// Suffixes by signature number.
constexpr std::array<const char*, TutorialAction::kSignatureCount> kSignatureSuffixes = {
    "void",          "int",         "int_int",    "int_int_int",   "int_float",     "string",       "string_string",
    "string_int",    "string_int_int", "double",  "double_double", "double_int",    "string_double"};

void StepLog(const char* operation, const std::string& message)
{
    KLOG("gui", kLogError, "TutorialAction [", operation, "] ", message);
}

/// The pieces of a value text between the "|" separators (an empty text is one empty piece).
std::vector<std::string> SplitValuePieces(const std::string& value)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;)
    {
        const auto bar = value.find('|', start);
        pieces.push_back(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return pieces;
        start = bar + 1;
    }
}

template <typename T>
T ConvertPiece(const std::string& piece);
template <>
int ConvertPiece<int>(const std::string& piece) { return std::stoi(piece); }
template <>
float ConvertPiece<float>(const std::string& piece) { return std::stof(piece); }
template <>
double ConvertPiece<double>(const std::string& piece) { return std::stod(piece); }
template <>
std::string ConvertPiece<std::string>(const std::string& piece) { return piece; }

template <typename Signature>
struct SignatureArgs;
template <typename... A>
struct SignatureArgs<void(A...)>
{
    using Tuple = std::tuple<std::decay_t<A>...>;
    static constexpr std::size_t kCount = sizeof...(A);

    template <std::size_t... I>
    static Tuple Convert(const std::vector<std::string>& pieces, std::index_sequence<I...>)
    {
        return Tuple(ConvertPiece<std::decay_t<A>>(pieces.at(I))...);
    }
};

/// How many pieces a signature needs exactly; -1 when it takes "the first piece" or the text.
int ExactPieceCount(int signature)
{
    switch (signature)
    {
        case e_void_void:
        case e_void_int:
        case e_void_string:
        case e_void_double:
            return -1;
        case e_void_int_int_int:
        case e_void_string_int_int:
            return 3;
        default:
            return 2;
    }
}
} // namespace

bool TutorialAction::RegisterSignalImpl(const std::string& name)
{
    if (name.rfind(kInternalSignalPrefix, 0) != 0)
        return false;
    const std::string suffix = name.substr(std::string(kInternalSignalPrefix).size());
    for (int n = 0; n < kSignatureCount; ++n)
    {
        if (suffix != kSignatureSuffixes[static_cast<std::size_t>(n)])
            continue;
        return SignalConnector::CallWithSignature(n, [&](auto tag) {
            constexpr int N = decltype(tag)::value;
            auto signal = std::make_shared<SignalOf<N>>();
            RegisterSignal(name, N, signal.get());
            mPreActionSignals[static_cast<std::size_t>(N)] = signal;
            return true;
        });
    }
    return false;
}

void TutorialAction::SetOneParameter(const ParamSetting& setting)
{
    IParameterController* controller = GetParamController(setting.paramId);
    if (controller == nullptr)
        return;
    float value = setting.value;
    if (setting.mapped)
    {
        if (controller->IsDiscrete())
        {
            const int items = controller->GetNbDiscreteValues();
            value = items <= 1 ? 0.0f : std::trunc(setting.value) / static_cast<float>(items - 1);
        }
        else
        {
            const SValueMapping mapping = controller->GetValueMapping();
            float position = setting.value;
            if (!mapping.curveGivesDisplayValues)
            {
                const float low = std::min(mapping.min, mapping.max);
                const float high = std::max(mapping.min, mapping.max);
                const float clamped = std::clamp(setting.value, low, high);
                const float range = mapping.max - mapping.min;
                position = range != 0.0f ? (clamped - mapping.min) / range : 0.0f;
            }
            if (mapping.curve != nullptr)
                position = mapping.curve->Unmap(position);
            value = mapping.inverted ? 1.0f - position : position;
        }
    }
    if (std::isnan(value))
        return;
    // One host edit per setting.
    controller->BeginEdit();
    SetParamValue(setting.paramId, false, std::clamp(value, 0.0f, 1.0f));
    controller->EndEdit();
}

bool TutorialAction::LoadPreset(const std::string& preset, const char* operation)
{
    if (mPresetManager == nullptr)
    {
        StepLog(operation, "Tutorials - [" + std::string(operation) + "] Couldn't load preset " + preset);
        return false;
    }
    bool loaded = false;
    try
    {
        loaded = mPresetManager->GetPresetBrowserController().LoadPresetFromPath(0, false, preset, 3);
    }
    catch (const std::exception& e)
    {
        StepLog(operation, std::string("Tutorials - ") + e.what());
    }
    if (!loaded)
        StepLog(operation, "Tutorials - [" + std::string(operation) + "] Couldn't load preset " + preset);
    return loaded;
}

bool TutorialAction::ExecuteAction(const Action* action)
{
    if (action == nullptr)
    {
        StepLog("ExecuteAction", "Tutorials - [ExecuteAction] Action is null ");
        return false;
    }
    if (!action->preset.empty() && !LoadPreset(action->preset, "ExecuteAction"))
        return false;
    for (const ParamSetting& setting : action->paramSettings)
        SetOneParameter(setting);
    for (const PreSignal& preSignal : action->preSignals)
        if (!SendPreSignal(preSignal))
            return false;
    return true;
}

bool TutorialAction::SendPreSignal(const PreSignal& preSignal)
{
    try
    {
        Slots* destination = mShared->GetSlotsOwner(preSignal.dest);
        const std::vector<std::string> pieces = SplitValuePieces(preSignal.value);
        SignalInfo info;
        if (destination == nullptr || !destination->GetSlot(preSignal.slot, info))
        {
            StepLog("SendPreSignal", "Tutorials - [SendPreSignal] slot doesn't exist : " + preSignal.slot);
            return false;
        }
        const int signature = destination->GetSlotType(preSignal.slot);
        if (signature < 0 || signature >= kSignatureCount)
        {
            StepLog("SendPreSignal", "Tutorials - [SendPreSignal] unsupported slot signature of " + preSignal.slot);
            return false;
        }
        const int exact = ExactPieceCount(signature);
        if (exact > 0 && static_cast<int>(pieces.size()) != exact)
        {
            StepLog("SendPreSignal", "Tutorials - [SendPreSignal] Couldn't send signal to" + preSignal.dest);
            return false;
        }
        const std::string signalName =
            kInternalSignalPrefix + std::string(kSignatureSuffixes[static_cast<std::size_t>(signature)]);
        return SignalConnector::CallWithSignature(signature, [&](auto tag) {
            constexpr int N = decltype(tag)::value;
            using Args = SignatureArgs<typename SignatureOf<N>::type>;
            // Convert first: a bad number fails before anything is connected.
            typename Args::Tuple values;
            if constexpr (N == e_void_string)
                values = typename Args::Tuple(preSignal.value);
            else
                values = Args::Convert(pieces, std::make_index_sequence<Args::kCount>());
            SignalConnector connector(*this, *destination);
            if (!connector.CheckConnection(signalName, preSignal.slot))
            {
                StepLog("SendPreSignal", "Tutorials - [SendPreSignal] Couldn't connect signal " + signalName);
                StepLog("SendPreSignal", std::string("Tutorials - [SendPreSignal] Couldn't send signal to") +
                                             (N == e_void_void ? " : " : "") + preSignal.dest);
                return false;
            }
            if (auto* signal = static_cast<SignalOf<N>*>(mPreActionSignals[static_cast<std::size_t>(N)].get()))
                std::apply([signal](const auto&... a) { (*signal)(a...); }, values);
            connector.Disconnect(signalName, preSignal.slot);
            return true;
        });
    }
    catch (const std::exception& e)
    {
        StepLog("SendPreSignal", std::string("Tutorials - [SendPreSignal] Slot destination doesn't exist ") + e.what());
        return false;
    }
}

} // namespace Korvane::JuceKorvaneLib
