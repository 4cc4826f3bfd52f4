#pragma once
// The "relative-positionner" action: keeps one component against another (above, below, left
// or right of it), under the first condition that applies.

#include "DeclarativeUI/ISmartComponentListener.h"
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

/// One condition of a relative positioner.
struct SRelativePositionnerInfo
{
    enum EDirection : int32_t
    {
        kTop = 0,
        kBottom = 1,
        kLeft = 2,
        kRight = 3
    };
    DeclarativeUI::SmartComponent* reference = nullptr;
    EDirection direction = kTop;
    /// Shift as a fraction of the target's height (top, bottom) or width (left, right).
    float offset = 0.0f;
    /// Take over the reference's width (top, bottom) or height (left, right) and its x or y.
    bool adaptSize = false;
    /// Give the target the reference's visibility.
    bool adaptVisibility = true;
    /// The condition applies only while this component is visible (none: always).
    DeclarativeUI::SmartComponent* ifComponent = nullptr;
};

/// Places the target against the reference of the first condition that applies, whenever a
/// reference or condition component is resized, moved or shown, once the GUI is complete, and on
/// the slot "reposition". A condition without a reference holds the target where it is. Once a
/// component it listens to is deleted, or the target is gone, it never moves anything again.
/// Message thread only.
class RelativePositionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    RelativePositionner(const std::string& title, SmartComponent* target, std::vector<SRelativePositionnerInfo> conditions);
    ~RelativePositionner() override;

    static std::unique_ptr<RelativePositionner> Create(const Node& node, const std::string& title,
                                                       DeclarativeUI::SShared& shared);
    /// Reads one condition (a "condition" child, or the element itself).
    static SRelativePositionnerInfo GetInfo(const Node& node, const std::string& title, DeclarativeUI::SShared& shared);
    static void Register();

    /// Applies the condition; true when it applied (the target may then stay where it is).
    bool Reposition(const SRelativePositionnerInfo& condition);
    /// The first condition that applies.
    void RepositionAll();

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(SmartComponent*) override { RepositionAll(); }
    void onSmartComponentLayoutChanged(SmartComponent*) override { RepositionAll(); }
    void onSmartComponentMoved(SmartComponent*) override { RepositionAll(); }
    void onSmartComponentShown(SmartComponent*, bool) override { RepositionAll(); }
    void onSmartComponentDeleted(SmartComponent* component) override;
    void onAllGUILoaded() override { RepositionAll(); }

    const std::vector<SRelativePositionnerInfo>& GetConditions() const { return mConditions; }

private:
    /// The target may be deleted before the positioner: it is not listened to (its own moves
    /// would call the positioner back), so it is held by a safe pointer.
    juce::Component::SafePointer<SmartComponent> mTarget;
    std::vector<SRelativePositionnerInfo> mConditions;
    bool mDeleted = false;
    /// Set while the positioner moves the target: the moves it causes do not start it again.
    bool mRepositioning = false;
};

} // namespace Korvane::JuceKorvaneLib
