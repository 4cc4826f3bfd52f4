#pragma once
// The interface through which a view reads and writes one parameter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MidiAssignable;
}
namespace Korvane::MappingTools
{
class IPotardMapping;
class PotardMappingHolder;
}

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
/// How a parameter's knob position becomes the value shown: the curve, the shown range, the
/// decimals, whether the curve already gives shown values (its own range) and whether the
/// position is read backwards.
struct SValueMapping
{
    const MappingTools::IPotardMapping* curve = nullptr;
    float min = 0.0f;
    float max = 1.0f;
    int32_t decimals = -1;
    bool curveGivesDisplayValues = false;
    bool inverted = false;
};

/// One parameter as a widget sees it. Values are normalised floats. Message thread only.
/// Operations past the first group answer "nothing" by default, so that simple controllers
/// (tests, previews) need only the value side.
class IParameterController
{
public:
    explicit IParameterController(uint32_t paramId) : mParamId(paramId) {}
    virtual ~IParameterController() = default;

    virtual float GetValue() const = 0;
    /// The value's bytes and size: a data value's block, a float value's float; null and 0 when
    /// there is no value.
    virtual std::pair<const void*, std::size_t> GetData() const { return {nullptr, 0}; }
    /// The data bytes read as a C text (up to the first NUL); empty without data.
    virtual std::string GetDataAsString() const { return {}; }
    virtual bool HasName() const { return !GetName().empty(); }
    virtual bool IsDiscrete() const = 0;
    /// 0 for a continuous parameter.
    virtual int GetNbDiscreteValues() const = 0;
    /// The list entry the value selects: trunc(n × value) kept within 0 … n − 1; 0 without items.
    virtual int GetDiscreteIndex() const;
    virtual int GetFlagA() const { return 0; }
    /// The value a reset gives the parameter.
    virtual float GetDefaultValue() const = 0;
    /// -1 when none.
    virtual int GetParamIndex() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetDisplayName() const = 0;
    /// The first text of the descriptor record, shown before the name.
    virtual std::string GetLeadingText() const { return {}; }
    virtual std::string GetValueText() const = 0;
    virtual std::string GetDescription() const = 0;
    /// The unit shown after values.
    virtual std::string GetUnit() const { return {}; }
    virtual std::vector<std::string> GetItemList() const = 0;
    virtual std::string GetFourthText() const { return {}; }
    /// The four capabilities of the parameter's assignment overlay.
    virtual bool IsMidiAssignable() const { return false; }
    virtual bool IsMappingSource() const { return false; }
    virtual bool IsMappingTarget() const { return false; }
    virtual bool IsTransferAssignable() const { return false; }
    virtual bool GetFlagB() const { return false; }
    virtual bool GetFlagC() const { return false; }
    virtual bool GetFlagD() const { return false; }
    virtual std::size_t GetDataSize() const = 0;
    virtual bool GetFlagE() const { return false; }
    virtual bool GetFlagF() const { return false; }
    /// Brackets a gesture of value changes for the host (one undo step); nothing by default.
    virtual bool BeginEdit() { return true; }
    virtual bool EndEdit() { return true; }
    /// Makes the parameter the target of the current assignment mode; true when the widget is
    /// to show itself selected.
    virtual bool SelectForAssignment(bool first, bool second) = 0;
    virtual void SetData(const void* data, std::size_t length, bool notify) = 0;
    virtual void SetValue(bool notify, float value) = 0;
    /// True while MIDI learn is on and this parameter is the one selected for it.
    virtual bool IsSelectedForMidiAssignment() const { return false; }
    /// Selects no parameter for MIDI learn.
    virtual void ClearMidiAssignmentSelection() {}
    /// The parameter's value mapping (range, curve, precisions); null when it has none.
    virtual const MappingTools::PotardMappingHolder* GetMapping() const { return nullptr; }
    /// The mapping record of GetMapping (a linear 0..1 curve without one).
    SValueMapping GetValueMapping() const;
    /// Whether a reset (double click) may set the parameter to its default.
    virtual bool IsResettable() const { return GetFlagC(); }
    /// Reports the parameter as the last one the user selected (a popup-menu click or not).
    virtual void SetLastSelected(bool popupClick, bool second) { SelectForAssignment(popupClick, second); }
    /// True while the plug-in is busy (a view rebuilt, a state restored).
    virtual bool IsControllerBusy() const { return false; }
    /// The preset manager's state number; 0 without a preset manager.
    virtual int GetPresetManagerState() const { return 0; }

    /// Offers a widget's mouse-down to the parameter before the widget acts on it. While an
    /// assignment mode (MIDI learn, mapping, macro, transfer) shows on the widget, the click selects
    /// this parameter for it (a popup click, the right button, asks to remove its assignment) and
    /// is taken: the answer is true and the widget does nothing else with the click.
    virtual bool InterceptMouseDown(bool popupClick, bool second);
    /// Whether a widget keeps an intercepted click to itself (a combo box then stays closed).
    virtual bool KeepsInterceptedClick() const { return true; }
    /// Whether the controller is bound to a parameter.
    virtual bool IsValid() const { return mParamId != 0xFFFFFFFFu; }
    /// Whether the parameter belongs to what a preset or the host's state keeps (parameters
    /// marked not to set the preset modified and kept in neither do not).
    virtual bool IsPresetRelevant() const { return true; }
    /// Whether the parameter is the host's bypass switch.
    virtual bool IsBypass() const { return false; }
    /// Whether the parameter holds a block of data rather than a number.
    virtual bool IsDataParameter() const { return GetDataSize() > 0; }

    uint32_t GetParamId() const { return mParamId; }
    void SetParamId(uint32_t paramId) { mParamId = paramId; }

    /// The assignment overlay of the widget entry this controller belongs to (not owned); set by
    /// MidiAssignable::SetParamController, null until then.
    MidiAssignable* mMidiAssignable = nullptr;

protected:
    /// The parameter followed (0xFFFFFFFF: none).
    uint32_t mParamId;
};

/// The normalised value a widget writes for item `index` of `count`: index / (count - 1), the
/// index kept within the items; 0 for a list of one item or none.
inline float DiscreteIndexToValue(long long index, int count)
{
    if (count < 2)
        return 0.0f;
    const long long last = count - 1;
    const long long kept = index < 0 ? 0 : (index > last ? last : index);
    return static_cast<float>(kept) / static_cast<float>(last);
}

/// The item a normalised value selects among `count` items: trunc(value x count), kept within
/// the items; 0 for no items. NaN and values out of [0, 1] land on the nearest end. The one rule
/// of widgets and parameter actions alike.
inline int DiscreteValueToIndex(float value, int count)
{
    if (count < 1)
        return 0;
    const float scaled = static_cast<float>(count) * value;
    if (!(scaled >= 0.0f))
        return 0;
    if (scaled >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<int>(scaled);
}

inline int IParameterController::GetDiscreteIndex() const
{
    return DiscreteValueToIndex(GetValue(), GetNbDiscreteValues());
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
