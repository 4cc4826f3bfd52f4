#pragma once
// The validation of a pack of presets before it is released (sound-design mode): the findings,
// the checks of a preset's file header, names, metadata, macros, parts, comment spelling and
// variations, and the run over a pack's folder.

#include "Preset/records/PresetData.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// Validation codes that other units name.
enum PresetCheckCode : int32_t
{
    kCheckGuideline = 15,
    kCheckFilename = 29,
    kCheckInvalidFile = 32,
    kCheckDataVersion = 35,
    kCheckHeaderBoost = 36,
    kCheckAlgorithm = 40,
    kCheckUnreadable = 41,
    kCheckCommentSpelling = 42,
};

/// One finding of a validation.
struct PresetCheckResult
{
    /// Where the corrected preset is to lie: an automatic fix that renames the preset or moves
    /// it to another pack changes it (and the preset copy); the file path stays.
    std::string mTargetPath;
    /// <root>/<instrument>/<"Factory" or "User">/<pack>/<name>: where the preset's file lies now;
    /// empty without a preset.
    std::string mFilePath;
    std::string mMessage;
    PresetData mPreset;
    int32_t mCode = 0;
    /// The preset's place in the validated list: every finding of one preset shares it.
    int32_t mIndex = 0;
};

/// The findings of a validation by code, in the order they were added.
class PresetCheckResultContainer
{
public:
    /// A finding about a preset; it keeps a copy of the record as it is now.
    void AddEntry(int32_t code, const std::string& message, const PresetData& preset, int32_t index);
    /// A finding about a file without a preset record.
    void AddEntry(int32_t code, const std::string& message, int32_t index);
    void Clear() { mResultsByCode.clear(); }
    /// The number of findings of all codes.
    std::size_t Count() const;
    /// The messages of one code, in order.
    std::vector<std::string> Messages(int32_t code) const;
    /// Removes the findings of the finding's code and preset index; a code left without
    /// findings leaves the map.
    void RemoveEntry(const PresetCheckResult& finding);
    /// A preset was saved corrected: the other findings of the same preset index now hold the
    /// saved copy and point at its new file (a guideline keeps its own text paths), so a later
    /// fix of them starts from the corrected preset and not from the stale one.
    void UpdateFixedPreset(const PresetCheckResult& fixed, const std::string& savedPath);
    /// A parameter value of the preset outside 0..1 (beyond 0.00001 of either end) becomes a
    /// finding of code 12: "<name> <value, six decimals> in <where>". An absent name or NaN
    /// adds nothing.
    void CheckUnitRange(const PresetData& preset, const std::string& name, const std::string& where, int32_t index);

    std::map<int32_t, std::vector<PresetCheckResult>> mResultsByCode;
    std::string mRootFolder;
};

/// The tables the validation reads beside the type and characteristic vocabularies: which
/// designers, tribute artists and packs are accepted, which instruments are replaced, and what
/// the codes are called. Process-wide; the successor table and the code names are fixed, the
/// lists are filled by the sound-design tools.
struct PresetValidationTables
{
    std::set<std::string> mDesigners;
    std::set<std::string> mTributeArtists;
    /// Packs accepted beside the validated one for instruments 22, 26 (single presets) and 66.
    std::map<int32_t, std::set<std::string>> mAcceptedPacks;
    /// Replaced instrument -> the one that replaces it; replaced instruments are not validated.
    std::map<int32_t, int32_t> mSuccessors;
    /// Code -> its name (no name for 39); codes 10 to 14 -> the text of their fix.
    std::map<int32_t, std::string> mErrorTypeNames;
    std::map<int32_t, std::string> mFixTexts;

    static PresetValidationTables& Get();
};

/// The checker of a comment's words (a dictionary the sound designer loads).
class IPresetSpeller
{
public:
    virtual ~IPresetSpeller() = default;
    virtual bool IsCorrect(const std::string& word) const = 0;
    virtual std::vector<std::string> Suggest(const std::string& word) const = 0;
};

/// Options of ValidatePreset.
struct PresetValidationOptions
{
    int32_t mIndex = 0;
    /// Set by the factory, liked and (for most instruments) pack findings.
    bool* mFlag = nullptr;
    bool mCheckDesigner = true;
    /// The preset's place below the presets root that the findings name (instrument, group,
    /// pack, name); empty: the place its identity gives.
    std::string mShownPath;
};

/// The small words that the capital-letter rules of names and packs leave in lower case.
const std::set<std::string>& NameSmallWords();

/// The first line of a preset file against the archive header this system writes; answers the
/// preset record's class version (its 32nd character), -1 when the file does not open or the
/// line is too short.
int CheckPresetFileHeader(PresetCheckResultContainer& container, const std::string& path, int32_t index);
/// Length (with `checkLength`), validity and characters of the preset's name and of the file's
/// stem.
void CheckPresetNames(const PresetData& preset, PresetCheckResultContainer& container, int32_t index,
                      const std::string& fileStem, bool checkLength);
/// The general checks of a preset: factory and liked flags, mode, variations, type and subtype,
/// designer, artist, the default preset, pack, characteristics, comment (trimmed in place),
/// capitals, lengths, macros and parts.
void ValidatePreset(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks, PresetData& preset,
                    const std::map<std::string, std::vector<std::string>>& types,
                    const std::map<std::string, std::vector<std::string>>& characteristics,
                    const std::set<std::string>& acceptedPacks, const PresetValidationOptions& options);
/// Each misspelt word of the comment becomes a remark (code 42) with the speller's suggestions.
void SpellCheckComment(PresetCheckResultContainer& remarks, const PresetData& preset, int32_t index,
                       const IPresetSpeller& speller);
/// "[<instrument>] <name> - <text>." logged and added as code 15.
void ReportPresetRemark(PresetCheckResultContainer& remarks, const PresetData& preset, const std::string& text,
                        int32_t index);
/// "[<instrument>] <name> (failed). <text>." logged, and added as code 15 when `add`.
void ReportPresetFailure(PresetCheckResultContainer& failures, const PresetData& preset, const std::string& text,
                         int32_t index, bool add);

/// The variation a selector value chooses among `count` variations: the whole part of
/// count x value, kept in 0..count-1 (0 without variations or for NaN).
int32_t VariationIndexFromValue(float value, int32_t count);
/// Whether a variation index suits an instrument (always for an instrument without variations).
bool IsVariationIndexValid(int32_t instrumentId, int32_t index);
/// Whether the stored variation of slot 0 (the preset), 1 or 2 (the parts) matches its selector.
bool CheckVariationIndex(const PresetData& preset, int32_t slot);
/// Stores the variation that the slot's selector chooses; false when the preset lacks it.
bool UpdateVariationIndex(PresetData& preset, int32_t slot);

/// The text stored under the key, cut at its first NUL; empty when absent.
std::string GetPresetTextValue(const PresetData& preset, const std::string& key);
/// The per-instrument rules of the pack validation, in their fixed order; a rule may change the
/// record (and then sets `modified`).
void ApplyInstrumentFixups(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks,
                           PresetData& preset, int32_t index, bool& modified);

/// What CheckReadPreset is given beside the preset and the containers.
struct PresetFileChecks
{
    std::string mPath;
    std::string mFileStem;
    int32_t mIndex = 0;
    /// The finding of a file whose record is newer than version 7 (code 35).
    std::string mNewerVersionMessage;
    std::set<std::string> mAcceptedPacks;
    const IPresetSpeller* mSpeller = nullptr;
    /// Runs the product's own checks; may be empty.
    std::function<void(PresetData&, int32_t)> mProductChecks;
    /// PresetValidationOptions::mShownPath of the general checks.
    std::string mShownPath;
};
/// The checks of one preset read from its file, in their fixed order: the header (32, 35, 36),
/// the general checks, the name checks, the product's checks, the spelling (with a speller)
/// and the per-instrument rules. `flag` lives for the whole run (ValidatePreset's flag);
/// `modified` is set when a rule changed the record.
void CheckReadPreset(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks, PresetData& preset,
                     const PresetFileChecks& checks, bool& flag, bool& modified);

/// A validation run over the preset files of one pack folder (file name order): unreadable files
/// (41), the header (32, 35, 36), the general checks with the pack's own name as the only
/// accepted pack, the name checks, the spelling (with a speller) and the per-instrument rules.
/// Both containers are emptied first. `productChecks` runs the product's own checks.
void RunPackValidation(const std::filesystem::path& packFolder, PresetCheckResultContainer& failures,
                       PresetCheckResultContainer& remarks, const IPresetSpeller* speller = nullptr,
                       const std::function<void(PresetData&, int32_t)>& productChecks = {});
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
using JuceKorvaneLib::PresetCheckResult;
using JuceKorvaneLib::PresetCheckResultContainer;
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
