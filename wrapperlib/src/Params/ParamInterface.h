#pragma once
// The operations every parameter object offers.

#include "Params/ParamValue.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvane::WrapperLib
{

/// A parameter of one slot: its value, name, default and items. Message thread only.
class ParamInterface
{
public:
    virtual ~ParamInterface() = default;

    /// The current value (for a host-visible parameter, its normalised value as a float).
    virtual const ParamValue& GetValue() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual uint32_t GetId() const = 0;
    virtual float GetDefaultValue() const = 0;
    virtual bool IsDiscrete() const = 0;
    virtual std::size_t GetNbItems() const = 0;
    /// Makes a stored value take effect (origin codes belong to the controller).
    virtual void ApplyValue(const ParamValue& value, int origin) = 0;
    virtual void SetName(std::string name) = 0;
    virtual void SetDefaultValue(float value) = 0;
    /// Tells the listeners about the value without storing it.
    virtual void Notify(const ParamValue& value, int origin) = 0;
};

} // namespace Korvane::WrapperLib
