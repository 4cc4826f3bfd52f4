#include "actions/keyboard/AccessibilityLayersManager.h"

#include "CLog.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Utils/XMLUtils.h"

#include <CException.h>

#include <algorithm>
#include <cctype>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
/// The builder's named actions hold the layers without owning them.
void DoNotDelete(DeclarativeUI::ISmartComponentListener*) {}

std::string Text(const char* name, const rapidxml::xml_node<char>& node, const DeclarativeUI::SShared& shared)
{
    return XMLUtils::GetAttributeString(name, &node, nullptr, shared.mStringConstants, "");
}
} // namespace

AccessibilityLayersManager::~AccessibilityLayersManager() = default;

AccessibilityLayersManager::SShortcut AccessibilityLayersManager::ParseShortcutString(const std::string& text)
{
    int modifiers = 0;
    int key = 0;
    JuceKorvaneLib::ParseShortcutString(text, modifiers, key);
    SShortcut shortcut;
    shortcut.modifiers = modifiers;
    shortcut.key = static_cast<char>(key);
    return shortcut;
}

void AccessibilityLayersManager::LoadAttributes(const Node& node, const std::string& name,
                                                DeclarativeUI::SShared& shared, const std::string& parentName,
                                                int32_t index)
{
    SLayerDescription description;
    description.name = name;
    description.parentName = parentName;
    description.index = index;
    description.keepFocus = XMLUtils::ReadBoolAttribute("keep-focus", &node, nullptr, false, shared.mNumericConstants);
    int32_t nested = 0;

    DeclarativeUI::UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, [&](const Node& child) {
        const std::string element(XMLUtils::NodeName(child));
        if (element == "accessibilitylayer")
        {
            const std::string layerName =
                XMLUtils::GetRequiredAttributeString("title", &child, nullptr, shared.mStringConstants, name);
            LoadAttributes(child, layerName, shared, name, nested);
            ++nested;
            return;
        }
        if (element != "smartcomponent")
            KORVANE_THROW("[AccessibilityLayersManager] Unknown node " + element + " ");
        const std::string widgetName =
            XMLUtils::GetRequiredAttributeString("title", &child, nullptr, shared.mStringConstants, name);
        description.componentNames.push_back(widgetName);
        SmartComponent* widget = shared.FindComponent(widgetName);
        if (widget == nullptr)
            return;
        const std::string title = Text("name", child, shared);
        const std::string text = Text("description", child, shared);
        std::string help = Text("help", child, shared);
        if (child.first_attribute("shortcut") != nullptr)
        {
            const std::string shortcut = Text("shortcut", child, shared);
            // Keyed by modifiers and key: "Shift+Ctrl+k" is the press Ctrl+Shift+K too.
            int modifiers = 0;
            int keyCode = 0;
            const bool read = JuceKorvaneLib::ParseShortcutString(shortcut, modifiers, keyCode);
            const SShortcutKey key = ShortcutKeyOf(modifiers, keyCode);
            if (!read || !key.IsValid())
                KLOG("gui", kLogError, "[AccessibilityLayersManager] The shortcut ", shortcut, " of ", widgetName,
                     " names no key: ignored");
            else if (mShortcuts.count(key) != 0)
                KORVANE_THROW("[AccessibilityLayersManager] The shortcut " + NormalizeShortcutString(shortcut) +
                              " is already used ");
            else
                mShortcuts.emplace(key, widget);
            help = "Shortcut: " + shortcut + " . " + help;
        }
        widget->SetAccessibilityTexts(title, text, help, false);
    }, 0);

    const auto existing = mLayerDescriptions.find(name);
    if (existing == mLayerDescriptions.end())
    {
        mLayerDescriptions.emplace(name, std::move(description));
        return;
    }
    // A nested declaration links an earlier one under its parent; a top-level one gives the list.
    if (!parentName.empty())
    {
        existing->second.parentName = parentName;
        existing->second.index = index;
    }
    else
    {
        existing->second.componentNames = std::move(description.componentNames);
        existing->second.keepFocus = existing->second.keepFocus || description.keepFocus;
    }
}

void AccessibilityLayersManager::BuildLayers(DeclarativeUI::SShared& shared)
{
    for (const auto& [name, description] : mLayerDescriptions)
    {
        if (description.parentName.empty() && name != kRootLayerName)
            continue;
        auto layer = std::make_unique<AccessibilityLayer>(name, description.keepFocus, description.index);
        if (mLayers.count(name) != 0)
            KORVANE_THROW("[AccessibilityLayersManager] The name " + name + " is already taken by an other layer ");
        layer->mShortcuts = &mShortcuts;
        AccessibilityLayer* raw = layer.get();
        mLayers.emplace(name, std::move(layer));
        if (shared.mActions.count(name) == 0)
            shared.mActions.emplace(name, DeclarativeUI::ActionPtr(raw, DoNotDelete));
    }

    std::map<AccessibilityLayer*, std::vector<AccessibilityLayer*>> children;
    for (const auto& [name, layer] : mLayers)
    {
        const SLayerDescription& description = mLayerDescriptions.at(name);
        for (const std::string& widgetName : description.componentNames)
        {
            SmartComponent* widget = shared.FindComponent(widgetName);
            if (widget == nullptr && shared.mRootComponent != nullptr &&
                shared.mRootComponent->GetComponentName() == widgetName)
                widget = shared.mRootComponent;
            if (widget == nullptr)
                KORVANE_THROW("[AccessibilityLayer] The component " + widgetName + ", child of the accessibility layer " +
                              name + " has not been found.");
            layer->AddComponent(widget, static_cast<int>(layer->GetComponents().size()));
        }
        if (description.parentName.empty())
            mRootLayer = layer.get();
        else if (AccessibilityLayer* parent = GetLayer(description.parentName))
            children[parent].push_back(layer.get());
    }
    for (auto& [parent, subLayers] : children)
    {
        std::stable_sort(subLayers.begin(), subLayers.end(), [](const AccessibilityLayer* a, const AccessibilityLayer* b) {
            return a->GetIndex() < b->GetIndex();
        });
        for (AccessibilityLayer* subLayer : subLayers)
            parent->AddSubLayer(subLayer);
    }
}

void AccessibilityLayersManager::UnregisterLayers(DeclarativeUI::SShared& shared)
{
    for (const auto& [name, layer] : mLayers)
    {
        const auto entry = shared.mActions.find(name);
        if (entry != shared.mActions.end() && entry->second.get() == layer.get())
            shared.mActions.erase(entry);
    }
    mRootLayer = nullptr;
    mLayers.clear();
}

AccessibilityLayer* AccessibilityLayersManager::GetLayer(const std::string& name) const
{
    const auto found = mLayers.find(name);
    return found != mLayers.end() ? found->second.get() : nullptr;
}

} // namespace Korvane::JuceKorvaneLib
