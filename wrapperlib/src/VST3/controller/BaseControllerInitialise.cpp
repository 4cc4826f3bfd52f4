// BaseController: the late step of initialise that joins the instance to its MIDI controller
// keyboard: the stored MIDI configurations, the controller definitions of the controllers XML and
// the choice of the controller keyboard (the session data: SessionData.h).

#include "VST3/controller/BaseController.h"

#include "Midi/OutputMidiManager.h"
#include "Params/ParamDescriptor.h"
#include "VST3/keyboard/MidiControllerChoice.h"

#include <CLog.h>
#include <PathFunctions.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kMidiControllerParam = "MIDI Controller";
constexpr const char* kMidiControllerPreference = "MidiController";
// The factory MIDI configurations of the controller keyboards, beside their definitions.
constexpr const char* kKeyboardConfigsFile = "keyboards.prefmidi.xml";
} // namespace

// Initialise's MIDI step: the factory MIDI configurations (the keyboards' among them) and the
// user's, then, with a controllers XML, its layouts (and the user's controllers file), the
// output manager's definitions, the controller keyboard choice and the preset browser's first
// set-up.
void BaseController::SetUpMidiControllers()
{
    mChosenMidiController.clear();
    const ParamNameToIdFunction nameToId = GetFunParamNameToId(0);
    const JuceKorvaneLib::ParamNameResolver resolver = [nameToId](const std::string& name) {
        return static_cast<int32_t>(nameToId(name));
    };
    // Every factory configuration is in place before the user's file selects one (its default
    // configuration): the factory file's, then the controller keyboards' own, which lie beside
    // their definitions and name parameters (read with the resolver). A keyboard model's
    // configuration is the keyboards file's on every road, also when the user's file names it.
    std::error_code missing;
    const std::string factoryFile = GetFactoryMIDIConfigFilePath();
    if (std::filesystem::exists(factoryFile, missing))
        LoadMIDIConfigs(factoryFile, true);
    const std::string keyboardConfigs =
        mControllersXML.empty() ? std::string() : GetParentFolder(mControllersXML) + "/" + kKeyboardConfigsFile;
    if (!keyboardConfigs.empty() && std::filesystem::exists(keyboardConfigs, missing))
        LoadMIDIConfigs(keyboardConfigs, false, resolver, false);
    LoadMIDIConfigFiles(false);
    if (mControllersXML.empty())
        return;

    LoadFallbackMIDIConfigs(mControllersXML, resolver, false);
    LoadUserMIDILayouts(resolver);

    const std::vector<std::string> connected = mKeyboardOutput.LoadDefinitions(mControllersXML, resolver, *this);
    const std::string current = mKeyboardOutput.GetCurrentName();
    bool selected = false;
    if (const auto id = GetReservedParamId(0, kMidiControllerParam); id && FindParamInterface(*id) != nullptr)
    {
        std::string remembered;
        mSlots[0].mPreferences.GetString(kMidiControllerPreference, remembered);
        mChosenMidiController = ChooseMidiController(connected, remembered, current);
        const std::vector<std::string>& items = GetParamDescriptor(*id).GetItems();
        const auto found = std::find(items.begin(), items.end(), mChosenMidiController);
        if (found != items.end())
        {
            const auto position = static_cast<float>(found - items.begin());
            SetParamValue(kOriginController, *id, items.size() > 1 ? position / static_cast<float>(items.size() - 1) : 0.0f);
            SelectControllerConfig(mChosenMidiController);
            selected = true;
        }
    }
    else if (!connected.empty())
    {
        // Without a controller choice among its parameters the product plays an attached
        // keyboard with the keyboard's own factory layout.
        std::string remembered;
        mSlots[0].mPreferences.GetString(kMidiControllerPreference, remembered);
        mChosenMidiController = ChooseMidiController(connected, remembered, current);
        SelectControllerConfig(mChosenMidiController);
        selected = true;
    }
    // Without a controller choice of its own (or one that lists the keyboard found) the instance
    // still starts with a configuration: the one remembered for, or made for, that keyboard.
    if (!selected && GetCurrentMIDIConfigName().empty())
        SelectControllerConfig(ChooseMidiController(connected, std::string(), current));

    // A product may make its browser later (without a GUI description there is none yet).
    if (mPresetManager != nullptr && mPresetManager->FindPresetBrowserController() != nullptr)
        mPresetManager->InitBrowser();
    else
        KLOG("init", kLogError, "No preset browser controller to set up after the MIDI controllers");
}
} // namespace Korvane::WrapperLib
