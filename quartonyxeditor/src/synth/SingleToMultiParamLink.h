#pragma once
// "singletomultiparamlink": one list parameter whose steps stand for combinations of values of
// several other parameters.

#include "actions/IParamActionHost.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{
class SynthParamActionRegistry;

/// Couples a list (main) parameter with several other (multi) parameters through a table of one
/// row per step of the main parameter. A step chosen in the editor writes its row (entries "x"
/// leave a parameter alone); a change of a multi parameter selects the first step whose row
/// matches the current values within "delta". Values of discrete multi parameters are step
/// indices, of continuous ones normalised values; both are checked when the table is read.
class SingleToMultiParamLink : public WrapperLib::IParamAction
{
public:
    struct Entry
    {
        float value = 0.0f;
        bool set = false;
    };
    /// The small offset that keeps a continuous value off a boundary of the synthesizer's steps.
    static constexpr float kCompensation = 1.0f / 4096.0f;

    /// Reads the table and listens to its parameters; configuration errors throw CException.
    static std::unique_ptr<SingleToMultiParamLink> Create(const rapidxml::xml_node<char>& node, const std::string& elementName,
                                                          const WrapperLib::ParamNameToIdFunction& nameToId,
                                                          WrapperLib::IParamActionHost& host,
                                                          const std::map<std::string, std::string>& constants);
    /// Registers "singletomultiparamlink" with the product's action table.
    static void Register(SynthParamActionRegistry& registry);
    ~SingleToMultiParamLink() override;

    void onParamChanged(uint32_t id, const WrapperLib::ParamValue& value, int origin) override;
    const std::vector<std::vector<Entry>>& GetRows() const { return mRows; }
    /// The first step whose row matches the multi parameters' current values; -1 for none.
    int MatchingStep() const;

private:
    explicit SingleToMultiParamLink(WrapperLib::IParamActionHost& host) : mHost(host) {}
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& elementName,
                       const WrapperLib::ParamNameToIdFunction& nameToId, const std::map<std::string, std::string>& constants);
    /// The number of values of a list parameter (0 for a continuous one).
    int DiscreteCount(uint32_t id) const;
    float FloatOf(uint32_t id) const;
    void WriteRow(int step, int origin);

    WrapperLib::IParamActionHost& mHost;
    uint32_t mMainId = 0xFFFFFFFFu;
    std::vector<bool> mNeedsCompensation;
    std::vector<uint32_t> mMultiIds;
    std::vector<std::vector<Entry>> mRows;
    float mDelta = 0.0f;
    bool mListening = false;
};

} // namespace Korvane::QuartonyxEditor
