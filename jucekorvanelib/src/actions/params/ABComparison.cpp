#include "actions/params/ABComparison.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "Undo/IUndoSystemGetter.h"

#include <CException.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr uint32_t kInternalBit = 0x80000000u;

/// The ids a state keeps between `first` and `last` (both included).
void CollectStateIds(IParameterControllerGenerator& generator, uint32_t first, uint32_t last, std::vector<uint32_t>& ids)
{
    for (uint64_t id = first; id <= last; ++id)
    {
        const auto controller = generator.CreateParamController(static_cast<uint32_t>(id), nullptr, nullptr);
        if (controller == nullptr || !controller->HasName())
            continue;
        if (controller->IsPresetRelevant() && !controller->IsBypass())
            ids.push_back(static_cast<uint32_t>(id));
    }
}
} // namespace

ABComparison::ABComparison(const std::string& title, IParameterControllerGenerator* generator,
                           std::vector<uint32_t> paramIds, IPresetManager* presetManager)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(title), mPresetManager(presetManager)
{
    RegisterSlot<void()>("SwitchStates", e_void_void, [this] { SwitchStates(); });
    RegisterSlot<void()>("DuplicateState", e_void_void, [this] { DuplicateCurrentState(); });
    RegisterSignal("StartSwitchingStates", e_void_int, &mStartSwitchingStates);
    mABViewParamId = paramIds.empty() ? kNoParam : paramIds.back();
    // The states of an earlier editor of this instance carry on.
    const std::string key = "abcomparison:" + title;
    if (mPresetManager != nullptr)
        mStates = std::static_pointer_cast<States>(mPresetManager->GetActionState(key));
    if (mStates == nullptr)
    {
        mStates = std::make_shared<States>();
        if (mPresetManager != nullptr)
            mPresetManager->KeepActionState(key, mStates);
    }
    mStates->mOwner = this;
    for (std::size_t i = 0; i + 1 < paramIds.size(); ++i)
    {
        const uint32_t id = paramIds[i];
        IParameterController* controller = GetParamController(id);
        if (controller == nullptr)
            continue;
        if (controller->IsDataParameter())
        {
            for (auto* map : {&mStates->mCurrentData, &mStates->mOtherData})
                map->emplace(id, std::vector<uint8_t>(kMaxDataSize, 0));
        }
        else
        {
            mStates->mCurrentValues.emplace(id, 0.0f);
            mStates->mOtherValues.emplace(id, controller->GetDefaultValue());
        }
    }
}

ABComparison::~ABComparison()
{
    if (mStates->mOwner == this)
        mStates->mOwner = nullptr;
}

std::unique_ptr<ABComparison> ABComparison::Create(const Node& node, const std::string& title, SShared& shared)
{
    const SParameterAttribute attributes = ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    uint32_t lastVst = kNoParam, lastInternal = kNoParam, view = kNoParam;
    for (std::size_t i = 0; i < attributes.names.size() && i < attributes.ids.size(); ++i)
    {
        if (attributes.names[i] == "LastVSTParam")
            lastVst = attributes.ids[i];
        else if (attributes.names[i] == "LastInternalParam")
            lastInternal = attributes.ids[i];
        else if (attributes.names[i] == "ABView")
            view = attributes.ids[i];
    }
    if (lastVst == kNoParam || lastInternal == kNoParam || view == kNoParam || shared.mGenerator == nullptr)
        throw CException("[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined.",
                         "Create", 0);
    std::vector<uint32_t> ids;
    CollectStateIds(*shared.mGenerator, 0, lastVst, ids);
    if ((lastInternal & kInternalBit) != 0)
        CollectStateIds(*shared.mGenerator, kInternalBit, lastInternal, ids);
    ids.push_back(view);
    return std::make_unique<ABComparison>(title, shared.mGenerator, std::move(ids), shared.mPresetManager);
}

void ABComparison::Register()
{
    ComponentFactory::AddAction("abcomparison", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

IUndoSystem* ABComparison::UndoSystem() const
{
    if (mPresetManager == nullptr)
        return nullptr;
    IUndoSystemGetter* getter = mPresetManager->GetUndoSystemGetter();
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

std::size_t ABComparison::DataSizeOf(uint32_t id)
{
    IParameterController* controller = GetParamController(id);
    return controller != nullptr ? std::min(controller->GetData().second, kMaxDataSize) : 0;
}

void ABComparison::UpdateViewFromModel(uint32_t paramId)
{
    if (mIsSwitching)
        return;
    IParameterController* controller = GetParamController(paramId);
    if (controller == nullptr)
        return;
    if (const auto found = mStates->mCurrentValues.find(paramId); found != mStates->mCurrentValues.end())
    {
        found->second = controller->GetValue();
        return;
    }
    if (const auto found = mStates->mCurrentData.find(paramId); found != mStates->mCurrentData.end())
    {
        const auto [data, size] = controller->GetData();
        const std::size_t count = std::min(size, kMaxDataSize);
        if (data != nullptr && count > 0)
            std::memcpy(found->second.data(), data, count);
    }
}

void ABComparison::onAllGUILoaded()
{
    for (const auto& entry : mStates->mCurrentValues)
        UpdateViewFromModel(entry.first);
    for (const auto& entry : mStates->mCurrentData)
        UpdateViewFromModel(entry.first);
    // A new instance starts with both states equal; a reopened editor keeps the alternative.
    if (!mStates->mInitialised)
    {
        mStates->mOtherValues = mStates->mCurrentValues;
        mStates->mOtherData = mStates->mCurrentData;
        mStates->mInitialised = true;
    }
}

void ABComparison::SwitchBack()
{
    SwitchStates();
    if (IParameterController* view = GetParamController(mABViewParamId))
        SetParamValue(mABViewParamId, false, 1.0f - view->GetValue());
}

void ABComparison::SwitchStates()
{
    IUndoSystem* undo = UndoSystem();
    bool stoppedRecording = false;
    if (undo != nullptr && undo->IsEnabled() && !undo->IsBusy())
    {
        // The step holds the states, never this action: it may be undone after the editor closed.
        const std::weak_ptr<States> states = mStates;
        const auto back = [states] {
            if (const auto kept = states.lock(); kept != nullptr && kept->mOwner != nullptr)
                kept->mOwner->SwitchBack();
            return true;
        };
        undo->AddLambdaChange(back, back, "Switch A / B");
        undo->SetEnabled(false);
        stoppedRecording = true;
    }
    mStartSwitchingStates(1);
    mIsSwitching = true;
    const std::map<uint32_t, float> replaced = mStates->mCurrentValues;
    for (const auto& [id, value] : mStates->mOtherValues)
    {
        const auto current = mStates->mCurrentValues.find(id);
        if (current != mStates->mCurrentValues.end() && (current->second < value || current->second > value))
            SetParamValue(id, false, value);
    }
    mStates->mCurrentValues = mStates->mOtherValues;
    mStates->mOtherValues = replaced;
    for (auto& [id, other] : mStates->mOtherData)
    {
        const std::size_t size = DataSizeOf(id);
        SetParamData(id, other.data(), size, false);
        std::swap(other, mStates->mCurrentData[id]);
    }
    mIsSwitching = false;
    mStartSwitchingStates(0);
    if (stoppedRecording)
        undo->SetEnabled(true);
}

void ABComparison::DuplicateCurrentState()
{
    IUndoSystem* undo = UndoSystem();
    if (undo != nullptr && !undo->IsBusy())
    {
        const std::weak_ptr<States> states = mStates;
        const std::map<uint32_t, float> values = mStates->mOtherValues;
        const std::map<uint32_t, std::vector<uint8_t>> data = mStates->mOtherData;
        undo->AddLambdaChange(
            [states] {
                if (const auto kept = states.lock(); kept != nullptr && kept->mOwner != nullptr)
                    kept->mOwner->DuplicateCurrentState();
                return true;
            },
            [states, values, data] {
                if (const auto kept = states.lock())
                {
                    kept->mOtherValues = values;
                    kept->mOtherData = data;
                }
                return true;
            },
            "Duplicate A / B");
    }
    mStates->mOtherValues = mStates->mCurrentValues;
    mStates->mOtherData = mStates->mCurrentData;
}

} // namespace Korvane::JuceKorvaneLib
