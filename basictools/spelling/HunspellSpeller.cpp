#include "HunspellSpeller.h"

#include "CLog.h"
#include "Resources.h"

#include <hunspell/hunspell.hxx>

#include <system_error>
#include <filesystem>

namespace Korvane
{

namespace
{
bool IsReadableFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}
} // namespace

HunspellSpeller::HunspellSpeller(const std::string& affixPath, const std::string& dictionaryPath,
                                 const std::string& extraDictionaryPath)
{
    // Hunspell reports a missing file only on stderr and then answers every word as wrong.
    if (!IsReadableFile(affixPath) || !IsReadableFile(dictionaryPath))
    {
        KLOG("common", kLogWarning, "Spell checker not loaded, missing dictionary: ", affixPath, " ", dictionaryPath);
        return;
    }
    mChecker = std::make_unique<Hunspell>(affixPath.c_str(), dictionaryPath.c_str());
    if (IsReadableFile(extraDictionaryPath))
        mChecker->add_dic(extraDictionaryPath.c_str());
}

HunspellSpeller::~HunspellSpeller() = default;

std::unique_ptr<HunspellSpeller> HunspellSpeller::CreateFromResources()
{
    Resources* resources = Resources::GetInstance();
    std::string affix;
    std::string dictionary;
    if (!resources->FindFile(kAffixResource, affix, true, false)
        || !resources->FindFile(kDictionaryResource, dictionary, true, false))
        return nullptr;
    std::string extra;
    if (!resources->FindFile(kExtraWordsResource, extra, false, true))
        extra.clear();
    auto speller = std::make_unique<HunspellSpeller>(affix, dictionary, extra);
    if (!speller->IsLoaded())
        return nullptr;
    return speller;
}

bool HunspellSpeller::Spell(const std::string& word) const
{
    if (word.empty())
        return true;
    std::lock_guard<std::mutex> lock(mLock);
    return mChecker != nullptr && mChecker->spell(word);
}

std::vector<std::string> HunspellSpeller::Suggest(const std::string& word) const
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mChecker == nullptr || word.empty())
        return {};
    return mChecker->suggest(word);
}

} // namespace Korvane
