#include "widgets/samplebrowser/SampleFolderExplorer.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;

SampleFolderExplorer::SampleFolderExplorer(const std::string& name, DeclarativeUI::SShared& shared)
    : NewSampleList(name, shared)
{
}

std::unique_ptr<SampleFolderExplorer> SampleFolderExplorer::Create(const rapidxml::xml_node<char>& node,
                                                                   const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    auto explorer = std::make_unique<SampleFolderExplorer>(name, shared);
    explorer->ReadSampleListAttributes(node);
    explorer->mFolderItemOffsetX = static_cast<float>(XMLUtils::ReadDoubleAttribute(
        "folder-item-offsetx", &node, nullptr, shared.mNumericConstants, 20.0, std::numeric_limits<double>::max()));
    return explorer;
}

std::size_t SampleFolderExplorer::InsertFolderEntries(const std::string& folder, std::size_t position,
                                                      std::size_t depth, bool factory)
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);
        if (statusError)
            continue;
        if (fs::is_directory(status))
            folders.push_back(it->path().string());
        else if (SampleBankFiles::HasSampleExtension(it->path().string(), GetExtensions()))
            files.push_back(it->path().string());
    }
    if (ec)
        KLOG("sample", kLogError, "Cannot read the sample folder ", SampleBankFiles::QuotePath(folder), ": ", ec.message());
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    std::size_t at = position;
    for (const std::string& path : folders)
    {
        NewSampleBrowserItem* row = InsertRow(at++, MakeSampleRow(path, fs::path(path).filename().string(), factory));
        row->mFolder = true;
        row->mDepth = depth;
        row->SetIcon(kClosedFolderGlyph);
    }
    for (const std::string& path : files)
    {
        NewSampleBrowserItem* row = InsertRow(at++, MakeSampleRow(path, fs::path(path).stem().string(), factory));
        row->mDepth = depth;
    }
    return at - position;
}

void SampleFolderExplorer::FillItems()
{
    InsertFolderEntries(GetFolder(), 0, 0, FactoryItems());
    // The remembered branch opens again, outermost first; a folder gone ends it.
    std::size_t k = 0;
    for (std::size_t i = 0; i < GetItemCount() && k < mOpenFolders.size(); ++i)
    {
        NewSampleBrowserItem* row = GetItem(i);
        if (row->mFolder && row->mDepth == k && fs::path(row->GetComponentName()).filename() == mOpenFolders[k])
        {
            row->mExpanded = true;
            row->SetIcon(kOpenFolderGlyph);
            InsertFolderEntries(row->GetComponentName(), i + 1, row->mDepth + 1, false);
            ++k;
        }
    }
    if (mCurrentIndex != kNone && mCurrentIndex >= GetItemCount())
        mCurrentIndex = kNone;
}

int SampleFolderExplorer::LayoutItems()
{
    const int height = NewSampleList::LayoutItems();
    for (std::size_t i = 0; i < GetItemCount(); ++i)
    {
        NewSampleBrowserItem* row = GetItem(i);
        const int indent = static_cast<int>(static_cast<float>(row->mDepth) * mFolderItemOffsetX);
        const auto bounds = row->getBounds();
        row->setBounds(indent, bounds.getY(), std::max(bounds.getWidth() - indent, 0), bounds.getHeight());
        row->UpdateLayout();
    }
    return height;
}

void SampleFolderExplorer::Relayout()
{
    const int height = LayoutItems();
    setSize(getWidth(), height);
    if (!hasKeyboardFocus(false))
        GrabFocusForList();
}

void SampleFolderExplorer::Expand(std::size_t index)
{
    NewSampleBrowserItem* row = GetItem(index);
    InsertFolderEntries(row->GetComponentName(), index + 1, row->mDepth + 1, false);
    row->mExpanded = true;
    row->SetIcon(kOpenFolderGlyph);
}

void SampleFolderExplorer::Collapse(std::size_t index)
{
    NewSampleBrowserItem* row = GetItem(index);
    const std::size_t depth = row->mDepth;
    while (index + 1 < GetItemCount() && GetItem(index + 1)->mDepth > depth)
        RemoveRow(index + 1);
    row->mExpanded = false;
    row->SetIcon(kClosedFolderGlyph);
}

void SampleFolderExplorer::Toggle(NewSampleBrowserItem* row)
{
    std::size_t index = kNone;
    for (std::size_t i = 0; i < GetItemCount(); ++i)
        if (GetItem(i) == row)
        {
            index = i;
            break;
        }
    if (index == kNone)
        return;
    // The branch from the shown folder down to this one, compared by path components.
    mOpenFolders.clear();
    const fs::path base = fs::path(GetFolder()).lexically_normal();
    const fs::path relative = fs::path(row->GetComponentName()).lexically_normal().lexically_relative(base);
    for (const auto& part : relative)
        if (!part.empty() && part != ".")
            mOpenFolders.push_back(part.string());
    // The loaded and cued positions below the folder follow the rows that move.
    const std::size_t before = GetItemCount();
    if (row->mExpanded)
    {
        if (!mOpenFolders.empty())
            mOpenFolders.pop_back();
        Collapse(index);
    }
    else
        Expand(index);
    const std::size_t after = GetItemCount();
    auto shift = [&](std::size_t position) {
        if (position == kNone || position <= index)
            return position;
        if (after >= before)
            return position + (after - before);
        // A position among the rows taken away is gone with them.
        return position < index + 1 + (before - after) ? kNone : position - (before - after);
    };
    mCurrentIndex = index;
    SetSelectedIndex(shift(GetSelectedIndex()));
    SetCuedIndex(shift(GetCuedIndex()));
    Relayout();
}

void SampleFolderExplorer::ActivateSample(NewSampleBrowserItem* row, bool load)
{
    if (row == nullptr)
        return;
    for (std::size_t i = 0; i < GetItemCount(); ++i)
        if (GetItem(i)->GetComponentName() == row->GetComponentName())
        {
            mCurrentIndex = i;
            break;
        }
    if (row->mFolder)
        Toggle(row);
    else
        NewSampleList::ActivateSample(row, load);
}

bool SampleFolderExplorer::keyPressed(const juce::KeyPress& key)
{
    const std::size_t n = GetItemCount();
    const std::size_t c = mCurrentIndex;
    if (c == kNone || c >= n)
        return false;
    NewSampleBrowserItem* row = GetItem(c);
    const int code = key.getKeyCode();
    auto cueAt = [&](std::size_t index) {
        mCurrentIndex = index;
        NewSampleBrowserItem* target = GetItem(index);
        if (!target->mFolder && GetOwner() != nullptr)
            GetOwner()->OnSampleCued(target->GetComponentName(), target->mDepth);
    };
    auto fileAtCue = [&] { return GetCuedIndex() == kNone ? std::size_t(0) : GetCuedIndex() % n; };
    if (code == juce::KeyPress::returnKey)
    {
        if (row->mFolder)
            ActivateSample(row, true);
        else
        {
            const std::size_t index = fileAtCue();
            ActivateSample(GetItem(index), true);
            SetSelectedIndex(index);
        }
    }
    else if (code == juce::KeyPress::upKey)
    {
        if (c > 0)
            cueAt(c - 1);
    }
    else if (code == juce::KeyPress::downKey)
    {
        if (c + 1 < n)
            cueAt(c + 1);
    }
    else if (code == juce::KeyPress::leftKey)
    {
        if (row->mDepth == 0)
        {
            if (GetOwner() != nullptr)
                GetOwner()->OnFocusBankList();
        }
        else if (row->mFolder && row->mExpanded)
            ActivateSample(row, true);
    }
    else if (code == juce::KeyPress::rightKey)
    {
        if (!row->mFolder)
        {
            const std::size_t index = fileAtCue();
            ActivateSample(GetItem(index), false);
            SetCuedIndex(index);
        }
        else if (!row->mExpanded)
            ActivateSample(row, true);
    }
    else
        return false;
    if (mCurrentIndex != c && c < GetItemCount())
        GetItem(c)->SetBorderColour(mBorderColour);
    if (NewSampleBrowserItem* current = GetItem(mCurrentIndex))
    {
        current->SetBorderColour(SelectedBorderColour());
        current->repaint();
    }
    return true;
}
} // namespace Korvane::JuceKorvaneLib
