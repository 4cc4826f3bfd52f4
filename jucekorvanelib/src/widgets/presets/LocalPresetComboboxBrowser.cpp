#include "widgets/presets/LocalPresetComboboxBrowser.h"
#include "widgets/presets/LocalPresetWidgets.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kDeleteGlyph = "\xEE\xA4\x85"; // U+E905
constexpr const char* kOkGlyph = "\xEE\xA8\x9C";     // U+EA1C

/// "folder/name" → ("folder", "name"); a name without "/" has no folder.
std::pair<std::string, std::string> SplitFolder(const std::string& listed)
{
    const auto slash = listed.find('/');
    if (slash == std::string::npos)
        return {{}, listed};
    return {listed.substr(0, slash), listed.substr(slash + 1)};
}

juce::Colour Lightened(juce::Colour colour)
{
    auto channel = [](juce::uint8 c) {
        return static_cast<juce::uint8>(255.0 - (255.0 - static_cast<double>(c)) * 0.8333333);
    };
    return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()), colour.getAlpha());
}
} // namespace

// ----- Popup entries -----

LocalPresetPopupItem::LocalPresetPopupItem(const std::string& text, bool deletable, bool current, LocalPresetPopup& popup)
    : SmartComponent(text), mDeletable(deletable), mCurrent(current), mHighlightedText(popup.highlightedTextColour),
      mPopup(&popup)
{
    try
    {
        mIconFont = AFont::GetInstance()->GetFont("Korvane.ttf");
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogWarning, "local preset popup: icon font: ", e.what());
    }
    SetText(text);
}

bool LocalPresetPopupItem::IsDeleteZone(float x, int width) const
{
    return mDeletable && std::lround(x) > 0.85 * width;
}

void LocalPresetPopupItem::mouseDown(const juce::MouseEvent& event)
{
    if (IsDeleteZone(event.position.x, getWidth()))
        mPopup->deleteRequested = true;
    SmartComponent::mouseDown(event);
}

void LocalPresetPopupItem::PaintContent(juce::Graphics& g)
{
    const auto* wrapper = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    const bool highlighted = wrapper != nullptr && wrapper->isItemHighlighted();
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(highlighted ? mHoverColour : mBackgroundColour);
    g.fillRect(getLocalBounds());
    g.setColour(highlighted || mCurrent ? mHighlightedText : mTextColour);
    const int left = std::min(std::max(w - 2, 0), std::max(5 * (h - 2), 0) / 4);
    const int right = std::max(0, std::min(mDeletable ? static_cast<int>(0.12 * w) + 3 : 3, w - 2 - left));
    g.setFont(GetFont());
    g.drawText(juce::String::fromUTF8(GetText().c_str()), left + 1, 1, w - 2 - left - right, h - 2,
               juce::Justification::centredLeft, false);
    if (mDeletable)
    {
        g.setFont(mIconFont.withHeight(0.75f * static_cast<float>(h)));
        g.drawText(juce::String::fromUTF8(kDeleteGlyph), (w - 2) - right + 1, 1, right, h - 2,
                   juce::Justification::centred, false);
    }
}

// ----- The browser -----

LocalPresetComboboxBrowser::LocalPresetComboboxBrowser(const std::string& name) : ComboboxView(name)
{
    auto slot = [this](const char* slotName, void (LocalPresetComboboxBrowser::*body)()) {
        RegisterSlot<void()>(slotName, e_void_void, [this, body] { (this->*body)(); });
    };
    slot("UnselectPreset", &LocalPresetComboboxBrowser::UnselectPreset);
    RegisterSlot<void()>("CloseSavePopup", e_void_void, [this] {
        if (mTextInputPopup != nullptr)
            mTextInputPopup->Close();
    });
    slot("ReloadCurrentPreset", &LocalPresetComboboxBrowser::ReloadCurrentPreset);
    slot("SaveGlobal", &LocalPresetComboboxBrowser::SaveGlobal);
    slot("LoadGlobal", &LocalPresetComboboxBrowser::LoadGlobal);
    slot("SetNextItem", &LocalPresetComboboxBrowser::SetNextItem);
    slot("SetPreviousItem", &LocalPresetComboboxBrowser::SetPreviousItem);
}

LocalPresetComboboxBrowser::~LocalPresetComboboxBrowser() = default;

void LocalPresetComboboxBrowser::Register()
{
    ComponentFactory::AddComponent("localpresetcombobrowser", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
    ComponentFactory::AddComponent("localpresetcombobrowser_controlled",
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return LocalPresetComboboxBrowserControlled::Create(c.node, c.title, c.shared);
                                   });
}

std::unique_ptr<LocalPresetComboboxBrowser> LocalPresetComboboxBrowser::Create(const Node& node, const std::string& name,
                                                                               SShared& shared)
{
    auto browser = std::make_unique<LocalPresetComboboxBrowser>(name);
    browser->ReadAttributes(node, shared);
    return browser;
}

void LocalPresetComboboxBrowser::ReadAttributes(const Node& node, SShared& shared)
{
    SetUpDropDown(node, shared);
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    auto colour = [&](std::string_view attribute) {
        const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style);
        return found != nullptr ? AColour::GetColourFromAttribute(found, shared) : juce::Colour(0u);
    };
    mTarget = static_cast<std::size_t>(
        std::max(0, XMLUtils::ReadBoundedIntAttributeNoConstants("target-id", &node, style, 0, INT_MAX)));
    mHeader = XMLUtils::GetRawAttributeString("browser-header", &node, style);
    mBrowserTextColour = colour("browser-text-color");
    mBrowserHoverColour = colour("browser-hover-color");
    mShowPresetName = XMLUtils::ReadBoolAttribute("show-preset-name", &node, style, false, numbers);
    mShowSave = XMLUtils::ReadBoolAttribute("show-save", &node, style, false, numbers);
    mNoneText = XMLUtils::GetAttributeString("none-text", &node, style, shared.mStringConstants, "None");
    mCustomItem = XMLUtils::GetAttributeString("custom-item", &node, style, shared.mStringConstants);
    mUseGlobal = XMLUtils::ReadBoolAttribute("use-global", &node, style, false, numbers);
}

bool LocalPresetComboboxBrowser::RegisterSignalImpl(const std::string& name)
{
    if (name == "CustomItemClicked")
    {
        if (mCustomItemClicked == nullptr)
        {
            mCustomItemClicked = std::make_unique<VoidSignal>();
            RegisterSignal(name, e_void_void, mCustomItemClicked.get());
        }
        return true;
    }
    if (name == "GlobalPresetClicked")
    {
        if (mGlobalPresetClicked == nullptr)
        {
            mGlobalPresetClicked = std::make_unique<IntSignal>();
            RegisterSignal(name, e_void_int, mGlobalPresetClicked.get());
        }
        return true;
    }
    return ComboboxView::RegisterSignalImpl(name);
}

void LocalPresetComboboxBrowser::UpdateAfterChildrenLoading()
{
    mDisplayedName.clear();
    mCurrentIndex = -1;
    ComboboxView::UpdateAfterChildrenLoading();
}

void LocalPresetComboboxBrowser::InitAfterAllGUILoaded()
{
    ComboboxView::InitAfterAllGUILoaded();
    if (GetManager() == nullptr)
        KORVANE_THROW("Local Preset Combo Browser : no manager linked.");
    SmartComponent* root = &LocalPresetWidgets::GuiRoot(*this);
    mTextInputPopup = dynamic_cast<TextInputPopup*>(root->GetChildComponent("TextInputPopup", true));
    if (mTextInputPopup == nullptr)
        throw std::runtime_error("Mandatory component TextInputPopup not found");
    mMessagePopup = dynamic_cast<MessagePopup*>(root->GetChildComponent("MessagePopup", true));
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    UpdateDisplayedPresetName(false);
}

int LocalPresetComboboxBrowser::IndexOfName(const std::string& name) const
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return -1;
    const auto& factory = manager->GetFactoryNames();
    const auto& user = manager->GetUserNames();
    // The lists hold "folder/name" for presets in sub-folders; the shown name is the part after it.
    auto shown = [](const std::string& listed) { return SplitFolder(listed).second; };
    for (std::size_t i = 0; i < factory.size(); ++i)
        if (shown(factory[i]) == name)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < user.size(); ++i)
        if (shown(user[i]) == name)
            return static_cast<int>(factory.size() + i);
    return -1;
}

void LocalPresetComboboxBrowser::SetDisplayedText(const std::string& name)
{
    if (mShowPresetName)
        SetText(name.empty() ? mNoneText : name);
}

void LocalPresetComboboxBrowser::UpdateDisplayedPresetName(bool targetChanged)
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return;
    std::string name = manager->GetTargetPresetName(mTarget);
    if (!targetChanged && name.empty() && mCurrentIndex != -1)
        name = manager->GetPresetNameFromIdx(static_cast<std::size_t>(mCurrentIndex));
    mDisplayedName = name;
    SetDisplayedText(name);
}

void LocalPresetComboboxBrowser::OnPresetNameChanged(std::size_t target, const std::string& name)
{
    if (target != mTarget)
        return;
    mDisplayedName = name;
    mCurrentIndex = IndexOfName(name);
    SetDisplayedText(name);
}

void LocalPresetComboboxBrowser::AddPresetEntry(LocalPresetPopup& popup, const std::string& listed, bool fromUser)
{
    const auto [folder, text] = SplitFolder(listed);
    if (!folder.empty() && folder != popup.lastFolder)
    {
        popup.menu.addSectionHeader(juce::String::fromUTF8(folder.c_str()));
        popup.lastFolder = folder;
    }
    const bool deletable = fromUser && !(mUseGlobal && folder.empty() && text == kGlobal);
    const int id = popup.nextId++;
    const bool current = id == mCurrentIndex + 1;
    auto item = std::make_unique<LocalPresetPopupItem>(text, deletable, current, popup);
    item->SetFont(popup.font);
    item->mHoverColour = popup.highlightedBackground;
    item->SetTextColour(popup.textColour);
    if (current)
        item->mBackgroundColour = Lightened(popup.highlightedBackground);
    const int width = static_cast<int>(std::ceil(popup.font.getStringWidthFloat(juce::String::fromUTF8(text.c_str())))) +
                      static_cast<int>(50.0f * GetZoomFactor());
    popup.menu.addCustomItem(id, *item, width, std::max(1, popup.itemHeight), true);
    popup.items.push_back(std::move(item));
}

std::shared_ptr<LocalPresetPopup> LocalPresetComboboxBrowser::BuildPopup()
{
    LocalPresetManager* manager = GetManager();
    auto popup = std::make_shared<LocalPresetPopup>();
    if (manager == nullptr)
        return popup;
    auto& look = getLookAndFeel();
    popup->font = look.getPopupMenuFont();
    popup->textColour = look.findColour(juce::PopupMenu::textColourId);
    popup->highlightedTextColour = mBrowserTextColour.getARGB() != 0
                                       ? mBrowserTextColour
                                       : look.findColour(juce::PopupMenu::highlightedTextColourId);
    popup->highlightedBackground = mBrowserHoverColour.getARGB() != 0
                                       ? mBrowserHoverColour
                                       : look.findColour(juce::PopupMenu::highlightedBackgroundColourId);
    popup->itemHeight = static_cast<int>(std::lround(1.4 * popup->font.getHeightInPoints()));
    popup->menu.setLookAndFeel(&look);
    manager->RefreshPresetLists();
    if (!mHeader.empty())
        popup->menu.addSectionHeader(juce::String::fromUTF8(mHeader.c_str()));
    if (mCurrentIndex != -1 && manager->GetPresetNameFromIdx(static_cast<std::size_t>(mCurrentIndex)) != mDisplayedName)
        mCurrentIndex = -1;

    for (const auto& name : manager->GetFactoryNames())
        AddPresetEntry(*popup, name, false);
    popup->menu.addSeparator();
    popup->lastFolder.clear();
    for (const auto& name : manager->GetUserNames())
        AddPresetEntry(*popup, name, true);
    const int factoryCount = static_cast<int>(manager->GetFactoryNames().size());
    if (mShowSave)
    {
        popup->menu.addSeparator();
        popup->saveId = popup->nextId++;
        popup->menu.addItem(popup->saveId, "Save", mCurrentIndex >= factoryCount);
        popup->saveAsId = popup->nextId++;
        popup->menu.addItem(popup->saveAsId, "Save As", true);
    }
    if (!mCustomItem.empty())
    {
        popup->menu.addSeparator();
        popup->customId = popup->nextId++;
        popup->menu.addItem(popup->customId, juce::String::fromUTF8(mCustomItem.c_str()), true);
    }
    return popup;
}

void LocalPresetComboboxBrowser::mouseDown(const juce::MouseEvent&)
{
    if (GetManager() == nullptr)
        return;
    auto popup = BuildPopup();
    // The menu runs asynchronously: the callback finds the browser only while it still exists;
    // the popup's entries live until then.
    juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    popup->menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self, popup](int result) {
        if (self != nullptr)
            self->HandleChoice(*popup, result);
    });
}

void LocalPresetComboboxBrowser::HandleChoice(const LocalPresetPopup& popup, int result)
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return;
    const bool deleteRequested = popup.deleteRequested;
    const int presetCount = static_cast<int>(manager->GetPresetCount());
    bool failedLoad = false;
    if (result == 0)
        failedLoad = false; // dismissed: nothing loaded, saved or deleted
    else if (result == popup.saveId)
    {
        SaveLocalPreset(mDisplayedName, false);
    }
    else if (result == popup.saveAsId)
    {
        if (mTextInputPopup != nullptr)
        {
            juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
            mTextInputPopup->Setup(
                [self](const std::string& name) {
                    if (self != nullptr)
                        self->SaveLocalPreset(name, true);
                    return true;
                },
                mDisplayedName, "Save As", {}, 256);
            TextInputPopup* input = mTextInputPopup;
            input->SetButton(0, kOkGlyph, [input] { return input->ConfirmTrimmed(); }, true, true);
            input->Open();
        }
    }
    else if (result == popup.customId)
    {
        if (mCustomItemClicked != nullptr)
            (*mCustomItemClicked)();
    }
    else if (deleteRequested && result <= presetCount)
    {
        AskDeletion(result - 1);
    }
    else
    {
        failedLoad = !LoadChosen(result - 1);
    }
    if (!failedLoad && IsEnabledWithAncestors() && mTextColourHover != mTextColourNormal)
    {
        SmartComponent::SetTextColour(mTextColourNormal);
        repaint();
    }
}

bool LocalPresetComboboxBrowser::LoadChosen(int index)
{
    LocalPresetManager* manager = GetManager();
    if (!manager->LoadPreset(static_cast<std::size_t>(index), mTarget))
    {
        ShowPresetError();
        return false;
    }
    mCurrentIndex = index;
    UpdateDisplayedPresetName(false);
    if (mGlobalPresetClicked != nullptr)
        (*mGlobalPresetClicked)(manager->GetTargetPresetName(mTarget) == kGlobal ? 1 : 0);
    return true;
}

void LocalPresetComboboxBrowser::AskDeletion(int index)
{
    LocalPresetManager* manager = GetManager();
    const auto factoryCount = static_cast<int>(manager->GetFactoryNames().size());
    const auto& user = manager->GetUserNames();
    if (index < factoryCount || index - factoryCount >= static_cast<int>(user.size()))
        return; // factory presets have no delete mark
    // The preset is remembered by its listed name: a re-scan before "Ok" may move it in the list.
    mPendingDeletion = user[static_cast<std::size_t>(index - factoryCount)];
    if (mMessagePopup == nullptr)
        return;
    juce::Component::SafePointer<LocalPresetComboboxBrowser> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Preset");
    mMessagePopup->SetMessage("Are you sure you want to remove this preset ?");
    mMessagePopup->FitToText();
    mMessagePopup->SetButton(
        0, "Ok", [self] { return self != nullptr && self->DeletePendingPreset(); }, true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [self] {
            if (self != nullptr)
                self->mPendingDeletion.clear();
            return true;
        },
        true, true);
    mMessagePopup->Open();
}

bool LocalPresetComboboxBrowser::DeletePendingPreset()
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr || mPendingDeletion.empty())
        return false;
    const std::string pending = std::exchange(mPendingDeletion, {});
    manager->RefreshPresetLists();
    const auto& user = manager->GetUserNames();
    const auto found = std::find(user.begin(), user.end(), pending);
    if (found == user.end())
    {
        KLOG("gui", kLogWarning, "local preset browser ", GetComponentName(), ": preset ", pending, " is gone");
        manager->RefreshPresetLists();
        return true;
    }
    const std::size_t index = manager->GetFactoryNames().size() + static_cast<std::size_t>(found - user.begin());
    if (!manager->DeletePreset(index))
    {
        ShowPresetError();
        return false;
    }
    return true;
}

bool LocalPresetComboboxBrowser::SaveLocalPreset(const std::string& name, bool mustBeNew)
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return false;
    // "Save" of a preset shown inside a folder writes back into that folder.
    std::string folder;
    const auto factoryCount = static_cast<int>(manager->GetFactoryNames().size());
    const auto& users = manager->GetUserNames();
    if (!mustBeNew && mCurrentIndex >= factoryCount && mCurrentIndex - factoryCount < static_cast<int>(users.size()))
    {
        const auto [currentFolder, shown] = SplitFolder(users[static_cast<std::size_t>(mCurrentIndex - factoryCount)]);
        if (shown == name)
            folder = currentFolder;
    }
    if (!manager->SavePreset(name, mTarget, mustBeNew, folder))
    {
        ShowPresetError();
        return false;
    }
    const std::string listed = folder.empty() ? name : folder + "/" + name;
    const auto& user = manager->GetUserNames();
    if (const auto found = std::find(user.begin(), user.end(), listed); found != user.end())
        mCurrentIndex = static_cast<int>(manager->GetFactoryNames().size()) + static_cast<int>(found - user.begin());
    UpdateDisplayedPresetName(false);
    return true;
}

void LocalPresetComboboxBrowser::ShowPresetError()
{
    LocalPresetManager* manager = GetManager();
    if (mMessagePopup == nullptr || manager == nullptr)
        return;
    LocalPresetWidgets::ShowError(*mMessagePopup, manager->GetLastError());
}

// ----- Slots -----

void LocalPresetComboboxBrowser::UnselectPreset()
{
    mCurrentIndex = -1;
    if (LocalPresetManager* manager = GetManager())
        manager->SetTargetPresetName(mTarget, {});
    UpdateDisplayedPresetName(false);
}

void LocalPresetComboboxBrowser::ReloadCurrentPreset()
{
    if (LocalPresetManager* manager = GetManager(); manager != nullptr && mCurrentIndex != -1)
        manager->LoadPreset(static_cast<std::size_t>(mCurrentIndex), mTarget);
}

void LocalPresetComboboxBrowser::SaveGlobal()
{
    LocalPresetManager* manager = GetManager();
    if (!mUseGlobal || manager == nullptr)
        return;
    const auto& user = manager->GetUserNames();
    const bool exists = std::find(user.begin(), user.end(), kGlobal) != user.end();
    SaveLocalPreset(kGlobal, !exists);
}

void LocalPresetComboboxBrowser::LoadGlobal()
{
    LocalPresetManager* manager = GetManager();
    if (!mUseGlobal || manager == nullptr)
        return;
    const auto& user = manager->GetUserNames();
    const auto found = std::find(user.begin(), user.end(), kGlobal);
    if (found != user.end())
        manager->LoadPreset(manager->GetFactoryNames().size() + static_cast<std::size_t>(found - user.begin()), mTarget);
}

void LocalPresetComboboxBrowser::SetNextItem() { Step(1); }

void LocalPresetComboboxBrowser::SetPreviousItem() { Step(-1); }

void LocalPresetComboboxBrowser::Step(int delta)
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return;
    const int count = static_cast<int>(manager->GetPresetCount());
    if (count == 0)
        return; // nothing to step to
    mCurrentIndex = (count + mCurrentIndex + delta) % count;
    manager->LoadPreset(static_cast<std::size_t>(mCurrentIndex), mTarget);
    UpdateDisplayedPresetName(false);
}

// ----- The controlled variant -----

LocalPresetComboboxBrowserControlled::LocalPresetComboboxBrowserControlled(const std::string& name,
                                                                           IParameterControllerGenerator* generator,
                                                                           uint32_t paramId)
    : LocalPresetComboboxBrowser(name), IViewControlled(generator, {paramId}, this)
{
}

std::unique_ptr<LocalPresetComboboxBrowserControlled>
LocalPresetComboboxBrowserControlled::Create(const Node& node, const std::string& name, SShared& shared)
{
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, "localpresetcombobrowser_controlled", name, shared);
    auto browser = std::make_unique<LocalPresetComboboxBrowserControlled>(name, shared.mGenerator, id);
    IParameterController* controller = browser->GetParamController(id);
    if (controller == nullptr || !controller->IsDiscrete())
        KORVANE_THROW("Local Preset Combo Browser Controlled: parameter must be discrete.");
    browser->ReadAttributes(node, shared);
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    browser->mTargetOffset = XMLUtils::ReadBoundedIntAttributeNoConstants("target-id-offset", &node, style, 0, INT_MAX);
    return browser;
}

void LocalPresetComboboxBrowserControlled::UpdateViewFromModel(uint32_t paramId)
{
    const int item = LocalPresetWidgets::ItemIndex(*this, paramId);
    if (item < 0)
        return;
    const auto target = static_cast<std::size_t>(std::max(0, item - mTargetOffset));
    const bool changed = target != mTarget;
    mTarget = target;
    UpdateDisplayedPresetName(changed);
}
} // namespace Korvane::JuceKorvaneLib
