#include "PresetBrowser/toolbar/PresetSavePopup.h"

#include "PresetBrowser/toolbar/PresetTextHelpers.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetData.h"
#include "PresetBrowser/toolbar/BrowserCombobox.h"
#include "PresetBrowser/filters/EditableButton.h"
#include "PresetBrowser/filters/FilterControllers.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/toolbar/SavePopupListener.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"
#include "actions/keyboard/TabStops.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/text/TextBox.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr uint8_t kSaveFormFlags = 27;
constexpr const char* kCategories[] = {"Styles", "Genres", "Characteristics"};


std::string FreeTextCharacters()
{
    return std::string(PresetSavePopup::kAllowedCharacters) + PresetSavePopup::kExtraCharacters;
}

template <typename T>
T* FindFormChild(SmartComponent& root, const char* name)
{
    return dynamic_cast<T*>(root.GetChildComponent(name, true));
}

/// The component of a combo box that takes the keyboard: its text box, or the box itself.
juce::Component* TabStopOf(BrowserCombobox* combobox)
{
    if (combobox == nullptr)
        return nullptr;
    if (TextBox* text = combobox->GetTextBox())
        return text;
    return combobox;
}

/// The name of the entry of `folder` that differs from `name` only in case, or `name` itself when
/// the folder holds it as it is or holds no such entry.
std::string ExistingSpelling(const std::filesystem::path& folder, const std::string& name, bool directory)
{
    std::error_code error;
    if (std::filesystem::exists(folder / name, error))
        return name;
    const juce::String wanted = juce::String::fromUTF8(name.c_str());
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code kindError;
        const bool kind = directory ? it->is_directory(kindError) : it->is_regular_file(kindError);
        const std::string entry = it->path().filename().string();
        if (kind && wanted.equalsIgnoreCase(juce::String::fromUTF8(entry.c_str())))
            return entry;
    }
    return name;
}
} // namespace

PresetSavePopup::PresetSavePopup(const std::string& name, uint8_t flags, IPresetManager& presetManager)
    : ATopLevelComponent(name, flags), mPresetManager(presetManager)
{
}

PresetSavePopup::~PresetSavePopup()
{
    for (SmartComponent* child : std::initializer_list<SmartComponent*> {
             mArtistBox, mNameBox, mAuthorBox, mPackSelector, mTypeSelector, mCommentBox, mCancelButton, mOkButton})
        if (child != nullptr)
            child->RemoveListener(this);
}

std::unique_ptr<PresetSavePopup> PresetSavePopup::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         SShared& shared, UIBuilder* builder,
                                                         IPresetManager& presetManager)
{
    auto popup = std::make_unique<PresetSavePopup>(name, kSaveFormFlags, presetManager);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    popup->ReadAttributes(node, name, shared, builder);
    if (const auto* editable = XMLUtils::FindAttributeWithFallback("editable-characteristics", &node, style))
        popup->mEditableCharacteristics = XmlTools::GetBoolAttribute(editable, node.name(), shared.mNumericConstants);
    return popup;
}

void PresetSavePopup::Register()
{
    ComponentFactory::AddComponent("preset-save-popup", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        if (c.shared.mPresetManager == nullptr)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        return Create(c.node, c.title, c.shared, &c.builder, *c.shared.mPresetManager);
    });
}

void PresetSavePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mNameBox = FindFormChild<TextBox>(*this, "Save Preset Name");
    mAuthorBox = FindFormChild<TextBox>(*this, "Save Author Name");
    mArtistBox = FindFormChild<TextBox>(*this, "Save Artist Name");
    mPackSelector = FindFormChild<BrowserCombobox>(*this, "Save Pack Selector");
    mTypeSelector = FindFormChild<BrowserCombobox>(*this, "Save Type Selector");
    mCommentBox = FindFormChild<TextBox>(*this, "Save Comment Name Editor");
    mCancelButton = FindFormChild<Button>(*this, "Save Buttons Cancel");
    mOkButton = FindFormChild<Button>(*this, "Save Buttons Ok");
    mTitle = FindFormChild<Button>(*this, "Toolbar_Save_Title");
    mViewers.clear();
    for (const char* category : kCategories)
        if (auto* viewer = FindFormChild<SmartFilledComponent>(*this, category))
        {
            viewer->mItemEditMaxLength = 16;
            viewer->mItemEditCharacters = kAllowedCharacters;
            for (std::size_t i = 0; i < viewer->GetItemTotal(); ++i)
            {
                viewer->GetItem(i)->mMaxEditLength = 16;
                viewer->GetItem(i)->mAllowedChars = kAllowedCharacters;
            }
            mViewers.emplace_back(category, viewer);
        }
    if (mNameBox == nullptr || mAuthorBox == nullptr || mPackSelector == nullptr || mTypeSelector == nullptr ||
        mCommentBox == nullptr || mCancelButton == nullptr || mOkButton == nullptr || mTitle == nullptr)
        throw CException("Missing mandatory button in PresetSavePopup", "PresetBrowser/PresetSavePopup", 65);
    LockTypeText();
    mAuthorBox->SetInputRestriction(30, kAllowedCharacters);
    if (mTypeSelector->GetTextBox() != nullptr)
        mTypeSelector->GetTextBox()->SetInputRestriction(20, FreeTextCharacters());
    mCommentBox->SetInputRestriction(250, FreeTextCharacters());
    if (mArtistBox != nullptr)
    {
        mArtistBox->SetInputRestriction(30, kAllowedCharacters);
        mArtistBox->AddListener(this);
    }
    for (SmartComponent* child : std::initializer_list<SmartComponent*> {
             mNameBox, mAuthorBox, mPackSelector, mTypeSelector, mCommentBox, mCancelButton, mOkButton})
        child->AddListener(this);
    // Tab and Shift+Tab go through the fields and the buttons in reading order and stay in the
    // form. A combo box's stop is its text box: Return there opens the type menu, and the bank
    // is typed there.
    TabStops::HoldTabOrder(*this);
    for (juce::Component* stop : std::initializer_list<juce::Component*> {
             mNameBox, mAuthorBox, mArtistBox, mCommentBox, mCancelButton, mOkButton, TabStopOf(mPackSelector),
             TabStopOf(mTypeSelector)})
        TabStops::SetStop(stop);
}

void PresetSavePopup::InitAfterAllGUILoaded()
{
    ATopLevelComponent::InitAfterAllGUILoaded();
    SmartComponent* root = this;
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    FindPopups(root);
}

void PresetSavePopup::LockTypeText()
{
    if (mTypeSelector == nullptr || mTypeSelector->GetTextBox() == nullptr)
        return;
    mTypeSelector->GetTextBox()->SetEnabled(false);
    mTypeSelector->mTextIsEditable(0);
}

void PresetSavePopup::Show(const PresetDataId& id, SavePopupListener* listener, int partIndex)
{
    mListener = listener;
    mSourceId = id;
    mSourceId.mPlaylistPreset = 0;
    const bool small = mSourceId.mInstrumentId == 66;
    mNameBox->SetInputRestriction(small ? 13 : 20, kAllowedCharacters);
    if (TextBox* packText = mPackSelector->GetTextBox())
        packText->SetInputRestriction(small ? 20 : 24, kAllowedCharacters);
    mAuthorBox->SetTextBoxText(mSourceId.mSoundDesigner);
    if (mArtistBox != nullptr)
        mArtistBox->SetTextBoxText(mSourceId.mArtist);
    if (!HasLibrary())
    {
        ShowMissingLibrary();
        return;
    }

    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const bool soundDesign = mPresetManager.IsSoundDesignMode();
    const std::vector<std::string> packs = controller.GetPacks(soundDesign ? 2 : 1);
    std::string pack = "User";
    if (mSourceId.mPackName == kFactoryPackName)
    {
        if (soundDesign)
            pack = kFactoryPackName;
    }
    else if (std::find(packs.begin(), packs.end(), mSourceId.mPackName) != packs.end())
        pack = mSourceId.mPackName;
    mPackSelector->SetText(pack);

    std::string title = "Save As";
    if (partIndex > 0)
        title = "Save As (" + GetChildPrefixAndName(static_cast<uint32_t>(partIndex - 1), mSourceId.mInstrumentId).second + ")";
    else if (mSourceId.mInstrumentId == 60 && mSourceId.mMode == 1)
        title = "Save As Tesserine Preset";
    mTitle->SetText(title);

    if (!mSourceId.mSubtype.empty())
        mTypeSelector->SetText(mSourceId.mSubtype);
    else
    {
        mTypeSelector->mChosenType = "Template";
        mTypeSelector->mPreviousType = "Template";
        mTypeSelector->SetText("Default");
    }
    mTypeSelector->mNewSubtype = false;
    mTypeSelector->mChosenType.clear();

    mCommentBox->SetTextBoxText(mSourceId.mComment);
    mNameBox->SetTextBoxText(mSourceId.mName);

    std::map<std::string, std::vector<std::string>> vocabulary;
    mPresetManager.GetPresetBrowserController().GetCharacteristicsByType(vocabulary);
    std::vector<std::string> selected;
    for (const auto& entry : mSourceId.mCharacteristics)
        selected.insert(selected.end(), entry.second.begin(), entry.second.end());
    for (auto& [category, viewer] : mViewers)
    {
        const auto found = vocabulary.find(category);
        if (found == vocabulary.end())
            continue;
        std::vector<std::string> items = found->second;
        if (mEditableCharacteristics)
            items.push_back(SimpleFilledComponent::kAdditionalElement);
        viewer->FillWithSharedNames(std::make_shared<const std::vector<std::string>>(std::move(items)), false, true);
        viewer->SetSelectedNames(selected, true);
    }
    mNameBox->SetEditable(true);
}

PresetDataId PresetSavePopup::BuildPresetDataId()
{
    PresetDataId id = mSourceId;
    id.mName = PresetText::Trimmed(mNameBox->GetText());
    id.mSoundDesigner = PresetText::Trimmed(mAuthorBox->GetText());
    if (mArtistBox != nullptr)
        id.mArtist = PresetText::Trimmed(mArtistBox->GetText());
    id.mPackName = PresetText::Trimmed(mPackSelector->GetTextBox() != nullptr ? mPackSelector->GetTextBox()->GetText() : "");
    id.mSubtype = PresetText::Trimmed(mTypeSelector->GetTextBox() != nullptr ? mTypeSelector->GetTextBox()->GetText() : "");
    id.mType = mTypeSelector->mChosenType;
    if (id.mType.empty())
    {
        std::string type;
        if (FindTypeOfSubtype(id.mInstrumentId, id.mSubtype, type))
        {
            id.mType = type;
            mTypeSelector->mChosenType = type;
            mTypeSelector->mPreviousType = type;
        }
        else
            id.mType = "Custom";
    }
    id.mComment = mCommentBox->GetText();
    // The form edits the categories it shows; the source's others go with the saved preset.
    for (const auto& [category, viewer] : mViewers)
        id.mCharacteristics[category] = viewer->GetSelectedNames();
    id.mTimeLastSave = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    if (mPresetManager.IsSoundDesignMode())
    {
        KLOG("preset", kLogNotice, "Sound Design Mode : save into Factory");
        id.mIsFactory = true;
    }
    else
    {
        id.mIsFactory = false;
        if (mSourceId.mIsFactory)
        {
            id.mOriginalFactory = true;
            id.mOriginalPackName = mSourceId.mPackName;
            id.mOriginalPresetName = mSourceId.mName;
        }
        // Names that differ only in case are one name (a file system that ignores case would
        // merge the two files): a bank or preset of the user's so named keeps its spelling, and
        // saving onto it asks before overwriting.
        const std::filesystem::path file(mPresetManager.GetPresetFilePathOf(id));
        id.mPackName = ExistingSpelling(file.parent_path().parent_path(), id.mPackName, true);
        id.mName = ExistingSpelling(file.parent_path().parent_path() / id.mPackName, id.mName, false);
    }
    return id;
}

bool PresetSavePopup::HasLibrary() const
{
    const PresetBrowserController* controller = mPresetManager.FindPresetBrowserController();
    return controller != nullptr && controller->HasDatabase();
}

const char* const PresetSavePopup::kNoLibraryMessage = PresetBrowserController::kNoLibraryMessage;

std::string PresetSavePopup::DescribeMissingLibrary() const
{
    const PresetBrowserController* controller = mPresetManager.FindPresetBrowserController();
    return controller != nullptr ? controller->DescribeUnavailableLibrary() : std::string(kNoLibraryMessage);
}

void PresetSavePopup::ShowMissingLibrary()
{
    const std::string text = DescribeMissingLibrary();
    KLOG("preset", kLogError, "[PresetSavePopup] No preset library: the preset cannot be saved: ", text);
    if (mMessagePopup == nullptr)
        return;
    // The reason and the folder make the text longer than the popup's usual lines.
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(kNoLibraryTitle);
    mMessagePopup->SetMessage(text);
    mMessagePopup->FitToText();
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
    mMessagePopup->Open();
}

void PresetSavePopup::OnSave()
{
    if (!HasLibrary())
    {
        Close();
        ShowMissingLibrary();
        return;
    }
    const PresetDataId id = BuildPresetDataId();
    const IPresetManager::SaveCheck check = mPresetManager.CanSavePreset(id);
    if (!check.ok)
    {
        OpenMessagePopup(check.title, check.message, false);
        return;
    }
    const bool exists = mPresetManager.PresetFileExists(id);
    PresetBrowserController* controller = mPresetManager.FindPresetBrowserController();
    const bool inDatabase = controller->GetDatabase().PresetExists(id, true);
    const bool soundDesign = mPresetManager.IsSoundDesignMode();
    if (exists && !inDatabase)
    {
        OpenMessagePopup("Overwriting (Case-Sensitive)",
                         "You are trying to update to an existing preset.\nOperation not permitted.", false);
        return;
    }
    if (soundDesign && !mSourceId.mIsFactory && inDatabase)
    {
        Confirm("Overwrite Factory file ?",
                "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and BANK "
                "name. This will erase the FACTORY preset. Are you sure you want to overwrite it ? This operation "
                "cannot be reverted.");
        return;
    }
    if (inDatabase)
    {
        const std::string suffix = soundDesign ? std::string(" (") + (id.mIsFactory ? "FACTORY" : "USER") + ")" : "";
        Confirm("Overwrite existing file ?", "The preset you chose already exists" + suffix +
                                                 ". Are you sure you want to overwrite it ? This operation cannot be "
                                                 "reverted.");
        return;
    }
    if (mListener != nullptr)
        mListener->PopupSaveOk(id, true);
    Close();
}

void PresetSavePopup::Confirm(const std::string& title, const std::string& message)
{
    // The form steps aside for the question, its save still to come: the listener hears of its
    // close only once the question is answered (a librarian's save into a slot drops its pending
    // write when told the form closed, and the confirmed overwrite then wrote nothing).
    ATopLevelComponent::Close();
    LockTypeText();
    if (mMessagePopup == nullptr)
    {
        if (mListener != nullptr)
            mListener->PopupSaveClose();
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    juce::Component::SafePointer<PresetSavePopup> alive(this);
    mMessagePopup->SetButton(0, "Ok", [alive] { return alive == nullptr || alive->OnOverwriteConfirmed(); }, true, true);
    mMessagePopup->SetButton(1, "Cancel", [alive] { return alive == nullptr || alive->OnOverwriteCanceled(); }, true,
                             true);
    mMessagePopup->Open();
}

bool PresetSavePopup::OnOverwriteConfirmed()
{
    if (!HasLibrary())
        return true;
    const PresetDataId id = BuildPresetDataId();
    if (mListener != nullptr)
    {
        mListener->PopupSaveOk(id, true);
        mListener->PopupSaveClose();
    }
    return true;
}

bool PresetSavePopup::OnOverwriteCanceled()
{
    Open();
    const PresetDataId id = BuildPresetDataId();
    KLOG("preset", kLogInfo, "save action canceled by the user to not overwrite another preset ",
         PresetData::ToDebugString(id));
    return true;
}

void PresetSavePopup::Open()
{
    // Without a library the message of Show stands instead of the form.
    if (!HasLibrary())
        return;
    ATopLevelComponent::Open();
    // The name holds the keyboard as the form shows: keys typed at once go to it, and nothing
    // takes the keyboard back later from the field the user has gone to.
    FocusName();
}

void PresetSavePopup::FocusName()
{
    if (mNameBox == nullptr)
        return;
    mNameBox->SetEditable(true);
    mNameBox->StartEditing();
    mNameBox->GetEditor().moveCaretToEnd(false);
    mNameBox->SelectAll();
    // The release of the click that opened the form is no click outside the name.
    mNameBox->KeepEditingThroughOpeningClick();
}

void PresetSavePopup::Close()
{
    ATopLevelComponent::Close();
    if (mListener != nullptr)
        mListener->PopupSaveClose();
    LockTypeText();
}

void PresetSavePopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != nullptr && component == mCancelButton)
        Close();
    else if (component != nullptr && component == mOkButton)
        OnSave();
    else
        ATopLevelComponent::onSmartComponentClicked(component, event);
}

void PresetSavePopup::onSmartComponentTextValidated(SmartComponent* component, bool committed)
{
    if (!committed || component == nullptr)
        return;
    if (component == mPackSelector && mPackSelector->GetTextBox() != nullptr)
        mPackSelector->SetText(PresetText::Trimmed(mPackSelector->GetTextBox()->GetText()));
    else if (component == mNameBox || component == mAuthorBox || (mArtistBox != nullptr && component == mArtistBox))
    {
        auto* box = static_cast<TextBox*>(component);
        box->SetTextBoxText(PresetText::Trimmed(box->GetText()));
    }
}

void PresetSavePopup::onSmartComponentTextEditEnded(SmartComponent* component)
{
    if (component == nullptr || !isVisible())
        return;
    const bool field = component == mNameBox || component == mAuthorBox || component == mCommentBox ||
                       (mArtistBox != nullptr && component == mArtistBox) || component == mPackSelector ||
                       component == mTypeSelector;
    if (!field)
        return;
    OnSave();
    if (component == mTypeSelector)
        LockTypeText();
}
} // namespace Korvane::JuceKorvaneLib
