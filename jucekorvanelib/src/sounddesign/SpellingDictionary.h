#pragma once
// The spell checker of the validation: the bundle's English dictionary with the maker's own words.

#include "Preset/files/PresetPackValidation.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
/// A speller over "dictionary/en_US.aff" and "dictionary/en_US.dic" (with
/// "dictionary/en_US_korvane.dic" beside them) of the resources; null when either of the first
/// two is missing, and the validation then checks no spelling.
std::unique_ptr<IPresetSpeller> CreatePresetSpeller();
/// A speller over the given files; null when the first two do not load.
std::unique_ptr<IPresetSpeller> CreatePresetSpeller(const std::string& affixPath, const std::string& dictionaryPath,
                                                    const std::string& extraPath);
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
