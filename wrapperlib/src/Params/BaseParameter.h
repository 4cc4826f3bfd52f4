#pragma once
// State and listener handling shared by the parameter objects.

#include "Params/ParamInterface.h"
#include "Params/ParamListenerRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::WrapperLib
{

/// Notify modes of BaseParameter::SetValue.
enum ParamNotifyMode : uint8_t
{
    kNeverNotify = 0,
    kAlwaysNotify = 1,
    kNotifyIfPending = 2
};

/// Origin code of a notification without a stored change.
constexpr int kOriginNotifyOnly = 6;
/// Origin code of a value the processor reported.
constexpr int kOriginFromProcessor = 3;

/// The common state of a parameter object, and the operations on listener registries.
class BaseParameter : public ParamInterface
{
public:
    /// `itemList` may be null (no items); it is not owned and must outlive the parameter.
    BaseParameter(uint32_t id, std::string name, bool isDiscrete, const std::vector<std::string>* itemList,
                  std::string unit, float defaultValue, ParamListenerRegistry* listeners);
    BaseParameter(const BaseParameter&) = default;
    BaseParameter& operator=(const BaseParameter&) = default;
    ~BaseParameter() override = default;

    const std::string& GetName() const override { return mName; }
    uint32_t GetId() const override { return mId; }
    float GetDefaultValue() const override { return mDefaultValue; }
    bool IsDiscrete() const override { return mIsDiscrete; }
    std::size_t GetNbItems() const override { return mItemList->size(); }
    void SetName(std::string name) override { mName = std::move(name); }
    void SetDefaultValue(float value) override { mDefaultValue = value; }
    void Notify(const ParamValue& value, int origin) override;

    /// Gives a new parameter its initial value (a copy, which may be data) and applies it with
    /// origin 2; no listener is told and no change is pending afterwards.
    void InitializeValue(const ParamValue& value);
    /// Stores the value (moved in), applies it, and notifies per `notifyMode` (ParamNotifyMode).
    void SetValue(ParamValue&& value, int origin, uint8_t notifyMode);

    const std::string& GetUnit() const { return mUnit; }
    void SetUnit(std::string unit) { mUnit = std::move(unit); }
    const std::vector<std::string>& GetItems() const { return *mItemList; }
    bool IsChangePending() const { return mChangePending; }
    /// Clears the mark of a change that listeners have not been told about.
    void ClearChangePending() { mChangePending = false; }
    /// Set once a value was given to the parameter from outside (preset, state, controller).
    bool IsValueSet() const { return mValueSet; }
    void SetValueSet(bool set) { mValueSet = set; }
    /// For parameters that are re-announced only when marked: whether this one is.
    bool HasLoadMark() const { return mLoadMark; }
    void SetLoadMark(bool mark) { mLoadMark = mark; }

    // ----- Registry operations -----

    /// Calls every listener registered for the id in the live set of its slot, each once per
    /// registration, in registration order. A listener removed or destroyed during the pass is
    /// not called afterwards. An exception from a listener is logged, the other listeners are
    /// still called, and the first exception is rethrown at the end.
    static void NotifyListeners(ParamListenerRegistry* registry, uint32_t id, const ParamValue& value, int origin);
    /// Registers a listener for an id in the live set of its slot, or in the preset-loading set;
    /// records the registry in the listener. False for an id of a slot the registry lacks.
    static bool AddListener(ParamListenerRegistry* registry, uint32_t id, IParamListener* listener,
                            bool presetLoading);
    /// Removes every registration (id -> listener) from the live set of the slot, else from the
    /// loading set; logs a warning when there was none (silent after ClearAllListeners). The
    /// listener keeps its record of the id while the other set still holds it.
    static void RemoveListener(ParamListenerRegistry* registry, uint32_t id, IParamListener* listener);
    /// Detaches and removes every registration, then marks the registry cleared.
    static void ClearAllListeners(ParamListenerRegistry* registry);
    /// Removes the registrations of one slot's live or loading set; the listeners forget the ids
    /// they are no longer registered for.
    static void ClearSlotListeners(ParamListenerRegistry* registry, uint32_t slot, bool presetLoading);

protected:
    mutable ParamValue mValue;
    std::string mName;
    std::string mUnit;
    const std::vector<std::string>* mItemList;
    ParamListenerRegistry* mListeners;
    uint32_t mId;
    float mDefaultValue;
    int32_t mSpare = -1;
    bool mIsDiscrete;
    bool mChangePending = false;
    bool mValueSet = false;
    bool mLoadMark = false;
};

} // namespace Korvane::WrapperLib
