# Helpers shared by every folder of the project.

# The launcher that gives a test process a home, a runtime folder and a temporary folder of its own.
set(QNX_OWN_HOME bash ${PROJECT_SOURCE_DIR}/tools/tests/lib/own_home.sh)

# Warnings for our own code only.
function(qnx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# qnx_test_optimisation(<target>): a test program's own sources are compiled without optimisation
# in the Test build. Their code runs once per test, and the optimiser takes some 40 % of a test
# unit's compile time (GoogleTest's macros and fixtures); the code under test keeps its libraries'
# -O1.
function(qnx_test_optimisation target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Test>:-O0>)
endfunction()

# qnx_use_pch(<target> [TESTS] [REUSE_FROM <target>])
# The shared precompiled header (cmake/pch/QnxPch.h; with TESTS, QnxPchTests.h, which adds
# GoogleTest and the folders of qnx::testing). A target takes the header compiled for another
# (REUSE_FROM) instead of compiling its own, each compile of it being some 250 MB and half a
# minute: the libraries and modules that see JUCE take the one of qnx_pch_libraries, the programs
# that see it the one of qnx_pch_programs or, for the tests, of qnx_pch_tests (cmake/pch/), the
# others the one of basictools or basictools_tests. The reusing target must be of the same kind
# and optimisation (GCC refuses a header made with -fPIC in a -fPIE unit, or at another -O), and it
# gets the other target's definitions and include folders, since a header is refused where a
# macro it reads is defined otherwise.
function(qnx_use_pch target)
  cmake_parse_arguments(A "TESTS" "REUSE_FROM" "" ${ARGN})
  if(A_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${A_REUSE_FROM})
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${A_REUSE_FROM},COMPILE_DEFINITIONS>)
    target_include_directories(${target} SYSTEM AFTER PRIVATE
      $<TARGET_PROPERTY:${A_REUSE_FROM},INCLUDE_DIRECTORIES>)
  elseif(A_TESTS)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/QnxPchTests.h)
  else()
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/QnxPch.h)
  endif()
endfunction()

# qnx_add_library(<name> [DIRS <dir>...] [EXCLUDE <regex>] [LINK <targets>...] [PRIVATE_LINK <targets>...]
#                 [PCH_FROM <target>])
# One static library made of every .cpp below the given folders (default: the folder itself,
# tests/ excluded). The folder is the include root of the library.
function(qnx_add_library name)
  cmake_parse_arguments(A "" "EXCLUDE;PCH_FROM" "DIRS;LINK;PRIVATE_LINK;INCLUDE" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/tests/")
  if(A_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  if(NOT sources)
    return()  # the folder's code has not arrived yet
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_LINK} PRIVATE ${A_PRIVATE_LINK})
  qnx_warnings(${name})
  qnx_use_pch(${name} REUSE_FROM ${A_PCH_FROM})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${QNX_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
endfunction()

# qnx_test_paths(<name> <test data dir> <out var>)
# Writes the source that defines the folders of qnx::testing (basictools/testing/TestPaths.h)
# and the paths added with qnx_test_path. Only this one file holds absolute paths, so every
# other test object can be shared by the compiler cache between checkouts.
function(qnx_test_paths name data_dir out)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp)
  string(CONCAT text
    "#include <cstring>\n\n#include \"${PROJECT_SOURCE_DIR}/basictools/testing/TestPaths.h\"\n\nnamespace qnx::testing {\n"
    "const char* SourceDir() { return \"${PROJECT_SOURCE_DIR}\"; }\n"
    "const char* BinaryDir() { return \"${PROJECT_BINARY_DIR}\"; }\n"
    "const char* TestDataDir() { return \"${data_dir}\"; }\n"
    "const char* Path(const char* name) {\n"
    "  static const char* const kPaths[][2] = {$<JOIN:$<GENEX_EVAL:$<TARGET_PROPERTY:${name},QNX_TEST_PATHS>>, > {nullptr, nullptr}};\n"
    "  for (const auto& entry : kPaths)\n"
    "    if (entry[0] != nullptr && std::strcmp(entry[0], name) == 0) return entry[1];\n"
    "  return \"\";\n}\n}  // namespace qnx::testing\n")
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
  # A program whose sources are not in unity units (the benchmarks) compiles this one alone: the
  # shared header of some 250 MB would take a second and a half to load for a few lines.
  set_source_files_properties(${file} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# qnx_test_path(<target> <NAME> <path>): NAME in the target's sources reads the path (a
# generator expression like $<TARGET_FILE:x> is fine) without compiling it into them.
function(qnx_test_path target name value)
  set_property(TARGET ${target} APPEND PROPERTY QNX_TEST_PATHS "{\"${name}\", \"${value}\"},")
  target_compile_definitions(${target} PRIVATE "${name}=qnx::testing::Path(\"${name}\")")
endfunction()

# qnx_use_test_paths(<target>): QNX_SOURCE_DIR, QNX_BINARY_DIR and QNX_TEST_DATA_DIR as calls.
# Their declarations come with the tests' precompiled header (qnx_use_pch TESTS).
function(qnx_use_test_paths target)
  target_compile_definitions(${target} PRIVATE
    "QNX_SOURCE_DIR=qnx::testing::SourceDir()" "QNX_BINARY_DIR=qnx::testing::BinaryDir()"
    "QNX_TEST_DATA_DIR=qnx::testing::TestDataDir()")
endfunction()

# qnx_add_tests(<name> LINK <targets>... [ENV <k=v>...] [LABELS ...] [PCH_FROM <tests target>]
#               [DIR <folder>] [EXCLUDE <regex>] [OWN_DISPLAY <regex>])
# One GoogleTest executable of every tests/*.cpp of the folder (or of DIR, below the folder),
# without the sources that match EXCLUDE, discovered by ctest. The tests whose names match
# OWN_DISPLAY run on an X display of their own (they need its keyboard focus, which the programs
# beside them on a shared display take at any moment).
function(qnx_add_tests name)
  if(NOT QNX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "WORKING_DIRECTORY;PCH_FROM;DIR;EXCLUDE;OWN_DISPLAY" "LINK;ENV;LABELS;SOURCES" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR tests)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*.cpp)
  if(A_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  list(APPEND sources ${A_SOURCES})
  if(NOT sources)
    return()
  endif()
  qnx_test_paths(${name} "${CMAKE_CURRENT_SOURCE_DIR}/tests/data" paths_source)
  add_executable(${name} ${sources} ${paths_source})
  target_link_libraries(${name} PRIVATE ${A_LINK} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  qnx_use_test_paths(${name})
  qnx_test_optimisation(${name})
  qnx_use_pch(${name} TESTS REUSE_FROM ${A_PCH_FROM})
  # Test sources are compiled eight to a unit: GoogleTest's and the libraries' templates are then
  # instantiated once for eight files. A source that cannot share a unit (its file-local names
  # clash with another's) sets SKIP_UNITY_BUILD_INCLUSION. Fixtures in anonymous namespaces are
  # fine here: the warning about them assumes a header.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${QNX_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  qnx_warnings(${name})
  if(NOT A_WORKING_DIRECTORY)
    set(A_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # Every test process (and the discovery run) gets a home of its own: no test reads or writes
  # the real user's files or another test's.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${QNX_OWN_HOME}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${A_WORKING_DIRECTORY}
    DISCOVERY_TIMEOUT 60
    # Parameter values print as raw bytes (addresses among them): names by index stay the same
    # from one build to the next.
    NO_PRETTY_VALUES)
  # The environment, the labels and the own display go on each discovered test at ctest time, in
  # a file run after the discovered tests' own (which lists them in ${name}_TESTS). Handed over
  # as the discovery's PROPERTIES they were a flat list: an empty value dropped out, so the next
  # property's name became its value (every test ran with ENVIRONMENT "LABELS" and no label),
  # and a value of several entries spread over the names after it.
  set(properties "")
  if(A_ENV)
    string(APPEND properties " ENVIRONMENT [==[${A_ENV}]==]")
  endif()
  if(A_LABELS)
    string(APPEND properties " LABELS [==[${A_LABELS}]==]")
  endif()
  set(lines "")
  if(properties)
    string(APPEND lines "  set_tests_properties(\"\${test}\" PROPERTIES${properties})\n")
  endif()
  if(A_OWN_DISPLAY)
    # own_home.sh starts the display.
    string(APPEND lines
      "  if(test MATCHES [=[${A_OWN_DISPLAY}]=])\n"
      "    set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT_MODIFICATION QNX_TEST_OWN_DISPLAY=set:1)\n"
      "  endif()\n")
  endif()
  if(lines)
    set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${properties_file} "foreach(test IN LISTS ${name}_TESTS)\n${lines}endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
  endif()
endfunction()

# qnx_large_units(<target>...): sixteen sources to a unit instead of eight, for the GUI libraries
# and their tests, whose units spend a third to a half of their time on the project's own headers
# (the declarative UI's, boost's signals): a unit reads them once for sixteen files.
function(qnx_large_units)
  foreach(target ${ARGN})
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
    endif()
  endforeach()
endfunction()
