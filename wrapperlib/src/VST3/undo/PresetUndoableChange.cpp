#include "VST3/undo/PresetUndoableChange.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

namespace Korvane::WrapperLib
{
namespace
{
std::string DefaultDescription(const JuceKorvaneLib::PresetData& after, int32_t part)
{
    if (part >= 1)
    {
        const auto index = static_cast<std::size_t>(part - 1);
        const std::string name = index < after.mChildren.size() ? after.mChildren[index].mName : std::string();
        return "Preset Load (Part " + std::to_string(part) + ") : " + name;
    }
    return "Preset Load : " + after.mId.mName;
}
} // namespace

PresetUndoableChange::PresetUndoableChange(JuceKorvaneLib::IPresetManager* presetManager,
                                           const JuceKorvaneLib::PresetData& before,
                                           const JuceKorvaneLib::PresetData& after, bool markModifiedAfterUndo,
                                           bool markModifiedAfterRedo, int32_t part, std::string firstText,
                                           std::string secondText, std::string description)
    : UndoableChange(description.empty() ? DefaultDescription(after, part) : std::move(description)),
      mPresetManager(presetManager),
      mBefore(before),
      mAfter(after),
      mMarkModifiedAfterUndo(markModifiedAfterUndo),
      mMarkModifiedAfterRedo(markModifiedAfterRedo),
      mPart(part),
      mFirstText(std::move(firstText)),
      mSecondText(std::move(secondText))
{
}

bool PresetUndoableChange::Redo()
{
    return Load(mAfter, mMarkModifiedAfterRedo);
}

bool PresetUndoableChange::Undo()
{
    return Load(mBefore, mMarkModifiedAfterUndo);
}

bool PresetUndoableChange::Load(const JuceKorvaneLib::PresetData& preset, bool markModified)
{
    if (mPresetManager == nullptr)
        return true;
    const std::string path = mPresetManager->GetPresetFilePath(preset);
    JuceKorvaneLib::PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
    struct HistoryFlag
    {
        JuceKorvaneLib::IPresetManager& manager;
        explicit HistoryFlag(JuceKorvaneLib::IPresetManager& m) : manager(m) { manager.SetLoadingFromHistory(true); }
        ~HistoryFlag() { manager.SetLoadingFromHistory(false); }
    } flag(*mPresetManager);
    browser.LoadPresetFile(path, JuceKorvaneLib::PresetBrowserController::kLoadFromHistory);
    mPresetManager->CleanUpAfterLoad();
    if (markModified)
        mPresetManager->MarkCurrentPresetModified(mPart);
    return true;
}
} // namespace Korvane::WrapperLib
