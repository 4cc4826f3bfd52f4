#include "widgets/samplebrowser/SampleBrowserList.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"
#include "widgets/samplebrowser/NewSampleList.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kPopupListGuard = "sample list";
constexpr const char* kPopupFactoryLogo = "\xEE\xA4\x80"; // U+E900
} // namespace

std::string SampleBrowserItem::TextOf(const std::string& name, bool showExtensions)
{
    const std::string file = fs::path(name).filename().string();
    if (showExtensions || file == "." || file == "..")
        return file;
    const std::size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

SampleBrowserItem::SampleBrowserItem(const std::string& name, bool factory, bool showLogo, const SampleItemStyle& style,
                                     bool additional, bool soundDesign, SampleBrowserList* container)
    : NewSampleBrowserItem(name, TextOf(name, style.showExtensions), factory, additional, !factory || soundDesign,
                           container),
      mAdditional(additional)
{
    mEllipsize = true;
    if (factory && showLogo)
    {
        SetIconWidthRatio(0.9f);
        SetIcon(kPopupFactoryLogo);
    }
}

void SampleBrowserItem::onGroupMouseEnter(const juce::MouseEvent& event)
{
    NewSampleBrowserItem::onGroupMouseEnter(event);
    if (hasKeyboardFocus(false))
        return;
    mSavedWantsFocus = getWantsKeyboardFocus() && isEnabled();
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void SampleBrowserItem::focusLost(FocusChangeType cause)
{
    setWantsKeyboardFocus(mSavedWantsFocus);
    NewSampleBrowserItem::focusLost(cause);
}

SampleBrowserList::SampleBrowserList(const std::string& name, DeclarativeUI::SShared& shared)
    : NewSampleBrowserList(name, shared)
{
    // A selection shows in the text and border colours only.
    mSelectionKeepsBackground = true;
    RegisterSignalImpl("IsAdditionalElementClick");
}

bool SampleBrowserList::RegisterSignalImpl(const std::string& name)
{
    if (name != "IsAdditionalElementClick")
        return NewSampleBrowserList::RegisterSignalImpl(name);
    if (!mAdditionalClick)
        mAdditionalClick = std::make_unique<DeclarativeUI::IntSignal>();
    RegisterSignal(name, DeclarativeUI::e_void_int, mAdditionalClick.get());
    return true;
}

void SampleBrowserList::SetFolder(const std::string& path, bool force, bool first, bool second)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return; // a folder that went keeps what is shown
    mFirst = first;
    mSecond = second;
    NewSampleBrowserList::SetFolder(path, force);
}

std::string SampleBrowserList::SelectionKey(const NewSampleBrowserItem& row) const
{
    // The same name the row shows: the browser names its sample without one extension.
    return SampleBrowserItem::TextOf(row.GetComponentName(), GetItemStyle().showExtensions);
}

bool SampleBrowserList::IsSoundDesignMode() const
{
    return mShared.mPresetManager != nullptr && mShared.mPresetManager->IsSoundDesignMode();
}

void SampleBrowserList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    auto* row = dynamic_cast<SampleBrowserItem*>(component);
    if (row == nullptr || row->GetComponentName() == GetSelectedName())
        return;
    RunWidgetGuarded(kPopupListGuard, GetComponentName(), "click", [&] {
        if (!row->GetComponentName().empty() && mAdditionalClick)
            (*mAdditionalClick)(row->GetComponentName() == mAdditionalElementName ? 1 : 0);
        SelectItem(row);
    });
}

void SampleBrowserList::ChooseRow(std::size_t index)
{
    SelectItem(GetRow(index));
    SetSelectedIndex(index);
}

bool SampleBrowserList::HandleArrow(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code != juce::KeyPress::downKey && code != juce::KeyPress::upKey)
        return false;
    const std::size_t n = GetItemCount();
    // A stale index (the rows were re-read) counts as no selection.
    const std::size_t i = GetSelectedIndex() < n ? GetSelectedIndex() : kNone;
    if (n == 0)
        return true;
    if (i == kNone)
        ChooseRow(0);
    else if (code == juce::KeyPress::downKey)
        ChooseRow((i + 1) % n);
    else if (i > 0)
        ChooseRow(i - 1);
    return true;
}

void SampleBrowserList::AfterChoice(const std::string& name)
{
    // The owner may have re-read the rows: the row is looked for again by its name.
    if (NewSampleBrowserItem* row = FindItem(name))
        ScrollRowIntoView(*row);
    GrabFocusForList();
}

// ---- Bank list --------------------------------------------------------------------------------

SampleBankList::SampleBankList(const std::string& name, DeclarativeUI::SShared& shared) : SampleBrowserList(name, shared)
{
}

std::unique_ptr<SampleBankList> SampleBankList::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    auto list = std::make_unique<SampleBankList>(name, shared);
    list->ReadListAttributes(node);
    const auto& strings = shared.mStringConstants;
    list->mIgnore = SampleBankFiles::SplitPieces(XMLUtils::GetAttributeString("ignore-banks", &node, nullptr, strings), ',', false);
    list->mSampleType = XMLUtils::GetAttributeString("sample-type", &node, nullptr, strings, "sample");
    list->mAdditionalElementName = XMLUtils::GetAttributeString("additional-element-name", &node, nullptr, strings);
    return list;
}

void SampleBankList::FillItems(bool, bool)
{
    const bool soundDesign = IsSoundDesignMode();
    std::size_t factoryRows = 0;
    if (mShowFactory)
    {
        std::vector<std::string> names;
        const std::string factory = SampleBankFiles::GroupFolder(GetFolder(), true, mBankSubfolder);
        std::error_code ec;
        if (fs::exists(factory, ec))
            names = SampleBankFiles::ListBankFolders(factory, mIgnore);
        if (!mAdditionalElementName.empty())
            names.insert(names.begin(), mAdditionalElementName);
        // Factory rows have no container: nothing removes them from here.
        for (const std::string& bank : names)
            AddRow(std::make_unique<SampleBrowserItem>(bank, true, true, GetItemStyle(), false, soundDesign, nullptr));
        factoryRows = names.size();
    }
    if (!mShowUser)
        return;
    // The user group and the default user bank are made when missing (ReadBanks logs failures).
    for (const auto& bank : SampleBankFiles::ReadBanks(GetFolder(), mBankSubfolder, mDefaultUserBank, mIgnore))
    {
        if (bank.factory)
            continue;
        auto row = std::make_unique<SampleBrowserItem>(bank.name, bank.isDefault, false, GetItemStyle(), false,
                                                       soundDesign, this);
        if (bank.isDefault)
            InsertRow(factoryRows, std::move(row));
        else
            AddRow(std::move(row));
    }
}

int SampleBankList::LayoutItems()
{
    const int w = getWidth();
    const int h = static_cast<int>(std::trunc(0.17f * static_cast<float>(w)));
    const int gap = static_cast<int>(std::trunc(static_cast<float>(h) * 0.2f));
    const int rowWidth = static_cast<int>(std::trunc(0.916f * static_cast<float>(w)));
    return LayoutRows(h, gap, w - rowWidth);
}

void SampleBankList::SelectItem(SampleBrowserItem* row)
{
    if (row == nullptr)
        return;
    const std::string name = row->GetComponentName();
    if (mOwner != nullptr)
    {
        mOwner->onBankSelected(name, row->IsFactory() && name != mDefaultUserBank);
        SelectByName(name);
    }
    AfterChoice(name);
}

void SampleBankList::RemoveItem(const std::string& name)
{
    if (mOwner != nullptr)
        mOwner->onBankRemoved(name);
}

std::string SampleBankList::GetRemoveConfirmationText(const std::string& name) const
{
    return "Are you sure you want to delete bank " + name + " ? All presets using " + mSampleType +
           "s coming from this bank will be affected.\nIf any " + mSampleType +
           "s of this bank were used in the current preset, they will be removed from their slots.";
}

bool SampleBankList::keyPressed(const juce::KeyPress& key)
{
    bool handled = false;
    RunWidgetGuarded(kPopupListGuard, GetComponentName(), "key", [&] {
        if (key.getKeyCode() == juce::KeyPress::rightKey)
        {
            handled = true;
            if (mOwner != nullptr)
                mOwner->onRightKeyPressed();
            return;
        }
        handled = HandleArrow(key);
    });
    return handled;
}

// ---- Sample list ------------------------------------------------------------------------------

SampleList::SampleList(const std::string& name, DeclarativeUI::SShared& shared) : SampleBrowserList(name, shared)
{
    // Samples are named as the browser names them: without their extension, from the first fill.
    ItemStyle().showExtensions = false;
}

std::unique_ptr<SampleList> SampleList::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    auto list = std::make_unique<SampleList>(name, shared);
    list->ReadListAttributes(node);
    if (list->GetItemHeightAttribute() <= 0.0f)
        list->SetItemHeight(30.0f);
    const auto& strings = shared.mStringConstants;
    // Separators in a row count as one here: no empty extension (files without one) creeps in.
    for (std::string& ext :
         NewSampleList::ParseWildcard(XMLUtils::GetAttributeString("wildcard", &node, nullptr, strings, "*.wav")))
        if (!ext.empty())
            list->mExtensions.push_back(std::move(ext));
    list->mSampleType = XMLUtils::GetAttributeString("sample-type", &node, nullptr, strings, "sample");
    return list;
}

void SampleList::FillItems(bool factory, bool withDefault)
{
    const bool soundDesign = IsSoundDesignMode();
    if (withDefault)
        AddRow(std::make_unique<SampleBrowserItem>(mDefaultSampleName, true, false, GetItemStyle(), true, soundDesign,
                                                   nullptr));
    for (const std::string& path : NewSampleList::ListSamples(GetFolder(), mExtensions))
        AddRow(std::make_unique<SampleBrowserItem>(path, factory, false, GetItemStyle(), false, soundDesign, this));
}

int SampleList::LayoutItems()
{
    const int w = getWidth();
    const int h = static_cast<int>(std::trunc(ItemHeight(30.0f)));
    const int rowWidth = static_cast<int>(std::trunc(0.969f * static_cast<float>(w)));
    LayoutRows(h, 0, w - rowWidth);
    return h * static_cast<int>(GetItemCount() + 1);
}

void SampleList::SelectItem(SampleBrowserItem* row)
{
    if (row == nullptr)
        return;
    // The owner highlights the row once it took the sample over.
    const std::string name = row->GetComponentName();
    if (mOwner != nullptr)
        mOwner->onSampleSelected(name, row->IsAdditional());
    AfterChoice(name);
}

void SampleList::RemoveItem(const std::string& name)
{
    if (mOwner != nullptr)
        mOwner->onSampleRemoved(name);
}

std::string SampleList::GetRemoveConfirmationText(const std::string& name) const
{
    const std::string stem = SampleBrowserItem::TextOf(name, false);
    return "Are you sure you want to delete " + mSampleType + " " + stem + " ? This will affect all presets using this " +
           mSampleType + ".\nIf this " + mSampleType + " was used in the current preset, it will be removed as well.";
}

bool SampleList::keyPressed(const juce::KeyPress& key)
{
    bool handled = false;
    RunWidgetGuarded(kPopupListGuard, GetComponentName(), "key", [&] {
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::leftKey)
        {
            handled = true;
            if (mOwner != nullptr)
                mOwner->onLeftKeyPressed();
            return;
        }
        if (code == juce::KeyPress::returnKey)
        {
            handled = true;
            if (mOwner != nullptr && GetSelectedIndex() < GetItemCount())
                mOwner->onSampleConfirmed(GetSelectedName());
            return;
        }
        handled = HandleArrow(key);
    });
    return handled;
}

void SampleList::onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mOwner == nullptr || component == nullptr)
        return;
    RunWidgetGuarded(kPopupListGuard, GetComponentName(), "double click",
                     [&] { mOwner->onSampleConfirmed(component->GetComponentName()); });
}

void SampleList::PaintContent(juce::Graphics& g)
{
    const std::size_t n = GetItemCount();
    if (n == 0)
        return;
    const juce::Colour normal = GetTextColour().withAlpha(static_cast<juce::uint8>(0x1A));
    const juce::Colour selected = GetSelectedTextColour();
    // The list's own border thickness in pixels, whether or not its border is drawn.
    float thickness = mBorderThickness;
    if (mBorderResize && mBorderThickness != 0.0f && mWidth != 0)
        thickness = std::max(0.1f, mBorderThickness * static_cast<float>(mWidth) * mRelW);
    const int t = static_cast<int>(thickness);
    const std::size_t s = GetSelectedIndex();
    for (std::size_t i = 0; i < n; ++i)
    {
        const NewSampleBrowserItem* row = GetItem(i);
        g.setColour(i == s || (i > 0 && i - 1 == s) ? selected : normal);
        g.fillRect(row->getX(), row->getY(), row->getWidth(), t);
    }
    const NewSampleBrowserItem* last = GetItem(n - 1);
    g.setColour(n - 1 == s ? selected : normal);
    g.fillRect(last->getX(), last->getBottom(), last->getWidth(), t);
}
} // namespace Korvane::JuceKorvaneLib
