// The preset library's playlists and vocabulary: rebuilding the items of a fixed 8 x 96 playlist
// and of a free playlist of 50 songs x 20 entries, syncing that playlist's 1,000 entries to the
// database, importing a bundle of 200 entries into a library of 20,000 presets, and looking up
// every instrument name.

#include "Json/PlaylistFile.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Preset/records/PresetData.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/PlaylistController.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
class FixedPlaylists : public PlaylistController
{
public:
    using PlaylistController::PlaylistController;
    bool HasFixedLayout() const override { return true; }
    std::optional<int32_t> GetFixedSongCount() const override { return 8; }
    std::optional<int32_t> GetFixedPresetCount() const override { return 96; }
};

PresetData MakePreset(const std::string& name, const std::string& pack)
{
    PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = pack;
    preset.mId.mInstrumentId = 48;
    preset.mId.mType = "Pad";
    preset.mId.mSubtype = "Bright Pad";
    preset.mId.mSoundDesigner = "Ada";
    preset.mValues["Mixer_Vco1_Level"] = 0.5f;
    return preset;
}

/// Writes a playlist's copies and its file directly: songs x entries, all registered by the scan.
void WritePlaylist(const fs::path& library, const std::string& name, int songs, int entries)
{
    JsonData::Playlist playlist;
    playlist.name = name;
    playlist.instrument = "Quartonyx Connect";
    for (int s = 0; s < songs; ++s)
    {
        JsonData::Song song {"Song " + std::to_string(s + 1), s, {}};
        for (int e = 0; e < entries; ++e)
        {
            const std::string uuid = PlaylistFile::MakeUuid();
            const std::string file = "Entry " + std::to_string(e);
            const fs::path path = library / "Quartonyx Connect" / "Playlists" / name / song.name / uuid / file;
            PresetData preset = MakePreset(file, "User");
            preset.mId.mPlaylistPreset = 1;
            WritePresetFile(path, preset);
            song.presets.push_back({file, uuid, path.string().substr(library.string().size()), e});
        }
        playlist.songs.push_back(std::move(song));
    }
    PlaylistFile::SerializeJsonFile((library / "Quartonyx Connect" / "Playlists" / name / (name + ".json")).string(),
                                    playlist, true);
}

struct Library
{
    fs::path mRoot;
    std::unique_ptr<PresetBrowserController> mBrowser;

    Library(const std::string& tag, int userPresets)
    {
        mRoot = fs::temp_directory_path() / ("qnx-presetlibrary-bench-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        for (int i = 0; i < userPresets; ++i)
        {
            const std::string pack = "Pack " + std::to_string(i % 50);
            PresetData preset = MakePreset("Preset " + std::to_string(i), pack);
            WritePresetFile(mRoot / "Quartonyx Connect" / "User" / pack / ("Preset " + std::to_string(i)), preset);
        }
    }
    void Open()
    {
        PresetDatabase((mRoot / "db.db3").string()).CreateTables();
        mBrowser = std::make_unique<PresetBrowserController>((mRoot / "db.db3").string(),
                                                             std::vector<std::string> {"Quartonyx Connect"});
        mBrowser->Initialize(true, false, false);
        mBrowser->CompleteInitialization();
    }
    ~Library()
    {
        mBrowser.reset();
        std::error_code error;
        fs::remove_all(mRoot, error);
    }
};

/// One library holding the fixed 8 x 96 playlist "Project" and the free 50 x 20 playlist "Set".
Library& Playlists()
{
    static const std::unique_ptr<Library> library = [] {
        auto made = std::make_unique<Library>("playlists", 0);
        WritePlaylist(made->mRoot, "Project", 8, 96);
        WritePlaylist(made->mRoot, "Set", 50, 20);
        made->Open();
        for (const std::string name : {"Project", "Set"})
            PlaylistFile(name, "Quartonyx Connect", made->mBrowser.get(), true, name == std::string("Project")).Save(true);
        return made;
    }();
    return *library;
}

void BM_RebuildFixedItems(benchmark::State& state)
{
    Library& library = Playlists();
    FixedPlaylists playlists(nullptr, library.mBrowser.get(), true);
    std::vector<SSongInfo> songs;
    std::vector<SPlaylistItem> items;
    for (auto _ : state)
    {
        playlists.BuildItems("Project", songs, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_RebuildFixedItems)->Unit(benchmark::kMillisecond);

void BM_RebuildFreeItems(benchmark::State& state)
{
    Library& library = Playlists();
    PlaylistController playlists(nullptr, library.mBrowser.get(), true);
    std::vector<SSongInfo> songs;
    std::vector<SPlaylistItem> items;
    for (auto _ : state)
    {
        playlists.BuildItems("Set", songs, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_RebuildFreeItems)->Unit(benchmark::kMillisecond);

void BM_SyncThousandEntries(benchmark::State& state)
{
    Library& library = Playlists();
    PlaylistFile file("Set", "Quartonyx Connect", library.mBrowser.get(), true, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.SyncDatabase());
}
BENCHMARK(BM_SyncThousandEntries)->Unit(benchmark::kMillisecond);

void BM_ImportBundleIntoLargeLibrary(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    static const std::unique_ptr<Library> large = [] {
        auto made = std::make_unique<Library>("import", 20000);
        WritePlaylist(made->mRoot, "Gig", 10, 20);
        made->Open();
        PlaylistFile("Gig", "Quartonyx Connect", made->mBrowser.get(), true, false).Save(true);
        return made;
    }();
    Library& library = *large;
    PlaylistController playlists(nullptr, library.mBrowser.get(), true);
    const std::string bundle = (library.mRoot / "Gig.tplst").string();
    playlists.Export("Gig", bundle, "Gig");
    // The import's worker body and the list's refresh, on this thread: the bench has no message loop.
    for (auto _ : state)
    {
        if (!playlists.ImportInNewThread(bundle))
            QnxBench::FailRow(state, row, "the import failed");
        playlists.RefreshPlaylists();
    }
}
BENCHMARK(BM_ImportBundleIntoLargeLibrary)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InstrumentIdByName(benchmark::State& state)
{
    std::vector<std::string> names;
    for (uint32_t id = 0; id < kInstrumentCount; ++id)
        names.push_back(GetInstrumentName(id, true));
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(GetInstrumentIdByName(name));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_InstrumentIdByName);
} // namespace
