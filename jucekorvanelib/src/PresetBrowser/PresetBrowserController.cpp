#include "PresetBrowser/PresetBrowserController.h"

#include <CLog.h>

#include <sqlite3.h>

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
    if (std::filesystem::is_regular_file(mDatabasePath, error))
        return true;
    const std::filesystem::path folder = std::filesystem::path(mDatabasePath).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    sqlite3* database = nullptr;
    const int opened = sqlite3_open_v2(mDatabasePath.c_str(), &database,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK)
        KLOG("database", kLogError, "Cannot create the preset database ", mDatabasePath, " : ",
             database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(opened));
    sqlite3_close(database);
    return opened == SQLITE_OK && std::filesystem::is_regular_file(mDatabasePath, error);
}

} // namespace Korvane::JuceKorvaneLib
