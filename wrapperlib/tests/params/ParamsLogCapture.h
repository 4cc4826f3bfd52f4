#pragma once
// Test helper: the shared log capture with the categories the parameter tests read.

#include "testing/LogCapture.h"

class ParamsLogCapture : public QnxTest::LogCapture
{
public:
    ParamsLogCapture() : LogCapture({"internal", "parameters", "gui", "Preferences "}) {}
};
