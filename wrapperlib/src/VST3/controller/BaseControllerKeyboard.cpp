// BaseController: the controller keyboard beside the synthesizer: its own MIDI output manager on
// its own port, the choice of its definition, the likes it makes and the editor's mirror of its
// screen.

#include "VST3/controller/BaseController.h"

#include "Midi/ControllerModels.h"
#include "Midi/KeyboardOutputMidiManager.h"
#include "Params/BaseParameter.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/collaborators/ParamEditPath.h"
#include "VST3/keyboard/KeyboardBrowsing.h"
#include "VST3/keyboard/PresetBrowsing.h"
#include "VST3/keyboard/ReservedReactionState.h"

#include <CLog.h>

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kKeyboardPreference = "MidiController";
} // namespace

/// The controller as the keyboard's output manager sees it.
class KeyboardOutputOwner final : public IOutputMidiOwner
{
public:
    explicit KeyboardOutputOwner(BaseController& controller) : mController(controller) {}
    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override { return mController.GetParamDescriptor(id); }
    ParamInterface* AddParamListener(uint32_t id, IParamListener* listener) override
    {
        return mController.AddParamListener(id, listener);
    }
    ParamInterface* GetParamInterface(uint32_t id) override { return mController.FindParamInterface(id); }
    bool IsApplyingHostEdit(uint32_t id) const override { return mController.GetEditPath().IsApplyingHostEdit(id); }
    std::string GetMidiControllerPreference() const override
    {
        const auto& settings = mController.GetSettings();
        const auto found = settings.find(kKeyboardPreference);
        return found != settings.end() ? found->second : std::string();
    }
    /// The keyboard output hears of the change once the definition is current (the selection
    /// callback); nothing here.
    void MidiControllerChanged(const std::string&) override {}

private:
    BaseController& mController;
};

void BaseController::CreateOutputMidiManager()
{
    // The old manager's send thread is joined before the new one starts.
    mKeyboardOutput.Replace(nullptr);
    IOutputMidiOwner* owner = mKeyboardOutput.Owner([this] { return std::make_unique<KeyboardOutputOwner>(*this); });
    mKeyboardOutput.Replace(std::make_unique<KeyboardOutputMidiManager>(owner, [this](const std::string& name) {
        // A selection during initialise is taken up by the start-up's own calls.
        if (!mLifecycle.IsTerminating())
            OnMidiControllerChanged(name);
    }));
}

bool BaseController::ControllerDisplaysValues() const
{
    return (GetControllerCapabilities() & ControllerModels::kFlagDisplayValues) != 0;
}

// Points the preset browser's keyboard output at the current hardware output manager.
void BaseController::BindBrowserToKeyboard()
{
    if (mPresetManager == nullptr)
        return;
    if (JuceKorvaneLib::PresetBrowserController* browser = mPresetManager->FindPresetBrowserController())
    {
        browser->GetHooks().mGetHardwareOutput = [this]() -> JuceKorvaneLib::IBrowserHardwareOutput* {
            return mOutputHWManager.get();
        };
        // A keyboard's step taken while the start's library pass ran acts once the rows are there.
        browser->GetHooks().mOnLibraryReady = [this] { mKeyboard->OnLibraryReady(); };
    }
}

// The keyboard's definition changed (its port is open): stores its name as the preference
// "MidiController", ends the browser's keyboard browsing, and has the keyboard output build
// the SysEx component tree of the keyboard and show the current preset.
void BaseController::OnMidiControllerChanged(const std::string& name)
{
    mSettings[kKeyboardPreference] = name;
    if (mPresetManager != nullptr)
    {
        JuceKorvaneLib::PresetBrowserController* browser = mPresetManager->FindPresetBrowserController();
        if (browser == nullptr)
        {
            KLOG("controllers", kLogError, "OnMidiControllerChanged: ", PresetBrowsing::kNoBrowserText);
            return;
        }
        if (auto* browsing = browser->GetKeyboardBrowsingState())
        {
            browsing->mSelection = -1;
            browser->CloseKeyboardBrowsingState();
        }
    }
    if (mOutputHWManager == nullptr)
        return;
    BindBrowserToKeyboard();
    mOutputHWManager->BuildSysexBrowser(name);
    if (!name.empty() && mPresetManager != nullptr && !mLifecycle.IsInitializing())
    {
        mOutputHWManager->OnPresetChanged(mPresetManager->GetCurrentPreset(), true);
        mOutputHWManager->UpdateUndoRedoLeds();
    }
}

// ----- The keyboard's MIDI output -----

KeyboardMidiOutput::KeyboardMidiOutput(std::function<OutputMidiManager*()> productOutput)
    : mProductOutput(std::move(productOutput))
{
}

KeyboardMidiOutput::~KeyboardMidiOutput() = default;

void KeyboardMidiOutput::Replace(std::unique_ptr<OutputMidiManager> manager)
{
    mManager = std::move(manager);
}

IOutputMidiOwner* KeyboardMidiOutput::Owner(const std::function<std::unique_ptr<IOutputMidiOwner>()>& make)
{
    if (mOwner == nullptr)
        mOwner = make();
    return mOwner.get();
}

// The output manager that holds the keyboard's definition: the keyboard's own, else the
// product's.
OutputMidiManager* KeyboardMidiOutput::Current() const
{
    if (mManager != nullptr)
        return mManager.get();
    return mProductOutput();
}

bool KeyboardMidiOutput::HasPort() const
{
    const OutputMidiManager* keyboard = Current();
    return keyboard != nullptr && (!keyboard->GetCurrentInputName().empty() || !keyboard->GetCurrentOutputName().empty());
}

std::string KeyboardMidiOutput::GetCurrentName() const
{
    const OutputMidiManager* keyboard = Current();
    return keyboard != nullptr ? keyboard->GetCurrentControllerName() : std::string();
}

uint64_t KeyboardMidiOutput::GetCurrentCapabilities() const
{
    const OutputMidiManager* keyboard = Current();
    if (keyboard == nullptr)
        return 0;
    return keyboard->FindController(keyboard->GetCurrentControllerName()).mFlags & 0xFFFFu;
}

void KeyboardMidiOutput::Select(const std::string& name)
{
    if (OutputMidiManager* keyboard = Current())
        keyboard->SelectController(name);
}

bool KeyboardMidiOutput::SelectByInputName(const std::string& inputName)
{
    OutputMidiManager* keyboard = Current();
    return keyboard != nullptr && keyboard->SelectControllerByInputName(inputName);
}

void KeyboardMidiOutput::SendCurrentValues()
{
    if (OutputMidiManager* keyboard = Current())
        keyboard->SendCurrentValues();
}

std::pair<std::string, std::string> KeyboardMidiOutput::GetPortNames() const
{
    const OutputMidiManager* keyboard = Current();
    if (keyboard == nullptr)
        return {};
    // No second name without a first.
    std::string first = keyboard->GetFirstPortName();
    if (first.empty())
        return {};
    return {std::move(first), keyboard->GetSecondPortName()};
}

std::optional<KeyboardMidiOutput::PortChoices> KeyboardMidiOutput::GetPortChoices() const
{
    const OutputMidiManager* keyboard = Current();
    if (keyboard == nullptr)
        return std::nullopt;
    return PortChoices {keyboard->GetExcludedMidiInputs(), keyboard->GetExcludedMidiOutputs(),
                        keyboard->GetEnableMidiOutput(), keyboard->GetOpenAllPorts()};
}

ProcessingMidiOutput* KeyboardMidiOutput::ForProcessing() const
{
    return mProductOutput();
}

std::vector<std::string> KeyboardMidiOutput::LoadDefinitions(const std::string& path,
                                                             const std::function<int32_t(const std::string&)>& resolver,
                                                             JuceKorvaneLib::MidiConfigManager& assignment)
{
    std::vector<std::string> connected;
    OutputMidiManager* output = mProductOutput();
    if (output != nullptr)
    {
        // A definitions file that does not read leaves the manager without definitions (the
        // loader logged why): the plug-in opens without them.
        try
        {
            output->LoadControllersFile(path, resolver);
        }
        catch (const std::exception& e)
        {
            KLOG("controllers", kLogError, "The MIDI controller definitions cannot be read: ", e.what());
        }
        output->MatchAssignmentConfig(assignment);
        output->RebuildParamLookup();
    }
    // The keyboard's own manager reads the same definitions; only keyboards count as connected
    // (the synthesizer's definition stays current on the product's manager).
    auto* keyboard = dynamic_cast<KeyboardOutputMidiManager*>(mManager.get());
    if (keyboard != nullptr && static_cast<OutputMidiManager*>(keyboard) != output)
    {
        // A definitions file the keyboard's manager cannot read leaves it without keyboards; the
        // synthesizer's manager reports the file's faults.
        try
        {
            keyboard->LoadControllersFile(path, resolver);
            keyboard->MatchAssignmentConfig(assignment);
            keyboard->RebuildParamLookup();
            connected = keyboard->GetConnectedKeyboardNames();
        }
        catch (const std::exception& e)
        {
            KLOG("controllers", kLogError, "The controller keyboards' definitions cannot be read: ", e.what());
        }
    }
    else if (output != nullptr)
        output->GetConnectedControllerNames(connected);
    return connected;
}

void KeyboardMidiOutput::StopSending()
{
    OutputMidiManager* productOutput = mProductOutput();
    if (productOutput != nullptr)
    {
        productOutput->CloseAndStopListening();
        productOutput->StopSendThread();
    }
    if (mManager != nullptr && mManager.get() != productOutput)
    {
        mManager->CloseAndStopListening();
        mManager->StopSendThread();
    }
}
} // namespace Korvane::WrapperLib
