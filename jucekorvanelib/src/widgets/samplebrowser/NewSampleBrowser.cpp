#include "widgets/samplebrowser/NewSampleBrowser.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "Preset/manager/IPresetManager.h"
#include "dialogs/MessagePopup.h"
#include "widgets/WidgetGuard.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kSampleBrowserGuard = "sample browser";
} // namespace

NewSampleBrowser::NewSampleBrowser(const std::string& name, DeclarativeUI::SShared& shared, Setup setup)
    : SmartComponent(name),
      IViewControlled(shared.mGenerator, setup.allIds, this),
      mShared(shared),
      mNoCurrentSampleParam(setup.currentSampleId < 0),
      mSampleSlotCount(static_cast<int32_t>(setup.samplePathIds.size())),
      mRootFolder(std::move(setup.root)),
      mDefaultBank(std::move(setup.defaultBank)),
      mDefaultSample(std::move(setup.defaultSample)),
      mDefaultUserBank(std::move(setup.defaultUserBank)),
      mBankSubfolder(std::move(setup.bankSubfolder)),
      mCurrentSampleParamId(setup.currentSampleId),
      mSamplePathParamIds(std::move(setup.samplePathIds)),
      mCueParamExists(setup.cueId >= 0),
      mCueSampleParamId(setup.cueId)
{
    // Until a parameter says otherwise the browser stands on the default bank.
    mCurrentGroup = FactoryGroup();
    mCurrentBank = mDefaultBank;
    setWantsKeyboardFocus(false);
}

NewSampleBrowser::~NewSampleBrowser()
{
    mButtons.StopListening(this);
}

std::unique_ptr<NewSampleBrowser> NewSampleBrowser::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           DeclarativeUI::SShared& shared, const std::string& root)
{
    const auto read = DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    Setup setup;
    setup.allIds = read.ids;
    if (read.names.size() == read.ids.size())
        for (std::size_t i = 0; i < read.ids.size(); ++i)
        {
            const std::string& paramName = read.names[i];
            if (paramName.rfind("sample-path", 0) == 0)
                setup.samplePathIds.push_back(read.ids[i]);
            else if (paramName == "cue-sample-path")
                setup.cueId = read.ids[i];
            else if (paramName == "current-sample")
                setup.currentSampleId = read.ids[i];
        }
    std::sort(setup.samplePathIds.begin(), setup.samplePathIds.end());
    setup.root = root;
    static_cast<SampleBrowserCommon::BankDefaults&>(setup) = SampleBrowserCommon::ReadBankDefaults(node, shared);
    // A browser without a sample slot would have nowhere to write its choice.
    if (setup.samplePathIds.empty())
        KORVANE_THROW("SampleBrowser : no sample path parameter.");
    auto browser = std::make_unique<NewSampleBrowser>(name, shared, std::move(setup));
    if (browser->mCurrentSampleParamId >= 0)
    {
        auto* controller = browser->GetParamController(static_cast<uint32_t>(browser->mCurrentSampleParamId));
        if (controller == nullptr || controller->GetNbDiscreteValues() != browser->mSampleSlotCount)
            KORVANE_THROW("SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples.");
    }
    for (const uint32_t id : browser->mSamplePathParamIds)
    {
        auto* controller = browser->GetParamController(id);
        if (controller == nullptr || controller->GetDataSize() == 0)
            KORVANE_THROW("SampleBrowser : Sample path param must be a data.");
    }
    if (browser->mRootFolder.empty())
        KORVANE_THROW("SampleBrowser : sample root folder not defined.");
    return browser;
}

std::string NewSampleBrowser::ParamText(uint32_t id)
{
    return SampleBrowserCommon::PathText(GetParamController(id));
}

bool NewSampleBrowser::IsSoundDesignMode() const
{
    return mShared.mPresetManager != nullptr && mShared.mPresetManager->IsSoundDesignMode();
}

uint32_t NewSampleBrowser::GetCurrentSamplePathParamId()
{
    if (mNoCurrentSampleParam)
        return mSamplePathParamIds.front();
    auto* controller = GetParamController(static_cast<uint32_t>(mCurrentSampleParamId));
    const int index = controller != nullptr ? controller->GetDiscreteIndex() : 0;
    return mSamplePathParamIds[static_cast<std::size_t>(std::clamp(index, 0, mSampleSlotCount - 1))];
}

void NewSampleBrowser::SetMessagePopup(MessagePopup* popup)
{
    mMessagePopup = popup;
}

bool NewSampleBrowser::RegisterSignalImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    if (mSignals.Register(*this, name))
        return true;
    if (name == "SamplePathChanged")
        return SampleBrowserCommon::RegisterSignalOnce(*this, name, e_void_string, mSamplePathChanged);
    if (name == "SampleDoubleClicked")
        return SampleBrowserCommon::RegisterSignalOnce(*this, name, e_void_void, mSampleDoubleClicked);
    return SmartComponent::RegisterSignalImpl(name);
}

bool NewSampleBrowser::RegisterSlotImpl(const std::string& name)
{
    auto guarded = [this, name](auto&& body) { RunWidgetGuarded(kSampleBrowserGuard, GetComponentName(), name, body); };
    SampleBrowserCommon::SlotRegistrar slot(*this, name, guarded);
    if (SampleBrowserCommon::RegisterSharedSlot(slot, name, *this, true))
        return true;
    if (name == "ViewFactoryBankList")
        return slot.Number([this](int v) { ViewFactoryBankList(v); });
    if (name == "CloseBrowser")
        return slot.Plain([this] { Close(); });
    if (name == "ClearSelection")
        return slot.Plain([this] {
            mCurrentSample.clear();
            RefreshLists(true, true, true, false);
        });
    return SmartComponent::RegisterSlotImpl(name);
}

void NewSampleBrowser::UpdateAfterChildrenLoading()
{
    const std::string& own = GetComponentName();
    auto list = [&](const char* suffix, const char* error) {
        auto* found = dynamic_cast<NewSampleBankList*>(GetChildComponent(own + suffix, true));
        if (found == nullptr)
            KORVANE_THROW(error);
        found->SetOwner(this);
        found->SetDefaultUserBank(mDefaultUserBank);
        found->SetBankSubfolder(mBankSubfolder);
        return found;
    };
    mFactoryBankList = list("_FactoryBankList", "SampleBrowser : couldn't find sample factory bank list component.");
    mFactoryBankList->SetBankView(true);
    mUserBankList = list("_UserBankList", "SampleBrowser : couldn't find sample user bank list component.");
    mUserBankList->SetBankView(false);
    mSampleList = dynamic_cast<NewSampleList*>(GetChildComponent(own + "_SampleList", true));
    if (mSampleList == nullptr)
        KORVANE_THROW("SampleBrowser : couldn't find sample list component.");
    mSampleList->SetOwner(this);
    mSampleList->SetDefaultSample(mDefaultSample);
    auto button = [&](const char* suffix, const char* error) {
        SmartComponent* found = GetChildComponent(own + suffix, true);
        if (found == nullptr)
            KORVANE_THROW(error);
        found->AddListener(this);
        return found;
    };
    mButtons.close = button("_Close", "SampleBrowser : couldn't find close button.");
    mButtons.importFolder = button("_ImportFolder", "SampleBrowser : couldn't find import folder button.");
    mButtons.importSample = button("_ImportSample", "SampleBrowser : couldn't find import sample button.");
    mBankList = mFactoryBankList;
}

void NewSampleBrowser::InitAfterAllGUILoaded()
{
    UpdateViewFromModel(GetCurrentSamplePathParamId());
    mMessagePopup = nullptr;
    mMessagePopup = SampleBrowserCommon::RequireMessagePopup(mShared);
}

void NewSampleBrowser::UpdateViewFromModel(uint32_t p)
{
    if (mCurrentSampleParamId >= 0 && p == static_cast<uint32_t>(mCurrentSampleParamId))
    {
        UpdateViewFromModel(GetCurrentSamplePathParamId());
        return;
    }
    const uint32_t current = GetCurrentSamplePathParamId();
    const bool cue = mCueParamExists && p == static_cast<uint32_t>(mCueSampleParamId);
    if (p != current && !cue)
        return;
    const std::string value = ParamText(p);
    if (value.empty())
    {
        if (!mDefaultSample.empty())
        {
            mCurrentGroup = FactoryGroup();
            mCurrentBank = mDefaultBank;
        }
        if (!cue)
            mCurrentSample = mDefaultSample;
    }
    else
    {
        (cue ? mCueSample : mCurrentSample) = value;
        std::vector<std::string> rel;
        if (!mExplorerMode && SampleBankFiles::ComponentsBelow(mRootFolder, value, rel))
            // Inside the root: group[/sub]/bank/file, anything else is not a bank of the root.
            SampleBrowserCommon::PlaceBelowRoot(rel, mBankSubfolder, mDefaultBank, mCurrentGroup, mCurrentBank);
        else
        {
            fs::path bankPath = fs::path(value).parent_path();
            if (mExplorerMode)
            {
                for (std::size_t up = 0; up < mDepth; ++up)
                    bankPath = bankPath.parent_path();
                mCurrentBank = bankPath.string();
            }
            else
                mCurrentBank = bankPath.filename().string();
            const fs::path groupPath = bankPath.parent_path();
            if (!mBankSubfolder.empty())
                mCurrentGroup = mExplorerMode ? groupPath.string()
                                              : groupPath.parent_path().filename().string() + Sub();
            else
                mCurrentGroup = groupPath.filename().string();
        }
    }
    if (cue)
    {
        RefreshLists(false, false, false, true);
        return;
    }
    RefreshLists(false, false, false, false);
    EmitString(mSignals.fileNameChanged.get(), mCurrentSample.empty() ? std::string("Empty") : SampleBankFiles::StemOf(mCurrentSample));
    if (!mCurrentSample.empty())
        EmitString(mSamplePathChanged.get(), mCurrentSample);
}

void NewSampleBrowser::EmitString(DeclarativeUI::StringSignal* signal, const std::string& text)
{
    if (signal != nullptr)
        (*signal)(text);
}

void NewSampleBrowser::RefreshLists(bool reloadBanks, bool reloadSamples, bool showSamples, bool selectCue)
{
    std::string bank = mShownBank.empty() ? mDefaultBank : mShownBank;
    if (mBankList != nullptr)
    {
        mBankList->SetFolder(mRootFolder, reloadBanks);
        mBankList->SelectItemByName(bank);
        if (NewSampleBrowserItem* row = mBankList->GetItem(mBankList->GetSelectedIndex()))
            mShownBankIsFactory = row->IsFactory();
    }
    if (mSampleList == nullptr)
        return;
    if (showSamples)
    {
        if (mExplorerMode)
        {
            // An external bank is a whole folder path; a bank name means nothing here.
            mSampleList->SetFillFlags(false, false);
            mSampleList->SetFolder(fs::path(bank).is_absolute() ? bank : std::string(), reloadSamples);
        }
        else
        {
            // The shown bank is one folder name of the group, never a path out of it.
            if (!SampleBankFiles::IsPlainName(bank))
                bank = mDefaultBank;
            mSampleList->SetFillFlags(mShownBankIsFactory,
                                      mShownBankIsFactory && bank == mDefaultBank && !mDefaultSample.empty());
            mSampleList->SetFolder(mRootFolder + "/" + mShownGroup + "/" + bank, reloadSamples);
        }
    }
    if (selectCue)
    {
        if ((mExplorerMode || mCurrentGroup == mShownGroup) && mCurrentBank == bank)
            mSampleList->SelectItemByName(mCueSample, true);
        return;
    }
    if (!mExplorerMode && mCurrentGroup != mShownGroup)
    {
        mSampleList->ClearSelection();
        return;
    }
    if (mCurrentBank == bank)
        mSampleList->SelectItemByName(mCurrentSample, false);
    else
        mSampleList->ClearSelection();
}

void NewSampleBrowser::OnBankSelected(const std::string& name, bool factory)
{
    mShownBank = name;
    mShownGroup = (factory ? FactoryGroup() : UserGroup());
    RefreshLists(false, false, true, false);
}

void NewSampleBrowser::WritePath(uint32_t id, const std::string& value)
{
    SetParamData(id, value.data(), value.size(), true);
}

void NewSampleBrowser::OnSampleSelected(const std::string& path, bool isDefault, std::size_t depth)
{
    mDepth = depth;
    const std::string value = isDefault ? std::string() : path;
    if (!SamplePathFits(value, mMessagePopup.getComponent()))
        return;
    WritePath(GetCurrentSamplePathParamId(), value);
}

void NewSampleBrowser::OnSampleCued(const std::string& path, std::size_t depth)
{
    mDepth = depth;
    if (!SamplePathFits(path, mMessagePopup.getComponent()))
        return;
    if (mCueParamExists)
        WritePath(static_cast<uint32_t>(mCueSampleParamId), path);
    SampleBrowserCommon::TakeKeyboardFocus(*this);
}

void NewSampleBrowser::ClearSlotsUsing(const std::string& path, bool folder)
{
    for (const uint32_t id : mSamplePathParamIds)
    {
        const std::string value = ParamText(id);
        if (!value.empty() && SampleBrowserCommon::SlotUses(value, path, folder))
            WritePath(id, std::string());
    }
}

void NewSampleBrowser::OnSampleRemoved(const std::string& path)
{
    if (!SampleBrowserCommon::DeleteUserSample(mRootFolder, mBankSubfolder, path))
        return;
    // The question promised it: the slots that played the file lose it.
    ClearSlotsUsing(path, false);
    postMessage(new NewSampleBrowserMessage(1));
    EmitString(mSignals.removedSample.get(), path);
}

void NewSampleBrowser::OnBankRemoved(const std::string& name)
{
    if (!mExplorerMode)
    {
        std::string folder;
        if (!SampleBrowserCommon::DeleteUserBank(mRootFolder, mBankSubfolder, name, folder))
            return;
        ClearSlotsUsing(folder, true);
        if (name == mShownBank && mShownGroup == UserGroup())
            SwitchBankGroup(true, mDefaultBank);
        if (name == mCurrentBank && mCurrentGroup == UserGroup())
        {
            mCurrentGroup = FactoryGroup();
            mCurrentBank = mDefaultBank;
            mCurrentSample.clear();
        }
        postMessage(new NewSampleBrowserMessage(0));
        EmitString(mSignals.removedFolder.get(), folder);
        return;
    }
    // An external folder only leaves the list; the folder itself stays on disk.
    if (SampleBankFiles::RemoveExplorerFolder(mRootFolder, name))
        EmitString(mSignals.removedFolder.get(), name);
    std::vector<std::string> rel;
    if (name.empty() || SampleBankFiles::ComponentsBelow(name, mShownBank, rel))
        mShownBank.clear();
    RefreshLists(true, true, true, false);
    if (mBankList != nullptr && (name == mCurrentBank || mBankList->GetItemCount() == 0))
        mCurrentBank.clear();
}

void NewSampleBrowser::SwitchBankGroup(bool factory, const std::string& bank)
{
    mShownGroup = factory ? FactoryGroup() : UserGroup();
    mBankList = mExplorerMode ? mUserBankList : mFactoryBankList;
    mShownBank = bank;
    mSignals.SwitchedToFactoryBankList(factory, mSuppressViewSwitch);
}

void NewSampleBrowser::handleMessage(const juce::Message& message)
{
    const auto* own = dynamic_cast<const NewSampleBrowserMessage*>(&message);
    if (own == nullptr)
        return;
    RunWidgetGuarded(kSampleBrowserGuard, GetComponentName(), "re-read", [&] {
        if (own->mCode == 0)
            RefreshLists(true, false, true, false);
        else if (own->mCode == 1)
            RefreshLists(false, true, true, false);
    });
}

void NewSampleBrowser::OnEnterSampleList()
{
    if (mSampleList == nullptr)
        return;
    if (NewSampleBrowserItem* row = mSampleList->GetItem(mSampleList->SelectedIndexOrFirst()))
        mSampleList->ActivateSample(row, true);
}

void NewSampleBrowser::OnFocusBankList()
{
    if (mBankList != nullptr)
        SampleBrowserCommon::TakeKeyboardFocus(*mBankList);
}

void NewSampleBrowser::OnSampleDoubleClicked(const std::string&)
{
    Close();
    if (mSampleDoubleClicked)
        (*mSampleDoubleClicked)();
}

void NewSampleBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    RunWidgetGuarded(kSampleBrowserGuard, GetComponentName(), "click",
                     [&] { mSignals.Clicked(mButtons, component, [this] { Close(); }); });
}

void NewSampleBrowser::onSmartComponentDeleted(SmartComponent* component)
{
    mButtons.Forget(component);
}

void NewSampleBrowser::Open()
{
    mShownGroup = mCurrentGroup;
    mShownBank = mCurrentBank;
    RefreshLists(true, true, true, false);
    OnFocusBankList();
    SmartComponent::setVisible(true);
    SampleBrowserCommon::TakeKeyboardFocus(*this);
}

void NewSampleBrowser::Close()
{
    setWantsKeyboardFocus(false);
    SmartComponent::setVisible(false);
}

void ShowSampleLoadingFailed(juce::Component* messagePopup, const std::string& details)
{
    auto* popup = dynamic_cast<MessagePopup*>(messagePopup);
    if (popup == nullptr)
        return;
    popup->Reset();
    popup->SetTitle("Loading failed");
    popup->SetMessage("Failed to load sample" + (details.empty() ? std::string(".") : ": " + details));
    popup->FitToText();
    popup->SetButton(0, "OK", [] { return true; }, true, true);
    popup->Open();
}

bool SamplePathFits(const std::string& path, juce::Component* messagePopup)
{
    if (path.size() <= kMaxSamplePathBytes)
        return true;
    KLOG("sample", kLogError, "The selected sample path is too long to be loaded. (", path, ").");
    ShowSampleLoadingFailed(messagePopup, "Sample path is too long.");
    return false;
}

void NewSampleBrowser::ShowLoadingFailed(const std::string& details)
{
    ShowSampleLoadingFailed(mMessagePopup.getComponent(), details);
}

void NewSampleBrowser::ActivateBank(std::size_t index)
{
    mBankList->SetSelectedIndex(index);
    mBankList->ActivateCurrentItem();
}

void NewSampleBrowser::ActivateSample(std::size_t index, bool load)
{
    NewSampleBrowserItem* row = mSampleList->GetItem(index);
    if (row == nullptr)
        return;
    mSampleList->ActivateSample(row, load);
    if (load)
        mSampleList->SetSelectedIndex(index);
    else
        mSampleList->SetCuedIndex(index);
}

void NewSampleBrowser::StepSample(int delta, bool load)
{
    if (mSampleList == nullptr || mBankList == nullptr)
        return;
    auto position = [&] { return load ? mSampleList->GetSelectedIndex() : mSampleList->GetCuedIndex(); };
    std::size_t i = position();
    if (i == NewSampleBrowserList::kNone || i >= mSampleList->GetItemCount())
    {
        mShownGroup = mCurrentGroup;
        mShownBank = mCurrentBank;
        RefreshLists(true, true, true, false);
        i = position();
    }
    const std::size_t n = mSampleList->GetItemCount();
    const bool none = i == NewSampleBrowserList::kNone || i >= n;
    const int64_t target = none ? (delta >= 0 ? 0 : static_cast<int64_t>(n) - 1) : static_cast<int64_t>(i) + delta;
    if (n > 0 && target >= 0 && target < static_cast<int64_t>(n))
    {
        ActivateSample(static_cast<std::size_t>(target), load);
        return;
    }
    const std::size_t m = mBankList->GetItemCount();
    if (m == 0)
        return;
    const bool back = target < 0;
    // Every bank is tried once at most: the loop ends on the first bank that holds samples.
    for (std::size_t tries = 0; tries <= m + 1; ++tries)
    {
        const std::size_t s = mBankList->GetSelectedIndex();
        const bool unselected = s == NewSampleBrowserList::kNone || s >= m;
        const std::size_t next = unselected ? 0 : back ? (s == 0 ? m - 1 : s - 1) : (s + 1) % m;
        ActivateBank(next);
        if (mSampleList->GetItemCount() > 0)
            break;
    }
    const std::size_t count = mSampleList->GetItemCount();
    if (count == 0)
        return;
    const std::size_t k = position();
    const bool has = k != NewSampleBrowserList::kNone && k < count;
    const std::size_t pick = back ? (has && k > 0 ? k - 1 : count - 1) : (has ? (k + 1) % count : 0);
    ActivateSample(pick, load);
}

void NewSampleBrowser::ViewFactoryBankList(int value)
{
    mExplorerMode = value == 0;
    if (mSampleList != nullptr)
        mSampleList->SetExplorerView(mExplorerMode);
    if (mSuppressViewSwitch)
        return;
    mShownGroup = value > 0 ? FactoryGroup() : UserGroup();
    mBankList = mExplorerMode ? mUserBankList : mFactoryBankList;
    NewSampleBrowserItem* selected = mBankList != nullptr ? mBankList->GetSelectedItem() : nullptr;
    mShownBank = selected != nullptr ? selected->GetComponentName() : std::string();
    if (mShownBank.empty())
        mShownBank = value > 0 ? mDefaultBank : mDefaultUserBank;
    RefreshLists(true, true, true, false);
}

void NewSampleBrowser::LoadInSampleRoot(const std::string& text)
{
    const std::vector<std::string> pieces = SampleBankFiles::SplitPieces(text, '/', true);
    if (pieces.size() != 2)
        return;
    const std::string& bank = pieces[0];
    const std::string& sample = pieces[1];
    // Both pieces name one folder or file of the factory group, never a way out of it.
    if (!SampleBankFiles::IsPlainName(bank) || !SampleBankFiles::IsPlainName(sample))
    {
        KLOG("sample", kLogError, "Cannot load ", SampleBankFiles::QuotePath(text), ": not a bank and a sample name");
        return;
    }
    OnBankSelected(bank, true);
    const bool isDefault = sample == mDefaultSample;
    // The slot holds absolute paths: the sample is looked for in the bank it names.
    OnSampleSelected(SampleBankFiles::GroupFolder(mRootFolder, true, mBankSubfolder) + "/" + bank + "/" + sample,
                     isDefault, 0);
}

bool NewSampleBrowser::keyPressed(const juce::KeyPress& key)
{
    bool handled = false;
    RunWidgetGuarded(kSampleBrowserGuard, GetComponentName(), "key", [&] {
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::escapeKey)
            Close();
        if (mExplorerMode)
        {
            handled = mSampleList != nullptr && mSampleList->keyPressed(key);
            return;
        }
        if (code == juce::KeyPress::returnKey)
        {
            handled = true;
            if (mSampleList == nullptr || mBankList == nullptr || mSampleList->GetItemCount() == 0)
                return;
            const std::size_t n = mSampleList->GetItemCount();
            const std::size_t c = mSampleList->GetCuedIndex();
            ActivateSample(c == NewSampleBrowserList::kNone ? 0 : c % n, true);
            return;
        }
        if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        {
            handled = true;
            StepSample(code == juce::KeyPress::upKey ? -1 : code == juce::KeyPress::downKey ? 1 : 0, false);
        }
    });
    return handled;
}

void NewSampleBrowser::ImportFolder(const std::string& folder, bool refresh)
{
    if (mExplorerMode && mSampleList != nullptr)
    {
        std::error_code ec;
        if (!fs::path(folder).is_absolute() || !fs::is_directory(folder, ec))
        {
            KLOG("sample", kLogError, folder, " is not a valid folder path.");
            return;
        }
        mSampleList->SetFillFlags(false, false);
        mSampleList->SetFolder(folder, refresh);
        SampleBankFiles::AddExplorerFolder(mRootFolder, folder);
        mShownBank = folder;
        RefreshLists(true, true, false, false);
        return;
    }
    const std::vector<std::string> extensions = SampleExtensions();
    const std::string bankName = SampleBankFiles::ImportFolder(folder, mRootFolder, mBankSubfolder, extensions);
    if (bankName.empty())
        return;
    SwitchBankGroup(false, bankName);
    if (refresh)
        RefreshLists(true, true, true, false);
}

void NewSampleBrowser::ImportSampleFile(const std::string& path, bool refresh, bool select)
{
    if (!SampleBankFiles::IsPlainName(mDefaultUserBank))
    {
        KLOG("sample", kLogError, "Cannot import ", SampleBankFiles::QuotePath(path), ": no default user bank");
        return;
    }
    const bool factoryShown = mShownGroup == FactoryGroup();
    const bool userShown = mShownGroup == UserGroup();
    // Factory banks take imports only in the sound-design mode; an external folder or an unknown
    // bank never does: the file then goes to the default user bank.
    if (mExplorerMode || !SampleBankFiles::IsPlainName(mShownBank) || (!factoryShown && !userShown) ||
        (factoryShown && !IsSoundDesignMode()))
    {
        if (!mExplorerMode)
            SwitchBankGroup(false, mDefaultUserBank);
    }
    const bool intoShown = !mExplorerMode && SampleBankFiles::IsPlainName(mShownBank) &&
                           (mShownGroup == UserGroup() || mShownGroup == FactoryGroup());
    const std::string destFolder = intoShown ? mRootFolder + "/" + mShownGroup + "/" + mShownBank
                                             : SampleBankFiles::GroupFolder(mRootFolder, false, mBankSubfolder) + "/" +
                                                   mDefaultUserBank;
    const std::vector<std::string> extensions = SampleExtensions();
    const std::string target = SampleBankFiles::ImportFile(path, destFolder, extensions);
    if (!target.empty() && select)
        OnSampleSelected(target, false, 0);
    if (refresh)
        RefreshLists(false, true, true, false);
}
} // namespace Korvane::JuceKorvaneLib
