// BaseController: the preset database set-up of initialise. The GUI XML's "database" element names
// the instruments whose presets the browser lists; the database file sits in the presets root.

#include "VST3/controller/BaseController.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/files/PresetFolders.h"
#include "Preset/manager/UserNotices.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "VST3/presets/DatabaseInstrumentNames.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <xml/xml_tools.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace Korvane::WrapperLib
{
// The folder of the user's presets and of the preset database (the maker's presets folder in
// the user's data folder, created on demand; empty when it cannot be made).
std::string BaseController::GetPresetsRootFolder() const
{
    return JuceKorvaneLib::GetPresetsRootFolder();
}

// The preset database of initialise: the browser controller on "db.db3" in the presets
// root for the GUI XML's instruments. Nothing but a log line when the GUI XML does not
// read or has no "rootnode". Throws CException for an unknown instrument name and
// std::runtime_error when no browser controller came out.
void BaseController::SetUpPresetDatabase()
{
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const rapidxml::xml_node<char>* root = nullptr;
    try
    {
        if (!mGUIXML.empty())
            root = XmlTools::LoadRootNode(mGUIXML, document, buffer, false);
    }
    catch (const std::exception& e)
    {
        KLOG("init", kLogError, e.what());
        root = nullptr;
    }
    if (root == nullptr)
    {
        KLOG("init", kLogError, "GUI XML file not found for database initialization ", mGUIXML);
        return;
    }
    const std::vector<std::string> names = ReadDatabaseInstrumentNames(*root);
    // No presets root (the product gives none) or no instrument: the browser has no database.
    const std::string presetsRoot = GetPresetsRootFolder();
    std::string databasePath;
    if (!names.empty() && !presetsRoot.empty())
        databasePath = (std::filesystem::path(presetsRoot) / JuceKorvaneLib::kPresetDatabaseFileName).string();
    // Which files' notices were told lives beside the database: a file is told of once per user.
    if (!presetsRoot.empty())
        JuceKorvaneLib::UserNotices::Get().SetToldStore(
            (std::filesystem::path(presetsRoot) / "notices-told.txt").string());
    std::error_code ignored;
    const bool existed = !databasePath.empty() && std::filesystem::exists(databasePath, ignored);
    CreatePresetBrowserController(databasePath, names);
    JuceKorvaneLib::PresetBrowserController* browser =
        mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // A presets root that could not be made (read only, disk full): the browser says why it has
    // no library, and where it would be.
    if (presetsRoot.empty() && !names.empty())
        if (const JuceKorvaneLib::PresetsRootFailure failure = JuceKorvaneLib::GetPresetsRootFailure();
            !failure.folder.empty())
            browser->SetUnavailableLibrary(failure.folder, failure.reason);
    if (existed)
        browser->SetDatabaseExisted(true);
}

} // namespace Korvane::WrapperLib
