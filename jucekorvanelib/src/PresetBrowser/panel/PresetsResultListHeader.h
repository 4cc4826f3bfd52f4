#pragma once
// The header above the preset result list ("presetbrowserresultlistheader"): the column titles
// that sort, the favourites and featured filter buttons over the first column, and the count
// texts of the results.

#include "DeclarativeUI/SignalTypes.h"
#include "PresetBrowser/controller/BrowserPanelLink.h"
#include "widgets/lists/ResultListHeader.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class Button;
namespace DeclarativeUI
{
class SShared;
}

/// The browser panel reaches it as its header view (counts, column reset, the filter buttons)
/// and listens to it as an IListener. Message thread only.
class PresetsResultListHeader : public ResultListHeader, public IBrowserResultHeaderView
{
public:
    /// The browser's listener: the sort operations of the base, then the two filter buttons.
    class IListener : public ResultListHeader::IListener
    {
    public:
        virtual void OnFavoritesToggled(bool on, bool refresh) = 0;
        virtual void OnFeaturedToggled(bool on, bool refresh) = 0;
    };

    /// The direction a column sorts in when a click makes it the sort column: ascending (the
    /// browser sorts descending on a false state), the same for every column, and again after
    /// ResetSort. A click on the sort column itself reverses its order.
    static constexpr bool kFirstSortState = true;

    PresetsResultListHeader(const std::string& name, const SResultListInfos& infos, bool twoColumns);

    /// The count text ("10 presets ( 3 selected )") on "NumSelectedText" and "Show results (n)".
    void UpdateCountText(int selected, int found) override;
    /// Back to the name column, the first two columns' directions back to kFirstSortState; with
    /// an alternative other than -1 the third column shows it and the listeners hear
    /// (2, alternative, false).
    void ResetSort(int alternative);
    void ResetColumns(int typeIndex) override { ResetSort(typeIndex); }
    void PlaceFilterButtons();

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    Button* GetFavoritesButton() const override { return mFavoritesButton; }
    Button* GetFeaturedButton() const override { return mFeaturedButton; }
    Button* GetRandomButton() const override { return mRandomButton; }
    bool IsTwoColumns() const { return mTwoColumns; }
    const std::string& GetCountText() const { return mCountText; }

    int mFeaturedIconOffset = 40;

private:
    bool mTwoColumns = false;
    Button* mFavoritesButton = nullptr;
    Button* mFeaturedButton = nullptr;
    Button* mRandomButton = nullptr;
    std::string mCountText;
    DeclarativeUI::StringSignal mNumSelectedText;
    DeclarativeUI::StringSignal mNumSelectedShowResultsText;
};

/// The element "presetbrowserresultlistheader".
class PresetBrowserResultListHeader : public PresetsResultListHeader
{
public:
    using PresetsResultListHeader::PresetsResultListHeader;
    static std::unique_ptr<PresetBrowserResultListHeader> Create(const rapidxml::xml_node<char>& node,
                                                                 const std::string& name, DeclarativeUI::SShared& shared);
    static void Register();
};
} // namespace Korvane::JuceKorvaneLib
