// The sound designers' bulk tools that go through the editor or make copies: the macro reset, the
// copy into an effect variation, and the pages that start them and the bank imports (the
// utilities page with its typeahead field, the export page's import buttons).

#include "DeclarativeUI/DeclarativeUITestSupport.h"
#include "SoundDesignTestSupport.h"
#include "sounddesign/TabExport.h"
#include "sounddesign/TabUtils.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/MenuRunner.h"
#include "Preset/vocabulary/PresetVocabulary.h"

#include <fstream>
#include <memory>
#include <optional>

using namespace SoundDesignTesting;
using namespace Korvane::JuceKorvaneLib::SoundDesignManager;

namespace
{
/// A product whose instrument is an effect with three variations (the table's answers replaced).
class VariationController : public SoundDesignerModeController
{
public:
    using SoundDesignerModeController::SoundDesignerModeController;
    int32_t GetInstrumentCategory(uint32_t) const override { return mCategory; }
    bool FindInstrumentVariations(uint32_t, VariationInfo& variations) const override
    {
        if (!mHasVariations)
            return false;
        variations = mVariations;
        return true;
    }
    int32_t mCategory = kInstrumentCategoryEffect;
    bool mHasVariations = true;
    VariationInfo mVariations {"FX_Variation", {"Mono", "Stereo", "Wide"}, false};
};

PresetData WithMacros(PresetData preset)
{
    for (int m = 1; m <= 4; ++m)
    {
        preset.mValues["__Macro" + std::to_string(m)] = 0.1f * static_cast<float>(m);
        preset.mTextValues["__Macro" + std::to_string(m) + "_Name"] = "Mine " + std::to_string(m);
    }
    preset.mValues["A"] = 0.3f;
    return preset;
}

PresetData ReadBack(const std::string& path)
{
    PresetData preset;
    EXPECT_TRUE(ReadPresetFile(path, preset, kUpgradeOnRead)) << path;
    return preset;
}

class UtilitiesFixture : public SoundDesignFixture
{
protected:
    void SetUp() override
    {
        SoundDesignFixture::SetUp();
        Korvane::JuceKorvaneLib::Tests::IgnoreXErrors();
        mManager->mEditor.mId.mName = "Editor Preset";
        mManager->mEditor.mValues["A"] = 0.9f;
    }
    void TearDown() override
    {
        SetPopupMenuRunner(nullptr);
        SetFileChooserRunner(nullptr);
        InstrumentVariations::Get().Clear();
        mVariations.reset();
        SoundDesignFixture::TearDown();
    }
    VariationController& Variations()
    {
        if (mVariations == nullptr)
            mVariations = std::make_unique<VariationController>(mManager.get(),
                                                                SoundDesignerModeController::kProductInstrumentId);
        mVariations->mPackName = "Test Pack";
        return *mVariations;
    }
    static void Pump(int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    std::unique_ptr<VariationController> mVariations;
};
} // namespace

// ----- Macro reset -----

TEST_F(UtilitiesFixture, ResettingAllMacrosOfASingleRemovesThemWithoutTheEditor)
{
    const std::string file = Seed(WithMacros(PackPreset("Test Pack", "Pad")));
    SoundDesignerModeController& c = Controller();
    c.RunTask([&c] { c.ResetMacros(0, false); }, false);

    EXPECT_EQ(c.GetStatusText(), "Reset Macros Done");
    const PresetData saved = ReadBack(file);
    for (int m = 1; m <= 4; ++m)
    {
        EXPECT_EQ(saved.mValues.count("__Macro" + std::to_string(m)), 0u) << m;
        EXPECT_EQ(saved.mTextValues.count("__Macro" + std::to_string(m) + "_Name"), 0u) << m;
    }
    EXPECT_FLOAT_EQ(saved.mValues.at("A"), 0.3f);
    EXPECT_TRUE(mManager->mApplied.empty()) << "only two-part multis and single macros go through the editor";
}

TEST_F(UtilitiesFixture, ResettingOneMacroRebuildsItThroughTheEditorAndGivesTheEditorItsPresetBack)
{
    const std::string file = Seed(WithMacros(PackPreset("Test Pack", "Pad")));
    SoundDesignerModeController& c = Controller();
    c.ResetMacros(2, true);

    EXPECT_EQ(c.GetStatusText(), "Reset Macros Done");
    ASSERT_EQ(mManager->mApplied.size(), 2u);
    EXPECT_EQ(mManager->mApplied[0].mId.mInstrumentId, 60) << "handled as part 1 of a preset-player multi";
    EXPECT_EQ(mManager->mApplied[0].mValues.count("_Slot1___Macro3"), 0u) << "its third macro removed first";
    EXPECT_EQ(mManager->mApplied[1].mId.mName, "Editor Preset") << "the editor holds its own preset again";
    EXPECT_EQ(mManager->mMacroCalls, (std::vector<std::string> {"reload 0 2 one", "reload 1 2 one", "reload 2 2 one"}));

    const PresetData saved = ReadBack(file);
    EXPECT_EQ(saved.mId.mInstrumentId, static_cast<int32_t>(kOwnInstrumentId)) << "a single again, at its own path";
    EXPECT_EQ(saved.mId.mName, "Pad");
    EXPECT_FLOAT_EQ(saved.mValues.at("__Macro3"), 0.75f) << "the macro the editor rebuilt";
    EXPECT_FLOAT_EQ(saved.mValues.at("__Macro1"), 0.1f) << "the other macros stay";
    EXPECT_FLOAT_EQ(saved.mValues.at("A"), 0.3f);
}

TEST_F(UtilitiesFixture, AMacroResetTheEditorRefusesIsSavedUnrebuiltAndSaidSo)
{
    const std::string file = Seed(WithMacros(PackPreset("Test Pack", "Pad")));
    mManager->mEditorRefuses = true;
    SoundDesignerModeController& c = Controller();
    c.ResetMacros(2, true);

    EXPECT_EQ(c.GetStatusKind(), Error);
    EXPECT_NE(c.GetStatusText().find("1 not rebuilt"), std::string::npos) << c.GetStatusText();
    EXPECT_TRUE(mManager->mMacroCalls.empty());
    const PresetData saved = ReadBack(file);
    EXPECT_EQ(saved.mId.mInstrumentId, static_cast<int32_t>(kOwnInstrumentId)) << "no multi left in the library";
    EXPECT_EQ(saved.mValues.count("__Macro3"), 0u);
    EXPECT_FLOAT_EQ(saved.mValues.at("__Macro1"), 0.1f);
}

TEST_F(UtilitiesFixture, AnUnreadablePresetEndsTheMacroResetAndTheEditorIsGivenBack)
{
    Seed(WithMacros(PackPreset("Test Pack", "A Pad")));
    const std::string broken = Seed(WithMacros(PackPreset("Test Pack", "B Pad")));
    std::ofstream(broken, std::ios::trunc) << "not a preset";
    SoundDesignerModeController& c = Controller();
    c.ResetMacros(0, true);

    EXPECT_EQ(c.GetStatusText(), "Error when loading preset B Pad");
    ASSERT_FALSE(mManager->mApplied.empty());
    EXPECT_EQ(mManager->mApplied.back().mId.mName, "Editor Preset");
}

// ----- Copies into a variation -----

TEST(SoundDesignConversionCounts, TheCountsSayWhatIsLeft)
{
    const std::vector<PresetDataId> ten(10);
    EXPECT_EQ(SoundDesignerModeController::DescribeConversionCounts({3, 1, ten}),
              "(Presets :3 created, 1 replaced, 6 left)");
    const std::vector<PresetDataId> none;
    EXPECT_EQ(SoundDesignerModeController::DescribeConversionCounts({0, 0, none}),
              "(Presets :0 created, 0 replaced, 0 left)");
}

TEST_F(UtilitiesFixture, AConversionWithoutAUsableVariationChangesNothing)
{
    const std::string file = Seed(PackPreset("Test Pack", "Pad"));
    struct Case
    {
        int32_t category;
        bool hasVariations;
        bool counted;
        std::string variation;
        std::string status;
    };
    const std::vector<Case> cases {
        {kInstrumentCategoryEffect, true, false, "", "Variation is empty."},
        {0, true, false, "Mono", "This instrument is not an FX."},
        {kInstrumentCategoryEffect, false, false, "Mono", "This instrument doesn't have variations or they are visible in the browser."},
        {kInstrumentCategoryEffect, true, true, "Mono", "This instrument doesn't have variations or they are visible in the browser."},
        {kInstrumentCategoryEffect, true, false, "Loud", "Variation Loud is not a valid variation."},
    };
    VariationController& c = Variations();
    for (const Case& test : cases)
    {
        c.mCategory = test.category;
        c.mHasVariations = test.hasVariations;
        c.mVariations.mCounted = test.counted;
        c.ConvertToVariation(test.variation);
        EXPECT_EQ(c.GetStatusText(), test.status) << test.variation;
        EXPECT_EQ(c.GetStatusKind(), Error);
    }
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(FileOf(PackPreset("Mono", "Pad").mId)));
}

TEST_F(UtilitiesFixture, AConversionCopiesThePresetsIntoTheVariationsPackAndReplacesEarlierCopies)
{
    const std::string one = Seed(PackPreset("Test Pack", "Pad One"));
    const std::string two = Seed(PackPreset("Test Pack", "Pad Two"));
    VariationController& c = Variations();
    // The save takes the variation index from the selector, as the plug-in's controller
    // registers it.
    InstrumentVariations::Get().Set(kOwnInstrumentId, c.mVariations.mNames);
    InstrumentVariations::Get().SetSelector(kOwnInstrumentId, c.mVariations.mParameterName);
    const std::vector<std::pair<std::string, float>> levels {{"Mono", 0.0f}, {"Stereo", 0.5f}, {"Wide", 1.0f}};
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        const auto& [variation, level] = levels[i];
        c.ConvertToVariation(variation);
        EXPECT_EQ(c.GetStatusText(), "Convert to Variation" + variation + ": OK (Presets :2 created, 0 replaced, 0 left)");
        const PresetData copy = ReadBack(FileOf(PackPreset(variation, "Pad One").mId));
        EXPECT_FLOAT_EQ(copy.mValues.at("FX_Variation"), level) << variation;
        EXPECT_EQ(copy.mId.mVariationIdx, static_cast<int32_t>(i));
        EXPECT_EQ(copy.mId.mPackName, variation);
    }
    EXPECT_TRUE(fs::exists(one)) << "the presets' own files stay";
    EXPECT_TRUE(fs::exists(two));

    c.ConvertToVariation("Stereo");
    EXPECT_EQ(c.GetStatusText(), "Convert to VariationStereo: OK (Presets :0 created, 2 replaced, 0 left)");
    EXPECT_NE(mBrowser->GetPresetKeyByFilePath(FileOf(PackPreset("Stereo", "Pad Two").mId)), "");

    c.mTaskState = CancelRequested;
    c.ConvertToVariation("Mono");
    c.mTaskState = Idle;
    EXPECT_EQ(c.GetStatusText(), "Convertion cancelled (Presets :0 created, 0 replaced, 2 left)");
}

// ----- The utilities page -----

TEST_F(UtilitiesFixture, TheVariationRowIsOfferedOnlyForAnEffectWithVariations)
{
    Seed(PackPreset("Test Pack", "Pad"));
    TabUtils product(&Controller());
    EXPECT_EQ(product.VariationBox().getParentComponent(), nullptr) << "this synthesizer is no effect";
    EXPECT_EQ(product.ConvertButton().getParentComponent(), nullptr);

    // Taken once: the accessor sets the pack, which the task's worker reads.
    VariationController& variations = Variations();
    TabUtils effect(&variations);
    EXPECT_EQ(effect.VariationBox().getParentComponent(), &effect);
    ASSERT_EQ(effect.VariationBox().getNumItems(), 3);
    EXPECT_EQ(effect.VariationBox().getItemText(1), "Stereo");
    effect.VariationBox().setSelectedId(3, juce::dontSendNotification);
    effect.buttonClicked(&effect.ConvertButton());
    ASSERT_TRUE(WaitForTask(variations));
    EXPECT_TRUE(fs::exists(FileOf(PackPreset("Wide", "Pad").mId)));
}

TEST_F(UtilitiesFixture, AResetMacroButtonRunsTheResetAtOnce)
{
    Seed(WithMacros(PackPreset("Test Pack", "Pad")));
    SoundDesignerModeController& c = Controller();
    TabUtils tab(&c);
    const std::vector<std::pair<std::size_t, std::string>> buttons {{0, "All"}, {1, "1"}, {4, "4"}};
    for (const auto& [index, text] : buttons)
        EXPECT_EQ(tab.ResetMacroButton(index).getButtonText().toStdString(), text);
    tab.buttonClicked(&tab.ResetMacroButton(3));
    EXPECT_EQ(c.GetStatusText(), "Reset Macros Done") << "on the message thread, before the click returns";
    EXPECT_EQ(mManager->mMacroCalls.front(), "reload 0 2 one");
}

TEST_F(UtilitiesFixture, TheTypeaheadOffersTheInstrumentsParametersByAnyPartOfTheirName)
{
    Seed(PackPreset("Test Pack", "Pad"));
    SoundDesignerModeController& c = Controller();
    TabUtils tab(&c);
    tab.setBounds(0, 0, 800, 600);
    TypeaheadEditor& field = tab.ParameterTypeahead();

    field.PressedInField();
    EXPECT_EQ(field.Candidates(), (std::vector<std::string> {field.mPressCheckText})) << "before the check only its hint";
    EXPECT_EQ(c.GetStatusKind(), Error);
    EXPECT_EQ(field.Popup(), nullptr);

    c.CheckSameInstrument();
    ASSERT_TRUE(c.mSameInstrument);
    field.PressedInField();
    const std::vector<std::string> all {"A", "B", "_Slot1_A"};
    EXPECT_EQ(field.Candidates(), all);
    EXPECT_EQ(field.Matches(), all) << "an empty field offers every candidate in order";
    ASSERT_NE(field.Popup(), nullptr);
    EXPECT_EQ(field.Popup()->getHeight(), field.Popup()->mListBox.getRowHeight() * 3);
    {
        // The rows show their entries: light text on the list's own background.
        const juce::Image shot = field.Popup()->createComponentSnapshot(field.Popup()->getLocalBounds());
        int bright = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                bright += shot.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
        EXPECT_GT(bright, 0);
        EXPECT_EQ(shot.getPixelAt(shot.getWidth() - 1, 1).withAlpha(1.0f), juce::Colour(0xFF2D323B));
    }

    field.Editor().setText("SLOT1", false);
    field.ShowMenu();
    EXPECT_EQ(field.Matches(), (std::vector<std::string> {"_Slot1_A"})) << "any case, anywhere in the name";
    ASSERT_NE(field.Popup(), nullptr);
    field.Popup()->mOnSelect("_Slot1_A");
    EXPECT_EQ(field.Editor().getText(), "_Slot1_A");
    Pump();
    EXPECT_EQ(field.Popup(), nullptr) << "a choice closes the list";

    field.Editor().setText("zzz", false);
    field.PressedInField();
    EXPECT_TRUE(field.Matches().empty());
    EXPECT_EQ(field.Popup(), nullptr) << "nothing matches: no list";
    EXPECT_TRUE(field.keyPressed(juce::KeyPress(juce::KeyPress::downKey), &field.Editor()))
        << "the down key is swallowed without a list";
}

// ----- The export page's imports -----

TEST_F(UtilitiesFixture, ImportAsFactoryAsksForAPackThenABundleAndStartsNothingWhenEitherIsCancelled)
{
    SoundDesignerModeController& c = Controller();
    TabExport tab(&c);
    c.mImportFile = "before";
    c.mImportPackName = "before";
    int menuAnswer = 0;
    std::vector<std::string> menuTexts;
    SetPopupMenuRunner([&](const juce::PopupMenu& menu) {
        menuTexts = GetMenuItemTexts(menu);
        return menuAnswer;
    });
    int chooserAsked = 0;
    std::vector<juce::File> chooserAnswer;
    SetFileChooserRunner([&](const FileChooserRequest& request, FileChooserAnswer answer) {
        ++chooserAsked;
        EXPECT_EQ(request.mode, FileChooserRequest::Mode::OpenFile);
        answer(chooserAnswer);
    });

    tab.buttonClicked(&tab.GetButton("Import As Factory"));
    EXPECT_EQ(menuTexts, (std::vector<std::string> {"Factory", "Factory 2.0", "Factory 3.0", "Quartonyx 12 Factory",
                                                    "Quartonyx 12 Factory 2.0"}));
    EXPECT_EQ(chooserAsked, 0) << "a dismissed menu asks for no bundle";

    menuAnswer = 2;
    tab.buttonClicked(&tab.GetButton("Import As Factory"));
    EXPECT_EQ(chooserAsked, 1);
    EXPECT_EQ(c.mTaskState.load(), Idle) << "a cancelled chooser starts nothing";
    EXPECT_EQ(c.mImportFile, "before");
    EXPECT_EQ(c.mImportPackName, "before");

    const std::string bundle = (mDir / "bank.qxbank").string();
    chooserAnswer = {juce::File(bundle)};
    tab.buttonClicked(&tab.GetButton("Import As Factory"));
    ASSERT_TRUE(WaitForTask(c));
    EXPECT_EQ(c.mImportFile, bundle);
    EXPECT_EQ(c.mImportPackName, "Factory 2.0");

    tab.buttonClicked(&tab.GetButton("Import As Default"));
    ASSERT_TRUE(WaitForTask(c));
    EXPECT_EQ(chooserAsked, 3);
    EXPECT_EQ(c.mImportFile, bundle);
}

TEST_F(UtilitiesFixture, TheImportButtonsLieInTheSecondRow)
{
    SoundDesignerModeController& c = Controller();
    TabExport tab(&c);
    tab.setBounds(0, 0, 800, 600);
    EXPECT_EQ(tab.GetButton("Import As Default").getBounds(), juce::Rectangle<int>(0, 111, 160, 37));
    EXPECT_EQ(tab.GetButton("Import As Factory").getBounds(), juce::Rectangle<int>(160, 111, 160, 37));
    EXPECT_EQ(tab.GetButton("Export to Yaml").getBounds(), juce::Rectangle<int>(0, 37, 160, 37));
}

// ----- Menus answered by a test host (its way into a built plug-in) -----

TEST(ScriptedMenuAnswers, TheNextMenuIsAnsweredByTheItemOfThatTextOnceAndTheEnvironmentIsLeftAlone)
{
    juce::PopupMenu help;
    help.addItem(7, "Manual");
    juce::PopupMenu menu;
    menu.addItem(1, "Calibration");
    menu.addSubMenu("Help", help);
    menu.addItem(2, "Open Sound Design Window ");
    SetPopupMenuRunner(nullptr);
    Korvane::JuceKorvaneLib::Tests::IgnoreXErrors(); // the user's menu is a real window
    // -5: no answer came.
    const auto show = [&menu](bool userMenu) {
        auto chosen = std::make_shared<int>(-5);
        ShowPopupMenuAsync(menu, juce::PopupMenu::Options(), [chosen](int id) { *chosen = id; });
        for (int i = 0; i < 20 && *chosen == -5; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        if (userMenu)
        {
            // Shown, it closes unanswered: dismissed here, or already by the toolkit, which
            // closes menus of a process that is not in front.
            juce::PopupMenu::dismissAllActiveMenus();
            for (int i = 0; i < 200 && *chosen == -5; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        return *chosen;
    };
    const std::vector<std::pair<std::string, int>> cases {
        {"Open Sound Design Window ", 2}, {"Help|Manual", 7}, {"Calibration", 1}, {"Nowhere", 0}, {"Manual", 0}};
    // The host's environment is the host's: the plug-in neither answers from it nor changes it.
    setenv("QNX_MENU_ANSWER", "Calibration", 1);
    for (const auto& [text, id] : cases)
    {
        AnswerNextMenu(text);
        EXPECT_EQ(show(false), id) << text;
    }
    EXPECT_EQ(show(true), 0) << "each answer is used once: the next menu is the user's, shown and dismissed";
    ASSERT_NE(std::getenv("QNX_MENU_ANSWER"), nullptr);
    EXPECT_STREQ(std::getenv("QNX_MENU_ANSWER"), "Calibration");
    unsetenv("QNX_MENU_ANSWER");
}

TEST(ScriptedChooserAnswers, ChoosersTakeTheFilesInTurnAndTheLastOneForEveryLaterChooser)
{
    const FileChooserRunner installed = SetFileChooserRunner(nullptr);
    const auto ask = [] {
        auto answer = std::make_shared<std::optional<std::vector<juce::File>>>();
        LaunchFileChooserAsync({"Import", juce::File(), "", FileChooserRequest::Mode::OpenFile},
                               [answer](const std::vector<juce::File>& files) { *answer = files; });
        for (int i = 0; i < 200 && !*answer; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return answer->value_or(std::vector<juce::File> {});
    };
    AnswerFileChoosers("/tmp/one.qxp::/tmp/two.qxp");
    for (const char* expected : {"/tmp/one.qxp", "/tmp/two.qxp", "/tmp/two.qxp"})
        EXPECT_EQ(ask(), std::vector<juce::File> {juce::File(expected)}) << expected;
    AnswerFileChoosers("");
    SetFileChooserRunner(installed);
}
