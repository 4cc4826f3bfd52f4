#pragma once
// The envelope panel actions: "envelopepanelmanager" and "msegpanelmanager" show the panels of
// the envelope a selector parameter chooses; "env_tabbed_group" shows the panel of one parameter,
// split by a "synced" parameter.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::JuceKorvaneLib
{

/// Several envelopes share one area: the selector (first parameter, index s) chooses envelope s
/// (parameter s); that envelope's index 0, 1 or 2 chooses which of three panels is open.
/// Panels are opened and closed, never moved. Message thread only.
class EnvelopePanelManager : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    EnvelopePanelManager(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, int nbEnv);

    static std::unique_ptr<EnvelopePanelManager> Create(const Node& node, const std::string& title,
                                                        DeclarativeUI::SShared& shared);
    static void Register();

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;

    int GetSelectedEnv() const { return mSelectedEnv; }
    int GetCurrentPanel() const { return mCurrentPanel; }

private:
    int32_t mNbEnv;
    int32_t mSelectedEnv = 0;
    int32_t mCurrentPanel = 0;
    std::vector<juce::Component::SafePointer<SmartComponent>> mPanels;
    std::vector<uint32_t> mParamIds;
};

/// The same selection for multi-segment envelopes: two panels (and up to two preset browsers),
/// the second shown while the selected envelope's parameter is above 0.
class MsegPanelManager : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    MsegPanelManager(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& paramIds, int nbEnv);

    static std::unique_ptr<MsegPanelManager> Create(const Node& node, const std::string& title,
                                                    DeclarativeUI::SShared& shared);
    static void Register();

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;

    int GetCurrentState() const { return mCurrentState; }

private:
    int32_t mCurrentState = 0;
    int32_t mSelectedEnv = 0;
    int32_t mNbEnv;
    std::vector<juce::Component::SafePointer<SmartComponent>> mPanels;
    std::vector<juce::Component::SafePointer<SmartComponent>> mPresets;
    std::vector<uint32_t> mParamIds;
};

/// One discrete parameter chooses among three envelope panels; with "synced-param" a second
/// parameter splits the third choice into a free (panel 2) and a synced (panel 3) panel.
class EnvelopeTabbedGroup : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    EnvelopeTabbedGroup(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& paramIds, bool hasSyncedParam);

    static std::unique_ptr<EnvelopeTabbedGroup> Create(const Node& node, const std::string& title,
                                                       DeclarativeUI::SShared& shared);
    static void Register();

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;

    int GetCurrentPanel() const { return mCurrentPanel; }
    bool IsSynced() const { return mSynced; }

private:
    /// Opens or closes panel `index` when it exists.
    void OpenOrClosePanel(std::size_t index, bool open);

    std::vector<uint32_t> mParamIds;
    std::vector<juce::Component::SafePointer<SmartComponent>> mPanels;
    int32_t mCurrentPanel = 0;
    bool mSynced = false;
    bool mHasSyncedParam;
};

} // namespace Korvane::JuceKorvaneLib
