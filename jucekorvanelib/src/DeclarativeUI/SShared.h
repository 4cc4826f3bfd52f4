#pragma once
// The state shared by the builders of one GUI: constants, colour constants, aliases and the
// predefined styles. The layout builder fills it; the look and drawable readers only read it.

#include "math/ConstantsMap.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml.hpp>

#include <map>
#include <set>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// Constants and styles of the GUI being built.
struct SShared
{
    /// Text constants: name -> text (whole-value lookup or substitution, LookupOrSubstitute).
    std::map<std::string, std::string> mStringConstants;
    /// Numeric constants: the variables of arithmetic expressions (also read as booleans).
    ConstantsMap mNumericConstants;
    /// Colour constants: name -> colour, as declared by the layout files.
    std::map<std::string, juce::Colour> mColourConstants;
    /// Aliases of attribute texts.
    std::map<std::string, std::string> mAliases;
    /// Predefined styles: style name -> its element (owned by the layout document).
    std::map<std::string, rapidxml::xml_node<char>*> mPredefinedStyles;
    /// When set, the readers record the names of the colour attributes they met.
    bool mRecordColourNames = false;
    std::set<std::string> mColourAttributeNames;
    /// When set, the builders do not hand the layout's look-and-feel element to the look and feel.
    bool mSuppressLookAndFeel = false;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
