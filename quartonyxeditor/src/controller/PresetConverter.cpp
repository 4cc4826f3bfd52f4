#include "controller/PresetConverter.h"

#include "Midi/MidiRpnOutput.h"
#include "Params/ParamSteps.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::QuartonyxEditor
{
namespace
{
using JuceKorvaneLib::MidiAssignmentConfig;
using JuceKorvaneLib::PresetData;
using WrapperLib::ParamDescriptor;

constexpr uint32_t kProductInstrument = 48;
constexpr std::size_t kNameOffset = 9;
constexpr std::size_t kDesignerOffset = 30;
constexpr const char* kSequenceData = "Sequence Data";
constexpr const char* kMotionRecData = "Motion Rec Data";
constexpr const char* kRevision = "Quartonyx_Preset_Revision";
constexpr const char* kCharacteristicsKey = "Characteristics";

const char* const kCharacteristics[] = {"Acid",    "Aggressive", "Ambient",    "Analog",  "Bizarre", "Bright",
                                        "Chord",   "Classic",    "Clean",      "Complex", "Dark",    "Deep",
                                        "Digital", "Ensemble",   "Evolving",   "FM",      "Funky",   "Hard",
                                        "Modern",  "Long",       "Noise",      "Quiet",   "Short",   "Simple",
                                        "Soft",    "Soundtrack", "Warm"};
const char* const kCategories[] = {"Bass", "Brass", "Keys",     "Lead", "Organ",   "Pad",
                                   "Percussion", "Sequence", "SFX", "Strings", "Template"};
constexpr uint8_t kNoCategory = 11;

int CategoryIndex(const std::string& type)
{
    for (int i = 0; i < static_cast<int>(std::size(kCategories)); ++i)
        if (type == kCategories[i])
            return i;
    return -1;
}

std::string CategorySynonym(const std::string& type)
{
    if (type == "Drums")
        return "Percussion";
    if (type == "Brass & Winds")
        return "Brass";
    if (type == "Sound Effects")
        return "SFX";
    if (type == "Electric Piano")
        return "Keys";
    return type;
}

/// Writes at most `chars` bytes of `text`, cut at a whole UTF-8 character, and a NUL; the rest
/// of the field (chars + 1 bytes) is zeroed.
void WriteField(HardwareMetadata& metadata, std::size_t offset, std::size_t chars, const std::string& text)
{
    std::size_t length = std::min(text.size(), chars);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::fill(metadata.begin() + static_cast<long>(offset), metadata.begin() + static_cast<long>(offset + chars + 1), 0);
    std::memcpy(metadata.data() + offset, text.data(), length);
}

/// The text of a field up to its NUL, or to the end of the field when there is none.
std::string ReadField(const HardwareMetadata& metadata, std::size_t offset, std::size_t chars)
{
    const auto* begin = reinterpret_cast<const char*>(metadata.data() + offset);
    const std::size_t limit = chars + 1;
    std::size_t length = 0;
    while (length < limit && begin[length] != '\0')
        ++length;
    return std::string(begin, length);
}
} // namespace

const std::array<PresetConverter::Block, 5>& PresetConverter::Blocks()
{
    static const std::array<Block, 5> blocks {{{0, 235, 0}, {1, 235, 2518}, {4, 176, 2988}, {3, 48, 3340}, {5, 15, 3436}}};
    return blocks;
}

uint32_t PresetConverter::WordCount()
{
    uint32_t count = 0;
    for (const Block& block : Blocks())
        count += block.count;
    return count;
}

PresetConverter::PresetConverter(DescriptorLookup descriptors, uint32_t stride)
    : mDescriptors(std::move(descriptors)), mStride(stride)
{
}

bool PresetConverter::BuildParameterMap(const MidiAssignmentConfig& config)
{
    if (mComplete)
        return true;
    mNames.clear();
    mIds.clear();
    bool complete = true;
    for (const Block& block : Blocks())
    {
        const uint32_t start = block.block * mStride;
        for (uint32_t n = start; n < start + block.count; ++n)
        {
            const auto found = config.nrpnAssignments.find(MidiAssignmentConfig::RPNKey(static_cast<int32_t>(n), 0));
            if (found == config.nrpnAssignments.end())
            {
                KLOG("midi", kLogError, "Parameter not found for NRPN ", n);
                complete = false;
                break;
            }
            // A number kept without a parameter (-1) holds its word's place and carries nothing.
            // Internal parameters have the top bit set: negative, yet real parameters.
            if (found->second.paramId == -1)
            {
                mNames.emplace(n, std::string());
                continue;
            }
            const auto id = static_cast<uint32_t>(found->second.paramId);
            const ParamDescriptor* descriptor = mDescriptors ? mDescriptors(id) : nullptr;
            mIds.emplace(n, id);
            mNames.emplace(n, descriptor != nullptr ? descriptor->mName : std::string());
        }
    }
    mComplete = complete;
    if (!complete)
        mNames.clear();
    return complete;
}

const ParamDescriptor* PresetConverter::FindAssigned(uint32_t nrpn, uint32_t& id) const
{
    const auto found = mIds.find(nrpn);
    if (found == mIds.end() || !mDescriptors)
        return nullptr;
    id = found->second;
    return mDescriptors(id);
}

bool PresetConverter::PresetDataToHardware(const PresetData& preset, std::vector<uint8_t>& bytes,
                                           std::string& sequence, const std::string& firmwareVersion,
                                           std::string& error) const
{
    bytes.assign(kPresetBytes, 0);
    if (!mComplete || mNames.size() != WordCount())
    {
        error = "The parameter map of the synthesizer is incomplete";
        KLOG("midi", kLogError, "[PresetConverter] ", error);
        return false;
    }
    for (const Block& block : Blocks())
    {
        const uint32_t start = block.block * mStride;
        for (uint32_t k = 0; k < block.count; ++k)
        {
            const uint32_t n = start + k;
            const std::string& name = mNames.at(n);
            const std::size_t at = block.byteOffset + 2u * k;
            if (name.empty())
                continue;
            uint32_t id = 0;
            const ParamDescriptor* descriptor = FindAssigned(n, id);
            if (descriptor == nullptr)
            {
                error = "No descriptor for NRPN " + std::to_string(n);
                return false;
            }
            const auto value = preset.mValues.find(name);
            float x = value != preset.mValues.end() ? value->second : descriptor->mDefaultValue.GetFloat();
            // A switch goes as the item its value selects, as the panel takes it on a load: a
            // value between two items is none the synthesizer has.
            x = WrapperLib::HeldStepValue(*descriptor, x);
            uint16_t word = 0;
            if (UsesNormalisedWord(*descriptor))
                word = NormalisedWord(x);
            else if (!WrapperLib::ConvertParamValueToRpn(*descriptor, word, firmwareVersion, 0x10000, x))
            {
                error = "Could not convert " + name;
                KLOG("midi", kLogError, "[PresetConverter] ", error, ": preset not converted");
                return false;
            }
            if (block.block == 4 && (descriptor->mFlags & WrapperLib::kSavedInPreset) == 0)
                word = 0xFFFF;
            bytes[at] = static_cast<uint8_t>(word & 0xFF);
            bytes[at + 1] = static_cast<uint8_t>(word >> 8);
        }
    }
    const auto sequenceText = preset.mTextValues.find(kSequenceData);
    if (sequenceText != preset.mTextValues.end() && !sequenceText->second.empty())
        sequence = sequenceText->second;
    const auto motion = preset.mTextValues.find(kMotionRecData);
    if (motion != preset.mTextValues.end() && !motion->second.empty())
        std::memcpy(bytes.data() + kMotionOffset, motion->second.data(), std::min(kMotionBytes, motion->second.size()));
    return true;
}

bool PresetConverter::UsesNormalisedWord(const ParamDescriptor& descriptor)
{
    // The mapped value at both ends of the knob, as the signed-fraction form computes it.
    const auto& holder = descriptor.mMapping;
    const auto mapped = [&holder](float u) {
        float m = holder.GetMapping() != nullptr ? holder.GetMapping()->Map(u) : u;
        if (!holder.HasOwnRange())
            m = holder.mMin + (holder.mMax - holder.mMin) * m;
        return m;
    };
    const float scale = descriptor.mRpnScaleFactor == 0.0f ? 1.0f : descriptor.mRpnScaleFactor;
    const float reach = std::max({std::fabs(holder.mMin), std::fabs(holder.mMax), std::fabs(mapped(0.0f)),
                                  std::fabs(mapped(1.0f))});
    return !(std::fabs(scale) * reach <= 1.0f);
}

uint16_t PresetConverter::NormalisedWord(float value)
{
    return static_cast<uint16_t>(WrapperLib::NormalisedTo14Bit(value) << 2);
}

float PresetConverter::NormalisedFromWord(uint16_t word)
{
    return WrapperLib::NormalisedFrom14Bit(static_cast<uint16_t>(word >> 2));
}

double PresetConverter::DecodeWord(uint16_t word)
{
    return static_cast<double>(static_cast<int16_t>(word)) / 32768.0;
}

float PresetConverter::WordValue(const ParamDescriptor& descriptor, uint16_t word)
{
    if (UsesNormalisedWord(descriptor))
        return NormalisedFromWord(word);
    const float scale = descriptor.mRpnScaleFactor == 0.0f ? 1.0f : descriptor.mRpnScaleFactor;
    float x = static_cast<float>(DecodeWord(word)) / scale;
    const auto& holder = descriptor.mMapping;
    if (!descriptor.mIsDiscrete)
    {
        const float low = std::min(holder.mMin, holder.mMax);
        const float high = std::max(holder.mMin, holder.mMax);
        x = std::clamp(x, low, high);
        x = holder.mMax == holder.mMin ? 0.0f : (x - holder.mMin) / (holder.mMax - holder.mMin);
    }
    float v = holder.GetMapping() != nullptr ? holder.GetMapping()->Unmap(x) : x;
    if (holder.mFlipped)
        v = 1.0f - v;
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

std::map<uint32_t, uint32_t> PresetConverter::SignedFractionWords() const
{
    std::map<uint32_t, uint32_t> words;
    for (const auto& [nrpn, id] : mIds)
        if (const ParamDescriptor* descriptor = mDescriptors ? mDescriptors(id) : nullptr;
            descriptor != nullptr && !UsesNormalisedWord(*descriptor))
            words.emplace(nrpn, id);
    return words;
}

void PresetConverter::HardwareToPresetData(const uint8_t* bytes, std::size_t size, const std::string& sequence,
                                           PresetData& out) const
{
    if (bytes == nullptr || size < kPresetBytes)
    {
        KLOG("midi", kLogError, "[PresetConverter] Preset data too short: ", size, " bytes");
        return;
    }
    for (const Block& block : Blocks())
    {
        const uint32_t start = block.block * mStride;
        for (uint32_t k = 0; k < block.count; ++k)
        {
            uint32_t id = 0;
            const ParamDescriptor* descriptor = FindAssigned(start + k, id);
            if (descriptor == nullptr)
                continue;
            const std::size_t at = block.byteOffset + 2u * k;
            const auto word = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
            const float v = WordValue(*descriptor, word);
            if ((descriptor->mFlags & WrapperLib::kSavedInPreset) != 0 && (descriptor->mFlags & WrapperLib::kNotSetModified) == 0)
                out.mValues[descriptor->mName] = v;
            if (!UsesNormalisedWord(*descriptor))
                KLOG("midi", kLogNotice, "[PresetConverter] ", id, " / Name : ", descriptor->mName, " / Value : ", word,
                     " / Normalized : ", v);
        }
    }
    if (!sequence.empty())
        out.mTextValues[kSequenceData] = sequence;
    out.mTextValues[kMotionRecData] =
        std::string(reinterpret_cast<const char*>(bytes + kMotionOffset), kMotionBytes);
}

HardwareMetadata PresetConverter::DefaultMetadata()
{
    HardwareMetadata metadata {};
    metadata[8] = 34;
    WriteField(metadata, kNameOffset, kNameChars, "Init");
    metadata[62] = 2;
    return metadata;
}

void PresetConverter::WriteHardwareMetadata(const PresetData& preset, HardwareMetadata& metadata)
{
    const auto& id = preset.mId;
    WriteField(metadata, kNameOffset, kNameChars, id.mName);
    WriteField(metadata, kDesignerOffset, kDesignerChars, id.mSoundDesigner);

    const std::string type = id.mType == "Unknown" ? id.mLegacyType : id.mType;
    int category = CategoryIndex(type);
    if (category < 0)
        category = CategoryIndex(CategorySynonym(type));
    metadata[6] = category < 0 ? kNoCategory : static_cast<uint8_t>(category);

    const auto revision = preset.mValues.find(kRevision);
    if (revision != preset.mValues.end())
    {
        const float scaled = std::trunc(revision->second * 256.0f);
        metadata[8] = static_cast<uint8_t>(std::isnan(scaled) ? 0.0f : std::clamp(scaled, 0.0f, 255.0f));
    }
    else
        metadata[8] = 255;

    uint32_t bits = static_cast<uint32_t>(metadata[0]) | (static_cast<uint32_t>(metadata[1]) << 8) |
                    (static_cast<uint32_t>(metadata[2]) << 16) | (static_cast<uint32_t>(metadata[3]) << 24);
    for (const auto& list : id.mCharacteristics)
        for (const std::string& characteristic : list.second)
            for (uint32_t k = 0; k < std::size(kCharacteristics); ++k)
                if (characteristic == kCharacteristics[k])
                    bits |= 1u << k;
    for (int i = 0; i < 4; ++i)
        metadata[static_cast<std::size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));

    uint8_t flags = metadata[62];
    flags = static_cast<uint8_t>((flags & ~1u) | (id.mIsFactory ? 1u : 0u));
    bool init = false;
    if (id.mIsInitPreset >= 0)
        init = (id.mIsInitPreset & 1) != 0;
    else
        init = id.mName.empty() || id.mPackName.empty();
    flags = static_cast<uint8_t>((flags & ~2u) | (init ? 2u : 0u));
    metadata[62] = flags;
    metadata[61] = id.mHardwareVersion >= 0 ? static_cast<uint8_t>(id.mHardwareVersion) : 0;
}

void PresetConverter::ReadHardwareMetadata(const HardwareMetadata& metadata, PresetData& out, bool flagsOnly)
{
    auto& id = out.mId;
    id.mIsInitPreset = (metadata[62] >> 1) & 1;
    id.mHardwareVersion = metadata[61];
    if (flagsOnly)
        return;
    id.mName = ReadField(metadata, kNameOffset, kNameChars);
    id.mSoundDesigner = ReadField(metadata, kDesignerOffset, kDesignerChars);
    id.mInstrumentId = static_cast<int32_t>(kProductInstrument);
    const uint32_t bits = static_cast<uint32_t>(metadata[0]) | (static_cast<uint32_t>(metadata[1]) << 8) |
                          (static_cast<uint32_t>(metadata[2]) << 16) | (static_cast<uint32_t>(metadata[3]) << 24);
    for (uint32_t k = 0; k < std::size(kCharacteristics); ++k)
        if ((bits & (1u << k)) != 0)
            id.mCharacteristics[kCharacteristicsKey].push_back(kCharacteristics[k]);
    // An init preset (an empty program among them) carries category byte 0 as every byte it was
    // never given: that is no type, not "Bass".
    const bool init = id.mIsInitPreset == 1;
    id.mType = !init && metadata[6] < kNoCategory ? kCategories[metadata[6]] : "";
    if (id.mPackName.empty())
        id.mPackName = "User";
    out.mValues[kRevision] = static_cast<float>(metadata[8]) * (1.0f / 255.0f);
}

} // namespace Korvane::QuartonyxEditor
