#pragma once
// The stand-alone preset manager: the preset core without a plug-in behind it.

#include "Preset/manager/IPresetManager.h"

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
    /// The widget editor's manager, made on first use over the stand-alone parameter store
    /// (BasicParametersDescriptors). Any thread.
    static BasicPresetManager& GetInstance();

    bool IsSoundDesignMode() const override { return mSoundDesignMode; }

private:
    bool mSoundDesignMode = false;
};
} // namespace Korvane::JuceKorvaneLib
