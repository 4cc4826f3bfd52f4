#pragma once
// Captures the lines the process-wide logger writes while a hosting test runs.

#include "testing/LogCapture.h"

namespace HostingTest
{
using LogCapture = QnxTest::LogCapture;
} // namespace HostingTest
