// BaseController: loading an instrument's parameters into a part, into the current set or, while
// a preset loads in the background, into the set being loaded, with the part's processor, its
// host-controller bindings and its preferences.

#include "VST3/controller/BaseController.h"

#include "KorvaneProcessor/content/ContentLoader.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Midi/MidiConfigManager.h"
#include "Performance/ScopedTimer.h"
#include "Params/InstrumentParamDescArray.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "VST3/controller/BaseControllerMessageListener.h"
#include "VST3/keyboard/ReservedParamNames.h"

#include <CLog.h>
#include <PathFunctions.h>
#include <Resources.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace Korvane::WrapperLib
{
namespace
{
constexpr const char* kPrefMidiFile = "plugin.prefmidi.xml";

bool Opens(const std::string& path)
{
    return std::ifstream(path).is_open();
}

/// The parameter index that a MIDI definition assigns to a controller key (the first
/// configuration that assigns the key decides); -1 when none does.
int32_t DefinitionParamIndex(const JuceKorvaneLib::MidiConfigManager& definition, int32_t key)
{
    for (const JuceKorvaneLib::MidiAssignmentConfig& config : definition.GetConfigList())
    {
        int32_t index = -1;
        float min = 0.0f;
        float max = 1.0f;
        bool relative = false;
        int32_t takeover = 0;
        config.FindCCAssignment(key, 0, index, min, max, relative, takeover);
        if (index != -1)
            return index;
    }
    return -1;
}

/// The first controller key, in increasing order, that the instrument binds to `index`.
std::optional<int32_t> ControllerKeyOf(const ParameterDescriptors& descriptors, uint32_t index)
{
    for (const auto& [key, bound] : descriptors.mVst3ControllerParams)
        if (bound == index)
            return key;
    return std::nullopt;
}
} // namespace

// The maker's shared data folder (the program-data folder + "/Korvane/"), where installed
// instruments keep their own folders.
std::string BaseController::GetMakerFolder() const
{
    return Resources::GetInstance()->GetProgramDataFolder() + "/Korvane/";
}

// Puts an instance of `processor` (-1: none) into a main slot of the processor manager while
// the audio thread keeps off it, binding the slot's parameters to it when `bind` is set.
// False (logged) when it could not be placed; nothing without a processor manager.
bool BaseController::PutSlotProcessor(uint32_t slot, int32_t processor, uint32_t instrumentId, bool bind)
{
    if (mProcessors.Manager() == nullptr || slot >= mProcessors.Manager()->GetSlotCount())
        return false;
    // The audio thread uses the instance only while it holds the slot's word: a word not taken
    // in time (a block that does not end) leaves the slot's instance as it is.
    bool ok = false;
    const bool held = ScopedControllerSlotLock::Run(
        mProcessors.Manager()->GetLockWord(PlugInsManager::SlotList::kMain, slot), [&] {
            ProcessorSlot& record = mProcessors.Manager()->GetSlot(PlugInsManager::SlotList::kMain, slot);
            ok = mProcessors.Manager()->PutProcessorInstanceInSlot(record, processor, instrumentId);
            if (ok && bind && record.mHandler)
                ok = mProcessors.Manager()->BindSlotParams(record, slot, instrumentId);
        });
    if (!held)
        KLOG("process", kLogError, "Slot ", slot, " keeps its instance: the processor ", processor,
             " is not placed while a block holds the slot");
    else if (!ok)
        KLOG("process", kLogError, "The processor ", processor, " could not be placed in slot ", slot);
    return held && ok;
}

// The host MIDI controllers a part's instrument takes: its own controller parameters, or
// the parameter its MIDI definition assigns to the controller key of the main instrument's
// controller parameter.
void BaseController::BindVst3Controllers(SlotRecord& record, uint32_t slot, uint32_t id, const std::string& name)
{
    // The instrument's MIDI definition: the user's copy first, then the installed ones.
    JuceKorvaneLib::MidiConfigManager definition;
    const std::string maker = GetMakerFolder();
    const std::string candidates[] = {
        maker + name + "/tmp/" + kPrefMidiFile,
        maker + name + "/resources/" + kPrefMidiFile,
        maker + JuceKorvaneLib::GetInstrumentName(JuceKorvaneLib::kPresetPlayerInstrumentId, true) + "/resources/"
            + name + "/resources/" + kPrefMidiFile,
    };
    for (std::size_t i = 0; i < std::size(candidates); ++i)
        if (Opens(candidates[i]))
        {
            definition.LoadMIDIConfigs(candidates[i], i != 0);
            break;
        }

    const ParameterDescriptors* own = InstrumentParamDescArray::FindDescriptors(id);
    const ParameterDescriptors* main = InstrumentParamDescArray::FindDescriptors(mSlots[0].mInstrumentId);
    for (std::size_t i = 0; i < Vst3ControllerParamNames.size(); ++i)
    {
        uint32_t& binding = record.mVst3ControllerBindings[i];
        binding = kNoParamId;
        const char* controllerName = Vst3ControllerParamNames[i];
        if (own != nullptr)
            if (const auto index = own->FindParamId(controllerName))
            {
                if (!InternalParamIds::IsInternalParam(*index))
                    binding = InternalParamIds::MakeSlotId(*index, slot);
                continue;
            }
        // The main instrument takes this controller: the part's definition says which of the
        // part's parameters follows the same controller.
        if (main == nullptr)
            continue;
        const auto mainIndex = main->FindParamId(controllerName);
        if (!mainIndex || InternalParamIds::IsInternalParam(*mainIndex))
            continue;
        const auto key = ControllerKeyOf(*main, *mainIndex);
        if (!key)
            continue;
        const int32_t index = DefinitionParamIndex(definition, *key);
        if (index >= 0 && !InstrumentParamDescArray::GetDescriptorFromProxy(id, static_cast<uint32_t>(index), true))
            binding = InternalParamIds::MakeSlotId(static_cast<uint32_t>(index), slot);
    }
}

// A part's preferences: the instrument's own file in the user's folder, read from the
// installed instrument's "tmp" folder as long as the user has none.
void BaseController::PlaceSlotPreferences(SlotRecord& record, const std::string& name, const std::string& parameterFile)
{
    std::error_code error;
    const std::string instrumentFolder = GetMakerFolder() + name;
    if (std::filesystem::is_directory(instrumentFolder, error))
        record.mPreferences.SetFilePath(instrumentFolder + "/tmp", name);
    else
        record.mPreferences.SetFilePath(GetParentFolder(parameterFile), name);
}

// Loads instrument `id` (0: none) into a part: its parameters (into the set being loaded
// while a preset loads in the background), actions, mapping tables, preferences and
// processor. A parameter file that does not read leaves the slot as it was; the failure is
// logged and answered false. Preset loader's worker or message thread.
bool BaseController::SetSlotInstrument(uint32_t slot, uint32_t id)
{
    if (slot >= kSlotCount)
        return false;
    const bool loading = mPresetManager != nullptr && mPresetManager->IsLoaderFillingBackground();
    SlotRecord& chosen = loading ? mBackgroundSlots[slot] : mSlots[slot];
    const uint32_t old = mSlots[slot].mInstrumentId;
    const bool active = mProcessors.Manager() != nullptr && mProcessors.Manager()->IsLoaded();
    chosen.mInstrumentOrProcessorsChanged = old != id || active;

    if (slot == 0)
    {
        // The main slot keeps its instrument; with running processors its parameters are made
        // again for the chosen set and the main processor is put back and bound to them.
        if (active && chosen.mInstrumentId != 0)
        {
            BuildSlotParams(chosen, 0, chosen.mInstrumentId, loading ? &mBackgroundParameters : &parameters);
            const ProcessorDescriptor& main = ProcessorDescriptors::GetInstance()->GetMainDescriptor();
            PutSlotProcessor(0, main.mProcessorId, id, true);
        }
        return true;
    }

    chosen.mInstrumentChanged = old != id;
    const std::string name = id != 0 ? GetInstrumentName(id) : std::string();
    const int32_t processor =
        id != 0 ? ProcessorDescriptors::GetInstance()->GetDescriptorByName(name).mProcessorId : -1;
    bool replace = false;
    if (mProcessors.Manager() != nullptr && (old != id || active) && slot < mProcessors.Manager()->GetSlotCount())
    {
        const ProcessorSlot& record = mProcessors.Manager()->GetSlot(PlugInsManager::SlotList::kMain, slot);
        replace = !(record.mProcessorId == processor && record.mHandler);
    }
    const bool actions = !name.empty() && (loading || old != id);
    const bool reload = actions || old != id;

    Resources& resources = *Resources::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();
    std::string parameterFile;
    std::optional<JuceKorvaneLib::Performance::ScopedTimer> reloadTimer;
    if (reload)
    {
        reloadTimer.emplace("Reload params " + name, GetPerformanceManager());
        if (!name.empty() && resources.FindFile(name + ".xml", parameterFile, true, false))
        {
            resources.AddNewResourcesPath(GetParentFolder(parameterFile));
            // The description is read before anything of the slot changes: a file that does not
            // read leaves the slot, its actions, mappings, processor and GUI as they are.
            InstrumentParamDescArray::CreateDescriptors(id);
            std::unique_ptr<ContentLoader> loader = CreateContentLoader(id, false);
            if (loader->Load(parameterFile, mHostKind) == MultiThreadLoader::kFailed)
            {
                KLOG("param", kLogError, "The parameter file '", parameterFile, "' has not been parsed correctly");
                resources.AddNewResourcesPath(resourcesFolder);
                return false;
            }
            if (ParameterDescriptors* read = InstrumentParamDescArray::FindDescriptors(id))
                for (auto* list : {&read->mVstParamDescriptors, &read->mInternalParamDescriptors})
                    for (ParamDescriptor& descriptor : *list)
                        descriptor.mReadMarks &= static_cast<uint8_t>(~kAwaitsParameterFileRead);
        }
    }

    if (name.empty())
    {
        chosen.mActions.Clear();
        if (&chosen == &mSlots[slot])
            HandSamplesManagerToBuilder(slot);
    }
    if (replace)
        PutSlotProcessor(slot, -1, 0, false);

    if (reload)
    {
        if (!loading)
        {
            mParamMappingMgr->UnloadSlot(slot, id == 0);
            if (id != old)
            {
                // Read before the swap: a two-part preset edited as a multi builds its parts itself.
                const bool multi = mKeyboard->IsMultiPartCondition();
                SwapSlotParamSets(slot);
                if (mPresetManager != nullptr)
                    mPresetManager->SetPartGuiRebuildWanted(id != 0 && !multi);
            }
        }
        BuildSlotParams(chosen, slot, id, nullptr);
        if (!name.empty())
        {
            BindVst3Controllers(chosen, slot, id, name);
            if (!parameterFile.empty())
                PlaceSlotPreferences(chosen, name, parameterFile);
        }
        mRemoteConsole.DropParamNames(slot);
        reloadTimer.reset();
    }
    if (old != id)
        mParamMappingMgr->InitializeSlot(slot);
    if (actions)
    {
        try
        {
            CreateAndAddAllParamActions(slot, name);
        }
        catch (const std::exception& e)
        {
            KLOG("param", kLogError, "The actions of ", name, " could not be built: ", e.what());
        }
    }
    resources.AddNewResourcesPath(resourcesFolder);
    if (replace && processor != -1)
    {
        JuceKorvaneLib::Performance::ScopedTimer timer("Preload engine " + name, GetPerformanceManager());
        PutSlotProcessor(slot, processor, id, false);
    }
    if (reload && !name.empty() && chosen.mPreferences.Load() && !loading)
        ApplySlotPreferences(slot);
    return true;
}

// Makes the actions prepared in the loading set current (the previous ones wait there);
// the part's GUI is unloaded on the message thread first.
void BaseController::SwapSlotParamSets(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    SlotRecord& live = mSlots[slot];
    if (live.mInstrumentId != 0)
        live.mPreferences.Save();
    // The part's GUI belongs to the message thread: its teardown is handed there.
    if (!mMessages.MustPost())
        UnloadSlotGui(slot, false);
    else
        mMessages.Listener()->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                                        [this, slot] { UnloadSlotGui(slot, false); });
    live.mActions.Swap(mBackgroundSlots[slot].mActions);
}
} // namespace Korvane::WrapperLib
