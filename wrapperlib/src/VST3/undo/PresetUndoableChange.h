#pragma once
// A preset load in the undo history: the preset before and after it.

#include "Preset/records/PresetData.h"
#include "VST3/undo/UndoableChange.h"

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
}

namespace Korvane::WrapperLib
{
/// Undo loads the preset before the load again, redo the one after it, both from their files
/// through the preset browser. Undo and redo throw std::runtime_error when the preset manager
/// has no preset browser yet. Message thread.
class PresetUndoableChange : public UndoableChange
{
public:
    /// `part` 0 is the whole preset, n >= 1 part n of a multi preset. An empty description
    /// becomes "Preset Load : <name>" (or "Preset Load (Part n) : <name of part n>").
    PresetUndoableChange(JuceKorvaneLib::IPresetManager* presetManager, const JuceKorvaneLib::PresetData& before,
                         const JuceKorvaneLib::PresetData& after, bool markModifiedAfterUndo,
                         bool markModifiedAfterRedo, int32_t part, std::string firstText, std::string secondText,
                         std::string description = {});

    bool Redo() override;
    bool Undo() override;
    bool IsPresetLoad() const override { return true; }

    const JuceKorvaneLib::PresetData& GetPresetBefore() const { return mBefore; }
    const JuceKorvaneLib::PresetData& GetPresetAfter() const { return mAfter; }
    int32_t GetPart() const { return mPart; }
    const std::string& GetFirstText() const { return mFirstText; }
    const std::string& GetSecondText() const { return mSecondText; }

private:
    bool Load(const JuceKorvaneLib::PresetData& preset, bool markModified);

    JuceKorvaneLib::IPresetManager* mPresetManager;
    JuceKorvaneLib::PresetData mBefore;
    JuceKorvaneLib::PresetData mAfter;
    bool mMarkModifiedAfterUndo;
    bool mMarkModifiedAfterRedo;
    int32_t mPart;
    std::string mFirstText;
    std::string mSecondText;
};
} // namespace Korvane::WrapperLib
