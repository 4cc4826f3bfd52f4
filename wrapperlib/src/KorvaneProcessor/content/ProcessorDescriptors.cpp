#include "KorvaneProcessor/content/ProcessorDescriptors.h"

#include <cstring>

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char kDescriptionCategory[] = "description";
constexpr std::size_t kDescriptionCategoryLength = sizeof(kDescriptionCategory) - 1;
} // namespace

ProcessorDescriptors::ProcessorDescriptors() = default;
ProcessorDescriptors::~ProcessorDescriptors() = default;

const ProcessorDescriptor& ProcessorDescriptors::AddDescriptor(std::string libPath, std::string instanceName,
                                                               bool isMainProcessor)
{
    ProcessorDescriptor record;
    record.mLibPath = std::move(libPath);
    record.mProcessorInstanceName = std::move(instanceName);
    record.mProcessorId = static_cast<int32_t>(mDescriptors.size());
    record.mIsMainProcessor = isMainProcessor;
    mDescriptors.push_back(std::move(record));
    return mDescriptors.back();
}

const ProcessorDescriptor& ProcessorDescriptors::GetDescriptorById(uint32_t processorId) const
{
    if (processorId < mDescriptors.size())
        return mDescriptors[processorId];
    CLog::GetInstance()->LogFormat(kDescriptionCategory, kDescriptionCategoryLength, kLogError, "parameter not found");
    return mDefaultDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::GetMainDescriptor() const
{
    for (const ProcessorDescriptor& record : mDescriptors)
        if (record.mIsMainProcessor)
            return record;
    CLog::GetInstance()->LogFormat(kDescriptionCategory, kDescriptionCategoryLength, kLogError,
                                   "ProcessorDescriptors: main processor not found.");
    return mDefaultDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::GetDescriptorByName(std::string_view instanceName) const
{
    for (const ProcessorDescriptor& record : mDescriptors)
        if (std::string_view(record.mProcessorInstanceName) == instanceName)
            return record;
    LogProcessorNotFound(*CLog::GetInstance(), instanceName);
    return mDefaultDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::GetLibPathForProcessor(const char* text, std::size_t length) const
{
    const std::string_view needle(text != nullptr ? text : "", text != nullptr ? length : 0);
    for (const ProcessorDescriptor& record : mDescriptors)
    {
        if (record.mLibPath.size() < needle.size())
            continue;
        if (std::string_view(record.mLibPath).find(needle) != std::string_view::npos)
            return record;
    }
    CLog::GetInstance()->LogFormat(kDescriptionCategory, kDescriptionCategoryLength, kLogError,
                                   "The processor fullname has not been found in any libpath xml tags for ", needle);
    return mDefaultDescriptor;
}

void ProcessorDescriptors::LogProcessorNotFound(CLog& logger, std::string_view name)
{
    logger.LogFormat(kDescriptionCategory, kDescriptionCategoryLength, kLogError,
                     "ProcessorDescriptors: processor not found: ", name);
}
} // namespace Korvane::WrapperLib
