#pragma once
// Archive form of the preset records, for code that puts them into its own archives (bundles,
// side files). Instantiated for PresetTextOArchive and PresetTextIArchive.

#include "Preset/files/FileToImport.h"
#include "Preset/records/PresetData.h"
#include "Preset/records/PresetDataFactoryModified.h"
#include "Preset/records/PresetDataId.h"
#include "Preset/records/PresetDataParseHelper.h"

#include <boost/serialization/level.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

namespace Korvane::JuceKorvaneLib
{
/// Highest class version of PresetData and PresetDataId that reading understands.
inline constexpr unsigned int kPresetHighestReadableVersion = 9;
/// Class version of PresetData and PresetDataId that writing produces. A record read in a higher
/// one held what reading drops.
inline constexpr unsigned int kPresetWrittenVersion = 7;

template<class Archive> void save(Archive& ar, const PresetDataId& id, unsigned int version);
template<class Archive> void load(Archive& ar, PresetDataId& id, unsigned int version);
template<class Archive> void save(Archive& ar, const PresetData& preset, unsigned int version);
template<class Archive> void load(Archive& ar, PresetData& preset, unsigned int version);
template<class Archive> void serialize(Archive& ar, PresetDataParseHelper& helper, unsigned int version);
template<class Archive> void serialize(Archive& ar, PresetDataFactoryModified& record, unsigned int version);
template<class Archive> void save(Archive& ar, const FileToImport& file, unsigned int version);
template<class Archive> void load(Archive& ar, FileToImport& file, unsigned int version);

template<class Archive>
void serialize(Archive& ar, PresetDataId& id, unsigned int version)
{
    boost::serialization::split_free(ar, id, version);
}
template<class Archive>
void serialize(Archive& ar, PresetData& preset, unsigned int version)
{
    boost::serialization::split_free(ar, preset, version);
}
template<class Archive>
void serialize(Archive& ar, FileToImport& file, unsigned int version)
{
    boost::serialization::split_free(ar, file, version);
}
} // namespace Korvane::JuceKorvaneLib

BOOST_CLASS_VERSION(Korvane::JuceKorvaneLib::PresetData, Korvane::JuceKorvaneLib::kPresetWrittenVersion)
BOOST_CLASS_VERSION(Korvane::JuceKorvaneLib::PresetDataId, Korvane::JuceKorvaneLib::kPresetWrittenVersion)
BOOST_CLASS_VERSION(Korvane::JuceKorvaneLib::PresetDataFactoryModified, 7)
BOOST_CLASS_VERSION(Korvane::JuceKorvaneLib::FileToImport, 1)
BOOST_CLASS_VERSION(Korvane::JuceKorvaneLib::PresetDataParseHelper, 0)
