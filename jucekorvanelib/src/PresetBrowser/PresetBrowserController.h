#pragma once
// What the plug-in side needs of the preset browser's controller: its preset database (file and
// the instruments it lists), loading a preset file and the state flag that chooses the direction
// of part-control swaps. The browser views build on it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// The controller of the preset browser, owned by the preset manager. Message thread.
class PresetBrowserController
{
public:
    /// Mode of LoadPresetFile for a load from the undo history.
    static constexpr int32_t kLoadFromHistory = 3;

    PresetBrowserController() = default;
    /// A browser over the preset database file `databasePath` (empty: no database) that lists
    /// the presets of the instruments named in `instrumentNames` (full display names).
    PresetBrowserController(std::string databasePath, std::vector<std::string> instrumentNames)
        : mDatabasePath(std::move(databasePath)), mInstrumentNames(std::move(instrumentNames))
    {
    }
    virtual ~PresetBrowserController() = default;

    const std::string& GetDatabasePath() const { return mDatabasePath; }
    const std::vector<std::string>& GetInstrumentNames() const { return mInstrumentNames; }
    /// Whether the database file already existed when the browser was created (otherwise the
    /// first population builds it from scratch).
    bool DatabaseExisted() const { return mDatabaseExisted; }
    void SetDatabaseExisted(bool existed) { mDatabaseExisted = existed; }

    /// Builds the filter categories and, with `fill`, starts filling the preset database in the
    /// background. The plain controller has neither.
    virtual void Initialize(bool first, bool fill, bool third) { (void)first, (void)fill, (void)third; }

    /// Loads the preset file into the plug-in; false when it could not be loaded.
    virtual bool LoadPresetFile(const std::string& path, int32_t mode)
    {
        (void)path, (void)mode;
        return false;
    }

    /// Selections by MIDI (program change, bank select MSB and LSB); false when nothing was
    /// selected.
    virtual bool SelectProgram(int32_t index) { (void)index; return false; }
    virtual bool SelectPlaylist(int32_t index) { (void)index; return false; }
    virtual bool SelectSong(int32_t index) { (void)index; return false; }

    /// The browser's state flag (which of two part controls a hardware control drives).
    bool mStateFlag = false;

private:
    std::string mDatabasePath;
    std::vector<std::string> mInstrumentNames;
    bool mDatabaseExisted = false;
};
} // namespace Korvane::JuceKorvaneLib
