# JUCE is compiled once into one static, position-independent library, qnx_juce, which the plug-in,
# its libraries, the tools and the updater link. The test host and the benchmarks that host plug-ins
# add qnx_juce_host on top: JUCE's plug-in hosting modules alone (juce_audio_processors and
# juce_audio_utils), compiled with VST3 hosting on. No other module reads the hosting switches, so
# one build of the shared modules serves both. Hosting defines the VST3 interface ids that a
# plug-in defines itself: a plug-in never links qnx_juce_host.
# Both are EXCLUDE_FROM_ALL: they build only when something links them.
find_package(JUCE CONFIG REQUIRED)
# Debian's juce_audio_formats uses the system FLAC and Ogg Vorbis libraries (juce_dsp pulls it in).
pkg_check_modules(JUCE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

set(QNX_JUCE_COMMON_DEFS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_STANDALONE_APPLICATION=0
  JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_USE_MP3AUDIOFORMAT=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>)

set(QNX_JUCE_MODULES
  juce_core juce_events juce_data_structures juce_graphics
  juce_gui_basics juce_gui_extra juce_opengl juce_cryptography
  juce_audio_basics juce_audio_formats juce_audio_devices juce_dsp)

add_library(qnx_juce STATIC EXCLUDE_FROM_ALL)
list(TRANSFORM QNX_JUCE_MODULES PREPEND juce:: OUTPUT_VARIABLE _qnx_juce_targets)
target_link_libraries(qnx_juce PRIVATE ${_qnx_juce_targets})
target_link_libraries(qnx_juce PUBLIC juce::juce_recommended_config_flags PkgConfig::SYSIMG PkgConfig::JUCE_CODECS
  Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(qnx_juce PUBLIC ${QNX_JUCE_COMMON_DEFS})
target_include_directories(qnx_juce SYSTEM PUBLIC
  $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
set_target_properties(qnx_juce PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
# JUCE's ChildProcess closes the descriptor of its output stream twice (fclose, then close), which
# closes whatever another thread opened in between: its fdopen goes through a function that gives
# the stream a duplicate (juce/ChildProcessStream.cpp). Only JUCE's core object is renamed to call
# it, in the archive: every other caller of fdopen in a link of JUCE (GoogleTest, libcurl, our own
# code) keeps the C library's, whose stream owns the descriptor it is given.
target_sources(qnx_juce PRIVATE ${CMAKE_CURRENT_LIST_DIR}/juce/ChildProcessStream.cpp)
add_custom_command(TARGET qnx_juce POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DAR=${CMAKE_AR} -DOBJCOPY=${CMAKE_OBJCOPY} -DNM=${CMAKE_NM}
    -DARCHIVE=$<TARGET_FILE:qnx_juce> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/qnx_juce_fdopen
    -P ${CMAKE_CURRENT_LIST_DIR}/juce/RedirectFdopen.cmake
  COMMENT "JUCE's core calls the child process stream's fdopen"
  VERBATIM)

# The hosting modules' own sources, without the module targets' dependencies (which would compile
# every shared module a second time).
set(_qnx_host_sources)
set(_qnx_host_defs)
foreach(module juce_audio_processors juce_audio_utils)
  get_target_property(sources juce::${module} INTERFACE_SOURCES)
  list(APPEND _qnx_host_sources ${sources})
endforeach()
foreach(module ${QNX_JUCE_MODULES} juce_audio_processors juce_audio_utils)
  list(APPEND _qnx_host_defs JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
add_library(qnx_juce_host STATIC EXCLUDE_FROM_ALL ${_qnx_host_sources})
target_compile_definitions(qnx_juce_host PRIVATE ${_qnx_host_defs}
  PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=0 JUCE_PLUGINHOST_LADSPA=0 JUCE_PLUGINHOST_LV2=0
         JUCE_PLUGINHOST_AU=0 JUCE_PLUGINHOST_ARA=0)
target_link_libraries(qnx_juce_host PUBLIC qnx_juce PRIVATE juce::juce_vst3_headers)
set_target_properties(qnx_juce_host PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
# In the Sanitize build JUCE's own code runs under AddressSanitizer but not under the undefined-
# behaviour checks: 7.0.5's GIF reader indexes before its code table (juce_GIFLoader.cpp:327,
# "index -2"), which would stop every test that decodes a picture. Our code keeps every check.
foreach(target qnx_juce qnx_juce_host)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Sanitize>:-fno-sanitize=undefined>)
endforeach()
