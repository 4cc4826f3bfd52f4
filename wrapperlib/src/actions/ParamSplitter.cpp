#include "actions/ParamSplitter.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "CLog.h"
#include "math/ArithmeticExpression.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace H = ParamActionHelpers;

namespace
{
std::map<std::string, double> SplitterVariables(const ParamSplitter::Case& c, uint32_t item)
{
    std::map<std::string, double> variables;
    for (const auto& [letter, range] : c.mVariables)
    {
        const uint64_t width = range.mEnd - range.mLow;
        const uint64_t field = (static_cast<uint64_t>(item) >> range.mLow) & ((uint64_t {1} << width) - 1);
        variables[std::string("_") + letter + "_"] = static_cast<double>(field);
    }
    return variables;
}
} // namespace

ParamSplitter::ParamSplitter(IParamActionHost& host, uint32_t source, std::vector<Case> cases)
    : mHost(host), mSource(source), mCases(std::move(cases))
{
}

void ParamSplitter::ParseBitPattern(const std::string& pattern, Case& into)
{
    if (pattern.size() > 32)
        KORVANE_THROW("[param_splitter] bit_pattern is too long: " + pattern);
    const auto length = static_cast<uint64_t>(pattern.size());
    for (uint64_t i = 0; i < length; ++i)
    {
        const char c = pattern[static_cast<std::size_t>(i)];
        const uint64_t bit = length - 1 - i;
        if (c == '?')
            continue;
        if (c == '1' || c == '0')
        {
            if (c == '1')
                into.mFixed |= 1u << bit;
            into.mMask |= 1u << bit;
            continue;
        }
        auto found = into.mVariables.find(c);
        if (found == into.mVariables.end())
        {
            into.mVariables[c] = {bit, bit + 1};
            continue;
        }
        if (found->second.mLow != bit + 1)
            KORVANE_THROW(std::string("[param_splitter] pattern for variable ") + c + " is not continguous: " + pattern);
        found->second.mLow = bit;
    }
}

std::unique_ptr<IParamAction> ParamSplitter::Create(const ParamActionCreateArgs& args)
{
    const uint32_t source = H::ResolveName(H::RequiredText(args.node, "param", args.shared), args.shared, args.nameToId);
    if (source == kNoParamId)
        KORVANE_THROW("[param_splitter] source param not found");
    const ParamDescriptor& descriptor = args.host.GetParamDescriptor(source);
    if (!descriptor.mIsDiscrete)
        KORVANE_THROW("[param_splitter] source param must be discrete: " + descriptor.mName);
    std::vector<Case> cases;
    H::ForEachChild(args.node, args.shared, nullptr, [&](const H::Node& child) {
        const std::string name(child.name(), child.name_size());
        if (name != "case")
            KORVANE_THROW("[param_splitter] unknown node '" + name + "'");
        Case c;
        ParseBitPattern(H::RequiredText(child, "bit_pattern", args.shared), c);
        c.mTarget = H::ResolveName(H::RequiredText(child, "param", args.shared), args.shared, args.nameToId);
        c.mValue = H::RequiredText(child, "value", args.shared);
        c.mMerge = H::BoolAttribute(child, "merge", args.shared);
        // A value that cannot be read is a configuration error, found now, not in a listener.
        if (c.mValue != "INV")
            (void)ArithmeticExpression::Evaluate(c.mValue, SplitterVariables(c, 0));
        if (c.mMerge)
        {
            if (c.mVariables.size() != 1)
                KORVANE_THROW("Only 1 variable is allowed when using the `merge` attribute ");
            const ParamDescriptor& target = args.host.GetParamDescriptor(c.mTarget);
            if (!target.mIsDiscrete)
                KORVANE_THROW("Parameter declared with attribute `merge` are required to be discrete: `" + target.mName
                              + "`");
            const BitRange& range = c.mVariables.begin()->second;
            if ((uint64_t {1} << (range.mEnd - range.mLow)) < static_cast<uint64_t>(H::ItemCount(target)))
                KORVANE_THROW("The value does not fit in the bit pattern");
        }
        cases.push_back(std::move(c));
    });
    auto splitter = std::make_unique<ParamSplitter>(args.host, source, std::move(cases));
    splitter->mOrigin = args.host.TakeNextOriginId();
    args.host.AddParamListener(source, splitter.get());
    for (const Case& c : splitter->mCases)
        if (c.mMerge)
            args.host.AddParamListener(c.mTarget, splitter.get());
    return splitter;
}

void ParamSplitter::Register(ParamActionRegistry& registry)
{
    registry.Register("param_splitter", ParamActionPlacement::ActionList, &ParamSplitter::Create);
}

float ParamSplitter::CaseValue(const Case& c, uint32_t item) const
{
    if (c.mValue == "INV")
        return std::clamp(1.0f - mHost.GetParamFloatValue(c.mTarget), 0.0f, 1.0f);
    const double result = ArithmeticExpression::Evaluate(c.mValue, SplitterVariables(c, item));
    const ParamDescriptor& target = mHost.GetParamDescriptor(c.mTarget);
    float value = static_cast<float>(result);
    if (target.mIsDiscrete)
        value = H::ItemValue(static_cast<int>(std::trunc(result)), H::ItemCount(target));
    return std::clamp(value, 0.0f, 1.0f);
}

void ParamSplitter::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (origin == 6 || static_cast<uint32_t>(origin) == mOrigin || mBusy)
        return;
    const float incoming = H::FloatOf(value);
    try
    {
        if (id == mSource)
        {
            const auto item = static_cast<uint32_t>(H::ItemIndex(incoming, H::ItemCount(mHost.GetParamDescriptor(mSource))));
            for (const Case& c : mCases)
                if ((item & c.mMask) == c.mFixed)
                {
                    ParamValue written(CaseValue(c, item));
                    mHost.SetParamValue(mOrigin, c.mTarget, written);
                    return;
                }
            return;
        }
        if (origin == 4 || origin == 5)
            return;
        for (const Case& c : mCases)
        {
            if (c.mTarget != id)
                continue;
            const auto item = static_cast<uint32_t>(H::ItemIndex(incoming, H::ItemCount(mHost.GetParamDescriptor(id))));
            uint32_t packed = c.mFixed;
            for (const auto& [letter, range] : c.mVariables)
                for (uint64_t i = 0; i < range.mEnd - range.mLow; ++i)
                {
                    const uint32_t bit = 1u << (range.mLow + i);
                    packed = ((item >> i) & 1u) != 0 ? (packed | bit) : (packed & ~bit);
                }
            const int items = H::ItemCount(mHost.GetParamDescriptor(mSource));
            // A combination beyond the source's last item stays on the last item.
            ParamValue written(H::ItemValue(static_cast<int>(packed), items));
            bool busy = true;
            std::swap(mBusy, busy);
            mHost.SetParamValue(mOrigin, mSource, written);
            mBusy = false;
            return;
        }
    }
    catch (const std::exception& error)
    {
        KLOG("parameters", kLogError, "[param_splitter] ", error.what());
    }
}

} // namespace Korvane::WrapperLib
