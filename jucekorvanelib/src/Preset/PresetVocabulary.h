#pragma once
// The preset sound taxonomy of the current generation: the types with their subtypes and the
// characteristic categories with their values, one set for instruments and one for effects; and
// the instruments' variation names. Process-wide, built once.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// One set of the taxonomy. Both maps are read in key order.
struct PresetVocabulary
{
    /// Type name -> its subtype names.
    std::map<std::string, std::vector<std::string>> mTypes;
    /// Characteristic category -> its values.
    std::map<std::string, std::vector<std::string>> mCharacteristics;
};

/// The effects' set (`effects`) or the instruments' set.
const PresetVocabulary& GetPresetVocabulary(bool effects);

/// Whether presets of an instrument use the effects' set: ids below 102 whose instrument table row
/// has the effect category.
bool UsesEffectVocabulary(int32_t instrumentId);

/// The variation names of the instruments that have variations, filled while the controller
/// initialises. Thread-safe.
class InstrumentVariations
{
public:
    static InstrumentVariations& Get();
    void Set(uint32_t instrumentId, std::vector<std::string> names);
    /// A copy of the names of an instrument; false when it has none.
    bool Find(uint32_t instrumentId, std::vector<std::string>& names) const;
    /// The parameter whose value (0..1) chooses the instrument's variation.
    void SetSelector(uint32_t instrumentId, std::string parameterName);
    /// The selector's name; false when the instrument has none.
    bool FindSelector(uint32_t instrumentId, std::string& parameterName) const;
    void Clear();

private:
    mutable std::mutex mMutex;
    std::map<uint32_t, std::vector<std::string>> mNames;
    std::map<uint32_t, std::string> mSelectors;
};
} // namespace Korvane::JuceKorvaneLib
