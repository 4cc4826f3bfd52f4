#pragma once
// The process-wide font service: installed families by name, font files of the resources'
// "fonts/" folder by file name, each resolved once per process.

#include "CSingleton.h"
#include "namechecks/CaseChecker.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib
{

/// Font cache of the GUI. Message thread only (creation is locked by the singleton).
class AFont : public CSingleton<AFont>, public CaseChecker
{
    friend class CSingleton<AFont>;

public:
    ~AFont() override = default;

    /// The font of a name: an installed family (exact name, or "<Sans-Serif>", "<Serif>",
    /// "<Monospaced>"), else the font file "fonts/<name>" of the resources (height 14). Throws
    /// what LoadFont throws for a name that is neither; nothing is cached then.
    juce::Font GetFont(const std::string& name);

    /// The typeface of the font file "fonts/<fileName>", read once per file: names that lead to
    /// one file ("Inter-Regular.ttf" found as "Inter-Regular.otf") share its typeface. Throws
    /// CException "Font <name> not existing on folder fonts/" or "Failed to open file <path>".
    juce::Typeface::Ptr LoadFont(const std::string& fileName);

    /// The name under which a font of that typeface family was first requested, or empty.
    std::string GetRegisteredName(const std::string& typefaceName) const;

    /// Whether the name is resolved as an installed family.
    bool IsAvailableName(const std::string& name) const;
    std::size_t GetCachedCount() const { return mFonts.size(); }

private:
    AFont();

    std::map<std::string, juce::Font> mFonts;
    // The installed families, then "<Sans-Serif>", "<Serif>", "<Monospaced>"; listed on the
    // first look-up.
    mutable juce::StringArray mAvailableNames;
    mutable bool mAvailableNamesListed = false;
    std::unordered_map<std::string, std::string> mTypefaceAliases;
    // The typefaces made from font files, by the file's path: each holds the file's data and its
    // FreeType face.
    std::map<std::string, juce::Typeface::Ptr> mTypefacesByFile;
};

} // namespace Korvane::JuceKorvaneLib
