#pragma once
// The CSV the sound-designer tools write: RFC 4180 (a field holding a comma, a quote or a line
// break is quoted, its quotes doubled), "," between fields, a line feed after each line.

#include <ostream>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
/// The field as it goes into a line.
std::string CsvField(const std::string& text);
/// Writes the fields as one line, followed by a line feed, and flushes it.
void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields);
/// A float as the stream writes it by default (six significant digits).
std::string CsvNumber(double value);
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
