#pragma once
// Reading of the CSV files the sound-designer tools are given (project orderings, reference
// tables). Free functions without state; any thread.

#include <istream>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{
/// Reads one line (up to the next line feed, which is dropped; a carriage return before it stays
/// in the last value) and splits it at its commas. A value that begins with a double quote runs
/// to the quote that is followed by a comma or the line's end and may hold commas; a doubled
/// quote inside it stands for one quote. A quoted value still open at the line's end is dropped.
/// An empty line, and a line that ends with a comma, give a last empty value.
std::vector<std::string> ReadCsvLine(std::istream& in);

/// Appends the first value (white space trimmed) of every data line whose number of values
/// equals the header line's to `values`; other lines are logged and skipped. 0 when the file was
/// read to its end, 1 (logged, `values` unchanged) when it cannot be opened or a read fails.
int ReadCsvFirstColumn(std::vector<std::string>& values, const std::string& path);
} // namespace Korvane::QuartonyxEditor
