#include "sounddesign/CsvWriter.h"

#include <sstream>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        out << (i == 0 ? "" : ",") << CsvField(fields[i]);
    out << '\n' << std::flush;
}

std::string CsvNumber(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
