#pragma once
// The process-wide look and feel, the toolkit's default once the GUI is initialised.

#include "lookandfeel/BaseLookAndFeel.h"
#include "CSingleton.h"

namespace Korvane::JuceKorvaneLib
{

/// The one look and feel of the process: its look-and-feel XML writes the named colours too.
/// Destroying it resets the named colours and the fonts. Message thread only.
class ALookAndFeel : public BaseLookAndFeel, public CSingleton<ALookAndFeel>
{
    friend class CSingleton<ALookAndFeel>;

public:
    ~ALookAndFeel() override;

    using BaseLookAndFeel::InitFromXML;
    /// Reads the element into the named colours, then re-applies the customisable colours.
    bool InitFromXML(const rapidxml::xml_node<char>* node, const SShared& shared) override;

private:
    ALookAndFeel() : BaseLookAndFeel(std::string()) {}
};

} // namespace Korvane::JuceKorvaneLib
