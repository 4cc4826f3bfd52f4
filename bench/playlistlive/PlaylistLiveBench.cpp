// The stage page's relayout on resize: every resize rebuilds the song buttons and the preset
// buttons of the displayed song, here one of 96 presets among 8 songs.

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewComp.h"
#include "DeclarativeUI/IParameterController.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistLivePanel.h"

#include "../RowFailure.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr int kSongs = 8;
constexpr int kPresetsPerSong = 96;

void EnsureJuce()
{
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)initialiser;
}

class BenchPlaylists : public IPlaylistController
{
public:
    explicit BenchPlaylists(PresetBrowserController* browser) : IPlaylistController(nullptr, browser, false) {}
    bool GetSongsInPlaylist(const std::string& name, std::vector<SSongInfo>& songs) override
    {
        if (name != "Gig")
            return false;
        for (int s = 0; s < kSongs; ++s)
        {
            SSongInfo song;
            song.idx = s;
            song.name = "Song " + std::to_string(s);
            for (int p = 0; p < kPresetsPerSong; ++p)
            {
                SSongPresetInfo preset;
                preset.idx = p;
                preset.songIdx = s;
                preset.songName = song.name;
                preset.name = "Preset " + std::to_string(p);
                preset.filePath = "/presets/" + preset.name;
                song.presets.push_back(preset);
            }
            songs.push_back(song);
        }
        return true;
    }
};

class BenchBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    IPlaylistController* GetPlaylistController() const override { return mPlaylists.get(); }
    std::unique_ptr<IPlaylistController> mPlaylists;
};

class BenchBuilder : public UIBuilder
{
public:
    BenchBuilder(IPresetManager* presets, SmartComponent* root)
        : UIBuilder(presets, BasicMidiAssignmentManager::GetInstance(), root, 0)
    {
    }
    std::unique_ptr<IParameterController> CreateParamController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void RetargetParamController(IParameterController*, uint32_t) override {}
};

const char* const kLayout = R"(<rootnode><components x="0" y="0">
  <zoomablecomponent title="Playlist Live Viewport" attached_comp="Live Songs" x="0" y="0" w="300" h="600">
    <liveplaylistpanel title="Live Songs" x="0" y="0" w="300" h="600" item-height="40"/>
  </zoomablecomponent>
  <zoomablecomponent title="Playlist Content Viewport" attached_comp="Live Playlist Component" x="300" y="0" w="300" h="600">
    <liveplaylistcomponent title="Live Playlist Component" x="0" y="0" w="300" h="600" item-height="40"/>
  </zoomablecomponent>
  <button title="Stage Choose Playlist Menu Button" x="0" y="600" w="300" h="40"/>
</components></rootnode>)";

void BM_LiveViewLayoutOnResize(benchmark::State& state)
{
    const char* row = __func__;
    if (QnxBench::RowFailedBefore(state, row))
        return;
    EnsureJuce();
    const fs::path folder = fs::temp_directory_path() / ("qnx-playlistlive-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path layout = folder / "gui.xml";
    std::ofstream(layout) << kLayout;
    {
        IPresetManager manager;
        auto browser = std::make_unique<BenchBrowser>((folder / "db.db3").string(), std::vector<std::string> {"Quartonyx Connect"});
        browser->mPlaylists = std::make_unique<BenchPlaylists>(browser.get());
        IPlaylistController& playlists = *browser->mPlaylists;
        manager.SetPresetBrowserController(std::move(browser));
        playlists.SetPlaylist("Gig");
        ViewComp root("JUCED_VIEW_COMP");
        root.setSize(600, 640);
        BenchBuilder builder(&manager, &root);
        if (builder.BuildUI(layout.string()) != 1)
        {
            QnxBench::FailRow(state, row, builder.GetLastError());
            return;
        }
        auto* panel = dynamic_cast<PlaylistLivePanel*>(builder.GetShared().FindComponent("Live Songs"));
        panel->ShowSong(3);
        int width = 300;
        for (auto _ : state)
        {
            width = width == 300 ? 280 : 300;
            panel->setSize(width, panel->getHeight());
            benchmark::DoNotOptimize(panel->GetPresetColumn()->GetPresetButtons().size());
        }
        state.counters["preset buttons"] = static_cast<double>(panel->GetPresetColumn()->GetPresetButtons().size());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_LiveViewLayoutOnResize)->Unit(benchmark::kMillisecond);
} // namespace
