// BaseController: loading an instrument's parameters into a part, into the current set or, while
// a preset loads in the background, into the set being loaded.

#include "VST3/BaseController.h"

#include "KorvaneProcessor/ContentLoader.h"
#include "KorvaneProcessor/PlugInsManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ReservedParamNames.h"

#include <CLog.h>
#include <PathFunctions.h>
#include <Resources.h>

namespace Korvane::WrapperLib
{
bool BaseController::SetSlotInstrument(uint32_t slot, uint32_t id)
{
    if (slot >= kSlotCount)
        return false;
    const bool loading = mPresetManager != nullptr && mPresetManager->IsLoaderFillingBackground();
    SlotRecord& chosen = loading ? mBackgroundSlots[slot] : mSlots[slot];
    const uint32_t old = mSlots[slot].mInstrumentId;
    const bool active = mPlugInsManager != nullptr && mPlugInsManager->IsLoaded();

    if (slot == 0)
    {
        // The main slot keeps its instrument; with running processors its parameters are made
        // for the chosen set when it has none yet.
        if (active && chosen.mInstrumentId != 0)
            BuildSlotParams(chosen, 0, chosen.mInstrumentId, loading ? &mBackgroundParameters : &parameters);
        return true;
    }

    const std::string name = id != 0 ? GetInstrumentName(id) : std::string();
    const bool actions = !name.empty() && (loading || old != id);
    const bool reload = actions || old != id;
    if (!reload)
        return true; // the same instrument again

    Resources& resources = *Resources::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();
    std::string parameterFile;
    if (!name.empty() && resources.FindFile(name + ".xml", parameterFile, true, false))
    {
        resources.AddNewResourcesPath(GetParentFolder(parameterFile));
        // The description is read before anything of the slot changes: a file that does not
        // read leaves the slot, its actions, mappings and GUI as they are.
        InstrumentParamDescArray::CreateDescriptors(id);
        std::unique_ptr<ContentLoader> loader = CreateContentLoader(id);
        if (loader->Load(parameterFile, mHostKind) == MultiThreadLoader::kFailed)
        {
            KLOG("param", kLogError, "The parameter file '", parameterFile, "' has not been parsed correctly");
            resources.AddNewResourcesPath(resourcesFolder);
            return false;
        }
    }

    if (name.empty())
        chosen.mActions.Clear();
    if (!loading)
    {
        mParamMappingMgr->UnloadSlot(slot, id == 0);
        if (id != old)
            SwapSlotParamSets(slot);
    }
    BuildSlotParams(chosen, slot, id, nullptr);
    if (!name.empty())
    {
        // The host's MIDI controllers that the instrument takes as parameters of their own.
        for (std::size_t i = 0; i < Vst3ControllerParamNames.size(); ++i)
        {
            const auto index = InstrumentParamDescArray::FindParamIdByName(id, Vst3ControllerParamNames[i]);
            chosen.mVst3ControllerBindings[i] = index && !InternalParamIds::IsInternalParam(*index)
                ? InternalParamIds::MakeSlotId(*index, slot)
                : kNoParamId;
        }
        // The slot's preferences live beside its parameter file.
        if (!parameterFile.empty())
            chosen.mPreferences.SetFilePath(parameterFile);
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
    if (!name.empty() && chosen.mPreferences.Load() && !loading)
        ApplyPreferenceValues(slot);
    return true;
}

void BaseController::SwapSlotParamSets(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    SlotRecord& live = mSlots[slot];
    if (live.mInstrumentId != 0)
        live.mPreferences.Save();
    // The part's GUI belongs to the message thread: its teardown is handed there.
    if (BaseControllerMessageListener::IsMessageThread() || mMessageListener == nullptr)
        UnloadSlotGui(slot, false);
    else
        mMessageListener->PostMessageToMessageQueue(BaseControllerMessageListener::kDeferredAction,
                                                    [this, slot] { UnloadSlotGui(slot, false); });
    live.mActions.Swap(mBackgroundSlots[slot].mActions);
}
} // namespace Korvane::WrapperLib
