#include "Samples/sndfile_wrapper.h"

#include <CLog.h>
#include <Resources.h>
#include <SharedLibrary.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace Korvane::JuceKorvaneLib
{
struct sndfile_library::Loaded
{
    SharedLibrary library;
};

namespace
{
struct BindingState
{
    std::mutex mutex;
    std::shared_ptr<const sndfile_library> table;
    std::string path;
    bool failureLogged = false;
};

BindingState& Binding()
{
    static BindingState state;
    return state;
}

/// The library file to bind: the installed path, or the system's library.
std::string LibraryFile(const std::string& installed)
{
    if (!installed.empty())
        return installed;
    try
    {
        return Resources::GetInstance()->GetSharedLibraryPath(sndfile_library::kLibraryName);
    }
    catch (const std::exception&)
    {
        return sndfile_library::kSystemLibrary;
    }
}

template <typename Fn>
void Bind(SharedLibrary& library, const char* name, std::function<Fn>& slot)
{
    if (void* address = library.GetFunction(name))
        slot = reinterpret_cast<Fn*>(address);
}

/// The position prefix of the binding's log lines.
std::string Where(const char* function, int line)
{
    return std::string("sndfile_wrapper:") + std::to_string(line) + " [" + function + "] ";
}
} // namespace

sndfile_library::~sndfile_library() = default;

std::shared_ptr<const sndfile_library> sndfile_library::Get(std::string* error)
{
    BindingState& state = Binding();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.table)
        return state.table;
    const std::string file = LibraryFile(state.path);
    std::shared_ptr<sndfile_library> table(new sndfile_library());
    table->mLoaded = std::make_unique<Loaded>();
    SharedLibrary& library = table->mLoaded->library;
    if (!library.LoadLib(file.c_str(), false))
    {
        const std::string reason = "ERROR : unable to load libsndfile at " + file + ": " + library.GetLastError();
        if (!state.failureLogged)
            KLOG("audio_engine", kLogError, reason);
        state.failureLogged = true;
        if (error != nullptr)
            *error = reason;
        return nullptr;
    }
    Bind(library, "sf_open", table->sf_open);
    Bind(library, "sf_close", table->sf_close);
    Bind(library, "sf_readf_float", table->sf_readf_float);
    Bind(library, "sf_seek", table->sf_seek);
    Bind(library, "sf_strerror", table->sf_strerror);
    state.failureLogged = false;
    state.table = std::move(table);
    return state.table;
}

void sndfile_library::SetLibraryPath(std::string path)
{
    BindingState& state = Binding();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.path = std::move(path);
    state.table.reset();
    state.failureLogged = false;
}

bool sndfile_handle::open(const std::string& path, int mode, SF_INFO* info)
{
    close();
    if (path.empty())
        return true;
    mBindError.clear();
    mLibrary = sndfile_library::Get(&mBindError);
    if (!mLibrary || !mLibrary->sf_open)
    {
        if (mBindError.empty())
            mBindError = "libsndfile has no sf_open";
        KLOG("audio_engine", kLogError, Where("open_impl", __LINE__), "libsndfile error: ", mBindError);
        return false;
    }
    if (info != nullptr)
    {
        mFile = mLibrary->sf_open(path.c_str(), mode, info);
        mInfo = *info;
    }
    else
    {
        mInfo = SF_INFO {};
        mFile = mLibrary->sf_open(path.c_str(), mode, &mInfo);
    }
    if (mFile != nullptr)
    {
        KLOG("audio_engine", kLogNotice, "libsndfile: Opened sample file ", path);
        return true;
    }
    KLOG("audio_engine", kLogError, Where("open_impl", __LINE__), "libsndfile error: ", error_text());
    return false;
}

void sndfile_handle::close()
{
    if (mFile == nullptr)
        return;
    if (!mLibrary->sf_close || mLibrary->sf_close(mFile) != 0)
        KLOG("audio_engine", kLogError, "libsndfile: error while closing sample file");
    mFile = nullptr;
}

std::string sndfile_handle::error_text() const
{
    if (!mBindError.empty())
        return mBindError;
    std::string reason;
    const auto library = mLibrary ? mLibrary : sndfile_library::Get(&reason);
    if (!library)
        return reason;
    if (!library->sf_strerror)
        return "libsndfile has no sf_strerror";
    const char* text = library->sf_strerror(nullptr);
    return text != nullptr ? text : std::string();
}

sf_count_t sndfile_handle::read_float_frames(float* buffer, sf_count_t frames)
{
    if (mFile == nullptr || !mLibrary->sf_readf_float || frames <= 0)
        return 0;
    return mLibrary->sf_readf_float(mFile, buffer, frames);
}

bool sndfile_handle::read_channels(std::vector<float>& first, std::vector<float>& second, uint64_t maxDurationMs)
{
    if (mInfo.channels != 1 && mInfo.channels != 2)
        return false;
    uint64_t n = mInfo.frames > 0 ? static_cast<uint64_t>(mInfo.frames) : 0;
    if (maxDurationMs != 0 && mInfo.samplerate > 0)
        n = std::min<uint64_t>(n, static_cast<uint64_t>(mInfo.samplerate) * maxDurationMs / 1000);
    // A header may declare any frame count: what is held stays bounded.
    if (n > static_cast<uint64_t>(kMaxFrames))
    {
        KLOG("audio_engine", kLogError, "libsndfile: sample file too long to read (", n, " frames)");
        return false;
    }
    try
    {
        const auto count = static_cast<std::size_t>(n);
        if (mInfo.channels == 1)
        {
            first.resize(count);
            const sf_count_t read = read_float_frames(first.data(), static_cast<sf_count_t>(count));
            return read == static_cast<sf_count_t>(first.size());
        }
        first.resize(count);
        second.resize(count);
        constexpr std::size_t kBlockFrames = 512;
        float buffer[kBlockFrames * 2];
        std::size_t done = 0;
        sf_count_t got = read_float_frames(buffer, static_cast<sf_count_t>(std::min(kBlockFrames, count)));
        while (got > 0)
        {
            for (std::size_t j = 0; j < static_cast<std::size_t>(got); ++j)
            {
                first[done + j] = buffer[2 * j];
                second[done + j] = buffer[2 * j + 1];
            }
            done += static_cast<std::size_t>(got);
            got = read_float_frames(buffer, static_cast<sf_count_t>(std::min(done + kBlockFrames, count) - done));
        }
        return done == first.size();
    }
    catch (const std::bad_alloc&)
    {
        KLOG("audio_engine", kLogError, "libsndfile: not enough memory for ", n, " frames");
        return false;
    }
}
} // namespace Korvane::JuceKorvaneLib
