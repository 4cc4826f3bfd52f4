#pragma once
// Marks the preset loader's worker thread, so that lookups made on it can see the parameter set
// that a background load is filling.

namespace Korvane::JuceKorvaneLib
{
/// True on a thread that marked itself as the preset loader's worker.
bool IsPresetLoaderThread();
/// Marks (or unmarks) the calling thread; the worker does it when it starts a job.
void MarkPresetLoaderThread(bool loader);
} // namespace Korvane::JuceKorvaneLib
