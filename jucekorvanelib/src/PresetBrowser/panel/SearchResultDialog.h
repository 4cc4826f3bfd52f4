#pragma once
// The quick search's drop-down ("search-result-dialog"): for the typed text, the matching types,
// subtypes, styles and banks of the library, each a suggestion that toggles its value as a filter.

#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/controller/SearchFilters.h"

#include <rapidxml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;
class SmartSearchBarPresetBrowser;
namespace DeclarativeUI
{
class SShared;
}

/// One suggestion: a filter that can be added.
class SearchResultComponent : public DeclarativeUI::SmartComponent
{
public:
    SearchResultComponent(SearchFilters::FiltersCategories category, const std::string& value,
                          PresetBrowserController* controller, int index, SmartSearchBarPresetBrowser* searchBar);
    /// The press applies the suggestion.
    void mouseDown(const juce::MouseEvent& event) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    SearchFilters::Filter mFilter;
    int mIndex = 0;
    SmartSearchBarPresetBrowser* mSearchBar = nullptr;
};

/// Message thread only; the queries run on the message thread's database connection.
class SearchResultDialog : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kSectionCount = 7;
    /// The highest section index (no suggestion highlighted).
    static constexpr int kNoSection = 7;

    explicit SearchResultDialog(const std::string& name, PresetBrowserController& controller);
    ~SearchResultDialog() override;

    /// Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without
    /// a controller.
    static std::unique_ptr<SearchResultDialog> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared, IPresetManager* presetManager);
    static void Register();

    /// Refreshes the suggestions for the text and shows them at (x, y), `width` wide (or the
    /// dialog's own "search-result-width"); hides the dialog when nothing matches.
    void ShowResults(const std::string& text, int x, int y, int width);
    void MoveDown();
    void CloseDialog();
    void RefreshColours();
    /// The section of the highlight; kNoSection without one.
    int GetSelectedSection() const;
    /// The names of the query of a category (with its limit) for the typed text.
    std::vector<std::string> QueryCategory(SearchFilters::FiltersCategories category, const std::string& text, int limit);

    bool IsOpen() const { return mOpen; }
    void SetOpen(bool open) { mOpen = open; }
    const std::vector<SearchResultComponent*>& GetSuggestions() const { return mSuggestions; }
    std::optional<std::size_t> mSelection;
    SmartSearchBarPresetBrowser* mSearchBar = nullptr;
    int GetVisibleZones() const { return mVisibleZones; }
    SmartComponent* GetResultContainer(int section) const { return mResults[static_cast<std::size_t>(section)]; }
    SmartComponent* GetZone(int section) const { return mZones[static_cast<std::size_t>(section)]; }
    /// Highlights suggestion `index` and gives it the keyboard focus.
    void FocusSuggestion(std::size_t index);
    void ClearSelection() { mSelection.reset(); }

    juce::Colour mItemBackgroundColour {0};
    juce::Colour mItemTextColour {0};
    juce::Colour mActiveItemTextColour {0};
    int mResultWidth = 0;
    int mItemGap = 10;
    int mExtraWidth = 30;
    int mWidthPerByte = 16;
    int mCornerRadius = 10;
    int mItemHeight = 45;
    float mFontHeight = 28.0f;

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void Close() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusLost(FocusChangeType cause) override;

private:
    /// The section a suggestion lies in (by the counts of the containers' children).
    int SectionOf(std::size_t index) const;
    std::size_t CountInSection(int section) const;
    void UnhighlightSelected();

    bool mOpen = false;
    PresetBrowserController& mController;
    std::array<SmartComponent*, kSectionCount> mResults {};
    std::array<SmartComponent*, kSectionCount> mZones {};
    std::vector<SearchResultComponent*> mSuggestions;
    int mVisibleZones = 0;
    int mZoneHeight = 0;
};
} // namespace Korvane::JuceKorvaneLib
