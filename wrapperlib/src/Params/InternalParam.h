#pragma once
// A parameter that the host does not see.

#include "Params/BaseParameter.h"

namespace Korvane::WrapperLib
{

/// An internal parameter: its value is exactly what was stored (a float or data).
class InternalParam : public BaseParameter
{
public:
    using BaseParameter::BaseParameter;

    const ParamValue& GetValue() const override { return mValue; }
    /// Internal values take effect by being stored.
    void ApplyValue(const ParamValue&, int) override {}
};

} // namespace Korvane::WrapperLib
