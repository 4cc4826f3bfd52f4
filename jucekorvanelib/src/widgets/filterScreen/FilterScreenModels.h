#pragma once
// The six filter models of the response screens: comb, multimode biquad (14 named modes),
// phaser, state-variable morph, surgical band filter and two-type resonant filter.

#include "widgets/filterScreen/IFilterScreen.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// "filterscreen_comb": feed-forward or feedback comb over a frequency and a gain.
class CombFilterScreen : public IFilterScreen
{
public:
    static std::unique_ptr<CombFilterScreen> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);
    CombFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names, bool withQ);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const override;
    void UpdateModelParameter(uint32_t paramId, bool& dirty) override;
    uint32_t GetHorizontalDragParamId() const override { return Either(mFrequencyControlId, mFrequencyId); }
    uint32_t GetVerticalDragParamId() const override { return Either(mGainControlId, mGainId); }

    float GetFrequency() const { return mFrequency; }
    float GetGain() const { return mGain; }
    bool IsFeedForward() const { return mFeedForward; }

private:
    uint32_t mFrequencyId;
    MappingTools::PotardMappingHolder mFrequencyMapping;
    float mFrequency = 0.0f;
    uint32_t mFrequencyControlId;
    uint32_t mGainId;
    MappingTools::PotardMappingHolder mGainMapping;
    float mGain = 0.0f;
    uint32_t mGainControlId;
    bool mWithQ;
    uint32_t mFeedForwardId;
    bool mFeedForward = false;
};

/// "filterscreen_multimode": low-pass, high-pass, band-pass and notch of one to three
/// second-order sections, and the first-order low-pass and high-pass.
class MultiModeBiquadScreen : public IFilterScreen
{
public:
    static std::unique_ptr<MultiModeBiquadScreen> Create(const Node& node, const std::string& name,
                                                          DeclarativeUI::SShared& shared);
    MultiModeBiquadScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& ids, const std::vector<std::string>& names, bool withQ,
                          bool slotModeOnly);

    /// Throws CException "Unknown filter mode <name>" for a name outside the table.
    void SetModeByName(const std::string& name);
    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const override;
    void UpdateModelParameter(uint32_t paramId, bool& dirty) override;

    int GetMode() const { return mMode; }
    int GetFamily() const { return mFamily; }
    int GetSlope() const { return mSlope; }

private:
    /// The mode number; true when it changed.
    bool SetModeNumber(int mode);

    std::map<std::string, int> mModes;
    uint32_t mTypeId;
    int mMode = 1;
    uint32_t mFamilyId;
    int mFamily = 0;
    uint32_t mSlopeId;
    int mSlope = 0;
    MappingTools::PotardMappingHolder mQMapping;
    bool mWithQ;
    bool mSlotModeOnly;
};

/// "filterscreen_phaser": the notches of 2, 4, 6 … all-pass stages.
class PhaserFilterScreen : public IFilterScreen
{
public:
    static std::unique_ptr<PhaserFilterScreen> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);
    PhaserFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& ids, const std::vector<std::string>& names);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const override;
    void UpdateModelParameter(uint32_t paramId, bool& dirty) override;
    uint32_t GetVerticalDragParamId() const override { return mOrderId; }
    int GetStages() const { return mStages; }

private:
    uint32_t mOrderId;
    int mStages = 0;
};

/// "filterscreen_sem": a state-variable filter morphing from low-pass through notch to
/// high-pass, with a band-pass at the bottom of its mode range.
class SemFilterScreen : public IFilterScreen
{
public:
    static std::unique_ptr<SemFilterScreen> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);
    SemFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& ids, const std::vector<std::string>& names);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const override;
    void UpdateModelParameter(uint32_t paramId, bool& dirty) override;
    bool IsBandPass() const { return mBandPass; }
    float GetMorph() const { return mMorph; }

private:
    uint32_t mModeId;
    bool mBandPass = false;
    float mMorph = 0.0f;
};

/// "filterscreen_surgeon": steep low-pass, high-pass, band-reject and band-pass.
class SurgeonFilterScreen : public IFilterScreen
{
public:
    static std::unique_ptr<SurgeonFilterScreen> Create(const Node& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);
    SurgeonFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids, const std::vector<std::string>& names);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const override;
    void UpdateModelParameter(uint32_t paramId, bool& dirty) override;
    uint32_t GetVerticalDragParamId() const override;
    int GetMode() const { return mMode; }
    float GetWidth() const { return mWidth; }

private:
    uint32_t mModeId;
    /// Low-pass until the mode parameter is first reported.
    int mMode = 0;
    uint32_t mWidthId;
    MappingTools::PotardMappingHolder mNarrowWidthMapping;
    MappingTools::PotardMappingHolder mWideWidthMapping;
    float mWidth = 0.5f;
    uint32_t mWidthControlId;
};

/// "filterscreen_ms20": a resonant low-pass or high-pass.
class MS20FilterScreen : public IFilterScreen
{
public:
    static std::unique_ptr<MS20FilterScreen> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);
    MS20FilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names);

    void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& magnitudes) const override;
    void UpdateModelParameter(uint32_t paramId, bool& dirty) override;
    int GetType() const { return mType; }

private:
    uint32_t mTypeId;
    int mType = 1;
    MappingTools::PotardMappingHolder mQMapping;
};

/// Enters the six "filterscreen_*" elements in the component factory.
void RegisterFilterScreenWidgets();

} // namespace Korvane::JuceKorvaneLib
