#pragma once
// The three constant tables of a layout and the lookups of signal and slot owners by name.

#include <math/ConstantsMap.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <string>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class Signals;
class Slots;

/// Holder of the string, colour and arithmetic constants that every layout attribute reads.
class BasicShared
{
public:
    BasicShared() = default;
    BasicShared(const BasicShared&) = delete;
    BasicShared& operator=(const BasicShared&) = delete;
    BasicShared(BasicShared&&) = default;
    BasicShared& operator=(BasicShared&&) = default;
    virtual ~BasicShared() = default;

    /// The Signals part of the component or action of that name; never null (throws).
    virtual Signals* GetSignalsOwner(const std::string& name) = 0;
    /// The Slots part of the component or action of that name; never null (throws).
    virtual Slots* GetSlotsOwner(const std::string& name) = 0;

    /// String constants and macros, in byte-wise name order (substituted textually).
    std::map<std::string, std::string> mStringConstants;
    /// Colour constants: name to colour, as declared by the layout files.
    std::map<std::string, juce::Colour> mColourConstants;
    /// Arithmetic constants: name to value (identifiers of expressions, also read as booleans).
    ConstantsMap mNumericConstants;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
