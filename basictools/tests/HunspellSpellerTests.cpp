// The shared spell checker over Debian's English dictionaries and the product's word list.

#include "CoreTestSupport.h"
#include "Resources.h"
#include "spelling/HunspellSpeller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

using namespace Korvane;
using CoreTest::TempFolder;

namespace
{
std::string ProductWords() { return std::string(QNX_SOURCE_DIR) + "/resources/dictionary/en_US_korvane.dic"; }

TEST(HunspellSpeller, ChecksAndSuggestsWithTheProductWordsAdded)
{
    HunspellSpeller plain(QNX_HUNSPELL_AFF, QNX_HUNSPELL_DIC);
    HunspellSpeller speller(QNX_HUNSPELL_AFF, QNX_HUNSPELL_DIC, ProductWords());
    ASSERT_TRUE(plain.IsLoaded());
    ASSERT_TRUE(speller.IsLoaded());
    for (const char* word : {"warm", "pad", "Bright", "synthesizer", ""})
        EXPECT_TRUE(speller.Spell(word)) << word;
    for (const char* word : {"wram", "brigth", "qwzx"})
        EXPECT_FALSE(speller.Spell(word)) << word;
    EXPECT_FALSE(plain.Spell("Quartonyx"));
    EXPECT_TRUE(speller.Spell("Quartonyx")) << "the product's own word list is added";
    const std::vector<std::string> suggestions = speller.Suggest("wram");
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "warm"), suggestions.end());
}

TEST(HunspellSpeller, AMissingDictionaryLoadsNothingAndAnswersSafely)
{
    TempFolder temp;
    HunspellSpeller speller(temp / "none.aff", QNX_HUNSPELL_DIC);
    EXPECT_FALSE(speller.IsLoaded());
    EXPECT_FALSE(speller.Spell("warm"));
    EXPECT_TRUE(speller.Suggest("wram").empty());
    HunspellSpeller withoutExtra(QNX_HUNSPELL_AFF, QNX_HUNSPELL_DIC, temp / "missing.dic");
    EXPECT_TRUE(withoutExtra.IsLoaded()) << "the extra word list is optional";
}

TEST(HunspellSpeller, TheResourcesGiveACheckerOnlyWhenBothDictionariesAreThere)
{
    TempFolder temp;
    Resources::GetInstance()->AddNewResourcesPath(temp.Path());
    EXPECT_EQ(HunspellSpeller::CreateFromResources(), nullptr);
    std::filesystem::create_directories(temp / "dictionary");
    std::filesystem::copy_file(QNX_HUNSPELL_AFF, temp / "dictionary/en_US.aff");
    EXPECT_EQ(HunspellSpeller::CreateFromResources(), nullptr) << "the dictionary file is missing";
    std::filesystem::copy_file(QNX_HUNSPELL_DIC, temp / "dictionary/en_US.dic");
    auto speller = HunspellSpeller::CreateFromResources();
    ASSERT_NE(speller, nullptr);
    EXPECT_FALSE(speller->Spell("Quartonyx")) << "no product list in this folder";
    std::filesystem::copy_file(ProductWords(), temp / "dictionary/en_US_korvane.dic");
    speller = HunspellSpeller::CreateFromResources();
    ASSERT_NE(speller, nullptr);
    EXPECT_TRUE(speller->Spell("Quartonyx"));
}

TEST(HunspellSpeller, CallsFromSeveralThreadsAgree)
{
    HunspellSpeller speller(QNX_HUNSPELL_AFF, QNX_HUNSPELL_DIC, ProductWords());
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                if (!speller.Spell("resonance") || speller.Spell("resonnance") || speller.Suggest("resonnance").empty())
                    ++wrong[t];
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
} // namespace
