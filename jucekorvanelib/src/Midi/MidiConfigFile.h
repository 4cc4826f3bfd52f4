#pragma once
// Reading and writing MIDI assignment configurations as "midiconfig" elements.

#include "Midi/MidiAssignmentConfig.h"

#include <xml/xml_tools.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Turns a parameter name into its id; -1 when there is no such parameter.
using ParamNameResolver = std::function<int32_t(const std::string&)>;

/// What one written "assignment" element needs besides its values.
struct MidiConfigXmlContext
{
    XmlTools::Document& document;
    XmlTools::Node* configElement;
    bool layoutForm;
};

/// Appends one record to `configs` for every "midiconfig" element among `first` and its following
/// siblings. Bad assignments are logged (category "midi") and skipped; nothing is thrown for them.
/// The resolver may be empty: names ("param") are then refused.
void GetMidiConfigsFromXmlDocument(std::vector<MidiAssignmentConfig>& configs, const XmlTools::Node* first,
                                   const ParamNameResolver& resolver);

/// Appends one "midiconfig" element for `config` to `parent`: configuration form (assigned CC slots)
/// or, with `layoutForm`, layout form (editable CC, NRPN and RPN slots marked "editable").
void AddMidiConfigToXmlDocument(XmlTools::Document& document, XmlTools::Node* parent,
                                const MidiAssignmentConfig& config, bool layoutForm);

/// Appends one "assignment" element. `min` and `max` are fractions 0..1.
void AddAssignmentToXmlNode(const MidiConfigXmlContext& context, int32_t number, int32_t paramId, int32_t channel,
                            bool editable, bool isCC, float min, float max, bool isNrpn, bool relative);

/// The first attribute of that name (exact comparison), or null.
const XmlTools::Attribute* FindMidiConfigAttribute(const XmlTools::Node* node, const char* name);
/// The attribute's value, made valid UTF-8 (see MakeValidUtf8); empty for null.
std::string MidiConfigAttributeText(const XmlTools::Attribute* attribute);

/// Lenient numbers of the files: leading blanks and sign, then the leading digits (0 when none).
int32_t ParseLenientInt(const char* text);
/// Leading blanks and sign, then the longest leading decimal number with optional exponent.
double ParseLenientDouble(const char* text);
} // namespace Korvane::JuceKorvaneLib
