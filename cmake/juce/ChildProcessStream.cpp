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
// JUCE's core object calls this function where its source calls fdopen (its undefined symbol is
// renamed in the qnx_juce archive, RedirectFdopen.cmake): the stream gets a duplicate of the
// descriptor, so the stream's fclose and the owner's close each end their own. Nothing else is
// renamed: any other caller of fdopen gets the C library's, whose stream owns its descriptor.

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

extern "C" std::FILE* qnx_juce_fdopen(int fd, const char* mode)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(own, mode);
    if (stream == nullptr)
    {
        const int error = errno;
        ::close(own);
        errno = error;
    }
    return stream;
}
