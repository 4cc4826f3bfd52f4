#include "widgets/samplebrowser/SampleBrowser.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "Preset/IPresetManager.h"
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
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;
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
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

std::unique_ptr<SampleBrowser> SampleBrowser::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared, const std::string& root)
{
    Setup setup;
    setup.ids = DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param").ids;
    setup.root = root;
    const auto& strings = shared.mStringConstants;
    setup.defaultBank = XMLUtils::GetRequiredAttributeString("default-bank", &node, nullptr, strings);
    setup.defaultSample = XMLUtils::GetRequiredAttributeString("default-sample", &node, nullptr, strings);
    setup.defaultUserBank = XMLUtils::GetRequiredAttributeString("default-user-bank", &node, nullptr, strings);
    setup.bankSubfolder = XMLUtils::GetAttributeString("bank-subfolder", &node, nullptr, strings);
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
    auto* controller = id >= 0 ? GetParamController(static_cast<uint32_t>(id)) : nullptr;
    if (controller == nullptr)
        return {};
    const std::string text = controller->GetDataAsString();
    return text.substr(0, text.find('\0'));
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
    auto make = [&](auto& signal, ESignalType type) {
        if (!signal)
            signal = std::make_unique<typename std::decay_t<decltype(signal)>::element_type>();
        RegisterSignal(name, type, signal.get());
        return true;
    };
    if (name == "FileNameChanged")
        return make(mFileNameChanged, e_void_string);
    if (name == "FileNameChangedOnIdx")
        return make(mFileNameChangedOnIdx, e_void_string_int);
    if (name == "OpenFolderNavigator")
        return make(mOpenFolderNavigator, e_void_void);
    if (name == "OpenFileNavigator")
        return make(mOpenFileNavigator, e_void_void);
    if (name == "RemovedSample")
        return make(mRemovedSample, e_void_string);
    if (name == "RemovedFolder")
        return make(mRemovedFolder, e_void_string);
    if (name == "SwitchedToFactoryBankList")
        return make(mSwitchedToFactoryBankList, e_void_int);
    if (name == "AdditionalDisplaySelected")
        return make(mAdditionalDisplaySelected, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool SampleBrowser::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    auto guarded = [this, name](auto&& body) { RunWidgetGuarded(kPopupBrowserGuard, GetComponentName(), name, body); };
    auto plain = [&](auto body) {
        RegisterSlot<void()>(name, e_void_void, [guarded, body] { guarded(body); });
        return true;
    };
    auto text = [&](auto body) {
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                                [guarded, body](const std::string& s) { guarded([&] { body(s); }); });
        return true;
    };
    auto number = [&](auto body) {
        RegisterSlot<void(int)>(name, e_void_int, [guarded, body](int v) { guarded([&] { body(v); }); });
        return true;
    };
    if (name == "AddFolder")
        return text([this](const std::string& path) { ImportFolder(path, true); });
    if (name == "AddSample")
        return text([this](const std::string& path) { ImportSample(path, true, true); });
    if (name == "AddSamples")
        return text([this](const std::string& paths) {
            const std::vector<std::string> pieces = SampleBankFiles::SplitPieces(paths, ';', false);
            for (const std::string& piece : pieces)
                ImportSample(piece, pieces.size() == 1, pieces.size() == 1);
            RefreshLists(false, true);
        });
    if (name == "AddMultipleSamples")
        return text([this](const std::string& paths) {
            SampleBankFiles::ForEachImportable(
                paths, mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>(),
                [this](const std::string& folder) { ImportFolder(folder, false); },
                [this](const std::string& file, bool last) { ImportSample(file, false, last); });
            RefreshLists(true, true);
        });
    if (name == "LoadPrevious")
        return plain([this] { MoveSelection(-1); });
    if (name == "LoadNext")
        return plain([this] { MoveSelection(1); });
    if (name == "LoadingFailed")
        return plain([this] { ShowLoadingFailed({}); });
    if (name == "LoadInSampleRoot")
        return text([this](const std::string& s) { LoadInSampleRoot(s); });
    if (name == "ViewFactoryBankList")
        return number([this](int v) { ViewBankList(v > 0); });
    if (name == "AdditionalParamTrigger")
        return number([this](int v) {
            if (mAdditionalParameters)
                SetCurrentAdditional(v != 0 && mShownBankIsFactory ? 0.0f : 1.0f);
        });
    if (name == "FactoryButtonClicked")
        return plain([this] {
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
    mCloseButton = GetChildComponent(own + "_Close", true);
    if (mCloseButton == nullptr)
        KORVANE_THROW("SampleBrowser : couldn't find close button.");
    mCloseButton->AddListener(this);
    mImportFolderButton = GetChildComponent(own + "_ImportFolder", true);
    mImportSampleButton = GetChildComponent(own + "_ImportSample", true);
    for (SmartComponent* button : {mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->AddListener(this);
    const bool user = mUserBankList != nullptr;
    if (user != (mImportFolderButton != nullptr) || user != (mImportSampleButton != nullptr))
        KORVANE_THROW("SampleBrowser : To support user sample, define all children " + own + "_UserBankList, " + own +
                      "_ImportFolder, " + own + "_ImportSample. Define none of them to support only Factory samples");
    mBankList = mFactoryBankList;
}

void SampleBrowser::InitAfterAllGUILoaded()
{
    UpdateViewFromModel(GetCurrentSamplePathParamId());
    SmartComponent* popup = mShared.FindComponent("MessagePopup");
    if (dynamic_cast<MessagePopup*>(popup) == nullptr)
    {
        mMessagePopup = nullptr;
        throw std::runtime_error("Mandatory component MessagePopup not found");
    }
    mMessagePopup = popup;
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
        Emit(mFileNameChanged.get(), text);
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
    const std::size_t groupParts = mBankSubfolder.empty() ? 1 : 2;
    const bool fits = SampleBankFiles::ComponentsBelow(mRootFolder, value, rel) && rel.size() == groupParts + 2 &&
                      (rel[0] == "Factory" || rel[0] == "User") && (groupParts == 1 || rel[1] == mBankSubfolder);
    mCurrentGroup = fits ? rel[0] + Sub() : FactoryGroup();
    mCurrentBank = fits ? rel[groupParts] : mDefaultBank;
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
    mSuppressViewSwitch = true;
    if (mSwitchedToFactoryBankList)
        (*mSwitchedToFactoryBankList)(factory ? 1 : 0);
    mSuppressViewSwitch = false;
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
    std::size_t index = mSampleList->GetSelectedIndex();
    if (index == NewSampleBrowserList::kNone)
    {
        index = 0;
        mSampleList->SetSelectedIndex(0);
    }
    if (SampleBrowserItem* row = mSampleList->GetRow(index))
        mSampleList->SelectItem(row);
}

void SampleBrowser::onLeftKeyPressed()
{
    if (mBankList == nullptr || mBankList->hasKeyboardFocus(false))
        return;
    mBankList->setWantsKeyboardFocus(true);
    if (mBankList->isShowing())
        mBankList->grabKeyboardFocus();
}

void SampleBrowser::TakeFocus()
{
    if (hasKeyboardFocus(false))
        return;
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void SampleBrowser::onSampleSelected(const std::string& path, bool isAdditionalElement)
{
    const std::string value = isAdditionalElement ? std::string() : path;
    if (!SamplePathFits(value, mMessagePopup.getComponent()))
        return;
    const uint32_t id = GetCurrentSamplePathParamId();
    if (id != kPopupNoParamId)
        SetParamData(id, value.data(), value.size(), true);
    TakeFocus();
}

void SampleBrowser::ClearSlotsUsing(const std::string& path, bool folder)
{
    std::vector<std::string> rel;
    for (int32_t slot = 0; slot < mSampleSlotCount; ++slot)
    {
        const int64_t id = IdAt(mSingleSample ? 0 : static_cast<std::size_t>(slot) + 1);
        const std::string value = ParamText(id);
        if (value.empty() || id < 0)
            continue;
        const bool uses = folder ? SampleBankFiles::ComponentsBelow(path, value, rel) && !rel.empty()
                                 : fs::path(value).lexically_normal() == fs::path(path).lexically_normal();
        if (uses)
        {
            static const char kNothing = 0;
            SetParamData(static_cast<uint32_t>(id), &kNothing, 0, true);
        }
    }
}

void SampleBrowser::onSampleRemoved(const std::string& path)
{
    std::string error;
    if (path.empty() || !SampleBankFiles::RemoveUserSample(mRootFolder, mBankSubfolder, path, error))
    {
        if (!path.empty())
            KLOG("sample", kLogError, "Cannot delete ", SampleBankFiles::QuotePath(path), ": ", error);
        return;
    }
    // The question promised it: the slots that played the file lose it.
    ClearSlotsUsing(path, false);
    postMessage(new SampleBrowserMessage(1));
    Emit(mRemovedSample.get(), path);
}

void SampleBrowser::onBankRemoved(const std::string& name)
{
    if (mBankList == nullptr || mBankList != mUserBankList)
        return; // factory banks are never deleted
    const std::string folder = SampleBankFiles::GroupFolder(mRootFolder, false, mBankSubfolder) + "/" + name;
    std::string error;
    if (!SampleBankFiles::RemoveUserBank(mRootFolder, mBankSubfolder, name, error))
    {
        KLOG("sample", kLogError, "Cannot delete the bank ", SampleBankFiles::QuotePath(folder), ": ", error);
        return;
    }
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
    Emit(mRemovedFolder.get(), folder);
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
    RunWidgetGuarded(kPopupBrowserGuard, GetComponentName(), "click", [&] {
        if (component == nullptr)
            return;
        if (component == mCloseButton)
            Close();
        else if (component == mImportFolderButton && mOpenFolderNavigator)
            (*mOpenFolderNavigator)();
        else if (component == mImportSampleButton && mOpenFileNavigator)
            (*mOpenFileNavigator)();
    });
}

void SampleBrowser::onSmartComponentDeleted(SmartComponent* component)
{
    for (SmartComponent** button : {&mCloseButton, &mImportFolderButton, &mImportSampleButton})
        if (*button == component)
            *button = nullptr;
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

void SampleBrowser::ImportSample(const std::string& source, bool refresh, bool select)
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
    const std::vector<std::string> extensions =
        mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>();
    const std::string target = SampleBankFiles::ImportFile(source, folder, extensions);
    if (!target.empty() && select)
        onSampleSelected(target, false);
    if (refresh)
        RefreshLists(false, true);
}

void SampleBrowser::ImportFolder(const std::string& source, bool refresh)
{
    const std::vector<std::string> extensions =
        mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>();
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
