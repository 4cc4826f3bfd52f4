#pragma once
// The voice limiter of a slot: keeps the voices its processor is asked to play within a budget.

#include "actions/IParamAction.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{
class IParamActionHost;
class ParamActionRegistry;
struct ParamActionCreateArgs;

/// "poly_limiter": per instrument, the voice parameters (poly, poly switch, unison, unison
/// switch, output poly), a maximum of voices, a budget and a CPU limit for single and multi
/// presets, and values forced when the instrument is selected. Bound to an instrument by
/// SetInstrument; from then on the poly, unison and unison-switch values the processor receives
/// are limited (GetLimitedValue) while the parameters keep the user's choice, and a display
/// parameter of slot 0 shows the voices in effect. At most one per slot (the first wins).
class PolyLimiter : public IParamAction
{
public:
    struct ResolvedParam
    {
        uint32_t mId = 0;
        bool mFound = false;
    };
    struct PresetValue
    {
        std::string mName;
        float mScaledValue = 0.0f;
    };
    struct ModeConfig
    {
        std::string mPolyName, mPolyOnName, mUnisonName, mUnisonOnName, mOutputPolyName;
        int32_t mMaxVoices = 0;
        int32_t mBudget = 0;
        float mMaxAllowedCpu = 0.0f;
        bool mPolyOff = false;
        std::vector<PresetValue> mPresetValues;
    };
    struct InstrumentConfig
    {
        ModeConfig mSingle;
        ModeConfig mMulti;
    };

    PolyLimiter(IParamActionHost& host, uint32_t slot);
    static std::unique_ptr<IParamAction> Create(const ParamActionCreateArgs& args);
    static void Register(ParamActionRegistry& registry);

    /// The slot whose instrument parameters the limiter uses.
    uint32_t GetSlot() const { return mSlot; }
    /// Binds the limiter to the instrument the slot plays (0: unbinds). Throws CException when
    /// the configuration asks for a host parameter of slot 0 as poly parameter.
    void SetInstrument(uint32_t instrumentId, bool multi);
    /// The value the processor gets instead of the parameter's own, or none.
    std::optional<float> GetLimitedValue(uint32_t id) const;

    void ParamChangedNotification(uint32_t id, const ParamValue& value, int origin) override;

    /// Recomputes the limited values and re-submits those that changed.
    void ApplyLimits();
    /// Sets the display parameter to the item of `voices` voices (1 while poly is off).
    void UpdateDisplayParam(int32_t voices);
    /// Voices per item of a discrete parameter: "mono"/"legato" 1, else the first number of the
    /// item's text, else the item's position + 1.
    static std::vector<int32_t> VoicesTable(const std::vector<std::string>& items);

    const std::map<uint32_t, InstrumentConfig>& GetConfigurations() const { return mConfigurations; }
    float GetLimitedPolyValue() const { return mLimitedPoly; }

private:
    void ResolveParam(uint32_t slot, const std::string& name, ResolvedParam& out, std::vector<int32_t>& voices,
                      bool requireInternal, bool listen);
    std::optional<uint32_t> FindInSlot(uint32_t slot, const std::string& name) const;
    void StopListeningToInstrumentParams();
    void Resubmit(uint32_t id);
    bool IsOn(const ResolvedParam& param) const;
    int ItemOf(const ResolvedParam& param, float value) const;
    void WriteReserved(const char* name, float value);

    IParamActionHost& mHost;
    uint32_t mSlot;
    uint32_t mOrigin = 0;
    ResolvedParam mDisplay;
    std::vector<int32_t> mDisplayVoices;
    std::map<uint32_t, InstrumentConfig> mConfigurations;
    uint32_t mInstrumentId = 0;
    ResolvedParam mPoly, mPolyOn, mUnison, mUnisonOn, mOutputPoly;
    std::vector<int32_t> mPolyVoices, mUnisonVoices, mOutputPolyVoices;
    float mLimitedPoly = 0.0f;
    float mLimitedUnison = 0.0f;
    float mLimitedUnisonOn = 0.0f;
    bool mPolyOff = false;
    int32_t mMaxVoices = 0;
};

} // namespace Korvane::WrapperLib
