#include "widgets/samplebrowser/SampleBrowser.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "Preset/manager/IPresetManager.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "widgets/WidgetGuard.h"
#include "widgets/samplebrowser/NewSampleBrowser.h"
#include "widgets/samplebrowser/SampleBankFiles.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kPopupBrowserGuard = "sample browser";
constexpr uint32_t kPopupNoParamId = 0xFFFFFFFFu;
} // namespace

SampleBrowser::SampleBrowser(const std::string& name, DeclarativeUI::SShared& shared, Setup setup)
    : ATopLevelComponent(name, kCentreInParent),
      IViewControlled(shared.mGenerator, setup.ids, this),
      mShared(shared),
      mIds(std::move(setup.ids)),
      mRootFolder(std::move(setup.root)),
      mDefaultBank(std::move(setup.defaultBank)),
      mDefaultSample(std::move(setup.defaultSample)),
      mDefaultUserBank(std::move(setup.defaultUserBank)),
      mBankSubfolder(std::move(setup.bankSubfolder)),
      mAdditionalParameters(setup.additionalParameters)
{
    const auto n = static_cast<int32_t>(mIds.size());
    mSampleSlotCount = n <= 1 ? 1 : (mAdditionalParameters ? n / 2 : n - 1);
    mSingleSample = mSampleSlotCount == 1;
    // Until a parameter says otherwise the browser stands on the default bank.
    mCurrentGroup = FactoryGroup();
    mCurrentBank = mDefaultBank;
    setWantsKeyboardFocus(false);
}

SampleBrowser::~SampleBrowser()
{
    mButtons.StopListening(this);
}

std::unique_ptr<SampleBrowser> SampleBrowser::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared, const std::string& root)
{
    Setup setup;
    setup.ids = DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param").ids;
    setup.root = root;
    static_cast<SampleBrowserCommon::BankDefaults&>(setup) = SampleBrowserCommon::ReadBankDefaults(node, shared);
    const auto& strings = shared.mStringConstants;
    if (node.first_attribute("additional-parameters") != nullptr)
    {
        const std::string flag = XMLUtils::GetAttributeString("additional-parameters", &node, nullptr, strings);
        if (flag.empty())
            KORVANE_THROW("SampleBrowser : additional-parameters has no value.");
        setup.additionalParameters = flag == "1" || flag == "true";
    }
    auto browser = std::make_unique<SampleBrowser>(name, shared, std::move(setup));
    if (!browser->mSingleSample)
    {
        auto* controller = browser->GetParamController(browser->mIds.front());
        if (controller == nullptr || controller->GetNbDiscreteValues() != browser->mSampleSlotCount)
            KORVANE_THROW("SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples.");
    }
    for (int32_t slot = 0; slot < browser->mSampleSlotCount; ++slot)
    {
        const int64_t id = browser->IdAt(browser->mSingleSample ? 0 : static_cast<std::size_t>(slot) + 1);
        auto* controller = id >= 0 ? browser->GetParamController(static_cast<uint32_t>(id)) : nullptr;
        if (controller == nullptr || !controller->IsDataParameter())
            KORVANE_THROW("SampleBrowser : Sample path param must be a data.");
    }
    if (browser->mRootFolder.empty())
        KORVANE_THROW("SampleBrowser : sample root folder not defined.");
    return browser;
}

int64_t SampleBrowser::IdAt(std::size_t index) const
{
    if (index >= mIds.size())
    {
        KLOG("gui", kLogError, "Cannot find index ", index);
        return -1;
    }
    return mIds[index];
}

std::string SampleBrowser::ParamText(int64_t id)
{
    return SampleBrowserCommon::PathText(id >= 0 ? GetParamController(static_cast<uint32_t>(id)) : nullptr);
}

int SampleBrowser::GetCurrentSlot()
{
    if (mSingleSample)
        return 0;
    auto* controller = GetParamController(mIds.front());
    const int slot = controller != nullptr ? controller->GetDiscreteIndex() : 0;
    return std::clamp(slot, 0, mSampleSlotCount - 1);
}

uint32_t SampleBrowser::GetCurrentSamplePathParamId()
{
    const int64_t id = IdAt(mSingleSample ? 0 : static_cast<std::size_t>(GetCurrentSlot()) + 1);
    return id >= 0 ? static_cast<uint32_t>(id) : kPopupNoParamId;
}

float SampleBrowser::CurrentAdditionalValue()
{
    const std::size_t index =
        mSingleSample ? 1 : static_cast<std::size_t>(GetCurrentSlot() + mSampleSlotCount + 1);
    const int64_t id = IdAt(index);
    auto* controller = id >= 0 ? GetParamController(static_cast<uint32_t>(id)) : nullptr;
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void SampleBrowser::SetCurrentAdditional(float value)
{
    const std::size_t index =
        mSingleSample ? 1 : static_cast<std::size_t>(GetCurrentSlot() + mSampleSlotCount + 1);
    const int64_t id = IdAt(index);
    if (auto* controller = id >= 0 ? GetParamController(static_cast<uint32_t>(id)) : nullptr)
        controller->SetValue(false, value);
}

void SampleBrowser::SetMessagePopup(MessagePopup* popup)
{
    mMessagePopup = popup;
}

void SampleBrowser::Emit(DeclarativeUI::StringSignal* signal, const std::string& text)
{
    if (signal != nullptr)
        (*signal)(text);
}

bool SampleBrowser::RegisterSignalImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    if (mSignals.Register(*this, name))
        return true;
    if (name == "FileNameChangedOnIdx")
        return SampleBrowserCommon::RegisterSignalOnce(*this, name, e_void_string_int, mFileNameChangedOnIdx);
    if (name == "AdditionalDisplaySelected")
        return SampleBrowserCommon::RegisterSignalOnce(*this, name, e_void_int, mAdditionalDisplaySelected);
    return SmartComponent::RegisterSignalImpl(name);
}

bool SampleBrowser::RegisterSlotImpl(const std::string& name)
{
    auto guarded = [this, name](auto&& body) { RunWidgetGuarded(kPopupBrowserGuard, GetComponentName(), name, body); };
    SampleBrowserCommon::SlotRegistrar slot(*this, name, guarded);
    if (SampleBrowserCommon::RegisterSharedSlot(slot, name, *this, false))
        return true;
    if (name == "ViewFactoryBankList")
        return slot.Number([this](int v) { ViewBankList(v > 0); });
    if (name == "AdditionalParamTrigger")
        return slot.Number([this](int v) {
            if (mAdditionalParameters)
                SetCurrentAdditional(v != 0 && mShownBankIsFactory ? 0.0f : 1.0f);
        });
    if (name == "FactoryButtonClicked")
        return slot.Plain([this] {
            if (mAdditionalParameters && mFactoryBankList != nullptr)
                SetCurrentAdditional(mFactoryBankList->GetSelectedName() == mDefaultBank ? 0.0f : 1.0f);
        });
    return SmartComponent::RegisterSlotImpl(name);
}

void SampleBrowser::UpdateAfterChildrenLoading()
{
    // The browser is shown where the layout places it: no panel over its parent.
    const std::string& own = GetComponentName();
    auto bankList = [&](const std::string& childName, bool factory) {
        auto* list = dynamic_cast<SampleBankList*>(GetChildComponent(childName, true));
        if (list != nullptr)
        {
            list->SetOwner(this);
            list->SetDefaultUserBank(mDefaultUserBank);
            list->SetBankSubfolder(mBankSubfolder);
            list->SetKind(factory);
        }
        return list;
    };
    mFactoryBankList = bankList(own + "_FactoryBankList", true);
    if (mFactoryBankList == nullptr)
        KORVANE_THROW("SampleBrowser : couldn't find sample factory bank list component.");
    mUserBankList = bankList(own + "_UserBankList", false);
    mSampleList = dynamic_cast<SampleList*>(GetChildComponent(own + "_SampleList", true));
    if (mSampleList == nullptr)
        KORVANE_THROW("SampleBrowser : couldn't find sample list component.");
    mSampleList->SetOwner(this);
    mSampleList->SetDefaultSampleName(mDefaultSample);
    mButtons.close = GetChildComponent(own + "_Close", true);
    if (mButtons.close == nullptr)
        KORVANE_THROW("SampleBrowser : couldn't find close button.");
    mButtons.close->AddListener(this);
    mButtons.importFolder = GetChildComponent(own + "_ImportFolder", true);
    mButtons.importSample = GetChildComponent(own + "_ImportSample", true);
    for (SmartComponent* button : {mButtons.importFolder, mButtons.importSample})
        if (button != nullptr)
            button->AddListener(this);
    const bool user = mUserBankList != nullptr;
    if (user != (mButtons.importFolder != nullptr) || user != (mButtons.importSample != nullptr))
        KORVANE_THROW("SampleBrowser : To support user sample, define all children " + own + "_UserBankList, " + own +
                      "_ImportFolder, " + own + "_ImportSample. Define none of them to support only Factory samples");
    mBankList = mFactoryBankList;
}

void SampleBrowser::InitAfterAllGUILoaded()
{
    UpdateViewFromModel(GetCurrentSamplePathParamId());
    mMessagePopup = nullptr;
    mMessagePopup = SampleBrowserCommon::RequireMessagePopup(mShared);
}

void SampleBrowser::UpdateLayout()
{
    SmartComponent::UpdateLayout();
}

void SampleBrowser::UpdateViewFromModel(uint32_t p)
{
    const uint32_t current = GetCurrentSamplePathParamId();
    const bool slotSwitch = mSingleSample ? p == kPopupNoParamId : p == mIds.front();
    if (slotSwitch)
    {
        mSlotSwitchInProgress = true;
        if (mAdditionalParameters && !(CurrentAdditionalValue() >= 0.5f))
        {
            // The slot plays the factory default: its path is not read.
            mCurrentGroup = FactoryGroup();
            mCurrentBank = mDefaultBank;
            SwitchBankGroup(true, mDefaultBank);
            RefreshLists(true, true);
            mSlotSwitchInProgress = false;
            return;
        }
        UpdateViewFromModel(current);
        mSlotSwitchInProgress = false;
        return;
    }
    if (p == current)
    {
        ReadSamplePath(ParamText(p));
        if (!mSlotSwitchInProgress || mSingleSample)
            ShowCurrentBank(mCurrentGroup, mCurrentBank);
        RefreshLists(false, false);
        const std::string text = mCurrentSampleName.empty() ? std::string("Empty") : mCurrentSampleName;
        Emit(mSignals.fileNameChanged.get(), text);
        if (mFileNameChangedOnIdx)
            (*mFileNameChangedOnIdx)(text, GetCurrentSlot());
        return;
    }
    if (mSingleSample)
        return;
    const auto it = std::find(mIds.begin(), mIds.end(), p);
    if (it == mIds.end())
    {
        KLOG("gui", kLogError, "Cannot find param id ", p);
        return;
    }
    const auto index = static_cast<int32_t>(it - mIds.begin());
    if (index > mSampleSlotCount)
        return; // an additional parameter
    const std::string value = ParamText(p);
    if (mFileNameChangedOnIdx)
        (*mFileNameChangedOnIdx)(value.empty() ? std::string("Empty") : SampleBankFiles::StemOf(value), index - 1);
}

void SampleBrowser::ReadSamplePath(const std::string& value)
{
    if (value.empty())
    {
        if (!mDefaultSample.empty())
        {
            mCurrentGroup = FactoryGroup();
            mCurrentBank = mDefaultBank;
        }
        mCurrentSampleName = mDefaultSample;
        return;
    }
    mCurrentSampleName = SampleBankFiles::StemOf(value);
    // Inside the root only as root/group[/sub]/bank/file, compared component by component.
    std::vector<std::string> rel;
    if (!SampleBankFiles::ComponentsBelow(mRootFolder, value, rel))
        rel.clear();
    SampleBrowserCommon::PlaceBelowRoot(rel, mBankSubfolder, mDefaultBank, mCurrentGroup, mCurrentBank);
}

void SampleBrowser::ShowCurrentBank(const std::string& group, const std::string& bank)
{
    if (mAdditionalParameters && group.empty() && bank.empty())
        SwitchBankGroup(true, mDefaultBank);
    else
        SwitchBankGroup(group == FactoryGroup(), bank);
}

void SampleBrowser::SwitchBankGroup(bool factory, const std::string& bank)
{
    mShownGroup = factory ? FactoryGroup() : UserGroup();
    mBankList = factory || mUserBankList == nullptr ? mFactoryBankList : mUserBankList;
    mShownBank = bank;
    mSignals.SwitchedToFactoryBankList(factory, mSuppressViewSwitch);
}

void SampleBrowser::ViewBankList(bool factory)
{
    if (mSuppressViewSwitch)
        return;
    mShownGroup = factory ? FactoryGroup() : UserGroup();
    mBankList = factory || mUserBankList == nullptr ? mFactoryBankList : mUserBankList;
    mShownBank = mBankList != nullptr ? mBankList->GetSelectedName() : std::string();
    if (mShownBank.empty())
        mShownBank = factory ? mDefaultBank : mDefaultUserBank;
    RefreshLists(true, true);
}

void SampleBrowser::RefreshLists(bool forceBanks, bool forceSamples)
{
    if (mAdditionalParameters && mAdditionalDisplaySelected)
        (*mAdditionalDisplaySelected)(CurrentAdditionalValue() != 0.0f ? 1 : 0);
    if (mBankList != nullptr)
    {
        mBankList->SetFolder(mRootFolder, forceBanks, true, false);
        mBankList->SelectByName(mShownBank);
    }
    mShownBankIsFactory = mBankList != nullptr && mBankList == mFactoryBankList;
    if (mSampleList == nullptr)
        return;
    const bool withDefault = mShownBankIsFactory && mShownBank == mDefaultBank && !mDefaultSample.empty();
    // The shown bank is one folder of its group, never a way out of it.
    if (SampleBankFiles::IsPlainName(mShownBank))
        mSampleList->SetFolder(mRootFolder + "/" + mShownGroup + "/" + mShownBank, forceSamples, mShownBankIsFactory,
                               withDefault);
    if (mCurrentGroup == mShownGroup && mCurrentBank == mShownBank)
        mSampleList->SelectByName(mCurrentSampleName);
    else
        mSampleList->ClearSelection();
}

void SampleBrowser::onBankSelected(const std::string& name, bool)
{
    mShownBank = name;
    RefreshLists(false, false);
}

void SampleBrowser::onRightKeyPressed()
{
    if (mSampleList == nullptr)
        return;
    if (SampleBrowserItem* row = mSampleList->GetRow(mSampleList->SelectedIndexOrFirst()))
        mSampleList->SelectItem(row);
}

void SampleBrowser::onLeftKeyPressed()
{
    if (mBankList != nullptr)
        SampleBrowserCommon::TakeKeyboardFocus(*mBankList);
}

void SampleBrowser::onSampleSelected(const std::string& path, bool isAdditionalElement)
{
    const std::string value = isAdditionalElement ? std::string() : path;
    if (!SamplePathFits(value, mMessagePopup.getComponent()))
        return;
    const uint32_t id = GetCurrentSamplePathParamId();
    if (id != kPopupNoParamId)
        SetParamData(id, value.data(), value.size(), true);
    SampleBrowserCommon::TakeKeyboardFocus(*this);
}

void SampleBrowser::ClearSlotsUsing(const std::string& path, bool folder)
{
    for (int32_t slot = 0; slot < mSampleSlotCount; ++slot)
    {
        const int64_t id = IdAt(mSingleSample ? 0 : static_cast<std::size_t>(slot) + 1);
        const std::string value = ParamText(id);
        if (value.empty() || id < 0)
            continue;
        if (SampleBrowserCommon::SlotUses(value, path, folder))
        {
            static const char kNothing = 0;
            SetParamData(static_cast<uint32_t>(id), &kNothing, 0, true);
        }
    }
}

void SampleBrowser::onSampleRemoved(const std::string& path)
{
    if (!SampleBrowserCommon::DeleteUserSample(mRootFolder, mBankSubfolder, path))
        return;
    // The question promised it: the slots that played the file lose it.
    ClearSlotsUsing(path, false);
    postMessage(new SampleBrowserMessage(1));
    Emit(mSignals.removedSample.get(), path);
}

void SampleBrowser::onBankRemoved(const std::string& name)
{
    if (mBankList == nullptr || mBankList != mUserBankList)
        return; // factory banks are never deleted
    std::string folder;
    if (!SampleBrowserCommon::DeleteUserBank(mRootFolder, mBankSubfolder, name, folder))
        return;
    if (name == mShownBank && mShownGroup == UserGroup())
        SwitchBankGroup(false, mDefaultUserBank);
    // The gone bank cannot stay the user list's choice (the list is shown again from it).
    if (mUserBankList->GetSelectedName() == name)
        mUserBankList->SelectByName(mDefaultUserBank);
    // Only the user position of that name goes; a factory bank of the same name stays.
    if (name == mCurrentBank && mCurrentGroup == UserGroup())
    {
        mCurrentGroup = FactoryGroup();
        mCurrentBank = mDefaultBank;
        mCurrentSampleName.clear();
    }
    // The question promised it: the slots that played a sample of the bank lose it.
    ClearSlotsUsing(folder, true);
    postMessage(new SampleBrowserMessage(0));
    Emit(mSignals.removedFolder.get(), folder);
}

void SampleBrowser::handleMessage(const juce::Message& message)
{
    const auto* own = dynamic_cast<const SampleBrowserMessage*>(&message);
    if (own == nullptr)
        return;
    RunWidgetGuarded(kPopupBrowserGuard, GetComponentName(), "re-read", [&] {
        if (own->mCode == 1)
            RefreshLists(false, true);
        else if (own->mCode == 0)
            ViewBankList(false);
    });
}

void SampleBrowser::onSampleConfirmed(const std::string&)
{
    Close();
}

void SampleBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    RunWidgetGuarded(kPopupBrowserGuard, GetComponentName(), "click",
                     [&] { mSignals.Clicked(mButtons, component, [this] { Close(); }); });
}

void SampleBrowser::onSmartComponentDeleted(SmartComponent* component)
{
    mButtons.Forget(component);
}

void SampleBrowser::Open()
{
    RunWidgetGuarded(kPopupBrowserGuard, GetComponentName(), "open", [&] {
        if (mShownGroup.empty() || mShownBank.empty())
            ShowCurrentBank(mCurrentGroup, mCurrentBank);
        RefreshLists(true, true);
        SmartComponent::setVisible(true);
        onLeftKeyPressed();
    });
}

void SampleBrowser::Close()
{
    setWantsKeyboardFocus(false);
    SmartComponent::setVisible(false);
}

void SampleBrowser::ShowLoadingFailed(const std::string& details)
{
    ShowSampleLoadingFailed(mMessagePopup.getComponent(), details);
}

bool SampleBrowser::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey)
        return false;
    RunWidgetGuarded(kPopupBrowserGuard, GetComponentName(), "key", [&] { MoveSelection(code == juce::KeyPress::upKey ? -1 : 1); });
    return true;
}

void SampleBrowser::SelectBankStep(bool back)
{
    const std::size_t m = mBankList->GetItemCount();
    if (m == 0)
        return;
    const std::size_t s = mBankList->GetSelectedIndex();
    const bool none = s == NewSampleBrowserList::kNone || s >= m;
    const std::size_t next = none ? 0 : back ? (s == 0 ? m - 1 : s - 1) : (s + 1 == m ? 0 : s + 1);
    mBankList->SelectItem(mBankList->GetRow(next));
    mBankList->SetSelectedIndex(next);
}

void SampleBrowser::MoveSelection(int step)
{
    if (mShownGroup != mCurrentGroup || mShownBank != mCurrentBank)
    {
        ShowCurrentBank(mCurrentGroup, mCurrentBank);
        RefreshLists(false, false);
    }
    if (mSampleList == nullptr || mBankList == nullptr)
        return;
    const std::size_t n = mSampleList->GetItemCount();
    const std::size_t selected = mSampleList->GetSelectedIndex();
    const int64_t t = (selected == NewSampleBrowserList::kNone || selected >= n ? -1 : static_cast<int64_t>(selected)) + step;
    if (t >= 0 && t < static_cast<int64_t>(n) && !(selected == NewSampleBrowserList::kNone && step < 0))
    {
        mSampleList->SelectItem(mSampleList->GetRow(static_cast<std::size_t>(t)));
        mSampleList->SetSelectedIndex(static_cast<std::size_t>(t));
        return;
    }
    const bool back = step < 0;
    const std::size_t banks = mBankList->GetItemCount();
    if (banks == 0)
        return;
    // Empty banks are passed over; after one round without samples the step ends.
    SelectBankStep(back);
    for (std::size_t tries = 1; mSampleList->GetItemCount() == 0; ++tries)
    {
        if (tries > banks)
            return;
        SelectBankStep(back);
    }
    const std::size_t count = mSampleList->GetItemCount();
    const std::size_t pick = back ? count - 1 : 0;
    mSampleList->SelectItem(mSampleList->GetRow(pick));
    mSampleList->SetSelectedIndex(pick);
}

void SampleBrowser::ImportSampleFile(const std::string& source, bool refresh, bool select)
{
    const bool soundDesign = mShared.mPresetManager != nullptr && mShared.mPresetManager->IsSoundDesignMode();
    if (!soundDesign && mShownGroup == FactoryGroup())
        SwitchBankGroup(false, mDefaultUserBank);
    // Only a bank of either group takes the file; anything else sends it to the default user bank.
    const bool intoShown =
        SampleBankFiles::IsPlainName(mShownBank) && (mShownGroup == UserGroup() || mShownGroup == FactoryGroup());
    if (!intoShown && !SampleBankFiles::IsPlainName(mDefaultUserBank))
    {
        KLOG("sample", kLogError, "Cannot import ", SampleBankFiles::QuotePath(source), ": no default user bank");
        return;
    }
    const std::string folder = intoShown ? mRootFolder + "/" + mShownGroup + "/" + mShownBank
                                         : SampleBankFiles::GroupFolder(mRootFolder, false, mBankSubfolder) + "/" +
                                               mDefaultUserBank;
    const std::vector<std::string> extensions = SampleExtensions();
    const std::string target = SampleBankFiles::ImportFile(source, folder, extensions);
    if (!target.empty() && select)
        onSampleSelected(target, false);
    if (refresh)
        RefreshLists(false, true);
}

void SampleBrowser::ImportFolder(const std::string& source, bool refresh)
{
    const std::vector<std::string> extensions = SampleExtensions();
    const std::string bank = SampleBankFiles::ImportFolder(source, mRootFolder, mBankSubfolder, extensions);
    if (bank.empty())
        return;
    SwitchBankGroup(false, bank);
    if (refresh)
        RefreshLists(true, true);
}

void SampleBrowser::LoadInSampleRoot(const std::string& text)
{
    const std::vector<std::string> pieces = SampleBankFiles::SplitPieces(text, '/', false);
    if (pieces.size() != 2)
        return;
    const std::string& bank = pieces[0];
    const std::string& sample = pieces[1];
    // Both pieces name one folder or file of the shown group, never a way out of it.
    if (!SampleBankFiles::IsPlainName(bank) || !SampleBankFiles::IsPlainName(sample))
    {
        KLOG("sample", kLogError, "Cannot load ", SampleBankFiles::QuotePath(text), ": not a bank and a sample name");
        return;
    }
    onBankSelected(bank, true);
    const std::string group = mShownGroup == UserGroup() ? UserGroup() : FactoryGroup();
    // The slot holds absolute paths: the sample is looked for in the bank it names.
    onSampleSelected(mRootFolder + "/" + group + "/" + bank + "/" + sample, sample == mDefaultSample);
}
} // namespace Korvane::JuceKorvaneLib
