// PresetBrowserModel: the order of the results, the database, the shuffle and the loaded list.

#include "PresetBrowser/controller/PresetBrowserModel.h"

#include "PresetBrowser/database/PresetDatabase.h"

#include <algorithm>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
PresetBrowserModel::PresetBrowserModel()
{
    mLoadedList.reserve(3);
}

void PresetBrowserModel::KeepPrimarySortAsSecondary()
{
    mSecondarySortColumn = mSortColumn;
    mSecondarySortDescending = mSortDescending;
}

void PresetBrowserModel::SortBy(int32_t column, bool descending)
{
    const bool byName = mSortColumn == 1 || mSortColumn == 6;
    if ((column == 1) != byName)
        KeepPrimarySortAsSecondary();
    mSortColumn = column;
    mSortDescending = descending;
}

void PresetBrowserModel::ChangeThirdColumnSort(int32_t code)
{
    if (IsThirdColumnSort(mSortColumn))
        mSortColumn = code;
    else if (IsThirdColumnSort(mSecondarySortColumn))
        mSecondarySortColumn = code;
}

void PresetBrowserModel::SetFeaturedFirst(bool on)
{
    if (on && mSortColumn != 1 && mSortColumn != 6)
    {
        KeepPrimarySortAsSecondary();
        mSortColumn = 1;
        mSortDescending = false;
    }
    mFeaturedFirst = on;
}

void PresetBrowserModel::OpenDatabase(const std::string& path)
{
    mDatabasePath = path;
    if (!path.empty())
        mDatabase = std::make_unique<PresetDatabase>(path);
}

void PresetBrowserModel::ShuffleRows(std::vector<PresetResultRow>& rows, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i + 1 < end; ++i)
    {
        std::uniform_int_distribution<std::size_t> draw(0, end - i - 1);
        if (const std::size_t d = draw(mShuffleGenerator); d != 0)
            std::swap(rows[i], rows[i + d]);
    }
}

void PresetBrowserModel::FollowLoadedList(const std::string& path)
{
    const auto loaded =
        std::find_if(mLoadedList.begin(), mLoadedList.end(), [&](const auto& entry) { return entry.second == path; });
    mLoadedListIndex = loaded == mLoadedList.end() ? -1 : static_cast<int32_t>(loaded - mLoadedList.begin());
}
} // namespace Korvane::JuceKorvaneLib
