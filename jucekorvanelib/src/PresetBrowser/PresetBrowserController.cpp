#include "PresetBrowser/PresetBrowserController.h"

#include "Preset/InstrumentTable.h"
#include "PresetBrowser/PresetDatabase.h"

#include <CLog.h>

#include <filesystem>
#include <system_error>

namespace Korvane::JuceKorvaneLib
{
void PresetBrowserController::Initialize(bool first, bool fill, bool third)
{
    (void)fill, (void)third;
    if (first && !mDatabasePath.empty())
        CreateDatabaseFile();
}

bool PresetBrowserController::CreateDatabaseFile() const
{
    if (mDatabasePath.empty())
        return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(mDatabasePath).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    try
    {
        PresetDatabase database(mDatabasePath);
        database.CreateTables();
        for (const std::string& name : mInstrumentNames)
            if (const uint32_t id = GetInstrumentIdByName(name); id != 0)
                database.InsertInstrument(id);
        return true;
    }
    catch (const DatabaseError& e)
    {
        KLOG("database", kLogError, "Cannot create the preset database ", mDatabasePath, " : ", e.what());
    }
    return false;
}

} // namespace Korvane::JuceKorvaneLib
