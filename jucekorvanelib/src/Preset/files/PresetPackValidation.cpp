#include "Preset/files/PresetPackValidation.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/files/PresetValidation.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/controller/NameValidity.h"

#include <CLog.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace Korvane::JuceKorvaneLib
{
namespace fs = std::filesystem;

namespace
{
constexpr const char* kAllowedFileNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
constexpr const char* kExpectedHeader = "22 serialization::archive 10 0 5";

const std::set<std::string>& ExemptWords()
{
    return NameSmallWords();
}

bool HasExemptFirstCharacter(const std::string& word)
{
    const char c = word.front();
    return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '\'' || c == '"';
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text)
    {
        if (c == ' ')
        {
            words.push_back(word);
            word.clear();
        }
        else
            word += c;
    }
    words.push_back(word);
    return words;
}

bool HasOnlyAllowedCharacters(const std::string& text)
{
    return text.find_first_not_of(kAllowedFileNameCharacters) == std::string::npos;
}

/// <instrument>/<"Factory" or "User">/<pack>/<name>.
std::string PresetPathBelowRoot(const PresetDataId& id)
{
    return GetInstrumentName(static_cast<uint32_t>(id.mInstrumentId), true) + "/" + (id.mIsFactory ? "Factory" : "User")
        + "/" + id.mPackName + "/" + id.mName;
}

std::string SixDecimals(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

/// The instrument id of a slot (0: the preset, 1 and 2: its parts).
int32_t SlotInstrument(const PresetData& preset, int32_t slot)
{
    return slot == 0 ? preset.mId.mInstrumentId : slot == 1 ? preset.mId.mInstrumentPart1 : preset.mId.mInstrumentPart2;
}

/// The variation selector of an instrument and its number of variations; false without a row.
bool FindVariationRow(int32_t instrumentId, std::string& selector, int32_t& count)
{
    if (instrumentId <= 0)
        return false;
    std::vector<std::string> names;
    const auto id = static_cast<uint32_t>(instrumentId);
    if (!InstrumentVariations::Get().FindSelector(id, selector) || !InstrumentVariations::Get().Find(id, names))
        return false;
    count = static_cast<int32_t>(names.size());
    return true;
}

bool BothPartsOfAMulti(const PresetData& preset)
{
    const PresetDataId& id = preset.mId;
    return id.mMode == 1 && (id.mInstrumentId == 60 || id.mInstrumentId == 1) && id.mInstrumentPart1 != 0
        && id.mInstrumentPart2 != 0;
}

int32_t MappedTarget(const std::string& text)
{
    if (text.size() < 4)
        return -1;
    int32_t value = 0;
    std::memcpy(&value, text.data(), 4); // little-endian, as the host stores it
    return value;
}

/// Code 12 (remarks) for a mapped macro range of the slot leaving 0..1.
void CheckMacroRanges(PresetCheckResultContainer& remarks, const PresetData& preset, const std::string& prefix,
                      const std::string& where, int32_t index)
{
    for (int n = 1; n <= 4; ++n)
        for (int m = 1; m <= 36; ++m)
        {
            const std::string macro = prefix + "Macro" + std::to_string(n);
            if (preset.mTextValues.count(macro + "_Mapped" + std::to_string(m)) == 0)
                continue;
            for (const char* bound : {"_MinValue", "_MaxValue"})
            {
                const std::string name = macro + bound + std::to_string(m);
                const auto value = preset.mValues.find(name);
                if (value == preset.mValues.end())
                    continue;
                const float v = value->second;
                if (std::fabs(v) >= 0.00001f && std::fabs(v - 1.0f) >= 0.00001f && (v < 0.0f || v > 1.0f))
                    remarks.AddEntry(12, name + " " + SixDecimals(v) + " in " + where, preset, index);
            }
        }
}
} // namespace

const std::set<std::string>& NameSmallWords()
{
    static const std::set<std::string> words {"and", "to",  "in", "of", "is",  "as",  "at",   "a",  "an", "it",  "or",
                                              "on",  "the", "&",  "n",  "for", "into", "w",   "with", "m7", "m9", "bpm",
                                              "la",  "du",  "le", "un", "les", "des", "ne",   "de", "it)"};
    return words;
}

// ----- Findings -----

void PresetCheckResultContainer::AddEntry(int32_t code, const std::string& message, const PresetData& preset, int32_t index)
{
    PresetCheckResult result;
    result.mFilePath = mRootFolder + "/" + PresetPathBelowRoot(preset.mId);
    result.mTargetPath = result.mFilePath;
    result.mMessage = message;
    result.mPreset = preset;
    result.mCode = code;
    result.mIndex = index;
    mResultsByCode[code].push_back(std::move(result));
}

void PresetCheckResultContainer::AddEntry(int32_t code, const std::string& message, int32_t index)
{
    PresetCheckResult result;
    result.mMessage = message;
    result.mCode = code;
    result.mIndex = index;
    mResultsByCode[code].push_back(std::move(result));
}

std::size_t PresetCheckResultContainer::Count() const
{
    std::size_t count = 0;
    for (const auto& entry : mResultsByCode)
        count += entry.second.size();
    return count;
}

std::vector<std::string> PresetCheckResultContainer::Messages(int32_t code) const
{
    std::vector<std::string> messages;
    const auto found = mResultsByCode.find(code);
    if (found != mResultsByCode.end())
        for (const PresetCheckResult& result : found->second)
            messages.push_back(result.mMessage);
    return messages;
}

void PresetCheckResultContainer::RemoveEntry(const PresetCheckResult& finding)
{
    const auto list = mResultsByCode.find(finding.mCode);
    if (list == mResultsByCode.end())
        return;
    auto& findings = list->second;
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&](const PresetCheckResult& r) { return r.mIndex == finding.mIndex; }),
                   findings.end());
    if (findings.empty())
        mResultsByCode.erase(list);
}

void PresetCheckResultContainer::UpdateFixedPreset(const PresetCheckResult& fixed, const std::string& savedPath)
{
    for (auto& [code, findings] : mResultsByCode)
        for (PresetCheckResult& result : findings)
        {
            if (result.mIndex != fixed.mIndex || &result == &fixed)
                continue;
            result.mPreset = fixed.mPreset;
            result.mFilePath = savedPath;
            result.mTargetPath = savedPath;
        }
}

void PresetCheckResultContainer::CheckUnitRange(const PresetData& preset, const std::string& name,
                                                const std::string& where, int32_t index)
{
    const auto found = preset.mValues.find(name);
    if (found == preset.mValues.end())
        return;
    const double v = found->second;
    constexpr double kTolerance = 0.00001;
    if (std::fabs(v) >= kTolerance && std::fabs(v - 1.0) >= kTolerance && (v < 0.0 || v > 1.0))
    {
        std::ostringstream text;
        text << name << " " << std::fixed << std::setprecision(6) << v << " in " << where;
        AddEntry(kFindingMacroRange, text.str(), preset, index);
    }
}

PresetValidationTables& PresetValidationTables::Get()
{
    static PresetValidationTables tables = [] {
        PresetValidationTables t;
        t.mSuccessors = {{1, 60}, {3, 94}, {4, 72}, {6, 68}, {7, 58}, {9, 88}, {16, 28}, {17, 59}, {18, 38}, {28, 73}};
        // The vocabulary's validation words, in the ordered maps the reports walk.
        t.mErrorTypeNames.insert(ValidationMessages().begin(), ValidationMessages().end());
        t.mFixTexts.insert(ValidationFixMessages().begin(), ValidationFixMessages().end());
        return t;
    }();
    return tables;
}

// ----- Checks -----

int CheckPresetFileHeader(PresetCheckResultContainer& container, const std::string& path, int32_t index)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
    {
        container.AddEntry(kCheckInvalidFile, path, index);
        return -1;
    }
    char buffer[33] = {};
    in.getline(buffer, sizeof buffer);
    const std::string line = buffer;
    if (line.size() < 31 || line.compare(0, 31, kExpectedHeader, 31) != 0)
        container.AddEntry(kCheckHeaderBoost, path + " : " + line, index);
    if (line.size() < 32 || std::isdigit(static_cast<unsigned char>(line[31])) == 0)
        return -1;
    return line[31] - '0';
}

void CheckPresetNames(const PresetData& preset, PresetCheckResultContainer& container, int32_t index,
                      const std::string& fileStem, bool checkLength)
{
    const std::string& name = preset.mId.mName;
    const std::size_t limit = preset.mId.mInstrumentId == 66 ? 13 : 20;
    if (checkLength && name.size() > limit)
        container.AddEntry(30, name, preset, index);
    if (const int code = CheckNameValidity(name); code != 0)
        container.AddEntry(kCheckFilename, GetNameValidityMessage("", code), preset, index);
    if (!HasOnlyAllowedCharacters(name))
        container.AddEntry(28, name + " - [PDATA]", preset, index);
    if (!HasOnlyAllowedCharacters(fileStem))
        container.AddEntry(28, fileStem + " - [DISK]", preset, index);
}

void ValidatePreset(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks, PresetData& preset,
                    const std::map<std::string, std::vector<std::string>>& types,
                    const std::map<std::string, std::vector<std::string>>& characteristics,
                    const std::set<std::string>& acceptedPacks, const PresetValidationOptions& options)
{
    const PresetValidationTables& tables = PresetValidationTables::Get();
    PresetDataId& id = preset.mId;
    if (tables.mSuccessors.count(id.mInstrumentId) != 0)
        return;
    const int32_t index = options.mIndex;
    const auto raise = [&] {
        if (options.mFlag != nullptr)
            *options.mFlag = true;
    };
    const std::string f = options.mShownPath.empty() ? PresetPathBelowRoot(id) : options.mShownPath;
    const std::string forFile = " for file " + f;

    if (!id.mIsFactory)
    {
        failures.AddEntry(8, f, preset, index);
        raise();
    }
    if (id.mIsLiked)
    {
        failures.AddEntry(9, f, preset, index);
        raise();
    }
    if (id.mInstrumentId == 60 && id.mMode == 0)
        failures.AddEntry(33, f, preset, index);
    if (!CheckVariationIndex(preset, 0) || !CheckVariationIndex(preset, 1) || !CheckVariationIndex(preset, 2))
        failures.AddEntry(7, f, preset, index);
    if (!types.empty())
    {
        const auto type = types.find(id.mType);
        if (type == types.end())
            failures.AddEntry(20, "Invalid Type " + id.mType + forFile, preset, index);
        else if (!(id.mInstrumentId == 26 && id.mMode == 0))
        {
            const bool wrong = id.mSubtype.empty()
                ? id.mType != "Template"
                : std::find(type->second.begin(), type->second.end(), id.mSubtype) == type->second.end();
            if (wrong)
                failures.AddEntry(11, "Invalid SubType " + id.mSubtype + " [Type:" + id.mType + "]" + forFile, preset, index);
        }
    }
    if (options.mCheckDesigner && tables.mDesigners.count(id.mSoundDesigner) == 0)
        failures.AddEntry(21, "Invalid Sound Designer " + id.mSoundDesigner + forFile, preset, index);
    if (!id.mArtist.empty() && tables.mTributeArtists.count(id.mArtist) == 0)
        failures.AddEntry(22, "Invalid Tribute Artist " + id.mArtist + forFile, preset, index);
    if (id.mName == "Default")
    {
        if (id.mType != "Template" && GetInstrumentInfo(48).mCategory != kInstrumentCategoryEffect)
            failures.AddEntry(20, "Expected Type:Template for file " + f, preset, index);
        if (!id.mSubtype.empty())
            failures.AddEntry(11, "Expected empty Subtype for file " + f, preset, index);
        for (const auto& characteristic : id.mCharacteristics)
            if (!characteristic.second.empty())
                failures.AddEntry(10, "Expected empty characs for file " + f, preset, index);
    }
    const bool ownPackList = id.mInstrumentId == 22 || id.mInstrumentId == 66 || (id.mInstrumentId == 26 && id.mMode == 0);
    const auto ownPacks = tables.mAcceptedPacks.find(id.mInstrumentId);
    const bool acceptedByInstrument = ownPackList && ownPacks != tables.mAcceptedPacks.end()
        && ownPacks->second.count(id.mPackName) != 0;
    if (!acceptedByInstrument && acceptedPacks.count(id.mPackName) == 0)
    {
        failures.AddEntry(23, id.mPackName + forFile, preset, index);
        if (!ownPackList)
            raise();
    }
    for (const auto& [type, values] : id.mCharacteristics)
    {
        const auto allowed = characteristics.find(type);
        for (const std::string& value : values)
            if (allowed == characteristics.end()
                || std::find(allowed->second.begin(), allowed->second.end(), value) == allowed->second.end())
                failures.AddEntry(10, type + "|" + value + forFile, preset, index);
    }

    // The comment, trimmed in place.
    std::string& comment = id.mComment;
    const auto notBlank = [](unsigned char c) { return std::isspace(c) == 0; };
    comment.erase(comment.begin(), std::find_if(comment.begin(), comment.end(), notBlank));
    comment.erase(std::find_if(comment.rbegin(), comment.rend(), notBlank).base(), comment.end());
    if (comment.size() < 2)
        remarks.AddEntry(18, f, preset, index);
    else
    {
        if (comment.size() < 20)
            remarks.AddEntry(17, f, preset, index);
        if (std::strchr(".?!", comment.back()) == nullptr)
            remarks.AddEntry(1, f, preset, index);
        if (!IsUpper(comment.front()) && !HasExemptFirstCharacter(comment)
            && !(id.mInstrumentId == 26 && comment.rfind(".IN", 0) == 0))
            remarks.AddEntry(0, f, preset, index);
    }

    const auto wordFails = [](const std::string& word) {
        return !word.empty() && ExemptWords().count(word) == 0 && !HasExemptFirstCharacter(word) && IsLower(word.front());
    };
    const std::vector<std::string> packWords = SplitAtBlanks(id.mPackName);
    if (std::any_of(packWords.begin(), packWords.end(), wordFails))
        failures.AddEntry(16, "Pack " + id.mPackName + forFile, preset, index);
    if (id.mPackName.find('_') != std::string::npos)
        failures.AddEntry(6, id.mPackName, preset, index);
    std::string lowered = id.mName;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (id.mName != "Moody Mooguy" && lowered.find("moog") != std::string::npos)
        failures.AddEntry(27, id.mName, preset, index);
    const std::size_t packLimit = id.mInstrumentId == 66 ? 20 : 24;
    if (id.mPackName.size() > packLimit)
        failures.AddEntry(19, std::to_string(packLimit) + "characters max", preset, index);
    if (id.mName.find("( ") != std::string::npos)
        failures.AddEntry(2, f, preset, index);
    if (id.mName.find(" )") != std::string::npos)
        failures.AddEntry(3, f, preset, index);
    if (id.mName.find('_') != std::string::npos)
        failures.AddEntry(4, f, preset, index);
    const auto nameWordFails = [&](const std::string& word) {
        if (word.size() >= 2
            && ((word[0] == 'w' && IsUpper(word[1])) || word.rfind("d'", 0) == 0
                || (word[0] == '\'' && std::isdigit(static_cast<unsigned char>(word[1])) != 0)
                || (word[0] == '(' && (IsUpper(word[1]) || std::isdigit(static_cast<unsigned char>(word[1])) != 0))))
            return false;
        return wordFails(word);
    };
    const std::vector<std::string> nameWords = SplitAtBlanks(id.mName);
    if (std::any_of(nameWords.begin(), nameWords.end(), nameWordFails))
        failures.AddEntry(5, f, preset, index);

    CheckMacroRanges(remarks, preset, "", f, index);
    if (id.mInstrumentId == 60)
    {
        for (uint32_t slot = 1; slot <= 2; ++slot)
            CheckMacroRanges(remarks, preset, GetChildPrefixAndName(slot, 60).first, f, index);
        for (int n = 1; n <= 2; ++n)
        {
            const auto onOff = preset.mValues.find("Part" + std::to_string(n) + "_OnOff");
            if (onOff != preset.mValues.end() && onOff->second <= 0.5f)
                failures.AddEntry(14, "Part " + std::to_string(n) + " should be ON in " + f, preset, index);
        }
        if (!(id.mMode == 1 && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0))
            for (int n = 1; n <= 4; ++n)
                for (int m = 1; m <= 36; ++m)
                {
                    const std::string name = "Macro" + std::to_string(n) + "_Mapped" + std::to_string(m);
                    const auto text = preset.mTextValues.find(name);
                    if (text != preset.mTextValues.end() && MappedTarget(text->second) != -1)
                        failures.AddEntry(13, name + " mapped in " + f, preset, index);
                }
    }
}

void SpellCheckComment(PresetCheckResultContainer& remarks, const PresetData& preset, int32_t index,
                       const IPresetSpeller& speller)
{
    if (preset.mId.mInstrumentId == 16 || preset.mId.mInstrumentId == 18)
        return;
    std::istringstream words(preset.mId.mComment);
    std::string word;
    std::vector<std::string> misspelt;
    while (words >> word)
    {
        if (std::strchr("?,;:!+&-;.", word.back()) != nullptr)
            word.pop_back();
        if (word.size() > 1)
        {
            const char open = word.front();
            const char close = open == '(' ? ')' : open == '[' ? ']' : open;
            if ((open == '"' || open == '\'' || open == '(' || open == '[') && word.back() == close)
                word = word.substr(1, word.size() - 2);
        }
        std::vector<std::string> pieces {word};
        const std::size_t slash = word.find('/');
        if (slash != std::string::npos && slash != 0 && slash + 1 != word.size())
            pieces = {word.substr(0, slash), word.substr(slash + 1)};
        for (const std::string& piece : pieces)
        {
            if (piece.empty() || speller.IsCorrect(piece))
                continue;
            std::string entry = piece;
            const std::vector<std::string> suggestions = speller.Suggest(piece);
            if (!suggestions.empty())
            {
                entry += " -> (";
                for (std::size_t i = 0; i < suggestions.size(); ++i)
                    entry += (i != 0 ? ", " : "") + suggestions[i];
                entry += ")";
            }
            misspelt.push_back(entry);
        }
    }
    for (const std::string& piece : misspelt)
        remarks.AddEntry(kCheckCommentSpelling, preset.mId.mName + ": " + piece, preset, index);
}

void ReportPresetRemark(PresetCheckResultContainer& remarks, const PresetData& preset, const std::string& text,
                        int32_t index)
{
    const std::string message = "[" + GetInstrumentBaseName(static_cast<uint32_t>(preset.mId.mInstrumentId)) + "] "
        + preset.mId.mName + " - " + text + ".";
    KLOG("common", kLogWarning, message);
    remarks.AddEntry(kCheckGuideline, message, preset, index);
}

void ReportPresetFailure(PresetCheckResultContainer& failures, const PresetData& preset, const std::string& text,
                         int32_t index, bool add)
{
    const std::string message = "[" + GetInstrumentBaseName(static_cast<uint32_t>(preset.mId.mInstrumentId)) + "] "
        + preset.mId.mName + " (failed). " + text + ".";
    KLOG("common", kLogWarning, message);
    if (add)
        failures.AddEntry(kCheckGuideline, message, preset, index);
}

// ----- Variations -----

int32_t VariationIndexFromValue(float value, int32_t count)
{
    if (count <= 0 || std::isnan(value))
        return 0;
    const float scaled = std::clamp(value * static_cast<float>(count), -1.0f, static_cast<float>(count));
    return std::max(0, std::min(static_cast<int32_t>(scaled), count - 1));
}

bool IsVariationIndexValid(int32_t instrumentId, int32_t index)
{
    std::string selector;
    int32_t count = 0;
    if (!FindVariationRow(instrumentId, selector, count))
        return true;
    return index != -1 && index < count;
}

bool CheckVariationIndex(const PresetData& preset, int32_t slot)
{
    if (slot < 0 || slot > 2)
        return true;
    const int32_t instrument = SlotInstrument(preset, slot);
    std::string selector;
    int32_t count = 0;
    if (!FindVariationRow(instrument, selector, count))
        return true;
    const std::string name = (slot == 0 ? std::string() : "_Slot" + std::to_string(slot) + "_") + selector;
    const auto value = preset.mValues.find(name);
    if (value == preset.mValues.end())
        return instrument == 26 && !BothPartsOfAMulti(preset);
    const int32_t index = VariationIndexFromValue(value->second, count);
    if (!IsVariationIndexValid(instrument, index))
        return false;
    if (slot == 0)
        return index == preset.mId.mVariationIdx;
    const int32_t stored = slot == 1 ? preset.mId.mInstrumentPart1VariationIdx : preset.mId.mInstrumentPart2VariationIdx;
    if (index != stored)
        return false;
    if (!BothPartsOfAMulti(preset))
        return true;
    // A multi of two parts keeps the variation in its child too (a missing child fails).
    const auto child = static_cast<std::size_t>(slot - 1);
    return child < preset.mChildren.size() && preset.mChildren[child].mVariationIdx == index;
}

bool UpdateVariationIndex(PresetData& preset, int32_t slot)
{
    const int32_t instrument = SlotInstrument(preset, slot);
    std::string selector;
    int32_t count = 0;
    if (slot < 0 || slot > 2 || !FindVariationRow(instrument, selector, count))
        return true;
    const std::string name = (slot == 0 ? std::string() : "_Slot" + std::to_string(slot) + "_") + selector;
    const auto value = preset.mValues.find(name);
    if (value == preset.mValues.end())
        return false;
    const int32_t index = VariationIndexFromValue(value->second, count);
    if (slot == 0)
    {
        preset.mId.mVariationIdx = index;
        return true;
    }
    (slot == 1 ? preset.mId.mInstrumentPart1VariationIdx : preset.mId.mInstrumentPart2VariationIdx) = index;
    const auto child = static_cast<std::size_t>(slot - 1);
    if (child < preset.mChildren.size())
        preset.mChildren[child].mVariationIdx = index;
    return true;
}

// ----- The run over a pack -----

void CheckReadPreset(PresetCheckResultContainer& failures, PresetCheckResultContainer& remarks, PresetData& preset,
                     const PresetFileChecks& checks, bool& flag, bool& modified)
{
    const int32_t index = checks.mIndex;
    if (CheckPresetFileHeader(failures, checks.mPath, index) > 7)
        failures.AddEntry(kCheckDataVersion, checks.mNewerVersionMessage, index);
    const PresetVocabulary& vocabulary = GetPresetVocabulary(UsesEffectVocabulary(preset.mId.mInstrumentId));
    PresetValidationOptions options;
    options.mIndex = index;
    options.mFlag = &flag;
    options.mCheckDesigner = true;
    options.mShownPath = checks.mShownPath;
    ValidatePreset(failures, remarks, preset, vocabulary.mTypes, vocabulary.mCharacteristics, checks.mAcceptedPacks,
                   options);
    CheckPresetNames(preset, failures, index, checks.mFileStem, true);
    if (checks.mProductChecks)
        checks.mProductChecks(preset, index);
    if (checks.mSpeller != nullptr)
        SpellCheckComment(remarks, preset, index, *checks.mSpeller);
    ApplyInstrumentFixups(failures, remarks, preset, index, modified);
}

void RunPackValidation(const fs::path& packFolder, PresetCheckResultContainer& failures,
                       PresetCheckResultContainer& remarks, const IPresetSpeller* speller,
                       const std::function<void(PresetData&, int32_t)>& productChecks)
{
    failures.Clear();
    remarks.Clear();
    // <root>/<instrument>/<"Factory" or "User">/<pack>: the findings' paths start at the root.
    const std::string root = packFolder.parent_path().parent_path().parent_path().string();
    failures.mRootFolder = root;
    remarks.mRootFolder = root;
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(packFolder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    bool modified = false;
    bool flag = false;
    const std::set<std::string> ownPack {packFolder.filename().string()};
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const auto index = static_cast<int32_t>(i);
        const std::string path = files[i].string();
        PresetData preset;
        // Read as it lies: no correction from the file's place, no rewrite.
        if (!ReadPresetFile(path, preset, kUpgradeOnRead))
        {
            KLOG("common", kLogWarning, "Can't read ", path);
            failures.AddEntry(kCheckUnreadable, path, index);
            continue;
        }
        PresetFileChecks checks;
        checks.mPath = path;
        checks.mFileStem = files[i].stem().string();
        checks.mIndex = index;
        checks.mNewerVersionMessage = path + " : please convert the bank";
        checks.mAcceptedPacks = ownPack;
        checks.mSpeller = speller;
        checks.mProductChecks = productChecks;
        CheckReadPreset(failures, remarks, preset, checks, flag, modified);
    }
}
} // namespace Korvane::JuceKorvaneLib
