#include "PresetBrowser/controller/SearchFilters.h"

#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/filters/SimpleFilledComponent.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
namespace
{
using Category = SearchFilters::FiltersCategories;

constexpr std::array<const char*, SearchFilters::kCategoryCount> kDisplayNames {
    "Instrument", "Type", "Subtype", "Style", "Bank", "Designer", "Artist"};
constexpr std::array<const char*, SearchFilters::kCategoryCount> kTables {
    "Variations", "Types_V2", "Subtypes_V2", "Characteristics", "Packs", "Sound_Designers", "Artists"};
constexpr std::array<const char*, SearchFilters::kCategoryCount> kColumns {
    "instrument_id", "type_v2", "subtype_v2", "characteristic_key", "pack", "sound_designer", "artist"};
constexpr std::array<const char*, SearchFilters::kCategoryCount> kSpokenWords {
    "instrument", "type", "sub-type", "style", "bank", "designer", "artist"};

std::size_t CategoryIndex(Category category) { return static_cast<std::size_t>(category); }

SmartFilledController* ControllerOfCategory(Category category, PresetBrowserController& browser)
{
    switch (category)
    {
    case Category::Instrument:
        return &browser.GetVariationsController();
    case Category::Type:
        return &browser.GetTypesController();
    case Category::Subtype:
        return &browser.GetSubtypesController();
    case Category::Style:
        return &browser.GetCharacteristicsController();
    case Category::Bank:
        return &browser.GetPacksController();
    case Category::Designer:
        return &browser.GetDesignersController();
    case Category::Artist:
        return &browser.GetArtistsController();
    }
    return nullptr;
}

SimpleFilledComponent* ListOf(ISmartFilledView* view) { return dynamic_cast<SimpleFilledComponent*>(view); }

ISmartFilledView* FirstView(const SmartFilledController& controller)
{
    return controller.mViews.empty() ? nullptr : controller.mViews.front();
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}
} // namespace

SearchFilters::Filter::Filter(FiltersCategories category, std::string value, PresetBrowserController* controller)
    : mCategory(category), mValue(std::move(value)), mController(controller)
{
    if (static_cast<int32_t>(category) < 0 || static_cast<int32_t>(category) >= kCategoryCount)
        throw std::runtime_error("Filter callback not found");
    mCallback = [category](const std::string& filterValue, PresetBrowserController* browser) {
        if (browser == nullptr)
            return;
        if (SmartFilledController* controller = ControllerOfCategory(category, *browser))
            controller->SetItemSelected(filterValue, true, true, true);
    };
}

const char* SearchFilters::GetDisplayName(FiltersCategories category) { return kDisplayNames.at(CategoryIndex(category)); }
const char* SearchFilters::GetTableName(FiltersCategories category) { return kTables.at(CategoryIndex(category)); }
const char* SearchFilters::GetColumnName(FiltersCategories category) { return kColumns.at(CategoryIndex(category)); }

const char* SearchFilters::GetSpokenWord(int32_t category)
{
    if (category < 0 || category >= kCategoryCount)
        return "unknown category";
    return kSpokenWords[static_cast<std::size_t>(category)];
}

void SearchFilters::SetActiveFiltersBar(SimpleFilledComponent* bar) { mActiveFiltersBar = bar; }

SimpleFilledComponent* SearchFilters::GetActiveFiltersBar() const
{
    return dynamic_cast<SimpleFilledComponent*>(mActiveFiltersBar.getComponent());
}

bool SearchFilters::Contains(FiltersCategories category, const std::string& value) const
{
    return std::any_of(mFilters.begin(), mFilters.end(),
                       [&](const Filter& filter) { return filter.mCategory == category && filter.mValue == value; });
}

void SearchFilters::UpdateFromBrowser()
{
    if (mController == nullptr)
        return;
    PresetBrowserController& browser = *mController;
    UpdateCategory(FirstView(browser.GetTypesController()), Category::Type);
    {
        // Copied: a callback may make the browser bind other views. The subtypes show in the
        // lists of their types or in one list of the chosen types' subtypes (the library page's).
        const auto subtypeViews = browser.GetSubtypesController().mTypeViews;
        for (const auto& entry : subtypeViews)
            UpdateCategory(entry.second, Category::Subtype);
        UpdateCategory(FirstView(browser.GetSubtypesController()), Category::Subtype);
    }
    if (browser.IsVariationFilterInUse())
        UpdateCategory(FirstView(browser.GetVariationsController()), Category::Instrument);
    {
        const auto styleViews = browser.GetCharacteristicsController().mTypeViews;
        for (const auto& entry : styleViews)
            UpdateCategory(entry.second, Category::Style);
    }
    UpdateCategory(FirstView(browser.GetPacksController()), Category::Bank);
    UpdateCategory(FirstView(browser.GetDesignersController()), Category::Designer);
    UpdateCategory(FirstView(browser.GetArtistsController()), Category::Artist);

    ShowOnBar();
}

void SearchFilters::ShowOnBar()
{
    if (SimpleFilledComponent* bar = GetActiveFiltersBar())
    {
        std::vector<std::string> texts;
        texts.reserve(mFilters.size());
        for (const Filter& filter : mFilters)
            texts.push_back(filter.mValue);
        bar->FillWithNameSnapshot(std::make_shared<const std::vector<std::string>>(std::move(texts)), false, true);
    }
}

void SearchFilters::BindActiveFiltersBar(ActiveFiltersComponent* bar)
{
    if (auto* previous = dynamic_cast<ActiveFiltersComponent*>(mActiveFiltersBar.getComponent());
        previous != nullptr && previous != bar)
        previous->mRemoveFilter = nullptr;
    SetActiveFiltersBar(bar);
    if (bar == nullptr)
        return;
    // The chips are in the filters' order; a chip's item outlives the refill its removal causes
    // (the bar only grows its items).
    bar->mRemoveFilter = [this](std::size_t index) {
        if (index < mFilters.size())
            RemoveFilter(static_cast<int32_t>(index), true);
    };
    ShowOnBar();
}

void SearchFilters::UpdateCategory(ISmartFilledView* view, FiltersCategories category)
{
    SimpleFilledComponent* list = ListOf(view);
    if (list == nullptr)
        return;
    juce::Component::SafePointer<juce::Component> alive(list);
    const std::vector<std::string> selected = list->GetSelectedNames();

    // Callbacks re-enter UpdateFromBrowser and reshape the list: the filters to drop are marked
    // by value and found again before each removal, never by a position taken earlier.
    std::vector<std::string> toRemove;
    bool called = false;
    std::vector<std::string> values;
    for (const Filter& filter : mFilters)
        if (filter.mCategory == category)
            values.push_back(filter.mValue);
    for (const std::string& value : values)
    {
        if (alive == nullptr)
            return;
        if (!Contains(category, value))
            continue;
        const Filter::Callback callback = Filter(category, value, mController).mCallback;
        if (!::Korvane::JuceKorvaneLib::Contains(list->GetNames(), value))
            toRemove.push_back(value);
        else if (list->IsNameSelected(value))
        {
            if (list->IsNameDisabled(value))
            {
                called = true;
                callback(value, mController);
            }
        }
        else if (::Korvane::JuceKorvaneLib::Contains(list->GetSelectedNames(), value))
        {
            called = true;
            callback(value, mController);
        }
        else
            toRemove.push_back(value);
    }
    for (const std::string& value : toRemove)
    {
        const auto found = std::find_if(mFilters.begin(), mFilters.end(), [&](const Filter& filter) {
            return filter.mCategory == category && filter.mValue == value;
        });
        if (found != mFilters.end())
            RemoveFilter(static_cast<int32_t>(found - mFilters.begin()), false);
    }
    if (alive == nullptr)
        return;
    // A callback changed the selection: only the values still selected become filters, and only
    // those the list offers.
    const std::vector<std::string> offered = list->GetNames();
    for (const std::string& text : called ? list->GetSelectedNames() : selected)
        if (!Contains(category, text) && ::Korvane::JuceKorvaneLib::Contains(offered, text))
            mFilters.emplace_back(category, text, mController);
}

void SearchFilters::RemoveFilter(int32_t index, bool apply)
{
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < mFilters.size();
    if (!valid)
        return;
    const std::string value = mFilters[static_cast<std::size_t>(index)].mValue;
    const FiltersCategories category = mFilters[static_cast<std::size_t>(index)].mCategory;
    if (apply)
    {
        const Filter::Callback callback = mFilters[static_cast<std::size_t>(index)].mCallback;
        callback(value, mController);
    }
    // The callback's nested update may have reshaped the list (removed this filter or others
    // before it): the filter is found again by its value, never read at the old index.
    const auto found = std::find_if(mFilters.begin(), mFilters.end(), [&](const Filter& filter) {
        return filter.mCategory == category && filter.mValue == value;
    });
    if (found == mFilters.end())
        return;
    if (mFilters.size() == 1)
    {
        if (mController != nullptr)
            mController->LeaveSubtypeCategory();
        mFilters.clear();
        UpdateFromBrowser();
        return;
    }
    mFilters.erase(found);
}

SqlText SearchFilters::BuildCategoryQuery(FiltersCategories category, const std::string& typedText,
                                          PresetBrowserController* controller)
{
    if (controller == nullptr)
        return {};
    return controller->BuildCategorySearchQuery(typedText, GetTableName(category), GetColumnName(category));
}
} // namespace Korvane::JuceKorvaneLib
