#pragma once
// The sample widgets' entries in the builder's component table.

namespace Korvane::JuceKorvaneLib
{
/// Enters "sampleloader", "filedroptarget", "samplewaveformviewer", "samplemarker",
/// "sampleviewer" and "mini_file_browser" ("multi_sample_memory" is a shared element the builder
/// reads itself).
void RegisterSampleWidgets();
} // namespace Korvane::JuceKorvaneLib
