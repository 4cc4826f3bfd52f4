#pragma once
// The factory that names and versions the editor processor.

#include <Processor/IProcessor.h>

namespace Korvane::Processor
{
/// Creates QuartonyxEditorProcessor instances; its texts are the library's version, vendor and name.
class QuartonyxEditorProcessorFactory : public IProcessorFactory
{
public:
    QuartonyxEditorProcessorFactory();
    ~QuartonyxEditorProcessorFactory() override;

    uint32_t GetInterfaceVersion() override { return 7; }
    IProcessor* CreateProcessor() override;
};

constexpr const char kProcessorVersionText[] = "3.1.1.1188";
constexpr const char kProcessorVendorText[] = "Korvane";
constexpr const char kProcessorProductText[] = "Quartonyx Connect";
} // namespace Korvane::Processor
