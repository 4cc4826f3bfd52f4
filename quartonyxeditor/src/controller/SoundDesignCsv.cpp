#include "controller/SoundDesignCsv.h"

#include "CLog.h"
#include "StlUtils.h"

#include <boost/algorithm/string/trim.hpp>

#include <filesystem>
#include <fstream>

namespace Korvane::QuartonyxEditor
{
namespace
{
std::vector<std::string> SplitCsvText(const std::string& line)
{
    std::vector<std::string> values;
    std::string value;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (true)
    {
        value.clear();
        if (i < n && line[i] == '"')
        {
            // A quoted value: ends at a quote followed by a comma or the end of the line.
            ++i;
            bool closed = false;
            while (i < n)
            {
                if (line[i] == '"')
                {
                    if (i + 1 < n && line[i + 1] == '"')
                    {
                        value += '"';
                        i += 2;
                        continue;
                    }
                    if (i + 1 == n || line[i + 1] == ',')
                    {
                        closed = true;
                        ++i;
                        break;
                    }
                }
                value += line[i++];
            }
            if (!closed)
                return values; // still open at the end of the line: dropped
        }
        else
        {
            while (i < n && line[i] != ',')
                value += line[i++];
        }
        values.push_back(value);
        if (i >= n)
            return values;
        ++i; // the comma
        if (i == n)
        {
            values.emplace_back();
            return values;
        }
    }
}
} // namespace

std::vector<std::string> ReadCsvLine(std::istream& in)
{
    std::string line;
    std::getline(in, line);
    return SplitCsvText(line);
}

int ReadCsvFirstColumn(std::vector<std::string>& values, const std::string& path)
{
    std::error_code error;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, error))
        in.open(path, std::ios::binary);
    if (!in.is_open())
    {
        KLOG("internal", kLogError, "Cannot open CSV file: ", path);
        return 1;
    }
    std::vector<std::string> found;
    std::string line;
    if (std::getline(in, line))
    {
        const std::size_t columns = SplitCsvText(line).size();
        // A header without a column (a value still open at its end is dropped) names nothing to
        // read: its lines, as empty as it, hold no first value either.
        if (columns == 0)
            KLOG("internal", kLogError, "The CSV file ", path, " has no header. Nothing is read.");
        // Reads while a line comes: a read error ends the loop as the end of the file does.
        while (columns > 0 && std::getline(in, line))
        {
            std::vector<std::string> cells = SplitCsvText(line);
            if (cells.size() == columns)
                found.push_back(boost::algorithm::trim_copy(cells.front()));
            else
                KLOG("internal", kLogError, "To many values found in line: ",
                     stlutils::join(cells.begin(), cells.end(), ","), ". Skipping.");
        }
    }
    if (in.bad())
    {
        KLOG("internal", kLogError, "Cannot read CSV file: ", path);
        return 1;
    }
    values.insert(values.end(), found.begin(), found.end());
    return 0;
}

} // namespace Korvane::QuartonyxEditor
