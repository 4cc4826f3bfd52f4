// The same small change made to every listed preset: names, macro names, instrument, one
// parameter; and the filters that list presets in the browser by a parameter's value or by
// designer. Every rewrite goes through the preset manager and never loses the old preset.

#include "sounddesign/CsvWriter.h"
#include "sounddesign/SoundDesignerModeController.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/records/PresetSlotConversions.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/controller/NameValidity.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <StringFunctions.h>

#include <AtomicFile.h>
#include <CLog.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
namespace fs = std::filesystem;

namespace
{
void RemoveFolderIfEmpty(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error) && fs::is_empty(folder, error))
        fs::remove(folder, error);
}

bool SamePath(const std::string& a, const std::string& b)
{
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

bool Compare(float left, ParameterComparison comparison, float right)
{
    switch (comparison)
    {
    case Equal:
        return !(left < right) && !(right < left);
    case LessOrEqual:
        return left <= right;
    case GreaterOrEqual:
        return left >= right;
    case Less:
        return left < right;
    case Greater:
        return left > right;
    case NotEqual:
        return left < right || right < left;
    }
    return false;
}
} // namespace

// ----- Rewriting -----

bool SoundDesignerModeController::RewritePreset(const std::string& oldPath, const PresetData& preset,
                                                std::string& newPath)
{
    PresetBrowserController& browser = Browser();
    newPath = GetLibraryPathOf(preset.mId);
    if (newPath.empty() || mPresetManager == nullptr)
        return false;
    // A name that is no plain file name would put the preset elsewhere.
    if (CheckNameValidity(preset.mId.mName) != 0 || CheckNameValidity(preset.mId.mPackName) != 0)
    {
        KLOG("preset", kLogWarning, "Refused preset name: ", preset.mId.mName, " in ", preset.mId.mPackName);
        return false;
    }
    std::error_code error;
    const bool moved = !oldPath.empty() && !SamePath(newPath, oldPath);
    if (moved && fs::exists(newPath, error))
    {
        KLOG("preset", kLogWarning, "Refused to save over another preset: ", newPath);
        return false;
    }
    bool saved = false;
    if (!WithMessageThreadLock([&] {
            mPresetManager->SuppressNextBrowserRefresh();
            saved = mPresetManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false);
        })
        || !saved)
        return false;
    if (moved && fs::exists(oldPath, error))
    {
        const std::string key = browser.GetPresetKeyByFilePath(oldPath);
        if (!browser.DeletePreset(key, oldPath))
            KLOG("preset", kLogWarning, "The old file of a rewritten preset stays: ", oldPath);
        RemoveFolderIfEmpty(fs::path(oldPath).parent_path());
    }
    return true;
}

void SoundDesignerModeController::RefreshBrowser()
{
    WithMessageThreadLock([this] {
        PresetBrowserController& browser = Browser();
        if (browser.HasDatabase())
            browser.GetDatabase().DeleteUnusedLookupRows(true);
        browser.UpdateSmartFilledControllers(false);
        browser.RunFilterQuery(1, true);
        ++mBrowserRefreshes;
    });
}

void SoundDesignerModeController::ShowInBrowser(const std::vector<PresetResultRow>& rows)
{
    WithMessageThreadLock([&] {
        PresetBrowserController& browser = Browser();
        PresetBrowserModel& model = browser.GetModel();
        // The selected preset keeps its row among the rows shown; a step asked for ends.
        model.ShowResults(rows);
        model.EndPendingRow();
        SetStatus(Success, std::to_string(rows.size()) + " presets match. See the result list");
        browser.RunFilterQuery(0, false);
        if (IPresetBrowserView* view = browser.GetBrowserView())
            view->RefreshResultHeader();
    });
}

// ----- Names -----

namespace
{
/// Reads the file of `id` into `preset`; a missing or unreadable file is reported and answers the
/// empty path.
std::string ReadListedPreset(SoundDesignerModeController& c, const PresetDataId& id,
                             const std::function<std::string(const PresetDataId&)>& find, PresetData& preset)
{
    const std::string path = find(id);
    if (path.empty() || !ReadPresetFile(path, preset, kUpgradeOnRead))
    {
        c.SetStatus(Error, "Error when loading preset");
        return {};
    }
    return path;
}

/// Renames every listed preset with `rename` (stopping silently on a cancel), re-runs the
/// browser's query once, and ends with `done` (or how many were refused).
template <typename Rename>
void RenameListed(SoundDesignerModeController& c, const std::vector<PresetDataId>& presets, const std::string& done,
                  Rename rename, const std::function<std::string(const PresetDataId&)>& find,
                  const std::function<void(double)>& progress)
{
    const double n = static_cast<double>(std::max<std::size_t>(presets.size(), 1));
    std::size_t refused = 0;
    for (const PresetDataId& id : presets)
    {
        if (c.IsCancelRequested())
            return;
        PresetData preset;
        if (const std::string path = ReadListedPreset(c, id, find, preset); !path.empty())
        {
            rename(preset.mId.mName);
            std::string written;
            if (!c.RewritePreset(path, preset, written))
                ++refused;
        }
        progress(1.0 / n);
    }
    c.RefreshBrowser();
    if (refused > 0)
        c.SetStatus(Error, done + ", " + std::to_string(refused) + " presets refused (name taken or invalid)");
    else
        c.SetStatus(Success, done);
}
} // namespace

void SoundDesignerModeController::ChangeAffix(bool prefix, bool add, const std::string& affix)
{
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    SetStatus(Working, "Setting Affix");
    RenameListed(
        *this, presets, "Affix Changed",
        [&](std::string& name) {
            if (add)
                name = prefix ? affix + name : name + affix;
            else if (const std::size_t at = affix.empty() ? std::string::npos : name.find(affix); at != std::string::npos)
                name.erase(at, affix.size());
        },
        [this](const PresetDataId& id) { return FindPresetFile(id); }, [this](double step) { AddProgress(step); });
}

void SoundDesignerModeController::FormatPresetNames()
{
    SetStatus(Working, "Setting AAA -> Aaa");
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    RenameListed(
        *this, presets, "Conversion Done",
        [](std::string& name) {
            bool capitalSeen = false;
            for (char& c : name)
            {
                if (c == ' ' || c == '_')
                    capitalSeen = false;
                else if (c >= 'A' && c <= 'Z')
                {
                    if (capitalSeen)
                        c = static_cast<char>(c + 32);
                    capitalSeen = true;
                }
            }
        },
        [this](const PresetDataId& id) { return FindPresetFile(id); }, [this](double step) { AddProgress(step); });
}

void SoundDesignerModeController::RenameMacros(int macroIndex, bool onlyOne)
{
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    SetStatus(Working, std::string("Renaming Macros ") + (onlyOne ? std::to_string(macroIndex + 1) : "All"));
    const double n = static_cast<double>(std::max<std::size_t>(presets.size(), 1));
    for (const PresetDataId& id : presets)
    {
        const std::string path = FindPresetFile(id);
        PresetData preset;
        if (path.empty() || !ReadPresetFile(path, preset, kUpgradeOnRead))
        {
            SetStatus(Error, "Error when loading preset " + id.mName);
            return;
        }
        preset.SetDefaultMacroNames(static_cast<uint32_t>(std::max(macroIndex, 0)), onlyOne);
        if (!WritePresetFile(path, preset))
        {
            SetStatus(Error, "Error when saving preset " + id.mName);
            return;
        }
        AddProgress(1.0 / n);
    }
    SetStatus(Success, "Rename Macros Done");
}

// ----- Macros through the editor -----

void SoundDesignerModeController::ResetMacros(int macroIndex, bool onlyOne)
{
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    SetStatus(Working, "Reseting Macros");
    const uint32_t index = static_cast<uint32_t>(std::clamp(macroIndex, 0, 3));
    const double n = static_cast<double>(std::max<std::size_t>(presets.size(), 1));
    // The editor lends itself to the rebuild: what it held goes back once the run is over.
    bool lent = false;
    PresetData editorPreset;
    bool editorModified = false;
    const auto giveBack = [&] {
        if (!lent)
            return;
        mPresetManager->ApplyPresetData(editorPreset);
        mPresetManager->SetModified(editorModified);
    };
    std::size_t refused = 0;
    std::size_t notRebuilt = 0;
    for (const PresetDataId& id : presets)
    {
        const std::string path = FindPresetFile(id);
        PresetData preset;
        if (path.empty() || !ReadPresetFile(path, preset, kUpgradeOnRead))
        {
            giveBack();
            RefreshBrowser();
            SetStatus(Error, "Error when loading preset " + id.mName);
            return;
        }
        const PresetDataId own = preset.mId;
        const bool toMulti = onlyOne && preset.mId.mInstrumentId != 60;
        if (toMulti)
            ConvertPresetToTesserineSlot(preset, 1, 0);
        preset.RemoveMacrosParameters(0, false, index, onlyOne);
        const PresetDataId& converted = preset.mId;
        const bool dual = converted.mMode == 1 && (converted.mInstrumentId == 60 || converted.mInstrumentId == 1)
            && converted.mInstrumentPart1 != 0 && converted.mInstrumentPart2 != 0;
        if (!(dual && onlyOne))
        {
            preset.RemoveMacrosParameters(1, false, index, onlyOne);
            preset.RemoveMacrosParameters(2, false, index, onlyOne);
        }
        bool rebuilt = false;
        if ((dual || onlyOne) && mPresetManager != nullptr)
        {
            if (!lent)
            {
                editorPreset = mPresetManager->GetEditedPresetData();
                editorModified = mPresetManager->IsModified();
            }
            if (!mPresetManager->ApplyPresetData(preset))
            {
                SetStatus(Error, "Error when loading preset " + id.mName);
                ++notRebuilt;
            }
            else
            {
                lent = true;
                if (dual)
                    for (int slot = 1; slot <= 2; ++slot)
                        mPresetManager->GenerateSlotMacros(slot, static_cast<int>(index), onlyOne);
                else
                    for (int slot = 0; slot <= 2; ++slot)
                        mPresetManager->ReloadSlotMacros(slot, static_cast<int>(index), onlyOne);
                PresetData edited = mPresetManager->GetEditedPresetData();
                if (dual && !onlyOne)
                    for (uint32_t slot = 1; slot <= 2; ++slot)
                        edited.RemoveMacrosParameters(slot, false, index, false);
                if (toMulti)
                    ConvertTesserineSlotToPluginSingle(edited, 1, false);
                preset.mValues = std::move(edited.mValues);
                preset.mTextValues = std::move(edited.mTextValues);
                preset.mChildren = std::move(edited.mChildren);
                preset.mChildGroups = std::move(edited.mChildGroups);
                rebuilt = true;
            }
        }
        // A preset the editor did not rebuild goes back to its own form, its macros removed.
        if (toMulti && !rebuilt)
            ConvertTesserineSlotToPluginSingle(preset, 1, false);
        // The file keeps its place: the identity stays the preset's own.
        preset.mId = own;
        std::string written;
        if (!RewritePreset(path, preset, written))
            ++refused;
        AddProgress(1.0 / n);
    }
    giveBack();
    RefreshBrowser();
    if (refused > 0 || notRebuilt > 0)
        SetStatus(Error, "Reset Macros Done, " + std::to_string(refused) + " presets could not be saved, "
                             + std::to_string(notRebuilt) + " not rebuilt by the editor");
    else
        SetStatus(Success, "Reset Macros Done");
}

// ----- Variations -----

int32_t SoundDesignerModeController::GetInstrumentCategory(uint32_t instrumentId) const
{
    return GetInstrumentInfo(instrumentId).mCategory;
}

bool SoundDesignerModeController::FindInstrumentVariations(uint32_t instrumentId, VariationInfo& variations) const
{
    const auto& table = InstrumentVariations::Table();
    const auto found = table.find(instrumentId);
    if (found == table.end())
        return false;
    variations = found->second;
    return true;
}

bool SoundDesignerModeController::GetConvertibleVariations(VariationInfo& variations, std::string& reason) const
{
    if (GetInstrumentCategory(kOwnInstrumentId) != kInstrumentCategoryEffect)
    {
        reason = "This instrument is not an FX.";
        return false;
    }
    if (!FindInstrumentVariations(kOwnInstrumentId, variations) || variations.mCounted)
    {
        reason = "This instrument doesn't have variations or they are visible in the browser.";
        return false;
    }
    return true;
}

std::string SoundDesignerModeController::DescribeConversionCounts(const ConversionCounts& counts)
{
    const long long left = static_cast<long long>(counts.presets.size()) - counts.created - counts.replaced;
    return "(Presets :" + std::to_string(counts.created) + " created, " + std::to_string(counts.replaced)
        + " replaced, " + std::to_string(left) + " left)";
}

void SoundDesignerModeController::ConvertToVariation(const std::string& variation)
{
    if (variation.empty())
    {
        SetStatus(Error, "Variation is empty.");
        return;
    }
    VariationInfo variations;
    std::string reason;
    if (!GetConvertibleVariations(variations, reason))
    {
        SetStatus(Error, reason);
        return;
    }
    const auto at = std::find(variations.mNames.begin(), variations.mNames.end(), variation);
    if (at == variations.mNames.end())
    {
        SetStatus(Error, "Variation " + variation + " is not a valid variation.");
        return;
    }
    // The pack of the copies is the variation's name: it must be a plain name.
    if (CheckNameValidity(variation) != 0)
    {
        SetStatus(Error, "Variation " + variation + " is not a valid pack name.");
        return;
    }
    const std::size_t index = static_cast<std::size_t>(at - variations.mNames.begin());
    const float level = variations.mNames.size() > 1
        ? static_cast<float>(index) / static_cast<float>(variations.mNames.size() - 1)
        : 0.0f;
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    ConversionCounts counts {0, 0, presets};
    std::size_t refused = 0;
    SetStatus(Working, "Converting to variation " + variation);
    const double n = static_cast<double>(std::max<std::size_t>(presets.size(), 1));
    for (const PresetDataId& id : presets)
    {
        if (IsCancelRequested())
        {
            RefreshBrowser();
            SetStatus(Working, "Convertion cancelled " + DescribeConversionCounts(counts));
            return;
        }
        const std::string path = FindPresetFile(id);
        PresetData preset;
        if (path.empty() || !ReadPresetFile(path, preset, kUpgradeOnRead))
        {
            RefreshBrowser();
            SetStatus(Error, "Error when loading preset " + path + ". " + DescribeConversionCounts(counts));
            return;
        }
        preset.mId.mVariationIdx = static_cast<int32_t>(index);
        preset.mId.mPackName = variation;
        preset.mValues[variations.mParameterName] = level;
        // The preset's own file stays: the copy is written where its new identity puts it, over
        // an earlier copy of the same name (the save writes a temporary file and renames it).
        std::error_code error;
        const bool exists = fs::exists(GetLibraryPathOf(preset.mId), error);
        std::string written;
        if (RewritePreset({}, preset, written))
            ++(exists ? counts.replaced : counts.created);
        else
            ++refused;
        AddProgress(1.0 / n);
    }
    RefreshBrowser();
    if (refused > 0)
        SetStatus(Error, "Convert to Variation" + variation + ": " + std::to_string(refused)
                             + " presets could not be saved " + DescribeConversionCounts(counts));
    else
        SetStatus(Success, "Convert to Variation" + variation + ": OK " + DescribeConversionCounts(counts));
}

// ----- Instrument and parameters -----

void SoundDesignerModeController::SetInstrumentId(const int& instrumentId)
{
    const auto find = [this](const PresetDataId& id) { return FindPresetFile(id); };
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    const std::string instrumentName = instrumentId >= 0 && instrumentId < 102
        ? GetInstrumentBaseName(static_cast<uint32_t>(instrumentId))
        : std::string();
    for (const PresetDataId& id : presets)
    {
        PresetData preset;
        const std::string path = ReadListedPreset(*this, id, find, preset);
        if (path.empty())
            continue;
        preset.mId.mInstrumentId = instrumentId;
        std::string written;
        if (RewritePreset(path, preset, written))
            SetStatus(Success, "Instrument ID changed to " + instrumentName + " - Please reload the bank");
        else
            SetStatus(Error, "Can't move " + id.mName + ": a preset of that name exists");
    }
    RefreshBrowser();
}

void SoundDesignerModeController::SetParameterValue(const std::string& parameter, const std::string& value,
                                                    bool addMissing)
{
    const auto find = [this](const PresetDataId& id) { return FindPresetFile(id); };
    SetStatus(Working, "Setting all the presets for the parameter " + parameter);
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    const bool isNumber = IsFloatString(value);
    float number = 0.0f;
    if (isNumber)
    {
        try
        {
            number = std::stof(value);
        }
        catch (const std::exception&)
        {
            number = -1.0f;
        }
    }
    for (const PresetDataId& id : presets)
    {
        PresetData preset;
        const std::string path = ReadListedPreset(*this, id, find, preset);
        if (path.empty())
            continue;
        bool change = false;
        if (!isNumber)
        {
            const auto text = preset.mTextValues.find(parameter);
            change = text != preset.mTextValues.end();
            if (change)
                text->second = value;
        }
        else if (!(number >= 0.0f && number <= 1.0f))
        {
            SetStatus(Error, "The value must be between 0 and 1");
            continue;
        }
        else if (preset.mValues.count(parameter) != 0 || addMissing)
        {
            preset.mValues[parameter] = number;
            change = true;
        }
        if (!change)
        {
            SetStatus(Error, "Can't set the value : " + value + " to parameter: " + parameter);
            continue;
        }
        std::string written;
        RewritePreset(path, preset, written);
    }
    RefreshBrowser();
    SetStatus(Success, parameter + "  changed to " + value + " for " + std::to_string(presets.size()) + " presets");
}

// ----- Filters -----

void SoundDesignerModeController::FilterByParameterValue(int slot, const std::string& parameter,
                                                         const ParameterComparison& comparison, float value)
{
    SetStatus(Working, "Filtering all the presets for the parameter " + parameter);
    std::string name = parameter;
    if (mMultiInstrument)
        name = "_Slot" + std::to_string(std::clamp(slot, 1, 2)) + "_" + parameter;
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    std::vector<PresetResultRow> rows;
    std::vector<float> values;
    PresetBrowserController& browser = Browser();
    for (const PresetDataId& id : presets)
    {
        const std::string path = FindPresetFile(id);
        PresetData preset;
        if (path.empty() || !ReadPresetFile(path, preset, kUpgradeOnRead))
            continue;
        const auto found = preset.mValues.find(name);
        if (found == preset.mValues.end() || !Compare(found->second, comparison, value))
            continue;
        PresetResultRow row;
        row.mId = id;
        row.mFilePath = path;
        try
        {
            row.mKey = std::stoll(browser.GetPresetKeyByFilePath(path));
        }
        catch (const std::exception&)
        {
            row.mKey = 0;
        }
        rows.push_back(std::move(row));
        values.push_back(found->second);
    }
    if (rows.empty())
    {
        SetStatus(Working, "No preset match");
        return;
    }
    {
        // Written whole or not at all: an earlier export of the parameter stays when the disk is full.
        std::ostringstream out;
        WriteCsvLine(out, {"Preset", "Value"});
        for (std::size_t i = 0; i < rows.size(); ++i)
            WriteCsvLine(out, {rows[i].mFilePath, CsvNumber(values[i])});
        const std::string path = (fs::path(GetExportFolder()) / (SafeFileName(name) + ".csv")).string();
        if (!WriteFileAtomically(path, out.str()))
            SetStatus(Error, "Cannot write " + path);
    }
    ShowInBrowser(rows);
}

std::vector<PresetDataId> SoundDesignerModeController::GetAllPresets()
{
    SetStatus(Working, "Getting all presets... ");
    PresetBrowserController& browser = Browser();
    std::vector<std::string> packs = browser.GetPackNames(2, 2, kProductInstrumentId);
    std::sort(packs.begin(), packs.end());
    std::vector<PresetDataId> all;
    const int32_t instrument = mInstrumentId == 60 ? 102 : mInstrumentId;
    for (const std::string& pack : packs)
    {
        std::vector<PresetDataId> some = browser.GetPresetsByTypesAndPacks(2, pack, 2, "", instrument, "", {}, false);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

void SoundDesignerModeController::FilterByDesigner(const std::string& designer)
{
    SetStatus(Working, "Filtering all the presets with sound designer " + designer);
    std::vector<PresetResultRow> rows;
    for (const PresetDataId& id : GetAllPresets())
        if (designer == "ALL" || id.mSoundDesigner == designer)
        {
            PresetResultRow row;
            row.mId = id;
            row.mFilePath = FindPresetFile(id);
            rows.push_back(std::move(row));
        }
    if (rows.empty())
    {
        SetStatus(Working, "No preset match");
        return;
    }
    ShowInBrowser(rows);
}

void SoundDesignerModeController::CheckSameInstrument()
{
    const std::vector<PresetDataId> presets = GetSelectedPresets();
    int32_t previous = 0;
    int32_t last = 0;
    for (const PresetDataId& id : presets)
    {
        const std::string path = FindPresetFile(id);
        PresetDataId read;
        const int32_t instrument = !path.empty() && ReadPresetId(path, read, 0) ? read.mInstrumentId : 0;
        if (previous != 0 && instrument != previous)
        {
            mSameInstrument = false;
            return;
        }
        previous = instrument;
        last = instrument;
    }
    mSameInstrument = true;
    if (last == 60)
        mMultiInstrument = true;
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
