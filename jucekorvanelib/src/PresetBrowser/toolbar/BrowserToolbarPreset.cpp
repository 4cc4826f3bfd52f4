#include "PresetBrowser/toolbar/BrowserToolbarPreset.h"
#include "Preset/manager/UserNotices.h"

#include "PresetBrowser/database/DatabaseGuard.h"
#include "sounddesign/SoundDesignerWindow.h"
#include "Tutorials/TutoEditor/TutoEditorWindow.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"
#include "widgets/FileChooserRunner.h"

#include "lookandfeel/BaseLookAndFeel.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "images/KorvaneImageManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/toolbar/PresetSavePopup.h"
#include "PresetBrowser/panel/SmartSearchBar.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"
#include "PresetBrowser/controller/SearchFilters.h"
#include "dialogs/MessagePopup.h"
#include "widgets/Announcer.h"
#include "widgets/buttons/Button.h"
#include "widgets/MenuRunner.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kPresetButton = "Toolbar_Preset_Preset";
constexpr const char* kSettingsButton = "Toolbar_Settings_Button";
constexpr const char* kBanner = "Toolbar_banner";
constexpr const char* kPreviousButton = "Toolbar_Preset_Previous";
constexpr const char* kNextButton = "Toolbar_Preset_Next";
constexpr const char* kFavoriteButton = "Toolbar_Preset_Favorite";
constexpr const char* kLibButton = "Toolbar_Preset_Lib";
constexpr const char* kInfoBackground = "preset info viewer image background";
constexpr const char* kPopupContainer = "PresetToolbarPopup Container";
constexpr const char* kSavePopupName = "PresetSavePopup";
constexpr const char* kProgramName = "Quartonyx Connect";

BrowserToolbarPreset::UrlOpener& Opener()
{
    static BrowserToolbarPreset::UrlOpener opener;
    return opener;
}

Button* FindToolbarButton(SmartComponent& root, const char* name) { return dynamic_cast<Button*>(root.GetChildComponent(name, true)); }

/// The 12 glyphs of the menu icons (UTF-8 of the icon font's private code points).
const std::array<const char*, 12> kMenuIconGlyphs {
    "\xEE\xA8\x9C", "\xEE\xA8\x9C", "\xEE\xA8\x9A", "\xEE\xA8\x9B", "\xEE\xA8\x9B", "\xEE\xA8\x92",
    "\xEE\xA4\x8E", "\xEE\xA4\x94", "\xEE\xA4\x8F", "\xEE\xA6\x82", "\xEE\xA8\x92", "\xEE\xA7\xB5"};

bool ReadToolbarFlag(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style, const char* name,
              bool fallback, const SShared& shared)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    if (attribute == nullptr)
        return fallback;
    return XmlTools::GetBoolAttribute(attribute, node.name(), shared.mNumericConstants);
}

std::string ReadToolbarText(const rapidxml::xml_node<char>& node, const rapidxml::xml_node<char>* style, const char* name,
                     const SShared& shared)
{
    const auto* attribute = XMLUtils::FindAttributeWithFallback(name, &node, style);
    if (attribute == nullptr)
        return {};
    const std::string value(attribute->value(), attribute->value_size());
    const auto constant = shared.mStringConstants.find(value);
    return constant != shared.mStringConstants.end() ? constant->second : value;
}

/// A copy of the preset with `id` as the whole preset (part 0) or as the child of the part.
PresetData CopyWithIdInSlot(const PresetData& preset, const PresetDataId& id, int32_t part)
{
    PresetData copy = preset;
    if (part <= 0)
        copy.mId = id;
    else if (static_cast<std::size_t>(part) <= copy.mChildren.size())
        copy.mChildren[static_cast<std::size_t>(part - 1)] = id;
    else
        copy.mId = id;
    return copy;
}

/// Where a chooser can open: a folder that does not exist (a fresh home has no documents folder,
/// the folder of the last export may have gone) cannot be shown, so the chooser opens in its
/// nearest existing parent. `start` names a file to propose (`keepName`) or a folder.
juce::File ExistingChooserStart(const juce::File& start, bool keepName)
{
    if (start == juce::File())
        return start;
    juce::File folder = keepName ? start.getParentDirectory() : start;
    while (!folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    return keepName ? folder.getChildFile(start.getFileName()) : folder;
}

/// The library page's search bar shows what its list is searched by: emptied when the toolbar
/// clears the search to list a preset the search left out (it once kept the old text over the
/// whole library).
void EmptySearchBar(SmartComponent* browser)
{
    const std::string name(PresetBrowserNames::PanelChildren::kSearchBar);
    if (auto* bar = browser != nullptr ? dynamic_cast<SmartSearchBar*>(browser->GetChildComponent(name, true)) : nullptr)
        bar->ShowSearchCleared();
}
} // namespace

BrowserToolbarPreset::BrowserToolbarPreset(const std::string& name, IPresetManager& presetManager,
                                           const std::string& extension, bool standalone, int32_t host,
                                           unsigned int slot)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(presetManager), mSlot(slot),
      mExtension(extension), mExportFolder(juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)),
      mStandalone(standalone), mPresetPopupMenu(presetManager, PresetListMode::All, true), mHost(host)
{
    mFilePattern = BuildFilePattern(mExtension, mBackupExtension);
    for (auto& icon : mMenuIcons)
        icon = std::make_unique<juce::DrawableText>();
    mPresetManager.AddListener(this);
    RegisterSignalsAndSlots();
}

class BrowserToolbarPreset::NoticeWatch : private juce::AsyncUpdater
{
public:
    explicit NoticeWatch(BrowserToolbarPreset& toolbar)
        : mToolbar(toolbar), mListener(UserNotices::Get().AddListener([this] { triggerAsyncUpdate(); }))
    {
    }
    ~NoticeWatch() override
    {
        // No post reaches this watch once the listener is gone; one already triggered is dropped.
        UserNotices::Get().RemoveListener(mListener);
        cancelPendingUpdate();
    }

private:
    void handleAsyncUpdate() override
    {
        RunGuardingDatabase("BrowserToolbarPreset::NoticeWatch", DatabaseCaller::kUser, [this] { mToolbar.WatchNotices(); });
    }

    BrowserToolbarPreset& mToolbar;
    const int mListener;
};

BrowserToolbarPreset::~BrowserToolbarPreset()
{
    mNoticeWatch.reset();
    // The windows (and a task one runs) go first: they read the preset manager and the browser.
    CloseTutoEditorWindow();
    mSoundDesignWindow.reset();
    if (isTimerRunning(kPreviousNextReloadTimer))
    {
        stopTimer(kPreviousNextReloadTimer);
        if (auto* controller = mPresetManager.FindPresetBrowserController(); controller != nullptr && mSlot == 0)
            controller->WithdrawLoad();
    }
    for (Button* button : {mPresetButton, mSettingsButton, mNextButton, mPreviousButton, mFavoriteButton})
        if (button != nullptr)
            button->RemoveListener(this);
    mPresetManager.RemoveListener(this);
    if (auto* controller = mPresetManager.FindPresetBrowserController();
        controller != nullptr)
    {
        if (controller->GetToolbarBrowser() == this)
            controller->ForgetToolbarBrowser();
        if (controller->GetToolbarView() == this)
            controller->RegisterToolbarView(nullptr);
    }
}

bool BrowserToolbarPreset::IsInfoViewShowing() const
{
    return mInfoBackground != nullptr && mInfoBackground->isShowing();
}

void BrowserToolbarPreset::RegisterSignalsAndSlots()
{
    RegisterSignal("CustomItemClicked", e_void_int, &mCustomItemClicked);
    RegisterSignal("LoadAnyPreset", e_void_void, &mLoadAnyPreset);
    RegisterSignal("LoadPreset", e_void_void, &mLoadPreset);
    RegisterSignal("LoadPresetMulti", e_void_void, &mLoadPresetMulti);
    RegisterSignal("ChangeCurrentPresetName", e_void_string, &mChangeCurrentPresetName);
    RegisterSignal("ChangeCurrentPresetMultiName", e_void_string, &mChangeCurrentPresetMultiName);
    RegisterSignal("StartLoadPresetMulti", e_void_void, &mStartLoadPresetMulti);
    RegisterSignal("StopLoadPresetMulti", e_void_void, &mStopLoadPresetMulti);
    RegisterSignal("StartLoadPreset", e_void_void, &mStartLoadPreset);
    RegisterSignal("StopLoadPreset", e_void_void, &mStopLoadPreset);
    RegisterSignal("OpenAudioSettings", e_void_void, &mOpenAudioSettings);
    RegisterSignal("OpenAbout", e_void_void, &mOpenAbout);
    RegisterSignal("IsPreviewMode", e_void_int, &mIsPreviewMode);
    RegisterSignal("ImportSuccessful", e_void_void, &mImportSuccessful);
    RegisterSignal("Save", e_void_int, &mSaveSignal);
    RegisterSignal("SaveDone", e_void_void, &mSaveDone);
    RegisterSignal("TutoClicked", e_void_void, &mTutoClicked);
    RegisterSignal("ZoomIn", e_void_void, &mZoomIn);
    RegisterSignal("ZoomOut", e_void_void, &mZoomOut);
    RegisterSignal("PresetLoadedAllDone", e_void_void, &mPresetLoadedAllDone);
    RegisterSignal("DeletePreset", e_void_void, &mDeletePreset);
    RegisterSignal("DeletePlaylistPreset", e_void_void, &mDeletePlaylistPreset);
    RegisterSignal("IsStandalone", e_void_int, &mIsStandalone);
    RegisterSignal("CreateNewPlaylist", e_void_void, &mCreateNewPlaylist);
    RegisterSignal("PresetSelectedInToolbar", e_void_void, &mPresetSelectedInToolbar);

    RegisterSlot<void(int)>("SetAudioSettingsEnabled", e_void_int, [this](int v) { mAudioSettingsEnabled = v > 0; });
    RegisterSlot<void()>("ResultListChanged", e_void_void, [] {});
    RegisterSlot<void(const std::string&, int)>("NewPresetToLoad", e_void_string_int,
                                                [this](const std::string& path, int slot) { NewPresetToLoad(path, slot); });
    RegisterSlot<void()>("Save", e_void_void, [this] {
        SSaveRequest request {false, 0};
        Save(request);
    });
    RegisterSlot<void()>("SaveAs", e_void_void, [this] {
        SSaveRequest request {true, 0};
        Save(request);
    });
    RegisterSlot<void()>("OpenSettingsMenu", e_void_void, [this] { OpenSettingsMenu(); });
    RegisterSlot<void()>("ConvertSingleToMulti", e_void_void,
                         [this] { mPresetManager.ConvertCurrentEditedPresetFromSingleToMulti(true); });
    RegisterSlot<void()>("ConvertSingleToMultiWithoutDuplicatingChild", e_void_void,
                         [this] { mPresetManager.ConvertCurrentEditedPresetFromSingleToMulti(false); });
    RegisterSlot<void()>("ConvertMultiToSingle", e_void_void,
                         [this] { mPresetManager.ConvertCurrentEditedPresetFromMultiToSingle(); });
    RegisterSlot<void()>("PresetInfoMenuClicked", e_void_void, [this] { HandlePresetInfoMenu(); });
    RegisterSlot<void(int)>("LoadPreviousOrNextPreset", e_void_int, [this](int direction) {
        if (direction != 0)
            LoadNextPreset(1.0);
        else
            LoadPreviousPreset(1.0);
    });
    RegisterSlot<void()>("FocusToolbar", e_void_void, [this] { FocusToolbar(); });
}

std::string BrowserToolbarPreset::BuildFilePattern(const std::string& extension, const std::string& backupExtension)
{
    std::string pattern;
    if (!extension.empty())
        pattern = "*." + extension;
    if (!backupExtension.empty())
        pattern += (pattern.empty() ? "" : ";") + std::string("*.") + backupExtension;
    return pattern;
}

juce::File BrowserToolbarPreset::WithExportExtension(const juce::File& file) const
{
    if (mExtension.empty() || file == juce::File())
        return file;
    const juce::String own = "." + juce::String::fromUTF8(mExtension.c_str());
    if (file.getFileName().endsWithIgnoreCase(own))
        return file;
    return file.getSiblingFile(file.getFileName() + own);
}

std::unique_ptr<BrowserToolbarPreset> BrowserToolbarPreset::Create(const rapidxml::xml_node<char>& node,
                                                                   const std::string& name, SShared& shared,
                                                                   UIBuilder* builder, const Maker& make)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::string extension = ReadToolbarText(node, style, "extension", shared);
    IPresetManager* manager = shared.mPresetManager;
    if (manager == nullptr)
        KORVANE_THROW("browser_toolbar_preset needs a preset manager");
    const unsigned slot = static_cast<unsigned>(std::max(0, shared.mSlotIndex));
    std::unique_ptr<BrowserToolbarPreset> toolbar =
        make ? make(name, *manager, extension, false, 0, slot)
             : std::make_unique<BrowserToolbarPreset>(name, *manager, extension, false, 0, slot);
    toolbar->mBackupExtension = ReadToolbarText(node, style, "backup-extension", shared);
    toolbar->mFilePattern = BuildFilePattern(toolbar->mExtension, toolbar->mBackupExtension);
    toolbar->mInlineDelete = ReadToolbarFlag(node, style, "inline-delete", false, shared);
    if (XMLUtils::FindAttributeWithFallback("instruments-img-path", &node, style) != nullptr)
        toolbar->SetInstrumentsImagePath(ReadToolbarText(node, style, "instruments-img-path", shared));
    toolbar->mEnableSave = ReadToolbarFlag(node, style, "enable-save", true, shared);
    toolbar->mUpdateFiltersAfterImport = ReadToolbarFlag(node, style, "update-filters-after-import", true, shared);
    toolbar->mShowSubtypeInPopup = ReadToolbarFlag(node, style, "popup-show-subtype", false, shared);
    const bool preserveOrder = ReadToolbarFlag(node, style, "popup-preserve-type-order", true, shared);
    toolbar->mPresetPopupMenu.SetTypesFilter(toolbar->mShowSubtypeInPopup, ReadToolbarText(node, style, "popup-shown-characs", shared),
                                             preserveOrder);
    toolbar->mPopupSubtypeTypes = SplitString(ReadToolbarText(node, style, "popup-show-subtype-for-types", shared), ",", false);
    toolbar->mPresetPopupMenu.mTypesWithSubtypes = toolbar->mPopupSubtypeTypes;
    toolbar->mBuilder = builder;
    toolbar->mPresetLoadDelay =
        XMLUtils::ReadIntAttribute("preset-load-delay", &node, style, 10, shared.mNumericConstants, INT_MAX);
    const auto constant = shared.mNumericConstants.find("IS_USING_PLAYLISTS");
    toolbar->mUsingPlaylists = constant == shared.mNumericConstants.end() || constant->second == 1.0;
    return toolbar;
}

void BrowserToolbarPreset::Register()
{
    ComponentFactory::AddComponent("browser_toolbar_preset", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        // A product's builder may put its own toolbar in the library's place.
        if (auto product = c.builder.CreateCustomComponent(c.node, c.title))
            return product;
        return Create(c.node, c.title, c.shared, &c.builder);
    });
}

// ----- Loading of the children and the GUI -------------------------------------------------------

void BrowserToolbarPreset::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    KorvaneImageManager& images = *KorvaneImageManager::GetInstance();
    mImagesRoot = images.GetSharedFolder() + "/images/cd8_images/bmp/";
    mPresetBackgroundRoot = mImagesRoot + "__SIZE__/preset_bg/";
    std::error_code error;
    const fs::path backgrounds = fs::path(mImagesRoot) / images.GetCurrentSize() / "preset_bg";
    if (fs::is_directory(backgrounds, error))
        for (const auto& type : fs::directory_iterator(backgrounds, error))
        {
            if (!type.is_directory(error))
                continue;
            uint32_t count = 0;
            for (const auto& variant : fs::directory_iterator(type.path(), error))
                if (variant.is_directory(error))
                    ++count;
            mPresetBackgroundCounts.emplace(type.path().filename().string(), count);
        }
    if (mSlot != 0)
        return;

    mPresetManager.GetPresetBrowserController().SetToolbarBrowser(this);
    mPresetManager.GetPresetBrowserController().RegisterToolbarView(this);
    mPresetButton = FindToolbarButton(*this, kPresetButton);
    mSettingsButton = FindToolbarButton(*this, kSettingsButton);
    mBanner = GetChildComponent(kBanner, true);
    mPreviousButton = FindToolbarButton(*this, kPreviousButton);
    mNextButton = FindToolbarButton(*this, kNextButton);
    mFavoriteButton = FindToolbarButton(*this, kFavoriteButton);
    mLibButton = FindToolbarButton(*this, kLibButton);
    if (mPresetButton == nullptr || mPreviousButton == nullptr || mNextButton == nullptr || mSettingsButton == nullptr ||
        mFavoriteButton == nullptr)
    {
        KLOG("internal", kLogError, "BrowserToolbarPreset:191 [IsMandatoryButtonsDefined] ",
             "Missing mandatory button in toolbar. ", "BrowserToolbarPreset:191 [IsMandatoryButtonsDefined] ");
        throw CException("Missing at least one mandatory button", "PresetBrowser/BrowserToolbarPreset", 221);
    }
    for (Button* button : {mPresetButton, mSettingsButton, mNextButton, mPreviousButton, mFavoriteButton})
        button->AddListener(this);
    mPresetButton->mEllipsize = true;

    juce::Font iconFont(14.0f);
    if (auto* look = dynamic_cast<BaseLookAndFeel*>(&getLookAndFeel()))
        iconFont = look->GetIconFont();
    for (std::size_t i = 0; i < mMenuIcons.size(); ++i)
    {
        juce::DrawableText& icon = *mMenuIcons[i];
        icon.setFont(iconFont, true);
        icon.setJustification(juce::Justification::centred);
        icon.setText(juce::String::fromUTF8(kMenuIconGlyphs[i]));
        const float width = iconFont.getStringWidthFloat(icon.getText()) + 2.0f;
        icon.setBoundingBox(juce::Parallelogram<float>({0.0f, 0.0f, width, iconFont.getHeight()}));
    }
}

void BrowserToolbarPreset::InitAfterAllGUILoaded()
{
    SmartComponent* root = this;
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    InitAfterAllGUILoaded(root);
}

void BrowserToolbarPreset::InitAfterAllGUILoaded(SmartComponent* root)
{
    SmartComponent::InitAfterAllGUILoaded();
    mInfoBackground = root->GetChildComponent(kInfoBackground, true);
    if (mSlot == 0)
    {
        FindPopups(root);
        PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
        (void)controller;
        // The library page's browser, by the title the layout gives it (a lookup by another name
        // found none, and the search bar a Save As clears kept its text).
        mPresetBrowser = root->GetChildComponent(std::string(PresetBrowserNames::PanelChildren::kPresetbrowser), true);
        mSavePopup = dynamic_cast<PresetSavePopup*>(root->GetChildComponent(kSavePopupName, true));
        mNoticePopup = dynamic_cast<MessagePopup*>(root->GetChildComponent(kNoticePopupName, true));
        if (mSavePopup == nullptr)
            throw std::runtime_error("Mandatory component preset save popup not found in BrowserToolbarPreset");
    }
    RefreshToolbarState();
    if (mSlot == 0 && isVisible() && mMessagePopup != nullptr)
    {
        PresetBrowserController& browser = mPresetManager.GetPresetBrowserController();
        if (!browser.AreCriticalFilesIntact())
            OpenMessagePopup("Error", "Some critical files are corrupted. Please reinstall your plugin.", false);
        else
            ShowPendingNotices();
    }
    if (mSlot == 0)
    {
        if (mNoticeWatch == nullptr)
            mNoticeWatch = std::make_unique<NoticeWatch>(*this);
        WatchNotices();
    }
    mIsStandalone(mStandalone ? 1 : 0);
    mPopupContainer = root->GetChildComponent(kPopupContainer, true);
}

// ----- Clicks and keys ---------------------------------------------------------------------------

void BrowserToolbarPreset::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component == mSettingsButton)
    {
        if (mSettingsButton->GetToggleState())
            OpenSettingsMenu();
    }
    else if (component == mNextButton)
        LoadNextPreset(1.0);
    else if (component == mPreviousButton)
        LoadPreviousPreset(1.0);
    else if (component == mPresetButton)
        OpenPresetList();
    else if (component == mFavoriteButton)
        mPresetManager.GetPresetBrowserController().SetCurrentPresetFavorite(mFavoriteButton->GetToggleState());
}

bool BrowserToolbarPreset::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("BrowserToolbarPreset::keyPressed", DatabaseCaller::kUser, true, [&] {
        const juce::ModifierKeys mods = key.getModifiers();
        const bool command = (mods.isCommandDown() || mods.isCtrlDown()) && !mods.isAltDown();
        const int code = key.getKeyCode();
        if (command && (code == 'L' || code == 'l'))
        {
            if (mFavoriteButton != nullptr)
            {
                // The button's own press and release run, as if the user had clicked it.
                const juce::Point<float> centre = mFavoriteButton->getLocalBounds().getCentre().toFloat();
                const auto now = juce::Time::getCurrentTime();
                juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
                const juce::MouseEvent down(source, centre, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f,
                                            0.0f, mFavoriteButton, mFavoriteButton, now, centre, now, 1, false);
                mFavoriteButton->mouseDown(down);
                const juce::MouseEvent up(source, centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, mFavoriteButton,
                                          mFavoriteButton, now, centre, now, 1, false);
                mFavoriteButton->mForcedHover = true;
                mFavoriteButton->mouseUp(up);
                mFavoriteButton->mForcedHover = false;
            }
            return true;
        }
        if (key == juce::KeyPress::upKey)
        {
            LoadPreviousPreset(1.0);
            return true;
        }
        if (key == juce::KeyPress::downKey)
        {
            LoadNextPreset(1.0);
            return true;
        }
        if (command && code >= '1' && code <= '9')
        {
            if (mPresetBrowser != nullptr)
                if (auto* list = mPresetBrowser->GetChildComponent("PresetBrowserResultList", true))
                    list->keyPressed(key);
            return true;
        }
        return SmartComponent::keyPressed(key);
    });
}

// ----- Previous, next and the delayed load -------------------------------------------------------

bool BrowserToolbarPreset::IsSavePopupShowing() const { return mSavePopup != nullptr && mSavePopup->isVisible(); }

void BrowserToolbarPreset::LoadNextPreset(double value)
{
    if (!(value > 0.0) || IsSavePopupShowing())
        return;
    KLOG("preset", kLogNotice, "Load Next Preset - val:", value);
    if (BeforeNextStep(value))
        return;
    if (mPresetManager.GetPresetBrowserController().SelectAdjacentResult(1) >= 0)
        ShowSelectedPreset();
}

void BrowserToolbarPreset::LoadPreviousPreset(double value)
{
    if (!(value > 0.0) || IsSavePopupShowing())
        return;
    KLOG("preset", kLogNotice, "Load Previous Preset - val:", value);
    if (BeforePreviousStep(value))
        return;
    if (mPresetManager.GetPresetBrowserController().SelectAdjacentResult(-1) >= 0)
        ShowSelectedPreset();
}

void BrowserToolbarPreset::SetPresetButtonText(const std::string& text, bool announce)
{
    if (mPresetButton == nullptr)
        return;
    if (text != mPresetButton->GetText())
        KLOG("preset", kLogInfo, "The header of slot ", mSlot, " shows \"", text, "\"");
    mPresetButton->SetText(text);
    mPresetButton->SetAccessibilityTexts(text, "", "", announce);
}

void BrowserToolbarPreset::ShowSelectedPreset()
{
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    if (!controller.CanShowSelectedPath())
        return;
    mSelectedPresetPath = controller.GetSelectedPath();
    const PresetDataId& selected = controller.GetSelectedPresetId();
    mShownStep = {mSlot == 0, false, selected.mName};
    KLOG("preset", kLogNotice, "PreviousNextReloadTimer Selected : ", selected.mPackName, ",", selected.mName);
    if (mPresetButton != nullptr)
    {
        SetPresetButtonText(selected.mName, mPresetButton->hasKeyboardFocus(true));
        if (!mPresetButton->hasKeyboardFocus(true))
        {
            Announce(selected.mName, kAnnounceMedium);
            mNameAnnounced = true;
        }
        mPresetButton->repaint();
    }
    if (isTimerRunning(kPreviousNextReloadTimer))
        stopTimer(kPreviousNextReloadTimer);
    // The user asked for the load now: an edit made during the delay comes after it.
    if (mSlot == 0)
        controller.AnnounceLoad();
    startTimer(kPreviousNextReloadTimer, std::max(1, mPresetLoadDelay));
}

void BrowserToolbarPreset::timerCallback(int timerId)
{
    RunGuardingDatabase("BrowserToolbarPreset::timerCallback", DatabaseCaller::kUser, [&] {
        if (timerId == kNoticeTimer)
        {
            if (isShowing() && NoticesWaiting())
                ShowPendingNotices();
            // Told, or nothing came: the timer rests until a notice is posted.
            WatchNotices();
            return;
        }
        if (timerId > 0)
            return;
        PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
        // The announced load is withdrawn unless it was requested (a refusal, an error).
        struct Request
        {
            PresetBrowserController& controller;
            const bool announced;
            bool made = false;
            ShownStep& shown;
            ~Request()
            {
                if (announced && !made)
                    controller.WithdrawLoad();
                // No load comes: the edits made meanwhile stand on the preset before the step.
                if (!made)
                    shown.pending = false;
            }
        } request {controller, mSlot == 0, false, mShownStep};
        UpdatePresetInfoBackground(controller.GetPresetIdFromPath(mSelectedPresetPath));
        stopTimer(kPreviousNextReloadTimer);
        request.made = controller.LoadPresetFromPath(0, false, mSelectedPresetPath, 0);
    });
}

bool BrowserToolbarPreset::NoticesWaiting() const
{
    const PresetBrowserController* browser = mPresetManager.FindPresetBrowserController();
    return UserNotices::Get().HasPending() || (browser != nullptr && !browser->GetDatabaseNotice().empty());
}

void BrowserToolbarPreset::WatchNotices()
{
    if (mSlot != 0 || !NoticesWaiting())
        stopTimer(kNoticeTimer);
    else if (!isTimerRunning(kNoticeTimer))
        startTimer(kNoticeTimer, 500);
}

bool BrowserToolbarPreset::ShowPendingNotices()
{
    MessagePopup* popup = mNoticePopup != nullptr ? mNoticePopup : mMessagePopup;
    // An open notice popup takes the new notices under those it shows; the message popup, which
    // may hold a question, is left alone until it closes.
    const bool adding = popup != nullptr && popup == mNoticePopup && popup->isVisible();
    if (mSlot != 0 || popup == nullptr || !isVisible() || (popup->isVisible() && !adding))
        return false;
    std::vector<UserNotices::Notice> notices;
    if (PresetBrowserController* browser = mPresetManager.FindPresetBrowserController();
        browser != nullptr && !browser->GetDatabaseNotice().empty())
        notices.push_back({PresetBrowserController::kDatabaseNoticeTitle, browser->TakeDatabaseNotice(), {}});
    for (UserNotices::Notice& notice : UserNotices::Get().Take())
        if (notices.empty() || notice.text != notices.front().text)
            notices.push_back(std::move(notice));
    if (notices.empty())
        return false;
    std::string text = adding ? mNoticeText : std::string();
    for (const UserNotices::Notice& notice : notices)
    {
        KLOG("gui", kLogWarning, "The editor tells the user: ", notice.text);
        text += (text.empty() ? "" : "\n\n") + notice.text;
    }
    const bool several = adding || notices.size() > 1;
    mNoticeText = text;
    popup->Reset();
    popup->SetTitle(several ? PresetBrowserController::kDatabaseNoticeTitle : notices.front().title);
    popup->SetMessage(text);
    popup->FitToText();
    popup->SetButton(0, "Ok", [] { return true; }, true, true);
    popup->Open();
    return true;
}

uint32_t BrowserToolbarPreset::PickBackgroundVariant(const std::string& presetName, uint32_t count)
{
    if (count == 0)
        return 0;
    // FNV-1a: the same name picks the same variant on every platform and build.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : presetName)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<uint32_t>(hash % count) + 1;
}

void BrowserToolbarPreset::UpdatePresetInfoBackground(const PresetDataId& id)
{
    if (mInfoBackground == nullptr)
        return;
    const auto found = mPresetBackgroundCounts.find(id.mType);
    if (found != mPresetBackgroundCounts.end() && found->second > 0)
    {
        const std::string path = mPresetBackgroundRoot + id.mType + "/" +
                                 std::to_string(PickBackgroundVariant(id.mName, found->second)) + "/PRESET-INFO.png";
        if (mInfoBackground->SetImage("bg-image", path, true))
            mInfoBackground->SetImage("bg-image-hover", path, true);
    }
    else
    {
        mInfoBackground->RemoveImage("bg-image");
        mInfoBackground->RemoveImage("bg-image-hover");
    }
    mInfoBackground->repaint();
}

// ----- Saving ------------------------------------------------------------------------------------

void BrowserToolbarPreset::Save(SSaveRequest& request)
{
    const int32_t requestedPart = request.mPart;
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    PresetDataId id = controller.PrepareIdToSave(request.mSaveAs, request.mPart);
    mSavePart = request.mPart;
    // A plain save writes the preset's own file: where the library renamed or moved it to since
    // the session was saved, and nowhere unasked when no file can be told to be its own.
    if (!request.mSaveAs && controller.FindOwnPresetFile(id) == PresetBrowserController::OwnPresetFile::kUnknown)
        request.mSaveAs = true;
    if (request.mSaveAs)
    {
        if (mSavePopup != nullptr)
        {
            mSavePopup->Show(id, this, requestedPart);
            mSavePopup->Open();
        }
        return;
    }
    id.mTimeLastSave = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    SaveIdentity(id, false);
}

void BrowserToolbarPreset::PopupSaveOk(const PresetDataId& id, bool reveal)
{
    // What the form saves is a new preset, unless it goes back over the preset's own file.
    PresetDataId saved = id;
    if (!mPresetManager.GetPresetBrowserController().HoldsIdentityAtItsName(saved))
        SetPresetUid(saved, MakePresetUid());
    SaveIdentity(saved, reveal);
}

void BrowserToolbarPreset::SaveIdentity(const PresetDataId& id, bool reveal)
{
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const PresetData preset = CopyWithIdInSlot(mPresetManager.GetCurrentPreset(), id, mSavePart);
    if (!preset.mId.mName.empty() && !preset.mId.mPackName.empty() &&
        mPresetManager.SavePresetData(preset, mSavePart, true))
    {
        // The saved preset is the current one now: the list's current row and the info panel
        // follow it as they follow a load (its bank, characteristics and key, so that the
        // panel's edits reach the new file, not the source's).
        controller.NotifyPresetLoaded(false);
        mSaveDone();
        if (reveal)
        {
            Button* allSounds = mPresetBrowser != nullptr
                                    ? dynamic_cast<Button*>(mPresetBrowser->GetChildComponent("All Sounds Button", true))
                                    : nullptr;
            const bool allShown = allSounds != nullptr && allSounds->isShowing() && allSounds->GetToggleState();
            RevealPresetInBrowser(controller.FindLibraryPresetFile(id), !allShown);
        }
        return;
    }
    KLOG("preset", kLogError, "BrowserToolbarPreset:495 [PopupSaveOk] ", "could not save preset ... ",
         PresetData::ToDebugStringWithChildren(preset));
}

void BrowserToolbarPreset::ResetPreviousNextButtons()
{
    if (mNextButton != nullptr)
        mNextButton->SetToggleState(false);
    if (mPreviousButton != nullptr)
        mPreviousButton->SetToggleState(false);
}

void BrowserToolbarPreset::UpdateFavoriteButton()
{
    if (mFavoriteButton != nullptr)
        mFavoriteButton->SetToggleState(mPresetManager.GetCurrentPreset().mId.mIsLiked);
}

void BrowserToolbarPreset::RevealPresetInBrowser(const std::string& path, bool flag)
{
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    (void)flag;
    // The saved preset's row is listed, selected and shown as a load or an import shows its
    // own: filters or a search that leave the new row out are cleared (the old row's selection
    // once stayed in the list beside the new current preset).
    controller.RunFilterQuery(1, false);
    const auto& rows = controller.GetResultRows();
    if (!path.empty() &&
        std::none_of(rows.begin(), rows.end(), [&](const PresetResultRow& row) { return row.mFilePath == path; }))
    {
        controller.ClearFilters(true);
        EmptySearchBar(mPresetBrowser);
        mPresetSelectedInToolbar();
    }
    controller.SelectRowOfPath(path);
}

void BrowserToolbarPreset::NewPresetToLoad(const std::string& path, int slot)
{
    if (slot == 0 && mSlot != 0)
    {
        if (path.empty())
            return;
        KLOG("preset", kLogNotice, "preset chosen on the toolbar of slot ", mSlot, " is loaded by the main browser");
        slot = static_cast<int>(mSlot);
    }
    mPresetManager.GetPresetBrowserController().LoadPresetFromPath(slot, false, path, 0);
}

// ----- Preset manager events ---------------------------------------------------------------------

PresetDataId BrowserToolbarPreset::GetConcernedId() const
{
    const PresetData& current = mPresetManager.GetCurrentPreset();
    if (mSlot >= 1 && current.mChildren.size() >= mSlot)
        return current.mChildren[mSlot - 1];
    return current.mId;
}

std::string BrowserToolbarPreset::GetDisplayName() const
{
    if (mShownStep.pending)
        return mShownStep.name + (mShownStep.edited ? "*" : "");
    return GetConcernedId().mName + (mPresetManager.IsShownModified() ? "*" : "");
}

void BrowserToolbarPreset::RefreshToolbarState()
{
    UpdateBannerText();
    OnPresetLoaded();
}

void BrowserToolbarPreset::OnPresetLoaded()
{
    mShownStep.pending = false;
    mIsPreviewMode(mPresetManager.IsPreviewMode() ? 1 : 0);
    if (mPresetButton != nullptr)
    {
        const std::string text = GetDisplayName();
        SetPresetButtonText(text, !mNameAnnounced);
        mNameAnnounced = false;
        mPresetButton->repaint();
    }
    if (mSlot == 0 && mPresetBrowser != nullptr)
        mPresetManager.GetPresetBrowserController().RefreshViewIfHidden();
    mStopLoadPreset();
    if (GetConcernedId().mMode == 1)
        mLoadPresetMulti();
    else
        mLoadPreset();
    mLoadAnyPreset();
    RefreshPresetName();
    UpdateFavoriteButton();
    for (Button* button : {mNextButton, mPreviousButton})
        if (button != nullptr)
            button->setEnabled(true);
    setEnabled(true);
    UpdatePresetInfoBackground(mPresetManager.GetCurrentPreset().mId);
}

void BrowserToolbarPreset::OnAllPresetsLoaded() { mPresetLoadedAllDone(); }

std::string BrowserToolbarPreset::FitName(const std::string& name, bool modified, const juce::Font& font, int width)
{
    const auto widthOf = [&font](const std::string& text) {
        return static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(text.c_str()))));
    };
    const std::string whole = name + (modified ? "*" : "");
    if (widthOf(name) <= width || name.size() < 2)
        return whole;
    const std::string suffix = std::string("...") + (modified ? "*" : "");
    std::string prefix = name.substr(0, name.size() - 2);
    while (!prefix.empty() && widthOf(prefix + suffix) > width)
        prefix.pop_back();
    return prefix + suffix;
}

void BrowserToolbarPreset::OnCurrentPresetChanged(const PresetDataId& id, int slot, int index)
{
    if (mPresetManager.IsAnyLoading())
        return;
    if (mPresetButton != nullptr)
    {
        const PresetDataId shown = slot != 0 || index != -1 ? GetConcernedId() : id;
        // While a step's load is on its way, an edit of the preset before it is made over the
        // one coming: the header goes on showing that one, marked, never the one before again.
        const bool step = mShownStep.pending && slot == 0 && index == -1;
        if (step && mPresetManager.IsModified())
            mShownStep.edited = true;
        const std::string text = step ? FitName(mShownStep.name, mShownStep.edited, mPresetButton->GetFont(),
                                                mPresetButton->getWidth())
                                      : FitName(shown.mName, mPresetManager.IsShownModified(), mPresetButton->GetFont(),
                                                mPresetButton->getWidth());
        if (text != mPresetButton->GetText())
        {
            SetPresetButtonText(text, true);
            mPresetButton->repaint();
        }
    }
    RefreshPresetName();
}

void BrowserToolbarPreset::RefreshPresetName()
{
    const PresetDataId id = GetConcernedId();
    if (id.mMode != 0)
        mChangeCurrentPresetMultiName(GetDisplayName());
    else
        mChangeCurrentPresetName(GetDisplayName());
}

void BrowserToolbarPreset::ShowLoadStatus(int status)
{
    if (status == 0)
    {
        ResetPreviousNextButtons();
        mStartLoadPreset();
        return;
    }
    if (!isVisible() || mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    if (status == 1)
        mMessagePopup->SetMessage("The preset can't be found.");
    else if (status == 2)
        mMessagePopup->SetMessage(std::string("This preset can't be opened in this version of ") + kProgramName +
                                  ".\nPlease update to the latest version.");
    mMessagePopup->Open();
}

void BrowserToolbarPreset::UpdateBannerText()
{
    if (mBanner == nullptr)
        return;
    mBanner->SetText(juce::String::fromUTF8(GetInstrumentName(48, false).c_str()).toUpperCase().toStdString());
}

void BrowserToolbarPreset::FocusToolbar()
{
    if (mLibButton == nullptr)
        return;
    for (juce::Component* target = mLibButton; target != nullptr; target = target->getParentComponent())
        if (target->getWantsKeyboardFocus() || target == mLibButton)
        {
            target->grabKeyboardFocus();
            if (target->hasKeyboardFocus(true))
                return;
        }
}

// ----- The preset list ---------------------------------------------------------------------------

void BrowserToolbarPreset::OpenPresetList()
{
    if (mPresetButton == nullptr)
        return;
    if (mPopupContainer != nullptr)
    {
        mPopupContainer->Open();
        return;
    }
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    mPresetPopupMenu.mAttachComponent = mPresetButton;
    mPresetPopupMenu.mCurrentId = controller.GetSelectedPresetId();
    // The menu reads whether the browser is filtered (active filters, browse modes 1 and 2) itself.
    mPresetPopupMenu.mShowFilterSection = true;
    mPresetButton->SetToggleState(true);
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    mPresetPopupMenu.ShowPopupMenuAsync(PresetPopupMenu::kTypeMenu, [alive](int32_t result) {
        if (alive != nullptr)
            alive->OnPresetListChoice(result);
    });
}

void BrowserToolbarPreset::OnPresetListChoice(int32_t result)
{
    if (mPresetButton != nullptr)
        mPresetButton->SetToggleState(false);
    if (result < 1)
        return;
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const PresetDataId chosen = mPresetPopupMenu.mCurrentId;
    const std::string path = controller.FindLibraryPresetFile(chosen);
    const auto& rows = controller.GetResultRows();
    const bool listed = (controller.GetBrowseMode() != 0 || controller.IsUserOnly()) &&
                        std::any_of(rows.begin(), rows.end(), [&](const PresetResultRow& row) { return row.mFilePath == path; });
    if (!listed)
    {
        controller.ClearFilters(true);
        EmptySearchBar(mPresetBrowser);
        mPresetSelectedInToolbar();
        // The ids after the "All Presets" and Filter sections are the types' (or characteristics').
        if (result > mPresetPopupMenu.mFirstSectionCount + mPresetPopupMenu.mFilterSectionCount)
        {
            controller.GetTypesController().SetSelectedItems({chosen.mType}, false);
            const bool subtypes = mShowSubtypeInPopup || std::find(mPopupSubtypeTypes.begin(), mPopupSubtypeTypes.end(),
                                                                  chosen.mType) != mPopupSubtypeTypes.end();
            if (subtypes)
                controller.GetSubtypesController().SetSelectedItems({chosen.mSubtype}, false);
            controller.GetSearchFilters().UpdateFromBrowser();
            controller.RunFilterQuery(1, true);
        }
    }
    if (!path.empty() && chosen.mInstrumentId != 0)
        controller.SetSelectedPreset(chosen, path, -1);
    else
        controller.ResetSelectedPreset();
    ShowSelectedPreset();
}

// ----- Seams -------------------------------------------------------------------------------------

void BrowserToolbarPreset::SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

void BrowserToolbarPreset::LaunchFileChooser(const std::string& title, const juce::File& start,
                                             const std::string& patterns, bool save,
                                             std::function<void(const juce::File&)> chosen)
{
    FileChooserRequest request;
    request.title = title;
    request.start = ExistingChooserStart(start, save);
    request.patterns = patterns;
    request.mode = save ? FileChooserRequest::Mode::Save : FileChooserRequest::Mode::OpenFile;
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    LaunchFileChooserAsync(request, [alive, chosen = std::move(chosen)](const std::vector<juce::File>& files) {
        if (alive == nullptr)
            return;
        chosen(files.empty() ? juce::File() : files.front());
    });
}

void BrowserToolbarPreset::OpenUrl(const std::string& url)
{
    if (url.empty())
        return;
    if (Opener())
    {
        Opener()(url);
        return;
    }
    juce::URL(juce::String::fromUTF8(url.c_str())).launchInDefaultBrowser();
}
// ----- Sound designers' window -----

std::unique_ptr<SoundDesignManager::SoundDesignerWindow> BrowserToolbarPreset::CreateSoundDesignerWindow(float width,
                                                                                                       float height)
{
    return std::make_unique<SoundDesignManager::SoundDesignerWindow>(&mPresetManager, mStandalone || mHost == 1, width,
                                                                    height);
}

void BrowserToolbarPreset::OpenSoundDesignWindow()
{
    const juce::Displays::Display* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (main == nullptr)
        return;
    const int w = main->userArea.getWidth();
    const int h = main->userArea.getHeight();
    mSoundDesignWindow.reset();
    mSoundDesignWindow = CreateSoundDesignerWindow(static_cast<float>(w), static_cast<float>(h));
    if (mSoundDesignWindow == nullptr)
        return;
    mSoundDesignWindow->Initialise();
    if (!mExtension.empty())
        mSoundDesignWindow->GetController()->mBundleExtension = mExtension;
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    mSoundDesignWindow->mOnCloseButton = [alive] {
        if (alive != nullptr)
            alive->mSoundDesignWindow.reset();
    };
    mSoundDesignWindow->setBounds(w / 2 - 3 * w / 16, h / 2 - 7 * h / 16, 3 * w / 8, 7 * h / 8);
    mSoundDesignWindow->setUsingNativeTitleBar(true);
    mSoundDesignWindow->setVisible(true);
}

void BrowserToolbarPreset::OpenTutoEditorWindow()
{
    if (mTutoEditorWindow != nullptr || mBuilder == nullptr)
        return;
    auto* tutoAction = dynamic_cast<TutorialAction*>(mBuilder->GetTutorialAction());
    auto* zones = dynamic_cast<TutoZoneSelection*>(mBuilder->GetTutorialZoneSelection());
    mTutoEditorWindow = std::make_unique<TutoEditor::TutoEditorWindow>(
        &mPresetManager, tutoAction, zones, &mBuilder->GetShared(), true, DeclarativeUI::UIBuilder::ReadModeFile("debug"));
    // Automated runs stop a hanging parser sooner (QNX_TUTO_PARSER_TIMEOUT_MS).
    if (const char* timeout = std::getenv("QNX_TUTO_PARSER_TIMEOUT_MS"); timeout != nullptr && std::atoi(timeout) > 0)
        mTutoEditorWindow->GetController().SetParserTimeout(std::atoi(timeout));
    juce::Component::SafePointer<BrowserToolbarPreset> alive(this);
    mTutoEditorWindow->mCloseCallback = [alive] {
        if (alive == nullptr || alive->mTutoEditorWindow == nullptr)
            return;
        // The close button is still delivering its click: the window goes once it is over.
        if (alive->mBuilder != nullptr)
            alive->mBuilder->SetTutoEditorListener(nullptr);
        alive->mTutoEditorWindow->setVisible(false);
        juce::MessageManager::callAsync([alive] {
            if (alive != nullptr)
                alive->CloseTutoEditorWindow();
        });
    };
    // The GUI goes (a rebuild, the editor's end) with the player and overlay the window edits
    // over: the window goes first, and keeps the author's edits in the tutorial's file.
    mBuilder->SetTutoEditorCloser([alive] {
        if (alive != nullptr)
            alive->CloseTutoEditorWindow(true);
    });
    int width = 840;
    int height = 600;
    juce::Rectangle<int> area(0, 0, 1280, 1024);
    if (const juce::Displays::Display* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = main->userArea;
    width = juce::jmin(width, area.getWidth());
    height = juce::jmin(height, area.getHeight());
    mTutoEditorWindow->setUsingNativeTitleBar(true);
    mTutoEditorWindow->setBounds(area.getRight() - width, area.getBottom() - height, width, height);
    mTutoEditorWindow->setVisible(true);
    mBuilder->SetTutoEditorListener(&mTutoEditorWindow->GetController());
    KLOG("gui", kLogNotice, "The tutorial editor window is open");
}

void BrowserToolbarPreset::CloseTutoEditorWindow(bool save)
{
    if (mTutoEditorWindow == nullptr)
        return;
    if (TutoEditor::TutoEditorController& controller = mTutoEditorWindow->GetController(); save && controller.IsLoaded())
    {
        const bool saved = controller.SaveTuto();
        KLOG("gui", saved ? kLogNotice : kLogError, "The tutorial editor closes with the GUI; ",
             controller.GetCurrentPath(), saved ? " is saved" : " could not be saved");
    }
    if (mBuilder != nullptr)
    {
        mBuilder->SetTutoEditorListener(nullptr);
        mBuilder->SetTutoEditorCloser(nullptr);
    }
    mTutoEditorWindow.reset();
}
} // namespace Korvane::JuceKorvaneLib
