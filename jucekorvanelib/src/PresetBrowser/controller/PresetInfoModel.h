#pragma once
// What the preset info panel shows and edits: the record of one preset or of several presets
// selected together (fields whose values differ are marked mixed), read from the preset database,
// and the characteristics of the shown presets.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;

/// The information of the shown presets. Texts are empty when unknown; for several presets a field
/// whose values differ is empty and its bit is set in `mixedFields`.
struct PresetInfoRecord
{
    std::string name;
    /// Preset_Id keys (decimal) of the shown presets.
    std::vector<std::string> presetKeys;
    /// The file of each key, as read with it (same order). A key alone names no preset for long:
    /// the library reuses the key of a deleted preset for the next one added (another instance's
    /// delete and import), so what is written to a key checks that it still holds this file.
    std::vector<std::string> presetPaths;
    /// Characteristic names by characteristic type.
    std::map<std::string, std::vector<std::string>> characteristics;
    std::string comment;
    std::string pack;
    std::string packKey;
    std::string reserved1;
    std::string instrumentId;
    std::string soundDesigner;
    std::string artist;
    std::string typeKey;
    std::string typeName;
    std::string subtypeKey;
    std::string subtypeName;
    std::string favorite; ///< "1" or "0"
    std::string filePath;
    bool factory = false;
    bool hiddenInBrowser = false;
    /// The artist was cleared by the user in this edit (an empty artist is then written).
    bool artistCleared = false;
    uint64_t mixedFields = 0;
    std::string reserved2;
};

/// The bits of PresetInfoRecord::mixedFields.
namespace PresetInfoField
{
inline constexpr uint64_t kName = 0x1;
inline constexpr uint64_t kTypeKey = 0x2;
inline constexpr uint64_t kTypeName = 0x4;
inline constexpr uint64_t kSubtypeKey = 0x8;
inline constexpr uint64_t kSubtypeName = 0x10;
inline constexpr uint64_t kPackKey = 0x20;
inline constexpr uint64_t kPack = 0x40;
inline constexpr uint64_t kSoundDesigner = 0x80;
inline constexpr uint64_t kArtist = 0x100;
inline constexpr uint64_t kInstrumentId = 0x200;
inline constexpr uint64_t kFavorite = 0x400;
inline constexpr uint64_t kFilePath = 0x800;
inline constexpr uint64_t kComment = 0x1000;
/// Bits a cleared record keeps.
inline constexpr uint64_t kKeptOnClear = 0x2000 | 0x4000 | 0x8000;
} // namespace PresetInfoField

/// A preset that an edit of the info panel did not rewrite, and why (for the user).
struct UneditedPreset
{
    std::string name;
    std::string reason;
};

/// The user's message after an edit of `total` presets that some did not get: how many, and the
/// first of them each by name with its reason (one a line), then how many more.
std::string DescribeUneditedPresets(const std::vector<UneditedPreset>& unedited, std::size_t total);

/// The info panel's model over the browser controller's database. Message thread.
class PresetInfoModel
{
public:
    /// The model of the preset manager's browser controller. Throws std::runtime_error "The preset
    /// Browser Controller hasn't been created yet" when the manager has none.
    explicit PresetInfoModel(IPresetManager& presetManager);
    /// The model of a browser controller (the preset manager may be null).
    explicit PresetInfoModel(PresetBrowserController& controller, IPresetManager* presetManager = nullptr);

    /// Reads the characteristic keys by name again.
    void LoadCharacteristicKeys();
    const std::map<std::string, std::string>& GetCharacteristicKeys() const { return mCharacteristicKeys; }

    /// Shows `record` and adds to its keys the key of its preset: found by file path and name
    /// when the record has a path, else by pack, instrument (the preset's or a part's), name,
    /// factory and hidden flags. A preset found shows the comment, designer, artist, type,
    /// subtype and characteristics that the library holds of it.
    void SetCurrentInfo(const PresetInfoRecord& record);
    /// Shows the presets of the browser's result rows: the keys, and for each field the common
    /// value or, where the presets differ, an empty value and the field's mixed bit. The record
    /// is factory when any of the presets is.
    void SetInfoFromRows(const std::vector<int32_t>& rows);
    /// The characteristics (by type, names in name order) of the shown presets together.
    void GetCharacteristicsOfSelection(std::map<std::string, std::vector<std::string>>& characteristics,
                                       int32_t limit = -1);
    /// Writes the characteristics of the shown presets: in each set (characteristic type) of
    /// `all`, the names of `selected` are given to every shown preset and the others taken away;
    /// names new to the library are added to their type. Types missing from `all` are left as
    /// they are. True when a link was added or removed.
    bool SaveCharacteristics(const std::map<std::string, std::vector<std::string>>& selected,
                             const std::map<std::string, std::vector<std::string>>& all);
    /// Gives the characteristic `name` of type `type` to every shown preset (add) or takes it from
    /// each, leaving each preset's other characteristics as they are; a name new to the library is
    /// added to its type. True when a link was added or removed.
    bool AddOrRemoveCharacteristic(const std::string& type, const std::string& name, bool add);

    const PresetInfoRecord& GetRecord() const { return mRecord; }
    PresetInfoRecord& GetRecord() { return mRecord; }
    PresetBrowserController& GetController() const { return mController; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }

private:
    /// After links were written: the keys by name and the shown characteristics are read again.
    void OnCharacteristicsWritten();

    PresetBrowserController& mController;
    IPresetManager* mPresetManager;
    PresetInfoRecord mRecord;
    std::map<std::string, std::string> mCharacteristicKeys;
};

} // namespace Korvane::JuceKorvaneLib
