#pragma once
// Reading layout attributes with the layout's constants, and the node duplication of layouts
// (arrays, replacements, loops and with-blocks). The bounded integer readers and the attribute
// lookup with fallback live in the basic tools' XMLUtils.h, included here.

#include <xml/XMLUtils.h>
#include <math/ConstantsMap.h>

#include <rapidxml.hpp>

#include <xml/XmlDocument.h>

#include <cstdint>
#include <memory>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class BasicShared;
class SShared;
class Signals;
class Slots;
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::XMLUtils
{
using StringConstants = std::map<std::string, std::string>;
using AliasMap = std::map<std::string, std::string>;
using NodeCallback = std::function<void(const Node&)>;

/// The attribute's text as a string (empty for a null attribute).
std::string AttributeText(const Attribute* attribute);
/// The element's name as a view.
inline std::string_view NodeName(const Node& node) { return {node.name(), node.name_size()}; }

/// Text of the attribute (node, then fallback) after substitution of the string constants, or the
/// default unchanged when neither has it.
std::string GetAttributeString(std::string_view name, const Node* node, const Node* fallback,
                               const StringConstants& constants, const std::string& defaultValue = {});
/// Same for a required attribute: "<context>: Attribute (<name>) required not defined".
std::string GetRequiredAttributeString(std::string_view name, const Node* node, const Node* fallback,
                                       const StringConstants& constants, std::string_view context = {});
/// Text as written, or the default.
std::string GetRawAttributeString(std::string_view name, const Node* node, const Node* fallback,
                                  const std::string& defaultValue = {});
/// "1"/"true" and "0"/"false" (or an arithmetic constant rounded to 0 or 1); the default when absent.
bool ReadBoolAttribute(std::string_view name, const Node* node, const Node* fallback, bool defaultValue,
                       const ConstantsMap& table);
/// (found, value) evaluated over an empty table; no bound.
std::pair<bool, double> ReadOptionalDoubleAttribute(std::string_view name, const Node* node, const Node* fallback);
/// Required double: missing throws the required-attribute error, above the maximum the bound error.
double ReadNodeDoubleAttribute(std::string_view name, const Node* node, const Node* fallback,
                               const ConstantsMap& table, double maximum, std::string_view context = {});
/// Optional double: the default when absent (untested against the maximum).
double ReadDoubleAttribute(std::string_view name, const Node* node, const Node* fallback, const ConstantsMap& table,
                           double defaultValue, double maximum);
/// Integer over an empty table of constants.
int ReadBoundedIntAttributeNoConstants(std::string_view name, const Node* node, const Node* fallback,
                                       int defaultValue, int maximum);
/// The text of a string constant; "String constant is missing : <name>" when absent.
std::string GetConstStringAlias(const JuceKorvaneLib::DeclarativeUI::BasicShared& holder, const std::string& name);
/// The attribute's substituted text split at any of the separator characters; empty when absent.
std::vector<std::string> GetAttributeList(std::string_view name, const Node* node, const Node* fallback,
                                          const StringConstants& constants, std::string_view separators);

/// The sender named by "signal"/"src" of a connection node, or null when it names none.
JuceKorvaneLib::DeclarativeUI::Signals* GetSignalFromNode(JuceKorvaneLib::DeclarativeUI::BasicShared& shared, const Node& node,
                                          std::string& signalName, std::string& sourceName);
/// The receiver named by "slot"/"dest", or null when it names none.
JuceKorvaneLib::DeclarativeUI::Slots* GetSlotFromNode(JuceKorvaneLib::DeclarativeUI::BasicShared& shared, const Node& node, std::string& slotName,
                                      std::string& destinationName);

// ----- Node duplication -----

/// One duplicate of a replacement: the aliases and the node whose children are built.
struct Duplicate
{
    AliasMap aliases;
    const Node* node = nullptr;
};

/// One source of a <for> loop.
struct ForSource
{
    std::string name;
    std::string from;
    std::string to;
    std::string current;
    bool decreasing = false;
    bool inclusive = true;
    int step = 1;
    bool letters = false;
};

/// Entries of one <with> element.
struct WithLists
{
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, double>> numbers;
};

std::vector<Duplicate> ReplaceNodeGetListOfAliasMap(const Node& node, const JuceKorvaneLib::DeclarativeUI::SShared& shared);
/// Assigns each alias (which must exist) to the string constants, in name order.
void ApplyAliasMap(const AliasMap& aliases, StringConstants& constants);
/// Applies each duplicate's aliases and hands the duplicate's children (filtered) to the callback.
void ExpandReplaceNode(const Node& node, JuceKorvaneLib::DeclarativeUI::SShared& shared, std::string_view filter,
                       const NodeCallback& callback, bool publishNumbers);
/// The loop sources of a <for> element. A step that is not a positive integer is an error.
std::vector<ForSource> ExpandForNode(const Node& node, const JuceKorvaneLib::DeclarativeUI::BasicShared& shared);
/// Steps the source; false (its constants removed) once it is exhausted.
bool AdvanceForSource(ForSource& source, StringConstants& strings, ConstantsMap* numbers);
/// Defines the constants of a <with> element (names must be new and must not overlap).
void DefineWithConstants(const WithLists& lists, StringConstants& strings, ConstantsMap& numbers);

// ----- Searching layout trees -----

/// First node of the subtree whose substituted "title" (up to its first ':') equals the title.
const Node* FindNodeByTitle(const Node& node, const std::string& title, const StringConstants& constants);
/// The node and its descendants named `name`, in document order.
std::vector<const Node*> FindNodesByName(const Node& node, std::string_view name);

/// Where a component's layout node was found.
struct ComponentNodeSearchResult
{
    const Node* node = nullptr;
    /// The file name searched (without the folder).
    std::string fileName;
    /// Loop variables and their values at the match (empty outside loops).
    std::map<std::string, std::string> loopValues;
};

/// Finds the node of a component by its title in a layout file's section, inside <for> loops
/// with their variables in force and, when asked, in the files that the section includes
/// through "xmlfile_component". The holder keeps the document of the found node. A file that
/// is already being searched is not searched again (include cycles end).
ComponentNodeSearchResult FindComponentNodeInFiles(const std::string& folder, const std::string& fileName,
                                                   const std::string& title, const std::string& sectionName,
                                                   std::unique_ptr<XmlDocument>& holder,
                                                   JuceKorvaneLib::DeclarativeUI::SShared& shared, bool skipDirect,
                                                   bool followIncludes);

// ----- Colour lists and file digests -----

/// GetAttributeList over the string constants of `shared`, every piece parsed as a colour
/// (AColour::ParseColour), in order; empty when the attribute is absent.
std::vector<uint32_t> GetColourListAttribute(std::string_view name, const Node* node, const Node* fallback,
                                             const JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                             std::string_view separators);

/// MD5 digest of everything the stream yields, as 32 lower-case hexadecimal digits.
std::string StreamMd5Hex(std::istream& stream);
/// Whether the file has the expected size and the same MD5 digest as the stream. A missing file
/// or one that is not a regular file throws the file-system error.
bool FileMatchesStream(const std::string& path, std::istream& stream, std::uintmax_t expectedSize);

} // namespace Korvane::XMLUtils
