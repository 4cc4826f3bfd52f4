#pragma once
// Reads the "controller" elements of a MIDI controller definition file into definitions.

#include "Midi/IOutputMidiOwner.h"
#include "Midi/SMidiController.h"

#include <rapidxml.hpp>

#include <functional>
#include <string>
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

    /// `owner` (may be null) answers descriptors for discrete-value checks.
    MidiControllerFileReader(std::string path, ParamNameResolver resolver, IOutputMidiOwner* owner);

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

    std::string mPath;
    ParamNameResolver mResolver;
    IOutputMidiOwner* mOwner = nullptr;
};
} // namespace Korvane::WrapperLib
