#include "UserPresets/NewPlaylistButton.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/toolbar/IPresetDragSource.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/UserPresetsViewBase.h"
#include "Utils/XMLUtils.h"
#include "dialogs/TextInputPopup.h"

#include <stdexcept>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// The icon font's glyph on the OK button of a creating popup (U+EA12).
constexpr const char* kNewPlaylistGlyph = "\xEE\xA8\x92";
constexpr int kPlaylistNameMaximumLength = 32;

IPresetDragSource* PresetSourceOf(const juce::DragAndDropTarget::SourceDetails& details)
{
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
}
} // namespace

NewPlaylistButton::NewPlaylistButton(const std::string& name, IPresetManager& presetManager,
                                     IPlaylistController* controller)
    : Button(name, 0), mPresetManager(presetManager), mController(controller)
{
    AddListener(this);
    RegisterSlot<void()>("DragEnded", e_void_void, [this] { EndDragHover(); });
    RegisterSlot<void()>("NewPlaylistFromToolbar", e_void_void, [this] { NewPlaylistFromToolbar(); });
}

NewPlaylistButton::~NewPlaylistButton() { RemoveListener(this); }

std::unique_ptr<NewPlaylistButton> NewPlaylistButton::Create(const rapidxml::xml_node<char>& node,
                                                             const std::string& name, SShared& shared)
{
    PresetBrowserController* browser =
        shared.mPresetManager != nullptr ? shared.mPresetManager->FindPresetBrowserController() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto button = std::make_unique<NewPlaylistButton>(name, *shared.mPresetManager, browser->GetPlaylistController());
    Button::SetToggleAttributes(*button, Button::GetToggleAttribute(node, shared));
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (XMLUtils::ReadBoolAttribute("is-icon", &node, style, false, shared.mNumericConstants))
        Button::SetIconAttributes(*button, Button::GetIconAttribute(node, shared));
    return button;
}

void NewPlaylistButton::Register()
{
    ComponentFactory::AddComponent("newplaylistbutton", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

void NewPlaylistButton::InitAfterAllGUILoaded()
{
    Button::InitAfterAllGUILoaded();
    FindPopups(&GetGuiRoot(*this));
}

void NewPlaylistButton::CreateNewPlaylist(std::vector<PresetData> presets)
{
    if (mController == nullptr || mTextInputPopup == nullptr)
        return;
    const std::string title = "New " + mController->GetPlaylistWord(false);
    juce::Component::SafePointer<NewPlaylistButton> self(this);
    mTextInputPopup->Setup(
        [self, presets = std::move(presets)](const std::string& name) {
            return self == nullptr || self->ConfirmNewPlaylist(name, presets);
        },
        title, title, kNewPlaylistGlyph, kPlaylistNameMaximumLength);
    mTextInputPopup->Open();
}

bool NewPlaylistButton::ConfirmNewPlaylist(const std::string& name, const std::vector<PresetData>& presets)
{
    if (mController == nullptr)
        return true;
    std::string created = name;
    std::string error;
    if (!mController->SavePlaylist(created, error, false, presets))
    {
        // The name popup closes first; the refusal shows afterwards.
        juce::Component::SafePointer<NewPlaylistButton> self(this);
        juce::MessageManager::callAsync([self, error] {
            if (self != nullptr)
                self->OpenMessagePopup("Error", error, false);
        });
    }
    return true;
}

void NewPlaylistButton::NewPlaylistFromToolbar()
{
    PresetBrowserController& browser = mPresetManager.GetPresetBrowserController();
    const std::vector<int32_t> rows = browser.GetSelectedResultRows();
    if (rows.size() < 2)
        return;
    std::vector<PresetData> presets;
    for (const std::string& path : browser.GetFilePathsOfRows(rows))
    {
        PresetData preset;
        if (ReadPresetFile(path, preset, 0))
            presets.push_back(std::move(preset));
    }
    CreateNewPlaylist(std::move(presets));
}

void NewPlaylistButton::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == this)
        CreateNewPlaylist({});
}

bool NewPlaylistButton::isInterestedInDragSource(const SourceDetails& details)
{
    return PresetSourceOf(details) != nullptr;
}

void NewPlaylistButton::ShowDragHover(const SourceDetails& details)
{
    // Drawn as hovered (its hover colours) while presets hover it.
    mDragHover = true;
    mForcedHover = true;
    repaint();
    if (juce::Component* source = details.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::CopyingCursor);
}

void NewPlaylistButton::EndDragHover()
{
    mDragHover = false;
    mForcedHover = false;
    repaint();
}

void NewPlaylistButton::itemDragEnter(const SourceDetails& details) { ShowDragHover(details); }

void NewPlaylistButton::itemDragMove(const SourceDetails& details) { ShowDragHover(details); }

void NewPlaylistButton::itemDragExit(const SourceDetails& details)
{
    if (juce::Component* source = details.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::NormalCursor);
    EndDragHover();
}

void NewPlaylistButton::itemDropped(const SourceDetails& details)
{
    RunGuardingDatabase("NewPlaylistButton::itemDropped", DatabaseCaller::kUser, [&] {
        if (mController == nullptr || mController->HasFixedLayout())
            return;
        if (juce::Component* source = details.sourceComponent.get())
            source->setMouseCursor(juce::MouseCursor::NormalCursor);
        IPresetDragSource* source = PresetSourceOf(details);
        if (mDragHover && source != nullptr)
        {
            juce::Component::SafePointer<NewPlaylistButton> self(this);
            source->WithDraggedPresets([self](std::vector<PresetData> presets) {
                RunGuardingDatabase("NewPlaylistButton::itemDropped", DatabaseCaller::kUser, [&] {
                    if (self != nullptr)
                        self->CreateNewPlaylist(std::move(presets));
                });
            });
            source->mCachedPresetsValid = false;
        }
        EndDragHover();
    });
}
} // namespace Korvane::JuceKorvaneLib
