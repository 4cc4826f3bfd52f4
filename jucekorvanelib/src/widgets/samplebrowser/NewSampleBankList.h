#pragma once
// The bank list of the sample browser: in the bank view the factory banks, the default user bank
// and the other user banks under the samples root; in the explorer view the external folders of
// the bank description file. Activations, confirmed removals and the right arrow go to its
// owner; the list itself deletes nothing. Message thread only.

#include "widgets/samplebrowser/NewSampleBrowserList.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// "newsamplebanklist".
class NewSampleBankList : public NewSampleBrowserList
{
public:
    /// What the browser hears of its bank list.
    class Owner
    {
    public:
        virtual void OnBankSelected(const std::string& name, bool factory) = 0;
        virtual void OnBankRemoved(const std::string& name) = 0;
        virtual void OnEnterSampleList() = 0;

    protected:
        ~Owner() = default;
    };

    NewSampleBankList(const std::string& name, DeclarativeUI::SShared& shared);

    /// "ignore-banks" (comma-separated whole names) and "sample-type" ("sample").
    static std::unique_ptr<NewSampleBankList> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);

    void SetOwner(Owner* owner) { mOwner = owner; }
    void SetDefaultUserBank(const std::string& name) { mDefaultUserBank = name; }
    void SetBankSubfolder(const std::string& name) { mBankSubfolder = name; }
    void SetBankView(bool bankView) { mBankView = bankView; }
    bool IsBankView() const { return mBankView; }
    const std::vector<std::string>& GetIgnoreList() const { return mIgnore; }
    NewSampleBrowserItem* GetSelectedItem() const { return mSelected; }

    void SelectItemByName(const std::string& name) override;
    bool keyPressed(const juce::KeyPress& key) override;
    std::string GetRemoveConfirmationText(const std::string& name) const override;

protected:
    void FillItems() override;
    int LayoutItems() override;
    void RemoveItem(const std::string& name) override;
    void ActivateItem(NewSampleBrowserItem* row) override;
    void ForgetItem(NewSampleBrowserItem* row) override;

private:
    Owner* mOwner = nullptr;
    NewSampleBrowserItem* mSelected = nullptr;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    std::vector<std::string> mIgnore;
    std::string mSampleType = "sample";
    bool mBankView = true;
};
} // namespace Korvane::JuceKorvaneLib
