#include "actions/params/ViewLinked.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "Undo/IUndoSystem.h"
#include "Undo/IUndoSystemGetter.h"
#include "Utils/XMLUtils.h"
#include "actions/dispatch/ActionHelpers.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

ViewLinked::ViewLinked(const std::string& title, IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& ids, IPresetManager* presetManager, SynchronousMode mode)
    : ISmartComponentListener(title), IViewControlled(generator, ids, nullptr), mIds(ids),
      mResetOnUnlink(ids.size(), 0), mPresetManager(presetManager), mMode(mode)
{
    RegisterSignal("IsLinkedAlready", e_void_int, &mLinkedAlready);
    RegisterSlot<void(int, int)>("CheckLink", e_void_int_int, [this](int index, int state) {
        if (mIgnoreCondition && index == mConditionIndex)
            mIgnoreUpdates = state != 0;
    });
    RegisterSlot<void(int, int)>("Parameter_NotifyIdx", e_void_int_int,
                                 [this](int index, int enabled) { EnableParamIndex(index, enabled > 0 ? 1 : 0); });
    RegisterSlot<void(int)>("ToggleLinkedViewActive", e_void_int, [this](int on) { SetLinkActive(on); });
    for (std::size_t i = 0; i < ids.size(); ++i)
        EnableParamIndex(static_cast<int>(i), 1);
}

SynchronousMode ViewLinked::GetSynchronousModeFromXml(const Node& node)
{
    const auto* mode = node.first_attribute("mode");
    if (mode == nullptr)
        return SynchronousMode::Notified;
    const std::string text = XMLUtils::AttributeText(mode);
    if (text == "notified")
        return SynchronousMode::Notified;
    if (text == "increasing")
        return SynchronousMode::Increasing;
    if (text == "discrete-increasing")
        return SynchronousMode::DiscreteIncreasing;
    KORVANE_THROW("Unknown mode " + text + " for ViewLinked");
}

void ViewLinked::ReadLinkAttributes(const Node& node, const std::string& title)
{
    bool startUnlinked = false;
    if (const auto* start = node.first_attribute("start-as-unlinked"))
        startUnlinked = XmlTools::ParseBool(XMLUtils::AttributeText(start), XMLUtils::NodeName(node), "start-as-unlinked");
    SetLinkActive(startUnlinked ? 0 : 1);
    if (const auto* affinity = node.first_attribute("link-affinity"))
    {
        const std::string text = XMLUtils::AttributeText(affinity);
        if (text == "min")
            mAffinity = 0;
        else if (text == "max")
            mAffinity = 1;
        else if (text == "reset")
            mAffinity = 2;
        else
            KORVANE_THROW("Unknown affinity " + text + " for ViewLinked");
    }
    if (mMode == SynchronousMode::DiscreteIncreasing)
        for (const uint32_t id : mIds)
            if (!IsParamDiscrete(id))
                KORVANE_THROW("Trying to use the discrete inscreasing mode with non discrete parameters");
    if (const auto* reset = node.first_attribute("rst-on-unlink"))
    {
        const std::string text = XMLUtils::AttributeText(reset);
        std::size_t start = 0;
        while (start <= text.size())
        {
            const std::size_t end = std::min(text.find(';', start), text.size());
            const int index = std::atoi(text.substr(start, end - start).c_str());
            if (index < 0 || static_cast<std::size_t>(index) >= mIds.size())
                KORVANE_THROW("[ViewLinked] Resettable idx bigger than param list size.");
            mResetOnUnlink[static_cast<std::size_t>(index)] = 1;
            start = end + 1;
        }
    }
    if (const auto* condition = node.first_attribute("ignore-updates-condition"))
    {
        const auto* idx = node.first_attribute("idx");
        if (idx == nullptr)
            KORVANE_THROW("[ViewLinked] " + title + " have ignore-updates-condition attribute set to 1 but no idx is set. ");
        mIgnoreCondition = std::atoi(XMLUtils::AttributeText(condition).c_str()) == 1;
        mConditionIndex = std::atoi(XMLUtils::AttributeText(idx).c_str());
    }
}

std::unique_ptr<ViewLinked> ViewLinked::Create(const Node& node, const std::string& title,
                                               IPresetManager* presetManager, SShared& shared)
{
    auto action = std::make_unique<ViewLinked>(title, shared.mGenerator, ActionParamIds(node, title, shared),
                                               presetManager, GetSynchronousModeFromXml(node));
    action->ReadLinkAttributes(node, title);
    return action;
}

void ViewLinked::Register()
{
    ComponentFactory::AddAction("view_linked", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared.mPresetManager, c.shared);
    });
    ComponentFactory::AddAction("view_linked_controlled",
                                [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
                                    return ViewLinkedControlled::Create(c.node, c.title, c.shared.mPresetManager,
                                                                        c.shared);
                                });
}

IUndoSystem* ViewLinked::UndoSystem() const
{
    IUndoSystemGetter* getter = mPresetManager != nullptr ? mPresetManager->GetUndoSystemGetter() : nullptr;
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

float ViewLinked::ValueOf(uint32_t id)
{
    IParameterController* controller = GetParamController(id);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

int ViewLinked::ItemOf(uint32_t id)
{
    IParameterController* controller = GetParamController(id);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

void ViewLinked::Propagate(uint32_t paramId)
{
    if (!mActive || (mIgnoreCondition && mIgnoreUpdates) || mBusy
        || (mPresetManager != nullptr && mPresetManager->IsPresetLoading()))
        return;
    ActionFlagScope busy(mBusy);
    const int k = GetParamIdxFromId(paramId);
    KLOG("gui", kLogInfo, "Update view for param ", paramId, ", (idx:", k, ") on component ", mListenerName);
    if (k < 0 || !mEntries[static_cast<std::size_t>(k)].enabled)
        return;
    const float v = ValueOf(paramId);
    const int s = ItemOf(paramId);
    for (std::size_t i = 0; i < mIds.size(); ++i)
    {
        const uint32_t q = mIds[i];
        const auto index = static_cast<int>(i);
        switch (mMode)
        {
        case SynchronousMode::Notified:
            if (index != k && mEntries[i].enabled && ValueOf(q) != v)
                SetParamValue(q, true, v);
            break;
        case SynchronousMode::Increasing:
            if ((index > k && ValueOf(q) < v) || (index < k && ValueOf(q) > v))
                SetParamValue(q, true, v);
            break;
        case SynchronousMode::DiscreteIncreasing:
            // The item's own value, as a combo box writes it: s / (n - 1).
            if ((index > k && ItemOf(q) < s) || (index < k && ItemOf(q) > s))
                SetParamValue(q, true, DiscreteIndexToValue(s, GetParamNbDiscreteValues(q)));
            break;
        }
    }
}

void ViewLinked::UpdateViewFromModel(uint32_t paramId)
{
    Propagate(paramId);
}

void ViewLinked::SetLinkActive(int on)
{
    const bool active = on > 0;
    if (active == mActive)
        return;
    mActive = active;
    if (!mActive)
        for (std::size_t i = 0; i < mIds.size(); ++i)
            if (mResetOnUnlink[i] != 0)
                if (IParameterController* controller = GetParamController(mIds[i]))
                    SetParamValue(mIds[i], false, controller->GetDefaultValue());
    if (mAffinity == 0 || mAffinity == 1)
    {
        std::vector<std::pair<float, uint32_t>> order;
        for (const uint32_t id : mIds)
            order.emplace_back(ValueOf(id), id);
        std::stable_sort(order.begin(), order.end(), [this](const auto& a, const auto& b) {
            return mAffinity == 0 ? a.first < b.first : a.first > b.first;
        });
        for (const auto& entry : order)
            Propagate(entry.second);
    }
    else if (mAffinity == 2)
    {
        for (const uint32_t id : mIds)
            if (IParameterController* controller = GetParamController(id))
                SetParamValue(id, true, controller->GetDefaultValue());
    }
    else
        for (const uint32_t id : mIds)
            Propagate(id);
    if (mIgnoreCondition)
        mLinkedAlready(mConditionIndex);
}

ViewLinkedControlled::ViewLinkedControlled(const std::string& title, IParameterControllerGenerator* generator,
                                           const std::vector<uint32_t>& ids, IPresetManager* presetManager,
                                           SynchronousMode mode)
    : ViewLinked(title, generator, ids, presetManager, mode), mControlParamId(ids.empty() ? kNoParam : ids.back())
{
}

std::unique_ptr<ViewLinkedControlled> ViewLinkedControlled::Create(const Node& node, const std::string& title,
                                                                   IPresetManager* presetManager, SShared& shared)
{
    const SParameterAttribute attributes = ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    std::vector<uint32_t> ids = attributes.ids;
    if (attributes.id == SParameterAttribute::kNoParameter || (!ids.empty() && ids.front() == attributes.id))
        throw std::runtime_error("ViewLinkedControlled requires a paramId");
    ids.push_back(attributes.id);
    auto action = std::make_unique<ViewLinkedControlled>(title, shared.mGenerator, ids, presetManager,
                                                         GetSynchronousModeFromXml(node));
    action->ReadLinkAttributes(node, title);
    return action;
}

void ViewLinkedControlled::UpdateViewFromModel(uint32_t paramId)
{
    if (mBusy)
        return;
    if (paramId != mControlParamId)
    {
        Propagate(paramId);
        return;
    }
    // Undoing the switch takes its changes back in the order they were made: the control's own
    // change first, then the values the switch brought into step.
    if (IUndoSystem* undo = UndoSystem())
        undo->SetTransactionUndoOrder(false);
    IParameterController* control = GetParamController(mControlParamId);
    SetLinkActive(control != nullptr && control->GetValue() > 0.0f ? 1 : 0);
}

} // namespace Korvane::JuceKorvaneLib
