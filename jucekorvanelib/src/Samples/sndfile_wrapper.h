#pragma once
// Audio sample files read through libsndfile, which is bound at run time (never linked): the one
// process-wide table of its entry points, and a handle on one open file.

#include <sndfile.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// The libsndfile entry points, bound once per process from the library file: the installation's
/// shared-library folder ("libsndfile-2"), else the system's "libsndfile.so.1", or the path a test
/// installed. A binding that fails leaves no table (logged once; the next use tries again); an
/// entry point the library lacks stays empty. Safe against concurrent first uses.
class sndfile_library
{
public:
    static constexpr const char* kLibraryName = "libsndfile-2";
    static constexpr const char* kSystemLibrary = "libsndfile.so.1";

    /// The bound table; null with the reason in `error` when the library cannot be loaded.
    static std::shared_ptr<const sndfile_library> Get(std::string* error = nullptr);
    /// Binds this library file from now on (empty: the default search) and drops the table, so
    /// that the next use binds again. Handles open meanwhile keep the table they opened with.
    static void SetLibraryPath(std::string path);

    ~sndfile_library();
    sndfile_library(const sndfile_library&) = delete;
    sndfile_library& operator=(const sndfile_library&) = delete;

    std::function<SNDFILE*(const char*, int, SF_INFO*)> sf_open;
    std::function<int(SNDFILE*)> sf_close;
    std::function<sf_count_t(SNDFILE*, float*, sf_count_t)> sf_readf_float;
    std::function<sf_count_t(SNDFILE*, sf_count_t, int)> sf_seek;
    std::function<const char*(SNDFILE*)> sf_strerror;

private:
    sndfile_library() = default;
    struct Loaded;
    std::unique_ptr<Loaded> mLoaded;
};

/// One sound file open for reading (or closed). Used by one widget on one thread; the owner
/// closes it in its destructor. Nothing here throws: a missing library or entry point makes the
/// operation fail with its reason in error_text().
class sndfile_handle
{
public:
    /// Frames a read takes at most, whatever a file's header declares (10 minutes at 48 kHz).
    static constexpr int64_t kMaxFrames = 48000LL * 600;

    sndfile_handle() = default;
    ~sndfile_handle() { close(); }
    sndfile_handle(const sndfile_handle&) = delete;
    sndfile_handle& operator=(const sndfile_handle&) = delete;

    /// Closes the open file, then opens `path` (mode SFM_READ for the widgets). The empty path
    /// answers true and leaves the handle closed. With `info`, the caller's record is handed to
    /// libsndfile and copied into the handle's afterwards; without, the handle's is cleared first.
    /// False, with the error logged, when libsndfile refuses the file or cannot be bound.
    bool open(const std::string& path, int mode = SFM_READ, SF_INFO* info = nullptr);
    /// Closes the open file; a closed handle is left alone.
    void close();
    bool is_open() const { return mFile != nullptr; }
    /// libsndfile's text for the last error of the process (after a failed open, that failure),
    /// or the reason the library could not be bound.
    std::string error_text() const;
    /// Reads frames interleaved by channel into `buffer` (frames × channels floats); the frames
    /// read, 0 on a closed handle or an error.
    sf_count_t read_float_frames(float* buffer, sf_count_t frames);
    /// Reads the open file's frames, one list per channel (mono: `first` only; stereo: both, the
    /// second channel written last when they are the same list), at most `maxDurationMs` of them
    /// (0: no limit) and never more than kMaxFrames. False for another channel count, a short
    /// read (the lists keep their size) or a file too big to hold in memory.
    bool read_channels(std::vector<float>& first, std::vector<float>& second, uint64_t maxDurationMs = 0);
    /// The description of the last file libsndfile opened.
    const SF_INFO& info() const { return mInfo; }

private:
    std::shared_ptr<const sndfile_library> mLibrary;
    SNDFILE* mFile = nullptr;
    SF_INFO mInfo {};
    std::string mBindError;
};
} // namespace Korvane::JuceKorvaneLib
