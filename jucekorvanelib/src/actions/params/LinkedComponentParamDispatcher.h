#pragma once
// The "linkedcompparamdispatcher" action: members of a numbered parameter family follow a master.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{

/// The family prefix + n + suffix (n = 1 .. "params_count"). "LinkedComponentParamDispatcherStatus"
/// (index, status) makes an entry the master (3), links it (1) or unlinks it (0);
/// "lcpdParamChanged" (id, value) moves the linked entries by the master's change (or keeps their
/// difference, or gives them the master's value), clamped to 0..1. In signal mode the new values
/// leave on "lcpd_updateparam" instead of being written. Message thread.
class LinkedComponentParamDispatcher : public DeclarativeUI::ISmartComponentListener,
                                       public DeclarativeUI::IViewControlled,
                                       public DeclarativeUI::Signals,
                                       public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;

    LinkedComponentParamDispatcher(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids);
    static std::unique_ptr<LinkedComponentParamDispatcher> Create(const Node& node, const std::string& title,
                                                                  DeclarativeUI::SShared& shared);
    static void Register();

    void SetStatus(int index, int status);
    void OnLeaderChanged(uint32_t id, float value);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void UpdateViewFromModel(uint32_t paramId) override;

    bool mUpdateBySignal = false;
    bool mAbsoluteLink = false;
    bool mKeepDiff = false;
    uint32_t GetLeader() const { return mLeaderParamId; }
    const std::unordered_map<uint32_t, float>& GetLinks() const { return mLinkOffsets; }

private:
    float ValueOf(uint32_t id);

    uint32_t mLeaderParamId = kNoParam;
    std::unordered_map<uint32_t, float> mLinkOffsets;
    float mLastLeaderValue = -1.0f;
    DeclarativeUI::IntFloatSignal mUpdateParam;
};

} // namespace Korvane::JuceKorvaneLib
