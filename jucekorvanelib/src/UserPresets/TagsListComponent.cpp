#include "UserPresets/TagsListComponent.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"
#include "lookandfeel/AColour.h"

#include <CLog.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// The icon font's glyph on the OK button of a renaming popup (U+E9FE).
constexpr const char* kTagRenameGlyph = "\xEE\xA7\xBE";
constexpr int kTagNameMaximumLength = 32;
} // namespace

// ----- Entries -----------------------------------------------------------------------------------

TagDetailComponent::TagDetailComponent(const std::string& componentName, const TagsController::TagEntry& tag)
    : Button(componentName, 1), mName(tag.name), mDisplayName(tag.display_name), mColour(tag.color),
      mSwitchOn(tag.show_in_menu)
{
    SetText(mDisplayName);
    setTitle(mDisplayName);
    setDescription("Opens the " + mDisplayName + " preset tag");
}

void TagDetailComponent::PaintContent(juce::Graphics& g)
{
    Button::PaintContent(g);
    const int w = getWidth();
    const int h = getHeight();
    const int dot = h / 3;
    if (!mColour.empty())
        g.setColour(AColour::ParseHexColour(mColour));
    const juce::Rectangle<float> dotArea(static_cast<float>(mDotX), static_cast<float>(dot), static_cast<float>(dot),
                                         static_cast<float>(dot));
    if (mCurrent)
        g.fillEllipse(dotArea);
    else
        g.drawEllipse(dotArea, 1.0f);
    if (!mEditFlag)
        return;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    g.setColour(mSwitchOn ? mSwitchColour : juce::Colour(0xffc4c4c4));
    g.fillRoundedRectangle(0.8f * fw, 0.3f * fh, 0.12f * fw, 0.47f * fh, 0.25f * fh);
    const float knob = 0.47f * fh - 2.0f * mKnobInset;
    const float x = mSwitchOn ? 0.92f * fw - mKnobInset - knob : 0.8f * fw + mKnobInset;
    g.setColour(juce::Colours::white);
    g.fillEllipse(x, 0.3f * fh + mKnobInset, knob, knob);
}

// ----- The list ----------------------------------------------------------------------------------

TagsListComponent::TagsListComponent(const std::string& name, std::shared_ptr<TagsController> controller)
    : UserPresetsViewBase(name), mController(std::move(controller))
{
    mSeparators = false;
    RegisterSignal("SelectTag", e_void_string, &mSelectTag);
    RegisterSignal("OpenTagsView", e_void_void, &mOpenTagsView);
    RegisterSignal("OpenAllSoundsView", e_void_void, &mOpenAllSoundsView);
    RegisterSignal("OpenFavoritesView", e_void_void, &mOpenFavoritesView);
    RegisterSignal("SetEditButtonText", e_void_string, &mSetEditButtonText);
    RegisterSignal("HideEditButton", e_void_void, &mHideEditButton);
    RegisterSlot<void()>("ExitTagsMode", e_void_void, [this] { ExitTagsMode(); });
    RegisterSlot<void()>("ToggleEditMode", e_void_void, [this] { ToggleEditMode(); });
    RegisterSlot<void()>("ShouldHideEditButton", e_void_void, [this] { ShouldHideEditButton(); });
    if (mController != nullptr)
    {
        mController->SetView(this);
        mController->LoadMenuTags();
    }
}

TagsListComponent::~TagsListComponent()
{
    if (mController != nullptr && mController->GetView() == this)
        mController->SetView(nullptr);
    if (SmartComponent* liked = mLikedButton.getComponent())
        liked->RemoveListener(this);
}

std::unique_ptr<TagsListComponent> TagsListComponent::Create(const rapidxml::xml_node<char>& node,
                                                             const std::string& name, SShared& shared)
{
    if (shared.mPresetManager == nullptr || shared.mPresetManager->FindPresetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto list = std::make_unique<TagsListComponent>(name, TagsController::Of(*shared.mPresetManager));
    list->ReadListAttributes(node, shared);
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    list->mTagIconX = XMLUtils::ReadIntAttribute("tag-icon-x", &node, style, 0, shared.mNumericConstants, INT_MAX);
    if (const auto* found = XMLUtils::FindAttributeWithFallback("switch-color", &node, style))
        list->mSwitchColor = AColour::GetColourFromAttribute(found, shared);
    return list;
}

void TagsListComponent::Register()
{
    ComponentFactory::AddComponent("tagslistcomponent", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

TagDetailComponent* TagsListComponent::Entry(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mItems.size())
        return nullptr;
    return dynamic_cast<TagDetailComponent*>(mItems[static_cast<std::size_t>(index)].get());
}

SmartComponent* TagsListComponent::FindInGui(const std::string& name) const
{
    return GetGuiRoot(const_cast<TagsListComponent&>(*this)).GetChildComponent(name, true);
}

void TagsListComponent::Refresh(bool rebuild)
{
    if (mController == nullptr)
        return;
    const auto& tags = mController->GetMenuTags();
    if (rebuild)
    {
        ClearItems();
        for (const TagsController::TagEntry& tag : tags)
            AddItem(std::make_unique<TagDetailComponent>(GetName() + "_Item_" + std::to_string(mItems.size()), tag));
    }
    const std::string shown = mController->GetCurrentTagDisplayName();
    if (!shown.empty())
    {
        if (shown == TagsController::kLiked)
            mOpenFavoritesView();
        else
            mOpenTagsView();
        mSelectTag(shown);
    }
    else
    {
        if (!mController->GetCurrentTag().empty())
            mController->SetCurrentTag({}, false);
        mOpenAllSoundsView();
    }
    UpdateLayout();
}

void TagsListComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float zoom = GetZoomFactor();
    const int height = static_cast<int>(zoom * static_cast<float>(mItemHeight));
    const std::string current = mController != nullptr ? mController->GetCurrentTag() : std::string();
    int y = 0;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        auto* entry = dynamic_cast<TagDetailComponent*>(mItems[i].get());
        if (entry == nullptr || !entry->isVisible())
            continue;
        entry->mFont = mFont.withHeight(std::clamp(mFont.getHeight() * zoom, 0.1f, 10000.0f));
        entry->SetText(entry->mDisplayName);
        entry->mCurrent = entry->mName == current;
        entry->mDotX = static_cast<int>(zoom * static_cast<float>(mTagIconX));
        entry->mSwitchColour = mSwitchColor;
        entry->mKnobInset = 5.0f * zoom;
        entry->mEditFlag = mController != nullptr && mController->IsEditMode();
        entry->setBounds(0, y, getWidth(), height);
        entry->repaint();
        y += height;
        if (i + 1 < mItems.size())
            y += static_cast<int>(zoom * mItemSpacing);
    }
    if (mItems.empty())
        setSize(getWidth(), 1);
    else if (y >= 1 && y != getHeight())
        setSize(getWidth(), y);
    RefreshToggleStates();
}

void TagsListComponent::RefreshToggleStates()
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        mItems[i]->SetToggleState(IsItemSelected(static_cast<int>(i)));
    repaint();
}

bool TagsListComponent::IsItemSelected(int index) const
{
    if (mController != nullptr)
    {
        const auto& tags = mController->GetMenuTags();
        if (index >= 0 && static_cast<std::size_t>(index) < tags.size()
            && tags[static_cast<std::size_t>(index)].name == mController->GetCurrentTag())
            return true;
    }
    if (mDropTarget)
        return index == *mDropTarget;
    if (mHighlight)
        return index == *mHighlight;
    return false;
}

void TagsListComponent::SetHighlight(std::optional<int> index)
{
    mHighlight = index;
    RefreshToggleStates();
}

void TagsListComponent::FocusResultList()
{
    if (SmartComponent* body = FindInGui(std::string(PresetBrowserNames::PanelChildren::kResultBody)))
        if (body->isShowing())
            body->grabKeyboardFocus();
}

void TagsListComponent::PlayItem(int index)
{
    if (mController == nullptr)
        return;
    const auto& tags = mController->GetMenuTags();
    if (index < -1 || index >= static_cast<int>(tags.size()))
        return;
    if (index == -1)
    {
        mController->SetCurrentTag(TagsController::kLiked, true);
        anchorIndex = -1;
        return;
    }
    const std::string name = tags[static_cast<std::size_t>(index)].name;
    if (mController->IsEditMode())
    {
        if (!mController->ToggleShowInMenu(name))
        {
            OpenMessagePopup("Error", "The tag could not be saved.", false);
            return;
        }
        if (TagDetailComponent* entry = Entry(index))
        {
            entry->mSwitchOn = mController->GetMenuTags()[static_cast<std::size_t>(index)].show_in_menu;
            entry->repaint();
        }
        return;
    }
    PresetBrowserController& browser = mController->GetBrowser();
    browser.mCurrentTagName = name;
    if (browser.GetBrowseMode() == 2)
        browser.RunFilterQuery(1, true);
    else
        browser.SetBrowseMode(2, true);
    if (TagDetailComponent* entry = Entry(index))
        if (entry->isShowing())
            entry->grabKeyboardFocus();
    mController->SetCurrentTag(name, true);
}

void TagsListComponent::ShowItemMenu(Button& item)
{
    if (mController == nullptr || mController->IsEditMode())
        return;
    const int index = IndexOfItem(&item);
    if (index < 0)
        return;
    juce::PopupMenu menu;
    menu.addItem(1, "Rename");
    juce::Component::SafePointer<TagsListComponent> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&item), [self, index](int result) {
        if (self == nullptr)
            return;
        if (result == 1)
            self->OpenPopupRenameTag(index);
        else
            self->RefreshToggleStates();
    });
}

void TagsListComponent::OpenPopupRenameTag(int index)
{
    TagDetailComponent* entry = Entry(index);
    if (entry == nullptr || mTextInputPopup == nullptr)
        return;
    juce::Component::SafePointer<TagsListComponent> self(this);
    const std::string name = entry->mName;
    const std::string displayName = entry->mDisplayName;
    mTextInputPopup->Setup(
        [self, name, displayName](const std::string& text) {
            return self == nullptr || self->ValidateRename(name, displayName, text);
        },
        displayName, "Rename Tag", kTagRenameGlyph, kTagNameMaximumLength);
    mTextInputPopup->Open();
}

bool TagsListComponent::ValidateRename(const std::string& tagName, const std::string& oldDisplayName,
                                       const std::string& text)
{
    if (text == oldDisplayName)
    {
        mSelectTag(text);
        return true;
    }
    std::string error;
    if (mController == nullptr || !mController->RenameTag(tagName, oldDisplayName, text, error))
    {
        // The text-input popup closes first; the message popup shows afterwards.
        juce::Component::SafePointer<TagsListComponent> self(this);
        juce::MessageManager::callAsync([self, error] {
            if (self != nullptr)
                self->OpenMessagePopup("Error", error, false);
        });
        return true;
    }
    mSelectTag(text);
    return true;
}

void TagsListComponent::ExitTagsMode()
{
    if (mController != nullptr)
        mController->SetCurrentTag({}, false);
}

void TagsListComponent::ToggleEditMode()
{
    if (mController == nullptr)
        return;
    mController->SetEditMode(!mController->IsEditMode());
    mSetEditButtonText(mController->IsEditMode() ? "Done" : "Edit");
    mController->Reload();
}

void TagsListComponent::ShouldHideEditButton()
{
    if (mController == nullptr || !mController->IsEditMode())
        mHideEditButton();
}

void TagsListComponent::InitAfterAllGUILoaded()
{
    UserPresetsViewBase::InitAfterAllGUILoaded();
    if (SmartComponent* liked = FindInGui(BrowserPanelNames::kLikedSoundsButton))
    {
        mLikedButton = liked;
        liked->AddListener(this);
        liked->setWantsKeyboardFocus(true);
    }
    Refresh(true);
}

void TagsListComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr)
        return;
    const int index = IndexOfItem(button);
    if (index >= 0 && event.mods.isPopupMenu())
        ShowItemMenu(*button);
    else if (!event.mouseWasDraggedSinceMouseDown())
        PlayItem(index);
    mHighlight.reset();
    RefreshToggleStates();
}

void TagsListComponent::FocusEntry(int index)
{
    mSelection = {index};
    anchorIndex = index;
    juce::Component* target = index >= 0 ? static_cast<juce::Component*>(Entry(index)) : mLikedButton.getComponent();
    if (target != nullptr && target->isShowing())
        target->grabKeyboardFocus();
}

bool TagsListComponent::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("TagsListComponent::keyPressed", DatabaseCaller::kUser, true, [&] {
        const int count = static_cast<int>(mItems.size());
        const bool entryFocused = std::any_of(mItems.begin(), mItems.end(), [](const auto& item) { return item->hasKeyboardFocus(true); });
        const bool down = key.getKeyCode() == juce::KeyPress::downKey;
        const bool up = key.getKeyCode() == juce::KeyPress::upKey;
        if (key.getKeyCode() == juce::KeyPress::tabKey && !hasKeyboardFocus(false))
        {
            if (isShowing())
                grabKeyboardFocus();
            return true;
        }
        if (down && entryFocused && anchorIndex >= -2 && anchorIndex + 1 < count && anchorIndex + 1 >= 0)
        {
            FocusEntry(anchorIndex + 1);
            return true;
        }
        if (up && entryFocused)
        {
            const int a = anchorIndex < 0 || anchorIndex >= count ? count - 1 : anchorIndex - 1;
            FocusEntry(count == 0 ? -1 : a);
            return true;
        }
        if (up || down)
        {
            FocusEntry(-1);
            return true;
        }
        return SmartComponent::keyPressed(key);
    });
}

bool TagsListComponent::onSmartComponentArrowKeyPressed(SmartComponent* component, bool up)
{
    if (component == nullptr || component != mLikedButton.getComponent())
        return false;
    const int count = static_cast<int>(mItems.size());
    if (up)
        FocusEntry(count - 1);
    else if (count > 0)
        FocusEntry(0);
    return true;
}

void TagsListComponent::onSmartComponentTextEditStarted(SmartComponent* component)
{
    if (component != nullptr && component == mLikedButton.getComponent())
        anchorIndex = -1;
}

std::unique_ptr<juce::AccessibilityHandler> TagsListComponent::createAccessibilityHandler()
{
    return std::make_unique<SmartComponentAH>(*this, juce::AccessibilityRole::group);
}

bool TagsListComponent::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get()) != nullptr;
}

void TagsListComponent::itemDragEnter(const SourceDetails&) { mDropTarget.reset(); }

void TagsListComponent::itemDragExit(const SourceDetails& details)
{
    if (juce::Component* source = details.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::NormalCursor);
    mDropTarget.reset();
    RefreshToggleStates();
}

void TagsListComponent::itemDragMove(const SourceDetails& details)
{
    std::optional<int> under;
    for (std::size_t i = 0; i < mItems.size() && !under; ++i)
        if (mItems[i]->getBounds().contains(details.localPosition))
            under = static_cast<int>(i);
    if (under && under != mDropTarget)
    {
        mDropTarget = under;
        RefreshToggleStates();
        mDragSource = dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
        if (juce::Component* source = details.sourceComponent.get())
            source->setMouseCursor(juce::MouseCursor::CopyingCursor);
    }
    else if (!under && mDropTarget)
    {
        mDropTarget.reset();
        RefreshToggleStates();
    }
}

void TagsListComponent::itemDropped(const SourceDetails& details)
{
    RunGuardingDatabase("TagsListComponent::itemDropped", DatabaseCaller::kUser, [&] {
        juce::Component* sourceComponent = details.sourceComponent.get();
        if (sourceComponent != nullptr)
            sourceComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
        // The source is read from the drag itself: the one noted on entering may be gone.
        auto* source = dynamic_cast<IPresetDragSource*>(sourceComponent);
        if (source != nullptr && mDropTarget)
            TagDroppedPresets(*source, *mDropTarget);
        mDragSource = nullptr;
        mDropTarget.reset();
        RefreshToggleStates();
    });
}

bool TagsListComponent::TagDroppedPresets(IPresetDragSource& source, int index)
{
    if (mController == nullptr || Entry(index) == nullptr)
        return false;
    const std::string tag = Entry(index)->mName;
    const std::string draggedPath = source.GetDraggedPresetPath();
    // The cache stays for the drag's other drops.
    if (source.mCachedPresetsValid)
        return TagPresets(source.mCachedPresets, draggedPath, tag);
    auto tagged = std::make_shared<bool>(false);
    juce::Component::SafePointer<TagsListComponent> self(this);
    source.WithDraggedPresets([self, draggedPath, tag, tagged](std::vector<PresetData> presets) {
        if (self != nullptr)
            *tagged = self->TagPresets(presets, draggedPath, tag);
    });
    return *tagged; // false too while the presets are still being received
}

bool TagsListComponent::TagPresets(const std::vector<PresetData>& presets, const std::string& draggedPath,
                                   const std::string& tag)
{
    if (mController == nullptr)
        return false;
    PresetBrowserController& browser = mController->GetBrowser();
    std::vector<std::string> files;
    for (const PresetData& preset : presets)
    {
        std::string path = browser.FindLibraryPresetFile(preset.mId);
        if (path.empty() && presets.size() == 1)
            path = draggedPath;
        if (path.empty() && browser.GetPresetManager() != nullptr)
            path = browser.GetPresetManager()->GetPresetFilePathOf(preset.mId);
        if (!path.empty())
            files.push_back(path);
    }
    if (files.empty())
        return false;
    return mController->AddPresetsToTag(files, tag);
}
} // namespace Korvane::JuceKorvaneLib
