#pragma once
// A preset library in a folder of the test, with its database, a preset manager that offers the
// sound-designer mode, and the presets of one pack, for the tests of the sound designers' tools.

#include "Preset/standalone/BasicPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/files/PresetValidation.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "../Preset/PresetMapWrapper.h"
#include "sounddesign/SoundDesignerModeController.h"
#include "testing/UniqueFolder.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SoundDesignTesting
{
using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

/// A manager whose library lies in the test's folder, with the sound-designer marker present.
class DesignerManager : public BasicPresetManager
{
public:
    DesignerManager(fs::path root, std::map<std::string, float>& params)
        : BasicPresetManager(std::make_unique<PresetMapWrapper>(params)), mRoot(std::move(root))
    {
    }
    std::string GetLibraryRoot() const override { return mRoot.string(); }
    bool IsSoundDesignMode() const override { return true; }
    bool IsSoundDesignFilePresent() const override { return !mValidator; }
    bool IsValidatorMode() const override { return mValidator; }

    // ----- The editor the macro reset lends -----
    /// Takes the preset (unless `mEditorRefuses`) and remembers every one it was given.
    bool ApplyPresetToController(const PresetData& preset) override
    {
        mApplied.push_back(preset);
        if (mEditorRefuses)
            return false;
        mEditor = preset;
        return true;
    }
    /// Both rebuild a macro of value 0.75 under the slot's prefix ("_Slot<n>_" for the parts).
    void GenerateSlotMacros(int slot, int macroIndex, bool onlyOne) override
    {
        mMacroCalls.push_back("generate " + std::to_string(slot) + " " + std::to_string(macroIndex) + " "
                              + (onlyOne ? "one" : "all"));
        Rebuild(slot, macroIndex);
    }
    bool ReloadSlotMacros(int slot, int macroIndex, bool onlyOne) override
    {
        mMacroCalls.push_back("reload " + std::to_string(slot) + " " + std::to_string(macroIndex) + " "
                              + (onlyOne ? "one" : "all"));
        Rebuild(slot, macroIndex);
        return true;
    }
    PresetData GetEditedPresetData() override { return mEditor; }

    bool mValidator = false;
    bool mEditorRefuses = false;
    PresetData mEditor;
    std::vector<PresetData> mApplied;
    std::vector<std::string> mMacroCalls;

private:
    void Rebuild(int slot, int macroIndex)
    {
        const std::string prefix = slot == 0 ? std::string() : "_Slot" + std::to_string(slot) + "_";
        mEditor.mValues[prefix + "__Macro" + std::to_string(macroIndex + 1)] = 0.75f;
    }
    fs::path mRoot;
};

/// Counts the browser's queries.
class CountingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void RunFilterQuery(int32_t rebuild, bool resetScroll) override
    {
        if (rebuild != 0)
            ++mQueries;
        PresetBrowserController::RunFilterQuery(rebuild, resetScroll);
    }
    int mQueries = 0;
};

inline std::string AcceptedDesigner()
{
    return *SoundDesignerNames().begin();
}

/// A preset of the pack that passes the general rules but for what the test changes.
inline PresetData PackPreset(const std::string& pack, const std::string& name)
{
    PresetData preset;
    PresetDataId& id = preset.mId;
    id.mInstrumentId = static_cast<int32_t>(kOwnInstrumentId);
    id.mPackName = pack;
    id.mName = name;
    id.mSoundDesigner = AcceptedDesigner();
    id.mType = "Template";
    id.mIsFactory = true;
    id.mComment = "A warm and slowly evolving pad for quiet moments.";
    return preset;
}

class SoundDesignFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = QnxTest::UniqueTempFolder("qnx_sounddesign_");
        fs::create_directories(mDir / "library");
        fs::create_directories(mDir / "export");
        mManager = std::make_unique<DesignerManager>(mDir / "library", mParams);
        // The database exists before the browser opens it, as in the plug-in.
        PresetBrowserController((mDir / "library" / "db.db3").string(), {}).CreateDatabaseFile();
        auto browser = std::make_unique<CountingBrowser>((mDir / "library" / "db.db3").string(),
                                                         std::vector<std::string> {});
        mBrowser = browser.get();
        mManager->SetPresetBrowserController(std::move(browser));
        mManager->SetStringPreference(0, SoundDesignManager::SoundDesignerModeController::kExportFolderKey,
                                      (mDir / "export").string());
    }
    void TearDown() override
    {
        mController.reset();
        mManager.reset();
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }
    /// Saves the preset into the library and answers its file.
    std::string Seed(const PresetData& preset)
    {
        EXPECT_TRUE(mManager->SavePresetFileAndUpdatePresetList(preset, 0, true, false)) << preset.mId.mName;
        return FileOf(preset.mId);
    }
    std::string FileOf(const PresetDataId& id) const
    {
        return (fs::path(mManager->GetLibraryRoot()) / GetPresetFolderPath(id)).lexically_normal().string();
    }
    SoundDesignManager::SoundDesignerModeController& Controller(const std::string& pack = "Test Pack")
    {
        if (mController == nullptr)
            mController = std::make_unique<SoundDesignManager::SoundDesignerModeController>(
                mManager.get(), SoundDesignManager::SoundDesignerModeController::kProductInstrumentId);
        mController->mPackName = pack;
        return *mController;
    }
    /// Runs the message loop until the threaded task has ended (the info bar's timer would
    /// then tell the pages); false after the time-out.
    static bool WaitForTask(SoundDesignManager::SoundDesignerModeController& controller, int timeoutMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (controller.mTaskState.load() != SoundDesignManager::Finished)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
        }
        controller.mTaskState = SoundDesignManager::Idle;
        return true;
    }

    fs::path mDir;
    std::map<std::string, float> mParams;
    std::unique_ptr<DesignerManager> mManager;
    CountingBrowser* mBrowser = nullptr;
    std::unique_ptr<SoundDesignManager::SoundDesignerModeController> mController;
};
} // namespace SoundDesignTesting
