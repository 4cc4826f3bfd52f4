// The shared precompiled header of the test programs: the one of the libraries, GoogleTest and the
// folders of qnx::testing.
#pragma once

#include "QnxPch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../../basictools/testing/TestPaths.h"
