#pragma once
// The popup sample browser: bound by position to a current-slot parameter and one data
// parameter per sample slot (each holding the absolute path of a sample file), optionally one
// switch per slot that stands for the factory default; it shows a factory bank list, an
// optional user bank list and a sample list among its children and keeps them in step with the
// parameters both ways. It steps through samples across banks, imports files and folders into
// user banks and deletes user samples and banks once the user confirmed, clearing the slots that
// used them. Message thread only; re-reads after a deletion are posted to its own listener.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "widgets/samplebrowser/SampleBrowserCommon.h"
#include "widgets/samplebrowser/SampleBrowserList.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;

/// Posted by the browser to itself: code 0 shows the user banks again, code 1 re-reads the samples.
class SampleBrowserMessage : public juce::Message
{
public:
    explicit SampleBrowserMessage(int32_t code) : mCode(code) {}
    int32_t mCode;
};

/// "samplebrowser".
class SampleBrowser : public ATopLevelComponent,
                      public DeclarativeUI::IViewControlled,
                      public SampleBankList::Owner,
                      public SampleList::Owner,
                      public juce::MessageListener
{
public:

    struct Setup : SampleBrowserCommon::BankDefaults
    {
        std::vector<uint32_t> ids;
        std::string root;
        bool additionalParameters = false;
    };

    SampleBrowser(const std::string& name, DeclarativeUI::SShared& shared, Setup setup);
    ~SampleBrowser() override;

    /// Reads the node ("default-bank", "default-sample", "default-user-bank" required,
    /// "bank-subfolder", "additional-parameters"; the parameters in order). `root` is the samples
    /// manager's samples folder. Throws CException for a layout error.
    static std::unique_ptr<SampleBrowser> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 DeclarativeUI::SShared& shared, const std::string& root);

    // SmartComponent
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    void Open() override;
    void Close() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // SampleBankList::Owner
    void onRightKeyPressed() override;
    void onBankSelected(const std::string& name, bool isFactoryBank) override;
    void onBankRemoved(const std::string& name) override;
    // SampleList::Owner
    void onLeftKeyPressed() override;
    void onSampleSelected(const std::string& path, bool isAdditionalElement) override;
    void onSampleRemoved(const std::string& path) override;
    void onSampleConfirmed(const std::string& name) override;

    void handleMessage(const juce::Message& message) override;

    void RefreshLists(bool forceBanks, bool forceSamples);
    void SwitchBankGroup(bool factory, const std::string& bank);
    void ShowCurrentBank(const std::string& group, const std::string& bank);
    void ViewBankList(bool factory);
    void ShowLoadingFailed(const std::string& details);
    /// Steps to the previous (-1) or next (+1) sample across the banks of the shown bank list.
    void MoveSelection(int step);
    void ImportSampleFile(const std::string& source, bool refresh, bool select);
    void ImportFolder(const std::string& source, bool refresh);
    /// After an import of several pieces: re-reads the banks and/or the samples.
    void RefreshAfterImport(bool banks, bool samples) { RefreshLists(banks, samples); }
    /// "LoadPrevious" (-1) and "LoadNext" (+1).
    void LoadStep(int step) { MoveSelection(step); }
    /// The sample list's file extensions (none without a list).
    std::vector<std::string> SampleExtensions() const
    {
        return mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>();
    }
    void LoadInSampleRoot(const std::string& text);

    int32_t GetSampleSlotCount() const { return mSampleSlotCount; }
    bool IsSingleSample() const { return mSingleSample; }
    const std::string& GetRootFolder() const { return mRootFolder; }
    const std::string& GetCurrentGroup() const { return mCurrentGroup; }
    const std::string& GetCurrentBank() const { return mCurrentBank; }
    const std::string& GetCurrentSampleName() const { return mCurrentSampleName; }
    const std::string& GetShownGroup() const { return mShownGroup; }
    const std::string& GetShownBank() const { return mShownBank; }
    SampleBankList* GetBankList() const { return mBankList; }
    SampleBankList* GetFactoryBankList() const { return mFactoryBankList; }
    SampleBankList* GetUserBankList() const { return mUserBankList; }
    SampleList* GetSampleList() const { return mSampleList; }
    int GetCurrentSlot();
    uint32_t GetCurrentSamplePathParamId();
    void SetMessagePopup(MessagePopup* popup);

private:
    std::string Sub() const { return SampleBrowserCommon::SubfolderSuffix(mBankSubfolder); }
    std::string FactoryGroup() const { return "Factory" + Sub(); }
    std::string UserGroup() const { return "User" + Sub(); }
    int64_t IdAt(std::size_t index) const;
    std::string ParamText(int64_t id);
    float CurrentAdditionalValue();
    void SetCurrentAdditional(float value);
    void ReadSamplePath(const std::string& value);
    void ClearSlotsUsing(const std::string& path, bool folder);
    void SelectBankStep(bool back);
    void Emit(DeclarativeUI::StringSignal* signal, const std::string& text);

    DeclarativeUI::SShared& mShared;
    std::vector<uint32_t> mIds;
    int32_t mSampleSlotCount = 1;
    bool mSingleSample = true;
    std::string mRootFolder;
    std::string mCurrentGroup;
    std::string mCurrentBank;
    std::string mCurrentSampleName;
    SampleBrowserCommon::SharedSignals mSignals;
    std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string_int>> mFileNameChangedOnIdx;
    std::unique_ptr<DeclarativeUI::IntSignal> mAdditionalDisplaySelected;
    std::string mShownGroup;
    std::string mShownBank;
    bool mShownBankIsFactory = false;
    std::string mDefaultBank;
    std::string mDefaultSample;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    SampleBankList* mBankList = nullptr;
    SampleList* mSampleList = nullptr;
    SampleBankList* mFactoryBankList = nullptr;
    SampleBankList* mUserBankList = nullptr;
    SampleBrowserCommon::Buttons mButtons;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMessagePopup;
    bool mSlotSwitchInProgress = false;
    bool mSuppressViewSwitch = false;
    bool mAdditionalParameters = false;
};
} // namespace Korvane::JuceKorvaneLib
