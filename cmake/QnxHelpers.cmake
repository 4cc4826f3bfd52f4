# Helpers shared by every folder of the project.

# Warnings for our own code only.
function(qnx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# qnx_add_library(<name> [DIRS <dir>...] [EXCLUDE <regex>] [LINK <targets>...] [PRIVATE_LINK <targets>...])
# One static library made of every .cpp below the given folders (default: the folder itself,
# tests/ excluded). The folder is the include root of the library.
function(qnx_add_library name)
  cmake_parse_arguments(A "" "EXCLUDE" "DIRS;LINK;PRIVATE_LINK;INCLUDE" ${ARGN})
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
endfunction()

# qnx_add_tests(<name> LINK <targets>... [ENV <k=v>...] [LABELS ...])
# One GoogleTest executable of every tests/*.cpp of the folder, discovered by ctest.
function(qnx_add_tests name)
  if(NOT QNX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "WORKING_DIRECTORY" "LINK;ENV;LABELS;SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  list(APPEND sources ${A_SOURCES})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${A_LINK} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QNX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QNX_BINARY_DIR="${PROJECT_BINARY_DIR}"
    QNX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  qnx_warnings(${name})
  if(NOT A_WORKING_DIRECTORY)
    set(A_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${A_WORKING_DIRECTORY}
    PROPERTIES ENVIRONMENT "${A_ENV}" LABELS "${A_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
