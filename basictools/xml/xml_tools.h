#pragma once
// The XML tools over rapidxml: checks, bool and version attributes, files, documents, printing,
// and the raw-text edits with which one element of a layout file is rewritten in place.

#include "XmlDocument.h"
#include "math/ConstantsMap.h"

#include <rapidxml.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Korvane
{

/// Throws a CException at the caller's `file` and `line` when `attribute` is null:
/// "<context>: Attribute (<name>) required not defined" (no "<context>: " when it is empty).
void RequireAttribute(const rapidxml::xml_attribute<char>* attribute, const char* file, int line,
                      std::string_view name, std::string_view context = {});

namespace XmlTools
{
using Document = rapidxml::xml_document<char>;
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

/// Throws a CException at the caller's `file` and `line` when `node` is null:
/// "<context>: Node (<name>) required not defined ".
void RequireNode(const Node* node, const char* file, int line, std::string_view name, std::string_view context = {});

/// "1" and "true" read true, "0" and "false" false; anything else throws a CException naming the
/// attribute, the element and the value.
bool ParseBool(std::string_view value, std::string_view elementName, std::string_view attributeName);

/// ParseBool of the attribute's value; a null attribute throws "Attribute empty for node <element>".
bool GetRequiredBoolAttribute(const Attribute* attribute, std::string_view elementName);

/// Same, but a value that is exactly the name of a constant reads as that constant rounded to
/// the nearest integer (which must then be 0 or 1).
bool GetBoolAttribute(const Attribute* attribute, std::string_view elementName, const ConstantsMap& constants);

/// The value of the element's required attribute (empty when it has no value).
std::string GetRequiredStringAttribute(const Node* element, std::string_view name);

/// Reads the required "version" attribute "major.minor.bugfix". Throws CException for a value
/// with fewer than two '.', and the standard invalid-argument or out-of-range errors for a part
/// that is not a number. Answers true.
bool ReadVersionAttribute(const Node* element, int& major, int& minor, int& bugfix);

/// The whole file as bytes; empty when it is missing, not a file or does not read to its end (a
/// read error and a path that is not a file are logged). Never waits for a named pipe's writer.
/// A reader of outside files, which needs a size limit and the reason of a failure, calls
/// ReadFileContents.
std::string ReadWholeFile(const std::string& path);

/// Replaces `buffer` by the file's text and, when it is not empty, parses it in place into
/// `document` (made when null) and answers true. False for a missing, unreadable or empty file.
/// Malformed XML throws a CException naming the path, the parser's message and the location.
bool ParseFile(const std::string& path, std::unique_ptr<Document>& document, std::string& buffer, bool full);

/// ParseFile, then the first top-level element named "rootnode"; null when there is none.
Node* LoadRootNode(const std::string& path, std::unique_ptr<Document>& document, std::string& buffer, bool full);

/// A document built from `text`; errors name the source "<string>".
std::unique_ptr<XmlDocument> ParseStringToNewDocument(std::string text, bool full);

/// Appends an XML declaration (version 1.0, encoding utf-8) and an element "rootnode" to the
/// document and answers that element; null when there is no document.
Node* CreateDocument(std::unique_ptr<Document>& document);

/// A new attribute whose name and value are copied into the pool, each followed by a zero byte:
/// the document never points into the caller's strings.
Attribute* AllocateAttributeCopy(rapidxml::memory_pool<char>& pool, const char* name, std::size_t nameSize,
                                 const char* value, std::size_t valueSize);
Attribute* AllocateAttributeCopy(rapidxml::memory_pool<char>& pool, std::string_view name, std::string_view value);

/// A new node of `type` whose name and value are copied into the pool, each followed by a zero byte.
Node* AllocateNodeCopy(rapidxml::memory_pool<char>& pool, rapidxml::node_type type, const char* name,
                       std::size_t nameSize, const char* value, std::size_t valueSize);
Node* AllocateNodeCopy(rapidxml::memory_pool<char>& pool, rapidxml::node_type type, std::string_view name,
                       std::string_view value = {});

/// A new element whose name is copied into the document's pool, appended as the parent's last
/// child when a parent is given.
Node* AllocateNode(Document& document, std::string_view name, Node* parent);

/// Appends an attribute after the element's existing ones; name and value are copied into the pool.
void AppendAttribute(Document& document, Node* element, std::string_view name, std::string_view value);

/// Copies `source` under `parent` as an element named `name`: its attributes (values passed
/// through LookupOrSubstitute when the map is not empty) and, recursively, its children as
/// elements of their own names (values, text and other non-element nodes are not copied).
Node* CloneNodeWithSubstitution(Document& document, std::string_view name, Node* parent, const Node* source,
                                const std::map<std::string, std::string>& substitutions);

/// Prints the whole document into the file, through a temporary file renamed into place; false
/// when there is no document or the file could not be written completely (the old file then
/// stays as it was).
bool WriteFile(const std::string& path, const std::unique_ptr<Document>& document);

/// The printed text of a node or a whole document: rapidxml's layout (tab indentation, one node
/// per line) with the system's character expansion ('&', '<', '>', quotes, line feeds and every
/// non-ASCII character as references). Invalid UTF-8 throws the UTF-8 library's error.
std::string PrintToString(const Node& node);

/// Throws the CException of a parse error: "Failed to parse file: <source>\nwith message:
/// \"<message>\"\nat location: <text from the error position to the first '>'>".
[[noreturn]] void ThrowParseError(const rapidxml::parse_error& error, std::string_view text, std::string_view sourceName);

// ----- Raw-text edits of one element inside a layout file (the widget editor) -----

/// The "title" of a "predefined-style" element, else the element's "predefined-style" attribute;
/// empty when missing or when the element is null.
std::string GetPredefinedStyleName(const Node* element);

/// Empties both outputs; when the text holds a ':', `before` gets the text up to the first one
/// and `after` the rest behind it.
void SplitAtColon(std::string_view text, std::string& before, std::string& after);

/// Position of the attribute name followed by its assignment (=", = ", =" or  = " tried in
/// this order; the first form found anywhere decides), or std::string::npos. Only whole names
/// count: "x" is not found in center-x=".
std::size_t FindAttributeAssignment(std::string_view text, std::string_view name);

/// The quoted value of the first assignment of the attribute; empty when there is none. With
/// `cutAtColon` the value also ends before its first ':'.
std::string GetAttributeFromText(std::string_view text, std::string_view name, bool cutAtColon);

/// Erases the attribute's name, separator and quoted value (to the end of the text when the
/// value has no closing quote).
void RemoveAttributeFromText(std::string& text, std::string_view name);

/// Locates the element's source text by its "title" attribute, searching from `start`: `first`
/// at its '<', `last` just past its end. Leaves both untouched without element or title.
void FindElementSpan(std::string_view text, const Node* element, std::size_t start, std::size_t& first,
                     std::size_t& last);

/// Replaces the element's text in the file by the element printed anew, keeping every other
/// byte; written through a temporary file. False when the element is null or not found in the
/// file, the file is empty, or it could not be written.
bool ReplaceElementInFile(const std::string& path, const Node* element);

/// Where an element's source text ends: just past the '>' that closes the element whose '<' is
/// at `start` (its own "/>" or the end of its closing tag), skipping comments, CDATA,
/// declarations and quoted values; std::string::npos when the text ends first.
std::size_t FindElementEnd(std::string_view text, std::size_t start);

/// Replaces the one element of a layout file's section (the "rootnode" children named `section`,
/// "components" or "predefined-styles", searched at any depth) whose "title" value is exactly the
/// element's by the element printed anew; every other byte of the file stays. The element is
/// found by parsing the file, not by a text search. Refused, with the reason in `error` and the
/// file untouched, when the file cannot be read or parsed, the section is missing, no element or
/// more than one carries the title, or the write fails (through a temporary file).
bool ReplaceElementInSection(const std::string& path, std::string_view section, const Node* element,
                             std::string& error);

} // namespace XmlTools
} // namespace Korvane
