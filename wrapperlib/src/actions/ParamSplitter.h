#pragma once
// Splits a discrete parameter whose item index is a bit field into other parameters.

#include "actions/IParamAction.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "param_splitter": each "case" has a bit pattern over the source's item index (fixed '0'/'1',
/// free '?', letters for variable fields); when the source changes, the first matching case
/// writes its target from an expression over its fields ("_a_" for field a), or inverts it
/// ("INV"). A "merge" case also packs its target's item back into the source. Expressions are
/// checked when the action is built; every write is kept within 0..1.
class ParamSplitter : public IParamAction
{
public:
    struct BitRange
    {
        uint64_t mLow = 0;
        uint64_t mEnd = 0;
    };
    struct Case
    {
        uint32_t mTarget = 0;
        std::string mValue;
        uint32_t mFixed = 0;
        uint32_t mMask = 0;
        std::map<char, BitRange> mVariables;
        bool mMerge = false;
    };

    ParamSplitter(IParamActionHost& host, uint32_t source, std::vector<Case> cases);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);
    /// Fixed bits, mask and variables of a pattern; throws CException for a bad one.
    static void ParseBitPattern(const std::string& pattern, Case& into);

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;

private:
    /// The value a case writes for item `item` of the source (clamped to 0..1).
    float CaseValue(const Case& c, uint32_t item) const;

    IParamActionHost& mHost;
    uint32_t mSource;
    std::vector<Case> mCases;
    bool mBusy = false;
    uint32_t mOrigin = 0;
};

} // namespace Korvane::WrapperLib
