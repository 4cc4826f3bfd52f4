#include "Remote/NKSHostNotifier.h"

#include "vst2/Vst2Types.h"
#include "vst3/NksInterfaces.h"

#include <CLog.h>

#include <cstring>
#include <iostream>

namespace Korvane::WrapperLib
{
namespace
{
/// Size in bytes and whether the host may set it, of each value code the host may ask about.
struct ValueCode
{
    int32_t code;
    uint64_t size;
    bool settable;
};
/// What a VST2 host answers positively when it takes NKS vendor callbacks.
constexpr const char* kVst2NksCapability = "NIMKPIVendorSpecificCallbacks";
constexpr ValueCode kValueCodes[] = {{12, 4, false}, {13, 4, true}, {22, 1, false}, {28, 1, false}, {32, 8, true}};

template <typename T>
void WriteValue(void* location, T value)
{
    std::memcpy(location, &value, sizeof(T));
}
} // namespace

bool NKSHostNotifier::NotifyCode20(uint8_t first, uint8_t second)
{
    const uint8_t bytes[2] = {first, second};
    return Notify(kKeyColour, bytes, 2);
}

bool NKSHostNotifier::NotifyCode19(uint8_t first, uint8_t second)
{
    const uint8_t bytes[2] = {first, second};
    return Notify(kKeyPress, bytes, 2);
}

bool NKSHostNotifier::NotifyCode22(uint8_t value)
{
    return Notify(kCode22, &value, 1);
}

bool NKSHostNotifier::Notify(int32_t code, const uint8_t* data, std::size_t size)
{
    if (SendToHost(code, data, size))
        return true;
    KLOG("internal", kLogDebug, "NKS notification ", code, " (", size, " bytes) ",
         size > 0 && data != nullptr ? static_cast<int>(data[0]) : -1);
    return false;
}

bool NKSHostNotifier::IsVst2NksHost() const
{
    if (mVst2Effect == nullptr || mVst2Callback == nullptr)
        return false;
    const auto callback = reinterpret_cast<Vst2::HostCallback>(mVst2Callback);
    return callback(static_cast<Vst2::AEffect*>(mVst2Effect), Vst2::audioMasterCanDo, 0, 0,
                    const_cast<char*>(kVst2NksCapability), 0.0f)
        > 0;
}

bool NKSHostNotifier::SendToHost(int32_t code, const uint8_t* data, std::size_t size)
{
    if (mVst3Host != nullptr)
        return mVst3Host->vendorSpecific(MakeIndex(kKindNotify, code), static_cast<Steinberg::int64>(size),
                                         const_cast<uint8_t*>(data))
               != 0;
    if (mVst2Effect == nullptr || mVst2Callback == nullptr)
        return false;
    auto* effect = static_cast<Vst2::AEffect*>(mVst2Effect);
    const auto callback = reinterpret_cast<Vst2::HostCallback>(mVst2Callback);
    if (callback(effect, Vst2::audioMasterCanDo, 0, 0, const_cast<char*>(kVst2NksCapability), 0.0f) <= 0)
        return false;
    return callback(effect, Vst2::audioMasterVendorSpecific, MakeIndex(kKindNotify, code), static_cast<intptr_t>(size),
                    const_cast<uint8_t*>(data), 0.0f)
           == 1;
}

bool NKSHostNotifier::HandleVendorSpecific(int32_t index, int64_t value, void* location)
{
    const uint32_t kind = static_cast<uint32_t>(index) >> 16;
    const int32_t code = static_cast<int32_t>(static_cast<uint32_t>(index) & 0xFFFFu);
    if (kind == kKindGet)
        return HandleGetRequest(code, location);
    if (kind == kKindDescribe)
        return HandleDescribeRequest(code, location);
    if (kind == kKindSet)
        return HandleSetRequest(code, location, value);
    return false;
}

bool NKSHostNotifier::HandleGetRequest(int32_t code, void* location)
{
    if (location == nullptr)
        return false;
    switch (code)
    {
    case 12:
        WriteValue<int32_t>(location, 3);
        return true;
    case kViewMode:
        WriteValue<int32_t>(location, 0);
        return true;
    case 28:
        WriteValue<uint8_t>(location, 1);
        return true;
    case kHostVersion:
        WriteValue<int64_t>(location, 2);
        return true;
    default:
        return false;
    }
}

bool NKSHostNotifier::HandleDescribeRequest(int32_t code, void* location)
{
    for (const ValueCode& known : kValueCodes)
        if (known.code == code)
        {
            if (location != nullptr)
            {
                WriteValue<uint64_t>(location, known.size);
                WriteValue<uint8_t>(static_cast<uint8_t*>(location) + 8, known.settable ? 1 : 0);
            }
            return true;
        }
    return false;
}

bool NKSHostNotifier::HandleSetRequest(int32_t code, void* location, int64_t size)
{
    if (location == nullptr)
        return false;
    if (code == kViewMode && size == 4)
    {
        int32_t mode = 0;
        std::memcpy(&mode, location, sizeof(mode));
        std::cout << "Set the plugin to " << (mode == 1 ? "big" : mode == 2 ? "compact" : "not embedded") << " view"
                  << std::endl;
        mViewModeRequested = true;
        return true;
    }
    if (code == kHostVersion && size == 8)
    {
        uint64_t version = 0;
        std::memcpy(&version, location, sizeof(version));
        std::cout << "Current host version is: " << version << std::endl;
        return true;
    }
    return false;
}
} // namespace Korvane::WrapperLib
