#pragma once
// The patch panel: hanging cables from output jacks to input jacks, kept in the inputs'
// connection parameters.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/PressHoldingComponent.h"
#include "graphics/PatchCable.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}
class CableInput;
class CableOutput;

/// "cablemanager": input jack `<name> In <i>` and output jack `<name> Out <u>` anywhere below it.
/// Each input's discrete parameter holds the index of the item (an output's "out-target") that
/// feeds it; indices up to "none-index" mean not connected. The manager keeps no connection of
/// its own: it draws one cable per connected input from the parameters and writes them when the
/// user drags a cable between jacks or picks from a jack's menu (right or ctrl click; the menus
/// are asynchronous). Every write is a value within the parameter's items, in a gesture of its
/// own. A drag in progress ends when the manager is disabled, hidden or destroyed. While a cable
/// is dragged from an input, the view's message display is kept blank (no tooltips of the jacks
/// passed over). A 25 ms timer moves the cables. Message thread only.
class CableManager : public PressHoldingComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     private juce::Timer
{
public:
    static constexpr int kTickMs = 25;
    static constexpr int kMenuItemOffset = 10;
    static constexpr int kBypassItem = 1;
    static constexpr int kRemoveItem = 2;

    struct CableMenuItem
    {
        int32_t index = 0;
        bool enabled = true;
    };
    struct CableSubMenu
    {
        std::string title;
        std::vector<CableMenuItem> items;
        bool enabled = true;
    };
    enum DragMode
    {
        kIdle = 0,
        kFromFreeInput = 1,
        kCarryingSource = 2,
        kFromOutput = 3
    };

    /// Throws CException for missing or malformed attributes, a parameter count other than
    /// "nb-inputs", a parameter that is not discrete and badly formed sub-menus.
    static std::unique_ptr<CableManager> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& inputIds, int nbInputs, int nbOutputs, int noneIndex);
    ~CableManager() override;

    /// Finds the jacks, makes the cables and starts the timer. Throws CException for a jack that
    /// is missing, of the wrong kind, bound to no input parameter or naming no item.
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSlotImpl(const std::string& name) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentShown(DeclarativeUI::SmartComponent* component, bool shown) override;

    /// The item index of an input position's parameter, clamped to its items (0 without items).
    int CurrentIndex(int position) const;
    /// Writes an item index to an input position: a negative index means the manager's none
    /// index, and the value stays within the parameter's items.
    void SetConnection(int position, int index);
    /// Shows, hides and places the cable of an input position from its parameter.
    void UpdateCable(int position);
    /// The menus of a jack and what their choices do (the click shows them asynchronously).
    juce::PopupMenu BuildInputMenu(int position) const;
    void HandleInputMenu(int position, int result);
    juce::PopupMenu BuildOutputMenu(int position) const;
    void HandleOutputMenu(int position, int result);
    /// One step of the cables at `now` (milliseconds; the timer's body).
    void Tick(int32_t now);
    /// Ends a drag without connecting anything.
    void CancelDrag();
    /// Whether the manager holds the message display blank (during a drag from an input).
    bool IsMessageDisplayLocked() const { return mMessageDisplayLocked; }

    int InputPosition(const DeclarativeUI::SmartComponent* component) const;
    int OutputPosition(const DeclarativeUI::SmartComponent* component) const;
    PatchCable* GetCable(int position) const;
    PatchCable& GetDragCable() const { return *mDragCable; }
    int GetDragMode() const { return mDragMode; }
    const std::vector<CableSubMenu>& GetInputSubMenus() const { return mInputSubMenus; }
    const std::vector<CableSubMenu>& GetOutputSubMenus() const { return mOutputSubMenus; }
    Physics& GetPhysics() { return mPhysics; }
    std::size_t GetOutputTableSize() const { return mOutputs.size(); }

    /// Enables one item counted over all sub-menus of the list, or one sub-menu; out-of-range
    /// indices change nothing.
    static void SetItemEnabled(std::vector<CableSubMenu>& menus, int index, bool enabled);
    static void SetSubMenuEnabled(std::vector<CableSubMenu>& menus, int index, bool enabled);

    std::vector<uint32_t> mInputParamIds;
    int mNbInputs;
    int mNbOutputs;
    int mNoneIndex;

private:
    void EndPresses() override { CancelDrag(); }
    void timerCallback() override;
    juce::Point<int> CentreOf(const juce::Component& jack) const;
    void SetBorders(bool inputs, bool outputs);
    void ShowDragCable(juce::Point<int> from, juce::Point<int> to, uint32_t colour, bool setColour);
    void MoveDragCableEnd(juce::Point<int> to);
    void AddSubMenus(const rapidxml::xml_node<char>& node, bool input, const std::string& name);
    int NbValues(uint32_t paramId) const;
    int IndexOfParam(uint32_t paramId) const;
    /// Blanks and locks the message display unless there is none or it is locked already.
    void BlankMessageDisplay();
    /// Releases the message display when this manager locked it.
    void ReleaseMessageDisplay();

    int mDraggedOutput;
    Physics mPhysics;
    std::vector<std::unique_ptr<PatchCable>> mCables;
    std::unique_ptr<PatchCable> mDragCable;
    std::vector<CableInput*> mInputs;
    std::vector<CableOutput*> mOutputs;
    int mDragMode = kIdle;
    DeclarativeUI::SmartComponent* mDragSource = nullptr;
    std::vector<CableSubMenu> mInputSubMenus;
    std::vector<CableSubMenu> mOutputSubMenus;
    /// The view's message display (a MessageManager), when the layout has one.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMessageDisplay;
    bool mMessageDisplayLocked = false;
};

} // namespace Korvane::JuceKorvaneLib
