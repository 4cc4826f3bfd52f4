#include "actions/ParamReseter.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace
{
namespace H = ParamActionHelpers;

float ReadFloatReset(const H::Node& param, const ParamDescriptor& descriptor, const H::SShared& shared)
{
    const auto norm = H::RawAttribute(param, "defaultvalnorm");
    const auto mapped = H::RawAttribute(param, "defaultvalmapped");
    const auto item = H::RawAttribute(param, "default_item");
    if (int(norm.has_value()) + int(mapped.has_value()) + int(item.has_value()) > 1)
        KORVANE_THROW("[ParamReseter] param " + descriptor.mName
                      + ": \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are exclusive.");
    if (norm)
        return static_cast<float>(H::Evaluate(*norm, shared));
    if (mapped)
        return H::NormaliseShownValue(descriptor, static_cast<float>(H::Evaluate(*mapped, shared)));
    if (item)
    {
        const auto k = static_cast<long long>(std::trunc(H::Evaluate(*item, shared)));
        const int n = H::ItemCount(descriptor);
        if (k < 0 || k >= n)
            KORVANE_THROW("[ParamReseter] " + descriptor.mName + ": default_item " + std::to_string(k)
                          + " invalid. Parameter has " + std::to_string(n) + " discrete values.");
        return H::ItemValue(static_cast<int>(k), n);
    }
    return descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.0f;
}

std::vector<uint8_t> ReadDataReset(const H::Node& param, const ParamDescriptor& descriptor)
{
    const auto initial = H::RawAttribute(param, "datainitval");
    if (!initial)
        KORVANE_THROW("[ParamReseter] When using data, you must provide a data reset value.");
    const std::string type = H::RawAttribute(param, "datainitype").value_or("float");
    std::vector<uint8_t> block(descriptor.mDefaultValue.GetSize(), 0);
    if (type == "float")
    {
        if (block.size() % 4 != 0)
            KORVANE_THROW("When using datainitval, the datasize should be a multiple of " + std::to_string(4));
        const float value = std::strtof(initial->c_str(), nullptr);
        for (std::size_t i = 0; i < block.size(); i += 4)
            std::memcpy(block.data() + i, &value, 4);
    }
    else if (type == "byte")
    {
        const long value = std::strtol(initial->c_str(), nullptr, 10);
        if (value < 0 || value > 255)
            KORVANE_THROW("byte datainitval must be between 0 and 255.");
        std::fill(block.begin(), block.end(), static_cast<uint8_t>(value));
    }
    return block;
}

void ReadParamResets(const ParamActionCreateArgs& args, const H::Node& holder, ParamReseter::ItemResets& into)
{
    H::ForEachChild(holder, args.shared, "param", [&](const H::Node& param) {
        const auto name = H::RawAttribute(param, "name");
        const auto first = H::RawAttribute(param, "first");
        const auto nb = H::RawAttribute(param, "nb");
        std::vector<uint32_t> targets;
        if (name)
        {
            if (first || nb)
                KORVANE_THROW("[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" and "
                              "\"nb\" attributes.");
            targets.push_back(H::ResolveName(*name, args.shared, args.nameToId));
        }
        else
        {
            if (!first || !nb)
                KORVANE_THROW("[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" and "
                              "\"nb\" attributes.");
            const uint32_t start = H::ResolveName(*first, args.shared, args.nameToId);
            const long count = std::strtol(nb->c_str(), nullptr, 10);
            if (count > 0 && start == kNoParamId)
                KORVANE_THROW("[ParamReseter] unknown param " + *first);
            // The run must stay inside the slot: ids past the slot's end belong to no parameter
            // of this instrument.
            if (count > 0 && (GetIndexInSlot(start) + static_cast<uint64_t>(count) > kSlotIdStride))
                KORVANE_THROW("[ParamReseter] first " + *first + " and nb " + *nb + " run past the instrument");
            for (long i = 0; i < count; ++i)
            {
                const uint32_t id = start + static_cast<uint32_t>(i);
                if (args.host.GetParamDescriptor(id).mName.empty())
                    KORVANE_THROW("[ParamReseter] first " + *first + " and nb " + *nb + " run past the instrument");
                targets.push_back(id);
            }
        }
        for (const uint32_t id : targets)
        {
            if (id == kNoParamId)
                KORVANE_THROW("[ParamReseter] unknown param " + name.value_or(""));
            const ParamDescriptor& descriptor = args.host.GetParamDescriptor(id);
            if (H::HoldsFloats(descriptor))
                into.mFloats.emplace_back(id, ReadFloatReset(param, descriptor, args.shared));
            else
                into.mData.emplace_back(id, ReadDataReset(param, descriptor));
        }
    });
}
} // namespace

ParamReseter::ParamReseter(IParamActionHost& host, uint32_t sourceId, uint32_t bypassId)
    : mHost(host), mSourceId(sourceId), mBypassId(bypassId)
{
}

std::unique_ptr<IParamAction> ParamReseter::Create(const ParamActionCreateArgs& args)
{
    const uint32_t source = H::ResolveName(H::RequiredText(args.node, "src", args.shared), args.shared, args.nameToId);
    if (source == kNoParamId)
        KORVANE_THROW("[ParamReseter] master param not found");
    uint32_t bypass = kNoParamId;
    if (const auto text = H::RawAttribute(args.node, "bypass-param"))
        bypass = H::ResolveName(*text, args.shared, args.nameToId);
    const ParamDescriptor& descriptor = args.host.GetParamDescriptor(source);
    if (!descriptor.mIsDiscrete)
        KORVANE_THROW("[ParamReseter] SrcParam must be discrete: " + descriptor.mName + " [" + args.elementName + "]");
    const std::vector<std::string> items = descriptor.GetItems();
    auto reseter = std::make_unique<ParamReseter>(args.host, source, bypass);
    H::ForEachChild(args.node, args.shared, nullptr, [&](const H::Node& child) {
        const std::string childName(child.name(), child.name_size());
        if (childName == "child")
        {
            ItemResets record;
            const auto* name = child.first_attribute("name");
            RequireAttribute(name, KORVANE_FILE, __LINE__, "name");
            record.mName.assign(name->value(), name->value_size());
            if (std::find(items.begin(), items.end(), record.mName) == items.end())
                KORVANE_THROW("[ParamReseter] Child name:  " + record.mName + " not in params names.");
            ReadParamResets(args, child, record);
            reseter->mItems.push_back(std::move(record));
        }
        else if (childName == "all")
            ReadParamResets(args, child, reseter->mAll);
        else
            KORVANE_THROW("[ParamReseter] Unknown node " + childName);
    });
    if (reseter->mItems.size() != items.size())
        KORVANE_THROW("[ParamReseter] Number of child:  " + std::to_string(reseter->mItems.size())
                      + " != Numbers of param values: " + std::to_string(items.size()));
    args.host.AddParamListener(source, reseter.get());
    if (bypass != kNoParamId)
        args.host.AddParamListener(bypass, reseter.get());
    reseter->mBypassOnUndoRedo = H::BoolAttribute(args.node, "bypass-on-undo-redo", args.shared);
    return reseter;
}

void ParamReseter::Register(ParamActionRegistry& registry)
{
    registry.Register("param_reseter", ParamActionPlacement::ActionList, &ParamReseter::Create);
}

void ParamReseter::Apply(const FloatResets& floats, const DataResets& data, int origin)
{
    for (const auto& [id, value] : floats)
    {
        ParamValue written(value);
        mHost.SetParamValue(static_cast<uint32_t>(origin), id, written);
    }
    for (const auto& [id, block] : data)
    {
        ParamValue written(block.data(), block.size());
        mHost.SetParamValue(static_cast<uint32_t>(origin), id, written);
    }
}

void ParamReseter::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (id == mBypassId)
    {
        mBypassed = value.IsFloat() && value.GetFloat() >= 0.5f;
        return;
    }
    if (id != mSourceId || mResetting)
        return;
    const bool mayReset = !mBypassed && !mHost.IsLoading() && origin != 1 && origin != 4
        && !(mBypassOnUndoRedo && mHost.IsApplyingHistory());
    const float incoming = value.IsFloat() ? value.GetFloat() : 0.0f;
    if (!mayReset)
    {
        mLastSourceValue = incoming;
        return;
    }
    if (value.IsFloat() && incoming == mLastSourceValue)
        return;
    mLastSourceValue = incoming;
    const std::size_t count = mItems.size();
    const int index = H::ItemIndex(incoming, static_cast<int>(count));
    bool resetting = true;
    std::swap(mResetting, resetting);
    struct Restore
    {
        bool& mFlag;
        ~Restore() { mFlag = false; }
    } restore {mResetting};
    const std::vector<std::string> items = mHost.GetParamDescriptor(mSourceId).GetItems();
    if (static_cast<std::size_t>(index) < items.size())
    {
        const std::string& name = items[static_cast<std::size_t>(index)];
        for (const ItemResets& record : mItems)
            if (record.mName == name)
            {
                Apply(record.mFloats, record.mData, origin);
                break;
            }
    }
    Apply(mAll.mFloats, mAll.mData, origin);
}

} // namespace Korvane::WrapperLib
