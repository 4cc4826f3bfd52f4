/* A tiny module for the run-time loading tests: an exported function, a module entry whose
   answer the test chooses, and a counter of entry calls. */
#include <stdbool.h>

static int entryResult = 1;
static int entryCalls = 0;

__attribute__((visibility("default"))) int core_testlib_answer(void) { return 42; }
__attribute__((visibility("default"))) void core_testlib_set_entry_result(int result) { entryResult = result; }
__attribute__((visibility("default"))) int core_testlib_entry_calls(void) { return entryCalls; }

__attribute__((visibility("default"))) bool ModuleEntry(void* handle)
{
    (void)handle;
    ++entryCalls;
    return entryResult != 0;
}
