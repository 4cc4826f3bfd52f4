#pragma once
// Conversion between the synthesizer's preset bytes and the plug-in's preset records.

#include "Midi/MidiAssignmentConfig.h"
#include "Params/ParamDescriptor.h"
#include "Preset/records/PresetData.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Korvane::QuartonyxEditor
{

/// The 64-byte metadata record of a preset in the synthesizer.
using HardwareMetadata = std::array<uint8_t, 64>;

/// Translates the synthesizer's preset bytes (3466 bytes of 16-bit parameter words in five NRPN
/// blocks, with a 2048-byte motion recording in between), its sequence block and its metadata
/// record to and from `PresetData`. Which parameter sits in which word follows the NRPN numbers
/// of the MIDI assignment configuration. Built on the message thread, then only read (any thread).
class PresetConverter
{
public:
    static constexpr std::size_t kPresetBytes = 3466;
    static constexpr std::size_t kMotionOffset = 470;
    static constexpr std::size_t kMotionBytes = 2048;
    static constexpr std::size_t kSequenceBytes = 4096;
    static constexpr std::size_t kNameChars = 20;
    static constexpr std::size_t kDesignerChars = 30;

    /// One parameter block: NRPN numbers [block x stride, + count), words from `byteOffset`.
    struct Block
    {
        uint32_t block;
        uint32_t count;
        uint32_t byteOffset;
    };
    static const std::array<Block, 5>& Blocks();
    /// Total number of parameter words (709).
    static uint32_t WordCount();

    /// Id of a parameter -> its descriptor (null when unknown).
    using DescriptorLookup = std::function<const WrapperLib::ParamDescriptor*(uint32_t id)>;

    explicit PresetConverter(DescriptorLookup descriptors, uint32_t stride = 1024);

    /// Maps every NRPN number of the five blocks to its parameter through the configuration's
    /// NRPN table (channel 0). The map is complete only when every number is assigned; a
    /// missing one is logged ("Parameter not found for NRPN n") and leaves the map empty. A
    /// number assigned to parameter -1 keeps its word's place and carries no value.
    bool BuildParameterMap(const JuceKorvaneLib::MidiAssignmentConfig& config);
    bool IsMapComplete() const { return mComplete; }
    /// NRPN number -> parameter name.
    const std::map<uint32_t, std::string>& GetParameterMap() const { return mNames; }

    /// Encodes a preset into `bytes` (resized to 3466 and cleared first) and `sequence`. False,
    /// with `error`, when the map is incomplete or a value cannot be converted: the bytes must
    /// then not be sent.
    bool PresetDataToHardware(const JuceKorvaneLib::PresetData& preset, std::vector<uint8_t>& bytes,
                              std::string& sequence, const std::string& firmwareVersion, std::string& error) const;
    /// Decodes preset bytes (at least 3466) and the sequence block into `out`.
    void HardwareToPresetData(const uint8_t* bytes, std::size_t size, const std::string& sequence,
                              JuceKorvaneLib::PresetData& out) const;

    /// The record both transfers start from: revision 34, name "Init", the init-preset flag.
    static HardwareMetadata DefaultMetadata();
    /// Fills name, designer, category, revision, characteristics and flags. Names are cut to
    /// their fields (whole UTF-8 characters) so that every other field keeps its place.
    static void WriteHardwareMetadata(const JuceKorvaneLib::PresetData& preset, HardwareMetadata& metadata);
    /// Reads the record into the preset's identity; `flagsOnly` reads only the init and model
    /// bytes. A name without terminator ends with its field.
    static void ReadHardwareMetadata(const HardwareMetadata& metadata, JuceKorvaneLib::PresetData& out, bool flagsOnly);

    /// A word's signed fraction: the word as a two's-complement number / 32768.
    static double DecodeWord(uint16_t word);
    /// Whether a parameter's word carries its normalised value instead of the signed fraction of
    /// its mapped value: a mapped range (times the NRPN scale) that leaves [-1, 1] has no fraction
    /// form. Such a word holds the same 14 bits as the parameter's NRPN, in its top bits.
    static bool UsesNormalisedWord(const WrapperLib::ParamDescriptor& descriptor);
    static uint16_t NormalisedWord(float value);
    static float NormalisedFromWord(uint16_t word);
    /// The normalised value (0 .. 1) that a parameter's word holds, in the word's form.
    static float WordValue(const WrapperLib::ParamDescriptor& descriptor, uint16_t word);

    /// The words of the map that hold the signed fraction of their parameter's mapped value:
    /// NRPN number -> parameter id (the lists and switches). The synthesizer keeps a word's
    /// NRPN in the word's top 14 bits, so the NRPN of such a parameter carries the same signed
    /// fraction (in 14 bits) for the value to reach the same word both ways; an incoming one
    /// reads as `WordValue(descriptor, data << 2)`. The other words hold the normalised value,
    /// as the other NRPNs do.
    std::map<uint32_t, uint32_t> SignedFractionWords() const;

private:
    const WrapperLib::ParamDescriptor* FindAssigned(uint32_t nrpn, uint32_t& id) const;

    DescriptorLookup mDescriptors;
    uint32_t mStride;
    std::map<uint32_t, std::string> mNames;
    std::map<uint32_t, uint32_t> mIds;
    bool mComplete = false;
};

} // namespace Korvane::QuartonyxEditor
