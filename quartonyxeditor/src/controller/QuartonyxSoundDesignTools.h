#pragma once
// The synthesizer's content tools of the sound-designer mode: the effect-version reference
// tables, the CSV reports of presets and of the current project, and the bank and project tools
// that prepare factory banks. Each operation runs from start to end as one task of the mode
// (on its worker thread or on the message thread) and reports through the mode's status,
// progress and cancel request. Presets are stored through the preset manager while the message
// thread's lock is held; a tool stops at its first failure and never deletes a preset's file
// before its new file is written.

#include "controller/QuartonyxProductChecks.h"

#include "sounddesign/SoundDesignToolHost.h"

#include <sysex/TransferStop.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class PresetBrowserController;
class IPlaylistController;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetDataId;
class QuartonyxPresetBrowserController;

/// The text version the version tools stamp: "3.1.1.1188".
std::string GetFactoryInstrumentVersionText();

/// The tools, bound to the mode that runs them. A short-lived object: the mode makes one per task.
class QuartonyxSoundDesignTools
{
public:
    /// Sends a preset to the synthesizer's edit buffer and reads back what the synthesizer made
    /// of it; false (with the reason) when the synthesizer did not answer in time. The tool's
    /// worker thread (it waits for the synthesizer's answers).
    using HardwareExchange = std::function<bool(const PresetData& sent, PresetData& answered, std::string& error)>;

    /// Without `exchange`, "1: Parse And Update" goes through the edit buffer of the synthesizer
    /// that the product's preset browser is connected to, and ends that exchange (and its wait
    /// for the transfer lock) once `stop` is requested.
    explicit QuartonyxSoundDesignTools(JuceKorvaneLib::SoundDesignManager::ISoundDesignToolHost& host,
                                       HardwareExchange exchange = {}, const TransferStop* stop = nullptr);

    /// The exchange through the synthesizer's edit buffer (bank 127, program 127): the preset is
    /// sent there and read back; empty without a browser or without its transfer objects. Once
    /// `stop` (which must outlive the exchange's runs) is requested it ends at its next packet
    /// or wait: false, nothing answered.
    static HardwareExchange MakeEditBufferExchange(QuartonyxPresetBrowserController* browser,
                                                   const TransferStop* stop);

    // ----- Effect-version tools -----
    /// "ReferenceTable_<pack>.csv": each selected preset's effect types and estimated version.
    void CreateReferenceTable();
    /// "VersionSet_<pack>.csv": stamps the revision of each preset from its effect types, or from
    /// the corrected effect types of its row in the reference file.
    void SetRevisionFromReferenceTable(const std::string& referenceCsvPath);

    // ----- Reports -----
    /// "ModSourcesUsage_<pack>.csv": which of the twelve matrix sources each preset uses.
    void ExportModSourcesUsage();
    /// "<pack>.csv": the metadata and aftertouch settings of the selected presets.
    void ExportPresetListToCsv();
    /// "qxc_project_to_csv_export.csv" on the desktop: every preset of the current project.
    void ExportCurrentProjectToCsv();

    // ----- Bank tools (the selected presets) -----
    /// Orders the selected presets by the first column of the CSV file and makes them the pages of
    /// a new project "AutoGenFrom-<pack>", each preset moved into the pack "Factory".
    void CreateProjectFromBank(const std::string& csvPath);
    /// Sends each selected preset to the synthesizer and saves what the synthesizer answered; at
    /// the end the synthesizer gets the panel's sound back (when a preset was sent). Without a
    /// chosen pack nothing is sent ("Please select a pack" stays). A cancel ends it between
    /// presets and cuts the exchange under way short, saving nothing of that preset. On the
    /// tool's worker thread.
    void ParseAndUpdateFromHardware();
    /// Moves the selected presets into the pack of that name.
    void UpdateBankName(const std::string& bankName);
    void UnfavoritePresets();
    /// Snaps the morph and resets the controllers' Z and wheel values the presets hold.
    void ResetControllerValues();
    void ResetInstrumentVersion();

    // ----- Project tools (every preset of the current project) -----
    /// Saves a factory copy of every project preset into the bank of that name.
    void AddCurrentProjectToBank(const std::string& bankName);
    /// Resets the effect presets above their custom thresholds.
    void ClearCustomFxPresetsOfProject();
    void ResetProjectInstrumentVersion();

private:
    using Host = JuceKorvaneLib::SoundDesignManager::ISoundDesignToolHost;
    JuceKorvaneLib::PresetBrowserController& Browser() const;
    JuceKorvaneLib::IPlaylistController& Playlists() const;
    /// The file of a library preset.
    std::string PresetFileOf(const PresetDataId& id) const;
    /// Reads every selected preset (path, record); false after reporting the first that cannot be read.
    bool ReadSelection(std::vector<std::pair<std::string, PresetData>>& presets, int readMode);
    /// The file of every preset of the current project, in song order.
    std::vector<std::string> ProjectPresetFiles() const;
    /// Opens "<export folder>/<prefix><pack>.csv", the pack as a safe file name; false after
    /// reporting `failure`.
    bool OpenReport(const std::string& prefix, std::ofstream& out, const char* failure);
    /// True (progress 1, "Export cancelled") when the user cancelled the task.
    bool StopOnCancel();
    /// Saves through the preset manager under the message thread's lock; the browser's query is
    /// left to the tool's end.
    bool Save(const PresetData& preset, bool keepVersion);
    /// Saves a preset whose pack changed (the host's rewrite): refused when another preset holds
    /// the new file; the old file and its rows go only once the new file is written. `newPath`
    /// receives the file written, `error` why not.
    bool Move(const PresetData& preset, const std::string& oldPath, std::string& newPath, std::string& error);

    /// Re-runs the browser's query once when a saving tool ends, however it ends.
    struct BrowserRefreshAtEnd
    {
        Host& mHost;
        ~BrowserRefreshAtEnd();
    };

    Host& mHost;
    HardwareExchange mExchange;
    const TransferStop* mStop;
};
} // namespace Korvane::QuartonyxEditor
