#include "gui/QuartonyxPlaylistsMenu.h"

#include "gui/GuiRoot.h"
#include "gui/LibrarianQuestions.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxPresetBrowserController.h"
#include "hardware/QuartonyxProjectController.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"
#include "widgets/buttons/Button.h"

#include <CLog.h>
#include <StringFunctions.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <cfloat>
#include <stdexcept>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::Button;
using JuceKorvaneLib::PlaylistDetailComponent;
using JuceKorvaneLib::DeclarativeUI::SmartComponent;
using JuceKorvaneLib::DeclarativeUI::e_void_int;
using JuceKorvaneLib::DeclarativeUI::e_void_string;
using JuceKorvaneLib::DeclarativeUI::e_void_void;

namespace
{
/// The save glyph of the icon font on the new project's OK button (U+EA12).
constexpr const char* kProjectsMenuNewGlyph = "\xEE\xA8\x92";
constexpr int kProjectsMenuNameLength = 32;
/// A label that is not shown: fully transparent.
const juce::Colour kProjectsMenuHidden(0x00FFFFFFu);
} // namespace

QuartonyxPlaylistsMenu::QuartonyxPlaylistsMenu(const std::string& name, JuceKorvaneLib::IPresetManager& presetManager,
                                               JuceKorvaneLib::IPlaylistController* controller,
                                               SplitViewButtonAttributes attributes)
    : PlaylistsMenu(name, presetManager, controller), mAttributes(std::move(attributes))
{
    RegisterSignal("SendProjectClicked", e_void_int, &mSendProjectClicked);
    RegisterSignal("SendProjectHovered", e_void_int, &mSendProjectHovered);
    RegisterSignal("SplitViewProjectChanged", e_void_string, &mSplitViewProjectChanged);
    RegisterSlot<void()>("NewPlaylistFromHardware", e_void_void, [this] { NewPlaylistFromHardware(); });
    RegisterSlot<void(int)>("ClearSplitView", e_void_int, [this](int clear) { ClearSplitView(clear); });
}

QuartonyxPlaylistsMenu::~QuartonyxPlaylistsMenu()
{
    for (const auto& button : mSplitViewButtons)
        button->RemoveListener(this);
    mSplitViewButtons.clear();
    mSendProjectClicked.disconnect_all_slots();
    mSendProjectHovered.disconnect_all_slots();
    mSplitViewProjectChanged.disconnect_all_slots();
}

std::unique_ptr<QuartonyxPlaylistsMenu> QuartonyxPlaylistsMenu::Create(const rapidxml::xml_node<char>& node,
                                                                       const std::string& name,
                                                                       JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                                       QuartonyxPresetBrowserController* browser)
{
    const rapidxml::xml_node<char>* style = JuceKorvaneLib::DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (browser == nullptr || browser->GetPresetManager() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    SplitViewButtonAttributes a;
    auto required = [&](const char* attribute) {
        return static_cast<double>(XMLUtils::ReadRequiredFloatAttribute(attribute, &node, style, shared.mNumericConstants,
                                                                        FLT_MAX, name));
    };
    a.x = required("button-x");
    a.y = required("button-y");
    a.w = required("button-w");
    a.h = required("button-h");
    auto colour = [&](const char* attribute, juce::Colour& out) {
        if (const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
            out = JuceKorvaneLib::AColour::GetColourFromAttribute(found, shared);
    };
    colour("button-text-color", a.textColour);
    colour("button-text-color-active", a.activeTextColour);
    colour("button-text-color-hover", a.hoverTextColour);
    const auto* fontName = XMLUtils::FindAttributeWithFallback("button-font", &node, style);
    if (fontName != nullptr || XMLUtils::FindAttributeWithFallback("button-fontsize", &node, style) != nullptr)
    {
        if (fontName != nullptr)
            a.font = JuceKorvaneLib::AFont::GetInstance()->GetFont(
                LookupOrSubstitute(XMLUtils::AttributeText(fontName), shared.mStringConstants));
        a.font = a.font.withHeight(XMLUtils::ReadFloatAttribute("button-fontsize", &node, style, shared.mNumericConstants,
                                                                a.font.getHeight(), FLT_MAX));
    }
    auto text = [&](const char* attribute) {
        return XMLUtils::AttributeText(XMLUtils::FindAttributeWithFallback(attribute, &node, style));
    };
    a.text = text("button-text");
    a.hoverText = text("button-hover-text");
    a.activeText = text("button-text-active");
    if (const auto* hit = XMLUtils::FindAttributeWithFallback("button-alpha-hit-test", &node, style))
        a.alphaHitTest = XmlTools::GetRequiredBoolAttribute(hit, kElement);
    browser->AdoptProjects();
    auto menu = std::make_unique<QuartonyxPlaylistsMenu>(name, *browser->GetPresetManager(), browser->GetProjectController(),
                                                         std::move(a));
    menu->ReadListAttributes(node, shared);
    menu->entryIcon = JuceKorvaneLib::Button::GetIconAttribute(node, shared);
    return menu;
}

QuartonyxPresetBrowserController* QuartonyxPlaylistsMenu::Browser() const
{
    return GetPlaylistController() != nullptr
               ? dynamic_cast<QuartonyxPresetBrowserController*>(GetPlaylistController()->GetPresetBrowserController())
               : nullptr;
}

QuartonyxProjectController* QuartonyxPlaylistsMenu::OtherController() const
{
    QuartonyxPresetBrowserController* browser = Browser();
    if (browser == nullptr)
        return nullptr;
    return GetPlaylistController() == browser->GetProjectController() ? browser->GetSecondProjectController()
                                                                      : browser->GetProjectController();
}

bool QuartonyxPlaylistsMenu::IsSplitViewButton(const SmartComponent* component)
{
    return component != nullptr && component->GetComponentName().find(kSplitViewButton) != std::string::npos;
}

std::string QuartonyxPlaylistsMenu::ProjectOfButton(const std::string& buttonName) const
{
    for (const auto& [project, button] : mSplitViewMap)
        if (button == buttonName)
            return project;
    return {};
}

Button* QuartonyxPlaylistsMenu::GetSplitViewButton(const std::string& project) const
{
    const auto found = mSplitViewMap.find(project);
    if (found == mSplitViewMap.end())
        return nullptr;
    for (const auto& button : mSplitViewButtons)
        if (button->GetComponentName() == found->second)
            return button.get();
    return nullptr;
}

void QuartonyxPlaylistsMenu::PlaceSplitViewButton(Button& button) const
{
    const double s = static_cast<double>(GetZoomFactor());
    button.setBounds(static_cast<int>(mAttributes.x * s), static_cast<int>(mAttributes.y * s),
                     static_cast<int>(mAttributes.w * s), static_cast<int>(mAttributes.h * s));
    button.mFont = mAttributes.font.withHeight(mAttributes.font.getHeight() * static_cast<float>(s));
    button.repaint();
}

void QuartonyxPlaylistsMenu::UpdatePlaylists(bool rebuild)
{
    std::string active;
    for (const auto& button : mSplitViewButtons)
        if (button->GetToggleState())
            active = ProjectOfButton(button->GetComponentName());
    if (rebuild)
    {
        for (const auto& button : mSplitViewButtons)
            button->RemoveListener(this);
        mSplitViewButtons.clear();
        mSplitViewMap.clear();
    }
    PlaylistsMenu::UpdatePlaylists(rebuild);
    // A refresh without rebuild keeps the items, and so their buttons.
    if (!rebuild && !mSplitViewButtons.empty())
        return;
    int n = 0;
    for (const auto& item : mItems)
    {
        auto* project = dynamic_cast<PlaylistDetailComponent*>(item.get());
        if (project == nullptr)
            continue;
        // The whole item takes the mouse, and lets its split-view button take it too.
        project->mAlphaHitTest = false;
        project->setInterceptsMouseClicks(true, true);
        auto button = std::make_unique<Button>(GetName() + " " + kSplitViewButton + " " + std::to_string(++n), 1);
        JuceKorvaneLib::Button::ToggleAttribute look;
        look.textOn = mAttributes.activeTextColour;
        look.textHoverOn = mAttributes.activeTextColour;
        look.textHover = mAttributes.hoverTextColour;
        look.textActive = mAttributes.activeText;
        look.hoverText = mAttributes.hoverText;
        Button::SetToggleAttributes(*button, look);
        // The label shows while its item or the button is hovered, and while it is on.
        button->SetTextColour(kProjectsMenuHidden);
        button->mHoverColour = kProjectsMenuHidden;
        button->SetText(mAttributes.text);
        button->mAlphaHitTest = mAttributes.alphaHitTest;
        PlaceSplitViewButton(*button);
        button->AddListener(this);
        if (!active.empty() && project->mPlaylistName == active)
        {
            button->SetToggleState(true);
            button->setEnabled(false);
        }
        project->addAndMakeVisible(*button);
        mSplitViewMap.emplace(project->mPlaylistName, button->GetComponentName());
        mSplitViewButtons.push_back(std::move(button));
    }
    // The second project controller follows the list of projects.
    if (QuartonyxPresetBrowserController* browser = Browser())
        browser->OnProjectListChanged(GetPlaylistController());
}

void QuartonyxPlaylistsMenu::UpdateLayout()
{
    PlaylistsMenu::UpdateLayout();
    for (const auto& button : mSplitViewButtons)
        PlaceSplitViewButton(*button);
}

void QuartonyxPlaylistsMenu::SwitchOthersOff(const Button* keep)
{
    for (const auto& button : mSplitViewButtons)
        if (button.get() != keep && button->GetToggleState())
        {
            button->SetToggleState(false);
            button->setEnabled(true);
        }
}

void QuartonyxPlaylistsMenu::MakeActive(Button& button, const std::string& project)
{
    SwitchOthersOff(&button);
    if (!button.GetToggleState())
        button.SetToggleState(true);
    button.setEnabled(false);
    mSplitViewProjectChanged(project);
    mSendProjectClicked(1);
}

void QuartonyxPlaylistsMenu::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (!IsSplitViewButton(component))
    {
        PlaylistsMenu::onSmartComponentClicked(component, event);
        return;
    }
    auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr)
        return;
    const std::string project = ProjectOfButton(button->GetComponentName());
    SwitchOthersOff(button);
    if (button->GetToggleState())
        MakeActive(*button, project);
    else
        mSendProjectClicked(0);
}

void QuartonyxPlaylistsMenu::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent& event)
{
    if (IsSplitViewButton(component))
    {
        auto* button = dynamic_cast<Button*>(component);
        if (auto* item = dynamic_cast<SmartComponent*>(component->getParentComponent()))
            item->mouseEnter(event.getEventRelativeTo(item));
        if (button != nullptr && !button->GetToggleState())
            mSendProjectHovered(1);
        return;
    }
    // The label of an item's split-view button shows while the item is hovered.
    if (auto* project = dynamic_cast<PlaylistDetailComponent*>(component))
        if (Button* button = GetSplitViewButton(project->mPlaylistName);
            button != nullptr && !button->GetToggleState() && !button->isMouseOver())
        {
            button->SetTextColour(mAttributes.textColour);
            button->repaint();
        }
}

void QuartonyxPlaylistsMenu::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent& event)
{
    if (IsSplitViewButton(component))
    {
        if (auto* item = dynamic_cast<SmartComponent*>(component->getParentComponent()))
            item->mouseExit(event.getEventRelativeTo(item));
        mSendProjectHovered(0);
        return;
    }
    if (auto* project = dynamic_cast<PlaylistDetailComponent*>(component))
        if (Button* button = GetSplitViewButton(project->mPlaylistName);
            button != nullptr && !button->GetToggleState() && !button->isMouseOver())
        {
            button->SetTextColour(kProjectsMenuHidden);
            button->repaint();
        }
}

void QuartonyxPlaylistsMenu::ClearSplitView(int clear)
{
    if (clear == 0)
        return;
    SwitchOthersOff(nullptr);
    mSendProjectClicked(0);
}

void QuartonyxPlaylistsMenu::DeletePlaylist(const std::string& name)
{
    if (mMessagePopup != nullptr)
        mMessagePopup->Close();
    if (Button* button = GetSplitViewButton(name); button != nullptr && button->GetToggleState())
        mSendProjectClicked(0);
    JuceKorvaneLib::IPlaylistController* controller = GetPlaylistController();
    if (controller == nullptr)
        return;
    QuartonyxProjectController* other = OtherController();
    controller->DeletePlaylist(name);
    if (!controller->GetCurrentPlaylistName().empty())
        EmitVoidSignalOf(*this, "OpenAllSoundsView");
    // No controller keeps showing the deleted project.
    if (controller->GetCurrentPlaylistName() == name)
        controller->SetPlaylist("");
    if (other != nullptr && other->GetCurrentPlaylistName() == name)
        other->SetPlaylist("");
}

void QuartonyxPlaylistsMenu::RenamePlaylist(const std::string& oldName, const std::string& newName)
{
    if (mTextInputPopup != nullptr)
        mTextInputPopup->Close();
    JuceKorvaneLib::IPlaylistController* controller = GetPlaylistController();
    if (controller == nullptr || oldName == newName)
        return;
    QuartonyxProjectController* other = OtherController();
    const bool splitShowsIt = other != nullptr && other->GetCurrentPlaylistName() == oldName;
    const std::vector<JuceKorvaneLib::SPlaylistItem> items = controller->GetItems();
    const std::vector<JuceKorvaneLib::SPlaylistItem> otherItems =
        other != nullptr ? other->GetItems() : std::vector<JuceKorvaneLib::SPlaylistItem> {};
    std::string error;
    if (!controller->RenamePlaylist(oldName, newName, error))
    {
        OpenMessagePopup("Error", error, false);
        return;
    }
    if (auto* project = dynamic_cast<QuartonyxProjectController*>(controller))
        project->RenameInPresetPaths(oldName, newName, items);
    if (other != nullptr)
        other->RenameInPresetPaths(oldName, newName, otherItems);
    // The project stays in the split view under its new name.
    if (splitShowsIt)
        if (Button* button = GetSplitViewButton(newName))
            MakeActive(*button, newName);
}

void QuartonyxPlaylistsMenu::NewPlaylistFromHardware()
{
    QuartonyxPresetBrowserController* browser = Browser();
    if (browser == nullptr)
        return;
    // A memory this instance cannot read gives no project: said before the name is asked.
    if (!SynthesizerReachableOrSaySo(browser->GetHardwareController(), *this))
        return;
    if (mTextInputPopup == nullptr)
        return;
    const std::string title = "New " + GetPlaylistController()->GetPlaylistWord(false);
    juce::Component::SafePointer<QuartonyxPlaylistsMenu> self(this);
    mTextInputPopup->Setup(
        [self, browser](const std::string& entered) {
            if (self == nullptr)
                return true;
            if (self->mTextInputPopup != nullptr)
                self->mTextInputPopup->Close();
            std::string name = entered;
            // The copy runs on the transfer's worker with its bar; a stop is logged at its end
            // and the user told that the project is incomplete, or that none was made.
            QuartonyxHardwareController* memory = browser->GetHardwareController();
            const bool started = memory->TransferAllPresetsToPlaylists(name, [self, memory](bool copied) {
                if (copied)
                    return;
                KLOG("playlists", kLogError, "Transferring presets from hardware to playlist failed.");
                if (self != nullptr)
                    self->OpenMessagePopup("Error", memory->GetCopyReport(), false);
            });
            if (!started)
                KLOG("playlists", kLogError, "Transferring presets from hardware to playlist failed.");
            return started;
        },
        title, title, kProjectsMenuNewGlyph, kProjectsMenuNameLength);
    mTextInputPopup->Open();
}
} // namespace Korvane::QuartonyxEditor
