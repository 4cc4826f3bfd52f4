# JUCE is compiled once per flavour into one static, position-independent library:
#   qnx_juce       - what the plug-in, its libraries and the updater use (no plug-in hosting);
#   qnx_juce_host  - the same plus VST3 hosting, for the test host only (hosting defines the
#                    VST3 interface ids that a plug-in defines itself, so the two never mix).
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
  juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
  juce::juce_gui_basics juce::juce_gui_extra juce::juce_opengl juce::juce_cryptography
  juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_devices juce::juce_dsp)

function(qnx_make_juce_library name)
  cmake_parse_arguments(A "" "" "MODULES;DEFS" ${ARGN})
  add_library(${name} STATIC EXCLUDE_FROM_ALL)
  target_link_libraries(${name} PRIVATE ${A_MODULES})
  target_link_libraries(${name} PUBLIC juce::juce_recommended_config_flags PkgConfig::SYSIMG PkgConfig::JUCE_CODECS
    Threads::Threads ${CMAKE_DL_LIBS})
  target_compile_definitions(${name} PUBLIC ${QNX_JUCE_COMMON_DEFS} ${A_DEFS})
  target_include_directories(${name} SYSTEM PUBLIC
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
endfunction()

qnx_make_juce_library(qnx_juce MODULES ${QNX_JUCE_MODULES}
  DEFS JUCE_PLUGINHOST_VST3=0 JUCE_PLUGINHOST_VST=0 JUCE_PLUGINHOST_LADSPA=0 JUCE_PLUGINHOST_LV2=0)

qnx_make_juce_library(qnx_juce_host
  MODULES ${QNX_JUCE_MODULES} juce::juce_audio_processors juce::juce_audio_utils
  DEFS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=0 JUCE_PLUGINHOST_LADSPA=0 JUCE_PLUGINHOST_LV2=0)
