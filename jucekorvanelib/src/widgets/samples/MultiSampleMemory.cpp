#include "widgets/samples/MultiSampleMemory.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "widgets/samples/SampleWidgetNames.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <limits>

namespace Korvane::JuceKorvaneLib
{
namespace Names = SampleWidgetNames;

MultiSampleMemory::Listener::Listener(MultiSampleMemory* memory, uint64_t listenIndex)
    : mListenIndex(listenIndex), mMemory(memory)
{
    if (mMemory != nullptr)
        mMemory->AddListener(this, listenIndex);
}

MultiSampleMemory::Listener::~Listener()
{
    if (mMemory != nullptr)
        mMemory->RemoveListener(this, mListenIndex);
}

MultiSampleMemory::MultiSampleMemory(DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds, std::vector<uint32_t> sampleParamIds,
                                     int32_t memoryIndex, uint64_t maxDurationMs, DeclarativeUI::SmartComponent* root)
    : IViewControlled(generator, paramIds, nullptr), mMaxDurationMs(maxDurationMs), mMemoryIndex(memoryIndex),
      mSampleParamIds(std::move(sampleParamIds)), mRoot(root)
{
    for (const uint32_t id : mSampleParamIds)
    {
        auto* controller = GetParamController(id);
        if (controller == nullptr || !controller->IsDataParameter())
            KORVANE_THROW("MultiSampleMemory : sample path parameters should all be data.");
    }
    mListeners.resize(mSampleParamIds.size());
    mRecords.assign(mSampleParamIds.size(), std::make_shared<const SMemorySample>(MakeEmptySample()));
    mPaths.resize(mSampleParamIds.size());
}

MultiSampleMemory::~MultiSampleMemory()
{
    for (auto& set : mListeners)
        for (Listener* listener : std::vector<Listener*>(set.begin(), set.end()))
        {
            listener->MemoryDeleted();
            listener->mMemory = nullptr;
        }
    mFile.close();
}

std::unique_ptr<MultiSampleMemory> MultiSampleMemory::Create(const rapidxml::xml_node<char>& node,
                                                             DeclarativeUI::SShared& shared)
{
    const std::string element(node.name(), node.name_size());
    const std::string title =
        XMLUtils::GetRequiredAttributeString(Names::kTitle, &node, nullptr, shared.mStringConstants, element);
    const DeclarativeUI::SParameterAttribute parameters =
        DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    const int32_t memoryIndex = XMLUtils::ReadRequiredBoundedIntAttribute<int32_t>(
        Names::kMemoryIndex, &node, nullptr, shared.mNumericConstants, std::numeric_limits<int32_t>::max(), element);
    const uint64_t maxDuration = XMLUtils::ReadBoundedIntAttribute<uint64_t>(
        "max-duration", &node, nullptr, 60000, shared.mNumericConstants, std::numeric_limits<uint64_t>::max());
    std::vector<uint32_t> samples;
    int n = 1;
    for (std::size_t i = 0; i < parameters.names.size() && i < parameters.ids.size(); ++i)
        if (parameters.names[i] == std::string(Names::kSamplePathPrefix) + std::to_string(n))
        {
            const auto first = std::find(parameters.names.begin(), parameters.names.end(), parameters.names[i]);
            samples.push_back(parameters.ids[static_cast<std::size_t>(first - parameters.names.begin())]);
            ++n;
        }
    if (samples.empty())
        KORVANE_THROW("MultiSampleMemory : multi_sample_memory must declare at least one sample with a "
                      "multiple_params titled sample-path-N.");
    return std::make_unique<MultiSampleMemory>(shared.mGenerator, parameters.ids, std::move(samples), memoryIndex,
                                               maxDuration, shared.mRootComponent);
}

std::shared_ptr<const SMemorySample> MultiSampleMemory::GetSampleSnapshot(uint64_t slot) const
{
    std::lock_guard<std::mutex> lock(mRecordsLock);
    if (slot >= mRecords.size())
        return std::make_shared<const SMemorySample>();
    return mRecords[slot];
}

void MultiSampleMemory::Store(uint64_t slot, SMemorySample record)
{
    auto snapshot = std::make_shared<const SMemorySample>(std::move(record));
    std::lock_guard<std::mutex> lock(mRecordsLock);
    mRecords[slot] = std::move(snapshot);
}

void MultiSampleMemory::AddListener(Listener* listener, uint64_t index)
{
    if (index == kAllSlots)
        for (auto& set : mListeners)
            set.insert(listener);
    else if (index < mListeners.size())
        mListeners[index].insert(listener);
}

void MultiSampleMemory::RemoveListener(Listener* listener, uint64_t index)
{
    if (index == kAllSlots)
        for (auto& set : mListeners)
            set.erase(listener);
    else if (index < mListeners.size())
        mListeners[index].erase(listener);
}

void MultiSampleMemory::Notify(uint64_t slot)
{
    for (Listener* listener : std::vector<Listener*>(mListeners[slot].begin(), mListeners[slot].end()))
        if (mListeners[slot].count(listener) != 0 && (listener->mListenIndex == slot || listener->mListenIndex == kAllSlots))
            listener->SampleChanged(slot);
}

void MultiSampleMemory::ShowError(const std::string& error)
{
    mLastError = error;
    KLOG("gui", kLogError, "MultiSampleMemory: ", error);
    if (mPopup == nullptr && mRoot != nullptr)
        mPopup = dynamic_cast<MessagePopup*>(mRoot->GetChildComponent(std::string(Names::kMessagePopup), true));
    if (mPopup == nullptr)
        return;
    mPopup->Reset();
    mPopup->SetTitle("Error");
    mPopup->SetMessage(error);
    mPopup->Open();
}

void MultiSampleMemory::UpdateViewFromModel(uint32_t paramId)
{
    const auto found = std::find(mSampleParamIds.begin(), mSampleParamIds.end(), paramId);
    if (found == mSampleParamIds.end())
        return;
    const auto slot = static_cast<uint64_t>(found - mSampleParamIds.begin());
    auto* controller = GetParamController(paramId);
    const std::string text = controller != nullptr ? controller->GetDataAsString() : std::string();
    if (text.empty())
    {
        if (mPaths[slot].empty())
            return;
        mPaths[slot].clear();
        Store(slot, MakeEmptySample());
        Notify(slot);
        return;
    }
    SMemorySample record;
    std::string error;
    if (Load(text, record, error, slot))
    {
        // The path and the sample change together: a failed load keeps both as they were.
        mPaths[slot] = text;
        Store(slot, std::move(record));
        Notify(slot);
    }
    else if (!error.empty())
        ShowError(error);
}

bool MultiSampleMemory::Load(const std::string& path, SMemorySample& record, std::string& error, uint64_t)
{
    struct Closer
    {
        sndfile_handle& file;
        ~Closer() { file.close(); }
    } closer {mFile};
    if (!mFile.open(path, SFM_READ) || !mFile.is_open() || mFile.info().frames <= 0)
    {
        error = "An error occured when trying to load the sample " + path +
                ". The file may be missing or is not a valid audio file.";
        return false;
    }
    const int channels = mFile.info().channels;
    if (channels != 1 && channels != 2)
    {
        error = path + " has " + std::to_string(channels) + " channels: only mono and stereo samples can be loaded.";
        return false;
    }
    try
    {
        SMemorySample loaded;
        if (!mFile.read_channels(loaded.left, loaded.right, mMaxDurationMs) && loaded.left.empty())
        {
            error = "An error occured when trying to load the sample " + path + ". The file may be too long.";
            return false;
        }
        const uint64_t frames = loaded.left.size();
        const float rate = static_cast<float>(mFile.info().samplerate);
        const float duration = rate > 0.0f ? static_cast<float>(frames) / (rate * 0.001f) : 0.0f;
        if (duration < static_cast<float>(mMinDurationMs))
        {
            error = path + " length is less than " + std::to_string(mMinDurationMs) + "ms.";
            return false;
        }
        loaded.channels = channels;
        loaded.sampleRate = rate;
        loaded.frameCount = frames;
        if (channels == 1)
            loaded.right.clear();
        record = std::move(loaded);
        return true;
    }
    catch (const std::exception& e)
    {
        error = "The following error occured when trying to load the sample " + path + ": " + e.what();
    }
    catch (...)
    {
        error = "An unknown error occured when trying to load the sample " + path +
                ". It is possible that you are trying to load a file too heavy for your system.";
    }
    return false;
}
} // namespace Korvane::JuceKorvaneLib
