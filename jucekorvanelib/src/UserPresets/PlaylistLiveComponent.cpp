#include "UserPresets/PlaylistLiveComponent.h"

#include "PresetBrowser/database/DatabaseGuard.h"
#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "widgets/lists/ZoomableComponent.h"

#include <CException.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kLiveContentViewport = "Playlist Content Viewport";
constexpr float kLiveFontRatio = 0.44f;
} // namespace

// ----- Row look ----------------------------------------------------------------------------------

void PlaylistLiveItemAttributes::Read(const rapidxml::xml_node<char>& node, const SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const std::pair<const char*, juce::Colour*> colours[] = {{"item-text-color-active", &mItemTextColourActive},
                                                             {"item-text-color-inactive", &mItemTextColourInactive},
                                                             {"item-bg-color-active", &mItemBackgroundActive},
                                                             {"item-hover-color", &mItemHoverColour}};
    for (const auto& [attribute, colour] : colours)
        if (const auto* found = XMLUtils::FindAttributeWithFallback(attribute, &node, style))
            *colour = AColour::GetColourFromAttribute(found, shared);
    mItemHeight = XMLUtils::ReadIntAttribute("item-height", &node, style, mItemHeight, shared.mNumericConstants, INT_MAX);
    mItemTextX = XMLUtils::ReadIntAttribute("item-text-x-pos", &node, style, mItemTextX, shared.mNumericConstants, INT_MAX);
}

int PlaylistLiveItemAttributes::RowHeight(float zoom) const { return static_cast<int>(static_cast<float>(mItemHeight) * zoom); }

// ----- Rows --------------------------------------------------------------------------------------

PlaylistLiveRow::PlaylistLiveRow(const std::string& name) : Button(name, 1) {}

void PlaylistLiveRow::ApplyLook(const PlaylistLiveItemAttributes& look, float zoom, juce::Colour columnBackground,
                                const juce::Font& font, int y, int width, int height)
{
    setBounds(0, y, width, height);
    mOffBackground = columnBackground;
    mActiveBackground = look.mItemBackgroundActive;
    mHoverBackground = look.mItemHoverColour;
    SetStateTextColours(look.mItemTextColourInactive, look.mItemTextColourActive);
    SetToggleState(GetToggleState());
    const float fontHeight = std::clamp(kLiveFontRatio * static_cast<float>(height), 0.1f, 10000.0f);
    SetFont(font.withHeight(fontHeight));
    mJustification = juce::Justification::centredLeft;
    mBorder = false;
    mBorderThickness = 0.0f;
    // The drawable keeps its text offset as a fraction of its width.
    mTextX = width > 0 ? std::trunc(static_cast<float>(look.mItemTextX) * zoom) / static_cast<float>(width) : 0.0f;
    setVisible(true);
}

void PlaylistLiveRow::SetToggleState(bool state)
{
    Button::SetToggleState(state);
    mBackgroundColour = state ? mActiveBackground : mOffBackground;
    mHoverColour = state ? mActiveBackground : mHoverBackground;
    setRepaintsOnMouseActivity(mHoverColour.getAlpha() != 0);
    repaint();
}

void PlaylistLiveRow::ShowBackground(juce::Colour colour)
{
    mBackgroundColour = colour;
    repaint();
}

void PlaylistLiveRow::mouseUp(const juce::MouseEvent& event)
{
    RunGuardingDatabase("PlaylistLiveRow::mouseUp", DatabaseCaller::kUser, [&] {
        // The view decides the state: a click only tells the listeners.
        if (!IsEnabledWithAncestors())
            return;
        if (!IsHovered() && !event.source.isTouch())
            return;
        SmartComponent::mouseUp(event);
    });
}

void LayOutLiveRows(SmartComponent& column, const PlaylistLiveItemAttributes& look, const std::vector<PlaylistLiveRow*>& rows)
{
    const float zoom = column.GetZoomFactor();
    const int height = look.RowHeight(zoom);
    int y = 0;
    for (PlaylistLiveRow* row : rows)
    {
        row->ApplyLook(look, zoom, column.mBackgroundColour, column.mFont, y, column.getWidth(), height);
        y = row->getBottom();
    }
    if (!rows.empty() && y > 0)
    {
        column.setBounds(0, 0, column.getWidth(), y);
        column.setVisible(true);
    }
    else
    {
        column.setBounds(0, 0, column.getParentWidth(), 1);
        column.setVisible(false);
    }
}

// ----- Preset column -----------------------------------------------------------------------------

PlaylistLiveComponent::PlaylistLiveComponent(const std::string& name) : SmartComponent(name) {}

PlaylistLiveComponent::~PlaylistLiveComponent()
{
    for (auto& button : mPresetButtons)
        removeChildComponent(button.get());
}

std::unique_ptr<PlaylistLiveComponent> PlaylistLiveComponent::Create(const rapidxml::xml_node<char>& node,
                                                                     const std::string& name, SShared& shared)
{
    auto column = std::make_unique<PlaylistLiveComponent>(name);
    column->PlaylistLiveItemAttributes::Read(node, shared);
    return column;
}

void PlaylistLiveComponent::Register()
{
    ComponentFactory::AddComponent("liveplaylistcomponent", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

ZoomableComponent* PlaylistLiveComponent::GetViewport() const
{
    return dynamic_cast<ZoomableComponent*>(mViewport.getComponent());
}

void PlaylistLiveComponent::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    SmartComponent* root = this;
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    auto* viewport = dynamic_cast<ZoomableComponent*>(root->GetChildComponent(kLiveContentViewport, true));
    if (viewport == nullptr)
        throw CException("Cannot find zoomable parent of PlaylistLiveComponent(" + GetComponentName() +
                             ") named Playlist Content Viewport",
                         "InitAfterAllGUILoaded", __LINE__);
    mViewport = viewport;
}

void PlaylistLiveComponent::SetSong(const std::string& songName, int32_t songNumber,
                                    const std::vector<SSongPresetInfo>& presets)
{
    mSongName = songName;
    mPresets = presets;
    for (auto& button : mPresetButtons)
        removeChildComponent(button.get());
    mPresetButtons.clear();
    for (const SSongPresetInfo& preset : mPresets)
    {
        if (preset.name.empty() || preset.filePath.empty())
            continue;
        auto button = std::make_unique<PresetLiveComponent>(preset.name, songNumber, preset.idx);
        button->SetLabel(preset.name);
        button->SetToggleState(false);
        addChildComponent(button.get());
        mPresetButtons.push_back(std::move(button));
    }
    LayOutButtons();
}

PresetLiveComponent* PlaylistLiveComponent::FindPresetButton(int32_t presetNumber) const
{
    // Presets without a name or a file have no button: the numbers, not positions, find them.
    for (const auto& button : mPresetButtons)
        if (button->mPresetNumber == presetNumber)
            return button.get();
    return nullptr;
}

void PlaylistLiveComponent::LayOutButtons()
{
    std::vector<PlaylistLiveRow*> rows;
    rows.reserve(mPresetButtons.size());
    for (const auto& button : mPresetButtons)
        rows.push_back(button.get());
    LayOutLiveRows(*this, *this, rows);
}

void PlaylistLiveComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    LayOutButtons();
}

} // namespace Korvane::JuceKorvaneLib
