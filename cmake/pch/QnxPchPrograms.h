// The shared precompiled header of the small programs (benchmarks and tools): the one of the
// libraries and the folders of qnx::testing. Not Google Benchmark: its header holds a static
// initialiser that would need the library in every program.
#pragma once

#include "QnxPch.h"

#include "../../basictools/testing/TestPaths.h"
