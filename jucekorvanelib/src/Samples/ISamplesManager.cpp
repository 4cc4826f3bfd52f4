#include "Samples/ISamplesManager.h"

#include <CLog.h>
#include <portable_binary_iarchive.h>
#include <portable_binary_oarchive.h>

#include <boost/serialization/level.hpp>
#include <boost/serialization/tracking.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <vector>

BOOST_CLASS_TRACKING(Korvane::JuceKorvaneLib::ISamplesManager::AudioSample, boost::serialization::track_never)

namespace Korvane::JuceKorvaneLib
{
ISamplesManager::AudioSample::AudioSample()
{
    std::memset(mPath, 0, sizeof(mPath));
}

ISamplesManager::AudioSample::AudioSample(const std::string& path, int32_t word, int32_t folderSlot)
    : mWord(word), mFolderSlot(folderSlot)
{
    std::memset(mPath, 0, sizeof(mPath));
    const int printed = std::snprintf(mPath, sizeof(mPath), "%s", path.c_str());
    mPathLength = printed < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(printed), sizeof(mPath) - 1);
}

std::string ISamplesManager::AudioSample::GetPath() const
{
    return std::string(mPath, std::min<uint64_t>(mPathLength, sizeof(mPath)));
}

ISamplesManager::~ISamplesManager()
{
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
    {
        if (mListeners.count(listener) == 0)
            continue;
        try
        {
            listener->SamplesManagerDeleted(this);
        }
        catch (const std::exception& e)
        {
            KLOG("internal", kLogError, "A samples manager listener failed on the manager's end: ", e.what());
        }
    }
}

void ISamplesManager::AddListener(IListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void ISamplesManager::RemoveListener(IListener* listener)
{
    mListeners.erase(listener);
}

bool ISamplesManager::HasListener(const IListener* listener) const
{
    return mListeners.count(const_cast<IListener*>(listener)) != 0;
}

void ISamplesManager::NotifySampleChanged(uint32_t sampleParamId, int32_t status, const std::string& path)
{
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->SampleChanged(sampleParamId, status, path);
}

std::string ISamplesManager::SaveAudioSample(const AudioSample& sample)
{
    std::ostringstream stream;
    {
        Korvane::portable_binary_oarchive archive(stream, 0);
        archive << sample;
    }
    return stream.str();
}

ISamplesManager::AudioSample ISamplesManager::LoadAudioSampleFromData(const void* data, std::size_t size)
{
    AudioSample sample;
    if (data == nullptr || size == 0 || *static_cast<const char*>(data) == 0)
        return sample;
    try
    {
        std::istringstream stream(std::string(static_cast<const char*>(data), size));
        Korvane::portable_binary_iarchive archive(stream, 0);
        archive >> sample;
    }
    catch (const boost::archive::archive_exception& e)
    {
        KLOG("parameters", 4, "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", e.what());
    }
    catch (const std::exception& e)
    {
        KLOG("parameters", 4, "[AudioSample]: Unable to deserialize audio sample data with error : ", e.what());
    }
    catch (...)
    {
        KLOG("parameters", 4, "[AudioSample]: Unable to deserialize audio sample data");
    }
    return sample;
}

ISamplesManager::AudioSample ISamplesManager::LoadAudioSample(const std::string& bytes)
{
    return LoadAudioSampleFromData(bytes.data(), bytes.size());
}
} // namespace Korvane::JuceKorvaneLib
