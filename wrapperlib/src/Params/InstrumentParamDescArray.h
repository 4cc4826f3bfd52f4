#pragma once
// The process-wide registry of every instrument's descriptor table.

#include "Params/ParameterDescriptors.h"

#include "CSingleton.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace Korvane::WrapperLib
{

class InstrumentParamDescProxy;

/// One ParameterDescriptors per instrument id, shared by every plug-in instance. Tables are
/// only added, never removed, under a lock of the map (loaders' threads add while other threads
/// look up); a table is filled while its instrument loads and read without locking afterwards.
class InstrumentParamDescArray : public CSingleton<InstrumentParamDescArray>
{
public:
    InstrumentParamDescArray();
    ~InstrumentParamDescArray() override;

    /// Creates an empty table for the instrument unless it has one.
    static void CreateDescriptors(uint32_t instrumentId);
    /// The instrument's table; throws std::out_of_range without one.
    static ParameterDescriptors& GetDescriptors(uint32_t instrumentId);
    /// The instrument's table, or null (no table is created here).
    static ParameterDescriptors* GetOrCreateDescriptors(uint32_t instrumentId);
    /// Null for instrument 0 and for an instrument without a table.
    static ParameterDescriptors* FindDescriptors(uint32_t instrumentId);
    static std::size_t GetVstParamCount(uint32_t instrumentId);
    static std::size_t GetInternalParamCount(uint32_t instrumentId);
    /// True when `index` lies outside the instrument's VST parameters (`vst`) or its internal
    /// ones: no parameter of that kind has the index (also for an instrument without a table).
    static bool GetDescriptorFromProxy(uint32_t instrumentId, uint32_t index, bool vst);
    /// The descriptor of a slot-0 id, or the proxy's fallback without a table.
    static const ParamDescriptor& GetDescriptor(const InstrumentParamDescProxy& proxy, uint32_t instrumentId,
                                                uint32_t slotZeroId);
    /// 0xFFFFFFFF without a table.
    static uint32_t GetFirstMIDICCHelperVstIndex(uint32_t instrumentId);
    /// The slot-0 id of a parameter name.
    static std::optional<uint32_t> FindParamIdByName(uint32_t instrumentId, const std::string& name);
    /// The id of a name that may carry a slot prefix "_Slot<n>_"; a slot number that is not a
    /// slot of the plug-in finds nothing.
    static std::optional<uint32_t> FindIndexedParamId(uint32_t instrumentId, const std::string& name);
    /// Writes the parameter-names file (names and display names, XML-escaped) through a
    /// temporary file; false when it cannot be written. Throws std::out_of_range without a table.
    static bool WriteParamNamesFile(const std::string& path, uint32_t instrumentId);

private:
    /// Guards the map (not the tables): the loaders' threads add tables while others look up.
    mutable std::shared_mutex mTablesLock;
    std::unordered_map<uint32_t, std::unique_ptr<ParameterDescriptors>> mDescriptorsByInstrument;
};

/// The slot's parameter-name prefix followed by the name: "Cutoff" for slot 0, "_Slot2_Cutoff"
/// for slot 2.
std::string MakeSlotParamName(int32_t slot, const std::string& name);

} // namespace Korvane::WrapperLib
