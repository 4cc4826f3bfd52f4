// The shared precompiled header of every target: the standard library and the heavy third-party
// headers that most sources see. A target gets whichever of them its include path reaches, so one
// header serves the basic tools (no JUCE), the GUI libraries (JUCE) and the plug-in side (JUCE and
// the VST3 SDK). It is compiled once per target and never included by hand.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container/static_vector.hpp>

#if __has_include(<rapidxml.hpp>)
#include <rapidxml.hpp>
#endif

#if __has_include(<juce_gui_basics/juce_gui_basics.h>)
#include <juce_gui_basics/juce_gui_basics.h>
#endif

#if __has_include(<public.sdk/source/vst/vsteditcontroller.h>)
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <public.sdk/source/vst/vstbus.h>
#include <public.sdk/source/vst/vsteditcontroller.h>
#include <public.sdk/source/vst/vstparameters.h>
#endif
