/* Preloaded into a test's host: time() answers the seconds of $QNX_FROZEN_TIME (since the epoch)
 * while every other clock runs on, so that what a run names by the second falls into one second
 * however long it takes. Without the variable time() is the real one. */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* out)
{
    const char* frozen = getenv("QNX_FROZEN_TIME");
    time_t now;
    if (frozen != NULL && *frozen != 0)
        now = (time_t)strtoll(frozen, NULL, 10);
    else
    {
        struct timespec real;
        clock_gettime(CLOCK_REALTIME, &real);
        now = real.tv_sec;
    }
    if (out != NULL)
        *out = now;
    return now;
}
