#pragma once
// A host-visible parameter: a VST3 SDK parameter and a BaseParameter at once.

#include "Params/BaseParameter.h"
#include "math/mapping/PotardMappingHolder.h"

#include <public.sdk/source/vst/vstparameters.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{

/// A parameter the host sees: host description, normalised value and text conversions through
/// the VST3 SDK parameter, value curve through its mapping holder. Copies start with a
/// reference count of 1.
class VstParam : public Steinberg::Vst::Parameter, public BaseParameter
{
public:
    /// `itemList` may be null; it is not owned. The title is the name, at most 127 UTF-16 units;
    /// a unit beginning with "s-ms" is shown as "s", one beginning with "ms-s" as "ms".
    VstParam(uint32_t id, bool isDiscrete, const std::string& name, const std::string& unit, int32_t vstFlags,
             float defaultValue, const std::vector<std::string>* itemList, int32_t unitId,
             const MappingTools::PotardMappingHolder& mapping, ParamListenerRegistry* listeners);
    VstParam(const VstParam& other);
    VstParam& operator=(const VstParam&) = delete;
    ~VstParam() override;

    /// The SDK normalised value as a float (a data value is replaced by it): kept by every
    /// write of the normalised value, so that a read changes nothing.
    const ParamValue& GetValue() const override;
    /// Origins 0 and 1 store the float as the normalised value unchecked; others through
    /// setNormalized (clamped to 0..1).
    void ApplyValue(const ParamValue& value, int origin) override;
    /// An empty name becomes "Undefined"; the host titles follow.
    void SetName(std::string name) override;

    /// Clamped to 0..1; NaN becomes 0. Tells no SDK dependent and takes no reference on the
    /// parameter (see WriteNormalized).
    bool setNormalized(Steinberg::Vst::ParamValue value) override;
    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

    /// The normalised value for any thread: the host's latest value while it waits for the
    /// message thread, else the parameter's own (published by every write of it).
    double GetSharedNormalized() const;
    /// A value the host set from a thread other than the message thread (clamped to 0..1; NaN
    /// becomes 0). It waits beside the parameter, which only the message thread writes: the
    /// message thread takes it with TakeHostValue. Any thread.
    void PutHostValue(double value);
    /// The host's value that waits, taken out; none when nothing waits. Until Settle the
    /// published value stays the host's. Message thread.
    std::optional<float> TakeHostValue();
    /// Publishes the parameter's own value unless a host value waits. Message thread.
    void Settle();
    bool HasHostValue() const;

    const MappingTools::PotardMappingHolder& GetMapping() const { return mMapping; }
    /// A new value curve for the host's texts and plain values.
    void SetMapping(const MappingTools::PotardMappingHolder& mapping) { mMapping = mapping; }

private:
    void SetTitles(const std::string& name);
    bool WriteNormalized(Steinberg::Vst::ParamValue value, int origin);
    /// Publishes a write of the message thread. A write by the host or from the processor
    /// leaves a host value that waits in place (it is the host's later value); any other write
    /// of the message thread comes after it and replaces it.
    void Publish(double value, int origin);

    MappingTools::PotardMappingHolder mMapping;
    /// The published value's float bits, with a flag while a host value waits.
    std::atomic<uint64_t> mShared {0};
};

} // namespace Korvane::WrapperLib
