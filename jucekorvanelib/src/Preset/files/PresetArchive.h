#pragma once
// Writing and reading presets as text archives: preset files, side files and the plug-in state.

#include "Preset/files/FileToImport.h"
#include "Preset/records/PresetData.h"
#include "Preset/records/PresetDataFactoryModified.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetTextOArchive;

/// Writes the preset as one object into the archive. Modifies the record as saving does:
/// NaN and infinite values become 0, the metadata maps are refreshed from their members.
void SavePresetDataToArchive(PresetTextOArchive& archive, PresetData& preset);

/// A whole archive holding the preset as its only object (what preset files and states hold).
/// Throws the archive exception of boost when the stream fails.
void WritePresetDataToStream(std::ostream& os, PresetData& preset);
std::string WritePresetDataToString(PresetData& preset);

/// Reads one archived preset. Every failure (bad header, version too high, truncated or corrupt
/// text, a metadata value that is not a number) is thrown; the record is then left unchanged.
/// Lengths and counts are bounded by the size of the input (`inputSize`, 0 for the stream's).
/// Answers the highest class version of the preset's records in the archive (above
/// kPresetWrittenVersion: a newer release wrote it, and what reading drops of it is not in
/// `preset`).
unsigned int ReadPresetDataFromStream(PresetData& preset, std::istream& is, std::size_t inputSize = 0);
unsigned int ReadPresetDataFromString(PresetData& preset, const std::string& text);

/// Reads archived presets from texts one after the other through one input stream made once:
/// its locale is set once and its buffer laid over each text in place, where
/// ReadPresetDataFromString makes a stream, two locales and a copy of the text per call (what a
/// scan reading thousands of files would pay per file). Each Read answers and fails as
/// ReadPresetDataFromString does for the same text, whatever was read before. One thread at a
/// time.
class PresetTextReader
{
public:
    PresetTextReader();
    ~PresetTextReader();
    PresetTextReader(const PresetTextReader&) = delete;
    PresetTextReader& operator=(const PresetTextReader&) = delete;

    /// ReadPresetDataFromString of `text` (read in place: it must live until the call returns).
    unsigned int Read(PresetData& preset, std::string_view text);
    /// Read of `text` into a record as default-made (`made`), in place: no second record is read
    /// and moved into it (a record's members moved a second time per file of a scan). Answers and
    /// fails as Read does; after a failure `made` holds part of the text and is to be dropped.
    unsigned int ReadIntoNew(PresetData& made, std::string_view text);

private:
    class TextBuffer;
    std::unique_ptr<TextBuffer> mBuffer;
    std::istream mStream;
};

/// Whether bytes that begin a preset archive ("22 serialization::archive <library version> 0
/// <class version>") were written in a form newer than this reader takes: a library version
/// above boost's own or a preset class version above the highest readable one. Such a file is
/// no damaged file: a newer release of the plug-in wrote it.
bool IsNewerPresetArchive(std::string_view bytes);

/// Start of the archive in bytes that may hold leading bytes or several archives: the only
/// archive signature when there is one, the second when there are several; npos when none.
std::size_t FindPresetArchive(std::string_view bytes);

/// Reads only the header and the identity of an archived preset.
PresetDataId ReadPresetIdFromStream(std::istream& is);

/// Side file of an edited factory preset.
std::string WriteFactoryModifiedToString(const PresetDataFactoryModified& record);
PresetDataFactoryModified ReadFactoryModifiedFromString(const std::string& text);

/// The additional files of an export bundle.
std::string WriteFilesToImportToString(const std::vector<FileToImport>& files);
std::vector<FileToImport> ReadFilesToImportFromString(const std::string& text);
} // namespace Korvane::JuceKorvaneLib
