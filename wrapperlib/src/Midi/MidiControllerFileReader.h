#pragma once
// Reads the "controller" elements of a MIDI controller definition file into definitions.

#include "Midi/IOutputMidiOwner.h"
#include "Midi/SMidiController.h"

#include <rapidxml.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::WrapperLib
{
/// Reader of one definition file's controllers. Configuration errors throw CException naming
/// the controller; a definition stays in the list as far as it was filled.
class MidiControllerFileReader
{
public:
    using Node = rapidxml::xml_node<char>;
    using ParamNameResolver = std::function<int32_t(const std::string&)>;

    /// `text` is the file's text that the elements were parsed from in place (the line numbers
    /// of errors; may be empty); `owner` (may be null) answers descriptors for discrete-value checks.
    MidiControllerFileReader(std::string path, std::string_view text, ParamNameResolver resolver,
                             IOutputMidiOwner* owner);

    /// Appends one definition for a "controller" element and reads its actions and flags.
    void ReadController(const Node* element, std::vector<SMidiController>& controllers) const;

    /// The kind of an action type name, or -1.
    static int32_t KindFromTypeName(const std::string& type);
    /// A "string" value: "0x" followed by hexadecimal digit pairs gives those bytes (an odd
    /// number of digits gives an empty string); anything else stays as it is.
    static std::string DecodeValueString(const std::string& text);

private:
    struct ActionContext
    {
        std::string type;       ///< "type" attribute of the element being read (empty for group children)
        std::string paramName;  ///< the parameter name, when the element has one
        bool paramChild = false;
    };

    void ReadSingleAction(const Node* element, SMidiController& controller) const;
    void ReadActionGroup(const Node* element, SMidiController& controller) const;
    void ReadFlags(const Node* element, SMidiController& controller) const;
    /// Kind, version and subcommand id of an "action" or "actions" element.
    void ReadActionType(const Node* element, const SMidiController& controller, SMidiControllerAction& action,
                        std::string& typeName) const;
    void ReadActionAttributes(const Node* element, const SMidiController& controller, SMidiControllerAction& action,
                              const ActionContext& context) const;
    int32_t ResolveParam(const SMidiController& controller, const std::string& name) const;
    [[noreturn]] void Fail(const std::string& message) const;
    /// "<path>:<line>: " of the attribute's value ("<path>: " when it is not in the text).
    std::string Where(const rapidxml::xml_attribute<char>* attribute) const;
    /// The integer the whole value writes in `base`, within [min, max]; otherwise fails with
    /// Where and `refusal`.
    long long ReadInteger(const rapidxml::xml_attribute<char>* attribute, int base, long long min, long long max,
                          const std::string& refusal) const;
    /// The attribute's 32-bit integer (decimal, "0x" hexadecimal, leading-0 octal), or the default
    /// when the element has no such attribute.
    int32_t ReadInteger(const Node* element, const char* name, int32_t defaultValue) const;
    /// An "index" attribute: the low byte of its unsigned decimal value.
    uint8_t ReadIndex(const rapidxml::xml_attribute<char>* attribute, const std::string& controllerName) const;

    std::string mPath;
    std::string_view mText;
    ParamNameResolver mResolver;
    IOutputMidiOwner* mOwner = nullptr;
};
} // namespace Korvane::WrapperLib
