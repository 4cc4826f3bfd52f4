#pragma once
// The "unisonpolyconstrainer" action: polyphony kept within what the voices allow with unison.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;

/// Parameters: poly mode, unison voices (item texts are numbers), poly voices (one item per
/// entry of "poly-voices"), unison switch. With unison on, the poly voices are lowered to
/// largest / unison voices and the user's choice comes back when unison ends; "DisableItem"
/// (item, disabled) tells which poly items are out of reach. Nothing happens while a preset
/// loads. Message thread.
class UnisonPolyConstrainer : public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;

    UnisonPolyConstrainer(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<uint32_t>& ids, IPresetManager* presetManager);
    static std::unique_ptr<UnisonPolyConstrainer> Create(const Node& node, const std::string& title,
                                                         DeclarativeUI::SShared& shared);
    static void Register();

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    int GetPolyVoices() const { return mPolyVoices; }
    int GetUserPolyVoices() const { return mUserPolyVoices; }

private:
    void ApplyLimit();
    void SetPolyPosition(std::size_t position);

    IPresetManager* mPresetManager;
    std::vector<uint32_t> mParamIds;
    bool mPolyModeOn = false;
    bool mInvertPolyMode = false;
    bool mUnisonOn = true;
    int mUnisonVoices = 1;
    int mPolyVoices = 1;
    int mUserPolyVoices = 1;
    bool mPolyVoicesUnset = true;
    std::vector<int> mPolyVoicesList {1, 2, 3, 4, 5, 6, 7, 8, 16, 32};
    std::vector<int> mUnisonVoicesList;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mDisableItem;
};

} // namespace Korvane::JuceKorvaneLib
