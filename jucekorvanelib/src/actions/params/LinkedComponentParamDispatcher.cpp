#include "actions/params/LinkedComponentParamDispatcher.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"

#include <CException.h>

#include <algorithm>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

LinkedComponentParamDispatcher::LinkedComponentParamDispatcher(const std::string& title,
                                                               IParameterControllerGenerator* generator,
                                                               const std::vector<uint32_t>& ids)
    : ISmartComponentListener(title), IViewControlled(generator, ids, nullptr)
{
    RegisterSignal("lcpd_updateparam", e_void_int_float, &mUpdateParam);
    RegisterSlot<void(int, int)>("LinkedComponentParamDispatcherStatus", e_void_int_int,
                                 [this](int index, int status) { SetStatus(index, status); });
    RegisterSlot<void(int, float)>("lcpdParamChanged", e_void_int_float,
                                   [this](int id, float value) { OnLeaderChanged(static_cast<uint32_t>(id), value); });
}

std::unique_ptr<LinkedComponentParamDispatcher> LinkedComponentParamDispatcher::Create(const Node& node,
                                                                                      const std::string& title,
                                                                                      SShared& shared)
{
    const std::string mode = XMLUtils::GetRawAttributeString("update-mode", &node, nullptr);
    const auto* prefix = node.first_attribute("param_prefix");
    if (prefix == nullptr)
        KORVANE_THROW("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute param_prefix");
    const std::string suffix = XMLUtils::GetRawAttributeString("param_suffix", &node, nullptr);
    const auto* count = node.first_attribute("params_count");
    if (count == nullptr)
        KORVANE_THROW("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute params_count");
    const int n = std::atoi(XMLUtils::AttributeText(count).c_str());
    std::vector<uint32_t> ids;
    bool internal = false;
    for (int i = 1; i <= n; ++i)
    {
        const std::string name = XMLUtils::AttributeText(prefix) + std::to_string(i) + suffix;
        ids.push_back(shared.mParamIdLookup ? shared.mParamIdLookup(title, name, internal) : kNoParam);
    }
    auto action = std::make_unique<LinkedComponentParamDispatcher>(title, shared.mGenerator, ids);
    action->mUpdateBySignal = mode == "signal";
    action->mAbsoluteLink = std::atoi(XMLUtils::GetRawAttributeString("absolute_link", &node, nullptr).c_str()) == 1;
    action->mKeepDiff = std::atoi(XMLUtils::GetRawAttributeString("keep_diff", &node, nullptr).c_str()) == 1;
    return action;
}

void LinkedComponentParamDispatcher::Register()
{
    ComponentFactory::AddAction("linkedcompparamdispatcher",
                                [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
                                    return Create(c.node, c.title, c.shared);
                                });
}

float LinkedComponentParamDispatcher::ValueOf(uint32_t id)
{
    IParameterController* controller = GetParamController(id);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void LinkedComponentParamDispatcher::SetStatus(int index, int status)
{
    const uint32_t id = GetParamIdFromIdx(index);
    switch (status)
    {
    case 3:
        mLeaderParamId = id;
        mLastLeaderValue = ValueOf(id);
        mLinkOffsets.erase(id);
        break;
    case 1:
        mLinkOffsets.emplace(id, mLastLeaderValue - ValueOf(id));
        break;
    case 0:
        mLinkOffsets.erase(id);
        break;
    default:
        break;
    }
}

void LinkedComponentParamDispatcher::OnLeaderChanged(uint32_t id, float value)
{
    if (id != mLeaderParamId || mLeaderParamId == kNoParam)
        return;
    const float delta = mLastLeaderValue == -1.0f ? 0.0f : value - mLastLeaderValue;
    mLastLeaderValue = value;
    // A copy: a write reports back through UpdateViewFromModel, which renews the offsets.
    const auto links = mLinkOffsets;
    for (const auto& [member, offset] : links)
    {
        const float current = ValueOf(member);
        float target = mAbsoluteLink ? value : mKeepDiff ? value - offset : current + delta;
        target = std::max(0.0f, std::min(1.0f, target));
        if (target == current)
            continue;
        if (mUpdateBySignal)
            mUpdateParam(static_cast<int>(member), target);
        else
            SetParamValue(member, false, target);
    }
}

void LinkedComponentParamDispatcher::UpdateViewFromModel(uint32_t paramId)
{
    if (const auto found = mLinkOffsets.find(paramId); found != mLinkOffsets.end())
        found->second = mLastLeaderValue - ValueOf(paramId);
}

} // namespace Korvane::JuceKorvaneLib
