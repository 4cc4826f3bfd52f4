#pragma once
// A parameter that the host does not see.

#include "Params/BaseParameter.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::WrapperLib
{

/// An internal parameter: its value is exactly what was stored (a float or data).
///
/// Threads: the value is the message thread's (and the preset loader's worker's, for the copy
/// it fills). A float value is also published for other threads (GetSharedFloat), by every
/// store of the value.
class InternalParam : public BaseParameter
{
public:
    /// As BaseParameter's; the default value is published at once.
    InternalParam(uint32_t id, std::string name, bool isDiscrete, const std::vector<std::string>* itemList,
                  std::string unit, float defaultValue, ParamListenerRegistry* listeners)
        : BaseParameter(id, std::move(name), isDiscrete, itemList, std::move(unit), defaultValue, listeners)
    {
        Publish(mValue);
    }

    const ParamValue& GetValue() const override { return mValue; }
    /// Internal values take effect by being stored; a float is published for other threads.
    void ApplyValue(const ParamValue& value, int) override { Publish(value); }
    /// The value last stored, for any thread: its float, none while it holds data. No lock, no
    /// allocation.
    std::optional<float> GetSharedFloat() const
    {
        const uint64_t word = mShared.load(std::memory_order_acquire);
        if (word == kNoFloat)
            return std::nullopt;
        const auto bits = static_cast<uint32_t>(word);
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    static constexpr uint64_t kNoFloat = uint64_t {1} << 32;

    void Publish(const ParamValue& value)
    {
        uint64_t word = kNoFloat;
        if (value.IsFloat())
        {
            const float f = value.GetFloat();
            uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            word = bits;
        }
        mShared.store(word, std::memory_order_release);
    }

    std::atomic<uint64_t> mShared {kNoFloat};
};

} // namespace Korvane::WrapperLib
