#pragma once
// The stand-alone preset manager: the preset core without a plug-in behind it.

#include "Preset/IPresetManager.h"

#include <memory>

namespace Korvane::JuceKorvaneLib
{
/// A preset manager that keeps the base behaviour of every operation: it edits, loads through
/// its parameter wrapper, saves and exchanges bundles, with no controller, no browser of its
/// own and no asynchronous loading. Message thread.
class BasicPresetManager : public IPresetManager
{
public:
    /// Takes the wrapper over (none: the operations that need one throw).
    explicit BasicPresetManager(std::unique_ptr<IPresetParamWrapper> wrapper = {});
};
} // namespace Korvane::JuceKorvaneLib
