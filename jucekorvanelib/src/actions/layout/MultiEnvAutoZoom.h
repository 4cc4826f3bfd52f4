#pragma once
// The "multienvautozoom" action: the position of the last point over several envelope editors,
// so that a layout can zoom its time ruler to fit all of them.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

namespace MultiEnvAutoZoomNames
{
inline constexpr std::string_view kElement = "multienvautozoom";
inline constexpr std::string_view kComp = "comp";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kSendLastPtPosition = "SendLastPtPosition";
inline constexpr std::string_view kLastPtPositionAsked = "LastPtPositionAsked";
} // namespace MultiEnvAutoZoomNames

/// Slot "LastPtPositionAsked": emits "SendLastPtPosition" (double) with the largest last-point
/// position of its editors (fractions of their widths), 0 when there is none; editors deleted
/// meanwhile are skipped. Message thread only.
class MultiEnvAutoZoom : public DeclarativeUI::Signals,
                         public DeclarativeUI::Slots,
                         public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;

    explicit MultiEnvAutoZoom(const std::string& name);
    ~MultiEnvAutoZoom() override;

    /// One "comp" child with a "name" per editor; throws CException on another child, a missing
    /// name or a component that is not a `DraggablePoint::Owner`.
    static std::unique_ptr<MultiEnvAutoZoom> Create(const Node& node, const std::string& title,
                                                    DeclarativeUI::SShared& shared);
    static void Register();

    /// Appends an editor; `owner` must also be a `SmartComponent` to be asked.
    void AddOwner(DraggablePoint::Owner* owner);
    std::size_t GetOwnerCount() const { return mOwners.size(); }
    /// The largest last-point position of the editors still alive, never below 0.
    double LastPointPosition() const;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    struct OwnerEntry
    {
        DraggablePoint::Owner* owner;
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
    };
    std::vector<OwnerEntry> mOwners;
    DeclarativeUI::DoubleSignal mSendLastPtPosition;
};

} // namespace Korvane::JuceKorvaneLib
