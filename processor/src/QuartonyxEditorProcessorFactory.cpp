#include "QuartonyxEditorProcessorFactory.h"

#include "QuartonyxEditorProcessor.h"

#include <cstring>
#include <memory>

namespace Korvane::Processor
{
namespace
{
void CopyText(char (&field)[256], const char* text)
{
    std::strncpy(field, text, sizeof(field) - 1);
    field[sizeof(field) - 1] = '\0';
}
} // namespace

QuartonyxEditorProcessorFactory::QuartonyxEditorProcessorFactory()
{
    CopyText(mVersionText, kProcessorVersionText);
    CopyText(mVendorText, kProcessorVendorText);
    CopyText(mProductNameText, kProcessorProductText);
}

QuartonyxEditorProcessorFactory::~QuartonyxEditorProcessorFactory() = default;

IProcessor* QuartonyxEditorProcessorFactory::CreateProcessor()
{
    // The caller owns the processor from here and destroys it through IProcessor.
    return std::make_unique<QuartonyxEditorProcessor>().release();
}
} // namespace Korvane::Processor

/// The library's one export: a new factory, owned by the caller.
extern "C" __attribute__((visibility("default"))) Korvane::Processor::IProcessorFactory* GetProcessorFactory()
{
    try
    {
        return std::make_unique<Korvane::Processor::QuartonyxEditorProcessorFactory>().release();
    }
    catch (...)
    {
        return nullptr;
    }
}
