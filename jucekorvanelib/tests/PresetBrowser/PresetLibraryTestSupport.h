#pragma once
// Test helpers of the preset library: a library folder of its own per test, preset files written
// into it, and short queries on its database.

#include "Preset/records/PresetData.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/manager/UserNotices.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace QnxTest
{
namespace fs = std::filesystem;

/// A fresh library folder below the temporary folder, removed with the fixture.
class PresetLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = QnxTest::UniqueTempFolder("qnx_library_");
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        // What an earlier test left to tell the user is not this test's.
        Korvane::JuceKorvaneLib::UserNotices::Get().Clear();
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    std::string DatabasePath() const { return (mRoot / "db.db3").string(); }

    /// An identity of this synthesizer's presets.
    static Korvane::JuceKorvaneLib::PresetDataId MakeId(const std::string& pack, const std::string& name,
                                                        const std::string& type = "Bass",
                                                        const std::string& subtype = "Sub",
                                                        const std::string& designer = "Ada")
    {
        Korvane::JuceKorvaneLib::PresetDataId id;
        id.mPackName = pack;
        id.mName = name;
        id.mInstrumentId = 48;
        id.mType = type;
        id.mSubtype = subtype;
        id.mSoundDesigner = designer;
        return id;
    }

    /// Writes a preset file of the identity (and a value or two) at `path`.
    static void WritePreset(const fs::path& path, const Korvane::JuceKorvaneLib::PresetDataId& id)
    {
        Korvane::JuceKorvaneLib::PresetData preset;
        preset.mId = id;
        preset.mValues["Mixer_Vco1_Level"] = 0.5f;
        ASSERT_TRUE(Korvane::JuceKorvaneLib::WritePresetFile(path, preset)) << path;
    }

    /// Writes the preset into <library>/Quartonyx Connect/<group>/<pack>/<name>; answers its path.
    fs::path WriteLibraryPreset(const std::string& group, const Korvane::JuceKorvaneLib::PresetDataId& id) const
    {
        const fs::path path = mRoot / "Quartonyx Connect" / group / id.mPackName / id.mName;
        WritePreset(path, id);
        return path;
    }

    static std::vector<std::string> Texts(Korvane::JuceKorvaneLib::PresetDatabase& database, const std::string& sql)
    {
        return database.QueryTexts(Korvane::JuceKorvaneLib::SqlText(sql));
    }

    fs::path mRoot;
};
} // namespace QnxTest
