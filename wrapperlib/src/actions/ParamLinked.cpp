#include "actions/ParamLinked.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <algorithm>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace
{
namespace H = ParamActionHelpers;

bool ReadLinkBool(const H::Node& node, const char* name)
{
    const auto text = H::RawAttribute(node, name);
    return text && XmlTools::ParseBool(*text, std::string_view(node.name(), node.name_size()), name);
}
} // namespace

ParamLinked::ParamLinked(IParamActionHost& host, uint32_t linkId, std::vector<LinkedParamEntry> entries,
                         bool unidirectional)
    : mHost(host), mLinkId(linkId), mEntries(std::move(entries)), mUnidirectional(unidirectional)
{
}

std::unique_ptr<IParamAction> ParamLinked::Create(const ParamActionCreateArgs& args)
{
    const H::Node& node = args.node;
    if (ReadLinkBool(node, "tesserine"))
        return nullptr;
    uint32_t linkId = kNoParamId;
    if (const auto link = H::RawAttribute(node, "link"))
    {
        linkId = H::ResolveName(*link, args.shared, args.nameToId);
        if (!H::HoldsFloats(args.host.GetParamDescriptor(linkId)) || linkId == kNoParamId)
            KORVANE_THROW("[ParamLinked] Link param must be a float param");
    }
    const bool unidirectional = H::BoolAttribute(node, "unidirectional", args.shared);
    std::vector<LinkedParamEntry> entries;
    std::unordered_map<uint32_t, uint32_t> masters;
    for (const H::Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string childName(child->name(), child->name_size());
        if (childName != "param")
            KORVANE_THROW("[ParamLinked] Unknown node " + childName);
        LinkedParamEntry entry;
        entry.mId = H::ResolveName(H::RequiredText(*child, "name", args.shared), args.shared, args.nameToId);
        entry.mReverse = ReadLinkBool(*child, "reverse");
        entry.mMaster = ReadLinkBool(*child, "master");
        if (GetSlot(entry.mId) == 0)
        {
            if (!IsInternalParam(entry.mId))
                KORVANE_THROW("ParamLinked must be used with internal parameters only");
        }
        else if (entry.mReverse)
        {
            const ParamDescriptor& descriptor = args.host.GetParamDescriptor(entry.mId);
            if (descriptor.mProcessorTarget != kNotSentToEngine)
                KORVANE_THROW("Reversed ParamLinked must be used with vst non transmitted to processor only");
            if ((descriptor.mVstFlags & kVstCanAutomate) != 0)
                KORVANE_THROW("Reversed ParamLinked must be used with vst non automatable only");
            const auto master = std::find_if(entries.begin(), entries.end(),
                                             [](const LinkedParamEntry& e) { return e.mMaster; });
            if (master == entries.end())
                KORVANE_THROW("Reversed ParamLinked must be associated with a master parameter");
            masters[entry.mId] = master->mId;
        }
        if (entry.mReverse && linkId != kNoParamId)
            KORVANE_THROW("[ParamLinked] reverse and link_param does not work well together");
        entries.push_back(entry);
    }
    if (entries.empty())
        KORVANE_THROW("[ParamLinked] Found no parameters to link ");
    auto linked = std::make_unique<ParamLinked>(args.host, linkId, std::move(entries), unidirectional);
    linked->mMasters = std::move(masters);
    if (linkId != kNoParamId)
        args.host.AddParamListener(linkId, linked.get());
    for (const LinkedParamEntry& entry : linked->mEntries)
        args.host.AddParamListener(entry.mId, linked.get());
    if (linkId == kNoParamId)
        linked->mLinked = true;
    return linked;
}

void ParamLinked::Register(ParamActionRegistry& registry)
{
    registry.Register("param_linked", ParamActionPlacement::ActionList, &ParamLinked::Create);
}

uint32_t ParamLinked::GetMasterOf(uint32_t id) const
{
    const auto found = mMasters.find(id);
    return found != mMasters.end() ? found->second : kNoParamId;
}

void ParamLinked::WriteEntry(uint32_t origin, uint32_t id, float value)
{
    mHost.BeginParamEdit(2, id);
    ParamValue written(value);
    mHost.SetParamValue(origin, id, written);
    mHost.EndParamEdit(2, id);
}

void ParamLinked::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (mBusyId != 0 && mBusyId != id)
        return;
    const auto first = std::find_if(mEntries.begin(), mEntries.end(), [id](const LinkedParamEntry& e) { return e.mId == id; });
    const bool isMaster = std::any_of(mEntries.begin(), mEntries.end(),
                                      [id](const LinkedParamEntry& e) { return e.mId == id && e.mMaster; });
    if (mUnidirectional && first != mEntries.end() && !first->mMaster)
        return;
    struct Busy
    {
        uint32_t& mBusy;
        ~Busy() { mBusy = 0; }
    } busy {mBusyId};
    mBusyId = id;
    const auto writeOrigin = static_cast<uint32_t>(origin);
    // While a preset is applied (its values arrive as edits) only masters drive.
    if (mHost.IsLoading())
    {
        if (id == mLinkId)
            mLinked = H::FloatOf(value) > 0.0f;
        if (!isMaster)
            return;
    }
    if (id == mLinkId)
    {
        if (!value.IsFloat())
        {
            (void)value.GetFloat();
            mLinked = false;
            return;
        }
        const bool on = value.GetFloat() > 0.0f;
        if (on == mLinked)
            return;
        mLinked = on;
        if (!mLinked)
            return;
        const float leading = mHost.GetParamFloatValue(mEntries.front().mId);
        for (const LinkedParamEntry& entry : mEntries)
            WriteEntry(writeOrigin, entry.mId, leading);
        return;
    }
    if (!mLinked)
        return;
    bool reverse = false;
    for (const LinkedParamEntry& entry : mEntries)
        if (entry.mId == id)
            reverse = entry.mReverse;
    const float incoming = H::FloatOf(value);
    for (const LinkedParamEntry& entry : mEntries)
    {
        if (entry.mId == id)
            continue;
        WriteEntry(writeOrigin, entry.mId, entry.mReverse != reverse ? 1.0f - incoming : incoming);
    }
}

} // namespace Korvane::WrapperLib
