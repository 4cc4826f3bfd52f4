#include "actions/CustomablePresetParam.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <cmath>
#include <cstdlib>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace H = ParamActionHelpers;

CustomablePresetParam::CustomablePresetParam(IParamActionHost& host, uint32_t selector, std::vector<uint32_t> members)
    : mHost(host), mSelector(selector), mMembers(std::move(members)), mCustom(mMembers.size(), 0.0f)
{
}

std::unique_ptr<IParamAction> CustomablePresetParam::Create(const ParamActionCreateArgs& args)
{
    const bool noRecall = H::BoolAttribute(args.node, "no-recall", args.shared);
    uint32_t selector = kNoParamId;
    bool selectorSeen = false;
    std::vector<uint32_t> members;
    uint32_t lock = kNoParamId;
    auto nameOf = [&](const H::Node& child) {
        return H::ResolveName(H::RequiredText(child, "name", args.shared), args.shared, args.nameToId);
    };
    H::ForEachChild(args.node, args.shared, "preset_param", [&](const H::Node& child) {
        selector = nameOf(child);
        selectorSeen = true;
    });
    H::ForEachChild(args.node, args.shared, "param", [&](const H::Node& child) { members.push_back(nameOf(child)); });
    H::ForEachChild(args.node, args.shared, "lock_param", [&](const H::Node& child) { lock = nameOf(child); });
    if (!selectorSeen || selector == kNoParamId)
        KORVANE_THROW("[CustomablePresetParam] should declare one preset_param node");
    auto action = std::make_unique<CustomablePresetParam>(args.host, selector, members);
    action->mNoRecall = noRecall;
    action->mLockId = lock;
    H::ForEachChild(args.node, args.shared, "preset", [&](const H::Node& child) {
        const std::string text = H::OptionalText(child, "values", args.shared);
        std::vector<float> row;
        std::size_t start = 0;
        while (start <= text.size())
        {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            if (comma > start)
                row.push_back(std::strtof(text.substr(start, comma - start).c_str(), nullptr));
            start = comma + 1;
        }
        if (row.size() != members.size())
            KORVANE_THROW("[CustomablePresetParam] not enough or too many values given in preset node according to "
                          "the number of affected parameter given");
        action->mRows.push_back(std::move(row));
    });
    H::ListenToAll(args.host, *action, members);
    args.host.AddParamListener(selector, action.get());
    if (lock != kNoParamId)
        args.host.AddParamListener(lock, action.get());
    const ParamDescriptor& descriptor = args.host.GetParamDescriptor(selector);
    if (!descriptor.mIsDiscrete)
        KORVANE_THROW("[CustomablePresetParam] preset param must be discrete");
    action->mItemCount = H::ItemCount(descriptor);
    if (static_cast<int>(action->mRows.size()) < action->mItemCount - 1)
        KORVANE_THROW("[CustomablePresetParam] not enough preset nodes were given");
    return action;
}

void CustomablePresetParam::Register(ParamActionRegistry& registry)
{
    registry.Register("customablepresetparam", ParamActionPlacement::ActionList, &CustomablePresetParam::Create);
}

int CustomablePresetParam::SelectorItem() const
{
    return H::ItemIndex(mHost.GetParamFloatValue(mSelector), mItemCount);
}

void CustomablePresetParam::RecordCustom()
{
    for (std::size_t i = 0; i < mMembers.size(); ++i)
        mCustom[i] = mHost.GetParamFloatValue(mMembers[i]);
}

void CustomablePresetParam::WriteRow(const std::vector<float>& row, int origin)
{
    for (std::size_t i = 0; i < mMembers.size() && i < row.size(); ++i)
    {
        ParamValue written(row[i]);
        mHost.SetParamValue(static_cast<uint32_t>(origin), mMembers[i], written);
    }
}

void CustomablePresetParam::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (id == mLockId)
        mLocked = std::trunc(2.0f * mHost.GetParamFloatValue(mLockId)) > 0.0f;
    if (mHost.IsLoading() || origin == 1 || origin == 4)
    {
        // The loaded values of the members are the user's custom values while the selector
        // stands on its last item; otherwise they belong to a row.
        if (SelectorItem() == mItemCount - 1)
            RecordCustom();
        return;
    }
    if (mHost.IsApplyingHistory())
        return;
    if (id == mSelector)
    {
        const int k = H::ItemIndex(H::FloatOf(value), mItemCount);
        bool busy = true;
        std::swap(mBusy, busy);
        if (!mLocked)
        {
            if (k == mItemCount - 1)
            {
                if (!mNoRecall)
                    WriteRow(mCustom, origin);
            }
            else if (static_cast<std::size_t>(k) < mRows.size())
                WriteRow(mRows[static_cast<std::size_t>(k)], origin);
        }
        mBusy = false;
        return;
    }
    if (mBusy || std::find(mMembers.begin(), mMembers.end(), id) == mMembers.end())
        return;
    if (!mNoRecall)
        RecordCustom();
    if (SelectorItem() != mItemCount - 1)
    {
        ParamValue last(1.0f);
        mHost.SetParamValue(static_cast<uint32_t>(origin), mSelector, last);
    }
}

} // namespace Korvane::WrapperLib
