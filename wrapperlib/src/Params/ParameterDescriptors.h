#pragma once
// All parameter descriptors of one instrument, with the lists derived from them.

#include "Params/ParamDescriptor.h"
#include "Params/ParamItemList.h"
#include "math/mapping/IPotardMapping.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{

/// The instrument's descriptor table. Ids here are slot-0 ids: the vst index, or the internal
/// index with bit 31 set. Filled once by the content loader, then read without locking; only
/// the processor bindings and send flags change afterwards (while processors load).
class ParameterDescriptors
{
public:
    /// Which descriptor array AddDescriptor appends to.
    enum class Target
    {
        kVst,
        kInternal
    };

    /// (id or index, descriptor) pairs of the derived lists; the pointers point into the arrays.
    using IdDescriptorList = std::vector<std::pair<uint32_t, ParamDescriptor*>>;
    /// A state list and a preset list of descriptors sent to the engine.
    struct ProcessorParamLists
    {
        IdDescriptorList mState;
        IdDescriptorList mPreset;
    };

    /// Host-visible reserved parameters the loader adds before the MIDI CC helpers.
    static constexpr uint32_t kReservedVstParamCount = 94;
    /// Internal reserved parameters the loader adds last.
    static constexpr uint32_t kReservedInternalParamCount = 60;

    ParameterDescriptors();
    virtual ~ParameterDescriptors();
    ParameterDescriptors(const ParameterDescriptors&) = delete;
    ParameterDescriptors& operator=(const ParameterDescriptors&) = delete;

    /// Reserves both arrays to their final sizes and the name index for both counts.
    void Reserve(std::size_t vstCount, std::size_t internalCount);
    /// Inserts a name; throws CException "<name>: duplicate parameter name." when it exists.
    void AddName(const std::string& name, uint32_t id);
    /// Registers the name, appends the descriptor and files it into the derived lists.
    void AddDescriptor(Target target, const ParamDescriptor& descriptor, uint32_t id);
    void AddDescriptor(Target target, ParamDescriptor&& descriptor, uint32_t id);

    /// The descriptor of a slot-0 id, or (logged) the fallback descriptor when out of range.
    ParamDescriptor& GetDescriptor(uint32_t id);
    const ParamDescriptor& GetDescriptor(uint32_t id) const;
    /// Like GetDescriptor, but an out-of-range id throws CException.
    const ParamDescriptor& GetDescriptorForKorvaneMandatoryParameter(uint32_t id) const;

    using CustomMappings =
        std::unordered_map<std::string, std::unique_ptr<MappingTools::IPotardMappingCustom>>;
    /// Takes ownership of a named value table; an existing name throws CException "Custom
    /// mapping '<name>' already defined" and leaves the curve with the caller.
    CustomMappings::iterator AddCustomMapping(const std::string& name,
                                              std::unique_ptr<MappingTools::IPotardMappingCustom>&& curve);
    /// The custom curve of that name, or null.
    const MappingTools::IPotardMappingCustom* FindCustomMapping(const std::string& name) const;

    /// Appends an empty item list and returns it (it lives as long as this table).
    ParamItemList& CreateItemList();

    /// Binds a VST3 MIDI controller number (0-127, 128 aftertouch, 129 pitch bend) to the
    /// parameter of that name; a vst parameter then loses its host flags and MIDI assignability.
    void RegisterVst3ControllerParam(const std::string& name, int32_t controller);
    /// Binds (channel, controller) to the parameter of that name; unknown names are ignored.
    void RegisterChannelControllerParam(const std::string& name, int32_t channel, int32_t controller);
    /// Binds a host MIDI controller number on every channel to the parameter of that name.
    void BindMidiController(const std::string& name, int32_t controller)
    {
        RegisterChannelControllerParam(name, -1, controller);
    }

    /// True for the reserved parameters (the last ones the loader adds before the MIDI CC helpers).
    bool IsReservedParam(uint32_t id) const;
    /// Binds a processor (and optionally a pre-processor) parameter id to a parameter.
    bool SetDescriptorPlugInsBinding(uint32_t id, std::optional<uint32_t> preProcessorParamId,
                                     uint32_t processorParamId);
    /// Sets whether the parameter is sent to the engine (the derived lists stay as they are).
    bool SetShouldBeSentToEngine(uint32_t id, bool send);
    /// The vst index of the first MIDI CC helper; 0xFFFFFFFF (logged) while unset.
    uint32_t GetFirstMIDICCHelperVstIndex() const;

    /// The id of a parameter name, if any.
    std::optional<uint32_t> FindParamId(const std::string& name) const;

    std::vector<ParamDescriptor> mVstParamDescriptors;
    std::map<int32_t, uint32_t> mVst3ControllerParams;
    std::map<std::pair<int32_t, int32_t>, uint32_t> mChannelControllerParams;
    std::vector<ParamDescriptor> mInternalParamDescriptors;
    IdDescriptorList mMappingParams;
    IdDescriptorList mPrefFileParams;
    std::vector<ParamDescriptor*> mVersionedParams;
    std::vector<uint32_t> mStateOnlyParams;
    std::vector<uint32_t> mUnsavedParams;
    std::vector<uint32_t> mOptimizeLoadParams;
    IdDescriptorList mEngineListenerParams;
    ProcessorParamLists mInternalFloatProcessorParams;
    ProcessorParamLists mInternalDataProcessorParams;
    ProcessorParamLists mVstProcessorParams;
    std::set<uint32_t> mStreamParamIds;
    std::vector<std::unique_ptr<ParamItemList>> mItemLists;
    CustomMappings mCustomMappings;
    std::string mInstrumentVersionGenerated;
    ParamDescriptor mFallbackDescriptor;
    uint32_t mFirstMIDIHelper = 0xFFFFFFFFu;
    struct
    {
        uint8_t mMajor = 0;
        uint8_t mMinor = 0;
        uint8_t mBugfix = 0;
    } mVersion;
    /// The "version" attribute as written (it may carry a build number beyond the three parts).
    std::string mVersionText;
    std::unordered_map<std::string, uint32_t> mNameToId;
    std::map<uint32_t, uint32_t> mProcessorParamBindings;

private:
    template <typename Descriptor>
    void AddDescriptorImpl(Target target, Descriptor&& descriptor, uint32_t id);
    void FileDescriptor(ParamDescriptor* descriptor, uint32_t id);
    void RelocatePointers(uintptr_t oldBegin, uintptr_t oldEnd, ParamDescriptor* newBegin);
    ParamDescriptor* FindInRange(uint32_t id);
};

} // namespace Korvane::WrapperLib
