// The controller's answers to NKS-aware hosts (parameter pages and descriptions) and the
// developer's NKS2 export of the same structure.

#include "VST3/BaseController.h"

#include "GUI/Nks2ExportMenu.h"
#include "Params/InstrumentTable.h"
#include "Params/ParamDescriptor.h"
#include "VST3/NksMetadata.h"

#include <CLog.h>
#include <PathFunctions.h>

#include <fstream>

namespace Korvane::WrapperLib
{
namespace
{
/// The knob controllers of the small controller keyboard, in page order.
constexpr std::array<int32_t, 8> kKnobControllers {74, 71, 76, 77, 93, 18, 19, 16};
constexpr const char* kKnobModel = "Pellorn 3";
} // namespace

std::vector<std::pair<int32_t, std::string>> BaseController::GetControllerKnobParams() const
{
    std::vector<std::pair<int32_t, std::string>> knobs;
    const JuceKorvaneLib::MidiConfigKey factory {kKnobModel, true};
    const JuceKorvaneLib::MidiConfigKey user {kKnobModel, false};
    const JuceKorvaneLib::MidiConfigKey* key = HasMIDIConfig(factory) ? &factory : HasMIDIConfig(user) ? &user : nullptr;
    if (key == nullptr)
        return knobs;
    const JuceKorvaneLib::MidiAssignmentConfig& config = GetMIDIConfig(*key);
    for (int32_t controller : kKnobControllers)
    {
        if (knobs.size() >= 8)
            break;
        int32_t paramId = -1, takeover = 0;
        float min = 0.0f, max = 1.0f;
        bool relative = false;
        config.FindCCAssignment(controller, 0, paramId, min, max, relative, takeover);
        if (config.ccAssignments.count(JuceKorvaneLib::MidiAssignmentConfig::CCKey(controller, 0)) == 0)
            continue;
        const ParamDescriptor& d = GetParamDescriptor(static_cast<uint32_t>(paramId));
        knobs.emplace_back(paramId, d.mShortDisplayName.empty() ? d.mDisplayName : d.mShortDisplayName);
    }
    return knobs;
}

int32_t BaseController::GetNKSMetadata(Steinberg::IBStream* stream) const
{
    if (stream == nullptr)
        return 1;
    const std::vector<NksPage> pages = BuildNksPages(GetControllerKnobParams(), BuildParameterGroups(*this));
    const std::map<uint32_t, NksParamInfo> infos = BuildNksParamInfos(
        GetHostParameterCount(), [this](uint32_t i) -> const ParamDescriptor& { return GetParamDescriptor(i); });
    std::string encoded;
    if (!EncodeNksMetadata(pages, infos, encoded))
        return 1;
    Steinberg::int32 written = 0;
    if (stream->write(encoded.data(), static_cast<Steinberg::int32>(encoded.size()), &written) != Steinberg::kResultOk
        || written != static_cast<Steinberg::int32>(encoded.size()))
        return 1;
    return 0;
}

Steinberg::tresult PLUGIN_API BaseController::getMetadata(Steinberg::IBStream* stream)
{
    try
    {
        return GetNKSMetadata(stream) == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "NKS metadata failed: ", e.what());
        return Steinberg::kResultFalse;
    }
}

bool BaseController::ExportNKS2(const std::string& path, bool showMenu)
{
    std::string target = path;
    if (target.empty())
    {
        // Files on the user's desktop are a developer's tool.
        if (!IsDeveloperMode())
        {
            KLOG("gui", kLogInfo, "The NKS2 text is exported to the desktop in developer mode only.");
            return false;
        }
        std::string desktop;
        if (!GetSpecialFolder(kFolderDesktop, desktop))
            return false;
        const uint32_t instrument = mSlots[0].mInstrumentId;
        const std::string name = instrument < 102 ? GetInstrumentTableName(instrument) : std::string();
        target = desktop + "/" + name + "_NKS2.txt";
    }
    Nks2ExportMenu menu;
    std::ofstream out(target, std::ios::trunc);
    const bool open = out.is_open();
    if (open)
        WriteNks2Export(out, GetControllerKnobParams(), BuildParameterGroups(*this), menu);
    else
        KLOG("gui", kLogError, "The NKS2 text could not be written to ", target);
    if (showMenu)
        menu.Show(); // shown also when the file did not open (then empty)
    return open && out.good();
}
} // namespace Korvane::WrapperLib
