#pragma once
// A modulation destination that accepts modulation sources dropped onto it
// ("modulation_drag_dest").

#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/modulation/ModulationEditorLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}
class ModulationManagerDest;

/// The modulation display of a component: the component itself, or the modulation feature of a
/// slider; null when it has none.
ModulationManagerDest* FindModulationDisplay(juce::Component* component);

/// Mix-in of a component that stands for one modulation destination. Hovering the component (or
/// anything in it) opens its source editor beside it; a modulation source dragged onto it is
/// assigned to the destination for a trial, kept on a drop and taken back when the drag leaves.
/// It also shows one modulation on the modulation displays inside it. The editor and the
/// displays are looked up once the whole GUI exists and are held by safe pointers. Message
/// thread only.
class ModulationDragDest : public juce::DragAndDropTarget,
                           public MouseEnterGroup,
                           public IModulationEditor::OwnerComp
{
public:
    /// Reads "dest-index" (unsigned expression, 0) and "source-editor-name" (required) from the
    /// node, its predefined style as fallback. Throws CException when the name is missing.
    ModulationDragDest(DeclarativeUI::SmartComponent& owner, const rapidxml::xml_node<char>* node,
                       DeclarativeUI::SShared& shared);
    ~ModulationDragDest() override;

    /// Finds the source editor by name among the built components (a miss is logged), collects
    /// the modulation displays inside the owner, gives them the destination index and registers
    /// this target with the editor when both exist.
    void InitSourceEditorRef();

    /// Shows one modulation on every display: their amount entries (and switch entries when
    /// given) point at the parameters, they take the source's colour and polarity and light up.
    void ShowAmount(int32_t amountId, std::optional<int32_t> switchId, juce::Colour colour, bool bipolar);
    /// Ends the shown modulation on every display.
    virtual void HideAmount();
    /// A drag ended, whatever its outcome: a trial of this target still pending is taken back.
    void OnModulationDragEnded();

    ISourceEditor* GetSourceEditor() const;
    const std::string& GetSourceEditorName() const { return mSourceEditorName; }
    std::vector<ModulationManagerDest*> GetDisplays() const;

    // OwnerComp
    bool IsOwnerHovered() override { return mHovered; }
    uint32_t GetOwnerIndex() override { return mDestIndex; }
    juce::Rectangle<int> GetOwnerBounds() override;

    // MouseEnterGroup
    void onGroupMouseEnter(const juce::MouseEvent& event) override;
    void onGroupMouseExit(const juce::MouseEvent& event) override;

    // DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

private:
    std::string mSourceEditorName;
    juce::Component::SafePointer<juce::Component> mSourceEditor;
    DeclarativeUI::SmartComponent& mOwner;
    DeclarativeUI::SShared* mShared;
    uint32_t mDestIndex = 0;
    bool mHovered = false;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mDisplays;
};

/// The layout component of a modulation destination: a SmartComponent that is a
/// ModulationDragDest. Message thread only.
class ModulationDragDestComponent : public DeclarativeUI::SmartComponent, public ModulationDragDest
{
public:
    ModulationDragDestComponent(const std::string& name, const rapidxml::xml_node<char>* node,
                                DeclarativeUI::SShared& shared);

    static std::unique_ptr<ModulationDragDestComponent> Create(const rapidxml::xml_node<char>* node,
                                                               const std::string& name,
                                                               DeclarativeUI::SShared& shared);

    /// Binds the drop target to its source editor.
    void InitAfterAllGUILoaded() override;
};
} // namespace Korvane::JuceKorvaneLib
