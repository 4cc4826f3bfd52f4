// The console's preset, bank and playlist commands: next, prev, load, is_loading_preset,
// smooth_preset_transition, list, import and deletebank.
#include "Remote/RemoteController.h"

#include "KorvaneProcessor/hosting/PlugInsManager.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistController.h"
#include "VST3/controller/BaseController.h"
#include "actions/EngineCache.h"

#include <CLog.h>
#include <StlUtils.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::IPresetManager;
using JuceKorvaneLib::PresetBrowserController;

namespace
{
constexpr const char* kNoBrowser = "The preset Browser Controller hasn't been created yet";
constexpr int32_t kAnyPresetMode = 2;
constexpr int32_t kFactoryPacksOnly = 0;
constexpr int32_t kAllPacks = 2;

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// Whether the browser's database knows a bank (pack) or a preset of exactly that name.
bool BankExists(PresetBrowserController& browser, const std::string& name)
{
    return !name.empty() && browser.HasDatabase() && browser.GetDatabase().PackExists(name);
}

bool PresetNameExists(PresetBrowserController& browser, const std::string& name)
{
    return !name.empty() && browser.HasDatabase() && browser.GetDatabase().PresetNameExists(name);
}
} // namespace

IPresetManager* RemoteController::GetPresetManager() const
{
    return mController != nullptr ? mController->GetPresetManager() : nullptr;
}

PresetBrowserController& RemoteController::GetBrowser() const
{
    IPresetManager* manager = GetPresetManager();
    PresetBrowserController* browser = manager != nullptr ? manager->FindPresetBrowserController() : nullptr;
    if (browser == nullptr)
        throw std::runtime_error(kNoBrowser);
    return *browser;
}

int32_t RemoteController::InstrumentOfToken(const std::string& token)
{
    if (token.empty())
        return 0;
    for (uint32_t id = 1; id < JuceKorvaneLib::kInstrumentCount; ++id)
        if (JuceKorvaneLib::GetInstrumentInfo(id).mName == token)
            return static_cast<int32_t>(id);
    const uint32_t byName = JuceKorvaneLib::GetInstrumentIdByName(token);
    return byName != 0 ? static_cast<int32_t>(byName) : -1;
}

std::string RemoteController::StepPreset(const Tokens& tokens)
{
    const int64_t direction = tokens[0] == "next" ? 1 : -1;
    PresetBrowserController& browser = GetBrowser();
    const auto& model = browser.GetModel();
    const auto count = static_cast<int64_t>(model.GetResultRows().size());
    if (count == 0)
        return "Error: no preset in the list";
    // Without a current row, next starts at the first row and prev at the last.
    const int64_t current = model.GetSelectedRow() >= 0 ? model.GetSelectedRow() : (direction > 0 ? -1 : 0);
    const auto index = static_cast<int32_t>(((current + direction) % count + count) % count);
    KLOG("remote", kLogInfo, "[RemoteController] ", tokens[0], " from row ", model.GetSelectedRow(), " to row ", index,
         " of ", count);
    if (!browser.LoadPresetAtIndex(index))
        return "Error: failed to load preset";
    return "Loaded preset: " + browser.GetModel().GetSelectedPresetId().mName;
}

std::string RemoteController::LoadPreset(const Tokens& tokens)
{
    const std::string& word = tokens[0];
    if (tokens.size() < 2 || tokens.size() > 4)
        return "Error: incorrect number of arguments in command '" + word + "'.\nusage: " + word
            + " preset [bank] [instrument]";
    const int32_t part = static_cast<int32_t>(PartOf(word));
    PresetBrowserController& browser = GetBrowser();
    const std::string& name = tokens[1];
    const std::string& bank = tokens[2];
    const int32_t instrument = InstrumentOfToken(tokens[3]);
    if (instrument < 0)
        return "Error: unknown instrument " + tokens[3];
    if (!bank.empty() && !BankExists(browser, bank))
        return "Error: unknown bank " + bank;
    if (part != 0 && name.empty() && bank.empty() && instrument == 0)
    {
        browser.LoadPresetFromPath(part, false, {}, 3);
        return {};
    }
    const auto files = browser.FindPresetFiles(name, bank, instrument);
    if (files.empty())
        return "Error: preset not found.";
    if (files.size() > 1)
    {
        std::string text = "Error: ambiguous preset. Could be:\n";
        for (std::size_t i = 0; i < files.size(); ++i)
            text += (i > 0 ? "\n" : "") + files[i].first;
        return text;
    }
    if (part != 0 && files.front().second == static_cast<int32_t>(JuceKorvaneLib::kPresetPlayerInstrumentId))
        return "Error: can't load an Tesserine preset in a part.";
    return browser.LoadPresetFromPath(part, false, files.front().first, 3) ? std::string()
                                                                             : "Error: failed to load preset";
}

std::string RemoteController::CompleteLoadPreset(const Tokens& tokens, unsigned long index)
{
    PresetBrowserController& browser = GetBrowser();
    const int32_t instrument = std::max(InstrumentOfToken(tokens[3]), 0);
    const std::string bank = BankExists(browser, tokens[2]) ? tokens[2] : std::string();
    const std::string preset = PresetNameExists(browser, tokens[1]) ? tokens[1] : std::string();
    std::vector<std::string> names;
    if (index == 1)
        names = browser.FindPresetNames(tokens[1], bank, instrument);
    else if (index == 2)
        names = browser.FindPackNames(tokens[2], preset, instrument);
    else if (index == 3)
        names = browser.FindInstrumentNames(tokens[3], preset, bank);
    return stlutils::join(names.begin(), names.end(), "\n");
}

std::string RemoteController::IsLoadingPreset(const Tokens&)
{
    IPresetManager* manager = GetPresetManager();
    if (manager == nullptr)
        return "Error: no access to preset manager.";
    const bool loading =
        manager->GetPresetLoader().IsLoading() || manager->IsPresetLoading() || manager->IsEngineLoading();
    return loading ? "true" : "false";
}

std::string RemoteController::SetSmoothPresetTransition(const Tokens& tokens)
{
    const std::string& which = tokens[1];
    if (which != "on" && which != "off")
        return "Error: invalid parameter, please use 'on' or 'off'";
    PlugInsManager* processors = mController != nullptr ? mController->GetProcessors().Manager() : nullptr;
    if (which == "on")
    {
        if (processors != nullptr)
        {
            const EngineCache* cache = mController->GetMainEngineCache();
            const auto kind = cache != nullptr ? static_cast<int32_t>(cache->GetTransitionKind()) : 0;
            processors->mPresetTransitionKind = kind != 0 ? kind : static_cast<int32_t>(EngineCache::TransitionKind::Auto);
            processors->mWaitForAsyncLoad = cache != nullptr && cache->GetWaitForAsyncLoad();
        }
        return "Successfully enabled smooth preset transition";
    }
    if (processors != nullptr)
    {
        processors->mPresetTransitionKind = 0;
        processors->mWaitForAsyncLoad = false;
    }
    return "Successfully disabled smooth preset transition";
}

std::string RemoteController::ListPresets(const Tokens& tokens)
{
    PresetBrowserController& browser = GetBrowser();
    const int32_t packs = tokens[1] == "factory_only" ? kFactoryPacksOnly : kAllPacks;
    if (!browser.HasDatabase())
        return {};
    const std::vector<std::string> keys = browser.GetModel().GetInstrumentKeys();
    std::string text;
    for (const std::string& key : keys)
    {
        const auto id = static_cast<int32_t>(std::strtol(key.c_str(), nullptr, 10));
        const std::string instrument = id >= 0 && static_cast<uint32_t>(id) < JuceKorvaneLib::kInstrumentCount
            ? JuceKorvaneLib::GetInstrumentInfo(static_cast<uint32_t>(id)).mName
            : std::string();
        for (const auto& preset : browser.GetPresetsByTypesAndPacks(kAnyPresetMode, {}, packs, {}, id, {}, {}, false))
            text += "\"" + preset.mName + "\" \"" + preset.mPackName + "\" \"" + instrument + "\"\n";
    }
    return text;
}

std::string RemoteController::ImportFile(const Tokens& tokens)
{
    if (tokens.size() != 2)
        return "Error: incorrect number of arguments in command 'import'.\nusage:\n" + GetCommand("import").usage;
    const std::string& path = tokens[1];
    // The path comes from another process: only an absolute path to an existing regular file.
    const std::filesystem::path file(path);
    std::error_code error;
    if (path.empty() || !file.is_absolute() || !std::filesystem::is_regular_file(file, error))
        return "Error: path_to_file must be an absolute path to an exported file on the disk: " + path;
    const std::string extension = file.filename().extension().string();
    IPresetManager* manager = GetPresetManager();
    if (manager == nullptr)
        return "Error: no preset manager";
    PresetBrowserController& browser = GetBrowser();

    JuceKorvaneLib::IPlaylistController* playlists = browser.GetPlaylistController();
    if (playlists != nullptr && extension == playlists->GetFileExtension())
    {
        auto* controller = dynamic_cast<JuceKorvaneLib::PlaylistController*>(playlists);
        if (controller == nullptr)
            return "Error: Couldn't import playlist";
        // The import runs on a thread of its own; the command answers when its result is back
        // on the message thread, which meanwhile goes on with everything else.
        ReplyCallback reply = DeferReply();
        controller->ImportAsync(path, [reply](bool imported) {
            reply(imported ? std::string() : std::string("Error: Couldn't import playlist"));
        });
        return {};
    }
    if (SameIgnoringCase(extension, ".syx"))
    {
        std::vector<JuceKorvaneLib::PresetData> created;
        manager->AddStatEvent("Preset", "Import Sysex", 1);
        manager->ImportSysexFile(file, created, "User");
        return created.empty() ? "Error: The Sysex file could not be converted." : std::string();
    }
    // The preset manager records the import in its statistics itself.
    try
    {
        std::vector<JuceKorvaneLib::PresetData> presets;
        std::vector<JuceKorvaneLib::PresetDataId> ids;
        if (manager->Import(file, presets, ids))
            return {};
    }
    catch (const std::exception&)
    {
    }
    return "Error: An error occured while importing " + path;
}

std::string RemoteController::DeleteBank(const Tokens& tokens)
{
    if (tokens.size() != 2)
        return "Error: incorrect number of arguments in command 'deletebank'.\n";
    PresetBrowserController& browser = GetBrowser();
    const std::string& bank = tokens[1];
    // Only one user bank, named as the database names it, never a factory bank or a path.
    if (bank.empty() || bank == "." || bank == ".." || bank.find_first_of("/\\") != std::string::npos
        || !browser.HasDatabase() || !browser.IsUserPack(bank))
        return "Error: no user bank " + bank;
    if (!browser.DeletePack(bank))
        return "Error: could not delete bank " + bank;
    return "Deleted bank " + bank;
}

} // namespace Korvane::WrapperLib
