# cmake -DAR=<ar> -DOBJCOPY=<objcopy> -DNM=<nm> -DARCHIVE=<libqnx_juce.a> -DWORK=<folder>
#       -P RedirectFdopen.cmake
# In the archive, JUCE's core object (juce_core.cpp.o) calls qnx_juce_fdopen (ChildProcessStream.cpp)
# where its source calls fdopen; every other object keeps the C library's fdopen. The archive is
# changed, not the compiled object, which the build tool keeps as it made it. Fails when the core
# object still calls fdopen after the rename, or no longer calls it at all (a JUCE whose child
# process reads its output otherwise). Running it twice changes nothing.
foreach(var AR OBJCOPY NM ARCHIVE WORK)
  if(NOT ${var})
    message(FATAL_ERROR "RedirectFdopen: ${var} is not set")
  endif()
endforeach()
set(member juce_core.cpp.o)
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "RedirectFdopen: ${ARGN} failed: ${output}")
  endif()
endfunction()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(${AR} x ${ARCHIVE} ${member})
run(${OBJCOPY} --redefine-sym fdopen=qnx_juce_fdopen ${member})
execute_process(COMMAND ${NM} -u ${member} WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE imports RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "RedirectFdopen: ${NM} failed on ${member}")
endif()
if(imports MATCHES "U fdopen\n")
  message(FATAL_ERROR "RedirectFdopen: ${member} still calls fdopen")
endif()
if(NOT imports MATCHES "U qnx_juce_fdopen\n")
  message(FATAL_ERROR "RedirectFdopen: ${member} does not call fdopen: the child process stream needs a new look")
endif()
run(${AR} rs ${ARCHIVE} ${member})
file(REMOVE_RECURSE ${WORK})
