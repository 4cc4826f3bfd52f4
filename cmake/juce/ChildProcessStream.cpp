// The stream over a child process's output owns a descriptor of its own.
//
// JUCE 7.0.5's ChildProcess reads its child's output through fdopen(pipe, "r") and, when it ends,
// closes that stream with fclose and then the pipe with close: the same descriptor twice. Any
// descriptor another thread opened in between (a file being read, a MIDI port's socket, the
// display connection) is closed under that thread, whose next read fails with EBADF. JUCE starts
// such children by itself, on whichever thread first makes its Desktop or reads the displays:
// gsettings and dconf for the theme and the display scale whenever the X server has no settings
// manager. The plug-in and the host beside it do that in their first half second, while the
// plug-in's threads open files and sockets.
//
// Every program and library that links JUCE here calls fdopen through this function (the
// linker's --wrap=fdopen, set on qnx_juce): the stream gets a duplicate of the descriptor, so the
// stream's fclose and the owner's close each end their own. JUCE is the only caller of fdopen in
// the code linked this way.

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

extern "C" std::FILE* __real_fdopen(int fd, const char* mode);

extern "C" std::FILE* __wrap_fdopen(int fd, const char* mode)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    std::FILE* stream = __real_fdopen(own, mode);
    if (stream == nullptr)
    {
        const int error = errno;
        ::close(own);
        errno = error;
    }
    return stream;
}
