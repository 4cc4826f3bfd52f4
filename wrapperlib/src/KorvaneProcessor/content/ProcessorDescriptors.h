#pragma once
// The process-wide table of the processors that the instrument's parameter description names.

#include "KorvaneProcessor/content/ProcessorDescriptor.h"

#include <CLog.h>
#include <CSingleton.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace Korvane::WrapperLib
{
/// Ordered processor records plus one default record {"", "", -1, false} that every failed
/// lookup answers (callers recognise a miss by the id -1; no lookup answers null or throws).
///
/// Written only while the parameter description is read (the content loader appends one record
/// per processor node, in description order) and only read afterwards: lookups take no lock.
/// Records are never removed; references to records stay valid while records are appended.
class ProcessorDescriptors : public CSingleton<ProcessorDescriptors>
{
public:
    ProcessorDescriptors();
    ~ProcessorDescriptors() override;

    /// Appends a record; its id is its position. Answers the stored record.
    const ProcessorDescriptor& AddDescriptor(std::string libPath, std::string instanceName, bool isMainProcessor);

    /// All records in description order.
    const std::deque<ProcessorDescriptor>& GetDescriptors() const { return mDescriptors; }
    std::size_t GetCount() const { return mDescriptors.size(); }

    /// The record {"", "", -1, false} that stands for no processor.
    const ProcessorDescriptor& GetDefaultDescriptor() const { return mDefaultDescriptor; }

    /// The record at a position; on a miss logs "parameter not found" and answers the default.
    const ProcessorDescriptor& GetDescriptorById(uint32_t processorId) const;

    /// The first record flagged main; on a miss logs "ProcessorDescriptors: main processor not
    /// found." and answers the default.
    const ProcessorDescriptor& GetMainDescriptor() const;

    /// The first record whose instance name equals the name exactly; on a miss reports it with
    /// LogProcessorNotFound and answers the default.
    const ProcessorDescriptor& GetDescriptorByName(std::string_view instanceName) const;

    /// The first record whose library path contains the text (an empty text matches the first
    /// record); on a miss logs "The processor fullname has not been found in any libpath xml tags
    /// for <text>" and answers the default.
    const ProcessorDescriptor& GetLibPathForProcessor(const char* text, std::size_t length) const;
    const ProcessorDescriptor& GetLibPathForProcessor(std::string_view text) const
    {
        return GetLibPathForProcessor(text.data(), text.size());
    }

    /// Logs "ProcessorDescriptors: processor not found: <name>" ("description", error). Never
    /// throws: the caller decides what follows.
    static void LogProcessorNotFound(CLog& logger, std::string_view name);

private:
    std::deque<ProcessorDescriptor> mDescriptors;
    ProcessorDescriptor mDefaultDescriptor;
};
} // namespace Korvane::WrapperLib
