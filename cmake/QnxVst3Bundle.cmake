# qnx_add_vst3_bundle(<target> NAME <bundle name> SOURCES <files>... [LINK <targets>...]
#                     [RESOURCES <files>...] [OUTPUT_DIRECTORY <dir>] [NO_VST2])
#
# Builds a VST3 bundle as Linux hosts load it:
#   <dir>/<name>.vst3/Contents/x86_64-linux/<name>.so   (the module; its name is the bundle's)
#   <dir>/<name>.vst3/Contents/Resources/               (the RESOURCES, copied after each link, which
#                                                         a changed resource makes)
# The module exports exactly GetPluginFactory, ModuleEntry, ModuleExit, bundleEntry, bundleExit and
# (unless NO_VST2) VSTPluginMain: everything is compiled with hidden visibility and the symbols of
# the static libraries it links (JUCE included) are kept out of its dynamic symbol table, and a
# version script keeps every other symbol local.
# The plug-in's SOURCES define Korvane::Platform::CreateModuleFactory and, for the VST2 entry,
# Korvane::Platform::GetVst2EntryInfo. The bundle folder is the target property QNX_BUNDLE_DIR.
function(qnx_add_vst3_bundle target)
  cmake_parse_arguments(A "NO_VST2" "NAME;OUTPUT_DIRECTORY" "SOURCES;LINK;RESOURCES" ${ARGN})
  if(NOT A_NAME)
    message(FATAL_ERROR "qnx_add_vst3_bundle(${target}): NAME is required")
  endif()
  if(NOT A_OUTPUT_DIRECTORY)
    set(A_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bundles)
  endif()
  set(bundle_dir ${A_OUTPUT_DIRECTORY}/${A_NAME}.vst3)
  set(entry_sources ${PROJECT_SOURCE_DIR}/platform/vst3/module/ModuleEntry.cpp)
  set(entry_links qnx_platform_vst3)
  if(NOT A_NO_VST2)
    list(APPEND entry_sources ${PROJECT_SOURCE_DIR}/platform/vst2/module/VstPluginMain.cpp)
    list(APPEND entry_links qnx_platform_vst2)
  endif()

  add_library(${target} MODULE ${A_SOURCES} ${entry_sources})
  target_link_libraries(${target} PRIVATE ${A_LINK} ${entry_links})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${A_NAME}"
    LIBRARY_OUTPUT_DIRECTORY ${bundle_dir}/Contents/x86_64-linux
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    QNX_BUNDLE_DIR ${bundle_dir})
  # Templates of the standard library keep default visibility even in hidden code: a version
  # script makes the entry points the only global symbols.
  set(exports GetPluginFactory ModuleEntry ModuleExit bundleEntry bundleExit)
  if(NOT A_NO_VST2)
    list(APPEND exports VSTPluginMain)
  endif()
  list(JOIN exports "; " export_list)
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  file(WRITE ${version_script} "{\n  global: ${export_list};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined
    -Wl,--version-script=${version_script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})
  qnx_warnings(${target})
  # GCC takes the libraries' header in hidden code; clang refuses a header made with another
  # default visibility.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    qnx_use_pch(${target} REUSE_FROM qnx_pch_libraries)
  else()
    qnx_use_pch(${target})
  endif()

  # The copies are made after a link: a resource that changes links the module again, or a
  # library rebuilt alone (the processor's) would stay old in the bundle the checks load.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${A_RESOURCES})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle_dir}/Contents/Resources)
  foreach(resource ${A_RESOURCES})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${resource} ${bundle_dir}/Contents/Resources/)
  endforeach()
endfunction()
