#pragma once
// One Hunspell spell checker over an affix file, a dictionary and an optional word list of our
// own, shared by the sound-designer checks and the tutorial editor.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Hunspell;

namespace Korvane
{

/// Checks and suggests words with Hunspell. Every call may come from any thread: Hunspell keeps
/// state between calls, so the checker is used under one lock.
class HunspellSpeller
{
public:
    /// Resource names of the English dictionaries and of the product's word list.
    static constexpr const char* kAffixResource = "dictionary/en_US.aff";
    static constexpr const char* kDictionaryResource = "dictionary/en_US.dic";
    static constexpr const char* kExtraWordsResource = "dictionary/en_US_korvane.dic";

    /// Loads the affix and dictionary files and adds `extraDictionaryPath` when it is not empty and
    /// exists. `IsLoaded()` tells whether the first two were read.
    HunspellSpeller(const std::string& affixPath, const std::string& dictionaryPath,
                    const std::string& extraDictionaryPath = "");
    ~HunspellSpeller();
    HunspellSpeller(const HunspellSpeller&) = delete;
    HunspellSpeller& operator=(const HunspellSpeller&) = delete;

    /// The checker over the bundle's dictionaries (found through `Resources::FindFile`); null, with a
    /// log line, when the affix or the dictionary file is missing. The product's word list is
    /// optional.
    static std::unique_ptr<HunspellSpeller> CreateFromResources();

    /// True when both files existed and Hunspell read them.
    bool IsLoaded() const { return mChecker != nullptr; }
    /// True when `word` (UTF-8) is spelled correctly; an empty word is correct; false when nothing
    /// is loaded.
    bool Spell(const std::string& word) const;
    /// Hunspell's suggestions for `word`, best first; empty when nothing is loaded.
    std::vector<std::string> Suggest(const std::string& word) const;

private:
    std::unique_ptr<Hunspell> mChecker;
    mutable std::mutex mLock;
};

} // namespace Korvane
