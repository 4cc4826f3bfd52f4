#pragma once
// The header bar above a result list: title band, column titles, sort buttons and key menus.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/lists/ResultList.h"

#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Says which column sorts the list, in which direction, and which key of a column was chosen.
/// Column children are named "<header> Sort Button <n>", "<header> Sel Button <n>" and
/// "<header> Header Component <n>" (n from 1). A click on the active column's sort button or
/// title flips its direction; on another column's, it becomes active (a title also tells the key
/// it shows as chosen). A key menu (two keys or
/// more) opens without blocking; its answer reaches the header only while it exists. Message
/// thread only.
class ResultListHeader : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    /// The icon-font glyphs of the two sort directions (UTF-8).
    static constexpr const char* kSortUpGlyph = "\xEF\x83\x98";
    static constexpr const char* kSortDownGlyph = "\xEF\x83\x97";

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnColumnValueChosen(int column, int valueIndex, bool flag) = 0;
        virtual void OnSortChanged(int column, int selectedValue, bool sortState) = 0;
    };

    ResultListHeader(const std::string& name, const SResultListInfos& infos);
    ~ResultListHeader() override;

    void AddHeaderListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveHeaderListener(IListener* listener) { mListeners.erase(listener); }

    void SetActiveColumn(int column);
    std::size_t GetActiveColumn() const { return mActiveColumn; }
    /// The column's direction, its glyph, the column made active, and the listeners told.
    void SetSortState(int column, bool state);
    /// The choice of key `chosen` (from 1; 0 dismissed) in column `column`'s menu.
    void ApplyMenuChoice(int column, int chosen);
    std::vector<SResultListColumn>& GetColumns() { return mColumns; }
    const std::vector<SResultListColumn>& GetColumns() const { return mColumns; }
    static const char* SortGlyph(bool state) { return state ? kSortUpGlyph : kSortDownGlyph; }

    /// Calls `f` with each header listener (on a copy of the set).
    template <typename F>
    void ForEachHeaderListener(F&& f)
    {
        for (IListener* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
            f(listener);
    }
    float GetPaddingFraction() const { return mPadding; }

    std::string mTitleText;
    std::string mInfoText;
    bool mDisplayTitle = true;

    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

private:
    void NotifySortChanged(std::size_t column);
    void NotifyValueChosen(std::size_t column, int value);
    void OpenKeyMenu(std::size_t column);

    std::set<IListener*> mListeners;
    bool mLoaded = false;
    juce::Colour mTitleColour, mHeaderColour, mBarColour, mTextActiveColour, mTextGreyColour;
    std::string mTitleFontName;
    std::string mFontName;
    float mTitleFontSize;
    float mFontSize;
    float mScrollbarWidth;
    float mPadding;
    std::size_t mActiveColumn = 0;
    std::vector<SResultListColumn> mColumns;
};
} // namespace Korvane::JuceKorvaneLib
