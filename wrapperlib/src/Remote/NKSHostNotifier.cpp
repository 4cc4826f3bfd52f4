#include "Remote/NKSHostNotifier.h"

#include <CLog.h>

namespace Korvane::WrapperLib
{
void NKSHostNotifier::Notify(int32_t code, const uint8_t* data, std::size_t size)
{
    KLOG("internal", kLogDebug, "NKS notification ", code, " (", size, " bytes) ",
         size > 0 && data != nullptr ? static_cast<int>(data[0]) : -1);
}
} // namespace Korvane::WrapperLib
