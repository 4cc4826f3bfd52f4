// The shared precompiled header of the test programs, the benchmarks and the small tools: the one
// of the libraries, GoogleTest (where it is installed) and the folders of qnx::testing. Not Google
// Benchmark: its header holds a static initialiser that would need the library in every program.
#pragma once

#include "QnxPch.h"

#if __has_include(<gtest/gtest.h>)
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif

#include "../../basictools/testing/TestPaths.h"
