#include "widgets/samplebrowser/NewSampleList.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;

NewSampleList::NewSampleList(const std::string& name, DeclarativeUI::SShared& shared)
    : NewSampleBrowserList(name, shared)
{
}

std::vector<std::string> NewSampleList::ParseWildcard(const std::string& wildcard)
{
    std::string text;
    std::copy_if(wildcard.begin(), wildcard.end(), std::back_inserter(text), [](char c) { return c != '*'; });
    text = SampleBankFiles::LowerAscii(text);
    std::vector<std::string> extensions;
    for (std::size_t at = 0;;)
    {
        const std::size_t semicolon = text.find(';', at);
        extensions.push_back(text.substr(at, semicolon == std::string::npos ? std::string::npos : semicolon - at));
        if (semicolon == std::string::npos)
            return extensions;
        at = semicolon + 1;
    }
}

std::vector<std::string> NewSampleList::ListSamples(const std::string& folder, const std::vector<std::string>& extensions)
{
    std::vector<std::string> paths;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code statusError;
        if (!fs::is_regular_file(it->status(statusError)) || statusError)
            continue;
        const std::string name = it->path().filename().string();
        const std::size_t dot = name.rfind('.');
        const std::string ext = SampleBankFiles::LowerAscii(dot == std::string::npos ? std::string() : name.substr(dot));
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
            paths.push_back(it->path().string());
    }
    if (ec)
        KLOG("sample", kLogError, "Cannot read the sample folder ", SampleBankFiles::QuotePath(folder), ": ", ec.message());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::unique_ptr<NewSampleList> NewSampleList::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    auto list = std::make_unique<NewSampleList>(name, shared);
    list->ReadSampleListAttributes(node);
    return list;
}

void NewSampleList::ReadSampleListAttributes(const rapidxml::xml_node<char>& node)
{
    const auto& strings = mShared.mStringConstants;
    const auto& numbers = mShared.mNumericConstants;
    mExtensions = ParseWildcard(XMLUtils::GetAttributeString("wildcard", &node, nullptr, strings, "*.wav"));
    mUseCueItem = XMLUtils::ReadBoolAttribute("use-cue-item", &node, nullptr, false, numbers);
    mHighlightLastLine = XMLUtils::ReadBoolAttribute("highlight-last-line", &node, nullptr, true, numbers);
    mCloseOnItemDoubleClick = XMLUtils::ReadBoolAttribute("close-on-item-double-click", &node, nullptr, false, numbers);
    ReadListAttributes(node);
    if (!(GetItemHeightAttribute() > 0.0f))
        SetItemHeight(30.0f);
    mSampleType = XMLUtils::GetAttributeString("sample-type", &node, nullptr, strings, "sample");
}

std::unique_ptr<NewSampleBrowserItem> NewSampleList::MakeSampleRow(const std::string& path, const std::string& text,
                                                                   bool factory)
{
    // Factory and external samples are never offered for removal.
    return std::make_unique<NewSampleBrowserItem>(path, text, factory, false, !factory && !mExplorerView, this);
}

void NewSampleList::SetFillFlags(bool factoryItems, bool defaultItemFirst)
{
    mFactoryItems = factoryItems;
    mDefaultItemFirst = defaultItemFirst;
}

void NewSampleList::FillItems()
{
    if (mDefaultItemFirst && !mDefaultSample.empty())
        AddRow(std::make_unique<NewSampleBrowserItem>(mDefaultSample, mDefaultSample, true, true, false, nullptr));
    for (const std::string& path : ListSamples(GetFolder(), mExtensions))
    {
        const std::string file = fs::path(path).filename().string();
        const std::size_t dot = file.rfind('.');
        const std::string stem = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
        NewSampleBrowserItem* row = AddRow(MakeSampleRow(path, stem, mFactoryItems));
        if (GetItemStyle().displayIcon)
        {
            // The glyph is centred in a square of the row height: the text starts past it.
            row->SetIconWidthRatio(0.9f);
            row->SetIcon(GetItemStyle().sampleIcon);
        }
    }
    if (mCuedIndex != kNone && mCuedIndex >= GetItemCount())
        mCuedIndex = kNone;
}

int NewSampleList::LayoutItems()
{
    const float w = static_cast<float>(getWidth());
    const float px = PaddingX(w * 0.031f);
    const int itemH = static_cast<int>(ItemHeight(30.0f));
    const int py = static_cast<int>(PaddingY(0.0f));
    // The content height holds the gaps too, so that the last row is never cut off.
    return LayoutRows(itemH, py, static_cast<int>(px));
}

void NewSampleList::SelectItemByName(const std::string& name, bool cue)
{
    if (name.empty())
    {
        ClearSelection();
        return;
    }
    if (!cue)
    {
        const juce::Colour border = SelectedBorderColour();
        NewSampleBrowserList::SelectItemByName(name);
        if (mUseCueItem)
            for (std::size_t i = 0; i < GetItemCount(); ++i)
                GetItem(i)->SetBorderColour(i == mCuedIndex ? border : mBorderColour);
        return;
    }
    for (std::size_t i = 0; i < GetItemCount(); ++i)
    {
        NewSampleBrowserItem* row = GetItem(i);
        const bool match = row->GetComponentName() == name;
        if (match)
        {
            mCuedName = name;
            mCuedIndex = i;
        }
        row->SetBorderColour(match ? SelectedBorderColour() : mBorderColour);
        row->repaint();
    }
}

void NewSampleList::ActivateSample(NewSampleBrowserItem* row, bool load)
{
    if (row == nullptr)
        return;
    const std::string name = row->GetComponentName();
    if (mOwner != nullptr)
    {
        if (mUseCueItem && !load)
            mOwner->OnSampleCued(name, row->mDepth);
        else
            mOwner->OnSampleSelected(name, row->IsDefault(), row->mDepth);
    }
    // The owner may have re-read the rows: the row is looked for again by its name.
    if (NewSampleBrowserItem* shown = FindItem(name))
        ScrollRowIntoView(*shown);
    GrabFocusForList();
}

void NewSampleList::RemoveItem(const std::string& name)
{
    if (mOwner != nullptr)
        mOwner->OnSampleRemoved(name);
}

bool NewSampleList::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        // The default row stands for the layout's default sample, never for a path.
        if (NewSampleBrowserItem* loaded = GetItem(GetSelectedIndex()); loaded != nullptr && mOwner != nullptr)
            mOwner->OnSampleSelected(loaded->GetComponentName(), loaded->IsDefault(), 0);
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        if (mOwner != nullptr)
            mOwner->OnFocusBankList();
        return true;
    }
    const bool down = code == juce::KeyPress::downKey;
    if (!down && code != juce::KeyPress::upKey)
        return false;
    const std::size_t n = GetItemCount();
    const std::size_t c = mCuedIndex < n ? mCuedIndex : kNone;
    if (n == 0 || (!down && c == 0))
        return true;
    const std::size_t target = c == kNone ? 0 : (down ? (c + 1) % n : c - 1);
    ActivateSample(GetItem(target), false);
    mCuedIndex = target;
    return true;
}

void NewSampleList::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    auto* row = dynamic_cast<NewSampleBrowserItem*>(component);
    if (row == nullptr || mOwner == nullptr)
        return;
    const std::string name = row->GetComponentName();
    if (mUseCueItem)
    {
        mOwner->OnSampleSelected(name, row->IsDefault(), 0);
        mOwner->OnSampleDoubleClicked(name);
    }
    else if (mCloseOnItemDoubleClick)
        mOwner->OnSampleDoubleClicked(name);
}

void NewSampleList::PaintContent(juce::Graphics& g)
{
    const std::size_t n = GetItemCount();
    if (n == 0)
        return;
    const juce::Colour line = GetTextColour().withAlpha(static_cast<uint8_t>(0x1A));
    const int t = mBorder ? static_cast<int>(mBorderThickness) : 0;
    if (t <= 0)
        return;
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto bounds = GetItem(i)->getBounds();
        g.setColour(line);
        g.fillRect(bounds.getX(), bounds.getY(), bounds.getWidth(), t);
    }
    const auto last = GetItem(n - 1)->getBounds();
    const bool lastLoaded = mHighlightLastLine && GetSelectedIndex() == n - 1;
    g.setColour(lastLoaded ? GetItem(n - 1)->GetTextColour() : line);
    g.fillRect(last.getX(), last.getBottom(), last.getWidth(), t);
}

std::string NewSampleList::GetRemoveConfirmationText(const std::string& name) const
{
    const std::string stem = fs::path(name).stem().string();
    return "Are you sure you want to delete " + mSampleType + " " + stem + "? This will affect all presets using this " +
           mSampleType + ".\nIf this " + mSampleType + " was used in the current preset, it will be removed as well.";
}
} // namespace Korvane::JuceKorvaneLib
