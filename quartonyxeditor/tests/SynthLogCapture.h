#pragma once
// Test helper: the shared log capture with the categories the synthesizer tests read.

#include "testing/LogCapture.h"

class SynthLogCapture : public QnxTest::LogCapture
{
public:
    SynthLogCapture() : LogCapture({"midi", "parameters", "message", "internal", "description"}) {}
};
