#include "sounddesign/SpellingDictionary.h"

#include <spelling/HunspellSpeller.h>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
namespace
{
/// The validation's speller over the shared Hunspell checker.
class HunspellPresetSpeller : public IPresetSpeller
{
public:
    explicit HunspellPresetSpeller(std::unique_ptr<HunspellSpeller> speller) : mSpeller(std::move(speller)) {}
    bool IsCorrect(const std::string& word) const override { return mSpeller->Spell(word); }
    std::vector<std::string> Suggest(const std::string& word) const override { return mSpeller->Suggest(word); }

private:
    std::unique_ptr<HunspellSpeller> mSpeller;
};

std::unique_ptr<IPresetSpeller> WrapHunspellSpeller(std::unique_ptr<HunspellSpeller> speller)
{
    if (speller == nullptr || !speller->IsLoaded())
        return nullptr;
    return std::make_unique<HunspellPresetSpeller>(std::move(speller));
}
} // namespace

std::unique_ptr<IPresetSpeller> CreatePresetSpeller()
{
    return WrapHunspellSpeller(HunspellSpeller::CreateFromResources());
}

std::unique_ptr<IPresetSpeller> CreatePresetSpeller(const std::string& affixPath, const std::string& dictionaryPath,
                                                    const std::string& extraPath)
{
    return WrapHunspellSpeller(std::make_unique<HunspellSpeller>(affixPath, dictionaryPath, extraPath));
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
