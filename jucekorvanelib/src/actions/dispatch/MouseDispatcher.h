#pragma once
// The "mouse_dispatcher" and "multicomponentlistener" actions: mouse events of a mask passed on
// to components under it, and the index of the first visible one of a list of components.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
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

/// One target of a mouse dispatcher.
struct SMouseDispatcherTarget
{
    /// Forgotten when the component goes first.
    juce::Component::SafePointer<juce::Component> component;
    /// 0: popup-menu clicks ("right_click"); 1: left-button events.
    int32_t eventType = 1;
};

/// Passes the presses, releases and drags of its mask on to its targets, chosen by mouse button
/// (popup-menu targets first); during a drag the mask is brought back to the front after each
/// target. Message thread only.
class MouseDispatcher : public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    MouseDispatcher(const std::string& title, SmartComponent* mask);
    ~MouseDispatcher() override;

    static std::unique_ptr<MouseDispatcher> Create(const Node& node, const std::string& title,
                                                   DeclarativeUI::SShared& shared);
    /// Reads the "smartcomponent" children into the targets.
    void GetDispatcherTargets(const Node& node, DeclarativeUI::SShared& shared);
    static void Register();

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(SmartComponent* component) override;

    const std::vector<SMouseDispatcherTarget>& GetTargets() const { return mTargets; }

private:
    enum class Forward
    {
        Down,
        Up,
        Drag
    };
    void Dispatch(const juce::MouseEvent& event, Forward what);

    SmartComponent* mMaskComponent;
    std::vector<SMouseDispatcherTarget> mTargets;
};

/// Emits "sendfirstvisible" (int) with the index of the first visible component of its list
/// whenever one of them is shown or hidden. Message thread only.
class MultiComponentListener : public DeclarativeUI::ISmartComponentListener,
                               public DeclarativeUI::Signals,
                               public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    explicit MultiComponentListener(const std::string& title);
    ~MultiComponentListener() override;

    /// The "smartcomponent" children, with the element's "array" and "for" duplication.
    static std::unique_ptr<MultiComponentListener> Create(const Node& node, const std::string& title,
                                                          DeclarativeUI::SShared& shared);
    static void Register();
    void AddComponent(SmartComponent* component);

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentShown(SmartComponent* component, bool shown) override;
    void onSmartComponentDeleted(SmartComponent* component) override;

    const std::vector<SmartComponent*>& GetComponents() const { return mComponents; }

private:
    std::vector<SmartComponent*> mComponents;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mFirstVisibleSignal;
};

} // namespace Korvane::JuceKorvaneLib
