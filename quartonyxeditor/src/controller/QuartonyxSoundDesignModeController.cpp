#include "controller/QuartonyxSoundDesignModeController.h"

#include "controller/QuartonyxProductChecks.h"
#include "controller/TabQuartonyx.h"

#include <typeinfo>

namespace Korvane::QuartonyxEditor
{
QuartonyxSoundDesignModeController::~QuartonyxSoundDesignModeController()
{
    // The cancel (OnCancelRequested) ends the running tool's exchange; then the task is joined.
    StopTask();
}

void QuartonyxSoundDesignModeController::OnCancelRequested()
{
    std::shared_ptr<TransferStop> stop;
    {
        std::lock_guard<std::mutex> lock(mTaskStopLock);
        stop = mTaskStop;
    }
    // Requested outside the lock: the request wakes the exchange's waits.
    if (stop != nullptr)
        stop->Request();
}

std::shared_ptr<TransferStop> QuartonyxSoundDesignModeController::BeginTaskStop()
{
    auto stop = std::make_shared<TransferStop>();
    {
        std::lock_guard<std::mutex> lock(mTaskStopLock);
        mTaskStop = stop;
    }
    // A cancel that came before the stop was published found none to request; the state it set
    // before looking is seen here.
    if (IsCancelRequested())
        stop->Request();
    return stop;
}

void QuartonyxSoundDesignModeController::EndTaskStop(const std::shared_ptr<TransferStop>& stop)
{
    std::lock_guard<std::mutex> lock(mTaskStopLock);
    if (mTaskStop == stop)
        mTaskStop.reset();
}

void QuartonyxSoundDesignModeController::CheckPresetForProduct(JuceKorvaneLib::PresetCheckResultContainer& errors,
                                                               JuceKorvaneLib::PresetCheckResultContainer& warnings,
                                                               const PresetData& preset, int presetIndex)
{
    QuartonyxEditor::CheckPresetForProduct(errors, warnings, preset, presetIndex);
}

QuartonyxSoundDesignTools QuartonyxSoundDesignModeController::Tools()
{
    std::lock_guard<std::mutex> lock(mTaskStopLock);
    // The running task holds its stop until it ends.
    return QuartonyxSoundDesignTools(mHost, mExchange, mTaskStop.get());
}

void QuartonyxSoundDesignModeController::RunTool(const std::function<void(QuartonyxSoundDesignTools&)>& tool, bool inThread)
{
    RunTask(
        [this, tool] {
            struct TaskStop
            {
                QuartonyxSoundDesignModeController& controller;
                std::shared_ptr<TransferStop> stop;
                ~TaskStop() { controller.EndTaskStop(stop); }
            } taskStop {*this, BeginTaskStop()};
            QuartonyxSoundDesignTools tools(mHost, mExchange, taskStop.stop.get());
            tool(tools);
        },
        inThread);
}

QuartonyxSoundDesignerTab::QuartonyxSoundDesignerTab(QuartonyxSoundDesignModeController& controller,
                                                     JuceKorvaneLib::SoundDesignManager::ToolbarSoundDesigner* toolbar, float width, float height)
    : Tab(&controller, toolbar, width, height)
{
    QuartonyxSoundDesignModeController* product = &controller;
    AddPage("Quartonyx", new TabQuartonyx([product](TabQuartonyx::Tool tool, bool inThread) {
                product->RunTool(tool, inThread);
            }));
}

std::unique_ptr<JuceKorvaneLib::SoundDesignManager::SoundDesignerModeController> QuartonyxSoundDesignerWindow::CreateController()
{
    return std::make_unique<QuartonyxSoundDesignModeController>(mPresetManager, JuceKorvaneLib::SoundDesignManager::SoundDesignerModeController::kProductInstrumentId);
}

std::unique_ptr<JuceKorvaneLib::SoundDesignManager::Tab> QuartonyxSoundDesignerWindow::CreateTab()
{
    auto& controller = dynamic_cast<QuartonyxSoundDesignModeController&>(*mController);
    return std::make_unique<QuartonyxSoundDesignerTab>(controller, mToolbar.get(), mWidth, mHeight);
}
} // namespace Korvane::QuartonyxEditor
