#pragma once
// Bringing export bundles back in as factory content: one preset as the product's default
// preset, or a whole bundle as a factory pack with its sample references repaired against the
// factory sample folder of each preset's instrument. The imports run as tasks of the
// sound-designer mode (worker thread); they take the message thread's lock around the library
// import only.

#include "sounddesign/SoundDesignToolHost.h"

#include "Preset/records/PresetData.h"
#include "Samples/SampleHelper.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
/// The folders of the sample repair of one instrument, each ending with "/".
struct FactorySampleFolders
{
    /// The instrument's component folder (the parent of the binary folder, then its identifier).
    std::string mComponent;
    /// The component's factory samples: component / "data/sample" / instrument folder name.
    std::string mComponentSamples;
    /// The user's samples: the parent of the resources folder / "sample" / instrument folder name.
    std::string mUserSamples;
};

/// The installed folders of an instrument.
FactorySampleFolders GetFactorySampleFolders(uint32_t instrumentId);

/// Whether a sample path names a factory sample: its first segment is "Factory", "Korvane" or
/// "RureruriRodadu".
bool IsFactorySamplePath(const std::string& samplePath);

/// Whether a sample path read from a preset may be joined to a samples folder: relative, not
/// empty, without "." or ".." segments.
bool IsSafeSamplePath(const std::string& samplePath);

/// Repairs the sample paths of a single preset for the factory with the installed description
/// and folders: preview slots are emptied, factory samples the component lacks are copied from
/// the user's samples, user samples found among the factory samples are relinked. `report`
/// receives one line (ended by "\n") per sample that could not be settled; `changed` tells
/// whether the preset was changed. An instrument that plays samples but has no description is
/// logged and reported, never fatal.
void PrepareFactorySamples(std::string& report, PresetData& preset, bool& changed);
/// The same with a given description (null: none) and folders.
void PrepareFactorySamples(std::string& report, PresetData& preset, bool& changed, const SampleHelper* helper,
                           const FactorySampleFolders& folders);

/// Logs a failed sample copy (category "sample", error level).
void LogSampleCopyError(const std::string& source, const std::string& target, const std::string& errorText);

/// Imports the bundle (exactly one preset) and writes it as the factory preset "Default" of pack
/// "Factory", type "Template", of its instrument. Reports through the host.
void ImportAsDefaultBank(ISoundDesignToolHost& host, const std::string& importFile, const std::string& importPackName);

/// The repair of one single preset's samples (report, preset, changed), as PrepareFactorySamples.
using SampleRepair = std::function<void(std::string&, PresetData&, bool&)>;

/// Imports the bundle and writes every preset as a factory preset of pack `importPackName`, its
/// samples repaired by `repair` (PrepareFactorySamples when empty). Presets whose names would
/// leave the presets folder, and failed writes, are refused and reported; a cancel request ends
/// the import after the preset being written.
void ImportAsFactoryBank(ISoundDesignToolHost& host, const std::string& importFile, const std::string& importPackName,
                         const SampleRepair& repair = {});
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
