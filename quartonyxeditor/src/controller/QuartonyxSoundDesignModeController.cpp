#include "controller/QuartonyxSoundDesignModeController.h"

#include "controller/QuartonyxProductChecks.h"
#include "controller/TabQuartonyx.h"

#include <typeinfo>

namespace Korvane::QuartonyxEditor
{
QuartonyxSoundDesignModeController::~QuartonyxSoundDesignModeController()
{
    mExchangeStop.Request();
    StopTask();
}

void QuartonyxSoundDesignModeController::CheckPresetForProduct(JuceKorvaneLib::PresetCheckResultContainer& errors,
                                                               JuceKorvaneLib::PresetCheckResultContainer& warnings,
                                                               const PresetData& preset, int presetIndex)
{
    QuartonyxEditor::CheckPresetForProduct(errors, warnings, preset, presetIndex);
}

QuartonyxSoundDesignTools QuartonyxSoundDesignModeController::Tools()
{
    return QuartonyxSoundDesignTools(mHost, mExchange, &mExchangeStop);
}

void QuartonyxSoundDesignModeController::RunTool(const std::function<void(QuartonyxSoundDesignTools&)>& tool, bool inThread)
{
    RunTask(
        [this, tool] {
            QuartonyxSoundDesignTools tools = Tools();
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
