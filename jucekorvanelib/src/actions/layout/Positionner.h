#pragma once
// The "positionner" action: named sets of positions (as fractions of each component's parent)
// that a slot or a discrete parameter applies to a group of components.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Slots.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::JuceKorvaneLib
{

/// One component of one set.
struct SPositionnerEntry
{
    std::string name;
    /// Forgotten when the component goes before the positioner.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
    float xRatio = 0.0f;
    float yRatio = 0.0f;
    bool visible = true;
};

/// One named set of positions.
struct SPositionnerLayout
{
    std::string name;
    std::vector<SPositionnerEntry> entries;
};

/// Moves the components of a set to their positions (scaled to their parent's present size) and
/// gives them the set's visibility. The slot "UseLayout" (int) chooses the set through the order
/// of "item" names; components the set does not list are left alone. Message thread only.
class Positionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    Positionner(const std::string& title, std::vector<SPositionnerLayout> layouts, std::vector<std::string> order,
                SmartComponent* parent);
    ~Positionner() override;

    /// "positionner": a PositionnerControlled when the element has "param". Sets the numeric
    /// constants "PW" and "PH" to the parent's size (they stay set).
    static std::unique_ptr<Positionner> Create(const Node& node, const std::string& title,
                                               DeclarativeUI::SShared& shared);
    static void Register();

    bool RegisterSlotImpl(const std::string& name) override;
    /// Applies the set of order entry `index`; an index outside the order does nothing.
    void UseLayout(int index);

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDeleted(SmartComponent* component) override;

    const std::vector<SPositionnerLayout>& GetLayouts() const { return mLayouts; }

protected:
    std::vector<SPositionnerLayout> mLayouts;
    std::vector<std::string> mLayoutOrder;
    SmartComponent* mParent;
};

/// A positioner bound to one discrete parameter: the set of the parameter's item is applied
/// when the GUI is complete, when the parameter changes and when the parent is resized. It offers
/// no slot.
class PositionnerControlled : public Positionner, public DeclarativeUI::IViewControlled
{
public:
    PositionnerControlled(const std::string& title, std::vector<SPositionnerLayout> layouts,
                          std::vector<std::string> order, SmartComponent* parent,
                          DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    bool RegisterSlotImpl(const std::string&) override { return false; }
    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentResized(SmartComponent* component) override;
    void onAllGUILoaded() override;
};

} // namespace Korvane::JuceKorvaneLib
