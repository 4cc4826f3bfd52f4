#pragma once
// The samples manager interface: the audio sample record that sample parameters hold.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// Keeps the samples chosen for an instrument. Only the sample record and its byte form live
/// here so far; the byte form is the data value of a sample parameter and travels in presets.
class ISamplesManager
{
public:
    /// A sample file: its path (relative to a search folder, or absolute) and the folder slot.
    struct AudioSample
    {
        /// The empty record: no path, word -1, folder slot -1.
        AudioSample();
        /// The path is cut to 255 characters; `word` is 0 for a record that names a file.
        AudioSample(const std::string& path, int32_t word, int32_t folderSlot);

        /// The first mPathLength characters of mPath.
        std::string GetPath() const;

        template <class Archive>
        void serialize(Archive& archive, unsigned int /*version*/)
        {
            for (char& c : mPath)
                archive & c;
            archive & mPathLength;
            archive & mWord;
            archive & mFolderSlot;
        }

        char mPath[256];
        uint64_t mPathLength = 0;
        int32_t mWord = -1;
        int32_t mFolderSlot = -1;
    };

    virtual ~ISamplesManager() = default;

    /// The record in its byte form (portable binary archive with its header).
    static std::string SaveAudioSample(const AudioSample& sample);
    /// The record of a byte form; the empty record for empty data. Never throws: errors are
    /// logged and the fields read before the error are kept.
    static AudioSample LoadAudioSample(const std::string& bytes);
    static AudioSample LoadAudioSampleFromData(const void* data, std::size_t size);
};
} // namespace Korvane::JuceKorvaneLib
