// The corrections the validation view offers for a finding: each works on the finding's own copy
// of the preset and on the path the corrected preset is to be saved at; nothing is written here.

#include "sounddesign/SoundDesignerModeController.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
namespace
{
bool StartsWithDigit(const std::string& word)
{
    return !word.empty() && std::isdigit(static_cast<unsigned char>(word.front())) != 0;
}

bool NeedsCapital(const std::string& word)
{
    return !word.empty() && NameSmallWords().count(word) == 0 && !StartsWithDigit(word);
}

void Capitalise(std::string& word)
{
    const std::size_t at = word.size() > 1 && word.front() == '(' ? 1 : 0;
    word[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[at])));
}

std::vector<std::string> SplitAtBlank(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find(' ', start);
        words.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return words;
        start = end + 1;
    }
}

/// Capitalises the words that need it; true when every such word now starts with A to Z.
bool CapitaliseWords(std::string& text)
{
    std::vector<std::string> words = SplitAtBlank(text);
    bool changed = false;
    for (std::string& word : words)
        if (NeedsCapital(word) && !(word.front() >= 'A' && word.front() <= 'Z'))
        {
            const std::string before = word;
            Capitalise(word);
            changed = changed || word != before;
        }
    if (changed)
    {
        std::string joined;
        for (std::size_t i = 0; i < words.size(); ++i)
            joined += (i == 0 ? "" : " ") + words[i];
        text = joined;
    }
    return std::all_of(words.begin(), words.end(),
                       [](const std::string& w) { return !NeedsCapital(w) || (w.front() >= 'A' && w.front() <= 'Z'); });
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

/// The target path cut where the old name first occurs, the new name appended.
void ReplaceNameInPath(std::string& path, const std::string& oldName, const std::string& newName)
{
    const std::size_t at = path.find(oldName);
    path = (at == std::string::npos ? path : path.substr(0, at)) + newName;
}

void ReplacePackInPath(std::string& path, const std::string& oldPack, const std::string& newPack,
                       const std::string& name)
{
    const std::size_t at = path.find(oldPack);
    path = (at == std::string::npos ? path : path.substr(0, at)) + newPack + "/" + name;
}

/// The name-changing corrections: the rule applied to the name, the path following it.
bool FixName(PresetCheckResult& finding, const std::string& from, const std::string& to)
{
    std::string& name = finding.mPreset.mId.mName;
    const std::string old = name;
    ReplaceAll(name, from, to);
    ReplaceNameInPath(finding.mTargetPath, old, name);
    return name.find(from) == std::string::npos;
}
} // namespace

bool SoundDesignerModeController::ApplyAutomaticFix(PresetCheckResult& finding)
{
    PresetData& preset = finding.mPreset;
    PresetDataId& id = preset.mId;
    if (id.mName.empty() || id.mPackName.empty())
        return false;
    switch (finding.mCode)
    {
    case 0:
    {
        if (id.mComment.empty())
            return false;
        id.mComment[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(id.mComment[0])));
        const char first = id.mComment[0];
        if ((first >= 'A' && first <= 'Z') || std::isdigit(static_cast<unsigned char>(first)) != 0)
            return true;
        return id.mInstrumentId == 26 && id.mComment.rfind(".IN", 0) == 0;
    }
    case 1:
    {
        const auto last = id.mComment.find_last_not_of(" \t\r\n");
        id.mComment = last == std::string::npos ? std::string() : id.mComment.substr(0, last + 1);
        id.mComment += ".";
        const char end = id.mComment.back();
        return end == '.' || end == '?' || end == '!';
    }
    case 2:
        return FixName(finding, "( ", "(");
    case 3:
        return FixName(finding, " )", ")");
    case 4:
        return FixName(finding, "_", " ");
    case 5:
    {
        const std::string old = id.mName;
        const bool done = CapitaliseWords(id.mName);
        ReplaceNameInPath(finding.mTargetPath, old, id.mName);
        return done;
    }
    case 6:
    {
        const std::string old = id.mPackName;
        ReplaceAll(id.mPackName, "_", " ");
        id.mPackName = Trimmed(id.mPackName);
        ReplacePackInPath(finding.mTargetPath, old, id.mPackName, id.mName);
        return id.mPackName.find('_') == std::string::npos;
    }
    case 7:
        for (int32_t slot = 0; slot <= 2; ++slot)
            if (!CheckVariationIndex(preset, slot))
            {
                UpdateVariationIndex(preset, slot);
                break;
            }
        return true;
    case 8:
        if (!id.mIsFactory)
        {
            id.mIsFactory = true;
            const std::string user = "User/" + id.mPackName + "/";
            if (const std::size_t at = finding.mTargetPath.find(user); at != std::string::npos)
                finding.mTargetPath.replace(at, 5, "Factory/");
        }
        return true;
    case 9:
        id.mIsLiked = false;
        return true;
    case 10:
        id.FilterCharacteristics();
        return true;
    case 11:
        id.FixTypeFromSubtype();
        return true;
    case 12:
        preset.NormalizeMacroRanges();
        return true;
    case 13:
        preset.RemoveMacrosParameters(0, false, 0, false);
        return true;
    case 14:
        if (id.mInstrumentId == 60)
            for (int part = 1; part <= 2; ++part)
            {
                const auto onOff = preset.mValues.find("Part" + std::to_string(part) + "_OnOff");
                if (onOff != preset.mValues.end() && onOff->second <= 0.5f)
                    onOff->second = 1.0f;
            }
        return true;
    case 16:
    {
        const std::string old = id.mPackName;
        const bool done = CapitaliseWords(id.mPackName);
        ReplacePackInPath(finding.mTargetPath, old, id.mPackName, id.mName);
        return done;
    }
    default:
        return true;
    }
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
