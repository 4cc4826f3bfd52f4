#include "hardware/QuartonyxBrowserPopupMenuHelper.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/toolbar/BrowserCombobox.h"
#include "widgets/text/TextBox.h"

#include <CLog.h>

#include <memory>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::PresetDataId;

QuartonyxBrowserPopupMenuHelper::QuartonyxBrowserPopupMenuHelper(JuceKorvaneLib::IPresetManager* presetManager)
    : mPresetManager(presetManager)
{
}

std::string QuartonyxBrowserPopupMenuHelper::FormatPresetCount(int n)
{
    return "(" + std::to_string(n) + " preset" + (n == 1 ? ")" : "s)");
}

juce::PopupMenu QuartonyxBrowserPopupMenuHelper::BuildPresetMenu(int selectedCount, int firstSelected, int copiedCount,
                                                                 bool canSave)
{
    juce::PopupMenu menu;
    menu.addItem(kCopy, "Copy " + FormatPresetCount(selectedCount), selectedCount != 0);
    menu.addItem(kPaste, "Paste " + FormatPresetCount(copiedCount),
                 copiedCount > 0 && copiedCount + firstSelected <= kSlotsPerPage);
    menu.addItem(kInit, "Init " + FormatPresetCount(selectedCount), true);
    menu.addSeparator();
    menu.addItem(kSaveAs, "Save Preset As", canSave && selectedCount == 1);
    menu.addItem(kSaveHere, "Save Current Preset Here", canSave && selectedCount == 1);
    return menu;
}

juce::PopupMenu QuartonyxBrowserPopupMenuHelper::BuildPresetMenu(int selectedCount, int firstSelected) const
{
    return BuildPresetMenu(selectedCount, firstSelected, static_cast<int>(mCopiedPresets.size()),
                           GetSavePopup() != nullptr && mPresetManager != nullptr);
}

void QuartonyxBrowserPopupMenuHelper::ShowPresetMenu(int selectedCount, int firstSelected, juce::Component* target,
                                                     juce::Rectangle<int> screenArea, std::function<void(int)> chosen)
{
    juce::Component::SafePointer<juce::Component> view(target);
    // The target alone would place the menu by the whole grid, under its bottom left corner.
    BuildPresetMenu(selectedCount, firstSelected)
        .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target).withTargetScreenArea(screenArea),
                       [view, chosen = std::move(chosen)](int id) {
                           if (view != nullptr && chosen)
                               chosen(id);
                       });
}

void QuartonyxBrowserPopupMenuHelper::OpenSavePopup(const PresetDataId& id, LambdaSavePopupListener& listener)
{
    JuceKorvaneLib::PresetSavePopup* popup = GetSavePopup();
    // A form closes after OK and after a cancel: either way the answer of this opening is spent.
    listener.mCallbackSaveClose = [&listener] { listener.mCallbackSaveOk = [](const PresetDataId&, bool) {}; };
    popup->Show(id, &listener, 0);
    // Only "Save Current Preset Here" may lock the pack and the comment: every opening starts open.
    if (juce::Component* pack = popup->GetPackSelector())
        pack->setEnabled(true);
    if (juce::Component* comment = popup->GetCommentBox())
        comment->setEnabled(true);
}

bool QuartonyxBrowserPopupMenuHelper::SaveIntoLibrary(PresetData preset) const
{
    // A preset taken into a project carries the project's marker: saved from there it becomes an
    // ordinary library preset again, and a new one: it takes an identity of its own, not that of
    // the library preset it may have come from.
    preset.mId.mPlaylistPreset = 0;
    JuceKorvaneLib::SetPresetUid(preset.mId, JuceKorvaneLib::MakePresetUid());
    if (mPresetManager == nullptr || preset.mId.mName.empty() || preset.mId.mPackName.empty())
        return false;
    if (mPresetManager->SavePresetFileAndUpdatePresetList(preset, 0, false, false))
        return true;
    KLOG("preset", kLogError, "could not save preset ... ", preset.mId.mName, " (", preset.mId.mPackName, ")");
    return false;
}

void QuartonyxBrowserPopupMenuHelper::SaveAsPreset(const PresetData& preset)
{
    if (GetSavePopup() == nullptr)
        return;
    OpenSavePopup(preset.mId, mSaveAsListener);
    mSaveAsListener.mCallbackSaveOk = [this, copy = preset](const PresetDataId& id, bool) mutable {
        copy.mId = id;
        SaveIntoLibrary(copy);
    };
    GetSavePopup()->Open();
}

bool QuartonyxBrowserPopupMenuHelper::SaveCurrentPresetHere(bool packSelectable, bool commentEditable,
                                                            std::function<void(const PresetData&)> saved)
{
    JuceKorvaneLib::PresetSavePopup* popup = GetSavePopup();
    if (popup == nullptr || mPresetManager == nullptr)
        return false;
    const PresetData current = mPresetManager->GetCurrentPresetData();
    OpenSavePopup(current.mId, mSaveHereListener);
    mSaveHereListener.mCallbackSaveOk = [current, saved = std::move(saved)](const PresetDataId& id, bool) {
        PresetData chosen = current;
        chosen.mId = id;
        if (saved)
            saved(chosen);
    };
    if (juce::Component* pack = popup->GetPackSelector())
        pack->setEnabled(packSelectable);
    if (JuceKorvaneLib::TextBox* comment = popup->GetCommentBox())
    {
        comment->setEnabled(commentEditable);
        if (!commentEditable)
            comment->SetTextBoxText("");
    }
    popup->SetText("Save Current Preset Here");
    popup->Open();
    return true;
}

void QuartonyxBrowserPopupMenuHelper::CopyPresets(std::vector<JuceKorvaneLib::SSongPresetInfo> presets,
                                                  const JuceKorvaneLib::PlaylistController* source, std::string project,
                                                  std::set<int32_t> items, CopiedPresetsReader reader)
{
    mCopiedPresets = std::move(presets);
    mCopySource = source;
    mCopyProject = std::move(project);
    mCopiedItems = std::move(items);
    mReadCopied = std::move(reader);
}

void QuartonyxBrowserPopupMenuHelper::ReadCopiedPresets(CopiedPresetsDone done) const
{
    if (!mReadCopied)
    {
        done(false, {});
        return;
    }
    const std::size_t count = mCopiedPresets.size();
    mReadCopied([count, done = std::move(done)](bool read, std::vector<PresetData> presets) {
        const bool whole = read && presets.size() == count;
        done(whole, std::move(presets));
    });
}
} // namespace Korvane::QuartonyxEditor
