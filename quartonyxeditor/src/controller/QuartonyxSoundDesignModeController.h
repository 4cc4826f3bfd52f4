#pragma once
// The synthesizer's sound-designer mode: the library's mode controller with the product's
// guideline rules in every validation and its content tools, and the window whose tab control
// adds the "Quartonyx" page of those tools.

#include "controller/QuartonyxSoundDesignTools.h"

#include "sounddesign/SoundDesignToolHost.h"
#include "sounddesign/SoundDesignerModeController.h"
#include "sounddesign/SoundDesignerWindow.h"

#include <memory>
#include <mutex>
#include <string>

namespace Korvane::QuartonyxEditor
{
class QuartonyxSoundDesignModeController : public JuceKorvaneLib::SoundDesignManager::SoundDesignerModeController
{
public:
    using SoundDesignerModeController::SoundDesignerModeController;
    /// Stops a running task first: the product's tools use this class's members. An exchange
    /// with the synthesizer under way ("1: Parse And Update") ends at its next packet or wait,
    /// so the window closes without waiting for a slow synthesizer.
    ~QuartonyxSoundDesignModeController() override;

    /// The product's guideline rules (code 15) for a preset of the synthesizer.
    void CheckPresetForProduct(JuceKorvaneLib::PresetCheckResultContainer& errors,
                               JuceKorvaneLib::PresetCheckResultContainer& warnings, const PresetData& preset,
                               int presetIndex) override;

    /// Runs one of the content tools on this controller, as a task (see RunTask).
    void RunTool(const std::function<void(QuartonyxSoundDesignTools&)>& tool, bool inThread);

    // The content tools under the controller's names; each runs in the calling task.
    void CreateReferenceTable() { Tools().CreateReferenceTable(); }
    void SetRevisionFromReferenceTable(const std::string& path) { Tools().SetRevisionFromReferenceTable(path); }
    void ExportModSourcesUsage() { Tools().ExportModSourcesUsage(); }
    void ExportPresetListToCsv() { Tools().ExportPresetListToCsv(); }
    void ExportCurrentProjectToCsv() { Tools().ExportCurrentProjectToCsv(); }
    void CreateProjectFromBank(const std::string& csvPath) { Tools().CreateProjectFromBank(csvPath); }
    void AddCurrentProjectToBank(const std::string& bankName) { Tools().AddCurrentProjectToBank(bankName); }
    void ClearCustomFxPresetsOfProject() { Tools().ClearCustomFxPresetsOfProject(); }
    void ResetProjectInstrumentVersion() { Tools().ResetProjectInstrumentVersion(); }
    void ParseAndUpdateFromHardware() { Tools().ParseAndUpdateFromHardware(); }
    void UpdateBankName(const std::string& bankName) { Tools().UpdateBankName(bankName); }
    void UnfavoritePresets() { Tools().UnfavoritePresets(); }
    void ResetControllerValues() { Tools().ResetControllerValues(); }
    void ResetInstrumentVersion() { Tools().ResetInstrumentVersion(); }

    /// Replaces the exchange with the synthesizer of "1: Parse And Update" (tests); empty: the
    /// edit buffer of the product browser's synthesizer.
    void SetHardwareExchange(QuartonyxSoundDesignTools::HardwareExchange exchange) { mExchange = std::move(exchange); }

protected:
    /// The cancel button or the close: the running tool's exchange with the synthesizer ends at
    /// its next packet or wait, as the close's does.
    void OnCancelRequested() override;

private:
    /// The tools with the stop of the task that runs them (none outside a task).
    QuartonyxSoundDesignTools Tools();
    /// A fresh stop for the task starting on this thread, already requested when the task was
    /// cancelled before it got it.
    std::shared_ptr<TransferStop> BeginTaskStop();
    void EndTaskStop(const std::shared_ptr<TransferStop>& stop);

    JuceKorvaneLib::SoundDesignManager::ControllerToolHost mHost {*this};
    QuartonyxSoundDesignTools::HardwareExchange mExchange;
    /// The stop of the running task's exchanges with the synthesizer: requested by a cancel or
    /// the close, and new for every task (a requested stop stays requested).
    std::mutex mTaskStopLock;
    std::shared_ptr<TransferStop> mTaskStop;  ///< under mTaskStopLock
};

/// The generic tab control with the page "Quartonyx" after the generic pages.
class QuartonyxSoundDesignerTab : public JuceKorvaneLib::SoundDesignManager::Tab
{
public:
    QuartonyxSoundDesignerTab(QuartonyxSoundDesignModeController& controller,
                              JuceKorvaneLib::SoundDesignManager::ToolbarSoundDesigner* toolbar, float width, float height);
};

class QuartonyxSoundDesignerWindow : public JuceKorvaneLib::SoundDesignManager::SoundDesignerWindow
{
public:
    using SoundDesignerWindow::SoundDesignerWindow;

protected:
    std::unique_ptr<JuceKorvaneLib::SoundDesignManager::SoundDesignerModeController> CreateController() override;
    /// Throws std::bad_cast when the controller is not the product's.
    std::unique_ptr<JuceKorvaneLib::SoundDesignManager::Tab> CreateTab() override;
};
} // namespace Korvane::QuartonyxEditor
