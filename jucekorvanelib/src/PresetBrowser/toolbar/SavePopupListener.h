#pragma once
// The receiver of the preset save form's answers.

namespace Korvane::JuceKorvaneLib
{
class PresetDataId;

/// Told by the save form: PopupSaveOk when the user confirmed a save of `id` (the receiver writes
/// the preset), PopupSaveClose whenever the form closes (after a save or a cancel).
class SavePopupListener
{
public:
    virtual ~SavePopupListener() = default;
    virtual void PopupSaveOk(const PresetDataId& id, bool reveal) = 0;
    virtual void PopupSaveClose() = 0;
};
} // namespace Korvane::JuceKorvaneLib
