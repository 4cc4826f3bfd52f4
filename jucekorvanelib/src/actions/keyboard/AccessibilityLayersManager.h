#pragma once
// The keyboard navigation layers that the layout files declare: their descriptions as read, the
// layers built from them once the GUI exists, and the shortcut table.

#include "actions/keyboard/AccessibilityLayer.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// One per layout builder. Descriptions accumulate while the "actions" sections are read
/// (several files may declare the same layer); BuildLayers turns them into layers once, after
/// the whole GUI is built. Message thread only.
class AccessibilityLayersManager
{
public:
    using Node = rapidxml::xml_node<char>;

    /// What a layout declared of one layer.
    struct SLayerDescription
    {
        std::string name;
        std::vector<std::string> componentNames;
        std::string parentName;
        int32_t index = 0;
        bool keepFocus = false;
    };

    /// A shortcut text split into its modifiers (Shift 1, Ctrl 2, Alt 4, Cmd/Command 8) and its
    /// key (lower case; 0 when none).
    struct SShortcut
    {
        int modifiers = 0;
        char key = 0;
    };

    /// The name of the one top-level layer that becomes the root of the navigation.
    static constexpr const char* kRootLayerName = "Main Layer";

    AccessibilityLayersManager() = default;
    ~AccessibilityLayersManager();
    AccessibilityLayersManager(const AccessibilityLayersManager&) = delete;
    AccessibilityLayersManager& operator=(const AccessibilityLayersManager&) = delete;

    /// Reads an "accessibilitylayer" element (and its nested layers) into descriptions; gives the
    /// listed widgets that exist already their accessibility texts and registers their
    /// shortcuts. Throws CException for a missing "title", an unknown child element or a
    /// shortcut declared twice.
    void LoadAttributes(const Node& node, const std::string& name, DeclarativeUI::SShared& shared,
                        const std::string& parentName, int32_t index);
    /// Builds the layers of the descriptions: every nested layer and the top-level "Main Layer"
    /// (other top-level layers make none). Each layer is also entered, not owned, among the
    /// builder's named actions. Throws CException for a layer name taken twice or a widget name
    /// that names no widget.
    void BuildLayers(DeclarativeUI::SShared& shared);
    /// Takes the layers out of the builder's named actions, then destroys them.
    void UnregisterLayers(DeclarativeUI::SShared& shared);

    /// "Ctrl+Shift+k" -> modifiers and key; an invalid word is logged and ends the parsing.
    static SShortcut ParseShortcutString(const std::string& text);

    AccessibilityLayer* GetRootLayer() const { return mRootLayer; }
    AccessibilityLayer* GetLayer(const std::string& name) const;
    const std::map<std::string, SLayerDescription>& GetDescriptions() const { return mLayerDescriptions; }
    const AccessibilityLayer::ShortcutTable& GetShortcuts() const { return mShortcuts; }

private:
    std::map<std::string, std::unique_ptr<AccessibilityLayer>> mLayers;
    std::map<std::string, SLayerDescription> mLayerDescriptions;
    AccessibilityLayer* mRootLayer = nullptr;
    AccessibilityLayer::ShortcutTable mShortcuts;
};

} // namespace Korvane::JuceKorvaneLib
