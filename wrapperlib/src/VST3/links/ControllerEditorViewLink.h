#pragma once
// The controller's side of its editor view: what EditorViewHost asks, answered by the
// controller's operations and the GUI it owns. Private to the controller's sources.

#include "VST3/links/ControllerLinks.h"
#include "VST3/collaborators/ControllerEditorView.h"

namespace Korvane::WrapperLib
{
class BaseController::Links::EditorViewLink final : public EditorViewHost
{
public:
    EditorViewLink(BaseController& controller, ControllerGuiState& gui)
        : mController(controller), mGui(gui)
    {
    }

    bool HasGui() const override;
    void LinkBuilder(JucedBaseView* view) override;
    void ShowRoot(JucedBaseView& view, JuceKorvaneLib::RendererRequest preferred,
                  std::function<void(JuceKorvaneLib::RendererRequest)> chosen) override;
    void ResizeRoot() override;
    void DetachRoot() override;
    void FitGuiToScreen() override;
    bool LoadGui(bool check) override;
    JucedBaseView* NewView() override;
    const std::string& GetVersionError() const override;
    bool SetGuiVisible(bool visible) override;
    void StartEditorFocus() override;
    void StopEditorFocus() override;
    void MarkMainGuiReloading() override;
    bool IsAnyGuiReloading() const override;
    void EndMainGuiReloading() override;
    bool CallOnMessageThread(const std::function<void()>& call) override;

    std::unique_ptr<JuceKorvaneLib::Performance::ScopedTimer> TimeStep(const std::string& name) override;
    bool MeasuresPerformance() const override;
    void NoteNamedValue(const char* name, const char* unit, float value) override;
    std::string GetPreferenceText(const std::string& name) const override;
    void StorePreferenceText(const std::string& name, const std::string& text) override;
    std::optional<float> GetPreferenceValue(const std::string& name) const override;
    void RefreshSlotParams(uint32_t slot, int32_t origin) override;
    bool IsVst2NksHost() override;
    std::unique_ptr<BaseController::NKSColorUpdaterTimer> NewColourUpdater() override;
    bool IsSampleRateSupported() const override;
    void ShowSampleRateWarning() override;
    std::optional<uint32_t> GetReservedParamId(uint32_t slot, const std::string& name) const override;
    uint32_t GetProductParamId(std::size_t index, uint32_t slot) const override;
    bool SetParamValue(uint32_t origin, uint32_t id, float value) override;

private:
    BaseController& mController;
    ControllerGuiState& mGui;
};
} // namespace Korvane::WrapperLib
