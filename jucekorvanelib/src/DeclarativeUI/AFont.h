#pragma once
// The typeface cache of the GUI: fonts of the resources' "fonts/" folder by file name.
// Minimal form used by the look and the drawables; the UI builder extends it.

#include "CSingleton.h"
#include "CaseChecker.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// Process-wide font cache. Message thread only (creation is locked by the singleton).
class AFont : public CSingleton<AFont>, public CaseChecker
{
    friend class CSingleton<AFont>;

public:
    ~AFont() override = default;

    /// The font of a registered typeface, loading "fonts/<name>" from the resources when missing;
    /// a font that cannot be made is logged and answered as the toolkit's default font.
    juce::Font GetFont(const std::string& name);

    /// Loads a typeface file and registers it under `name`; throws "Failed to open file <path>" or
    /// "Font <name> not existing on folder fonts/".
    void LoadFont(const std::string& name);

    /// Registers a typeface under a name (tests and embedded fonts).
    void RegisterTypeface(const std::string& name, juce::Typeface::Ptr typeface);

    /// The name a typeface name was registered under, or empty.
    std::string GetRegisteredName(const std::string& typefaceName) const;

private:
    AFont() = default;
    std::map<std::string, juce::Typeface::Ptr> mTypefaces;
    std::map<std::string, std::string> mNamesByTypeface;
};

} // namespace Korvane::JuceKorvaneLib
