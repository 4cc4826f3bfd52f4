#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "AudioBlockCode.h"
#include "Params/InternalParamIds.h"

#include "KorvaneProcessor/hosting/IProcessingHost.h"
#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "KorvaneProcessor/hosting/ProcessorParamViews.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/vocabulary/InstrumentTable.h"

#include <Resources.h>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <sstream>
#include <thread>

namespace Korvane::WrapperLib
{
namespace
{
/// A library path from the description: a plain relative path inside the installation.
/// Absolute paths, home-relative paths and ".." components would let the description point
/// the loader at code anywhere on the system.
bool IsContainedLibraryPath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '~' || path[0] == '\\')
        return false;
    std::size_t start = 0;
    while (start <= path.size())
    {
        const std::size_t end = path.find_first_of("/\\", start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

ParameterDescriptors* DescriptorsOf(uint32_t instrumentId)
{
    return InstrumentParamDescArray::FindDescriptors(instrumentId);
}
} // namespace

PlugInsManager::PlugInsManager()
{
    mCache.max_load_factor(1.0f);
    mCacheLimits.max_load_factor(1.0f);
}

PlugInsManager::~PlugInsManager()
{
    mPrimingBuffers.clear();
    mFrontValues.clear();
    mBackValues.clear();
    mCacheLimits.clear();
    mCacheOrder.clear();
    mCache.clear();
    mPending.clear();
    mSecond.clear();
    mMain.clear();
    mPreHandler.reset();
    mPlugInFactories.clear();
    mLibraries.clear();
}

bool PlugInsManager::Init(IProcessingHost* host)
{
    mHost = host;
    mSecondListQuestion = host != nullptr ? host->GetSecondListQuestion() : IProcessingHost::SecondListQuestion {};
    mLoaded = false;
    const ProcessorDescriptors& table = *ProcessorDescriptors::GetInstance();
    const std::size_t slots = table.GetCount() == 1 ? 1 : kMaxSlots;
    mMain.resize(slots);
    mSecond.resize(slots);
    mPending.resize(slots);
    mFrontValues.resize(slots);
    mBackValues.resize(slots);
    for (auto* list : {&mMain, &mSecond, &mPending})
        for (ProcessorSlot& slot : *list)
            slot.Empty();
    for (std::size_t i = 0; i < kMaxSlots; ++i)
    {
        mMainLocks[i].ForceFree();
        mReadBackLocks[i].store(0);
    }
    if (table.GetCount() == 0)
        return true;
    for (uint32_t i = 0; i < table.GetCount(); ++i)
    {
        const ProcessorDescriptor& d = table.GetDescriptorById(i);
        if (d.mProcessorInstanceName.empty() || d.mProcessorId != static_cast<int32_t>(i))
        {
            KLOG("description", kLogError, "one of the processor is bad");
            return false;
        }
        if (mPlugInFactories.count(d.mProcessorId) != 0)
        {
            std::ostringstream dump;
            for (uint32_t j = 0; j < table.GetCount(); ++j)
            {
                const ProcessorDescriptor& e = table.GetDescriptors()[j];
                dump << "ProcessorDescriptor idx" << j << " Type:" << e.mLibPath << " Name:" << e.mProcessorInstanceName
                     << " Id:" << e.mProcessorId << "\n";
            }
            KLOG("description", kLogError, "twice the same \n[LOG] ## desc.mProcessorId = ", d.mProcessorId,
                 "\n[LOG] ## desc.mProcessorInstanceName = ", d.mProcessorInstanceName,
                 " ProcessorDescriptor state:\n ", dump.str());
            return false;
        }
    }
    return true;
}

bool PlugInsManager::FindLibrary(const std::string& libPath, std::string& found) const
{
    if (!IsContainedLibraryPath(libPath))
    {
        KLOG("process", kLogError, "refused library path outside the plug-in's folders: ", libPath);
        return false;
    }
    auto locate = [this](const std::string& name, std::string& path) {
        if (mLocator)
            return mLocator(name, path);
        return Korvane::Resources::GetInstance()->FindLibraryFile(name, path, false);
    };
    if (locate(libPath, found))
        return true;
    if (libPath.compare(0, 2, "./") == 0 && locate(libPath.substr(2), found))
        return true;
    return false;
}

bool PlugInsManager::LoadPlugInsFactories()
{
    if (mLoaded)
    {
        KLOG("internal", kLogError, "Plugins already loaded, no need to reload");
        return true;
    }
    const ProcessorDescriptors& table = *ProcessorDescriptors::GetInstance();
    const std::size_t count = table.GetCount();
    mLibraries.resize(count);
    bool result = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ProcessorDescriptor& d = table.GetDescriptorById(i);
        bool loaded = false;
        try
        {
            std::string path;
            if (d.mLibPath.empty())
            {
            }
            else if (!FindLibrary(d.mLibPath, path))
            {
                KLOG("process", kLogError, "unable to find lib: ", d.mLibPath);
            }
            else
            {
                KLOG("process", kLogNotice, "Loading PlugIn ", path, "...");
                mLibraries[i] = std::make_unique<Korvane::SharedLibrary>();
                ProcessorFactories factories = PlugInHandler::LoadFactory(*mLibraries[i], path);
                mPlugInFactories[static_cast<int32_t>(i)] = std::move(factories);
                loaded = mPlugInFactories[static_cast<int32_t>(i)].mProcessor != nullptr;
            }
        }
        catch (...)
        {
            KLOG("process", kLogError, "ERROR : exception caught");
            loaded = false;
        }
        if (!loaded)
        {
            KLOG("internal", kLogError, "could not load the engine \n[LOG] ## processor_name.c_str() = ",
                 d.mProcessorInstanceName);
            result = false;
            continue;
        }
        if (d.mIsMainProcessor && !mMain.empty())
        {
            bool placed = false;
            if (!ScopedControllerSlotLock::Run(mMainLocks[0], [&] {
                    placed = PutProcessorInstanceInSlot(mMain[0], static_cast<int32_t>(i), kMainInstrumentId);
                }))
                KLOG("process", kLogError, "The main processor is not placed in slot 0 while a block holds it");
            if (!placed)
                result = false;
        }
    }
    mLoaded = true;
    InitEngineCache();
    return result;
}

bool PlugInsManager::SetUpProcessing(const Processor::ProcessSetup& setup)
{
    mSetup = setup;
    bool ok = true;
    for (auto* list : {&mMain, &mSecond, &mPending})
        for (ProcessorSlot& slot : *list)
            ok = SetUpPluginSlot(slot) && ok;
    for (auto* list : {&mMain, &mSecond, &mPending})
        for (ProcessorSlot& slot : *list)
            if (slot.mHandler)
                slot.mHandler->Reset();
    return true;
}

bool PlugInsManager::SetUpPluginSlot(ProcessorSlot& slot)
{
    if (!slot.mHandler)
    {
        slot.mAppliedSampleRate = 0.0f;
        slot.mAppliedFixedBlockSize = 0;
        slot.mAppliedFixedBlockSizeGiven = false;
        return true;
    }
    bool ok = true;
    if (slot.mAppliedSampleRate != mSetup.mSampleRate)
    {
        if (slot.mHandler->SetUpProcessing(&mSetup))
            slot.mAppliedSampleRate = mSetup.mSampleRate;
        else
        {
            KLOG("init", kLogError, "error when setting processor::setup on plug in handler ", slot.mHandler->GetName(),
                 " PlugInsManager:455 [SetUpPluginSlot] ");
            slot.mAppliedSampleRate = 0.0f;
            ok = false;
        }
    }
    const bool same = (!slot.mAppliedFixedBlockSizeGiven && !mSetup.mFixedBlockSizeGiven) ||
                      (slot.mAppliedFixedBlockSizeGiven && mSetup.mFixedBlockSizeGiven &&
                       slot.mAppliedFixedBlockSize == mSetup.mFixedBlockSize);
    if (!same)
    {
        std::optional<uint32_t> size;
        if (mSetup.mFixedBlockSizeGiven)
            size = mSetup.mFixedBlockSize;
        if (slot.mHandler->SetFixedBlockSize(size))
        {
            slot.mAppliedFixedBlockSize = mSetup.mFixedBlockSize;
            slot.mAppliedFixedBlockSizeGiven = mSetup.mFixedBlockSizeGiven;
        }
        else
        {
            KLOG("init", kLogError, "error when setting processor::setup on plug in handler ", slot.mHandler->GetName(),
                 " PlugInsManager:464 [SetUpPluginSlot] ");
            slot.mAppliedFixedBlockSize = 0;
            slot.mAppliedFixedBlockSizeGiven = false;
            ok = false;
        }
    }
    return ok;
}

bool PlugInsManager::PutProcessorInstanceInSlot(ProcessorSlot& slot, int32_t processorId, uint32_t instrumentId)
{
    const std::string& name = JuceKorvaneLib::GetInstrumentInfo(instrumentId).mName;
    Korvane::CTiming timing("PutProcessorInstanceInSlot " + name, kLogInfo, true, "timing", 6);
    if (mHost == nullptr)
        return false;
    if (slot.mHandler)
    {
        // The same processor, usable: only the set-up is re-applied. An instance that failed is
        // never kept: it is replaced below.
        if (slot.mProcessorId == processorId && slot.IsRunnable())
            return SetUpPluginSlot(slot);
        if (slot.IsRunnable())
            CheckMainProcessor(std::move(slot));
        else
            slot.Empty();
    }
    if (processorId == -1)
    {
        slot.Empty();
        return true;
    }
    for (auto it = mCacheOrder.begin(); it != mCacheOrder.end(); ++it)
    {
        if ((*it)->first != processorId)
            continue;
        auto entry = *it;
        mCacheOrder.erase(it);
        slot = std::move(entry->second);
        mCache.erase(entry);
        if (slot.mHandler->GetProcessorInfo().mInterfaceVersion >= 6)
            slot.mHandler->GetProcessor()->ReservedHookB();
        return SetUpPluginSlot(slot);
    }
    uint32_t all = static_cast<uint32_t>(mCache.size());
    for (auto* list : {&mMain, &mSecond, &mPending})
        for (ProcessorSlot& s : *list)
            all += s.mHandler ? 1 : 0;
    if (mCacheCapacity != 0 && all >= mCacheCapacity)
        EvictFromEngineCache();
    return CreateProcessorInstance(slot, processorId, instrumentId == 16);
}

bool PlugInsManager::CreateProcessorInstance(ProcessorSlot& slot, int32_t processorId, bool initFlag)
{
    slot.mHandler.reset();
    slot.mProcessorId = processorId;
    auto found = mPlugInFactories.find(processorId);
    if (found == mPlugInFactories.end())
    {
        KLOG("process", kLogError, "invalid processorid ", processorId, " for mPlugInFactories");
        slot.mProcessorId = -1;
        return false;
    }
    if (!found->second.mProcessor)
    {
        KLOG("process", kLogError, "invalid handler ", processorId, " for mPlugInFactories");
        slot.mProcessorId = -1;
        return false;
    }
    const std::string name = found->second.mProcessor->mProductNameText;
    slot.mHandler = PlugInHandler::CreatePlugInHandler(name, found->second, mPreHandler);
    slot.mHandler->GetRebufferizer().SetAudioSideCounts(&mAudioSideCounts);
    bool initialised = false;
    try
    {
        initialised = slot.mHandler->Initialize(initFlag);
    }
    catch (const std::exception& e)
    {
        KLOG("internal", kLogError, "could not init the engine ", name, " : ", e.what());
    }
    if (initialised)
    {
        slot.mNeedsBinding = true;
        return SetUpPluginSlot(slot);
    }
    // A failed instance does not stay in the slot: the slot is empty and the next placement
    // creates a new one.
    KLOG("internal", kLogError, "could not init the engine ", name);
    slot.Empty();
    return false;
}

uint32_t PlugInsManager::CountProcessorInstances(int32_t processorId) const
{
    uint32_t count = static_cast<uint32_t>(mCache.count(processorId));
    for (const auto* list : {&mMain, &mSecond, &mPending})
        for (const ProcessorSlot& s : *list)
            if (s.mProcessorId == processorId)
                ++count;
    return count;
}

void PlugInsManager::AddToEngineCache(ProcessorSlot&& slot)
{
    if (slot.mHandler && slot.mHandler->GetProcessorInfo().mInterfaceVersion >= 6 && slot.mHandler->GetProcessor())
        slot.mHandler->GetProcessor()->ReservedHookA();
    const int32_t id = slot.mProcessorId;
    auto entry = mCache.emplace(id, std::move(slot));
    mCacheOrder.push_back(entry);
}

void PlugInsManager::DestroyCacheEntry(std::unordered_multimap<int32_t, ProcessorSlot>::iterator entry)
{
    for (auto it = mCacheOrder.begin(); it != mCacheOrder.end(); ++it)
        if (*it == entry)
        {
            mCacheOrder.erase(it);
            break;
        }
    mCache.erase(entry);
}

bool PlugInsManager::EvictFromEngineCache()
{
    for (auto it = mCacheOrder.begin(); it != mCacheOrder.end(); ++it)
    {
        const int32_t id = (*it)->first;
        const CacheLimit& limit = mCacheLimits[id];
        if (limit.mMin >= CountProcessorInstances(id))
            continue;
        auto entry = *it;
        mCacheOrder.erase(it);
        mCache.erase(entry);
        return true;
    }
    return false;
}

bool PlugInsManager::CheckMainProcessor(ProcessorSlot&& returned)
{
    ProcessorSlot slot(std::move(returned));
    uint32_t all = static_cast<uint32_t>(mCache.size());
    for (auto* list : {&mMain, &mSecond, &mPending})
        for (ProcessorSlot& s : *list)
            all += s.mHandler ? 1 : 0;
    const int32_t mainId = ProcessorDescriptors::GetInstance()->GetMainDescriptor().mProcessorId;
    if (slot.mProcessorId == mainId)
    {
        if (all >= mCacheCapacity)
            EvictFromEngineCache();
        AddToEngineCache(std::move(slot));
        return true;
    }
    if (mCacheCapacity == 0 || CountProcessorInstances(slot.mProcessorId) >= mCacheLimits[slot.mProcessorId].mMax)
        return false;
    if (all >= mCacheCapacity && !EvictFromEngineCache())
        return false;
    AddToEngineCache(std::move(slot));
    return true;
}

void PlugInsManager::InitEngineCache()
{
    if (mCacheCapacity == 0)
    {
        mCacheOrder.clear();
        mCache.clear();
        return;
    }
    if (mCache.bucket_count() < mCacheCapacity)
    {
        std::vector<ProcessorSlot> parked;
        for (auto entry : mCacheOrder)
            parked.push_back(std::move(entry->second));
        mCacheOrder.clear();
        mCache.clear();
        mCache.reserve(mCacheCapacity);
        for (ProcessorSlot& s : parked)
            AddToEngineCache(std::move(s));
    }
    auto mainCount = [this](int32_t id) {
        uint32_t n = 0;
        for (const ProcessorSlot& s : mMain)
            n += (s.mProcessorId == id && s.mHandler) ? 1 : 0;
        return n;
    };
    for (auto& [id, limit] : mCacheLimits)
    {
        if (limit.mMin > limit.mMax)
            limit.mMin = limit.mMax;
        while (mainCount(id) + mCache.count(id) > limit.mMax && mCache.count(id) != 0)
            DestroyCacheEntry(mCache.find(id));
    }
    while (!mCache.empty() && mainCount(-2) + static_cast<uint32_t>(mCache.size()) > mCacheCapacity)
        DestroyCacheEntry(mCache.begin());

    KLOG("init", kLogNotice, "Initializing audio engine cache...");
    std::vector<std::pair<int32_t, std::unique_ptr<ProcessorSlot>>> jobs;
    uint32_t cached = static_cast<uint32_t>(mCache.size());
    uint32_t inMain = 0;
    for (const ProcessorSlot& s : mMain)
        inMain += s.mHandler ? 1 : 0;
    for (const auto& [id, limit] : mCacheLimits)
    {
        const uint32_t have = CountProcessorInstances(id);
        const uint32_t deficit = limit.mMin > have ? limit.mMin - have : 0;
        const uint32_t used = cached + inMain;
        const uint32_t room = mCacheCapacity > used ? mCacheCapacity - used : 0;
        const uint32_t k = std::min(room, deficit);
        for (uint32_t i = 0; i < k; ++i)
            jobs.emplace_back(id, std::make_unique<ProcessorSlot>());
        cached += k;
    }
    if (jobs.empty())
        return;
    // A pre-processor handler shared by every slot is created before the workers run, so two
    // jobs never race to create it.
    for (auto& job : jobs)
    {
        auto found = mPlugInFactories.find(job.first);
        if (found != mPlugInFactories.end() && found->second.mPreProcessor && !mPreHandler)
            mPreHandler = std::make_unique<PrePlugInHandler>(found->second.mProcessor->mProductNameText,
                                                              found->second.mPreProcessor.get());
    }
    {
        Korvane::CTiming timing("Create " + std::to_string(jobs.size()) + " engines in cache", kLogNotice, true,
                                "timing", 6);
        boost::asio::thread_pool pool(4);
        for (auto& job : jobs)
        {
            ProcessorSlot* element = job.second.get();
            const int32_t id = job.first;
            boost::asio::post(pool, [this, element, id] {
                if (!CreateProcessorInstance(*element, id, false))
                    KLOG("init", kLogError, "Failed to create processor for ",
                         ProcessorDescriptors::GetInstance()->GetDescriptorById(static_cast<uint32_t>(id)).mProcessorInstanceName);
            });
        }
        pool.join();
    }
    for (auto& job : jobs)
        if (job.second->mHandler)
            AddToEngineCache(std::move(*job.second));
}

bool PlugInsManager::InitBindingParamId(ProcessorSlot& slot, uint32_t paramId, uint32_t slotIndex,
                                        uint32_t paramIndex, uint32_t instrumentId)
{
    if (slotIndex >= mMain.size())
    {
        KLOG("parameters", kLogError, "InitBindingParamId: slot id out of range: ", slotIndex);
        return false;
    }
    ParameterDescriptors* descriptors = DescriptorsOf(instrumentId);
    if (!slot.mHandler || descriptors == nullptr)
        return true;
    ParamDescriptor& d = descriptors->GetDescriptor(paramIndex);
    if (d.mProcessorInstance != slot.mProcessorId || d.mProcessorTarget == kNotSentToEngine)
        return true;
    if (d.mProcessorParamName.empty())
    {
        KLOG("parameters", kLogError, "the parameter ", d.mName,
             " did not provide processor_paramname informations and can't be connected");
        return true;
    }
    if (d.mProcessorParamName == "PresetLoading")
    {
        descriptors->SetShouldBeSentToEngine(paramIndex, false);
        return true;
    }
    PlugInHandler& handler = *slot.mHandler;
    std::optional<uint32_t> preId;
    std::optional<int32_t> processorId;
    const PlugInHandler::NameMap* searched = &handler.GetNameMap();
    if (d.mProcessorTarget == kToPreProcessor)
    {
        if (!mPreHandler)
        {
            KLOG("internal", kLogError, "could not set bindinginfo of the descriptor ");
            return false;
        }
        searched = &mPreHandler->GetNameMap();
        auto found = searched->find(d.mProcessorParamName);
        if (found != searched->end())
            processorId = found->second;
    }
    else
    {
        auto found = searched->find(d.mProcessorParamName);
        if (found != searched->end())
        {
            processorId = found->second;
            if (d.mProcessorTarget == kSharedByPreAndProcessor && mPreHandler)
            {
                auto pre = mPreHandler->GetNameMap().find(d.mProcessorParamName);
                if (pre != mPreHandler->GetNameMap().end())
                {
                    preId = static_cast<uint32_t>(pre->second);
                    mPreHandler->LinkParameterIds(*preId, static_cast<uint32_t>(found->second));
                }
            }
        }
    }
    if (!processorId)
    {
        const std::string& handlerName = mPreHandler ? mPreHandler->GetName() : handler.GetName();
        if (d.mProcessorTarget != kSharedByPreAndProcessor || (d.mPreProcessorParamId && *d.mPreProcessorParamId != 0xFFFFFFFFu))
        {
            if (descriptors->IsReservedParam(paramIndex))
            {
                descriptors->SetShouldBeSentToEngine(paramIndex, false);
                return true;
            }
            KLOG("parameters", kLogError, "param `", d.mProcessorParamName, "` not found in the engine `", handlerName,
                 "`. Meaning VST not recognized");
            return false;
        }
        KLOG("parameters", kLogError, "param `", d.mProcessorParamName,
             "` with flag `SharedByPreAndProcessor` not found in the engine `", handlerName,
             "`. PreProcessorParamId is: `", d.mPreProcessorParamId ? std::to_string(*d.mPreProcessorParamId) : "nullop",
             "`. ProcessorParamId is: `", static_cast<int32_t>(d.mProcessorParamId), "`");
        return false;
    }
    if (!descriptors->SetDescriptorPlugInsBinding(paramIndex, preId, static_cast<uint32_t>(*processorId)))
    {
        KLOG("internal", kLogError, "could not set bindinginfo of the descriptor ");
        return false;
    }
    if ((d.mFlags & kIgnoreOnLoad) != 0)
        return true;
    const ProcessorParamView view = MakeProcessorParamView(d, descriptors);
    if (d.mDefaultValue.IsFloat())
    {
        float value = d.mDefaultValue.GetFloat();
        if (mHost != nullptr && !mHost->FindParamFloatValue(paramId, value))
            return false;
        Processor::ParameterPacket packet;
        PlugInHandler& builder = (d.mProcessorTarget == kToPreProcessor && mPreHandler) ? *mPreHandler : handler;
        if (builder.CreateParameterPacket(view, packet, value))
        {
            ProcessorParamView scaled = view;
            if (handler.SetParameterValue(scaled, packet.mValue))
                return true;
        }
        KLOG("parameters", kLogWarning, "set parameter failed for param ", d.mName, " param id ", paramId);
        return false;
    }
    ParamValue value = d.mDefaultValue;
    if (mHost != nullptr)
        mHost->GetParamValue(paramId, value);
    uint32_t size = static_cast<uint32_t>(value.GetSize());
    bool ok = true;
    if (d.mProcessorTarget != kToPreProcessor)
        ok = handler.SetParameterData(static_cast<uint32_t>(*processorId), value.GetData(), &size);
    if (ok && preId)
        ok = handler.SetParameterData(*preId, value.GetData(), &size);
    if (!ok)
        KLOG("parameters", kLogWarning, "set parameter data failed for param ", d.mName, " param id ", paramId);
    return ok;
}

bool PlugInsManager::BindSlotParams(ProcessorSlot& slot, uint32_t slotIndex, uint32_t instrumentId)
{
    if (!slot.mNeedsBinding)
        return true;
    slot.mNeedsBinding = false;
    ParameterDescriptors* descriptors = DescriptorsOf(instrumentId);
    if (descriptors == nullptr)
        return true;
    bool ok = true;
    for (uint32_t i = 0; i < descriptors->mInternalParamDescriptors.size(); ++i)
        ok = InitBindingParamId(slot, slotIndex * kSlotIdStride + (i | InternalParamIds::kInternalFlag), slotIndex, i | InternalParamIds::kInternalFlag,
                                instrumentId) && ok;
    for (uint32_t i = 0; i < descriptors->mVstParamDescriptors.size(); ++i)
        ok = InitBindingParamId(slot, slotIndex * kSlotIdStride + i, slotIndex, i, instrumentId) && ok;
    return ok;
}

void PlugInsManager::RebuildReadBackLists(uint32_t slotIndex, uint32_t instrumentId)
{
    for (auto& word : mReadBackLocks)
    {
        int32_t expected = 0;
        while (!word.compare_exchange_weak(expected, 1))
        {
            expected = 0;
            std::this_thread::yield();
        }
    }
    ProcessorSlot& slot = mMain[slotIndex];
    SlotEngineValues& front = mFrontValues[slotIndex];
    front = SlotEngineValues {};
    front.mProcessorId = slot.mProcessorId;
    ParameterDescriptors* descriptors = DescriptorsOf(instrumentId);
    uint32_t idCount = 0;
    if (descriptors != nullptr && slot.mHandler)
    {
        const auto& params = slot.mHandler->GetParameterMap(0);
        auto collect = [&](uint32_t index, const ParamDescriptor* d) {
            // Processor id 0 is a parameter like any other: it is read back too.
            if (d->mProcessorParamName.empty() || d->mProcessorInstance != slot.mProcessorId ||
                static_cast<int32_t>(d->mProcessorParamId) < 0 || d->mProcessorTarget == kNotSentToEngine)
                return;
            EngineValueEntry entry;
            entry.mParamIndex = index;
            entry.mProcessorParamId = d->mProcessorParamId;
            const uint32_t id = slotIndex * kSlotIdStride + index;
            if (mHost == nullptr || !mHost->GetParamValue(id, entry.mValue))
                entry.mValue = d->mDefaultValue;
            if (d->mProcessorTarget == kToPreProcessor)
                entry.mDiscreteCount = static_cast<int32_t>(slot.mHandler->GetPreParameterValueCount(d->mProcessorParamId));
            else if (!slot.mHandler->AreAllParametersContinuous())
            {
                auto found = params.find(static_cast<int32_t>(d->mProcessorParamId));
                entry.mDiscreteCount = found != params.end() ? static_cast<int32_t>(found->second.mValueCount) : 0;
            }
            idCount = std::max(idCount, entry.mProcessorParamId + 1);
            const bool first = (d->mFlags & (kSavedInState | kSavedInPreset | kSavedInPrefFile)) != 0;
            (first ? front.mFirst : front.mSecond).push_back(std::move(entry));
        };
        for (uint32_t i = 0; i < descriptors->mVstParamDescriptors.size(); ++i)
            collect(i, &descriptors->mVstParamDescriptors[i]);
        for (uint32_t i = 0; i < descriptors->mInternalParamDescriptors.size(); ++i)
            collect(i | InternalParamIds::kInternalFlag, &descriptors->mInternalParamDescriptors[i]);
    }
    mBackValues[slotIndex] = front;
    for (SlotEngineValues* values : {&front, &mBackValues[slotIndex]})
        for (std::size_t second = 0; second < 2; ++second)
        {
            values->mFresh[second].clear();
            values->mFresh[second].reserve(values->List(second).size());
        }
    mReadBackMarks.Reset(slotIndex, idCount, slot.mHandler ? slot.mHandler->GetMarkedParameterCount() : 0);
    for (auto& word : mReadBackLocks)
        word.store(0);
}

bool PlugInsManager::SendSlotParametersToEngine(uint32_t slotIndex, uint32_t instrumentId, bool presetList,
                                               const SendHook& hook)
{
    if (slotIndex >= mMain.size())
        return false;
    bool sent = false;
    if (!ScopedControllerSlotLock::Run(mMainLocks[slotIndex], [&] {
            sent = SendSlotParametersHolding(slotIndex, instrumentId, presetList, hook);
        }))
    {
        // The values stay the controller's: the next send (a preset load, a state) takes them.
        KLOG("parameters", kLogError, "The parameters of slot ", slotIndex,
             " are not sent to its processor while a block holds the slot");
        return false;
    }
    return sent;
}

bool PlugInsManager::SendSlotParametersHolding(uint32_t slotIndex, uint32_t instrumentId, bool presetList,
                                              const SendHook& hook)
{
    ProcessorSlot& slot = mMain[slotIndex];
    if (!slot.mHandler)
        return true;
    PlugInHandler& handler = *slot.mHandler;
    ParameterDescriptors* descriptors = DescriptorsOf(instrumentId);

    // The preset-loading parameter frames the whole transfer.
    ProcessorParamView presetLoading;
    bool presetLoadingSent = false;
    if (mHost != nullptr && descriptors != nullptr)
        if (auto id = mHost->GetReservedParamId(slotIndex, "PresetLoading"))
        {
            const ParamDescriptor& d = descriptors->GetDescriptor(InternalParamIds::GetSlotZeroId(*id));
            auto found = handler.GetNameMap().find(d.mProcessorParamName);
            if (found != handler.GetNameMap().end())
            {
                presetLoading = MakeProcessorParamView(d, descriptors);
                presetLoading.mProcessorParamId = found->second;
                presetLoading.mPreProcessorParamId = handler.FindPreParameterId(d.mProcessorParamName);
                presetLoadingSent = handler.SetParameterValue(presetLoading, 1.0f);
            }
        }
    bool allSoundsOffOk = true;
    if (descriptors != nullptr)
        if (auto id = descriptors->FindParamId("VST3_CtrlAllSoundsOff"))
        {
            const ParamDescriptor& d = descriptors->GetDescriptor(*id);
            auto found = handler.GetNameMap().find(d.mProcessorParamName);
            if (!d.mProcessorParamName.empty() && found != handler.GetNameMap().end())
            {
                if (static_cast<int32_t>(d.mProcessorParamId) < 0 || !d.mPreProcessorParamId)
                    allSoundsOffOk = descriptors->SetDescriptorPlugInsBinding(
                        *id, handler.FindPreParameterId(d.mProcessorParamName), static_cast<uint32_t>(found->second));
                ProcessorParamView view = MakeProcessorParamView(d, descriptors);
                view.mProcessorParamId = found->second;
                handler.SetParameterValue(view, 1.0f);
                handler.SetParameterValue(view, 0.0f);
            }
        }
    const bool bound = BindSlotParams(slot, slotIndex, instrumentId);
    if (mBackValues[slotIndex].mProcessorId != slot.mProcessorId)
        RebuildReadBackLists(slotIndex, instrumentId);
    hook();

    if (descriptors != nullptr)
    {
        auto sendFloat = [&](uint32_t index, const ParamDescriptor& d) {
            if (static_cast<int32_t>(d.mProcessorParamId) < 0 || d.mProcessorInstance != slot.mProcessorId ||
                d.mProcessorParamName == "PresetLoading")
                return;
            ParamValue value = d.mDefaultValue;
            if (mHost != nullptr)
                mHost->GetParamValue(slotIndex * kSlotIdStride + index, value);
            const float v = value.GetFloat();
            const ProcessorParamView view = MakeProcessorParamView(d, descriptors);
            float scaled = v;
            auto info = handler.GetParameterMap(view.mProcessorSelector).find(view.mProcessorParamId);
            const uint32_t count = (handler.AreAllParametersContinuous() || info == handler.GetParameterMap(0).end())
                                       ? 0
                                       : info->second.mValueCount;
            PlugInHandler::ScaleParamValueToIProcessor(view, count, &scaled, v);
            handler.SetParameterValue(view, scaled);
        };
        auto sendData = [&](uint32_t index, const ParamDescriptor& d) {
            if (static_cast<int32_t>(d.mProcessorParamId) < 0 || d.mProcessorInstance != slot.mProcessorId)
                return;
            ParamValue value = d.mDefaultValue;
            if (mHost != nullptr)
                mHost->GetParamValue(slotIndex * kSlotIdStride + index, value);
            uint32_t size = static_cast<uint32_t>(value.GetSize());
            if (value.IsData())
                handler.SetParameterData(d.mProcessorParamId, value.GetData(), &size);
            else
            {
                float f = value.GetFloat();
                size = 4;
                handler.SetParameterData(d.mProcessorParamId, &f, &size);
            }
        };
        const auto pick = [presetList](const ParameterDescriptors::ProcessorParamLists& lists)
            -> const ParameterDescriptors::IdDescriptorList& { return presetList ? lists.mPreset : lists.mState; };
        hook();
        // The lists hold indices without the internal bit: the controller knows internal
        // parameters only by their ids with it.
        for (const auto& [index, d] : pick(descriptors->mInternalDataProcessorParams))
            sendData(index | InternalParamIds::kInternalFlag, *d);
        for (const auto& [index, d] : pick(descriptors->mVstProcessorParams))
            if ((d->mFlags & kNotSetModified) == 0 || mPresetTransitionKind != 0)
                sendFloat(index, *d);
        for (const auto& [index, d] : pick(descriptors->mInternalFloatProcessorParams))
            if ((d->mFlags & kNotSetModified) == 0 || mPresetTransitionKind != 0)
                sendFloat(index | InternalParamIds::kInternalFlag, *d);
        hook();
    }
    if (presetLoadingSent)
        handler.SetParameterValue(presetLoading, 0.0f);
    handler.Reset();
    const bool result = bound && allSoundsOffOk;
    if (result)
        KLOG("parameters", kLogNotice, "[XML] Binding between vst3 and engine parameters OK");
    else
        KLOG("parameters", kLogNotice, "[XML] Binding between vst3 and engine parameters FAILED for slot ", slotIndex);

    if (handler.IsInitialised() && handler.GetProcessor() != nullptr)
    {
        const Processor::Info_V5& info = handler.GetProcessorInfo();
        const uint32_t frames = std::max<uint32_t>(info.mBlockSize, 1);
        const uint32_t channels = info.mInputNumber + info.mOutputNumber + info.mFeedbackNumber;
        mPrimingBuffers.assign(channels, std::vector<float>(frames, 0.0f));
        std::vector<float*> pointers;
        for (auto& b : mPrimingBuffers)
            pointers.push_back(b.data());
        Processor::ProcessBlock block;
        block.mOffline = 1;
        block.mSampleRate = mSetup.mSampleRate;
        block.mTempo = 120.0f;
        block.mInputs = info.mInputNumber != 0 ? pointers.data() : nullptr;
        block.mInputCount = info.mInputNumber;
        block.mOutputs = info.mOutputNumber != 0 ? pointers.data() + info.mInputNumber : nullptr;
        block.mOutputCount = info.mOutputNumber;
        block.mFeedback = info.mFeedbackNumber != 0 ? pointers.data() + info.mInputNumber + info.mOutputNumber : nullptr;
        block.mFeedbackCount = info.mFeedbackNumber;
        block.mFrameCount = info.mBlockSize;
        block.mTransport.mSampleRate = mSetup.mSampleRate;
        block.mTransport.mTempo = 120.0f;
        handler.GetProcessor()->ProcessV1(&block);
    }
    return result;
}

QNX_AUDIO_BLOCK_CODE
bool PlugInsManager::ReadBackSlotValues(uint32_t slotIndex)
{
    if (slotIndex >= mMain.size() || !mMain[slotIndex].mHandler)
        return false;
    PlugInHandler& handler = *mMain[slotIndex].mHandler;
    // Changes the processor holds back for its next block would be undone by values read now:
    // the read waits for a call that hands them over.
    if (handler.GetRebufferizer().HasPendingChanges())
        return false;
    int32_t expected = 0;
    if (!mReadBackLocks[slotIndex].compare_exchange_strong(expected, 1))
        return false;
    // Only values that may differ from those read before: the others hold the last read's.
    const bool readSecond = mSecondListQuestion.mFunction != nullptr && mSecondListQuestion(slotIndex);
    EngineValueMarks::Pass marks(mReadBackMarks, slotIndex, handler, readSecond);
    SlotEngineValues& front = mFrontValues[slotIndex];
    // After the output of the blocks before it: the read counts as new as the latest of them.
    const uint32_t produced = mEditStamps.OutputCount();
    bool changed = false;
    // The walk over a list with values due, which few blocks make (the others find none due).
    auto read = [&](bool second) QNX_AUDIO_BLOCK_REST {
        std::vector<EngineValueEntry>& list = front.List(second);
        std::vector<uint32_t>& fresh = front.mFresh[second];
        for (uint32_t position = 0; position < list.size(); ++position)
        {
            EngineValueEntry& entry = list[position];
            if (!marks.IsDue(second, entry.mProcessorParamId, entry.mParamIndex))
                continue;
            if (!entry.mFresh && fresh.size() < fresh.capacity()) // room for every entry: no allocation
            {
                entry.mFresh = true;
                fresh.push_back(position);
            }
            const bool answeredBefore = entry.mAnswered;
            const uint32_t appliedBefore = entry.mApplied;
            const float valueBefore = entry.mValue.IsFloat() ? entry.mValue.GetFloat() : 0.0f;
            entry.mApplied = mEditStamps.Applied(slotIndex * kSlotIdStride + entry.mParamIndex);
            entry.mProduced = produced;
            if (entry.mValue.IsFloat())
            {
                float v = 0.0f;
                entry.mAnswered = handler.GetParameterValue(entry.mProcessorParamId, &v);
                if (entry.mAnswered)
                    entry.mValue = v;
                changed = changed || entry.mAnswered != answeredBefore || entry.mApplied != appliedBefore
                    || (entry.mAnswered && v != valueBefore);
            }
            else
            {
                uint32_t size = static_cast<uint32_t>(entry.mValue.GetSize());
                entry.mAnswered = handler.GetParameterData(entry.mProcessorParamId, entry.mValue.GetData(), &size);
                changed = true; // read in place: no copy to compare with
            }
        }
    };
    if (marks.AnyDue(false))
        read(false);
    if (readSecond && marks.AnyDue(true))
        read(true);
    if (changed || marks.AnyRequested())
        mValuesChanged.store(1, std::memory_order_release);
    mValuesReady.store(1, std::memory_order_release);
    mReadBackLocks[slotIndex].store(0, std::memory_order_release);
    return true;
}

std::vector<SlotEngineValues>& PlugInsManager::GetEngineValues()
{
    // The values handed out at the last call are not handed out again.
    const auto unmark = [](SlotEngineValues& values) {
        for (std::size_t second = 0; second < 2; ++second)
        {
            std::vector<EngineValueEntry>& list = values.List(second);
            for (const uint32_t position : values.mFresh[second])
                list[position].mRead = false;
            values.mFresh[second].clear();
        }
    };
    if (mValuesReady.load(std::memory_order_acquire) == 0)
    {
        for (SlotEngineValues& slot : mBackValues)
            unmark(slot);
        return mBackValues;
    }
    for (auto& word : mReadBackLocks)
    {
        int32_t expected = 0;
        while (!word.compare_exchange_weak(expected, 2))
        {
            expected = 0;
            std::this_thread::yield();
        }
    }
    std::swap(mFrontValues, mBackValues);
    // The lists the read-backs fill next start from the latest values: those read since the
    // last swap, and before them the values handed out then.
    for (uint32_t slot = 0; slot < mBackValues.size() && slot < mFrontValues.size(); ++slot)
    {
        SlotEngineValues& front = mFrontValues[slot];
        SlotEngineValues& back = mBackValues[slot];
        unmark(front);
        for (std::size_t second = 0; second < 2; ++second)
        {
            std::vector<EngineValueEntry>& backList = back.List(second);
            std::vector<EngineValueEntry>& frontList = front.List(second);
            for (const uint32_t position : back.mFresh[second])
            {
                EngineValueEntry& entry = backList[position];
                entry.mFresh = false;
                if (position < frontList.size())
                    frontList[position] = entry;
            }
        }
    }
    mValuesChanged.store(0, std::memory_order_release);
    mValuesReady.store(0, std::memory_order_release);
    for (auto& word : mReadBackLocks)
        word.store(0, std::memory_order_release);
    // The values read since the last call that the processor answered, but not one read before
    // the controller's latest edit of its parameter: that would undo the edit. Nor one read
    // before a block whose output of the parameter was taken already (delivered while this
    // read waited): that would set the parameter back.
    for (uint32_t slot = 0; slot < mBackValues.size(); ++slot)
        for (std::size_t second = 0; second < 2; ++second)
        {
            std::vector<EngineValueEntry>& list = mBackValues[slot].List(second);
            for (const uint32_t position : mBackValues[slot].mFresh[second])
            {
                EngineValueEntry& entry = list[position];
                const uint32_t id = slot * kSlotIdStride + entry.mParamIndex;
                entry.mRead = entry.mAnswered;
                if (entry.mRead && mEditStamps.IsSuperseded(id, entry.mApplied, entry.mProduced))
                {
                    entry.mRead = false;
                    // Read again until the processor has the edit (or the wait for it ends).
                    mReadBackMarks.Request(id);
                }
                else if (entry.mRead && !mEditStamps.TakeInOutputOrder(id, entry.mProduced))
                    entry.mRead = false;
            }
        }
    return mBackValues;
}
} // namespace Korvane::WrapperLib
