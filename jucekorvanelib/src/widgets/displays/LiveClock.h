#pragma once
// The live clock: one parameter's value as the hand of a clock face (0 … 1 is a full turn from
// twelve o'clock), the last moves left as fading sectors.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <deque>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// "liveclock". Message thread.
class LiveClock : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr std::size_t kHistory = 16;

    static void Register();
    static std::unique_ptr<LiveClock> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);

    LiveClock(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~LiveClock() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;

    /// Records a value: its angle goes first; after a wrap the older angles move a turn back.
    void Record(float value);
    /// The angles, newest first.
    const std::deque<float>& GetAngles() const { return mAngles; }

private:
    std::deque<float> mAngles;
};

} // namespace Korvane::JuceKorvaneLib
