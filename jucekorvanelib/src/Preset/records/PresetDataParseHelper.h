#pragma once

#include "Preset/records/PresetDataId.h"

#include <map>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The first members of a PresetData: reading a preset file into it yields only the header and
/// the identity of the preset.
struct PresetDataParseHelper
{
    std::map<std::string, float> mValues;
    std::map<std::string, std::string> mTextValues;
    PresetDataId mId;
};
} // namespace Korvane::JuceKorvaneLib
