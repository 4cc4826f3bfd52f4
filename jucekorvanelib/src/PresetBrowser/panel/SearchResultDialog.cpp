#include "PresetBrowser/panel/SearchResultDialog.h"

#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/toolbar/PresetTextHelpers.h"
#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/panel/SmartSearchBarPresetBrowser.h"

#include <xml/XMLUtils.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
using SearchCategory = SearchFilters::FiltersCategories;

namespace
{
constexpr std::array<const char*, SearchResultDialog::kSectionCount> kResultNames {
    "Instrument Filter Result", "Type Filter Result",     "Subtype Filter Result", "Style Filter Result",
    "Banks Filter Result",      "Designer Filter Result", "Artist Filter Result"};
constexpr std::array<const char*, SearchResultDialog::kSectionCount> kZoneNames {
    "Instrument Filter Zone", "Type Filter Zone",     "Subtype Filter Zone", "Style Filter Zone",
    "Banks Filter Zone",      "Designer Filter Zone", "Artist Filter Zone"};
constexpr std::array<int, SearchResultDialog::kSectionCount> kLimits {3, 3, 2, 3, 2, 2, 0};

} // namespace

SearchResultComponent::SearchResultComponent(SearchCategory category, const std::string& value,
                                             PresetBrowserController* controller, int index,
                                             SmartSearchBarPresetBrowser* searchBar)
    : SmartComponent(std::string(SearchFilters::GetDisplayName(category)) + " " + value + " Filter Result"),
      mFilter(category, value, controller), mIndex(index), mSearchBar(searchBar)
{
    SetText(value);
}

void SearchResultComponent::mouseDown(const juce::MouseEvent&)
{
    RunGuardingDatabase("SearchResultComponent::mouseDown", DatabaseCaller::kUser, [&] {
        if (mSearchBar == nullptr || mSearchBar->GetResultDialog() == nullptr)
            return;
        const auto& suggestions = mSearchBar->GetResultDialog()->GetSuggestions();
        if (mIndex < 0 || static_cast<std::size_t>(mIndex) >= suggestions.size())
            return;
        SmartSearchBarPresetBrowser* bar = mSearchBar;
        bar->ApplyResult(*suggestions[static_cast<std::size_t>(mIndex)]);
        bar->FocusResultList();
    });
}

std::unique_ptr<juce::AccessibilityHandler> SearchResultComponent::createAccessibilityHandler()
{
    return std::make_unique<SmartComponentAH>(*this, juce::AccessibilityRole::button);
}

SearchResultDialog::SearchResultDialog(const std::string& name, PresetBrowserController& controller)
    : SmartComponent(name), mController(controller)
{
}

SearchResultDialog::~SearchResultDialog() = default;

std::unique_ptr<SearchResultDialog> SearchResultDialog::Create(const rapidxml::xml_node<char>& node,
                                                               const std::string& name, SShared& shared,
                                                               IPresetManager* presetManager)
{
    PresetBrowserController* controller = presetManager != nullptr ? presetManager->FindPresetBrowserController() : nullptr;
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto dialog = std::make_unique<SearchResultDialog>(name, *controller);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (const auto* a = XMLUtils::FindAttributeWithFallback("item-bg-color", &node, style))
        dialog->mItemBackgroundColour = AColour::GetColourFromAttribute(a, shared);
    if (const auto* a = XMLUtils::FindAttributeWithFallback("item-text-color", &node, style))
        dialog->mItemTextColour = AColour::GetColourFromAttribute(a, shared);
    if (const auto* a = XMLUtils::FindAttributeWithFallback("item-text-color-active", &node, style))
        dialog->mActiveItemTextColour = AColour::GetColourFromAttribute(a, shared);
    dialog->mResultWidth = XMLUtils::ReadIntAttribute("search-result-width", &node, style, 0, shared.mNumericConstants, INT_MAX);
    return dialog;
}

void SearchResultDialog::Register()
{
    ComponentFactory::AddComponent("search-result-dialog", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared, c.shared.mPresetManager);
    });
}

void SearchResultDialog::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    for (int section = 0; section < kSectionCount; ++section)
    {
        SmartComponent* result = GetChildComponent(kResultNames[static_cast<std::size_t>(section)], true);
        if (result == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Results component have been found.");
        result->setWantsKeyboardFocus(false);
        result->mBackgroundColour = juce::Colour(0x00FFFFFFu);
        mResults[static_cast<std::size_t>(section)] = result;
        SmartComponent* zone = GetChildComponent(kZoneNames[static_cast<std::size_t>(section)], true);
        if (zone == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Zones component have been found.");
        zone->setWantsKeyboardFocus(false);
        mZones[static_cast<std::size_t>(section)] = zone;
    }
    mZoneHeight = mZones[0]->getHeight();
    setAlwaysOnTop(true);
}

std::vector<std::string> SearchResultDialog::QueryCategory(SearchCategory category, const std::string& text, int limit)
{
    if (!mController.HasDatabase())
        return {};
    SqlText query = SearchFilters::BuildCategoryQuery(category, text, &mController);
    query += SqlText(" LIMIT " + std::to_string(limit));
    return mController.GetDatabase().QueryTexts(query);
}

void SearchResultDialog::ShowResults(const std::string& text, int x, int y, int width)
{
    for (SmartComponent* container : mResults)
        if (container != nullptr)
            container->RemoveAllChildComponents();
    mSuggestions.clear();
    mSelection.reset();
    // The zones are laid out relative to the dialog, whose height follows the zones shown: the
    // height of one zone is the one the layout gave it, not what the last refresh left.
    if (mZoneHeight <= 0 && mZones[0] != nullptr)
        mZoneHeight = mZones[0]->getHeight();
    const float zoom = GetZoomFactor();
    const int shownWidth = mResultWidth != 0 ? static_cast<int>(static_cast<float>(mResultWidth) * zoom) : width;
    setBounds(x, y, shownWidth, getHeight());

    std::vector<std::unique_ptr<SearchResultComponent>> built;
    for (SearchCategory category : {SearchCategory::Type, SearchCategory::Subtype, SearchCategory::Style, SearchCategory::Bank})
        for (const std::string& name : QueryCategory(category, text, kLimits[static_cast<std::size_t>(category)]))
            built.push_back(std::make_unique<SearchResultComponent>(category, name, &mController, 0, mSearchBar));

    int placed = 0;
    for (auto& suggestion : built)
    {
        const int section = static_cast<int>(suggestion->mFilter.mCategory);
        SmartComponent* container = mResults[static_cast<std::size_t>(section)];
        const int textWidth = static_cast<int>(suggestion->GetText().size()) * mWidthPerByte + mExtraWidth;
        int right = 0;
        bool fits = container->getNumChildComponents() == 0 && container->getWidth() > 0;
        if (!fits)
        {
            for (int i = 0; i < container->getNumChildComponents(); ++i)
                right = std::max(right, container->getChildComponent(i)->getRight());
            fits = container->getNumChildComponents() > 0 &&
                   right + static_cast<int>(static_cast<float>(mItemGap + textWidth) * zoom) < container->getWidth();
        }
        if (!fits)
            continue;
        SearchResultComponent* shown = suggestion.release();
        shown->mAlignSelf = 3;
        shown->mMarginRight = mItemGap;
        shown->mMaxHeight = mItemHeight;
        shown->mMinWidth = textWidth;
        const int left = container->getNumChildComponents() == 0 ? 0 : right + static_cast<int>(mItemGap * zoom);
        shown->setBounds(left, 0, textWidth, mItemHeight);
        shown->setVisible(true);
        shown->SetFont(container->GetFont().withHeight(mFontHeight));
        shown->mHoverColour = GetHoverColour();
        shown->mIndex = placed;
        shown->setWantsKeyboardFocus(true);
        shown->SetAccessibilityTexts(std::string("Filter by ") + SearchFilters::GetSpokenWord(section) + " : " +
                                         shown->GetText() + ". Press Enter to add this filter",
                                     "", "", false);
        container->AddChildComponent(shown);
        container->addAndMakeVisible(shown);
        mSuggestions.push_back(shown);
        ++placed;
    }
    bool any = false;
    for (SmartComponent* container : mResults)
        any = any || container->getNumChildComponents() > 0;
    if (any)
    {
        mVisibleZones = 0;
        for (int section = 0; section < kSectionCount; ++section)
        {
            const bool shown = mResults[static_cast<std::size_t>(section)]->getNumChildComponents() > 0;
            mZones[static_cast<std::size_t>(section)]->setVisible(shown);
            mVisibleZones += shown ? 1 : 0;
        }
        setSize(getWidth(), mZoneHeight * mVisibleZones);
        RefreshColours();
        setVisible(true);
        mOpen = true;
    }
    else
    {
        UnhighlightSelected();
        setVisible(false);
        mOpen = false;
    }
    repaint();
}

void SearchResultDialog::RefreshColours()
{
    const SearchFilters& filters = mController.GetSearchFilters();
    for (std::size_t i = 0; i < mSuggestions.size(); ++i)
    {
        SearchResultComponent* suggestion = mSuggestions[i];
        if (mSelection.has_value() && *mSelection == i)
            suggestion->mBackgroundColour = suggestion->GetHoverColour();
        else
        {
            const bool active = filters.Contains(suggestion->mFilter.mCategory, suggestion->GetText());
            suggestion->SetTextColour(active ? mActiveItemTextColour : mItemTextColour);
            suggestion->mBackgroundColour = mItemBackgroundColour;
        }
        suggestion->repaint();
    }
}

void SearchResultDialog::UnhighlightSelected()
{
    if (mSelection.has_value() && *mSelection < mSuggestions.size())
        mSuggestions[*mSelection]->SetTextColour(GetTextColour());
}

void SearchResultDialog::CloseDialog()
{
    UnhighlightSelected();
    setVisible(false);
    mOpen = false;
}

void SearchResultDialog::UpdateLayout()
{
    CloseDialog();
    SmartComponent::UpdateLayout();
}

void SearchResultDialog::Close() { CloseDialog(); }

std::size_t SearchResultDialog::CountInSection(int section) const
{
    return static_cast<std::size_t>(mResults[static_cast<std::size_t>(section)]->getNumChildComponents());
}

int SearchResultDialog::SectionOf(std::size_t index) const
{
    std::size_t first = 0;
    for (int section = 0; section < kSectionCount; ++section)
    {
        const std::size_t count = CountInSection(section);
        if (index < first + count)
            return section;
        first += count;
    }
    return kNoSection;
}

int SearchResultDialog::GetSelectedSection() const
{
    return mSelection.has_value() ? SectionOf(*mSelection) : kNoSection;
}

void SearchResultDialog::FocusSuggestion(std::size_t index)
{
    if (index >= mSuggestions.size())
        return;
    mSelection = index;
    mSuggestions[index]->grabKeyboardFocus();
}

void SearchResultDialog::MoveDown()
{
    if (!mSelection.has_value())
    {
        if (!mSuggestions.empty())
            FocusSuggestion(0);
        return;
    }
    const int section = GetSelectedSection();
    if (section >= kSectionCount - 1)
        return;
    std::size_t index = *mSelection;
    while (index + 1 < mSuggestions.size() && SectionOf(index + 1) == section)
        ++index;
    if (index + 1 < mSuggestions.size())
        ++index;
    FocusSuggestion(index);
}

bool SearchResultDialog::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("SearchResultDialog::keyPressed", DatabaseCaller::kUser, true, [&] {
        const int code = key.getKeyCode();
        const bool plain = PresetText::HasNoModifiers(key);
        const auto focusBar = [this] {
            if (mSearchBar != nullptr)
                mSearchBar->grabKeyboardFocus();
        };
        if (plain && mOpen && code == juce::KeyPress::upKey)
        {
            if (!mSelection.has_value())
            {
                focusBar();
                return true;
            }
            const int section = GetSelectedSection();
            if (section == 0 || *mSelection == 0)
            {
                mSelection.reset();
                focusBar();
                RefreshColours();
                return true;
            }
            std::size_t index = *mSelection;
            while (index > 0 && SectionOf(index - 1) == section)
                --index;
            if (index == 0)
            {
                mSelection.reset();
                focusBar();
                RefreshColours();
                return true;
            }
            // The last suggestion of the previous section: go to that section's first one.
            const int previous = SectionOf(index - 1);
            const std::size_t count = CountInSection(previous);
            if (index - 1 + 1 >= count)
                FocusSuggestion(index - count);
            else
                mSelection.reset();
            RefreshColours();
            return true;
        }
        if (plain && mOpen && code == juce::KeyPress::downKey)
        {
            MoveDown();
            RefreshColours();
            return true;
        }
        if (plain && mOpen && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
        {
            if (mSelection.has_value() && !mSuggestions.empty())
            {
                const bool left = code == juce::KeyPress::leftKey;
                std::size_t index = *mSelection;
                do
                {
                    if (left ? index == 0 : index + 1 >= mSuggestions.size())
                        break;
                    index = left ? index - 1 : index + 1;
                } while (mSuggestions[index]->getRight() > getWidth());
                FocusSuggestion(index);
            }
            RefreshColours();
            return true;
        }
        if (code == juce::KeyPress::tabKey && plain)
            return SmartComponent::keyPressed(key);
        return mSearchBar != nullptr && mSearchBar->keyPressed(key);
    });
}

void SearchResultDialog::focusLost(FocusChangeType cause)
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || !isParentOf(focused))
    {
        CloseDialog();
        mSelection.reset();
        RefreshColours();
    }
    SmartComponent::focusLost(cause);
}
} // namespace Korvane::JuceKorvaneLib
