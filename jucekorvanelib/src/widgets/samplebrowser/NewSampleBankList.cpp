#include "widgets/samplebrowser/NewSampleBankList.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
NewSampleBankList::NewSampleBankList(const std::string& name, DeclarativeUI::SShared& shared)
    : NewSampleBrowserList(name, shared)
{
}

std::unique_ptr<NewSampleBankList> NewSampleBankList::Create(const rapidxml::xml_node<char>& node,
                                                             const std::string& name, DeclarativeUI::SShared& shared)
{
    auto list = std::make_unique<NewSampleBankList>(name, shared);
    list->ReadListAttributes(node);
    const std::string ignore = XMLUtils::GetAttributeString("ignore-banks", &node, nullptr, shared.mStringConstants);
    for (std::size_t at = 0; !ignore.empty();)
    {
        const std::size_t comma = ignore.find(',', at);
        list->mIgnore.push_back(ignore.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    list->mSampleType = XMLUtils::GetAttributeString("sample-type", &node, nullptr, shared.mStringConstants, "sample");
    return list;
}

void NewSampleBankList::FillItems()
{
    if (mBankView)
    {
        for (const auto& bank : SampleBankFiles::ReadBanks(GetFolder(), mBankSubfolder, mDefaultUserBank, mIgnore))
        {
            NewSampleBrowserItem* row = AddRow(std::make_unique<NewSampleBrowserItem>(
                bank.name, bank.name, bank.factory, bank.isDefault, !bank.factory, this));
            if (GetItemStyle().displayIcon)
            {
                // Factory banks wear the maker's logo, user banks the user glyph.
                row->SetIconWidthRatio(0.9f);
                row->SetIcon(bank.factory ? "\xEE\xA4\x80" : "\xEE\xAA\x82");
            }
        }
        return;
    }
    // External folders are only taken off the list, never deleted.
    for (const auto& folder : SampleBankFiles::ReadExplorerFolders(GetFolder()))
    {
        const std::string shown = SampleBankFiles::LastName(folder);
        AddRow(std::make_unique<NewSampleBrowserItem>(folder, shown.empty() ? folder : shown, false, false, true, this));
    }
}

int NewSampleBankList::LayoutItems()
{
    const float w = static_cast<float>(getWidth());
    const float h = ItemHeight(w * 0.17f);
    const float g = PaddingY(std::trunc(h) * 0.2f);
    const float m = PaddingX(w * 0.084f);
    return LayoutRows(static_cast<int>(h), static_cast<int>(g), static_cast<int>(m));
}

void NewSampleBankList::ActivateItem(NewSampleBrowserItem* row)
{
    if (row == nullptr)
        return;
    mSelected = row;
    const std::string name = row->GetComponentName();
    if (mOwner != nullptr)
        mOwner->OnBankSelected(name, row->IsFactory());
    // The owner may have re-read the rows: the row is looked for again by its name.
    if (NewSampleBrowserItem* shown = FindItem(name))
        ScrollRowIntoView(*shown);
    GrabFocusForList();
}

void NewSampleBankList::RemoveItem(const std::string& name)
{
    if (mOwner != nullptr)
        mOwner->OnBankRemoved(name);
}

void NewSampleBankList::ForgetItem(NewSampleBrowserItem* row)
{
    if (mSelected == row)
        mSelected = nullptr;
}

void NewSampleBankList::SelectItemByName(const std::string& name)
{
    NewSampleBrowserList::SelectItemByName(name);
    if (NewSampleBrowserItem* row = GetItem(GetSelectedIndex()))
        mSelected = row;
}

std::string NewSampleBankList::GetRemoveConfirmationText(const std::string& name) const
{
    return "Are you sure you want to delete bank " + name + "? All presets using " + mSampleType +
           "s coming from this bank will be affected.\nIf any " + mSampleType +
           "s of this bank were used in the current preset, they will be removed from their slots.";
}

bool NewSampleBankList::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::rightKey)
    {
        if (mOwner != nullptr)
            mOwner->OnEnterSampleList();
        return true;
    }
    const bool down = key.getKeyCode() == juce::KeyPress::downKey;
    if (!down && key.getKeyCode() != juce::KeyPress::upKey)
        return false;
    const std::size_t n = GetItemCount();
    // A stale index (the rows were re-read) counts as no selection.
    const std::size_t i = GetSelectedIndex() < n ? GetSelectedIndex() : kNone;
    if (n == 0 || (!down && i == 0))
        return true;
    const std::size_t next = i == kNone ? 0 : (down ? (i + 1) % n : i - 1);
    ActivateItem(GetItem(next));
    SetSelectedIndex(next);
    return true;
}
} // namespace Korvane::JuceKorvaneLib
