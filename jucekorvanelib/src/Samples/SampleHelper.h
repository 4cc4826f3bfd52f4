#pragma once
// The sample description of an instrument: which of its parameters hold samples, read from the
// resource "SamplesParameters.xml". Read on demand; no state beyond the answer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// The sample parameters of one instrument, in the description's order.
struct SampleHelper
{
    /// One sample parameter: its name and whether it is the preview slot.
    struct SampleParameter
    {
        std::string mName;
        bool mPreview = false;
        std::string mExportSubfolder;
    };

    bool mExportAll = false;
    std::vector<SampleParameter> mParameters;
};

/// Where the description lies: the parent of the program's binary folder, then
/// "jucekorvanelib/data/resources/samples/SamplesParameters.xml".
std::string GetSamplesParametersFile();

/// The description of the instrument from `file`: the first "samplesmanager" element whose
/// "value" is the instrument's display name and which has a "sample" child. `fileFound` tells
/// whether the file exists; none is answered when it does not or no element matches. A file that
/// does not parse or has no "rootnode" throws a CException.
std::optional<SampleHelper> ReadSampleHelper(const std::string& file, uint32_t instrumentId, bool& fileFound);

/// ReadSampleHelper of the installed description; logs "SamplesParameters.xml file not
/// existing." when it is missing (and then sets `fileFound`, when given, to false).
std::optional<SampleHelper> GetSampleHelper(uint32_t instrumentId, bool* fileFound = nullptr);
} // namespace Korvane::JuceKorvaneLib
