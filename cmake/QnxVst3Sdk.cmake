# The VST3 SDK subset that Debian's JUCE package ships (pluginterfaces, base/source, public.sdk).
# Its sources are compiled here, never copied into the project.
set(QNX_VST3_SDK_DIR /usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK
    CACHE PATH "Root of the VST3 SDK subset")

# Interface ids and base classes that parameter objects and the plug-in module use.
add_library(qnx_vst3sdk STATIC EXCLUDE_FROM_ALL
  ${QNX_VST3_SDK_DIR}/pluginterfaces/base/funknown.cpp
  ${QNX_VST3_SDK_DIR}/pluginterfaces/base/coreiids.cpp
  ${QNX_VST3_SDK_DIR}/pluginterfaces/base/ustring.cpp
  ${QNX_VST3_SDK_DIR}/public.sdk/source/vst/vstparameters.cpp
  ${QNX_VST3_SDK_DIR}/public.sdk/source/vst/vstinitiids.cpp
  ${QNX_VST3_SDK_DIR}/base/source/fobject.cpp
  ${QNX_VST3_SDK_DIR}/base/source/fstring.cpp
  ${QNX_VST3_SDK_DIR}/base/source/updatehandler.cpp
  ${QNX_VST3_SDK_DIR}/base/source/fdebug.cpp
  ${QNX_VST3_SDK_DIR}/base/thread/source/flock.cpp
  # Component, edit controller, buses and streams of the single-component effect.
  ${QNX_VST3_SDK_DIR}/public.sdk/source/vst/vstcomponentbase.cpp
  ${QNX_VST3_SDK_DIR}/public.sdk/source/vst/vstcomponent.cpp
  ${QNX_VST3_SDK_DIR}/public.sdk/source/vst/vsteditcontroller.cpp
  ${QNX_VST3_SDK_DIR}/public.sdk/source/vst/vstbus.cpp
  ${QNX_VST3_SDK_DIR}/public.sdk/source/common/pluginview.cpp
  ${QNX_VST3_SDK_DIR}/public.sdk/source/common/memorystream.cpp
  ${QNX_VST3_SDK_DIR}/base/source/baseiids.cpp
  ${QNX_VST3_SDK_DIR}/base/source/fbuffer.cpp
  ${QNX_VST3_SDK_DIR}/base/source/fstreamer.cpp
  # Interface ids that the subset declares but defines nowhere (our own source).
  ${PROJECT_SOURCE_DIR}/platform/vst3/Vst3InterfaceIds.cpp)
target_include_directories(qnx_vst3sdk SYSTEM PUBLIC ${QNX_VST3_SDK_DIR})
target_compile_definitions(qnx_vst3sdk PUBLIC $<IF:$<CONFIG:Debug>,DEVELOPMENT=1,RELEASE=1>)
target_compile_options(qnx_vst3sdk PRIVATE -w)
target_link_libraries(qnx_vst3sdk PUBLIC Threads::Threads)
set_target_properties(qnx_vst3sdk PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
