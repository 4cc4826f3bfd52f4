#pragma once
// The static description of one parameter of an instrument.

#include "Params/ParamValue.h"
#include "Params/ParamVersion.h"
#include "math/mapping/PotardMappingHolder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{

/// Item list and curve of a parameter from a given version of the parameter XML on.
struct VersionedParamData
{
    ParamVersion mVersion;
    const std::vector<std::string>* mItemList = nullptr; // null: no items
    MappingTools::PotardMappingHolder mMapping;
};

/// Bits of ParamDescriptor::mMappingFlags.
enum ParamMappingFlag : uint64_t
{
    kMappable = 1u << 0,
    kMapAssignable = 1u << 1,
    kIsMappingParam = 1u << 2,
    kIsMappingAmountParam = 1u << 3,
    kIsMappingAmountEnvParam = 1u << 4,
    kIsMappingBaseValueParam = 1u << 5,
    kIsMappingTotalValueParam = 1u << 6,
    kIsMappingMinValueParam = 1u << 7,
    kIsMappingMaxValueParam = 1u << 8,
    kIsMacroNameParam = 1u << 9,
    kAnyMappingFlag = 0x3FFu
};

/// Bits of ParamDescriptor::mFlags.
enum ParamFlag : uint64_t
{
    kSavedInState = 1u << 0,
    kSavedInPreset = 1u << 1,
    kSavedInPrefFile = 1u << 2,
    kNotSetModified = 1u << 3,
    kIgnoreOnLoad = 1u << 4,
    kIsAudioSampleObject = 1u << 6,
    kIsAudioSamplePath = 1u << 7,
    kResetOnLoad = 1u << 8,
    kVariableSize = 1u << 9,
    kOptimizeSave = 1u << 10,
    kOptimizeLoad = 1u << 11,
    kHideOnMono = 1u << 12,
    kHistoryIgnoreFromUI = 1u << 13,
    kHistoryIgnoreFromProcessor = 1u << 14,
    kSavedInPresetIfUserChangeMacro = 1u << 15,
    kMidiAssignable = 1u << 16,
    kRealtimeMidi = 1u << 17,
    kParamTransferTarget = 1u << 18,
    kDefaultParamFlags = kSavedInState | kSavedInPreset | kMidiAssignable
};

/// Bits of ParamDescriptor::mReadMarks.
enum ParamReadMark : uint8_t
{
    /// Waits for the next successful read of the instrument's parameter file into a slot, which
    /// clears it; code that needs to know whether such a read happened sets it beforehand.
    kAwaitsParameterFileRead = 1u << 0
};

/// VST3 flags the content loader writes into ParamDescriptor::mVstFlags.
enum ParamVstFlags : uint32_t
{
    kVstNoFlag = 0,
    kVstCanAutomate = 1,
    kVstReadOnly = 2,
    kVstMidiCcHelper = 1024, // our own marker: MIDI CC helper parameters
    kVstMeterValue = 2050,
    kVstProgramChange = 0x8000,
    kVstBypass = 0x10001
};

/// Processor targets of ParamDescriptor::mProcessorTarget.
enum ParamProcessorTarget : int32_t
{
    kToProcessor = 0,
    kToPreProcessor = 1,
    kSharedByPreAndProcessor = 2,
    kNotSentToEngine = 3
};

/// One parameter's description, read from the instrument's parameter XML. Copies share the
/// item lists (owned by the instrument's ParameterDescriptors).
struct ParamDescriptor
{
    ParamDescriptor();
    ParamDescriptor(const ParamDescriptor&) = default;
    ParamDescriptor& operator=(const ParamDescriptor&) = default;
    /// Moves strings, vectors, the default value and the curve (the source's curve becomes
    /// linear and its default the float 0.0); copies the rest.
    ParamDescriptor(ParamDescriptor&&) noexcept = default;
    ParamDescriptor& operator=(ParamDescriptor&&) noexcept = default;
    ~ParamDescriptor() = default;

    /// The item texts in force, or the shared empty vector.
    const std::vector<std::string>& GetItems() const;

    std::string mMidiPrefixName;
    uint64_t mMappingFlags = 0;
    std::string mMappingParamName;
    uint64_t mNbMapping = 1;
    int32_t mMappedSlot = -1;
    int32_t mMappingIndex = -1;
    std::string mMappableParamName;
    int32_t mLinkedParamId = -1;
    bool mIsDiscrete = false;
    bool mIsMidiControllerParam = false;
    float mRpnScaleFactor = 1.0f;
    const std::vector<std::string>* mItemList = nullptr;
    std::vector<VersionedParamData> mVersionedData;
    ParamValue mDefaultValue {0.5f};
    bool mResetable = false;
    float mResetValue = 0.5f;
    uint32_t mVstFlags = kVstCanAutomate;
    std::string mName;
    std::string mDisplayName;
    std::string mShortDisplayName;
    std::string mUnit;
    std::string mTextDesc;
    std::string mParentGroupName;
    std::string mGroupName;
    MappingTools::PotardMappingHolder mMapping;
    int32_t mSingleId = -1;
    uint64_t mFlags = kDefaultParamFlags;
    bool mEngineListener = false;
    bool mCanLoseMessageFromProcessor = false;
    bool mIsStream = false;
    int32_t mStreamIndex = -1;
    int32_t mProcessorInstance = -1;
    std::string mProcessorParamName;
    uint32_t mProcessorParamId = 0xFFFFFFFFu;
    std::optional<uint32_t> mPreProcessorParamId;
    int32_t mProcessorTarget = kToProcessor;
    /// The processor's own encoding of the value: it receives value * scale + offset (after the
    /// item list's conversion) and reports values back the other way. 1 and 0 unless the
    /// product's content loader knows that its processor encodes the parameter otherwise.
    float mProcessorScale = 1.0f;
    float mProcessorOffset = 0.0f;
    bool mUpdatePresetChangeFromEngine = false;
    /// ParamReadMark bits; none set by the content loader.
    uint8_t mReadMarks = 0;
};

} // namespace Korvane::WrapperLib
