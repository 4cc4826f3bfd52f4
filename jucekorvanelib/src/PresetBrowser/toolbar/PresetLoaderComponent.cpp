#include "PresetBrowser/toolbar/PresetLoaderComponent.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetData.h"
#include "PresetBrowser/database/DatabaseGuard.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

const std::map<std::string, PresetListMode>& PresetLoaderComponent::ModeNames()
{
    static const std::map<std::string, PresetListMode> names {
        {"single", PresetListMode::Single}, {"multi", PresetListMode::Multi}, {"all", PresetListMode::All}};
    return names;
}

PresetLoaderComponent::PresetLoaderComponent(const std::string& name, IPresetManager& manager, PresetListMode mode,
                                             bool showMultiChildren)
    : SmartComponent(name), mPopup(manager, mode, showMultiChildren), mPresetManager(manager)
{
    RegisterSignal("PresetLoader_OpenPopup", e_void_string, &mOpenPopup);
    RegisterSignal("CurrentPresetNameHovered", e_void_string, &mHovered);
    mClickOnMouseDown = true;
}

PresetLoaderComponent::~PresetLoaderComponent() = default;

std::unique_ptr<PresetLoaderComponent> PresetLoaderComponent::Create(const rapidxml::xml_node<char>& node,
                                                                     const std::string& name, SShared& shared)
{
    if (shared.mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    PresetListMode mode = PresetListMode::All;
    if (const auto* attribute = node.first_attribute("mode"))
    {
        const auto found = ModeNames().find(std::string(attribute->value(), attribute->value_size()));
        if (found != ModeNames().end())
            mode = found->second;
    }
    bool showMultiChildren = true;
    if (const auto* attribute = node.first_attribute("display-multi-child"))
        showMultiChildren = XmlTools::GetBoolAttribute(attribute, name, shared.mNumericConstants);
    auto loader = std::make_unique<PresetLoaderComponent>(name, *shared.mPresetManager, mode, showMultiChildren);
    if (const auto* attribute = node.first_attribute("display-preset-name"))
        loader->mDisplayPresetName = XmlTools::GetBoolAttribute(attribute, name, shared.mNumericConstants);
    return loader;
}

void PresetLoaderComponent::Register()
{
    ComponentFactory::AddComponent("presetloader", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::string PresetLoaderComponent::GetHoverText() const
{
    std::string text = mPopup.mCurrentId.mName;
    if (mPopup.mCurrentId.mMode == 1)
        text += " " + GetChildPrefixAndName(static_cast<uint32_t>(std::max(0, mPopup.mCurrentIndex)),
                                            mPopup.mCurrentId.mInstrumentId).second;
    return text;
}

void PresetLoaderComponent::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    mHovered(GetHoverText());
}

void PresetLoaderComponent::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    mHovered(std::string());
}

void PresetLoaderComponent::mouseDown(const juce::MouseEvent& event)
{
    RunGuardingDatabase("PresetLoaderComponent::mouseDown", DatabaseCaller::kUser, [&] {
        if (!IsEnabledWithAncestors())
            return;
        mOpenPopup(GetComponentName());
        SmartComponent::mouseDown(event);
        // The choice comes later: the GUI may have been rebuilt while the menu was open.
        juce::Component::SafePointer<PresetLoaderComponent> alive(this);
        try
        {
            mPopup.ShowPopupMenuAsync(PresetPopupMenu::kPackMenu, [alive](int32_t chosen) {
                if (PresetLoaderComponent* loader = alive.getComponent(); loader != nullptr && chosen >= 1)
                    loader->ShowPreset(loader->mPopup.mCurrentId, true);
            });
        }
        catch (const std::exception& e)
        {
            // Without a browser controller there is no menu; the mouse callback must not throw.
            KLOG("gui", kLogError, "PresetLoaderComponent ", GetComponentName(), ": ", e.what());
        }
    });
}

void PresetLoaderComponent::ShowPreset(const PresetDataId& id, bool notify)
{
    mPopup.mCurrentId = id;
    if (mDisplayPresetName)
        SetText(id.mName);
    repaint();
    if (notify)
        EmitBuiltIn<e_void_string>(kComponentChanged, GetComponentName());
}

void PresetLoaderComponent::RefreshPresetName()
{
    if (!mDisplayPresetName)
        return;
    const std::string mark = mPresetManager.IsModified() ? "*" : "";
    std::string text = GetText();
    if (!text.empty())
    {
        if (!(mark.size() == 1 && text.back() == mark[0]))
            text += mark;
    }
    else
        text = mPopup.mCurrentId.mName + mark;
    SetText(text);
    repaint();
}

void PresetLoaderComponent::enablementChanged()
{
    mForegroundColour = IsEnabledWithAncestors() ? juce::Colour(0x00FFFFFFu) : mDisabledColour;
    SmartComponent::enablementChanged();
}
} // namespace Korvane::JuceKorvaneLib
