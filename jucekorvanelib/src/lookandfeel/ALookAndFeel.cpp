#include "lookandfeel/ALookAndFeel.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"

namespace Korvane::JuceKorvaneLib
{

ALookAndFeel::~ALookAndFeel()
{
    // The named colours and the fonts live as long as the look: a new look starts from the defaults.
    AColour::DestroyInstance();
    AFont::DestroyInstance();
}

bool ALookAndFeel::InitFromXML(const rapidxml::xml_node<char>* node, const SShared& shared)
{
    AColour* colours = AColour::GetInstance();
    BaseLookAndFeel::InitFromXML(node, shared, [colours](const std::string& name, juce::Colour colour) {
        colours->SetColour(name, colour);
    });
    for (const auto& [name, ids] : CustomizableColours())
    {
        const juce::Colour colour = colours->GetColour(name);
        for (int id : ids)
            setColour(id, colour);
    }
    return true;
}

} // namespace Korvane::JuceKorvaneLib
