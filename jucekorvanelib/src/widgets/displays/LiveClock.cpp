#include "widgets/displays/LiveClock.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "widgets/displays/DisplayNames.h"

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kTurn = 6.2831855f;
/// A step of more than a turn less 0.05 % is drawn as a closed arc, not as a sector.
constexpr float kFullTurn = 6.2800436f;
} // namespace

void LiveClock::Register()
{
    ComponentFactory::AddComponent(DisplayNames::kLiveClockElement,
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared);
                                   });
}

std::unique_ptr<LiveClock> LiveClock::Create(const Node& node, const std::string& name, SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    return std::make_unique<LiveClock>(name, shared.mGenerator, params.id);
}

LiveClock::LiveClock(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, std::vector<uint32_t> {paramId}, this)
{
}

LiveClock::~LiveClock()
{
    ReleaseLifeToken();
    DisconnectAll();
}

void LiveClock::Record(float value)
{
    if (!std::isfinite(value))
        return;
    mAngles.push_front(value * kTurn);
    if (mAngles.size() > kHistory)
        mAngles.pop_back();
    if (mAngles.size() >= 2 && mAngles[0] < mAngles[1])
        for (std::size_t i = 1; i < mAngles.size(); ++i)
            mAngles[i] -= kTurn;
}

void LiveClock::UpdateViewFromModel(uint32_t)
{
    if (IParameterController* controller = GetParamController(GetParamIdFromIdx(0)))
        Record(controller->GetValue());
    repaint();
}

void LiveClock::PaintContent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float cx = 0.5f * w;
    const float cy = 0.5f * h;
    const juce::PathStrokeType stroke(0.11f * w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour(mBackgroundColour);
    g.fillEllipse(0.0f, 0.0f, w, h);
    const auto darker = [](juce::uint8 c) { return static_cast<juce::uint8>(static_cast<float>(c) * 0.71428573f); };
    g.setColour(juce::Colour(darker(mBackgroundColour.getRed()), darker(mBackgroundColour.getGreen()),
                             darker(mBackgroundColour.getBlue()), mBackgroundColour.getAlpha()));
    juce::Path mark;
    mark.startNewSubPath(cx, 1.0f);
    mark.lineTo(cx, cy);
    g.strokePath(mark, stroke);
    const std::size_t n = mAngles.size();
    if (n == 0)
        return;
    const float rx = 0.4f * w;
    const float ry = (h - 0.2f * w) * 0.5f;
    for (std::size_t i = 1; i < n; ++i)
    {
        const float older = mAngles[n - i];
        const float newer = mAngles[n - i - 1];
        juce::Path sector;
        sector.startNewSubPath(cx + rx * std::sin(older), cy - ry * std::cos(older));
        sector.addCentredArc(cx, cy, rx, ry, 0.0f, older, newer, false);
        if (std::fabs(older - newer) <= kFullTurn)
            sector.lineTo(cx, cy);
        sector.closeSubPath();
        const float alpha = std::min(255.0f, std::round(static_cast<float>(mForegroundColour.getAlpha())
                                                        * static_cast<float>(i) / static_cast<float>(n)));
        g.setColour(mForegroundColour.withAlpha(static_cast<juce::uint8>(alpha)));
        g.fillPath(sector);
    }
    juce::Path hand;
    hand.startNewSubPath(cx, cy);
    hand.lineTo(cx + rx * std::sin(mAngles[0]), cy - (cy - 0.1f * w) * std::cos(mAngles[0]));
    g.setColour(mForegroundColour);
    g.strokePath(hand, stroke);
}

} // namespace Korvane::JuceKorvaneLib
