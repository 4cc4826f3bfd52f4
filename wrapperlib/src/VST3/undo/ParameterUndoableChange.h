#pragma once
// One parameter's old and new value in the undo history.

#include "VST3/undo/UndoableChange.h"

namespace Korvane::WrapperLib
{
class BaseController;

/// Undo and redo set the value through the controller with its own origin, wrapped in an edit,
/// and give the preset's modified flag back as it was before or after the edit (the listeners
/// told, so that the toolbar's mark follows).
class ParameterUndoableChange : public UndoableChange
{
public:
    ParameterUndoableChange(uint32_t id, const ParamValue& oldValue, const ParamValue& newValue,
                            BaseController* controller);
    bool Redo() override;
    bool Undo() override;
    /// Takes over a later change of the same parameter (keeping the first old value).
    bool MergeWith(const UndoableChange* next) override;
    bool IsNoOp() const override { return mOldValue == mNewValue; }
    bool GetStepValue(bool undo, uint32_t& id, ParamValue& value) const override;
    /// A change made for another edit of the same step (a layer a link moved with it): it
    /// adds nothing to the step's name, which the edit gives, until a change of its own joins it.
    void NameByItsEdit();

    uint32_t GetId() const { return mId; }
    const ParamValue& GetOldValue() const { return mOldValue; }
    const ParamValue& GetNewValue() const { return mNewValue; }

private:
    bool Apply(const ParamValue& value, bool modified);
    void BuildDescription();
    std::string ValueText(const ParamValue& value) const;

    uint32_t mId;
    ParamValue mOldValue;
    ParamValue mNewValue;
    BaseController* mController;
    bool mModifiedBefore = false;
    bool mModifiedAfter = true;
    bool mNamed = true;
};
} // namespace Korvane::WrapperLib
