#include "PresetBrowser/panel/PresetsResultListHeader.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "widgets/buttons/Button.h"

#include <CException.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

PresetsResultListHeader::PresetsResultListHeader(const std::string& name, const SResultListInfos& infos, bool twoColumns)
    : ResultListHeader(name, infos), mTwoColumns(twoColumns)
{
    RegisterSignal("NumSelectedText", e_void_string, &mNumSelectedText);
    RegisterSignal("NumSelectedShowResultsText", e_void_string, &mNumSelectedShowResultsText);
    mDisplayTitle = false;
    struct ColumnLayout
    {
        std::vector<std::string> titles;
        float width, margin;
        int justification;
    };
    const std::vector<ColumnLayout> layouts =
        twoColumns ? std::vector<ColumnLayout> {{{"NAME"}, 0.61f, 0.07f, 33}, {{"TYPE"}, 0.42f, 0.08f, 34}}
                   : std::vector<ColumnLayout> {{{"NAME"}, 0.36f, 0.067f, 33},
                                                {{"TYPE"}, 0.30f, 0.021f, 33},
                                                {{"DESIGNER", "BANK"}, 0.30f, 0.046f, 33}};
    auto& columns = GetColumns();
    columns.clear();
    for (const ColumnLayout& layout : layouts)
    {
        SResultListColumn column;
        column.values = layout.titles;
        column.title = layout.titles.front();
        column.widthFraction = layout.width;
        column.textInsetFraction = layout.margin;
        column.justification = layout.justification;
        column.sortState = kFirstSortState;
        columns.push_back(column);
    }
}

std::unique_ptr<PresetBrowserResultListHeader> PresetBrowserResultListHeader::Create(const rapidxml::xml_node<char>& node,
                                                                                     const std::string& name,
                                                                                     SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    SResultListInfos infos;
    ReadResultListAttributes(infos, node, name, shared);
    const auto* two = XMLUtils::FindAttributeWithFallback("display-only-two-columns", &node, style);
    const bool twoColumns = two != nullptr && XmlTools::GetBoolAttribute(two, node.name(), shared.mNumericConstants);
    auto header = std::make_unique<PresetBrowserResultListHeader>(name, infos, twoColumns);
    header->mFeaturedIconOffset = XMLUtils::ReadIntAttribute("featured-icon-middle-offset-x", &node, style, 40,
                                                             shared.mNumericConstants, INT32_MAX);
    return header;
}

void PresetBrowserResultListHeader::Register()
{
    ComponentFactory::AddComponent("presetbrowserresultlistheader",
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared);
                                   });
}

void PresetsResultListHeader::UpdateAfterChildrenLoading()
{
    ResultListHeader::UpdateAfterChildrenLoading();
    // A column's title takes clicks anywhere in its bounds: drawn as text on the header's own
    // background, it has no background or image of its own that a hit test could find.
    for (SResultListColumn& column : GetColumns())
        for (SmartComponent* part : {static_cast<SmartComponent*>(column.sortButton),
                                     static_cast<SmartComponent*>(column.selectionButton), column.headerComponent})
            if (part != nullptr)
                part->mAlphaHitTest = false;
    const std::string& name = GetComponentName();
    mFavoritesButton = dynamic_cast<Button*>(GetChildComponent(name + " Favorites Button", true));
    if (mFavoritesButton == nullptr)
        throw CException("PRL component is missing : PRL Header Favorites Button", "UpdateAfterChildrenLoading", 0);
    mFavoritesButton->AddListener(this);
    mFeaturedButton = dynamic_cast<Button*>(GetChildComponent(name + " Featured Button", true));
    if (mFeaturedButton == nullptr)
        throw CException("PRL component is missing : PRL Header Featured Button", "UpdateAfterChildrenLoading", 0);
    mFeaturedButton->AddListener(this);
    PlaceFilterButtons();
    mRandomButton = dynamic_cast<Button*>(GetChildComponent(name + " Random", true));
}

void PresetsResultListHeader::UpdateLayout()
{
    ResultListHeader::UpdateLayout();
    PlaceFilterButtons();
}

void PresetsResultListHeader::PlaceFilterButtons()
{
    const auto& columns = GetColumns();
    if (columns.empty())
        return;
    const int padding = static_cast<int>(static_cast<float>(getWidth()) * GetPaddingFraction());
    if (mFeaturedButton != nullptr)
        mFeaturedButton->setTopLeftPosition(padding + columns[0].width - mFeaturedButton->getWidth() / 2 -
                                                static_cast<int>(GetZoomFactor() * static_cast<float>(mFeaturedIconOffset)),
                                            mFeaturedButton->getY());
    if (mFavoritesButton != nullptr)
        mFavoritesButton->setTopLeftPosition((columns[0].textX - columns[0].x) / 2 + padding -
                                                 mFavoritesButton->getWidth() / 2,
                                             mFavoritesButton->getY());
}

void PresetsResultListHeader::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != nullptr && (component == mFavoritesButton || component == mFeaturedButton))
    {
        const bool favorites = component == mFavoritesButton;
        const bool on = static_cast<Button*>(component)->GetToggleState();
        ForEachHeaderListener([&](ResultListHeader::IListener* listener) {
            if (auto* presets = dynamic_cast<IListener*>(listener))
            {
                if (favorites)
                    presets->OnFavoritesToggled(on, true);
                else
                    presets->OnFeaturedToggled(on, true);
            }
        });
        return;
    }
    ResultListHeader::onSmartComponentClicked(component, event);
}

void PresetsResultListHeader::ResetSort(int alternative)
{
    auto& columns = GetColumns();
    for (std::size_t i = 0; i < std::min<std::size_t>(2, columns.size()); ++i)
    {
        columns[i].selectedValue = 0;
        columns[i].title = columns[i].values.front();
        columns[i].sortState = kFirstSortState;
        if (columns[i].sortButton != nullptr)
            columns[i].sortButton->SetToggleState(false);
    }
    if (alternative != -1)
    {
        if (columns.size() >= 3)
        {
            SResultListColumn& third = columns[2];
            const std::size_t index =
                alternative >= 0 && static_cast<std::size_t>(alternative) < third.values.size() ? static_cast<std::size_t>(alternative) : 0;
            third.selectedValue = index;
            third.title = third.values[index];
        }
        ForEachHeaderListener([alternative](ResultListHeader::IListener* listener) {
            listener->OnColumnValueChosen(2, alternative, false);
        });
    }
    if (!mTwoColumns && columns.size() >= 3 && columns[2].sortButton != nullptr)
        columns[2].sortButton->SetToggleState(false);
    SetActiveColumn(0);
    repaint();
}

void PresetsResultListHeader::UpdateCountText(int selected, int found)
{
    mCountText = std::to_string(found) + " preset" + (found >= 2 ? "s" : "");
    if (selected >= 2)
        mCountText += " ( " + std::to_string(selected) + " selected )";
    SetText(mCountText);
    mNumSelectedText(mCountText);
    mNumSelectedShowResultsText("Show results (" + std::to_string(found) + ")");
    repaint();
}
} // namespace Korvane::JuceKorvaneLib
