#pragma once
// boost's JSON reader over a file read whole: a file that does not read is a parser error like a
// syntax error, so the callers' handling of bad JSON covers it (boost reads a file through a
// stream whose read errors would otherwise leave as another exception).

#include "FileContents.h"

// The reader includes boost's old bind header, which names its placeholders in the global namespace.
#ifndef BOOST_BIND_GLOBAL_PLACEHOLDERS
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#endif
#include <boost/property_tree/json_parser.hpp>

#include <sstream>
#include <string>

namespace Korvane
{

/// Reads the JSON file at `path` into `tree`. Throws boost::property_tree::json_parser_error,
/// naming the path, for a file that cannot be opened or read and for malformed JSON.
template <class Tree>
void ReadJsonFile(const std::string& path, Tree& tree)
{
    const FileContents contents = ReadFileContents(path);
    if (!contents.Ok())
        throw boost::property_tree::json_parser_error(contents.error, path, 0);
    std::istringstream stream(contents.bytes);
    try
    {
        boost::property_tree::read_json(stream, tree);
    }
    catch (const boost::property_tree::json_parser_error& error)
    {
        throw boost::property_tree::json_parser_error(error.message(), path, error.line());
    }
}

} // namespace Korvane
