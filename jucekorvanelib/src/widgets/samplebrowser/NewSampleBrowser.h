#pragma once
// The sample browser embedded in a layout: it binds one data parameter per sample slot (each
// holding the absolute path of a sample file), an optional cue parameter and an optional
// discrete parameter choosing the current slot; it shows a bank list and a sample list among its
// children and keeps them in step with the parameters both ways. It steps through samples across
// banks, imports files and folders into user banks (or lists external folders in its explorer
// view), and deletes user samples and banks once the user confirmed, clearing the slots that
// used them. Everything runs on the message thread; re-reads after a deletion are posted to the
// browser's own message listener so that the list that asked has returned first.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/samplebrowser/NewSampleBankList.h"
#include "widgets/samplebrowser/NewSampleList.h"
#include "widgets/samplebrowser/SampleBrowserCommon.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MessagePopup;

namespace DeclarativeUI
{
class SShared;
}

/// Posted by the browser to itself: code 0 re-reads the banks, code 1 the samples.
class NewSampleBrowserMessage : public juce::Message
{
public:
    explicit NewSampleBrowserMessage(int32_t code) : mCode(code) {}
    int32_t mCode;
};

/// "newsamplebrowser".
class NewSampleBrowser : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::IViewControlled,
                         public NewSampleBankList::Owner,
                         public NewSampleList::Owner,
                         public juce::MessageListener
{
public:

    struct Setup : SampleBrowserCommon::BankDefaults
    {
        std::vector<uint32_t> allIds;
        std::vector<uint32_t> samplePathIds; // increasing
        int64_t cueId = -1;
        int64_t currentSampleId = -1;
        std::string root;
    };

    NewSampleBrowser(const std::string& name, DeclarativeUI::SShared& shared, Setup setup);
    ~NewSampleBrowser() override;

    /// Reads the node ("default-bank", "default-sample", "default-user-bank" required,
    /// "bank-subfolder"; parameters named "sample-path...", "cue-sample-path", "current-sample").
    /// `root` is the samples manager's samples folder. Throws CException for a layout error.
    static std::unique_ptr<NewSampleBrowser> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared, const std::string& root);

    // SmartComponent
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void Open() override;
    void Close() override;
    bool keyPressed(const juce::KeyPress& key) override;

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // NewSampleBankList::Owner
    void OnEnterSampleList() override;
    void OnBankSelected(const std::string& name, bool factory) override;
    void OnBankRemoved(const std::string& name) override;

    // NewSampleList::Owner
    void OnFocusBankList() override;
    void OnSampleSelected(const std::string& path, bool isDefault, std::size_t depth) override;
    void OnSampleCued(const std::string& path, std::size_t depth) override;
    void OnSampleRemoved(const std::string& path) override;
    void OnSampleDoubleClicked(const std::string& path) override;

    void handleMessage(const juce::Message& message) override;

    /// Bank view: copies the folder's samples into a new user bank and shows it. Explorer view:
    /// shows the folder and lists it in the bank description file.
    void ImportFolder(const std::string& folder, bool refresh);
    /// Copies one sample file into the shown bank (the default user bank when a factory bank is
    /// shown outside the sound-design mode, or nothing fits); `select` loads the copy.
    void ImportSampleFile(const std::string& path, bool refresh, bool select);
    /// Steps the loaded (`load`) or the cued position by `delta`, across banks at either end.
    void StepSample(int delta, bool load);
    void RefreshLists(bool reloadBanks, bool reloadSamples, bool showSamples, bool selectCue);
    /// After an import of several pieces: re-reads the banks and/or the samples and shows them.
    void RefreshAfterImport(bool banks, bool samples) { RefreshLists(banks, samples, true, false); }
    /// "LoadPrevious" (-1) and "LoadNext" (+1) load the neighbouring sample.
    void LoadStep(int step) { StepSample(step, true); }
    /// The sample list's file extensions (none without a list).
    std::vector<std::string> SampleExtensions() const
    {
        return mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>();
    }
    void SwitchBankGroup(bool factory, const std::string& bank);
    void ShowLoadingFailed(const std::string& details);
    /// The view switch of the slot "ViewFactoryBankList" (0: explorer view, else bank view).
    void ViewFactoryBankList(int value);
    /// "LoadInSampleRoot": "bank/sample" of the factory group.
    void LoadInSampleRoot(const std::string& text);

    const std::string& GetRootFolder() const { return mRootFolder; }
    const std::string& GetCurrentGroup() const { return mCurrentGroup; }
    const std::string& GetCurrentBank() const { return mCurrentBank; }
    const std::string& GetCurrentSample() const { return mCurrentSample; }
    const std::string& GetCueSample() const { return mCueSample; }
    const std::string& GetShownGroup() const { return mShownGroup; }
    const std::string& GetShownBank() const { return mShownBank; }
    bool IsExplorerMode() const { return mExplorerMode; }
    const std::vector<uint32_t>& GetSamplePathParamIds() const { return mSamplePathParamIds; }
    uint32_t GetCurrentSamplePathParamId();
    NewSampleBankList* GetBankList() const { return mBankList; }
    NewSampleList* GetSampleList() const { return mSampleList; }
    /// The message popup used for the loading failures (found when the GUI is loaded).
    void SetMessagePopup(MessagePopup* popup);

private:
    std::string Sub() const { return SampleBrowserCommon::SubfolderSuffix(mBankSubfolder); }
    std::string FactoryGroup() const { return std::string("Factory") + Sub(); }
    std::string UserGroup() const { return std::string("User") + Sub(); }
    std::string ParamText(uint32_t id);
    bool IsSoundDesignMode() const;
    /// Empties every slot whose sample is `path`, or lies in the folder `path` with `folder`.
    void ClearSlotsUsing(const std::string& path, bool folder);
    void WritePath(uint32_t id, const std::string& value);
    /// Activates bank `index` of the current bank list and records it as selected.
    void ActivateBank(std::size_t index);
    void ActivateSample(std::size_t index, bool load);
    void EmitString(DeclarativeUI::StringSignal* signal, const std::string& text);

    DeclarativeUI::SShared& mShared;
    bool mNoCurrentSampleParam;
    int32_t mSampleSlotCount;
    std::string mRootFolder;
    std::string mCurrentGroup;
    std::string mCurrentBank;
    std::string mCurrentSample;
    std::string mCueSample;
    SampleBrowserCommon::SharedSignals mSignals;
    std::unique_ptr<DeclarativeUI::StringSignal> mSamplePathChanged;
    std::unique_ptr<DeclarativeUI::VoidSignal> mSampleDoubleClicked;
    std::string mShownGroup;
    std::string mShownBank;
    bool mShownBankIsFactory = false;
    std::string mDefaultBank;
    std::string mDefaultSample;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    NewSampleBankList* mBankList = nullptr;
    NewSampleList* mSampleList = nullptr;
    NewSampleBankList* mFactoryBankList = nullptr;
    NewSampleBankList* mUserBankList = nullptr;
    SampleBrowserCommon::Buttons mButtons;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMessagePopup;
    bool mSuppressViewSwitch = false;
    int64_t mCurrentSampleParamId;
    std::vector<uint32_t> mSamplePathParamIds;
    bool mCueParamExists;
    int64_t mCueSampleParamId;
    bool mExplorerMode = false;
    std::size_t mDepth = 0;
};

/// A sample path a slot can hold (its data parameter keeps 256 bytes).
inline constexpr std::size_t kMaxSamplePathBytes = 256;
/// Whether `path` fits a slot; if not, logs it and shows the "Loading failed" popup.
bool SamplePathFits(const std::string& path, juce::Component* messagePopup);
/// Shows the "Loading failed" message popup of a sample browser (`messagePopup` may be gone or
/// not a message popup: nothing then).
void ShowSampleLoadingFailed(juce::Component* messagePopup, const std::string& details);
} // namespace Korvane::JuceKorvaneLib
