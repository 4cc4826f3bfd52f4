#pragma once
// The interface through which a view reads and writes one parameter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

/// One parameter as a widget sees it. Values are normalised floats. Message thread only.
class IParameterController
{
public:
    explicit IParameterController(uint32_t paramId) : mParamId(paramId) {}
    virtual ~IParameterController() = default;

    virtual float GetValue() const = 0;
    virtual bool IsDiscrete() const = 0;
    /// 0 for a continuous parameter.
    virtual int GetNbDiscreteValues() const = 0;
    virtual float GetDefaultValue() const = 0;
    /// -1 when none.
    virtual int GetParamIndex() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetDisplayName() const = 0;
    virtual std::string GetValueText() const = 0;
    virtual std::string GetDescription() const = 0;
    virtual std::vector<std::string> GetItemList() const = 0;
    virtual std::size_t GetDataSize() const = 0;
    virtual void SelectForAssignment(bool selected, bool notify) = 0;
    virtual void SetData(const void* data, std::size_t length, bool notify) = 0;
    virtual void SetValue(bool notify, float value) = 0;
    /// Brackets a gesture of value changes for the host (one undo step); nothing by default.
    virtual void BeginEdit() {}
    virtual void EndEdit() {}

    uint32_t GetParamId() const { return mParamId; }
    void SetParamId(uint32_t paramId) { mParamId = paramId; }

protected:
    /// The parameter followed (0xFFFFFFFF: none).
    uint32_t mParamId;
};

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
