#include "widgets/effectScreens/ReverbScreen.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/IParameterController.h"
#include "widgets/displays/DisplaySupport.h"
#include "widgets/effectScreens/EffectScreenNames.h"

#include <CException.h>

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

std::unique_ptr<ReverbScreen> ReverbScreen::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   SShared& shared)
{
    const SParameterAttribute params = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    // The room reads its size and its fill: a node with fewer parameters has no room to show.
    if (params.ids.size() < 2)
        KORVANE_THROW("ReverbScreen " + name + ": needs its size and fill parameters.");
    const Displays::NodeReader reader(node, shared);
    auto screen = std::make_unique<ReverbScreen>(name, reader.Colour(EffectScreenNames::kColor, juce::Colour(0xFF808080u)),
                                                 shared.mGenerator, params.ids);
    screen->RegisterForMidiAssignment(*screen, shared);
    return screen;
}

ReverbScreen::ReverbScreen(const std::string& name, juce::Colour colour, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mIds(paramIds), mColour(colour)
{
    mClickOnMouseDown = true;
    UpdateViewFromModel(mIds[0]);
}

ReverbScreen::~ReverbScreen()
{
    ReleaseLifeToken();
    DisconnectAll();
}

void ReverbScreen::UpdateViewFromModel(uint32_t)
{
    IParameterController* size = GetParamController(mIds[0]);
    IParameterController* fill = GetParamController(mIds[1]);
    mSize = size != nullptr ? size->GetValue() : 0.0f;
    mFill = fill != nullptr ? fill->GetValue() : 0.0f;
    repaint();
}

int ReverbScreen::FillAlpha(float fill)
{
    const float h = 0.5f * fill;
    if (!(h > 0.0f))
        return 0;
    if (h >= 1.0f)
        return 0xFF;
    return static_cast<int>(std::nearbyint(fill * 127.5f));
}

juce::Path ReverbScreen::BuildRoom(int width, int height, float size)
{
    const float s = 0.5f * size + 0.5f;
    const int w1 = static_cast<int>(static_cast<float>(width) * s);
    const int h1 = static_cast<int>(static_cast<float>(height) * s);
    const int dx = static_cast<int>(static_cast<double>(w1) * 0.1);
    const int dy = static_cast<int>(static_cast<double>(h1) * 0.1);
    const int x0 = (width - w1) / 2;
    const int y0 = (height - h1) / 2;
    const float c = 1.0f - 0.9f;
    const int x2 = static_cast<int>(static_cast<float>(x0 + dx) + c * static_cast<float>(w1 - dx));
    const int wb = static_cast<int>(0.9f * static_cast<float>(w1 - dx));
    const int hb = static_cast<int>(0.9f * static_cast<float>(h1 - dy));
    juce::Path path;
    const auto rectangle = [&path](float x, float y, float w, float h) {
        if (w < 0.0f)
        {
            x += w;
            w = -w;
        }
        if (h < 0.0f)
        {
            y += h;
            h = -h;
        }
        path.startNewSubPath(x, y + h);
        path.lineTo(x, y);
        path.lineTo(x + w, y);
        path.lineTo(x + w, y + h);
        path.closeSubPath();
    };
    const auto f = [](int v) { return static_cast<float>(v); };
    rectangle(f(x0), f(y0 + dy), f(w1 - dx), f(h1 - dy));
    rectangle(f(x2), f(y0), f(wb), f(hb));
    const auto edge = [&path](float ax, float ay, float bx, float by) {
        path.addLineSegment(juce::Line<float>(ax, ay, bx, by), 0.5f);
    };
    edge(f(x0), f(y0 + dy), f(x2), f(y0));
    edge(f(x0 + w1 - dx), f(y0 + dy), f(x2 + wb), f(y0));
    edge(f(x0), f(y0 + h1), f(x2), f(y0 + hb));
    edge(f(x0 + w1 - dx), f(y0 + h1), f(x2 + wb), f(y0 + hb));
    return path;
}

void ReverbScreen::PaintContent(juce::Graphics& g)
{
    const juce::Path room = BuildRoom(getWidth(), getHeight(), mSize);
    g.setColour(mColour.withAlpha(static_cast<juce::uint8>(FillAlpha(mFill))));
    if (!g.isClipEmpty() && !room.isEmpty())
        g.fillPath(room);
    g.setColour(mColour);
    g.strokePath(room, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Korvane::JuceKorvaneLib
