#pragma once
// A preset browser over a small library of four user presets (two pads, two basses), populated
// and queried once, for the tests of the browser's model.

#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include "PresetLibraryTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace QnxTest
{
class PresetBrowserTest : public PresetLibraryTest
{
protected:
    void SetUp() override
    {
        PresetLibraryTest::SetUp();
        using Korvane::JuceKorvaneLib::PresetDataId;
        PresetDataId glass = MakeId("Pads", "Warm Glass", "Pad", "Ambient Pad", "Ada");
        glass.mCharacteristics = {{"Styles", {"Bright", "Dark", "Complex"}}};
        glass.mComment = "Deep bass under glass";
        PresetDataId airy = MakeId("Pads", "Airy_1", "Pad", "Atmosphere", "Bo");
        airy.mCharacteristics = {{"Styles", {"Bright", "Dark"}}};
        PresetDataId sub = MakeId("Bass", "Deep Sub", "Bass", "Sub Bass", "Ada");
        sub.mCharacteristics = {{"Styles", {"Bright", "Dark", "Complex"}}};
        PresetDataId quote = MakeId("Bass", "It's 50% Off", "Bass", "Hard Bass", "Cy");
        for (const PresetDataId& id : {glass, airy, sub, quote})
            WriteLibraryPreset("User", id);
        WriteFactoryPresets();
        Korvane::JuceKorvaneLib::PresetDatabase(DatabasePath()).CreateTables();
        mBrowser = MakeBrowser();
        mBrowser->Initialize(true, false, false);
        mBrowser->CompleteInitialization();
    }
    void TearDown() override
    {
        mBrowser.reset();
        PresetLibraryTest::TearDown();
    }
    /// Factory presets a test adds before the library is populated.
    virtual void WriteFactoryPresets() {}
    virtual std::unique_ptr<Korvane::JuceKorvaneLib::PresetBrowserController> MakeBrowser()
    {
        return std::make_unique<Korvane::JuceKorvaneLib::PresetBrowserController>(
            DatabasePath(), std::vector<std::string> {"Quartonyx Connect"});
    }
    /// The names of the rows of a fresh query.
    std::vector<std::string> Names()
    {
        mBrowser->RunFilterQuery(1, false);
        return RowNames();
    }
    /// The names of the current rows.
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> names;
        for (const Korvane::JuceKorvaneLib::PresetResultRow& row : mBrowser->GetResultRows())
            names.push_back(row.mId.mName);
        return names;
    }
    /// The row index of the preset of that name; -1 when not listed.
    int32_t RowOf(const std::string& name) const
    {
        const auto& rows = mBrowser->GetResultRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mId.mName == name)
                return static_cast<int32_t>(i);
        return -1;
    }
    fs::path UserFolder() const { return mRoot / mBrowser->GetOwnInstrumentFolderName() / "User"; }

    std::unique_ptr<Korvane::JuceKorvaneLib::PresetBrowserController> mBrowser;
};
} // namespace QnxTest
