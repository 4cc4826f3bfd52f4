// PresetBrowserController: the plain answers of what a product's browser decides (saving from the
// toolbar, its init preset, its keyboard), the saved-preset row, and library-relative paths.

#include "PresetBrowser/controller/PresetBrowserController.h"

#include "Preset/manager/IPresetManager.h"
#include "Preset/files/PresetArchive.h"
#include "PresetBrowser/database/PresetDatabase.h"

#include <CLog.h>

#include <filesystem>
#include <fstream>

namespace Korvane::JuceKorvaneLib
{
namespace
{
namespace fs = std::filesystem;
}

std::string PresetBrowserController::GetPathRelativeToPresetsRoot(const std::string& path, bool keepSeparator) const
{
    std::error_code error;
    const std::string file = fs::weakly_canonical(path, error).string();
    if (error)
        return path;
    const std::string root = fs::weakly_canonical(GetLibraryFolder(), error).string();
    if (error || root.empty() || file.size() <= root.size() || file.compare(0, root.size(), root) != 0 ||
        file[root.size()] != '/')
        return file;
    return file.substr(root.size() + (keepSeparator ? 0 : 1));
}

bool PresetBrowserController::CanSaveCurrentPreset() const
{
    return mPresetManager != nullptr && mPresetManager->CanOverwritePreset(mPresetManager->GetCurrentPreset().mId);
}

bool PresetBrowserController::CanAddCurrentPresetToPlaylist() const
{
    return mPresetManager != nullptr && !mPresetManager->IsPresetLoading();
}

void PresetBrowserController::OnPresetSaved(const PresetDataId& request, const std::string& path, bool isNew)
{
    (void)request, (void)isNew;
    if (!HasDatabase() || path.empty())
        return;
    // The row follows what was written, not what was asked for.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        KLOG("preset", kLogError, "[PresetBrowserController::OnPresetSaved] Cannot read preset ", path);
        return;
    }
    PresetDataId written;
    try
    {
        written = ReadPresetIdFromStream(in);
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "[PresetBrowserController::OnPresetSaved] Cannot read preset ", path, " : ",
             e.what());
        return;
    }
    GetDatabase().RegisterPresetFile(written, path);
}

} // namespace Korvane::JuceKorvaneLib
