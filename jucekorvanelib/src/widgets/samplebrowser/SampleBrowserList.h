#pragma once
// The lists of the popup sample browser: the list base and its row (over the embedded browser's
// list machinery: rows, the shared look, the confirmation before a removal, keyboard focus), the
// bank list (factory or user banks of the samples root) and the sample list (the sample files of
// one bank). The lists report to their owner, which does every deletion. Message thread only.

#include "DeclarativeUI/SignalTypes.h"
#include "widgets/samplebrowser/NewSampleBrowserList.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class SampleBrowserList;

/// One row: a bank name or a sample path, the maker's logo on factory banks, a remove button
/// on rows that may go (factory rows only in the sound-design mode).
class SampleBrowserItem : public NewSampleBrowserItem
{
public:
    /// `container` handles the remove button (null: the button does nothing).
    SampleBrowserItem(const std::string& name, bool factory, bool showLogo, const SampleItemStyle& style,
                      bool additional, bool soundDesign, SampleBrowserList* container);
    bool IsAdditional() const { return mAdditional; }
    /// The mouse over a row gives it the keyboard focus (its own setting comes back on loss).
    void onGroupMouseEnter(const juce::MouseEvent& event) override;
    void focusLost(FocusChangeType cause) override;
    /// The text a row of `name` shows: the file name, or without its extension.
    static std::string TextOf(const std::string& name, bool showExtensions);

private:
    bool mAdditional;
    bool mSavedWantsFocus = false;
};

class SampleBrowserList : public NewSampleBrowserList
{
public:
    SampleBrowserList(const std::string& name, DeclarativeUI::SShared& shared);

    /// Shows `path` (a missing one keeps the rows); the flags go to FillItems.
    void SetFolder(const std::string& path, bool force, bool first, bool second);
    /// Highlights the row whose shown name (file name, or without its extension) is `name`.
    void SelectByName(const std::string& name) { SelectItemByName(name); }
    /// A row chosen by a click or a key.
    virtual void SelectItem(SampleBrowserItem* row) = 0;
    SampleBrowserItem* GetRow(std::size_t index) const { return dynamic_cast<SampleBrowserItem*>(GetItem(index)); }
    const std::string& GetSampleType() const { return mSampleType; }
    const std::string& GetAdditionalElementName() const { return mAdditionalElementName; }

    bool RegisterSignalImpl(const std::string& name) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;

protected:
    virtual void FillItems(bool first, bool second) = 0;
    void FillItems() final { FillItems(mFirst, mSecond); }
    void ActivateItem(NewSampleBrowserItem* row) final { SelectItem(dynamic_cast<SampleBrowserItem*>(row)); }
    bool NeedsZoomableParent() const override { return true; }
    std::string SelectionKey(const NewSampleBrowserItem& row) const override;
    bool IsSoundDesignMode() const;
    /// Chooses row `index` and records it as selected.
    void ChooseRow(std::size_t index);
    /// Up and down: the shared arrow rules; false for other keys.
    bool HandleArrow(const juce::KeyPress& key);
    /// Scrolls to the chosen row named `name` and takes the keyboard focus.
    void AfterChoice(const std::string& name);

    std::string mSampleType = "sample";
    std::string mAdditionalElementName;

private:
    bool mFirst = false;
    bool mSecond = false;
    std::unique_ptr<DeclarativeUI::IntSignal> mAdditionalClick;
};

/// "samplebanklist": the banks of the factory group or of the user group.
class SampleBankList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void onBankSelected(const std::string& name, bool isFactoryBank) = 0;
        virtual void onBankRemoved(const std::string& name) = 0;
        virtual void onRightKeyPressed() = 0;

    protected:
        ~Owner() = default;
    };

    SampleBankList(const std::string& name, DeclarativeUI::SShared& shared);
    /// "text-color-selected", "border-color-selected", "ignore-banks" (comma-separated, whole
    /// names), "sample-type", "additional-element-name".
    static std::unique_ptr<SampleBankList> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);

    void SetOwner(Owner* owner) { mOwner = owner; }
    void SetDefaultUserBank(const std::string& bank) { mDefaultUserBank = bank; }
    void SetBankSubfolder(const std::string& sub) { mBankSubfolder = sub; }
    /// A factory list shows the factory banks, a user list the user banks.
    void SetKind(bool factory) { mShowFactory = factory; mShowUser = !factory; }
    const std::vector<std::string>& GetIgnoredBanks() const { return mIgnore; }

    void SelectItem(SampleBrowserItem* row) override;
    bool keyPressed(const juce::KeyPress& key) override;
    std::string GetRemoveConfirmationText(const std::string& name) const override;

protected:
    void FillItems(bool, bool) override;
    int LayoutItems() override;
    void RemoveItem(const std::string& name) override;

private:
    Owner* mOwner = nullptr;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    std::vector<std::string> mIgnore;
    bool mShowFactory = true;
    bool mShowUser = true;
};

/// "samplelist": the sample files of one bank, optionally headed by the default sample.
class SampleList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void onLeftKeyPressed() = 0;
        virtual void onSampleSelected(const std::string& path, bool isAdditionalElement) = 0;
        virtual void onSampleRemoved(const std::string& path) = 0;
        virtual void onSampleConfirmed(const std::string& name) = 0;

    protected:
        ~Owner() = default;
    };

    SampleList(const std::string& name, DeclarativeUI::SShared& shared);
    /// "item-height" (30), "wildcard" ("*.wav"), "sample-type", the selected colours.
    static std::unique_ptr<SampleList> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                              DeclarativeUI::SShared& shared);

    void SetOwner(Owner* owner) { mOwner = owner; }
    /// The name of the extra first row that stands for the default sample.
    void SetDefaultSampleName(const std::string& name) { mDefaultSampleName = name; }
    const std::vector<std::string>& GetExtensions() const { return mExtensions; }

    void SelectItem(SampleBrowserItem* row) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void PaintContent(juce::Graphics& g) override;
    std::string GetRemoveConfirmationText(const std::string& name) const override;

protected:
    /// `factory`: the rows are factory rows; `withDefault`: the default-sample row comes first.
    void FillItems(bool factory, bool withDefault) override;
    int LayoutItems() override;
    void RemoveItem(const std::string& name) override;

private:
    Owner* mOwner = nullptr;
    std::string mDefaultSampleName;
    std::vector<std::string> mExtensions;
};
} // namespace Korvane::JuceKorvaneLib
