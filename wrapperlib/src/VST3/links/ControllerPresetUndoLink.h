#pragma once
// The controller's side of its preset undo: what PresetUndoHost asks. Private to the
// controller's sources.

#include "VST3/links/ControllerLinks.h"
#include "VST3/undo/ControllerPresetUndo.h"
#include "VST3/undo/UndoSystem.h"

namespace Korvane::WrapperLib
{
class BaseController::Links::PresetUndoLink final : public PresetUndoHost
{
public:
    explicit PresetUndoLink(BaseController& controller) : mController(controller) {}

    IPresetUndoHistory& GetUndoHistory() override { return mController.GetUndoSystemImpl(); }
    bool HasPresets() const override;
    JuceKorvaneLib::PresetDataId GetCurrentPresetId() const override;
    bool IsCurrentPresetModified() const override;
    void MarkCurrentPresetModified() override;
    bool LoadPresetAgain(const JuceKorvaneLib::PresetData& preset, bool modified) override;
    bool IsApplyingPresetData() const override { return mController.IsApplyingPresetData(); }
    bool IsRestoringState() const override { return mController.IsRestoringState(); }
    bool IsInitialized() const override { return mController.IsInitialized(); }
    JuceKorvaneLib::PresetData GetCurrentPresetData(int32_t part, int32_t slot) override
    {
        return mController.GetCurrentPresetData(part, slot);
    }
    void BeginParamEdit(uint32_t origin, uint32_t id) override { mController.BeginParamEdit(origin, id); }
    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override
    {
        return mController.SetParamValue(origin, id, value);
    }
    void EndParamEdit(uint32_t origin, uint32_t id) override { mController.EndParamEdit(origin, id); }

private:
    BaseController& mController;
};
} // namespace Korvane::WrapperLib
