#pragma once
// Parameters that move together.

#include "actions/IParamAction.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// One parameter of a link.
struct LinkedParamEntry
{
    uint32_t mId = kNoParamId;
    bool mReverse = false; ///< moves the mirrored way (1 - value)
    bool mMaster = false;  ///< drives the others (unidirectional links, preset loads)
};

/// "param_linked": moving one entry moves the others to the same value (mirrored for reversed
/// entries). An optional float link parameter switches the coupling; while a preset loads only
/// masters propagate. Writes carry the origin of the change they follow.
class ParamLinked : public IParamAction
{
public:
    ParamLinked(IParamActionHost& host, uint32_t linkId, std::vector<LinkedParamEntry> entries, bool unidirectional);
    /// None when "tesserine" is true.
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;

    bool IsLinked() const { return mLinked; }
    /// The master a reversed entry of a slot other than 0 follows (kept per link, never in the
    /// instrument's shared descriptors); kNoParamId when it has none.
    uint32_t GetMasterOf(uint32_t id) const;

private:
    void WriteEntry(uint32_t origin, uint32_t id, float value);

    IParamActionHost& mHost;
    uint32_t mLinkId;
    std::vector<LinkedParamEntry> mEntries;
    std::unordered_map<uint32_t, uint32_t> mMasters;
    bool mLinked = false;
    uint32_t mBusyId = 0;
    bool mUnidirectional;
};

} // namespace Korvane::WrapperLib
